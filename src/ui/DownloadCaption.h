#pragma once

#include "assets/DownloadBytes.h"

#include <QString>

#include <optional>

class DownloadIndicator;
class LauncherModel;
class QLabel;
class QLocale;
class QWidget;
class StatusLabel;

// What the status line shows of a running game data download: the determinate indicator and, under the status
// text, a caption of the bytes and the speed. Both are hidden, and take no room, while no download runs.
class DownloadCaption
{
public:
    // The widgets are children of parent; the view places them in its status row.
    explicit DownloadCaption(QWidget *parent);

    DownloadIndicator *indicator() const { return m_indicator; }
    QLabel *caption() const { return m_caption; }

    // Follows the model; whether a download is shown. The status text keeps one line meanwhile, so that it and
    // the caption fit the row's height.
    bool redraw(const LauncherModel &model, StatusLabel *status);

    // "<done> / <total> · <speed><perSecond>" in the language's number and size format; without the speed while it
    // is not known yet. perSecond is the language's suffix ("/s").
    static QString captionText(const DownloadBytes &bytes, std::optional<qint64> bytesPerSecond, const QLocale &locale,
                               const QString &perSecond);

private:
    DownloadIndicator *m_indicator;
    QLabel *m_caption;
};
