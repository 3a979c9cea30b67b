/*
 * Judges status and Location together: 302 with an empty or unparsable Location gives false, and
 * so does 304 with a valid one.
 */
#include "support/RedirectRule.h"

#include <QUrl>

bool RedirectRule::asksToRedirect(int status, const QByteArray &location)
{
    switch (status) {
    case 301:
    case 302:
    case 303:
    case 305:
    case 307:
    case 308:
        return !location.isEmpty() && QUrl::fromEncoded(location).isValid();
    default:
        return false;
    }
}
