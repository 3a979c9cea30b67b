/*
 * Cuts the scheme and the host out of a URL text with patterns anchored at its start, so the
 * letters keep their case.
 */
#include "support/WrittenUrl.h"

#include <QRegularExpression>

namespace WrittenUrl {

std::optional<QString> scheme(const QString &reference)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const QRegularExpressionMatch match = pattern.match(reference);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<QString> host(const QString &reference)
{
    static const QRegularExpression authority(QStringLiteral("^(?:[A-Za-z][A-Za-z0-9+.\\-]*:)?//([^/?#]*)"));
    const QRegularExpressionMatch match = authority.match(reference);
    if (!match.hasMatch())
        return std::nullopt;
    QString host = match.captured(1);
    // Without "@" lastIndexOf gives -1, and mid(0) keeps everything.
    host = host.mid(host.lastIndexOf(QLatin1Char('@')) + 1);
    // Brackets are handled before the port because an IPv6 literal has colons itself: "[::1]:80"
    // gives "[::1]".
    if (host.startsWith(QLatin1Char('[')))
        return host.left(host.indexOf(QLatin1Char(']')) + 1);
    const qsizetype colon = host.indexOf(QLatin1Char(':'));
    return colon < 0 ? host : host.left(colon);
}

} // namespace WrittenUrl
