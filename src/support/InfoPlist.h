#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// Reads the top-level dictionary of an XML property list (the bundle's information record).
// Strings become QString, integers qint64, <true/>/<false/> bool; anything else an invalid QVariant,
// so that a caller asking for text can tell "missing" and "not text" from a real value.
namespace InfoPlist {

QHash<QString, QVariant> read(const QString &path);

// The text value of key, or an empty optional when the key is missing or its value is not a string.
std::optional<QString> text(const QHash<QString, QVariant> &plist, const QString &key);

} // namespace InfoPlist
