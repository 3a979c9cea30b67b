#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// Strict JSON reading and compact writing with typed errors.
namespace StrictJson {

// The document in bytes: an object or an array at the top level, nothing before or after it.
// Throws JsonReadError otherwise (also for empty bytes).
QJsonDocument read(const QByteArray &bytes);

// The object as compact JSON (no white space). Throws JsonWriteError for a number JSON cannot
// represent (NaN, infinity), which Qt would otherwise write silently as null.
QByteArray write(const QJsonObject &object);

// The number as Qt's reader holds it when that is an exact 64-bit integer: a whole value that fits, whatever its
// notation (1.0 counts); nothing for a fraction, a number beyond the range, or a value that is not a number.
std::optional<qint64> exactInteger(const QJsonValue &value);

} // namespace StrictJson
