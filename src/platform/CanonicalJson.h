#pragma once

#include <QByteArray>
#include <QJsonValue>

// One fixed spelling of a JSON value, so that two answers can be compared as values by comparing bytes:
// compact (no white space), the keys of every object sorted by their UTF-16 code units at every depth,
// array order kept. The order in which a JSON library keeps keys is never relied on.
namespace CanonicalJson {

// Integers come out as integers and Booleans as Booleans, exactly as they were read. Strings are UTF-8
// with only the escapes JSON requires (and a lone surrogate escaped, so that distinct texts stay distinct).
// Throws JsonWriteError for a value JSON cannot represent (a non-finite number, an undefined value).
QByteArray encode(const QJsonValue &value);

} // namespace CanonicalJson
