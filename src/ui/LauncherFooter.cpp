/*
 * Builds a centred row of social links above a dimmed version line. The text of that line comes
 * from a static function that needs no footer, so the caller computes it from the information
 * record first and passes the result to the constructor. All widgets get the footer as parent,
 * which deletes them with it.
 */
#include "ui/LauncherFooter.h"

#include "support/InfoPlist.h"
#include "ui/FooterLink.h"
#include "ui/LauncherControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LauncherFooter::LauncherFooter(const SocialLinks &links, const QString &versionLine, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);

    auto *row = new QHBoxLayout;
    row->setSpacing(25);
    const QString handle = QStringLiteral("@daduzedadu");
    row->addWidget(
        new FooterLink(QStringLiteral("X / Twitter"), links.twitter, handle, QStringLiteral("social-twitter"), this));
    row->addWidget(
        new FooterLink(QStringLiteral("Instagram"), links.instagram, handle, QStringLiteral("social-instagram"), this));
    // The host of the address stands where the other two links pass the handle.
    row->addWidget(new FooterLink(QStringLiteral("Discord"), links.discord, links.discord.host(),
                                  QStringLiteral("social-discord"), this));
    column->addLayout(row);
    // A layout's alignment can be set only once the column holds it, so this follows addLayout().
    column->setAlignment(row, Qt::AlignHCenter);

    auto *version = LauncherControls::label(TextStyle::caption2, LauncherControls::Tone::secondary, this);
    version->setObjectName(QStringLiteral("launcher-version"));
    version->setText(versionLine);
    column->addWidget(version, 0, Qt::AlignHCenter);
}

QString LauncherFooter::versionLine(const QHash<QString, QVariant> &infoPlist)
{
    const QString dev = QStringLiteral("dev");
    const QString version = InfoPlist::text(infoPlist, QStringLiteral("CFBundleShortVersionString")).value_or(dev);
    const QString build = InfoPlist::text(infoPlist, QStringLiteral("CFBundleVersion")).value_or(dev);
    // Both values go into one arg() call, so a "%2" inside the version text is not taken for a
    // placeholder.
    return QStringLiteral("Morvane Desktop %1 (%2)").arg(version, build);
}
