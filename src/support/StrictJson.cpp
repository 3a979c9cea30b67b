/*
 * Wraps Qt's JSON parser and writer so that bad input or output throws instead of yielding an
 * empty or altered document. write() first walks the whole value tree with representable(), and
 * exactInteger() tells whole numbers from doubles by way of CBOR.
 */
#include "support/StrictJson.h"

#include "support/JsonReadError.h"
#include "support/JsonWriteError.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonParseError>

#include <cmath>

namespace StrictJson {
namespace {

// Recurses through objects and arrays and stops at the first number that fails, however deep it
// lies.
bool representable(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        // JSON has no notation for infinity or NaN, and Qt would silently write null in their
        // place.
        return std::isfinite(value.toDouble());
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!representable(it.value()))
                return false;
        }
        return true;
    }
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array) {
            if (!representable(element))
                return false;
        }
        return true;
    }
    case QJsonValue::Null:
    case QJsonValue::Bool:
    case QJsonValue::String:
    case QJsonValue::Undefined:
        return true;
    }
    return true;
}

} // namespace

QJsonDocument read(const QByteArray &bytes)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Besides a parse error, a document whose top level is neither an object nor an array is
    // refused.
    if (error.error != QJsonParseError::NoError || !(document.isObject() || document.isArray()))
        throw JsonReadError();
    return document;
}

QByteArray write(const QJsonObject &object)
{
    if (!representable(object))
        throw JsonWriteError();
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<qint64> exactInteger(const QJsonValue &value)
{
    // The CBOR form shows whether Qt holds the number as an exact 64-bit integer or as a double.
    const QCborValue number = QCborValue::fromJsonValue(value);
    // Also false for values that are not numbers, so a string or bool gives an empty optional, as
    // 1.5 does.
    if (!number.isInteger())
        return std::nullopt;
    return number.toInteger();
}

} // namespace StrictJson
