#include "TestCertificateAuthority.h"

#include <QFile>
#include <QProcess>

TestCertificateAuthority::TestCertificateAuthority(const QStringList &serverHostNames)
{
    if (!m_directory.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return;
    }
    const auto path = [this](const char *name) { return m_directory.filePath(QString::fromLatin1(name)); };
    const QStringList ecKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

    QStringList names;
    for (const QString &host : serverHostNames)
        names.append(QStringLiteral("DNS:") + host);
    QFile extensions(path("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the extension file");
        return;
    }
    extensions.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
                     "extendedKeyUsage=serverAuth\nsubjectAltName=");
    extensions.write(names.join(QLatin1Char(',')).toLatin1() + "\n");
    extensions.close();

    const bool made =
        openssl(QStringList{"req", "-x509"} + ecKey +
                QStringList{"-keyout", path("ca.key"), "-out", path("ca.pem"), "-days", "2", "-subj",
                            "/CN=Morvane Test Authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                            "keyUsage=critical,keyCertSign,cRLSign"}) &&
        openssl(QStringList{"req"} + ecKey +
                QStringList{"-keyout", path("server.key"), "-out", path("server.csr"), "-subj",
                            "/CN=" + serverHostNames.value(0)}) &&
        openssl({"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
                 "-CAcreateserial", "-out", path("server.pem"), "-days", "2", "-extfile", path("server.ext")});
    if (!made)
        return;

    m_authority = QSslCertificate::fromPath(path("ca.pem")).value(0);
    m_serverCertificate = QSslCertificate::fromPath(path("server.pem")).value(0);
    QFile key(path("server.key"));
    if (key.open(QIODevice::ReadOnly))
        m_serverKey = QSslKey(&key, QSsl::Ec);
    if (!isValid())
        m_error = QStringLiteral("openssl made files Qt cannot read");
}

QString TestCertificateAuthority::authorityFile() const
{
    return m_directory.filePath(QStringLiteral("ca.pem"));
}

bool TestCertificateAuthority::openssl(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error =
            QStringLiteral("openssl %1 failed: %2").arg(arguments.value(0), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}
