// morvane-publish: publishes a shard's game data for the launcher. "add" stores a language's data folder in a
// static site (objects named by their digest, and the language's manifest); "check" verifies a site and, with
// --prune, removes what no manifest names.
#include "publish/PublishError.h"
#include "publish/Publisher.h"
#include "publish/SiteCheck.h"
#include "publish/SiteLock.h"
#include "publish/TerminalProgress.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>

#include <unistd.h>

namespace {

// Set by SIGINT and SIGTERM: the run stops at the next chunk, removes its temporary files and leaves the site as
// it was before it started (the old manifest and every object it names).
std::atomic<bool> stopRequested = false;

extern "C" void requestStop(int)
{
    stopRequested.store(true);
}

void installStopHandlers()
{
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
constexpr int exitInterrupted = 130;

void print(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stream);
    std::fflush(stream);
}

int usageError(const QString &text)
{
    print(stderr, QStringLiteral("morvane-publish: ") + text + QStringLiteral(" (see --help)"));
    return exitUsage;
}

// Reads the arguments; an option the command does not know is a usage error. Qt's process() would end the run
// with 1 for it, the status of a failed publication; it is left only --help to handle, once parsing succeeded.
std::optional<int> parseArguments(QCommandLineParser &parser, const QStringList &arguments)
{
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    parser.process(arguments);
    return std::nullopt;
}

// Tells the parser about the command, whose one argument is SITE.
void describeCommand(QCommandLineParser &parser, const QString &command, const QString &summary,
                     const QString &description)
{
    parser.setApplicationDescription(description);
    parser.clearPositionalArguments();
    parser.addPositionalArgument(command, summary, command);
    parser.addPositionalArgument(QStringLiteral("SITE"), QStringLiteral("The static tree a content host serves."));
}

// The SITE after the command; none unless exactly one was given.
std::optional<QString> siteArgument(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    return positional.size() == 2 ? std::optional(positional.at(1)) : std::nullopt;
}

int failure(const PublishError &error)
{
    print(stderr, QStringLiteral("morvane-publish: ") + error.message());
    return stopRequested.load() ? exitInterrupted : exitFailure;
}

// Says why nothing seems to happen while another run holds the site.
SiteLock::Waiting waitingNotice(const QString &site)
{
    return [site](const QString &holder) {
        print(stderr, QStringLiteral("morvane-publish: %1 is in use by another run%2; waiting for it to finish "
                                     "(Ctrl-C stops)")
                          .arg(site, holder.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder)));
    };
}

int add(QCommandLineParser &parser, const QStringList &arguments)
{
    describeCommand(
        parser, QStringLiteral("add"), QStringLiteral("Publish one language."),
        QStringLiteral(
            "Stores every file of DATA_DIR in SITE/objects/<sha256> and writes SITE/manifests/<locale>.json, "
            "the manifest the platform serves at local/mobile-assets?locale=<locale>. The folder is checked "
            "against the launcher's rules before anything is written; the manifest is written last, in "
            "one rename."));
    parser.addOptions({
        {QStringLiteral("locale"), QStringLiteral("Language code of the data set (en, tr, ru)."),
         QStringLiteral("code")},
        {QStringLiteral("locale-version"),
         QStringLiteral("Version of the launcher's language pack the data set belongs to."), QStringLiteral("version")},
        {QStringLiteral("content-host"),
         QStringLiteral("Host name the launcher downloads objects from, as the launcher is built with it."),
         QStringLiteral("name")},
        {QStringLiteral("from"), QStringLiteral("The language's data folder."), QStringLiteral("DATA_DIR")},
        {QStringLiteral("optional"),
         QStringLiteral("Wildcard of more optional files besides *.mp3 (matched against the file name, or the whole "
                        "path when it holds a /); repeatable. The launcher accepts only .mp3 files as optional."),
         QStringLiteral("pattern")},
        {QStringLiteral("sync"),
         QStringLiteral("Flush every object to disk before it is put in place and the manifest is replaced, so that "
                        "even a power cut during the run cannot leave a manifest naming a lost object. Takes as long "
                        "as the disk needs to write every new byte.")},
    });
    if (const std::optional<int> status = parseArguments(parser, arguments))
        return *status;
    const std::optional<QString> site = siteArgument(parser);
    if (!site)
        return usageError(QStringLiteral("add needs exactly one SITE"));
    for (const char *name : {"locale", "locale-version", "content-host", "from"}) {
        if (!parser.isSet(QString::fromLatin1(name)))
            return usageError(QStringLiteral("add needs --%1").arg(QLatin1String(name)));
    }

    Publisher::Options options;
    options.siteDirectory = *site;
    options.dataDirectory = parser.value(QStringLiteral("from"));
    options.locale = parser.value(QStringLiteral("locale"));
    options.localeVersion = parser.value(QStringLiteral("locale-version"));
    options.contentHost = parser.value(QStringLiteral("content-host"));
    options.optionalPatterns = parser.values(QStringLiteral("optional"));
    options.syncObjects = parser.isSet(QStringLiteral("sync"));
    options.waiting = waitingNotice(*site);
#ifdef MORVANE_PUBLISH_TEST_HOOKS
    // Development builds only: a test changes the data folder while the run waits here, once the site is locked.
    // The run says so on standard error and reads its standard input to the end.
    if (qEnvironmentVariableIsSet("MORVANE_PUBLISH_PAUSE_BEFORE_STORING")) {
        options.beforeStoring = [] {
            print(stderr, QStringLiteral("morvane-publish: paused before storing"));
            char byte = 0;
            while (::read(STDIN_FILENO, &byte, 1) > 0) {
            }
        };
    }
#endif
    TerminalProgress progress(STDERR_FILENO);
    try {
        const Publisher::Summary summary = Publisher::add(options, &progress, stopRequested);
        for (const QString &digest : summary.repaired)
            print(stderr, QStringLiteral("morvane-publish: objects/%1 had other bytes than its name says and was "
                                         "replaced; purge it from any cache that served it")
                              .arg(digest));
        print(stdout, QStringLiteral("%1: %2 files, %3; %4 objects stored, %5 already present, %6 replaced")
                          .arg(summary.manifest)
                          .arg(summary.files)
                          .arg(TerminalProgress::size(summary.bytes))
                          .arg(summary.added)
                          .arg(summary.alreadyPresent)
                          .arg(summary.repaired.size()));
        return 0;
    } catch (const PublishError &error) {
        progress.finish();
        return failure(error);
    }
}

