// libFuzzer target: the canonical encoding that compares the two manifest answers of a launch. For any JSON
// value Qt reads, the encoding is JSON that reads back as the same value and encodes to the same bytes again;
// a value JSON cannot represent ends in JsonWriteError, never in a crash.
#include "platform/CanonicalJson.h"
#include "support/JsonWriteError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

QJsonValue read(const QByteArray &text, bool *ok)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    *ok = error.error == QJsonParseError::NoError;
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// An object's members in code unit order of their keys, taken by iterating: Qt keeps keys in an order of its
// own (which differs for the same keys read from escapes and read as UTF-8), and a key holding a lone
// surrogate is not always found again by lookup.
std::vector<std::pair<QString, QJsonValue>> members(const QJsonObject &object)
{
    std::vector<std::pair<QString, QJsonValue>> result;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        result.emplace_back(it.key(), it.value());
    std::sort(result.begin(), result.end(), [](const auto &a, const auto &b) {
        return std::lexicographical_compare(a.first.utf16(), a.first.utf16() + a.first.size(), b.first.utf16(),
                                            b.first.utf16() + b.first.size());
    });
    return result;
}

// Whether Qt holds one key twice in an object of the value. Its reader normally keeps the last of duplicate
// keys, but fails to notice some duplicates among keys holding characters beyond U+FFFF; the encoding then
// writes both, and reading it back keeps one. Such values are not JSON values the encoding can be judged on.
bool holdsDuplicateKey(const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(array.begin(), array.end(), [](const QJsonValue &v) { return holdsDuplicateKey(v); });
    }
    if (!value.isObject())
        return false;
    const auto sorted = members(value.toObject());
    for (size_t i = 0; i < sorted.size(); ++i) {
        if ((i > 0 && sorted[i].first == sorted[i - 1].first) || holdsDuplicateKey(sorted[i].second))
            return true;
    }
    return false;
}

// Equality of values, independent of the order in which Qt keeps an object's keys.
bool sameValue(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isObject() && b.isObject()) {
        const auto x = members(a.toObject());
        const auto y = members(b.toObject());
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i) {
            if (x[i].first != y[i].first || !sameValue(x[i].second, y[i].second))
                return false;
        }
        return true;
    }
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!sameValue(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool ok = false;
    const QJsonValue value = read(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)), &ok);
    if (!ok || holdsDuplicateKey(value))
        return 0;
    QByteArray encoding;
    try {
        encoding = CanonicalJson::encode(value);
    } catch (const JsonWriteError &) {
        return 0;
    }
    const QJsonValue reread = read(encoding, &ok);
    require(ok && sameValue(reread, value));
    require(CanonicalJson::encode(reread) == encoding);
    return 0;
}
