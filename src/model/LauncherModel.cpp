// The model's state: construction, the observed members, the validity checks and the clearing steps.
#include "model/LauncherModel.h"

#include "locale/LauncherLocale.h"
#include "model/GameProcess.h"
#include "model/ModelTexts.h"
#include "model/Preferences.h"
#include "platform/PlatformAPI.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

const QString defaultLocale = QStringLiteral("tr");

constexpr qsizetype maximumEmailCharacters = 254;
constexpr qsizetype minimumPasswordLength = 15;
constexpr qsizetype maximumPasswordLength = 128;

// User-perceived characters, so that a letter written with combining accents counts once.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool sameText(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Passwords are measured in UTF-16 code units, as the platform measures them.
bool hasPasswordLength(const QString &password)
{
    return password.size() >= minimumPasswordLength && password.size() <= maximumPasswordLength;
}

bool isUserName(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z][a-zA-Z0-9_]{2,23}")));
    return pattern.match(text).hasMatch();
}

bool isEmailAddress(const QString &text)
{
    // With Unicode properties \s is any Unicode white space, not only ASCII.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[^\\s@]+@[^\\s@]+\\.[^\\s@]+")),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

} // namespace

void LauncherModel::GameRelease::operator()(GameProcess *game) const
{
    game->release();
}

LauncherModel::ApiFactory LauncherModel::standardApiFactory(const LauncherSettings &settings)
{
    return [origin = settings.origin, contentHost = settings.contentHost](const QString &locale) {
        return PlatformAPI::create(locale, SessionConfiguration::ephemeral(), origin, contentHost);
    };
}

LauncherModel::LauncherModel(const LauncherSettings &settings, Preferences &preferences, ApiFactory apiFactory,
                             QObject *parent)
    : QObject(parent), m_message(ModelTexts::initialMessage), m_clientExecutable(settings.clientExecutable),
      m_dataDirectory(settings.dataDirectory), m_preferences(preferences),
      m_apiFactory(apiFactory ? std::move(apiFactory) : standardApiFactory(settings))
{
    m_locale = m_preferences.displayLanguage().value_or(defaultLocale);
    if (!LauncherLocale::names().contains(m_locale))
        setLocale(defaultLocale);
    connect(&m_downloadRate, &DownloadRate::changed, this, [this] { notify(Area::Download); });
}

LauncherModel::~LauncherModel() = default;

template <typename T> void LauncherModel::assign(T &member, const T &value, Area area)
{
    member = value;
    notify(area);
}

void LauncherModel::notify(Area area)
{
    switch (area) {
    case Area::Locale:
        emit localeChanged();
        break;
    case Area::Fields:
        emit fieldsChanged();
        break;
    case Area::Operation:
        emit operationChanged();
        break;
    case Area::Account:
        emit accountChanged();
        break;
    case Area::Game:
        emit gameChanged();
        break;
    case Area::Download:
        emit downloadChanged();
        break;
    }
    emit changed();
}

void LauncherModel::setLocale(const QString &locale)
{
    assign(m_locale, locale, Area::Locale);
    m_preferences.setDisplayLanguage(locale);
}

void LauncherModel::setAuthMode(AuthenticationMode mode)
{
    const bool changed = mode != m_authMode;
    assign(m_authMode, mode, Area::Account);
    if (!changed || m_account)
        return;
    // The secrets of one form are not carried into the other; the names and addresses are.
    clearSignInFields();
    setFailed(false);
    setMessage(ModelTexts::initialMessage);
}
void LauncherModel::setSecurityTab(SecurityTab tab)
{
    const bool changed = tab != m_securityTab;
    assign(m_securityTab, tab, Area::Account);
    if (changed && m_account)
        clearSecurityFields();
}
void LauncherModel::setIdentity(const QString &identity)
{
    assign(m_identity, identity, Area::Fields);
}
void LauncherModel::setUsername(const QString &username)
{
    assign(m_username, username, Area::Fields);
}
void LauncherModel::setEmail(const QString &email)
{
    assign(m_email, email, Area::Fields);
}
void LauncherModel::setPassword(const QString &password)
{
    assign(m_password, password, Area::Fields);
}
void LauncherModel::setPasswordConfirmation(const QString &value)
{
    assign(m_passwordConfirmation, value, Area::Fields);
}
void LauncherModel::setCode(const QString &code)
{
    assign(m_code, code, Area::Fields);
}
void LauncherModel::setCurrentPassword(const QString &value)
{
    assign(m_currentPassword, value, Area::Fields);
}
void LauncherModel::setNewPassword(const QString &value)
{
    assign(m_newPassword, value, Area::Fields);
}
void LauncherModel::setNewPasswordConfirmation(const QString &value)
{
    assign(m_newPasswordConfirmation, value, Area::Fields);
}
void LauncherModel::setPasswordCode(const QString &value)
{
    assign(m_passwordCode, value, Area::Fields);
}
void LauncherModel::setMfaPassword(const QString &value)
{
    assign(m_mfaPassword, value, Area::Fields);
}
void LauncherModel::setMfaCode(const QString &value)
{
    assign(m_mfaCode, value, Area::Fields);
}
void LauncherModel::setEnrollment(const std::optional<MFAEnrollment> &value)
{
    assign(m_enrollment, value, Area::Account);
}
void LauncherModel::setRecoveryCodes(const QStringList &value)
{
    assign(m_recoveryCodes, value, Area::Account);
}
void LauncherModel::setAccount(const std::optional<PlatformAccount> &value)
{
    assign(m_account, value, Area::Account);
}
void LauncherModel::setBusy(bool busy)
{
    assign(m_busy, busy, Area::Operation);
}
void LauncherModel::setRunning(bool running)
{
    assign(m_running, running, Area::Game);
}
void LauncherModel::setMessage(const StatusText &message)
{
    assign(m_message, message, Area::Operation);
}
void LauncherModel::setFailed(bool failed)
{
    assign(m_failed, failed, Area::Operation);
}
void LauncherModel::setDownloadBytes(const std::optional<DownloadBytes> &bytes)
{
    if (bytes)
        m_downloadRate.record(bytes->passDownloaded);
    else
        m_downloadRate.clear();
    assign(m_downloadBytes, bytes, Area::Download);
}

