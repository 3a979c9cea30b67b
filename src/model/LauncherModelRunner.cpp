// The operation runner: one action at a time, its working text, its outcome in the status line, and the
// session re-read after an authorisation failure.
#include "model/LauncherModel.h"

#include "model/FailureText.h"
#include "model/ModelTexts.h"
#include "platform/PlatformAPI.h"
#include "platform/PlatformError.h"

namespace {

bool isRejectedSession(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const PlatformError &error) {
        return error.statusCode() == 401 || error.statusCode() == 403;
    } catch (...) {
        return false;
    }
}

} // namespace

void LauncherModel::perform(const StatusText &workingText, Body operation)
{
    if (m_busy || m_running)
        return;
    setBusy(true);
    setFailed(false);
    setMessage(workingText);
    m_operationStop = std::stop_source();
    // The task starts at once and runs up to its first wait; an earlier, finished task is simply replaced.
    m_operationTask = runOperation(QPointer(this), std::move(operation), m_operationStop.get_token());
}

QCoro::Task<void> LauncherModel::runOperation(QPointer<LauncherModel> model, Body operation, std::stop_token token)
{
    // QCoro drops the exception of a task nobody awaits: everything is caught here.
    std::exception_ptr failure;
    try {
        co_await operation(token);
    } catch (...) {
        failure = std::current_exception();
    }
    // The model may have been dropped while the operation waited.
    if (!model)
        co_return;
    if (!failure || token.stop_requested()) {
        model->setBusy(false);
        co_return;
    }
    if (isRejectedSession(failure) && model->m_api && model->m_account) {
        co_await model->recheckSession(token);
        if (!model)
            co_return;
    }
    model->setFailed(true);
    model->setMessage(failureText(failure, ModelTexts::unexpectedFailure));
    model->setBusy(false);
}

QCoro::Task<void> LauncherModel::recheckSession(std::stop_token token)
{
    const QPointer<LauncherModel> self(this);
    const std::shared_ptr<PlatformAPI> api = m_api;
    std::optional<PlatformAccount> refreshed;
    bool sessionUnknown = false;
    try {
        refreshed = co_await api->refreshAccount(token);
    } catch (const PlatformError &error) {
        sessionUnknown = error.statusCode() == 401;
    } catch (...) {
        // Any other failure of the re-read (network, cancellation) changes nothing.
    }
    if (sessionUnknown)
        co_await api->logout();
    // A shutdown during the re-read has already signed the player out; its answer must not sign them in again.
    if (!self || token.stop_requested())
        co_return;
    if (refreshed)
        setAccount(refreshed);
    else if (sessionUnknown)
        clearAccount();
}
