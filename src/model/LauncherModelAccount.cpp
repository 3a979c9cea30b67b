// Sign-in, registration and the account security actions. Every body re-checks the model after each wait:
// a model dropped meanwhile is never touched again.
#include "model/LauncherModel.h"

#include "model/ModelTexts.h"
#include "platform/PlatformAPI.h"
#include "platform/PlatformError.h"
#include "support/NetworkError.h"
#include "support/TaskSupport.h"

#include <QScopeGuard>

namespace {

// A body's "finally" step: runs as the body's last step whichever way the body ends, unless the model is gone.
template <typename Step> auto finally(LauncherModel *model, Step step)
{
    return qScopeGuard([self = QPointer<LauncherModel>(model), step] {
        if (self)
            step(*self);
    });
}

// A failed switch of two-step verification after which the server may be either way: the answer was lost on its
// way back, or the server refuses because the account already is as asked (another window switched it).
bool leavesTwoStepUnknown(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkError &error) {
        return error.kind() == NetworkError::Kind::TimedOut || error.kind() == NetworkError::Kind::ConnectionLost;
    } catch (const PlatformError &error) {
        return error.statusCode() == 409;
    } catch (...) {
        return false;
    }
}

} // namespace

void LauncherModel::signIn()
{
    perform(ModelTexts::authenticating, [this](std::stop_token token) { return authenticate(token); });
}

QCoro::Task<void> LauncherModel::authenticate(std::stop_token token)
{
    if (m_account || m_running || !canAuthenticate())
        co_return;
    // Each attempt gets a client of its own, so every web session starts with an empty cookie store.
    const std::shared_ptr<PlatformAPI> api = m_apiFactory(m_locale);
    m_api = api;
    const QPointer<LauncherModel> self(this);
    // The sign-in fields never outlive the attempt, whichever way it ends; this runs as its very last step.
    const auto clearFields = finally(this, [](LauncherModel &model) { model.clearSignInFields(); });

    const bool registering = m_authMode == AuthenticationMode::Register;
    const QString identity = m_identity.trimmed();
    std::optional<PlatformAccount> account;
    std::exception_ptr failure;
    try {
        if (registering)
            account = co_await api->registerAccount(m_username, m_email, m_password, token);
        else
            account = co_await api->signIn(identity, m_password, m_code, token);
        // A session the server opened while the window was closing must not survive.
        TaskSupport::throwIfStopped(token);
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        // Ends a web session the server may already have opened, and shuts the client down.
        co_await api->logout();
        if (self)
            m_api.reset();
        std::rethrow_exception(failure);
    }
    if (!self)
        co_return;
    setAccount(account);
    if (registering) {
        setIdentity(m_username);
        setMessage(ModelTexts::registered);
    } else {
        setMessage(ModelTexts::signedIn);
    }
}

void LauncherModel::changePassword()
{
    if (!canChangePassword())
        return;
    perform(ModelTexts::updatingAccountSettings, [this](std::stop_token token) { return changePasswordBody(token); });
}

void LauncherModel::setupMFA()
{
    perform(ModelTexts::preparingMfaSetup, [this](std::stop_token token) { return setupMFABody(token); });
}

void LauncherModel::cancelEnrollment()
{
    setEnrollment(std::nullopt);
    setMfaCode({});
}

void LauncherModel::dismissRecoveryCodes()
{
    setRecoveryCodes({});
}

void LauncherModel::enableMFA()
{
    perform(ModelTexts::updatingAccountSettings, [this](std::stop_token token) { return enableMFABody(token); });
}

void LauncherModel::disableMFA()
{
    perform(ModelTexts::updatingAccountSettings, [this](std::stop_token token) { return disableMFABody(token); });
}

void LauncherModel::signOut()
{
    perform(ModelTexts::signingOut, [this](std::stop_token token) { return signOutBody(token); });
}

QCoro::Task<void> LauncherModel::changePasswordBody(std::stop_token token)
{
    const QPointer<LauncherModel> self(this);
    const auto clearFields = finally(this, [](LauncherModel &model) { model.clearSecurityFields(); });
    if (!m_api)
        co_return;
    const std::shared_ptr<PlatformAPI> api = m_api;
    co_await api->changePassword(m_currentPassword, m_newPassword, m_passwordCode, token);
    if (self)
        setMessage(ModelTexts::passwordChanged);
}

QCoro::Task<void> LauncherModel::setupMFABody(std::stop_token token)
{
    const QPointer<LauncherModel> self(this);
    const auto clearPassword = finally(this, [](LauncherModel &model) { model.setMfaPassword({}); });
    if (!m_api)
        co_return;
    const std::shared_ptr<PlatformAPI> api = m_api;
    const MFAEnrollment enrollment = co_await api->setupMFA(m_mfaPassword, token);
    if (!self)
        co_return;
    setEnrollment(enrollment);
    setMfaCode({});
    setMessage(ModelTexts::scanQrCode);
}

QCoro::Task<void> LauncherModel::enableMFABody(std::stop_token token)
{
    const QPointer<LauncherModel> self(this);
    const auto clearCode = finally(this, [](LauncherModel &model) { model.setMfaCode({}); });
    if (!m_api)
        co_return;
    const std::shared_ptr<PlatformAPI> api = m_api;
    QStringList codes;
    std::exception_ptr failure;
    try {
        codes = co_await api->enableMFA(m_mfaCode, token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // Ends with a failure in every case: on or off, the recovery codes are not there to show.
        co_await settleTwoStep(failure, true, token);
        co_return;
    }
    setRecoveryCodes(codes);
    setAccount(api->account());
    setEnrollment(std::nullopt);
    setMessage(ModelTexts::mfaEnabled);
}

QCoro::Task<void> LauncherModel::disableMFABody(std::stop_token token)
{
    const QPointer<LauncherModel> self(this);
    const auto clearFields = finally(this, [](LauncherModel &model) { model.clearSecurityFields(); });
    if (!m_api)
        co_return;
    const std::shared_ptr<PlatformAPI> api = m_api;
    std::exception_ptr failure;
    try {
        co_await api->disableMFA(m_mfaPassword, m_mfaCode, token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Returns only when the server turned out to have switched it off; the account is then the one it read.
    if (failure)
        co_await settleTwoStep(failure, false, token);
    else
        setAccount(api->account());
    if (!self)
        co_return;
    setEnrollment(std::nullopt);
    setRecoveryCodes({});
    setMessage(ModelTexts::mfaDisabled);
}

QCoro::Task<void> LauncherModel::settleTwoStep(std::exception_ptr failure, bool wanted, std::stop_token token)
{
    const QPointer<LauncherModel> self(this);
    if (!leavesTwoStepUnknown(failure) || !m_api || !m_account || token.stop_requested())
        std::rethrow_exception(failure);
    // A re-read that fails leaves the account as it was, which is not as asked: the failure is shown.
    co_await recheckSession(token);
    if (!self)
        co_return;
    if (!m_account || m_account->mfaEnabled != wanted)
        std::rethrow_exception(failure);
    // The enrollment is used up once two-step verification is on, and void once it is off.
    setEnrollment(std::nullopt);
    if (wanted)
        throw LauncherError(ModelTexts::mfaOnCodesLost);
}

QCoro::Task<void> LauncherModel::signOutBody(std::stop_token token)
{
    const QPointer<LauncherModel> self(this);
    if (const std::shared_ptr<PlatformAPI> api = m_api)
        co_await api->logout(token);
    if (!self)
        co_return;
    clearAccount();
    setMessage(ModelTexts::signedOut);
}
