#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// JSON framing shared by every endpoint: reading bodies and fields with clear refusals, writing answers.
class JsonHttp
{
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    // Wraps a handler so that an ApiError becomes its JSON answer and anything else a 500, never a crash.
    static Handler guarded(Handler handler);

    static void send(httplib::Response &response, int status, const QJsonObject &body);
    // The one place where an "error" answer is written: the Turkish `text` is translated into the request's
    // display language (header X-Display-Language) before `arguments` are put in.
    static void sendError(const httplib::Request &request, httplib::Response &response, int status, const QString &text,
                          const QStringList &arguments = {});
    // Gives every error answer that has no body yet (unknown path, oversized body, malformed request) a
    // JSON "error" text.
    static void fillErrorBody(const httplib::Request &request, httplib::Response &response);

    static QJsonObject body(const httplib::Request &request);
    static QString text(const QJsonObject &object, const QString &key);
    // Like text(), but a missing key counts as empty text (optional fields such as "code").
    static QString optionalText(const QJsonObject &object, const QString &key);
    static bool optionalBool(const QJsonObject &object, const QString &key);

    static QString cookie(const httplib::Request &request, const QString &name);
    static QString header(const httplib::Request &request, const char *name);
};
