#include "platform/CanonicalJson.h"

#include "support/JsonWriteError.h"
#include "support/StrictJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace CanonicalJson {
namespace {

void appendEscaped(QByteArray &out, char16_t unit)
{
    static const char hex[] = "0123456789abcdef";
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(hex[(unit >> shift) & 0xf]);
}

// The escape a character needs inside a JSON string, or null when it is written as UTF-8.
const char *escapeOf(char16_t unit)
{
    switch (unit) {
    case u'"':
        return "\\\"";
    case u'\\':
        return "\\\\";
    case u'\b':
        return "\\b";
    case u'\f':
        return "\\f";
    case u'\n':
        return "\\n";
    case u'\r':
        return "\\r";
    case u'\t':
        return "\\t";
    default:
        return nullptr;
    }
}

void appendString(QByteArray &out, const QString &text)
{
    out.append('"');
    const QStringView view(text);
    const qsizetype size = view.size();
    qsizetype plainFrom = 0; // start of the run of characters written as UTF-8
    const auto flush = [&](qsizetype to) { out.append(view.mid(plainFrom, to - plainFrom).toUtf8()); };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = view.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(view.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const char *escape = escapeOf(unit);
        // UTF-8 cannot carry a lone surrogate: the converter would replace it and merge distinct texts.
        if (!escape && unit >= 0x20 && !QChar::isSurrogate(unit))
            continue;
        flush(i);
        if (escape)
            out.append(escape);
        else
            appendEscaped(out, unit);
        plainFrom = i + 1;
    }
    flush(size);
    out.append('"');
}

void appendNumber(QByteArray &out, const QJsonValue &value)
{
    // Qt's reader keeps a number written without fraction or exponent as a 64-bit integer; write it back as
    // one instead of going through double, which would round integers beyond 2^53.
    if (const std::optional<qint64> integer = StrictJson::exactInteger(value)) {
        out.append(QByteArray::number(*integer));
        return;
    }
    const double d = value.toDouble();
    if (!std::isfinite(d))
        throw JsonWriteError();
    out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
}

bool beforeByCodeUnits(const QString &a, const QString &b)
{
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

void append(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        out.append("null");
        return;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        return;
    case QJsonValue::Double:
        appendNumber(out, value);
        return;
    case QJsonValue::String:
        appendString(out, value.toString());
        return;
    case QJsonValue::Array: {
        out.append('[');
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out.append(',');
            append(out, array.at(i));
        }
        out.append(']');
        return;
    }
    case QJsonValue::Object: {
        // Each key taken with its value: looked up again by key, a key holding a lone surrogate is not
        // always found (the object would then seem to hold an undefined value).
        const QJsonObject object = value.toObject();
        std::vector<std::pair<QString, QJsonValue>> members;
        members.reserve(size_t(object.size()));
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            members.emplace_back(it.key(), it.value());
        std::sort(members.begin(), members.end(),
                  [](const auto &a, const auto &b) { return beforeByCodeUnits(a.first, b.first); });
        out.append('{');
        for (size_t i = 0; i < members.size(); ++i) {
            if (i > 0)
                out.append(',');
            appendString(out, members[i].first);
            out.append(':');
            append(out, members[i].second);
        }
        out.append('}');
        return;
    }
    case QJsonValue::Undefined:
        throw JsonWriteError();
    }
}

} // namespace

QByteArray encode(const QJsonValue &value)
{
    QByteArray out;
    append(out, value);
    return out;
}

} // namespace CanonicalJson
