/*
 * Stores the untranslated text and its arguments, and fills them in on request.
 */
#include "support/LauncherError.h"

// m_what must stay declared last: its initialiser calls description(), which reads the other two
// members.
LauncherError::LauncherError(QString sourceText, QStringList arguments)
    : m_sourceText(std::move(sourceText)), m_arguments(std::move(arguments)), m_what(description().toUtf8())
{
}

QString LauncherError::description() const
{
    return fill(m_sourceText);
}

QString LauncherError::fill(QString text) const
{
    // Each arg() replaces the lowest-numbered placeholder left, so arguments go in by position.
    for (const QString &argument : m_arguments)
        text = text.arg(argument);
    return text;
}