int check(QCommandLineParser &parser, const QStringList &arguments)
{
    describeCommand(
        parser, QStringLiteral("check"), QStringLiteral("Check a site."),
        QStringLiteral("Checks that every object of SITE matches its name and that every manifest is accepted by the "
                       "launcher's rules and names present objects of the right length. Prints what is wrong; exits "
                       "with 1 when anything is."));
    parser.addOption({QStringLiteral("prune"),
                      QStringLiteral("After a check without problems, remove the objects no manifest names and the "
                                     "temporary files of interrupted runs.")});
    if (const std::optional<int> status = parseArguments(parser, arguments))
        return *status;
    const std::optional<QString> siteGiven = siteArgument(parser);
    if (!siteGiven)
        return usageError(QStringLiteral("check needs exactly one SITE"));
    const QString &site = *siteGiven;
    const bool prune = parser.isSet(QStringLiteral("prune"));

    if (!QFileInfo(site).isDir())
        return failure(PublishError(site + QStringLiteral(": not a folder")));
    TerminalProgress progress(STDERR_FILENO);
    try {
        const SiteLock lock(site, prune ? SiteLock::Mode::Exclusive : SiteLock::Mode::Shared, stopRequested,
                            waitingNotice(site));
        const SiteCheck::Report report = SiteCheck::run(site, &progress, stopRequested);
        for (const QString &problem : report.problems)
            print(stdout, problem);
        print(stdout, QStringLiteral("%1: %2 manifests, %3 objects, %4 named by no manifest, %5 problems")
                          .arg(site)
                          .arg(report.manifests)
                          .arg(report.objects)
                          .arg(report.unnamed.size())
                          .arg(report.problems.size()));
        if (!report.problems.isEmpty())
            return exitFailure;
        if (prune)
            print(stdout, QStringLiteral("%1: %2 removed").arg(site).arg(SiteCheck::prune(site, report)));
        return 0;
    } catch (const PublishError &error) {
        progress.finish();
        return failure(error);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane-publish"));
    installStopHandlers();

    // The command decides the options; Qt's parser is told about them once the command is known.
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("add or check"));
    parser.setApplicationDescription(
        QStringLiteral("Publishes a shard's game data for the Morvane launcher.\n"
                       "  add --locale CODE --locale-version VERSION --content-host HOST --from DATA_DIR SITE\n"
                       "  check [--prune] SITE"));
    const QStringList arguments = QCoreApplication::arguments();
    parser.parse(arguments);
    const QString command = parser.positionalArguments().value(0);
    if (command == QLatin1String("add"))
        return add(parser, arguments);
    if (command == QLatin1String("check"))
        return check(parser, arguments);
    if (command.isEmpty()) {
        if (const std::optional<int> status = parseArguments(parser, arguments)) // --help, or a usage error
            return *status;
    }
    return usageError(command.isEmpty() ? QStringLiteral("give a command: add or check")
                                        : QStringLiteral("unknown command %1").arg(command));
}
