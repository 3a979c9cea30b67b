#pragma once

#include "support/LauncherError.h"

// A JSON document that was read but does not have the expected shape. The text names the key path
// that failed, for example fs[3].length, so that a broken server answer can be reported precisely.
class JsonDecodingError : public LauncherError
{
public:
    enum class Reason {
        KeyMissing,
        ValueNull,
        TypeMismatch,
        NotAnInteger,
    };

    JsonDecodingError(Reason reason, const QString &keyPath);

    Reason reason() const { return m_reason; }
    const QString &keyPath() const { return m_keyPath; }

    // The Turkish source text of a reason (the language packs' key).
    static QString sourceText(Reason reason);

private:
    Reason m_reason;
    QString m_keyPath;
};
