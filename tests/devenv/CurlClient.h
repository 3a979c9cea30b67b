#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class DevPlatformProcess;

// A player's browser made of curl: its own cookie jar, the platform's proxy and CA, the CSRF token
// learnt from answers the way the launcher learns it.
class CurlClient
{
public:
    struct Answer
    {
        int status = 0;
        QByteArray body;
        QJsonObject json;
        QString error() const { return json.value(QStringLiteral("error")).toString(); }
    };

    CurlClient(const DevPlatformProcess &platform, const QString &cookieJar);

    Answer get(const QString &path);
    // POST with a JSON body, the platform's Origin and the session's CSRF token unless told otherwise.
    Answer post(const QString &path, const QByteArray &body, const QStringList &headers = {}, bool origin = true,
                bool csrf = true);
    Answer post(const QString &path, const QJsonObject &body) { return post(path, toJson(body)); }
    // Fetches an absolute address into `file`; returns the HTTP status.
    int download(const QString &url, const QString &file);
    Answer signIn(const QString &identity, const QString &password, const QString &code = {});

    QString csrf() const { return m_csrf; }
    QString cookie(const QString &name) const;
    static QByteArray toJson(const QJsonObject &object);
    static constexpr const char *origin = "https://platform.morvane.test";

private:
    Answer run(const QStringList &arguments, const QString &outputFile);

    const DevPlatformProcess &m_platform;
    QString m_cookieJar;
    QString m_csrf;
};
