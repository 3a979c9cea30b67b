/*
 * Shows or hides a ring and a byte caption together, depending on whether the model reports
 * download bytes. Both widgets start hidden; redraw() sets their visibility first and fills them
 * in only while there are bytes, with captionText() composing the text from the model's rate and
 * locale.
 */
#include "ui/DownloadCaption.h"

#include "model/LauncherModel.h"
#include "support/DataSize.h"
#include "ui/DownloadIndicator.h"
#include "ui/LauncherControls.h"
#include "ui/StatusLabel.h"
#include "ui/UiTexts.h"

#include <QLabel>
#include <QLocale>

DownloadCaption::DownloadCaption(QWidget *parent)
    : m_indicator(new DownloadIndicator(parent)),
      m_caption(LauncherControls::label(TextStyle::caption2, LauncherControls::Tone::secondary, parent))
{
    m_caption->setObjectName(QStringLiteral("launcher-download-bytes"));
    m_indicator->hide();
    m_caption->hide();
}

bool DownloadCaption::redraw(const LauncherModel &model, StatusLabel *status)
{
    const std::optional<DownloadBytes> &bytes = model.downloadBytes();
    m_indicator->setVisible(bytes.has_value());
    m_caption->setVisible(bytes.has_value());
    // Set on both paths, so that the status text is released from its one line once the bytes are
    // gone.
    status->setSingleLine(bytes.has_value());
    if (!bytes)
        return false;
    m_indicator->setProgress(bytes->written, bytes->length);
    LauncherControls::setText(
        m_caption, captionText(*bytes, model.downloadRate(), QLocale(model.locale()), model.t(UiTexts::perSecond)));
    return true;
}

QString DownloadCaption::captionText(const DownloadBytes &bytes, std::optional<qint64> bytesPerSecond,
                                     const QLocale &locale, const QString &perSecond)
{
    QString text = DataSize::text(bytes.written, locale) + QStringLiteral(" / ") + DataSize::text(bytes.length, locale);
    // Without a rate the text ends after the total; a rate of 0 is still a value and is shown.
    if (bytesPerSecond)
        text += QStringLiteral(" \u00b7 ") + DataSize::text(*bytesPerSecond, locale) + perSecond;
    return text;
}
