#include "LauncherControls.h"

#include "LauncherColors.h"
#include "LauncherPrimaryButtonStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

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
    result->setFont(font);
    setColour(result, colour);
    return result;
}

void setColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    if (palette.color(QPalette::Active, QPalette::WindowText) == colour)
        return;
    // The same colour in every group: a dimmed text stays as it is when its panel is disabled.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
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

void show(QPushButton *button, const QString &title, const QString &id, bool disabled)
{
    if (button->text() != title)
        button->setText(title);
    if (button->objectName() != id)
        button->setObjectName(id);
    button->setEnabled(!disabled);
}

QPushButton *button(const QString &id, std::function<void()> action, QWidget *parent)
{
    auto *result = new QPushButton(parent);
    result->setObjectName(id);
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
    return area;
}

void setScrolledContent(QScrollArea *area, QWidget *content)
{
    area->setWidget(content);
    content->setAutoFillBackground(false);
    content->show();
}

void discard(QWidget *widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

LabelledField *input(const QString &label, TextBinding text, bool secure, const QString &id, QWidget *parent)
{
    return new LabelledField(label, std::move(text), secure, id, parent);
}

} // namespace LauncherControls
