/*
 * Decides from a file's path alone whether it is optional, using the built-in music rule first and
 * then the operator's patterns.
 */
#include "publish/OptionalFileRule.h"

#include "publish/PublishError.h"

#include <algorithm>

OptionalFileRule::OptionalFileRule(const QStringList &patterns)
{
    for (const QString &pattern : patterns) {
        QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
        if (pattern.isEmpty() || !expression.isValid())
            throw PublishError(QStringLiteral("--optional %1: not a wildcard pattern").arg(pattern));
        m_patterns.append({expression, pattern.contains(u'/')});
    }
}

bool OptionalFileRule::isOptional(const QString &path) const
{
    if (path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        return true;
    const QString name = path.section(u'/', -1);
    return std::any_of(m_patterns.cbegin(), m_patterns.cend(), [&](const Pattern &pattern) {
        return pattern.expression.match(pattern.wholePath ? path : name).hasMatch();
    });
}
