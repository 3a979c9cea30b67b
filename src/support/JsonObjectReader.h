#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Typed reading of the keys of one JSON object. Every failure is a JsonDecodingError that names the
// key path (for example fs[2].chunkHashes[0]); nothing is converted silently.
//
// Integers: Qt's parser keeps a number as a 64-bit integer when its value is whole and fits, whatever
// its notation (1.0 and 1e3 are whole), and as a double otherwise. A value counts as an integer exactly
// when Qt holds it as an integer, so fractions (1.5) and numbers beyond the signed 64-bit range
// (9223372036854775808) are refused. The parsed object no longer has the text: a literal beyond double
// precision that rounds to a whole in-range value (1.0000000000000001, -9223372036854775809) cannot be
// told apart from that value and is read as it.
class JsonObjectReader
{
public:
    // path is the key path of the object itself; empty for the top level.
    explicit JsonObjectReader(QJsonObject object, QString path = {});

    // The object held by value (an array element or a key's value), found at path.
    static JsonObjectReader fromValue(const QJsonValue &value, const QString &path);

    QString string(const QString &key) const;
    // A missing key and a null value both give no text.
    std::optional<QString> optionalString(const QString &key) const;
    qint64 integer(const QString &key) const;
    bool boolean(const QString &key) const;
    QJsonArray array(const QString &key) const;

    // The key path of a key of this object, and of an element of an array found at arrayPath.
    QString keyPath(const QString &key) const;
    static QString elementPath(const QString &arrayPath, qsizetype index);

    // Typed values found at path (array elements).
    static QString stringValue(const QJsonValue &value, const QString &path);

private:
    QJsonValue mandatory(const QString &key) const;

    QJsonObject m_object;
    QString m_path;
};
