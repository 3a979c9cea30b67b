#include "ui/LauncherControls.h"

#include "ui/LauncherColors.h"
#include "ui/LauncherPrimaryButtonStyle.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace LauncherControls {

QLabel *label(TextStyle style, Tone tone, QWidget *parent)
{
    switch (tone) {
    case Tone::primary:
        return label(LauncherTypography::font(style), LauncherColors::label, parent);
    case Tone::secondary:
        return label(LauncherTypography::font(style), LauncherColors::secondaryLabel, parent);
    }
    return nullptr;
}

QLabel *label(const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *result = new QLabel(parent);
    // Names and server texts are shown as they are; the window's own texts carry no markup either.
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    setColour(result, colour);
    return result;
}

void setColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    if (palette.color(QPalette::Active, QPalette::WindowText) == colour)
        return;
    // The same colour in every group: a dimmed text stays as it is when its panel is disabled.
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

void setAccessibleName(QWidget *widget, const QString &name)
{
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

QPushButton *primary(const QColor &gold, std::function<void()> action, QWidget *parent)
{
    auto *result = new QPushButton(parent);
    auto *style = new LauncherPrimaryButtonStyle(gold);
    style->setParent(result);
    result->setStyle(style);
    result->setFont(LauncherTypography::font(TextStyle::body, QFont::DemiBold));
    result->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    result->setCursor(Qt::PointingHandCursor);
    QObject::connect(result, &QPushButton::clicked, result, [action = std::move(action)] { action(); });
    return result;
}

void setButtonState(QPushButton *button, const QString &title, const QString &id, bool disabled)
{
    if (button->text() != title)
        button->setText(title);
    if (button->objectName() != id)
        button->setObjectName(id);
    button->setEnabled(!disabled);
}

QPushButton *button(const QString &id, std::function<void()> action, QWidget *parent)
{
    // Fusion's own push button is a bevelled box in a dark palette; this is the flat rounded button of a dark
    // desktop theme, sized by its text to a native push button's regular height (22), which the card's fixed
    // height counts on. The gold border marks the focus; Fusion's own focus box, which it draws inside once the
    // keyboard has moved the focus, would mark it a second time, as a grey box around the title.
    static const QString sheet = QStringLiteral(
        "QPushButton { color: rgba(255,255,255,224); background: rgba(255,255,255,28);"
        " border: 1px solid rgba(255,255,255,30); border-radius: 6px; padding: 2px 12px; min-height: 16px;"
        " outline: none; }"
        "QPushButton:hover { background: rgba(255,255,255,38); }"
        "QPushButton:pressed { background: rgba(255,255,255,18); }"
        "QPushButton:focus { border: 1px solid rgb(219,189,125); }"
        "QPushButton:disabled { color: rgba(255,255,255,80); background: rgba(255,255,255,12);"
        " border: 1px solid rgba(255,255,255,14); }");
    auto *result = new QPushButton(parent);
    result->setObjectName(id);
    result->setStyleSheet(sheet);
    result->setFont(LauncherTypography::font(TextStyle::body));
    QObject::connect(result, &QPushButton::clicked, result, [action = std::move(action)] { action(); });
    return result;
}

QScrollArea *scrollArea(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->viewport()->setAutoFillBackground(false);
    // Not a Tab stop of its own: Tab goes through its fields, and the area scrolls to show the one with focus.
    area->setFocusPolicy(Qt::NoFocus);
    // A slim bar without arrows, as the overlay scroll bars of current desktops.
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; min-height: 24px;"
        " margin: 0 1px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    return area;
}

void setScrolledContent(QScrollArea *area, QWidget *content)
{
    area->setWidget(content);
    content->setAutoFillBackground(false);
    content->show();
}

void showScrolledPage(QScrollArea *area, QWidget *page)
{
    if (area->widget() == page)
        return;
    // Taken, not replaced: QScrollArea::setWidget() would delete the page shown before.
    if (QWidget *shown = area->takeWidget())
        setAside(shown);
    setScrolledContent(area, page);
}

bool isReturnKey(const QKeyEvent &event)
{
    const bool returnKey = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    return returnKey && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void discard(QWidget *widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void setAside(QWidget *widget)
{
    widget->hide();
    widget->setParent(nullptr);
}

LabelledField *input(const QString &label, TextBinding text, bool secure, const QString &id, QWidget *parent)
{
    return new LabelledField(label, std::move(text), secure, id, parent);
}

} // namespace LauncherControls
