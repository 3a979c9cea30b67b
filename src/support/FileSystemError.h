#pragma once

#include "support/LauncherError.h"

// A file could not be opened, read, created or copied, or a directory could not be created. The text names
// the file; the system's own message is kept out of it (English, and meaningless to a player) but the error
// number stays for diagnostics.
class FileSystemError : public LauncherError
{
public:
    enum class Operation {
        Open,
        Read,
        Create,
        CreateDirectory,
        Copy,
    };

    FileSystemError(Operation operation, const QString &fileName, int systemError = 0);

    Operation operation() const { return m_operation; }
    // The errno value that caused the failure, 0 when unknown.
    int systemError() const { return m_systemError; }

    // The Turkish source text of an operation's failure (the language packs' key).
    static QString sourceText(Operation operation);

private:
    Operation m_operation;
    int m_systemError;
};
