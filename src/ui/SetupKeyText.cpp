#include "ui/SetupKeyText.h"

#include <QMimeData>
#include <QTextCursor>

namespace {

constexpr int groupLength = 4;
// A group and the space after it.
constexpr int groupStride = groupLength + 1;

} // namespace

SetupKeyText::SetupKeyText(QWidget *parent) : SelectableText(parent) {}

void SetupKeyText::setKey(const QString &key)
{
    m_key = key;
    setText(grouped(key));
}

QString SetupKeyText::grouped(const QString &key)
{
    QString shown;
    for (qsizetype start = 0; start < key.size(); start += groupLength) {
        if (start > 0)
            shown += u' ';
        shown += key.mid(start, groupLength);
    }
    return shown;
}

QMimeData *SetupKeyText::createMimeDataFromSelection() const
{
    // The spaces are found by their place, not their character: the key is copied exactly as the server sent it.
    const QTextCursor cursor = textCursor();
    QString copied;
    for (int shown = cursor.selectionStart(); shown < cursor.selectionEnd(); ++shown) {
        if (shown % groupStride != groupLength)
            copied += m_key.at(shown - shown / groupStride);
    }
    auto *data = new QMimeData;
    data->setText(copied);
    return data;
}
