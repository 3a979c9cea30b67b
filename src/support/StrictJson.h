#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

// Strict JSON reading and compact writing with typed errors.
namespace StrictJson {

// The document in bytes: an object or an array at the top level, nothing before or after it.
// Throws JsonReadError otherwise (also for empty bytes).
QJsonDocument read(const QByteArray &bytes);

// The object as compact JSON (no white space). Throws JsonWriteError for a number JSON cannot
// represent (NaN, infinity), which Qt would otherwise write silently as null.
QByteArray write(const QJsonObject &object);

} // namespace StrictJson
