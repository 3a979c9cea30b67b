#pragma once

#include "assets/DownloadBytes.h"
#include "model/AuthenticationMode.h"
#include "model/DownloadRate.h"
#include "model/PreviewState.h"
#include "model/SecurityTab.h"
#include "model/StatusText.h"
#include "platform/MFAEnrollment.h"
#include "platform/PlatformAccount.h"
#include "support/LauncherSettings.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class GameProcess;
class PlatformAPI;
class Preferences;

// The single application model of the launcher: the form fields, the signed-in account, the status line,
// the operation runner and the native game client. It lives on the main thread; its actions return at once
// and report only through the observed members.
//
// Every assignment of an observed member emits the change notification of its area, whether or not the value
// differs, and then changed(); each part of the window redraws from the areas it shows. api, game, the operation's
// handle and the factory are not observed. The form fields have public setters (the panels write them); what the
// model owns (the account, the operation's state and status line, the game's state and the download's progress)
// changes only through its actions, or all at once through configurePreview().
//
// Dropping the model releases what it holds and does nothing else: a running client keeps running, the web
// session stays open, and an operation still in flight finishes without touching the model.
class LauncherModel : public QObject
{
    Q_OBJECT

public:
    // Makes the platform client of a new web session for a display language code; may throw.
    using ApiFactory = std::function<std::shared_ptr<PlatformAPI>(const QString &locale)>;

    // A PlatformAPI for the language with a fresh ephemeral session on each call, talking to the settings'
    // origin and content host.
    static ApiFactory standardApiFactory(const LauncherSettings &settings);

    // Reads the display language from preferences ("tr" when none or an unknown one is stored); preferences
    // must outlive the model. The native client and the game data are found where settings say; without a
    // factory the model makes standard platform clients for the settings.
    LauncherModel(const LauncherSettings &settings, Preferences &preferences, ApiFactory apiFactory = {},
                  QObject *parent = nullptr);
    ~LauncherModel() override;

    // Observed members, in declaration order.

    const QString &locale() const { return m_locale; }
    // Stores the language and remembers it in the preferences. A platform client that already exists keeps its
    // own language.
    void setLocale(const QString &locale);

    AuthenticationMode authMode() const { return m_authMode; }
    // Another mode, while nobody is signed in, empties the secrets of the form that is left (the names and
    // addresses are kept) and puts back the greeting.
    void setAuthMode(AuthenticationMode mode);
    SecurityTab securityTab() const { return m_securityTab; }
    // Another tab, while an account is signed in, empties the six fields of the security panels.
    void setSecurityTab(SecurityTab tab);

    const QString &identity() const { return m_identity; }
    void setIdentity(const QString &identity);
    const QString &username() const { return m_username; }
    void setUsername(const QString &username);
    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    const QString &password() const { return m_password; }
    void setPassword(const QString &password);
    const QString &passwordConfirmation() const { return m_passwordConfirmation; }
    void setPasswordConfirmation(const QString &passwordConfirmation);
    const QString &code() const { return m_code; }
    void setCode(const QString &code);

    const QString &currentPassword() const { return m_currentPassword; }
    void setCurrentPassword(const QString &currentPassword);
    const QString &newPassword() const { return m_newPassword; }
    void setNewPassword(const QString &newPassword);
    const QString &newPasswordConfirmation() const { return m_newPasswordConfirmation; }
    void setNewPasswordConfirmation(const QString &newPasswordConfirmation);
    const QString &passwordCode() const { return m_passwordCode; }
    void setPasswordCode(const QString &passwordCode);
    const QString &mfaPassword() const { return m_mfaPassword; }
    void setMfaPassword(const QString &mfaPassword);
    const QString &mfaCode() const { return m_mfaCode; }
    void setMfaCode(const QString &mfaCode);

    const std::optional<MFAEnrollment> &enrollment() const { return m_enrollment; }
    const QStringList &recoveryCodes() const { return m_recoveryCodes; }
    // Present exactly while the player counts as signed in. The platform client (api) is present whenever the
    // account is, except for an account that configurePreview() put in, and is present without one only while a
    // sign-in or registration runs.
    const std::optional<PlatformAccount> &account() const { return m_account; }

