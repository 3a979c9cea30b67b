#pragma once

#include <QByteArray>

class QNetworkProxy;

// The proxy a download goes through, in the terms libcurl takes. Qt decides which proxy applies; this says how
// libcurl is to use it, so that downloads leave the machine the way platform requests do.
struct DownloadProxy
{
    // libcurl's proxy address, without credentials: "http://host:port" (a CONNECT tunnel), "socks5h://host:port"
    // (the proxy resolves host names) or "socks5://host:port" (they are resolved here); empty for a direct
    // connection.
    QByteArray address;
    // The credentials, handed to libcurl apart from the address (which may then be shown without harm), in UTF-8
    // and percent-encoded: libcurl decodes them, even given on their own.
    QByteArray userName;
    QByteArray password;

    static DownloadProxy from(const QNetworkProxy &proxy);
};
