#include "devenv/localnet/NginxHost.h"

#include "devenv/localnet/Loopback.h"

#include <QFile>
#include <QThread>

#include <unistd.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

NginxHost::NginxHost(const QString &root, const QByteArray &certificatePem, const QByteArray &keyPem)
    : NginxHost(root, certificatePem, keyPem, Options())
{
}

NginxHost::NginxHost(const QString &root, const QByteArray &certificatePem, const QByteArray &keyPem,
                     const Options &options)
{
    // A free port, handed to nginx right after it was released.
    quint16 port = 0;
    const int probe = Loopback::listenOnFreePort(port);
    if (probe < 0) {
        m_error = QStringLiteral("no free port");
        return;
    }
    ::close(probe);

    const QString prefix = m_prefix.path();
    const QByteArray configuration =
        QStringLiteral("%1"
                       "daemon off;\nworker_processes 1;\npid %2/nginx.pid;\nerror_log %2/error.log;\n"
                       "events { worker_connections 64; }\n"
                       "http {\n"
                       "  %5 sendfile on; default_type application/octet-stream;\n"
                       "  keepalive_requests 100000; keepalive_timeout 120s;\n"
                       "  client_body_temp_path %2/body; proxy_temp_path %2/proxy; fastcgi_temp_path %2/fastcgi;\n"
                       "  uwsgi_temp_path %2/uwsgi; scgi_temp_path %2/scgi;\n"
                       "  server {\n"
                       "    listen 127.0.0.1:%3 ssl; server_name cdn.morvane.test;\n"
                       "    ssl_certificate %2/cdn.pem; ssl_certificate_key %2/cdn.key;\n"
                       "    root %4;\n"
                       "    %6\n"
                       "  }\n"
                       "}\n")
            // Run by root, nginx would hand its worker to a user that cannot read
            // the temporary folders.
            .arg(::geteuid() == 0 ? QStringLiteral("user root root;\n") : QString(), prefix, QString::number(port),
                 root,
                 options.logAccess ? QStringLiteral("access_log %1/access.log combined;").arg(prefix)
                                   : QStringLiteral("access_log off;"),
                 options.serverDirectives.isEmpty() ? QString()
                                                    : QStringLiteral("include %1;").arg(options.serverDirectives))
            .toUtf8();
    if (!writeFile(prefix + QStringLiteral("/nginx.conf"), configuration) ||
        !writeFile(prefix + QStringLiteral("/cdn.pem"), certificatePem) ||
        !writeFile(prefix + QStringLiteral("/cdn.key"), keyPem)) {
        m_error = QStringLiteral("cannot write the configuration");
        return;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(QStringLiteral("nginx"),
                    {QStringLiteral("-p"), prefix, QStringLiteral("-c"), prefix + QStringLiteral("/nginx.conf")});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("nginx did not start (is nginx-light installed?)");
        return;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int connection = Loopback::connectTo(port);
        if (connection >= 0) {
            ::close(connection);
            m_port = port;
            return;
        }
        if (m_process.state() != QProcess::Running)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("nginx did not listen; see ") + prefix + QStringLiteral("/error.log");
}

NginxHost::~NginxHost()
{
    if (m_process.state() == QProcess::Running) {
        m_process.terminate();
        m_process.waitForFinished(10000);
    }
}

QStringList NginxHost::accessLog() const
{
    QFile log(m_prefix.path() + QStringLiteral("/access.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
