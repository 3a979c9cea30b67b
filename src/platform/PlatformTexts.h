#pragma once

#include <QString>

// The Turkish source texts of the platform client's own errors; each is a key of the language packs.
namespace PlatformTexts {

inline const QString invalidResponse = QStringLiteral("Sunucudan geçerli bir yanıt alınamadı.");
// %1: the HTTP status of an answer that carried no "error" text.
inline const QString requestFailed = QStringLiteral("İşlem tamamlanamadı (%1).");
inline const QString unconfirmedSession = QStringLiteral("Web oturumu doğrulanamadı.");

// Launch data.
inline const QString signInFirst = QStringLiteral("Önce hesabınıza giriş yapın.");
inline const QString languagePackUpdated = QStringLiteral("Çeviri paketi güncellendi. Uygulamayı güncelleyin.");
inline const QString gameSessionNotOpened = QStringLiteral("Oyun oturumu açılamadı.");
inline const QString desktopConfigurationMissing =
    QStringLiteral("Sunucu masaüstü bağlantı yapılandırmasını sağlamadı.");
inline const QString gameSessionUnconfirmed = QStringLiteral("Oyun oturumu doğrulanamadı.");

} // namespace PlatformTexts
