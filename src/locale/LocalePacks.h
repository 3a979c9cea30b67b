#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Reading the language packs of a bundle. Pure functions of the bundle root, so that tests can lay out
// packs of their own; LauncherLocale keeps the process-wide results.
namespace LocalePacks {

using Table = QHash<QString, QString>; // Turkish source text -> translation

// Every code with at least one usable pack file: the "launcher" table of Locales/<code>.json,
// overridden entry by entry by the flat supplement LauncherLocales/<code>.json.
QHash<QString, Table> load(const QString &bundleRoot, const QStringList &codes);

// The "version" text of Locales/<code>.json, read afresh.
std::optional<QString> version(const QString &bundleRoot, const QString &code);

} // namespace LocalePacks
