#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A text of the status line as the model keeps it: a Turkish source text, which is a key of the language packs,
// the arguments for its %1, %2, ... and, for the game data progress, a detail shown after it as it is (the entry
// being prepared). It is translated only when shown, so a change of language reaches it.
class StatusText
{
public:
    StatusText() = default;
    // A source text alone stands for itself; so the model's fixed texts are status texts as they are.
    StatusText(QString source, QStringList arguments = {}, QString detail = {});

    const QString &source() const { return m_source; }
    const QStringList &arguments() const { return m_arguments; }
    const QString &detail() const { return m_detail; }

    // The text in the language translate maps a source text into: the arguments are filled in after the
    // translation, because the pack key is the text with its placeholders.
    QString translated(const std::function<QString(const QString &)> &translate) const;

    friend bool operator==(const StatusText &, const StatusText &) = default;

private:
    QString m_source;
    QStringList m_arguments;
    QString m_detail;
};
