#pragma once

#include <QLocale>
#include <QString>

namespace DataSize {

// A number of bytes as players read it: binary multiples under the names players know ("MB"), one decimal, in
// the language's number format and, where it has them, its own unit names.
QString text(qint64 bytes, const QLocale &locale);

} // namespace DataSize
