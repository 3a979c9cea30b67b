#include "assets/DownloadProxy.h"

#include <QNetworkProxy>
#include <QUrl>

DownloadProxy DownloadProxy::from(const QNetworkProxy &proxy)
{
    QString scheme;
    switch (proxy.type()) {
    case QNetworkProxy::HttpProxy:
        scheme = QStringLiteral("http");
        break;
    case QNetworkProxy::Socks5Proxy:
        // Qt passes the host name to a SOCKS5 proxy only when the proxy has this capability, and resolves it
        // itself otherwise.
        scheme = proxy.capabilities().testFlag(QNetworkProxy::HostNameLookupCapability) ? QStringLiteral("socks5h")
                                                                                        : QStringLiteral("socks5");
        break;
    case QNetworkProxy::NoProxy:
    case QNetworkProxy::DefaultProxy:
    case QNetworkProxy::HttpCachingProxy:
    case QNetworkProxy::FtpCachingProxy:
        return {}; // none of these can tunnel TLS
    }
    QUrl address;
    address.setScheme(scheme);
    address.setHost(proxy.hostName());
    address.setPort(proxy.port());
    return {address.toEncoded(), QUrl::toPercentEncoding(proxy.user()), QUrl::toPercentEncoding(proxy.password())};
}
