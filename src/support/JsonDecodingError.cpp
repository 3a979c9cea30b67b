#include "JsonDecodingError.h"

JsonDecodingError::JsonDecodingError(Reason reason, const QString &keyPath)
    : LauncherError(sourceText(reason), {keyPath}), m_reason(reason), m_keyPath(keyPath)
{
}

QString JsonDecodingError::sourceText(Reason reason)
{
    switch (reason) {
    case Reason::KeyMissing:
        return QStringLiteral("Sunucudan gelen veri okunamadı: %1 anahtarı eksik.");
    case Reason::ValueNull:
        return QStringLiteral("Sunucudan gelen veri okunamadı: %1 anahtarının değeri boş.");
    case Reason::TypeMismatch:
        return QStringLiteral("Sunucudan gelen veri okunamadı: %1 anahtarının türü yanlış.");
    case Reason::NotAnInteger:
        return QStringLiteral("Sunucudan gelen veri okunamadı: %1 anahtarının değeri 64 bitlik bir tam sayı değil.");
    }
    return {};
}
