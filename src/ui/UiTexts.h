#pragma once

#include <QString>

// Player-visible Turkish source texts of the window; each is translated through the model at every redraw.
namespace UiTexts {
// Header and language selector
inline const QString greeting = QStringLiteral("Hesabınla Kaldessa’ya dön");
inline const QString displayLanguage = QStringLiteral("Görüntüleme dili");

// Authentication panel
inline const QString accountAction = QStringLiteral("Hesap işlemi");
inline const QString signIn = QStringLiteral("Giriş yap");
inline const QString createAccount = QStringLiteral("Hesap oluştur");
inline const QString usernameOrEmail = QStringLiteral("Kullanıcı adı veya e-posta");
inline const QString username = QStringLiteral("Kullanıcı adı");
inline const QString usernameHint = QStringLiteral("3–24 harf, rakam veya alt çizgi; harfle başlamalı.");
inline const QString email = QStringLiteral("E-posta");
inline const QString webPassword = QStringLiteral("Web hesabı parolası");
inline const QString optionalCode = QStringLiteral("Doğrulama / kurtarma kodu (varsa)");
inline const QString passwordConfirmation = QStringLiteral("Parola tekrarı");
inline const QString passwordHint = QStringLiteral("En az 15 karakterlik bir parola kullanın.");

// Account panel
inline const QString signOut = QStringLiteral("Çıkış yap");
inline const QString startGame = QStringLiteral("Oyunu başlat");
inline const QString stopGame = QStringLiteral("Oyunu kapat");
inline const QString accountSettings = QStringLiteral("Hesap ayarları");
inline const QString mfaOn = QStringLiteral("MFA AÇIK");
inline const QString mfaOff = QStringLiteral("MFA KAPALI");
inline const QString changePassword = QStringLiteral("Parolamı değiştir");
inline const QString twoStepVerification = QStringLiteral("İki aşamalı doğrulama");

// Password panel
inline const QString currentPassword = QStringLiteral("Mevcut parola");
inline const QString newPassword = QStringLiteral("Yeni parola");
inline const QString newPasswordConfirmation = QStringLiteral("Yeni parola tekrarı");

// Two-step verification panel
inline const QString keepRecoveryCodes = QStringLiteral("Kurtarma kodlarını saklayın");
inline const QString recoveryCodesOnce =
    QStringLiteral("Her kod bir kez kullanılabilir. Bu kodlar tekrar gösterilmez.");
inline const QString copyCodes = QStringLiteral("Kodları kopyala");
inline const QString codesCopied = QStringLiteral("Kopyalandı");
inline const QString codesKept = QStringLiteral("Kodları sakladım");
inline const QString scanQrCode = QStringLiteral("Doğrulayıcı uygulamanızla QR kodunu tarayın.");
// The QR code's accessible name: what a listener who cannot see it is to do with it.
inline const QString qrCodeImage =
    QStringLiteral("MFA kurulum QR kodu: doğrulayıcı uygulamanızla tarayın veya yanındaki kurulum anahtarını yazın.");
inline const QString setupKey = QStringLiteral("Kurulum anahtarı");
inline const QString appCode = QStringLiteral("Uygulamadaki 6 haneli kod");
inline const QString enableMfa = QStringLiteral("MFA aç");
inline const QString cancel = QStringLiteral("İptal");
inline const QString mfaProtected = QStringLiteral("Hesabınız iki aşamalı doğrulama ile korunuyor.");
inline const QString mfaInvitation = QStringLiteral("Doğrulayıcı uygulama ile hesabınıza ek koruma ekleyin.");
inline const QString verificationOrRecoveryCode = QStringLiteral("Doğrulama veya kurtarma kodu");
inline const QString setupMfa = QStringLiteral("MFA kurulumu");
inline const QString disableMfa = QStringLiteral("MFA kapat");

// Status line
// After a download speed: "2,1 MB/s".
inline const QString perSecond = QStringLiteral("/s");
} // namespace UiTexts
