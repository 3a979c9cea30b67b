/*
 * Checks presence first and type second for each key it reads, then converts the value. The
 * mandatory getters fetch through mandatory(), which throws for a missing or null value;
 * fromValue() and stringValue() apply the same presence check to values the caller already holds,
 * such as array elements. All failures leave through fail() with the full path, which callers
 * extend level by level with keyPath() and elementPath().
 */
#include "support/JsonObjectReader.h"

#include "support/JsonDecodingError.h"
#include "support/StrictJson.h"

namespace {

[[noreturn]] void fail(JsonDecodingError::Reason reason, const QString &path)
{
    throw JsonDecodingError(reason, path);
}

void requirePresent(const QJsonValue &value, const QString &path)
{
    // QJsonObject::value() returns Undefined for an absent key, which is how a missing key is told
    // from an explicit null.
    if (value.isUndefined())
        fail(JsonDecodingError::Reason::KeyMissing, path);
    if (value.isNull())
        fail(JsonDecodingError::Reason::ValueNull, path);
}

} // namespace

JsonObjectReader::JsonObjectReader(QJsonObject object, QString path)
    : m_object(std::move(object)), m_path(std::move(path))
{
}

JsonObjectReader JsonObjectReader::fromValue(const QJsonValue &value, const QString &path)
{
    requirePresent(value, path);
    if (!value.isObject())
        fail(JsonDecodingError::Reason::TypeMismatch, path);
    return JsonObjectReader(value.toObject(), path);
}

QString JsonObjectReader::string(const QString &key) const
{
    return stringValue(mandatory(key), keyPath(key));
}

std::optional<QString> JsonObjectReader::optionalString(const QString &key) const
{
    // Does not use mandatory(), which would throw for the two cases that mean "no text" here. A
    // present value of another type still throws TypeMismatch.
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return stringValue(value, keyPath(key));
}

qint64 JsonObjectReader::integer(const QString &key) const
{
    const QJsonValue value = mandatory(key);
    // Separates the two failures: the string "5" is a TypeMismatch, while the number 1.5 passes
    // here and fails below as NotAnInteger.
    if (!value.isDouble())
        fail(JsonDecodingError::Reason::TypeMismatch, keyPath(key));
    const std::optional<qint64> exact = StrictJson::exactInteger(value);
    if (!exact)
        fail(JsonDecodingError::Reason::NotAnInteger, keyPath(key));
    return *exact;
}

bool JsonObjectReader::boolean(const QString &key) const
{
    const QJsonValue value = mandatory(key);
    if (!value.isBool())
        fail(JsonDecodingError::Reason::TypeMismatch, keyPath(key));
    return value.toBool();
}

QJsonArray JsonObjectReader::array(const QString &key) const
{
    const QJsonValue value = mandatory(key);
    if (!value.isArray())
        fail(JsonDecodingError::Reason::TypeMismatch, keyPath(key));
    return value.toArray();
}

QString JsonObjectReader::keyPath(const QString &key) const
{
    // Key "length" under path "fs[3]" gives "fs[3].length"; at the top level it stays "length",
    // without a leading dot.
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}

QString JsonObjectReader::elementPath(const QString &arrayPath, qsizetype index)
{
    return arrayPath + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

QString JsonObjectReader::stringValue(const QJsonValue &value, const QString &path)
{
    // Needed for array elements, which reach this function without passing through mandatory().
    requirePresent(value, path);
    if (!value.isString())
        fail(JsonDecodingError::Reason::TypeMismatch, path);
    return value.toString();
}

QJsonValue JsonObjectReader::mandatory(const QString &key) const
{
    QJsonValue value = m_object.value(key);
    requirePresent(value, keyPath(key));
    return value;
}