    bool busy() const { return m_busy; }
    bool running() const { return m_running; }
    // The status line, kept untranslated; statusLine() is its text in the display language.
    const StatusText &message() const { return m_message; }
    bool failed() const { return m_failed; }
    // Byte progress of the game data download running now; absent while none runs.
    const std::optional<DownloadBytes> &downloadBytes() const { return m_downloadBytes; }
    // That download's speed over the last few seconds in bytes per second; absent until it can be told.
    std::optional<qint64> downloadRate() const { return m_downloadRate.bytesPerSecond(); }

    // Puts in a complete prepared state, for the rendering probe's screens and for tests of the window: each
    // member is assigned in the order of PreviewState, with its notification. The form fields and the display
    // language stay as they are, and nothing reaches the network or starts a client. A state without an account
    // drops the platform client, so that no session is left without a signed-in player. Refused (false, nothing
    // changes) while an operation runs or a native client is held: their ends would overwrite the state.
    bool configurePreview(const PreviewState &state);

    // Members that are not observed.

    // The platform client of the current web session, or null.
    const std::shared_ptr<PlatformAPI> &api() const { return m_api; }
    // The native client started by start(), or null.
    GameProcess *game() const { return m_game.get(); }
    // Whether the most recent operation's task is held (until shutdown() lets go of it).
    bool hasOperationTask() const { return m_operationTask.has_value(); }

    // Validity of the forms; the window disables the submit buttons while one is false.
    bool canAuthenticate() const;
    bool canChangePassword() const;
    // Setting up two-step verification needs the account password as typed (a space counts as typed).
    bool canSetupMFA() const;
    // Switching it on needs exactly six ASCII digits from the authenticator app.
    bool canEnableMFA() const;
    // Switching it off needs the account password and a code, both as typed.
    bool canDisableMFA() const;

    // Empties the six fields of the security panels.
    void clearSecurityFields();
    // Forgets the session and the account-related fields (the client is dropped without a sign-out).
    void clearAccount();

    // The Turkish source text in the current display language.
    QString t(const QString &source) const;
    // The status line in the current display language.
    QString statusLine() const;

    // Actions. Each returns at once; the ones that reach the network or start the game run through the
    // operation runner: at most one at a time and none while the native client runs.

    // Submits the form authMode selects, sign-in or registration.
    void signIn();
    // The body of signIn(); the desktop probe awaits it directly, outside the runner.
    QCoro::Task<void> authenticate(std::stop_token token = {});

    // Brings the game data up to date and starts the native client.
    void launch();
    // The body of launch(); the desktop probe awaits it directly, outside the runner.
    QCoro::Task<void> start(std::stop_token token = {});
    // Asks a running client to end; the status changes when it has exited.
    void stop();
    // The window goes away: cancels the operation, asks the client to end, forgets the account and signs the
    // old web session out in the background.
    void shutdown();

    // The game button: asks a running client to end, else launches.
    void startOrStop();

    void changePassword();
    void setupMFA();
    // Gives up the enrollment in progress. Nothing is sent: the server forgets an enrollment that is never
    // confirmed.
    void cancelEnrollment();
    // The player has put the recovery codes away.
    void dismissRecoveryCodes();
    void enableMFA();
    void disableMFA();
    void signOut();

    // Whether a sign-out started by shutdown() is still talking to the platform. The application waits for
    // backgroundLogoutsEnded() before it quits, so that the web session does not stay open on the server.
    bool hasBackgroundLogout() const { return m_backgroundLogouts > 0; }

signals:
    // The notifications of the areas: each is emitted when one of its members was assigned.
    // The display language.
    void localeChanged();
    // The text fields of the forms.
    void fieldsChanged();
    // busy, failed and the status line.
    void operationChanged();
    // The account and its security: the account, the chosen mode and tab, the enrollment and the recovery codes.
    void accountChanged();
    // running.
    void gameChanged();
    // The download's bytes and speed.
    void downloadChanged();
    // Any observed member was assigned, after its area's notification.
    void changed();
    // The last pending background sign-out has ended.
    void backgroundLogoutsEnded();

private:
    struct GameRelease
    {
        void operator()(GameProcess *game) const;
    };

