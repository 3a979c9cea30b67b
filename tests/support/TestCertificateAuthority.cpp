#include "TestCertificateAuthority.h"

#include "CertificateAuthority.h"

#include <QFile>

#include <exception>

TestCertificateAuthority::TestCertificateAuthority(const QStringList &serverHostNames)
{
    if (!m_directory.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return;
    }
    const QString certificatePath = m_directory.filePath(QStringLiteral("server.pem"));
    const QString keyPath = m_directory.filePath(QStringLiteral("server.key"));
    try {
        const CertificateAuthority authority = CertificateAuthority::loadOrCreate(m_directory.path());
        authority.issueServerCertificate(serverHostNames, certificatePath, keyPath);
    } catch (const std::exception &error) {
        m_error = QString::fromLocal8Bit(error.what());
        return;
    }

    m_authority = QSslCertificate::fromPath(authorityFile()).value(0);
    m_serverCertificate = QSslCertificate::fromPath(certificatePath).value(0);
    QFile key(keyPath);
    if (key.open(QIODevice::ReadOnly))
        m_serverKey = QSslKey(&key, QSsl::Ec);
    if (!isValid())
        m_error = QStringLiteral("the authority made files Qt cannot read");
}

QString TestCertificateAuthority::authorityFile() const
{
    return m_directory.filePath(QStringLiteral("ca.pem"));
}
