#pragma once

#include <QString>

// The Turkish source texts the model puts into the status line; each is a key of the language packs.
namespace ModelTexts {

inline const QString initialMessage =
    QStringLiteral("Giriş yaptıktan sonra oyunu başlatabilir veya hesabınızı yönetebilirsiniz.");

// Working texts of the operations.
inline const QString authenticating = QStringLiteral("Hesabınız doğrulanıyor…");
inline const QString preparingGameFiles = QStringLiteral("Oyun dosyaları hazırlanıyor…");
inline const QString updatingAccountSettings = QStringLiteral("Hesap ayarları güncelleniyor…");
inline const QString preparingMfaSetup = QStringLiteral("MFA kurulumu hazırlanıyor…");
inline const QString signingOut = QStringLiteral("Oturum kapatılıyor…");

// Success texts.
inline const QString registered =
    QStringLiteral("Hesabınız oluşturuldu. Oyunu başlatabilir veya hesap ayarlarınızı yapabilirsiniz.");
inline const QString signedIn = QStringLiteral("Hesabınız hazır. Hazır olduğunuzda oyunu başlatın.");
inline const QString passwordChanged = QStringLiteral("Parolanız değiştirildi. Diğer oturumlarınız kapatıldı.");
inline const QString scanQrCode =
    QStringLiteral("QR kodunu doğrulayıcı uygulamanızda tarayın, ardından 6 haneli kodu girin.");
inline const QString mfaEnabled = QStringLiteral("MFA açıldı. Kurtarma kodlarınızı güvenli bir yerde saklayın.");
inline const QString mfaDisabled = QStringLiteral("MFA kapatıldı.");
// Switching on went through on the server, but its answer with the recovery codes was lost.
inline const QString mfaOnCodesLost =
    QStringLiteral("MFA açık, ancak kurtarma kodları gösterilemedi. Yeni kodlar için MFA'yı kapatıp yeniden açın.");
inline const QString signedOut = QStringLiteral("Oturumunuz kapatıldı.");

// The native game client.
inline const QString gameOpening = QStringLiteral("Oyun açılıyor. Karakterinizi oyun penceresinde seçin.");
inline const QString gameClosed = QStringLiteral("Oyun kapandı. Yeniden başlatabilirsiniz.");
inline const QString clientStartFailed = QStringLiteral("Masaüstü istemcisi başlatılamadı.");
// A failure that carries no description of its own.
inline const QString unexpectedFailure = QStringLiteral("Beklenmeyen bir hata oluştu.");

} // namespace ModelTexts
