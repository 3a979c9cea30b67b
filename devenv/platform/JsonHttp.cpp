#include "devenv/platform/JsonHttp.h"

#include "devenv/platform/ApiError.h"
#include "devenv/platform/PlatformTexts.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <httplib.h>

#include <cstdio>

JsonHttp::Handler JsonHttp::guarded(Handler handler)
{
    return [handler = std::move(handler)](const httplib::Request &request, httplib::Response &response) {
        try {
            handler(request, response);
        } catch (const ApiError &error) {
            sendError(request, response, error.status(), error.text(), error.arguments());
        } catch (const std::exception &error) {
            std::fprintf(stderr, "morvane-devplatform: %s %s failed: %s\n", request.method.c_str(),
                         request.path.c_str(), error.what());
            sendError(request, response, 500, QStringLiteral("Sunucuda beklenmeyen bir hata oluştu."));
        }
    };
}

void JsonHttp::send(httplib::Response &response, int status, const QJsonObject &body)
{
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

void JsonHttp::sendError(const httplib::Request &request, httplib::Response &response, int status, const QString &text,
                         const QStringList &arguments)
{
    const QString language = header(request, "X-Display-Language");
    send(response, status, QJsonObject{{QStringLiteral("error"), PlatformTexts::message(text, arguments, language)}});
}

void JsonHttp::fillErrorBody(const httplib::Request &request, httplib::Response &response)
{
    if (!response.body.empty())
        return;
    QString message;
    switch (response.status) {
    case 404:
        message = QStringLiteral("İstenen adres bulunamadı.");
        break;
    case 413:
        message = QStringLiteral("İstek gövdesi çok büyük.");
        break;
    case 405:
        message = QStringLiteral("Bu adres bu yöntemle kullanılamaz.");
        break;
    default:
        message = response.status >= 500 ? QStringLiteral("Sunucuda beklenmeyen bir hata oluştu.")
                                         : QStringLiteral("İstek anlaşılamadı.");
        break;
    }
    sendError(request, response, response.status, message);
}

QJsonObject JsonHttp::body(const httplib::Request &request)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    if (error.error != QJsonParseError::NoError)
        throw ApiError(400, QStringLiteral("İstek gövdesi geçerli bir JSON değil."));
    if (!document.isObject())
        throw ApiError(400, QStringLiteral("İstek gövdesi bir JSON nesnesi olmalı."));
    return document.object();
}

QString JsonHttp::text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw ApiError(400, QStringLiteral("\"%1\" alanı eksik veya metin değil."), {key});
    return value.toString();
}

QString JsonHttp::optionalText(const QJsonObject &object, const QString &key)
{
    return object.contains(key) ? text(object, key) : QString();
}

bool JsonHttp::optionalBool(const QJsonObject &object, const QString &key)
{
    if (!object.contains(key))
        return false;
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        throw ApiError(400, QStringLiteral("\"%1\" alanı true ya da false olmalı."), {key});
    return value.toBool();
}

QString JsonHttp::cookie(const httplib::Request &request, const QString &name)
{
    const auto range = request.headers.equal_range("Cookie");
    for (auto it = range.first; it != range.second; ++it) {
        const QStringList pairs = QString::fromStdString(it->second).split(u';');
        for (const QString &pair : pairs) {
            const qsizetype equals = pair.indexOf(u'=');
            if (equals > 0 && pair.left(equals).trimmed() == name)
                return pair.mid(equals + 1).trimmed();
        }
    }
    return {};
}

QString JsonHttp::header(const httplib::Request &request, const char *name)
{
    return QString::fromStdString(request.get_header_value(name));
}
