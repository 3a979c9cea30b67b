/*
 * Defines the message texts as shared constants, grouped into network, file-system and JSON
 * failures. Because a text is its own translation key, changing even one character here means
 * changing that key in the language packs too. The header can be included from many sources, since
 * inline const gives the program a single copy of each string.
 */
#pragma once

#include <QString>

// The Turkish source texts of the support layer's errors: transport, file-system and JSON failures. Each is
// a key of the language packs; %1 is filled after translation.
namespace SupportTexts {

inline const QString badUrl = QStringLiteral("İstek adresi geçersiz.");
inline const QString cancelled = QStringLiteral("İstek iptal edildi.");
inline const QString timedOut = QStringLiteral("Sunucu zamanında yanıt vermedi.");
inline const QString cannotConnectToHost = QStringLiteral("Sunucuya bağlanılamadı.");
inline const QString connectionLost = QStringLiteral("Sunucuyla bağlantı koptu.");
inline const QString secureConnectionFailed = QStringLiteral("Sunucuyla güvenli bağlantı kurulamadı.");
inline const QString badServerResponse = QStringLiteral("Sunucu hatalı bir yanıt gönderdi.");
inline const QString cannotParseResponse = QStringLiteral("Sunucunun yanıtı okunamadı.");
inline const QString cannotDecodeContent = QStringLiteral("Sunucudan gelen içerik çözülemedi.");
inline const QString otherNetworkFailure = QStringLiteral("Bir ağ hatası oluştu.");

// The placeholder has to survive in each translation: QString::arg finds nothing to replace in a
// text without %1, and the detail would be missing from the message.
inline const QString cannotOpenFile = QStringLiteral("Dosya açılamadı: %1");
inline const QString cannotReadFile = QStringLiteral("Dosya okunamadı: %1");
inline const QString cannotCreateFile = QStringLiteral("Dosya oluşturulamadı: %1");
inline const QString cannotCreateFolder = QStringLiteral("Klasör oluşturulamadı: %1");
inline const QString cannotCopyFile = QStringLiteral("Dosya kopyalanamadı: %1");
inline const QString cannotWriteFile = QStringLiteral("Dosyaya yazılamadı: %1");
// %1 the bytes still to be downloaded, %2 the room left on the data folder's disk.
inline const QString notEnoughDiskSpace =
    QStringLiteral("Oyun dosyaları için diskte yeterli yer yok: %1 gerekiyor, %2 boş.");
inline const QString cannotLoadLibrary = QStringLiteral("Sistem kitaplığı yüklenemedi: %1");

// A missing key and a key that is present with null are told apart, so {} and {"id": null} have
// different texts for id.
inline const QString keyMissing = QStringLiteral("Sunucudan gelen veri okunamadı: %1 anahtarı eksik.");
inline const QString valueNull = QStringLiteral("Sunucudan gelen veri okunamadı: %1 anahtarının değeri boş.");
inline const QString typeMismatch = QStringLiteral("Sunucudan gelen veri okunamadı: %1 anahtarının türü yanlış.");
inline const QString notAnInteger =
    QStringLiteral("Sunucudan gelen veri okunamadı: %1 anahtarının değeri 64 bitlik bir tam sayı değil.");
// No placeholder here: when the document as a whole cannot be parsed, there is no key to name.
inline const QString invalidJson = QStringLiteral("Veri okunamadı: geçerli bir JSON belgesi değil.");
inline const QString cannotWriteJson = QStringLiteral("Veri JSON olarak yazılamadı.");

} // namespace SupportTexts
