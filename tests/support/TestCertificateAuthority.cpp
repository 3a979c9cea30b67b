#include "TestCertificateAuthority.h"

#include "devenv/localnet/CertificateAuthority.h"

#include <QFile>

#include <exception>

TestCertificateAuthority::TestCertificateAuthority(const QStringList &serverHostNames)
{
    if (!m_directory.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return;
    }
    Identity server;
    try {
        server = issued(serverHostNames, CertificateAuthority::Validity::Current);
    } catch (const std::exception &error) {
        m_error = QString::fromLocal8Bit(error.what());
        return;
    }
    // Has to follow issued(), which makes ca.pem. value(0) gives a null certificate when nothing
    // could be read, and isValid() then tells.
    m_authority = QSslCertificate::fromPath(authorityFile()).value(0);
    m_serverCertificate = server.certificate;
    m_serverKey = server.key;
    if (!isValid())
        m_error = QStringLiteral("the authority made files Qt cannot read");
}

TestCertificateAuthority::Identity TestCertificateAuthority::issue(const QStringList &hostNames,
                                                                   CertificateAuthority::Validity validity) const
{
    try {
        return issued(hostNames, validity);
    } catch (const std::exception &) {
        return Identity();
    }
}

// Each certificate in files of its own; the authority is made on the first call and loaded on later ones.
TestCertificateAuthority::Identity TestCertificateAuthority::issued(const QStringList &hostNames,
                                                                    CertificateAuthority::Validity validity) const
{
    // Numbers the files so that no certificate overwrites an earlier one: server-0 is the
    // constructor's, server-1 the first from issue().
    const QString name = QStringLiteral("server-%1").arg(m_issued++);
    const QString certificatePath = m_directory.filePath(name + QStringLiteral(".pem"));
    const QString keyPath = m_directory.filePath(name + QStringLiteral(".key"));
    CertificateAuthority::loadOrCreate(m_directory.path())
        .issueServerCertificate(hostNames, certificatePath, keyPath, validity);
    Identity identity;
    identity.certificate = QSslCertificate::fromPath(certificatePath).value(0);
    QFile key(keyPath);
    if (key.open(QIODevice::ReadOnly))
        identity.key = QSslKey(&key, QSsl::Ec);
    return identity;
}

QString TestCertificateAuthority::authorityFile() const
{
    return m_directory.filePath(QStringLiteral("ca.pem"));
}
