/*
 * Holds a status line's source text, arguments and detail apart and joins them only in
 * translated().
 */
#include "model/StatusText.h"

StatusText::StatusText(QString source, QStringList arguments, QString detail)
    : m_source(std::move(source)), m_arguments(std::move(arguments)), m_detail(std::move(detail))
{
}

QString StatusText::translated(const std::function<QString(const QString &)> &translate) const
{
    QString text = translate(m_source);
    for (const QString &argument : m_arguments)
        text = text.arg(argument);
    // Added after the arguments, so a "%1" inside it stays as written.
    if (!m_detail.isEmpty())
        text += QLatin1Char(' ') + m_detail;
    return text;
}
