/*
 * Draws push buttons as a filled rounded rectangle with a centred label and passes every other
 * control element and size request to the Fusion style. Measuring and drawing share one font and
 * one horizontal padding, so a button at its measured width shows its whole title, and a narrower
 * one gets an ellipsis. The enabled, pressed and focus flags are taken from the style option at
 * each paint, so the style stores nothing but the fill colour.
 */
#include "ui/LauncherPrimaryButtonStyle.h"

#include "ui/LauncherColors.h"
#include "ui/LauncherTypography.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace {

constexpr int horizontalPadding = 14;
constexpr int verticalPadding = 9;
constexpr qreal buttonCornerRadius = 8;
constexpr qreal pressedOpacity = 0.8;

QFont labelFont()
{
    return LauncherTypography::font(TextStyle::body, QFont::DemiBold);
}

} // namespace

// The proxy style takes ownership of the Fusion style created here.
LauncherPrimaryButtonStyle::LauncherPrimaryButtonStyle(const QColor &gold)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_gold(gold)
{
}

QColor LauncherPrimaryButtonStyle::textColour(bool enabled)
{
    return enabled ? LauncherColors::primaryText : LauncherColors::primaryTextDisabled;
}

QColor LauncherPrimaryButtonStyle::fillColour(bool enabled) const
{
    return enabled ? m_gold : LauncherColors::primaryFillDisabled;
}

void LauncherPrimaryButtonStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                             const QWidget *widget) const
{
    // The cast gives null for an option of another type, so the button's fields are read only
    // after this check.
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool enabled = option->state.testFlag(State_Enabled);
    const bool pressed = option->state.testFlag(State_Sunken);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The opacity holds for all that follows, so fill, focus ring and label dim together until
    // restore().
    painter->setOpacity(pressed ? pressedOpacity : 1.0);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(option->rect), buttonCornerRadius, buttonCornerRadius);
    painter->fillPath(shape, fillColour(enabled));
    if (option->state.testFlag(State_HasFocus) && enabled) {
        // Keyboard focus: a light ring inside the gold, which the focus colour itself would not show.
        painter->setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.7f), 1.5));
        // The pen is centred on its path: inset by 1.5 and 1.5 wide, the ring covers 0.75 to 2.25
        // pixels from the edge and stays inside the fill.
        painter->drawRoundedRect(QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5), buttonCornerRadius - 1,
                                 buttonCornerRadius - 1);
    }

    const QFont font = labelFont();
    painter->setFont(font);
    painter->setPen(textColour(enabled));
    const QRect textRect = option->rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    const QString text = QFontMetrics(font).elidedText(button->text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter->restore();
}

QSize LauncherPrimaryButtonStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                                   const QSize &contentsSize, const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (type != CT_PushButton || !button)
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    const QFontMetrics metrics(labelFont());
    // A title 60 wide in a font 16 high gives 88 by 34; drawing takes 28 off the width again and
    // has exactly 60 left for the text.
    return {metrics.horizontalAdvance(button->text) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}
