/*
 * Keeps a read-only text edit as tall as its wrapped text, since its scroll bars are off. setText
 * fixes the height for the current width, and resizeEvent fixes it again when a new width wraps
 * the text differently; both measure with textHeight.
 */
#include "ui/SelectableText.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>

SelectableText::SelectableText(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
}

void SelectableText::setText(const QString &text)
{
    // Setting the same text again would lose the player's selection.
    if (toPlainText() == text)
        return;
    setPlainText(text);
    setFixedHeight(textHeight());
}

int SelectableText::textHeight() const
{
    return int(std::ceil(document()->documentLayout()->documentSize().height()));
}

QSize SelectableText::sizeHint() const
{
    return {QTextEdit::sizeHint().width(), textHeight()};
}

QSize SelectableText::minimumSizeHint() const
{
    return {0, textHeight()};
}

void SelectableText::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so that the text is laid out at the new width before it is
    // measured. Fixing the height causes another resize, which ends here once the heights agree.
    QTextEdit::resizeEvent(event);
    // A new width rewraps the text; the height follows.
    if (height() != textHeight())
        setFixedHeight(textHeight());
}
