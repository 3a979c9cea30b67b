/*
 * Gives the whole application one look. install() makes sure the Fusion style is active, sets the
 * palette built by darkPalette() and, if a typeface was loaded, makes it the default font at the
 * body size. All of this acts on the QApplication, which must exist before the call.
 */
#include "ui/LauncherAppearance.h"

#include "ui/LauncherColors.h"
#include "ui/LauncherTypography.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace LauncherAppearance {
namespace {

// Fusion draws frames from these roles; the dimmed texts of disabled controls come from the Disabled group.
void setRoles(QPalette &palette, QPalette::ColorGroup group, const QColor &text)
{
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::ButtonText, text);
}

} // namespace

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, LauncherColors::backgroundStart);
    palette.setColor(QPalette::Base, QColor(27, 33, 31));
    palette.setColor(QPalette::AlternateBase, QColor(34, 40, 38));
    palette.setColor(QPalette::Button, QColor(46, 52, 50));
    palette.setColor(QPalette::Light, QColor(78, 84, 82));
    palette.setColor(QPalette::Midlight, QColor(60, 66, 64));
    palette.setColor(QPalette::Mid, QColor(38, 44, 42));
    palette.setColor(QPalette::Dark, QColor(20, 24, 22));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, LauncherColors::gold);
    // Dark text, because the highlight behind it is the light gold.
    palette.setColor(QPalette::HighlightedText, LauncherColors::primaryText);
    palette.setColor(QPalette::Link, LauncherColors::gold);
    palette.setColor(QPalette::LinkVisited, LauncherColors::gold);
    palette.setColor(QPalette::ToolTipBase, QColor(40, 46, 44));
    palette.setColor(QPalette::ToolTipText, QColor(235, 235, 232));
    palette.setColor(QPalette::PlaceholderText, QColor(120, 126, 124));
    // Active and Inactive share one text colour, so that the text does not change when the window
    // loses the focus.
    setRoles(palette, QPalette::Active, QColor(232, 232, 228));
    setRoles(palette, QPalette::Inactive, QColor(232, 232, 228));
    setRoles(palette, QPalette::Disabled, QColor(112, 117, 115));
    // The calls above that name no group set all three groups, so these Disabled entries must come
    // after them or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(24, 29, 27));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(32, 37, 35));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(90, 84, 70));
    return palette;
}

void install(const QString &resourcesDirectory)
{
    // Skipped when Fusion is already active, so that a repeated call does not build and apply a
    // new style.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
    // Being static, the family is loaded on the first call only; a later call with another
    // directory still gets the first result, even an empty one.
    static const QString family = LauncherTypography::loadTypeface(resourcesDirectory + QStringLiteral("/Fonts"));
    if (!family.isEmpty()) {
        QFont font(family);
        font.setPixelSize(LauncherTypography::pixelSize(TextStyle::body));
        QApplication::setFont(font);
    }
}

} // namespace LauncherAppearance
