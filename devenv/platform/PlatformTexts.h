#pragma once

#include <QString>
#include <QStringList>

// The platform's own texts for the player: written in Turkish, answered in the display language that the
// launcher sends with every request.
class PlatformTexts
{
public:
    // `turkish` in `language` ("en", "ru"; anything else, or a text missing from the table, stays Turkish),
    // with %1, %2… replaced by `arguments` after the translation, so a translator can move them.
    static QString message(const QString &turkish, const QStringList &arguments, const QString &language);
};
