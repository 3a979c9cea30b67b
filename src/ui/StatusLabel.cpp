#include "ui/StatusLabel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTextLayout>

namespace {

// The progress of a download names its file after this separator.
const QString pathSeparator = QStringLiteral(" \u00b7 ");
const QChar ellipsis(0x2026);

QString withoutTrailingSpace(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QString elidedInTheMiddle(const QString &text, const QFontMetrics &metrics, int width)
{
    // The count before the path stays whole when it can; the path loses its middle, keeping the file's name.
    const qsizetype split = text.lastIndexOf(pathSeparator);
    if (split >= 0) {
        const QString head = text.left(split + pathSeparator.size());
        const int rest = width - metrics.horizontalAdvance(head);
        if (rest > metrics.horizontalAdvance(QString(8, u'm')))
            return head + metrics.elidedText(text.mid(head.size()), Qt::ElideMiddle, rest);
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

} // namespace

StatusLabel::StatusLabel(int rowHeight, QWidget *parent) : QLabel(parent), m_rowHeight(rowHeight)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void StatusLabel::setFullText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(text);
    setAccessibleName(text);
    updateShownText();
}

void StatusLabel::setSingleLine(bool singleLine)
{
    if (singleLine == m_singleLine)
        return;
    m_singleLine = singleLine;
    // The download's caption goes under the one line.
    setMaximumHeight(singleLine ? fontMetrics().lineSpacing() : QWIDGETSIZE_MAX);
    updateShownText();
}

QString StatusLabel::elided(const QString &text, const QFont &font, int width, int lines, bool singleLine)
{
    const QFontMetrics metrics(font);
    if (width <= 0 || text.isEmpty())
        return text;
    if (singleLine)
        return metrics.horizontalAdvance(text) <= width && !text.contains(u'\n')
                   ? text
                   : elidedInTheMiddle(QString(text).replace(u'\n', u' '), metrics, width);

    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<std::pair<int, int>> ranges;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ranges.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    if (ranges.size() <= lines)
        return text;
    // The lines that fit as they were broken, each ending at its own line break, and the rest cut at the end.
    QStringList shown;
    for (int index = 0; index < lines - 1; ++index)
        shown.append(withoutTrailingSpace(text.mid(ranges.at(index).first, ranges.at(index).second)));
    const QString rest = text.mid(ranges.at(lines - 1).first).replace(u'\n', u' ');
    QString last = metrics.elidedText(rest, Qt::ElideRight, width);
    if (!last.endsWith(ellipsis))
        last = metrics.elidedText(rest + ellipsis, Qt::ElideRight, width);
    shown.append(last);
    return shown.join(u'\n');
}

void StatusLabel::updateShownText()
{
    const int lineSpacing = fontMetrics().lineSpacing();
    const int lines = m_singleLine ? 1 : std::max(1, m_rowHeight / lineSpacing);
    const QString shown = elided(m_text, font(), contentsRect().width(), lines, m_singleLine);
    if (text() != shown)
        QLabel::setText(shown);
}

void StatusLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateShownText();
}

void StatusLabel::copy()
{
    // A cut text is copied whole: the part that was cut is the part the player cannot read.
    QGuiApplication::clipboard()->setText(isElided() ? m_text : selectedText());
}

void StatusLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && hasSelectedText()) {
        copy();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void StatusLabel::contextMenuEvent(QContextMenuEvent *event)
{
    // The label's own menu would copy what is shown, ellipsis and all; the same two entries, copying the text.
    QMenu menu(this);
    QAction *copyAction =
        menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), this, &StatusLabel::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelectedText());
    menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), this,
                   [this] { setSelection(0, int(text().size())); });
    menu.exec(event->globalPos());
}
