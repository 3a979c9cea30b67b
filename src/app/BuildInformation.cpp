#include "app/BuildInformation.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray buildInformationLine(const QString &origin, bool isDevelopment)
{
    // QJsonObject keeps its keys sorted, so "isDevelopment" comes before "origin".
    const QJsonObject info{{QStringLiteral("isDevelopment"), isDevelopment}, {QStringLiteral("origin"), origin}};
    QByteArray line = QJsonDocument(info).toJson(QJsonDocument::Compact);
    // Compact output has "/" only inside strings, where "\/" is the same JSON text.
    line.replace("/", "\\/");
    line.append('\n');
    return line;
}