bool LauncherModel::operationRuns() const
{
    return m_operationTask && !m_operationTask->isReady();
}

bool LauncherModel::configurePreview(const PreviewState &state)
{
    if (operationRuns() || m_game)
        return false;
    // Assigned directly: the setters of the mode and the tab would empty form fields, which a prepared state keeps.
    assign(m_authMode, state.authMode, Area::Account);
    assign(m_securityTab, state.securityTab, Area::Account);
    if (!state.account)
        m_api.reset();
    setAccount(state.account);
    setBusy(state.busy);
    setRunning(state.running);
    setFailed(state.failed);
    setMessage(state.message);
    setEnrollment(state.enrollment);
    setRecoveryCodes(state.recoveryCodes);
    setDownloadBytes(state.downloadBytes);
    return true;
}

bool LauncherModel::canAuthenticate() const
{
    switch (m_authMode) {
    case AuthenticationMode::SignIn:
        // QString::trimmed() removes Unicode white space and line breaks; the password counts as typed.
        return !m_identity.trimmed().isEmpty() && !m_password.isEmpty();
    case AuthenticationMode::Register:
        return isUserName(m_username) && graphemeCount(m_email) <= maximumEmailCharacters && isEmailAddress(m_email) &&
               hasPasswordLength(m_password) && sameText(m_password, m_passwordConfirmation);
    }
    return false;
}

bool LauncherModel::canChangePassword() const
{
    if (m_currentPassword.isEmpty() || !hasPasswordLength(m_newPassword) ||
        !sameText(m_newPassword, m_newPasswordConfirmation))
        return false;
    const bool codeNeeded = m_account && m_account->mfaEnabled;
    return !codeNeeded || !m_passwordCode.isEmpty();
}

bool LauncherModel::canSetupMFA() const
{
    return !m_mfaPassword.isEmpty();
}

bool LauncherModel::canEnableMFA() const
{
    static const QRegularExpression sixDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{6}")));
    return sixDigits.match(m_mfaCode).hasMatch();
}

bool LauncherModel::canDisableMFA() const
{
    return !m_mfaPassword.isEmpty() && !m_mfaCode.isEmpty();
}

void LauncherModel::clearSecurityFields()
{
    setCurrentPassword({});
    setNewPassword({});
    setNewPasswordConfirmation({});
    setPasswordCode({});
    setMfaPassword({});
    setMfaCode({});
}

void LauncherModel::clearSignInFields()
{
    setPassword({});
    setPasswordConfirmation({});
    setCode({});
}

void LauncherModel::clearAccount()
{
    m_api.reset();
    setAccount(std::nullopt);
    clearSignInFields();
    clearSecurityFields();
    setEnrollment(std::nullopt);
    setRecoveryCodes({});
    // Straight to the sign-in form: the fields are emptied above, and the status line is the caller's.
    assign(m_authMode, AuthenticationMode::SignIn, Area::Account);
}

QString LauncherModel::t(const QString &source) const
{
    return LauncherLocale::text(source, m_locale);
}

QString LauncherModel::statusLine() const
{
    return m_message.translated([this](const QString &source) { return t(source); });
}
