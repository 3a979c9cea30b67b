#pragma once

#include <QString>
#include <QStringList>

#include <exception>

// Base of the launcher's own typed errors. Errors are thrown through awaited coroutines and caught in
// one place (the operation runner, the probes). The description is a Turkish source text, translated at
// display time; arguments (a key path, a file name) are filled into its %1, %2, ... after translation, so
// the pack key is the text with its placeholders.
class LauncherError : public std::exception
{
public:
    explicit LauncherError(QString sourceText, QStringList arguments = {});

    const QString &sourceText() const { return m_sourceText; }
    const QStringList &arguments() const { return m_arguments; }

    // The Turkish description with the arguments filled in.
    QString description() const;

    // The description in another language: translate maps a Turkish source text to its translation.
    template <typename Translate> QString description(Translate &&translate) const
    {
        return fill(translate(m_sourceText));
    }

    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString fill(QString text) const;

    QString m_sourceText;
    QStringList m_arguments;
    QByteArray m_what;
};
