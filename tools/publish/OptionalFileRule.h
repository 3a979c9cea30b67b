#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Which files of a data set are optional: verified by their whole digest alone, and skipped by a launcher that
// does not want them. Music (".mp3", any letter case) is optional by default; an operator can name more files
// with wildcard patterns. The launcher accepts only ".mp3" files as optional, so a pattern that makes another
// file optional is refused when the manifest is checked.
class OptionalFileRule
{
public:
    // patterns: wildcards ("*", "?", "[...]") in any letter case; one without "/" is matched against the file
    // name, one with "/" against the whole path. Throws PublishError for a pattern that is not a wildcard.
    explicit OptionalFileRule(const QStringList &patterns = {});

    bool isOptional(const QString &path) const;

private:
    struct Pattern
    {
        QRegularExpression expression;
        bool wholePath = false;
    };
    QList<Pattern> m_patterns;
};
