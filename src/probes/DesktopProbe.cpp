// The end-to-end desktop probe: signs in, starts the native client exactly as the window does, waits for its
// character screen, asks the platform whether the game server confirmed the character list, signs out on the
// web and waits until the client's game connection has been closed by that sign-out.
#include "probes/DesktopProbe.h"

#include "model/GameProcess.h"
#include "model/LauncherModel.h"
#include "platform/PlatformAPI.h"
#include "probes/ProbeConfiguration.h"
#include "probes/ProbeError.h"
#include "probes/ProbeMessages.h"
#include "probes/ProbeOutput.h"
#include "support/TaskSupport.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr std::chrono::milliseconds pollInterval(100);
constexpr int characterScreenPolls = 600;
constexpr int disconnectionPolls = 100;

// Ends the process's event loop with the one line the probe writes.
void finish(FILE *stream, const QString &line, int status)
{
    ProbeOutput::writeLine(stream, line);
    QCoreApplication::exit(status);
}

// Waits until the client shows its character screen; its exit is noticed at the next poll.
QCoro::Task<void> waitForCharacterScreen(const LauncherModel &model, const QString &marker)
{
    for (int sleeps = 0; sleeps < characterScreenPolls; ++sleeps) {
        if (QFileInfo::exists(marker))
            break;
        if (!model.running())
            throw ProbeError(ProbeMessages::clientExitedEarly);
        co_await TaskSupport::sleepFor(pollInterval, {});
    }
    if (!QFileInfo::exists(marker) || !model.game())
        throw ProbeError(ProbeMessages::characterScreenTimedOut);
}

// Asks the platform once whether the game server has confirmed the character list.
QCoro::Task<void> confirmCharacters(std::shared_ptr<PlatformAPI> api)
{
    const QJsonObject status = co_await api->status();
    const QJsonValue state = status.value(QLatin1String("state"));
    if (!state.isString() || state.toString() != QLatin1String("characters"))
        throw ProbeError(ProbeMessages::charactersNotConfirmed);
}

QCoro::Task<void> waitForDisconnection(const QString &disconnectionMarker)
{
    for (int sleeps = 0; sleeps < disconnectionPolls; ++sleeps) {
        if (QFileInfo::exists(disconnectionMarker))
            co_return;
        co_await TaskSupport::sleepFor(pollInterval, {});
    }
    if (!QFileInfo::exists(disconnectionMarker))
        throw ProbeError(ProbeMessages::connectionNotClosed);
}

} // namespace

QCoro::Task<> runDesktopProbe(LauncherSettings settings, Preferences &preferences, QByteArray input,
                              std::optional<QString> marker)
{
    // The probe's model lives as long as the probe; dropping it afterwards leaves a running client running.
    std::unique_ptr<LauncherModel> model;
    bool clientStarted = false;
    std::exception_ptr failure;
    // Every failure must end in the failure line: nobody awaits this task, and QCoro would drop its exception.
    try {
        const ProbeConfiguration configuration = ProbeConfiguration::parse(input, marker);
        model = std::make_unique<LauncherModel>(settings, preferences);
        model->setLocale(configuration.locale);
        if (configuration.origin && *configuration.origin != settings.origin)
            throw ProbeError(ProbeMessages::originMismatch);

        model->setIdentity(configuration.identity);
        model->setPassword(configuration.password);
        model->setCode(configuration.code);
        co_await model->authenticate();
        if (!model->account() || model->running() || model->game() || !model->api() ||
            !model->api()->gameID().isEmpty()) {
            throw ProbeError(ProbeMessages::signInStartedGame);
        }

        co_await model->start();
        clientStarted = true;
        const std::shared_ptr<PlatformAPI> api = model->api();
        co_await waitForCharacterScreen(*model, configuration.marker);
        co_await confirmCharacters(api);
        co_await api->logout();
        co_await waitForDisconnection(configuration.disconnectionMarker());
    } catch (...) {
        failure = std::current_exception();
    }

    if (!failure) {
        finish(stdout, ProbeMessages::success, 0);
        co_return;
    }
    // From the character-screen wait on, a client that is still known is asked to end; earlier failures
    // touch no process.
    if (clientStarted && model && model->game())
        model->game()->terminate();
    finish(stderr, ProbeMessages::failurePrefix + ProbeOutput::describe(failure), 1);
}
