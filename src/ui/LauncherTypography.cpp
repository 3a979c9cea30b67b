/*
 * Registers font files and builds fonts for the named text styles. Loading only returns a family
 * name; the proportional fonts copy whatever application font is set when they are requested, so a
 * loaded family shows only in fonts made after the caller has set it there.
 */
#include "ui/LauncherTypography.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

namespace LauncherTypography {

QString loadTypeface(const QString &fontsDirectory)
{
    QString family;
    const QDir dir(fontsDirectory);
    const QStringList files = dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files);
    for (const QString &file : files) {
        // A file that cannot be loaded yields id -1 and an empty family list, so it is skipped.
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // The first family found is kept, yet the loop goes on so that the remaining files are
        // registered too.
        if (family.isEmpty() && !families.isEmpty())
            family = families.first();
    }
    return family;
}

int pixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::title2:
        return 17;
    case TextStyle::headline:
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::caption:
    case TextStyle::caption2:
        return 10;
    }
    // Reached only by a value outside the enumerators; it gets the body size.
    return 13;
}

QFont font(TextStyle style)
{
    return font(style, style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

QFont font(TextStyle style, QFont::Weight weight)
{
    QFont result = QGuiApplication::font();
    result.setPixelSize(pixelSize(style));
    result.setWeight(weight);
    return result;
}

QFont monospaced(TextStyle style, QFont::Weight weight)
{
    return monospaced(pixelSize(style), weight);
}

QFont monospaced(int size, QFont::Weight weight)
{
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setStyleHint(QFont::Monospace);
    result.setPixelSize(size);
    result.setWeight(weight);
    return result;
}

} // namespace LauncherTypography