    enum class Area { Locale, Fields, Operation, Account, Game, Download };
    template <typename T> void assign(T &member, const T &value, Area area);
    void notify(Area area);

    // The setters of what the model owns: only its actions and configurePreview() call them. Whoever removes the
    // account drops the platform client with it (clearAccount(), configurePreview()).
    void setEnrollment(const std::optional<MFAEnrollment> &enrollment);
    void setRecoveryCodes(const QStringList &recoveryCodes);
    void setAccount(const std::optional<PlatformAccount> &account);
    void setBusy(bool busy);
    void setRunning(bool running);
    void setMessage(const StatusText &message);
    void setFailed(bool failed);
    void setDownloadBytes(const std::optional<DownloadBytes> &bytes);
    // Whether the runner's task has not yet ended.
    bool operationRuns() const;

    // The operation runner: shows the working text, runs the body in its own main-thread task and turns
    // its outcome into the status line. Does nothing while busy or while the native client runs.
    using Body = std::function<QCoro::Task<void>(std::stop_token)>;
    void perform(const StatusText &workingText, Body operation);
    static QCoro::Task<void> runOperation(QPointer<LauncherModel> model, Body operation, std::stop_token token);
    // After an authorisation failure: re-reads the session and signs out locally when the server no longer
    // knows it.
    QCoro::Task<void> recheckSession(std::stop_token token);
    QCoro::Task<void> backgroundLogout(std::shared_ptr<PlatformAPI> api);

    QCoro::Task<void> launchBody(std::stop_token token);
    QCoro::Task<void> changePasswordBody(std::stop_token token);
    QCoro::Task<void> setupMFABody(std::stop_token token);
    QCoro::Task<void> enableMFABody(std::stop_token token);
    QCoro::Task<void> disableMFABody(std::stop_token token);
    // After switching two-step verification on (wanted true) or off failed in a way that leaves the server's
    // state unknown: re-reads the session and settles the account on what the server says. Passes the failure
    // on unless the server turned out to be as asked.
    QCoro::Task<void> settleTwoStep(std::exception_ptr failure, bool wanted, std::stop_token token);
    QCoro::Task<void> signOutBody(std::stop_token token);

    void clearSignInFields();
    void gameExited(GameProcess *process);

    QString m_locale;
    AuthenticationMode m_authMode = AuthenticationMode::SignIn;
    SecurityTab m_securityTab = SecurityTab::Password;
    QString m_identity;
    QString m_username;
    QString m_email;
    QString m_password;
    QString m_passwordConfirmation;
    QString m_code;
    QString m_currentPassword;
    QString m_newPassword;
    QString m_newPasswordConfirmation;
    QString m_passwordCode;
    QString m_mfaPassword;
    QString m_mfaCode;
    std::optional<MFAEnrollment> m_enrollment;
    QStringList m_recoveryCodes;
    std::optional<PlatformAccount> m_account;
    bool m_busy = false;
    bool m_running = false;
    StatusText m_message;
    bool m_failed = false;
    std::optional<DownloadBytes> m_downloadBytes;
    DownloadRate m_downloadRate;

    std::unique_ptr<GameProcess, GameRelease> m_game;
    std::shared_ptr<PlatformAPI> m_api;
    std::optional<QCoro::Task<void>> m_operationTask;
    // Stopped by shutdown(): the operation's requests end with the cancellation error.
    std::stop_source m_operationStop{std::nostopstate};
    const QString m_clientExecutable;
    const QString m_dataDirectory;
    Preferences &m_preferences;
    const ApiFactory m_apiFactory;
    int m_backgroundLogouts = 0;
};
