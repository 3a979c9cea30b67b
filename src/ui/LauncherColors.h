#pragma once

#include <QColor>

// The colours of the window, in sRGB components.
namespace LauncherColors {
inline const QColor gold = QColor::fromRgbF(0.86f, 0.74f, 0.49f);
inline const QColor backgroundStart = QColor::fromRgbF(0.065f, 0.09f, 0.08f);
inline const QColor backgroundEnd = QColor::fromRgbF(0.04f, 0.055f, 0.05f);
inline const QColor primaryText = QColor::fromRgbF(0.06f, 0.08f, 0.07f);
inline const QColor primaryTextDisabled = QColor::fromRgbF(1, 1, 1, 0.45f);
inline const QColor primaryFillDisabled = QColor::fromRgbF(1, 1, 1, 0.06f);
inline const QColor cardFill = QColor::fromRgbF(1, 1, 1, 0.035f);
inline const QColor cardOutline = QColor::fromRgbF(0.86f, 0.74f, 0.49f, 0.16f);
inline const QColor failure = QColor::fromRgbF(1.0f, 0.49f, 0.45f);
// The dark appearance's label colours: primary and the dimmed secondary style.
inline const QColor label = QColor::fromRgbF(1, 1, 1, 0.88f);
inline const QColor secondaryLabel = QColor::fromRgbF(1, 1, 1, 0.55f);
inline const QColor separator = QColor::fromRgbF(1, 1, 1, 0.1f);
inline const QColor green = QColor::fromRgbF(0.19f, 0.82f, 0.35f);
inline const QColor codeBacking = QColor::fromRgbF(0, 0, 0, 0.2f);
// The track of a segmented control, under its segments.
inline const QColor segmentTrack = QColor::fromRgbF(1, 1, 1, 0.06f);
// The opacity of the development badge's fill in its text colour.
inline constexpr float badgeFillOpacity = 0.12f;
} // namespace LauncherColors
