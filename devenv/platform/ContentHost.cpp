#include "devenv/platform/ContentHost.h"

#include "devenv/platform/ApiError.h"
#include "devenv/platform/GameData.h"
#include "devenv/platform/JsonHttp.h"

#include <QFile>

#include <httplib.h>

ContentHost::ContentHost(const GameData &data) : m_data(data) {}

void ContentHost::install(httplib::Server &server)
{
    server.Get(R"(/objects/([0-9a-f]{64}))",
               JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
                   const QString path = m_data.objectPath(QString::fromStdString(request.matches[1]));
                   QFile file(path);
                   if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
                       throw ApiError(404, QStringLiteral("İçerik bulunamadı."));
                   const QByteArray bytes = file.readAll();
                   response.status = 200;
                   response.set_header("Cache-Control", "public, max-age=31536000, immutable");
                   response.set_content(bytes.constData(), size_t(bytes.size()), "application/octet-stream");
               }));
}
