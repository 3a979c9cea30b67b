#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// nginx serving a directory over TLS on 127.0.0.1 as the content host: the files under root at their paths, kept-
// alive connections, with its own configuration, certificate and logs in a temporary folder. Stopped when
// destroyed.
class NginxHost
{
public:
    struct Options
    {
        // A file of nginx directives for the server block (locations, headers) instead of serving every file of
        // root: the content host's configuration as it is shipped, say.
        QString serverDirectives;
        // Log every request to accessLog(); off where the logging would cost a benchmark.
        bool logAccess = false;
    };

    // certificatePem and keyPem: the TLS identity of the content host's name.
    NginxHost(const QString &root, const QByteArray &certificatePem, const QByteArray &keyPem);
    NginxHost(const QString &root, const QByteArray &certificatePem, const QByteArray &keyPem, const Options &options);
    ~NginxHost();

    NginxHost(const NginxHost &) = delete;
    NginxHost &operator=(const NginxHost &) = delete;

    // 0 when nginx did not start; error() then says why.
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }
    // The request lines served so far ("GET /objects/... HTTP/1.1" and the status), when logAccess was set.
    QStringList accessLog() const;

private:
    QTemporaryDir m_prefix;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
