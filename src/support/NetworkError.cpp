#include "NetworkError.h"

NetworkError::NetworkError(Kind kind) : LauncherError(sourceText(kind)), m_kind(kind) {}

QString NetworkError::sourceText(Kind kind)
{
    switch (kind) {
    case Kind::BadURL:
        return QStringLiteral("İstek adresi geçersiz.");
    case Kind::Cancelled:
        return QStringLiteral("İstek iptal edildi.");
    case Kind::TimedOut:
        return QStringLiteral("Sunucu zamanında yanıt vermedi.");
    case Kind::CannotConnectToHost:
        return QStringLiteral("Sunucuya bağlanılamadı.");
    case Kind::ConnectionLost:
        return QStringLiteral("Sunucuyla bağlantı koptu.");
    case Kind::SecureConnectionFailed:
        return QStringLiteral("Sunucuyla güvenli bağlantı kurulamadı.");
    case Kind::BadServerResponse:
        return QStringLiteral("Sunucu hatalı bir yanıt gönderdi.");
    case Kind::CannotParseResponse:
        return QStringLiteral("Sunucunun yanıtı okunamadı.");
    case Kind::CannotDecodeContent:
        return QStringLiteral("Sunucudan gelen içerik çözülemedi.");
    case Kind::Other:
        return QStringLiteral("Bir ağ hatası oluştu.");
    }
    return {};
}
