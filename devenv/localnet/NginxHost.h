#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// nginx serving a directory over TLS on 127.0.0.1 as the content host: the files under root at their paths, kept-
// alive connections, with its own configuration, certificate and logs in a temporary folder. Stopped when
// destroyed.
class NginxHost
{
public:
    // certificatePem and keyPem: the TLS identity of the content host's name.
    NginxHost(const QString &root, const QByteArray &certificatePem, const QByteArray &keyPem);
    ~NginxHost();

    NginxHost(const NginxHost &) = delete;
    NginxHost &operator=(const NginxHost &) = delete;

    // 0 when nginx did not start; error() then says why.
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_prefix;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
