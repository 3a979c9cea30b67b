#pragma once

#include <QString>

// What the rendering probe was asked for: where to write the picture, which prepared screen to show and in
// which display language (ignored unless it is a catalogue code).
struct PreviewRequest
{
    QString imagePath;
    QString screen = QStringLiteral("login");
    QString language;
};
