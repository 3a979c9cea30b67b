/*
 * Picks the failure's text by operation and passes the file name as its argument.
 */
#include "support/FileSystemError.h"

#include "support/SupportTexts.h"

// The base is built before any member, so the text comes from the parameter through a static
// function, not from m_operation.
FileSystemError::FileSystemError(Operation operation, const QString &fileName, int systemError)
    : LauncherError(sourceText(operation), {fileName}), m_operation(operation), m_systemError(systemError)
{
}

QString FileSystemError::sourceText(Operation operation)
{
    switch (operation) {
    case Operation::Open:
        return SupportTexts::cannotOpenFile;
    case Operation::Read:
        return SupportTexts::cannotReadFile;
    case Operation::Create:
        return SupportTexts::cannotCreateFile;
    case Operation::CreateDirectory:
        return SupportTexts::cannotCreateFolder;
    case Operation::Copy:
        return SupportTexts::cannotCopyFile;
    }
    // Reached only by a value outside the enumeration.
    return {};
}
