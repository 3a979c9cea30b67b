#pragma once

#include <QHash>
#include <QUrl>
#include <QVariant>
#include <QWidget>

// The three social link addresses of the build.
struct SocialLinks
{
    QUrl twitter;
    QUrl instagram;
    QUrl discord;
};

// The social links and the version line. Nothing here is translated.
class LauncherFooter : public QWidget
{
    Q_OBJECT

public:
    LauncherFooter(const SocialLinks &links, const QString &versionLine, QWidget *parent = nullptr);

    // "Morvane Desktop " + short version + " (" + build number + ")", from the bundle's information record;
    // a value that is missing or is not text reads "dev".
    static QString versionLine(const QHash<QString, QVariant> &infoPlist);
};
