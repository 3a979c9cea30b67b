// Game start and supervision of the native client, and the shutdown when the window goes away.
#include "model/LauncherModel.h"

#include "model/GameProcess.h"
#include "model/ModelTexts.h"
#include "platform/PlatformAPI.h"
#include "platform/PlatformError.h"
#include "platform/PlatformTexts.h"
#include "support/FileSystemError.h"
#include "support/NetworkError.h"
#include "support/TaskSupport.h"
#include "support/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString clientArgument = QStringLiteral("-platform-stdin");
const QString clientLogName = QStringLiteral("client.log");

// Whether descriptor is a regular file with no other name, so that writing and truncating it touch nothing but the
// log; sets error otherwise.
bool isOwnRegularFile(int descriptor, int &error)
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = EINVAL;
    else if (status.st_nlink != 1)
        error = EMLINK;
    else
        return true;
    return false;
}

// The launcher's own handle of the client log; closed whichever way the start ends (the child keeps its own).
class LogHandle
{
public:
    explicit LogHandle(const QString &path)
    {
        // Created readable by the player only. A link placed at the path is not followed, and only a regular file
        // of its own is written: opening a FIFO would block (and the window with it) until someone reads it, and
        // truncating a hard link would empty another file. So the path is opened without blocking and without
        // truncation, looked at, and only then emptied and made blocking again for the client.
        UniqueFd opened(::open(QFile::encodeName(path).constData(),
                               O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        m_error = errno;
        if (!opened.isValid() || !isOwnRegularFile(opened.get(), m_error))
            return;
        const int flags = ::fcntl(opened.get(), F_GETFL);
        if (flags < 0 || ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
            ::ftruncate(opened.get(), 0) != 0) {
            m_error = errno;
            return;
        }
        // A log left readable by all from before is made the player's own too. File systems without modes refuse
        // this, and the log must still work there.
        ::fchmod(opened.get(), S_IRUSR | S_IWUSR);
        // Kept above the standard streams (a launcher started with one of them closed gets a low number), so
        // that setting up the child's streams cannot overwrite it before it is duplicated onto them.
        if (opened.get() <= STDERR_FILENO) {
            m_descriptor.reset(::fcntl(opened.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
            m_error = errno;
        } else {
            m_descriptor = std::move(opened);
        }
    }

    int descriptor() const { return m_descriptor.get(); }
    int error() const { return m_error; }

private:
    UniqueFd m_descriptor;
    int m_error = 0;
};

} // namespace

void LauncherModel::launch()
{
    perform(ModelTexts::preparingGameFiles, [this](std::stop_token token) { return launchBody(token); });
}

QCoro::Task<void> LauncherModel::launchBody(std::stop_token token)
{
    const QPointer<LauncherModel> self(this);
    co_await start(token);
    if (self)
        setMessage(ModelTexts::gameOpening);
}

QCoro::Task<void> LauncherModel::start(std::stop_token token)
{
    if (!m_api || !m_account || m_running)
        throw PlatformError(PlatformTexts::signInFirst);
    const QString executable = m_clientExecutable;
    const QString directory = m_dataDirectory;
    const std::shared_ptr<PlatformAPI> api = m_api;
    const QPointer<LauncherModel> self(this);

    const auto forgetDownload = [self] {
        if (self && self->downloadBytes())
            self->setDownloadBytes(std::nullopt);
    };
    // Named first (GCC 12, see support/TaskSupport.h).
    DesktopAssetDownloader::Progress progress = [self, forgetDownload](const QString &text) {
        if (self)
            self->setMessage(StatusText(ModelTexts::preparingGameFiles, {}, text));
        // A new entry: the download before it, if any, has ended, and this one may need none.
        forgetDownload();
    };
    DesktopAssetDownloader::ByteProgress byteProgress = [self](const DownloadBytes &bytes) {
        if (self)
            self->setDownloadBytes(bytes);
    };
    // However the game data step ends, no download is running after it.
    const auto forgetBytes = qScopeGuard(forgetDownload);
    const QByteArray configuration =
        co_await api->launchData(directory, std::move(progress), token, std::move(byteProgress));
    TaskSupport::throwIfStopped(token);
    if (!self)
        throw NetworkError(NetworkError::Kind::Cancelled);

    // From here to the client's start nothing waits, so no other main-thread work sees a half-started client.
    const QString workingDirectory = directory + QLatin1Char('/') + api->userID();
    if (!QDir().mkpath(workingDirectory))
        throw FileSystemError(FileSystemError::Operation::CreateDirectory, workingDirectory, errno);
    const QString logPath = workingDirectory + QLatin1Char('/') + clientLogName;
    std::optional<LogHandle> log(std::in_place, logPath);
    if (log->descriptor() < 0)
        throw FileSystemError(FileSystemError::Operation::Open, logPath, log->error());

    auto *process = new GameProcess;
    // The handler holds the model and the process weakly: a late exit of an earlier or abandoned process,
    // or one after the model is gone, changes nothing.
    connect(process, &GameProcess::exited, this, [this, process = QPointer(process)] { gameExited(process); });
    if (!process->start(executable, {clientArgument}, workingDirectory, log->descriptor(), configuration)) {
        process->release();
        throw PlatformError(ModelTexts::clientStartFailed);
    }
    m_game.reset(process);
    setRunning(true);
    // The child has its own copy of the log; the launcher's is not kept through the wait below.
    log.reset();
    // A configuration larger than the pipe holds is written while the event loop runs on; the start is done once
    // the client has all of it. Meanwhile the client can be stopped like any running one.
    if (co_await process->inputDelivered())
        co_return;
    if (self && m_game.get() == process) {
        m_game.reset();
        setRunning(false);
    }
    throw PlatformError(ModelTexts::clientStartFailed);
}

void LauncherModel::gameExited(GameProcess *process)
{
    if (!process || m_game.get() != process)
        return;
    setRunning(false);
    m_game.reset();
    setMessage(ModelTexts::gameClosed);
}

void LauncherModel::startOrStop()
{
    if (m_running)
        stop();
    else
        launch();
}

void LauncherModel::stop()
{
    if (m_game)
        m_game->terminate();
}

void LauncherModel::shutdown()
{
    if (m_operationTask) {
        m_operationStop.request_stop();
        m_operationTask.reset();
    }
    if (m_game) {
        // Releasing drops the exit handler, so the client's end changes nothing; the client gets its own time to
        // end and is never killed.
        m_game->terminate();
        m_game.reset();
    }
    setRunning(false);
    const std::shared_ptr<PlatformAPI> api = m_api;
    clearAccount();
    if (api)
        backgroundLogout(api);
}

QCoro::Task<void> LauncherModel::backgroundLogout(std::shared_ptr<PlatformAPI> api)
{
    const QPointer<LauncherModel> self(this);
    ++m_backgroundLogouts;
    // logout() never fails; the task is not awaited, so nothing may escape it either.
    try {
        co_await api->logout();
    } catch (...) {
    }
    if (self && --m_backgroundLogouts == 0)
        emit backgroundLogoutsEnded();
}
