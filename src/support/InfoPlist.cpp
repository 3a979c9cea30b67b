/*
 * Collects the entries directly under a property list's top dictionary into a hash, pulling
 * elements from a stream reader one at a time. read() walks the siblings, remembers the latest key
 * and hands each value element to readValue(). An unopenable file or another root gives an empty
 * hash; XML that breaks off later keeps the entries read up to there.
 */
#include "support/InfoPlist.h"

#include <QFile>
#include <QXmlStreamReader>

namespace InfoPlist {
namespace {

QVariant readValue(QXmlStreamReader &xml)
{
    const auto name = xml.name();
    if (name == u"string")
        return xml.readElementText();
    if (name == u"integer") {
        bool ok = false;
        const qint64 value = xml.readElementText().trimmed().toLongLong(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    if (name == u"true" || name == u"false") {
        const bool value = name == u"true";
        // Consumes the end tag too; left unread, it would make read()'s next
        // readNextStartElement() return false and end the loop early.
        xml.skipCurrentElement();
        return value;
    }
    // Skips nested content whole, so keys of an inner dict never mix with the top-level ones.
    xml.skipCurrentElement();
    return {};
}

} // namespace

QHash<QString, QVariant> read(const QString &path)
{
    QHash<QString, QVariant> result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;

    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != u"plist")
        return result;
    if (!xml.readNextStartElement() || xml.name() != u"dict")
        return result;

    QString key;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"key") {
            key = xml.readElementText();
            continue;
        }
        result.insert(key, readValue(xml));
    }
    return result;
}

std::optional<QString> text(const QHash<QString, QVariant> &plist, const QString &key)
{
    const auto it = plist.constFind(key);
    if (it == plist.cend() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

} // namespace InfoPlist
