#include "devenv/client/StandInClient.h"

#include "devenv/client/ClientLog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

StandInClient::StandInClient(LaunchConfiguration configuration, QString markerPath, QString caFile, QObject *parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_markerPath(std::move(markerPath)),
      m_caFile(std::move(caFile)), m_network(new QNetworkAccessManager(this))
{
}

void StandInClient::start()
{
    // The system proxy settings (https_proxy on Linux) decide how the transport is reached.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!m_caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(m_caFile, QSsl::Pem);
        if (extra.isEmpty()) {
            ClientLog::error(QStringLiteral("no certificate in the trusted CA file %1").arg(m_caFile));
            emit finished(1);
            return;
        }
        // Added to the system roots, not instead of them (addCaCertificates() would drop the system store).
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
        ClientLog::step(QStringLiteral("trusting the CA in %1 besides the system store").arg(m_caFile));
    }

    QNetworkRequest request{QUrl(m_configuration.transportUrl)};
    request.setSslConfiguration(tls);
    request.setRawHeader("X-Game-Session", m_configuration.gameSessionId.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + m_configuration.transportKey.toUtf8());
    request.setRawHeader("X-Client-Version", m_configuration.clientVersion.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    ClientLog::step(QStringLiteral("connecting to the game transport %1").arg(m_configuration.transportUrl));
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200 && !m_connected) {
            m_connected = true;
            ClientLog::step(QStringLiteral("game transport connected, waiting for the character list"));
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &StandInClient::readLines);
    connect(m_reply, &QNetworkReply::finished, this, &StandInClient::onFinished);
}

void StandInClient::stop()
{
    ClientLog::step(QStringLiteral("terminate request received, closing the game connection"));
    m_stopping = true;
    if (m_reply)
        m_reply->abort();
    emit finished(0);
}

void StandInClient::readLines()
{
    if (!m_connected)
        return;
    while (m_reply && m_reply->canReadLine()) {
        const QJsonObject event = QJsonDocument::fromJson(m_reply->readLine()).object();
        const QString kind = event.value(QLatin1String("event")).toString();
        if (kind == u"characters") {
            const int count = int(event.value(QLatin1String("characters")).toArray().size());
            ClientLog::step(QStringLiteral("character list confirmed by the platform (%1 characters); character "
                                           "screen reached")
                                .arg(count));
            writeMarker(m_markerPath);
        } else if (kind == u"closed") {
            ClientLog::step(QStringLiteral("the platform ended the game session"));
        }
    }
}

void StandInClient::onFinished()
{
    if (m_stopping || !m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_reply->deleteLater();
    if (!m_connected) {
        if (status != 0) {
            const QString error =
                QJsonDocument::fromJson(m_reply->readAll()).object().value(QLatin1String("error")).toString();
            ClientLog::error(
                QStringLiteral("the game transport refused the connection (HTTP %1) %2").arg(status).arg(error));
        } else {
            ClientLog::error(QStringLiteral("cannot reach the game transport: %1").arg(m_reply->errorString()));
        }
        emit finished(1);
        return;
    }
    readLines();
    ClientLog::step(QStringLiteral("game connection closed by the server"));
    if (!m_markerPath.isEmpty())
        writeMarker(m_markerPath + QStringLiteral(".disconnected"));
    emit finished(0);
}

void StandInClient::writeMarker(const QString &path)
{
    if (path.isEmpty())
        return;
    QFile marker(path);
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate) && marker.write("ok\n") == 3) {
        marker.close();
        ClientLog::step(QStringLiteral("wrote %1").arg(path));
    } else {
        ClientLog::error(QStringLiteral("cannot write %1: %2").arg(path, marker.errorString()));
    }
}
