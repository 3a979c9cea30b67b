#include "LauncherLocale.h"

#include "BundleLocation.h"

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
    // A function-local static is built exactly once, even on concurrent first use.
    static const QHash<QString, LocalePacks::Table> table = LocalePacks::load(BundleLocation::applicationRoot(), codes());
    return table;
}

std::optional<QString> version(const QString &code)
{
    return LocalePacks::version(BundleLocation::applicationRoot(), code);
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
