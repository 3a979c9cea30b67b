#pragma once

#include <QByteArray>
#include <QString>

// The build-information line: compact JSON with sorted keys, "/" escaped as "\/", one line feed.
QByteArray buildInformationLine(const QString &origin, bool isDevelopment);
