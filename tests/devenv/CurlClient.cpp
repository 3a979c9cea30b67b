/*
 * Runs one curl process per request and turns what it leaves behind into an Answer. The public
 * calls all end in run(), which adds the proxy, the CA and the cookie jar to their arguments. Two
 * things carry over between requests: the jar file, which curl reads and rewrites, and m_csrf,
 * which run() takes from successful answers and post() sends back. A request that needs the token
 * therefore has to follow one whose answer carried it.
 */
#include "CurlClient.h"

#include "DevPlatformProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

CurlClient::CurlClient(const DevPlatformProcess &platform, const QString &cookieJar)
    : m_platform(platform), m_cookieJar(cookieJar)
{
}

QByteArray CurlClient::toJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

CurlClient::Answer CurlClient::get(const QString &path)
{
    return run({QString::fromLatin1(origin) + path}, m_cookieJar + QStringLiteral(".body"));
}

CurlClient::Answer CurlClient::post(const QString &path, const QByteArray &body, const QStringList &headers,
                                    bool withOrigin, bool withCsrf)
{
    // The body travels through a file because a body of several megabytes would not fit on a
    // command line; --data-binary sends it byte for byte.
    const QString bodyFile = m_cookieJar + QStringLiteral(".request");
    QFile file(bodyFile);
    file.open(QIODevice::WriteOnly);
    file.write(body);
    file.close();
    QStringList arguments{QStringLiteral("-X"),
                          QStringLiteral("POST"),
                          QStringLiteral("-H"),
                          QStringLiteral("Content-Type: application/json"),
                          QStringLiteral("--data-binary"),
                          QLatin1Char('@') + bodyFile};
    if (withOrigin)
        arguments << QStringLiteral("-H") << QStringLiteral("Origin: ") + QString::fromLatin1(origin);
    if (withCsrf && !m_csrf.isEmpty())
        arguments << QStringLiteral("-H") << QStringLiteral("X-CSRF-Token: ") + m_csrf;
    // Extra headers are added to the ones above and replace nothing: a caller with an Origin or
    // token of its own must switch the built-in one off.
    for (const QString &header : headers)
        arguments << QStringLiteral("-H") << header;
    return run(arguments << QString::fromLatin1(origin) + path, m_cookieJar + QStringLiteral(".body"));
}

int CurlClient::download(const QString &url, const QString &file)
{
    return run({url}, file).status;
}

CurlClient::Answer CurlClient::signIn(const QString &identity, const QString &password, const QString &code)
{
    return post(QStringLiteral("/api/login"), QJsonObject{{QStringLiteral("identity"), identity},
                                                          {QStringLiteral("password"), password},
                                                          {QStringLiteral("code"), code},
                                                          {QStringLiteral("locale"), QStringLiteral("tr")}});
}

QString CurlClient::cookie(const QString &name) const
{
    QFile jar(m_cookieJar);
    if (!jar.open(QIODevice::ReadOnly))
        return {};
    // Netscape format: domain, subdomains, path, secure, expiry, name, value (HttpOnly lines are prefixed).
    const QList<QByteArray> lines = jar.readAll().split('\n');
    // The HttpOnly prefix sits on the first field, so name and value keep their places at 5 and 6.
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 7 && QString::fromUtf8(fields[5]) == name)
            return QString::fromUtf8(fields[6]);
    }
    return {};
}

CurlClient::Answer CurlClient::run(const QStringList &arguments, const QString &outputFile)
{
    // Without this, a request that writes no output would hand back the body of the one before.
    QFile::remove(outputFile);
    QProcess curl;
    curl.setProcessEnvironment(DevPlatformProcess::cleanEnvironment());
    curl.start(QStringLiteral("curl"),
               QStringList{QStringLiteral("-sS"), QStringLiteral("--proxy"), m_platform.proxyUrl(),
                           QStringLiteral("--noproxy"), QString(), QStringLiteral("--cacert"), m_platform.caFile(),
                           QStringLiteral("-c"), m_cookieJar, QStringLiteral("-b"), m_cookieJar, QStringLiteral("-o"),
                           outputFile, QStringLiteral("-w"), QStringLiteral("%{http_code}")} +
                   arguments);
    Answer answer;
    // A curl that does not start or takes over a minute leaves the status at 0, which matches no
    // HTTP status.
    if (!curl.waitForFinished(60000))
        return answer;
    // The body goes to the -o file, so standard output holds the status code alone.
    answer.status = curl.readAllStandardOutput().trimmed().toInt();
    QFile output(outputFile);
    if (output.open(QIODevice::ReadOnly) && outputFile.endsWith(QLatin1String(".body")))
        answer.body = output.readAll();
    answer.json = QJsonDocument::fromJson(answer.body).object();
    const QJsonValue token = answer.json.value(QStringLiteral("csrf"));
    // An error answer, or one without a token, leaves the last token in place.
    if (answer.status >= 200 && answer.status < 300 && token.isString())
        m_csrf = token.toString();
    return answer;
}
