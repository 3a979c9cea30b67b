#include "devenv/platform/PlatformTexts.h"

#include <QStringView>

#include <algorithm>
#include <iterator>

namespace {

struct Translation
{
    QStringView turkish;
    QStringView english;
    QStringView russian;
};

// Terms follow the launcher's language packs: "username", "two-step verification", "сеанс", "аккаунт".
constexpr Translation translations[] = {
    // Framing of every request.
    {u"Sunucuda beklenmeyen bir hata oluştu.", u"An unexpected error occurred on the server.",
     u"На сервере произошла непредвиденная ошибка."},
    {u"İstenen adres bulunamadı.", u"The requested address was not found.", u"Запрошенный адрес не найден."},
    {u"İstek gövdesi çok büyük.", u"The request body is too large.", u"Тело запроса слишком велико."},
    {u"Bu adres bu yöntemle kullanılamaz.", u"This address does not accept this method.",
     u"Этот адрес не поддерживает такой метод запроса."},
    {u"İstek anlaşılamadı.", u"The request could not be understood.", u"Не удалось разобрать запрос."},
    {u"İstek gövdesi geçerli bir JSON değil.", u"The request body is not valid JSON.",
     u"Тело запроса не является корректным JSON."},
    {u"İstek gövdesi bir JSON nesnesi olmalı.", u"The request body must be a JSON object.",
     u"Тело запроса должно быть объектом JSON."},
    {u"\"%1\" alanı eksik veya metin değil.", u"The \"%1\" field is missing or is not text.",
     u"Поле «%1» отсутствует или не является строкой."},
    {u"\"%1\" alanı true ya da false olmalı.", u"The \"%1\" field must be true or false.",
     u"Поле «%1» должно иметь значение true или false."},
    {u"Geçersiz dil seçimi.", u"Invalid language selection.", u"Выбран недопустимый язык."},
    {u"İstek kaynağı doğrulanamadı.", u"The origin of the request could not be verified.",
     u"Не удалось проверить источник запроса."},
    {u"Güvenlik doğrulaması başarısız oldu. Sayfayı yenileyip tekrar deneyin.",
     u"The security check failed. Refresh the page and try again.",
     u"Проверка безопасности не пройдена. Обновите страницу и повторите попытку."},
    {u"Oturumunuz sona erdi. Lütfen yeniden giriş yapın.", u"Your session has ended. Please sign in again.",
     u"Ваш сеанс завершён. Войдите снова."},

    // Accounts.
    {u"Kullanıcı adı 3–24 harf, rakam veya alt çizgiden oluşmalı ve harfle başlamalı.",
     u"The username must be 3–24 letters, digits or underscores and start with a letter.",
     u"Имя пользователя должно состоять из 3–24 букв, цифр или знаков подчёркивания и начинаться с буквы."},
    {u"Geçerli bir e-posta adresi girin.", u"Enter a valid email address.",
     u"Введите корректный адрес электронной почты."},
    {u"Parola 15 ile 128 karakter arasında olmalı.", u"The password must be 15 to 128 characters long.",
     u"Пароль должен содержать от 15 до 128 символов."},
    {u"Bu kullanıcı adı zaten kullanılıyor.", u"This username is already taken.", u"Это имя пользователя уже занято."},
    {u"Bu e-posta adresi zaten kullanılıyor.", u"This email address is already in use.",
     u"Этот адрес электронной почты уже используется."},
    {u"Çok fazla başarısız giriş denemesi. Lütfen bir dakika sonra tekrar deneyin.",
     u"Too many failed sign-in attempts. Please try again in a minute.",
     u"Слишком много неудачных попыток входа. Повторите попытку через минуту."},
    {u"Kullanıcı adı veya parola hatalı.", u"Incorrect username or password.",
     u"Неверное имя пользователя или пароль."},
    {u"Mevcut parola hatalı.", u"The current password is incorrect.", u"Текущий пароль указан неверно."},
    {u"Parola hatalı.", u"Incorrect password.", u"Неверный пароль."},

    // Two-step verification.
    {u"Doğrulama kodu gerekli.", u"A verification code is required.", u"Требуется код подтверждения."},
    {u"Doğrulama kodu hatalı.", u"The verification code is incorrect.", u"Неверный код подтверждения."},
    {u"İki aşamalı doğrulama zaten açık.", u"Two-step verification is already on.",
     u"Двухэтапная проверка уже включена."},
    {u"Önce iki aşamalı doğrulama kurulumunu başlatın.", u"Start setting up two-step verification first.",
     u"Сначала запустите настройку двухэтапной проверки."},
    {u"İki aşamalı doğrulama zaten kapalı.", u"Two-step verification is already off.",
     u"Двухэтапная проверка уже выключена."},

    // Game sessions and content.
    {u"Açık bir oyun oturumu bulunamadı.", u"No open game session was found.", u"Открытый игровой сеанс не найден."},
    {u"Oyun oturumu bulunamadı.", u"The game session was not found.", u"Игровой сеанс не найден."},
    {u"Oyun bağlantısı doğrulanamadı.", u"The game connection could not be verified.",
     u"Не удалось проверить игровое подключение."},
    {u"İçerik bulunamadı.", u"The content was not found.", u"Содержимое не найдено."},
};

QString translated(const QString &turkish, const QString &language)
{
    const bool english = language == QLatin1String("en");
    if (!english && language != QLatin1String("ru"))
        return turkish;
    const auto found = std::find_if(std::begin(translations), std::end(translations),
                                    [&](const Translation &entry) { return entry.turkish == turkish; });
    if (found == std::end(translations))
        return turkish;
    return (english ? found->english : found->russian).toString();
}

// One pass over the pattern, so an argument that itself holds "%2" is left as it is.
QString filled(const QString &pattern, const QStringList &arguments)
{
    QString result;
    result.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const int index = pattern.at(i) == u'%' && i + 1 < pattern.size() ? pattern.at(i + 1).digitValue() - 1 : -1;
        if (index >= 0 && index < arguments.size()) {
            result += arguments.at(index);
            ++i;
        } else {
            result += pattern.at(i);
        }
    }
    return result;
}

} // namespace

QString PlatformTexts::message(const QString &turkish, const QStringList &arguments, const QString &language)
{
    return filled(translated(turkish, language), arguments);
}
