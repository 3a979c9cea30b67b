#pragma once

#include "locale/LocalePacks.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The three display languages and the translation of Turkish source texts into them.
namespace LauncherLocale {

// Display language codes in the order the language selector shows them.
const QStringList &codes();

// Code -> the language's name in its own language.
const QHash<QString, QString> &names();

// Code -> translation table, read once from the running bundle's packs as soon as the bundle is known.
const QHash<QString, LocalePacks::Table> &packs();

// The version text of the bundle's pack for code, read afresh on each call.
std::optional<QString> version(const QString &code);

// The translation of a Turkish source text, or the text itself when no pack entry exists.
QString text(const QString &source, const QString &code);

} // namespace LauncherLocale
