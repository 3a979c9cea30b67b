#pragma once

#include <QFont>
#include <QString>

// The named text styles of the layout. Sizes are points, and one point is one device-independent pixel.
enum class TextStyle { title2, headline, subheadline, body, callout, caption, caption2 };

namespace LauncherTypography {

// Registers the typeface files of the bundle's font folder with the application; returns the family they
// provide, or an empty text when there is none (the system font is used then).
QString loadTypeface(const QString &fontsDirectory);

int pixelSize(TextStyle style);

// The application font in the given style, with the style's own weight unless one is given.
QFont font(TextStyle style);
QFont font(TextStyle style, QFont::Weight weight);

// The system's monospaced font at the size of a text style.
QFont monospaced(TextStyle style, QFont::Weight weight = QFont::Normal);
QFont monospaced(int pixelSize, QFont::Weight weight);

} // namespace LauncherTypography
