#include "locale/LocalePacks.h"

#include "support/BundleLocation.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace LocalePacks {
namespace {

std::optional<QJsonObject> readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// A table only when every value is a string: one stray value makes the whole table unusable.
std::optional<Table> stringTable(const QJsonObject &object)
{
    Table table;
    table.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isString())
            return std::nullopt;
        table.insert(it.key(), it->toString());
    }
    return table;
}

QString packPath(const QString &bundleRoot, const QString &folder, const QString &code)
{
    return BundleLocation::resourcesDirectory(bundleRoot) + u'/' + folder + u'/' + code + QStringLiteral(".json");
}

} // namespace

QHash<QString, Table> load(const QString &bundleRoot, const QStringList &codes)
{
    QHash<QString, Table> packs;
    for (const QString &code : codes) {
        std::optional<Table> table;
        if (const auto pack = readObject(packPath(bundleRoot, QStringLiteral("Locales"), code))) {
            const QJsonValue launcher = pack->value(QStringLiteral("launcher"));
            if (launcher.isObject())
                table = stringTable(launcher.toObject());
        }
        if (const auto supplement = readObject(packPath(bundleRoot, QStringLiteral("LauncherLocales"), code))) {
            if (const auto overrides = stringTable(*supplement)) {
                if (!table)
                    table.emplace();
                for (auto it = overrides->cbegin(); it != overrides->cend(); ++it)
                    table->insert(it.key(), it.value());
            }
        }
        if (table)
            packs.insert(code, *table);
    }
    return packs;
}

std::optional<QString> version(const QString &bundleRoot, const QString &code)
{
    const auto pack = readObject(packPath(bundleRoot, QStringLiteral("Locales"), code));
    if (!pack)
        return std::nullopt;
    const QJsonValue value = pack->value(QStringLiteral("version"));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace LocalePacks
