#include "FileSystemError.h"

FileSystemError::FileSystemError(Operation operation, const QString &fileName, int systemError)
    : LauncherError(sourceText(operation), {fileName}), m_operation(operation), m_systemError(systemError)
{
}

QString FileSystemError::sourceText(Operation operation)
{
    switch (operation) {
    case Operation::Open:
        return QStringLiteral("Dosya açılamadı: %1");
    case Operation::Read:
        return QStringLiteral("Dosya okunamadı: %1");
    case Operation::Create:
        return QStringLiteral("Dosya oluşturulamadı: %1");
    case Operation::CreateDirectory:
        return QStringLiteral("Klasör oluşturulamadı: %1");
    case Operation::Copy:
        return QStringLiteral("Dosya kopyalanamadı: %1");
    }
    return {};
}
