#include "locale/LauncherLocale.h"

#include "support/BundleLocation.h"

#include <mutex>

namespace LauncherLocale {

const QStringList &codes()
{
    static const QStringList list{QStringLiteral("en"), QStringLiteral("tr"), QStringLiteral("ru")};
    return list;
}

const QHash<QString, QString> &names()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},
        {QStringLiteral("ru"), QStringLiteral("Русский")},
    };
    return table;
}

const QHash<QString, LocalePacks::Table> &packs()
{
    // Read once the bundle is known, and kept for the life of the process. Asked earlier (before main has
    // recorded the executable or the application object exists), nothing is kept: a later call reads them.
    static std::mutex mutex;
    static std::optional<QHash<QString, LocalePacks::Table>> table;
    static const QHash<QString, LocalePacks::Table> none;
    const std::lock_guard lock(mutex);
    if (!table) {
        const QString root = BundleLocation::applicationRoot();
        if (root.isEmpty())
            return none;
        table = LocalePacks::load(root, codes());
    }
    return *table;
}

std::optional<QString> version(const QString &code)
{
    const QString root = BundleLocation::applicationRoot();
    if (root.isEmpty())
        return std::nullopt;
    return LocalePacks::version(root, code);
}

QString text(const QString &source, const QString &code)
{
    const auto &all = packs();
    const auto pack = all.constFind(code);
    if (pack == all.cend())
        return source;
    return pack->value(source, source);
}

} // namespace LauncherLocale
