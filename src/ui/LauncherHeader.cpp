/*
 * Lays out the logo above the greeting on the left and, if asked, a badge on the right. The
 * constructor fixes everything but the greeting, whose label stays empty until the first redraw()
 * fetches its text through the translator it is given.
 */
#include "ui/LauncherHeader.h"

#include "ui/DevelopmentBadge.h"
#include "ui/FittedImage.h"
#include "ui/LauncherControls.h"
#include "ui/UiTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QSize logoFrame(262, 56);

} // namespace

LauncherHeader::LauncherHeader(const QImage &logo, bool isDevelopment, const QColor &gold, QWidget *parent)
    : QWidget(parent),
      m_greeting(LauncherControls::label(TextStyle::subheadline, LauncherControls::Tone::secondary, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    auto *image = new FittedImage(logo, logoFrame, this);
    image->setObjectName(QStringLiteral("morvane-logo"));
    image->setAccessibleName(QStringLiteral("Morvane"));
    column->addWidget(image);
    column->addWidget(m_greeting);

    row->addLayout(column);
    // The stretch takes the spare width, which keeps the logo at the left and pushes the badge to
    // the right edge.
    row->addStretch(1);
    if (isDevelopment)
        row->addWidget(new DevelopmentBadge(gold, this), 0, Qt::AlignTop);
}

void LauncherHeader::redraw(const Translate &t)
{
    LauncherControls::setText(m_greeting, t(UiTexts::greeting));
}
