// Launch data against the scripted test network: the order of the requests, the synchronisation pass in
// between, every cross-check of the desktop connection configuration and the launch configuration document.
#include "AssetFixture.h"
#include "TaskRunner.h"
#include "TestNetworkCase.h"
#include "platform/PlatformAPI.h"
#include "platform/PlatformError.h"
#include "support/NetworkError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace AssetFixture;

namespace {

// The user id the sign-in answer carries; it has to come back as macroSync.userId in the launch
// configuration.
const QString userId = QStringLiteral("3f2b8c1e-9a4d-4e7b-8c21-5d6e7f809a1b");
// This text and the four below are compared word for word with the message of the PlatformError,
// so a change of wording in the application has to be repeated here.
const QString signInFirst = QStringLiteral("Önce hesabınıza giriş yapın.");
const QString packUpdated = QStringLiteral("Çeviri paketi güncellendi. Uygulamayı güncelleyin.");
const QString noDesktopConfiguration = QStringLiteral("Sunucu masaüstü bağlantı yapılandırmasını sağlamadı.");
const QString gameSessionUnconfirmed = QStringLiteral("Oyun oturumu doğrulanamadı.");
const QString gameSessionNotOpened = QStringLiteral("Oyun oturumu açılamadı.");

// The __Host- prefix obliges a cookie to be Secure, to have Path=/ and to carry no Domain, which
// is why both cookies spell out these attributes. This one comes with the sign-in, the game cookie
// with the answer that opens the game session.
const QByteArray sessionCookie = "__Host-gp_session=s-1; Path=/; Secure; HttpOnly";
const QByteArray gameCookie = "__Host-gp_game=g-1; Path=/; Secure; HttpOnly";

// The JSON text of a value with the keys of every object in reverse order: the same value as Qt's sorted
// output, spelled differently.
QByteArray reversedJson(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        // QJsonObject hands out its keys sorted, so reversing them gives the opposite order:
        // {"a":1,"b":2} becomes {"b":2,"a":1}. The text is joined by hand because a QJsonObject
        // cannot hold this order.
        std::reverse(keys.begin(), keys.end());
        QByteArrayList members;
        // The key goes through the scalar branch below as a string value, which gives it its
        // quotes and escapes.
        for (const QString &key : keys)
            members.append(reversedJson(key) + ':' + reversedJson(object.value(key)));
        return '{' + members.join(',') + '}';
    }
    // Elements keep their order, since reordering an array would change the value. Only objects
    // inside them are reversed.
    if (value.isArray()) {
        QByteArrayList elements;
        for (const QJsonValue &element : value.toArray())
            elements.append(reversedJson(element));
        return '[' + elements.join(',') + ']';
    }
    // A QJsonDocument holds an array or an object at the top, so a scalar is wrapped in an array
    // and the brackets are cut off again: "tr" is written as ["tr"], 6 bytes, of which the 4 from
    // index 1 remain.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// What differs from the well-behaved platform in one case of the table.
enum class Fault {
    None,
    // This fault and NoToken lie in the client's state, not in an answer; cases() sets them up.
    NoAccount,
    NoToken,
    ManifestOfAnotherLanguage,
    NoPackVersion,
    PackVersionDiffers,
    Encryption1,
    GameSessionIdDiffers,
    LocaleDiffers,
    TransportWithoutKey,
    // The key stays present but holds the number 7, so checking merely that it exists would not be
    // enough.
    ShardWithoutClientVersion,
    ConfigurationLocaleVersionDiffers,
    ManifestKeysReordered,
    ChunkDigestChanged,
    ManifestMissing,
    OnlyOneSessionCookie,
    TwoWebSessionCookies,
    ExtraCookie,
    // The configuration built in script() already has version 2, so this case changes nothing
    // there. The launch succeeds without a macroSync block in its document.
    MacroSyncVersion2,
    MacroSyncWithoutShardId,
    MacroSyncRight,
    OriginWithTrailingSlash,
    GameSessionWithoutId,
    ConfigurationRequestFails,
    PassFails,
    // Applied through the session configuration, which refuses cookies, while the platform's
    // answers stay well-behaved.
    NoCookieStore,
};

} // namespace

// Lets a Fault be stored in a test column and fetched again. The macro specialises a Qt template,
// so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Fault)

class TestLaunchData : public TestNetworkCase
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    // Created anew for each case by signIn(), or by cases() when there is to be no account;
    // launch() uses whichever was set last.
    std::shared_ptr<PlatformAPI> m_api;
    // The contents of the pack's three files, in the order of the manifest's "fs" entries. The
    // scripted CDN serves them and the tests compare the files on disk with them.
    QList<QByteArray> m_objects;
    QJsonObject m_manifest;
    // The progress texts of the latest launch() only.
    QStringList m_progress;

    QString assets() const { return m_root->filePath(QStringLiteral("Assets")); }

    // The platform's answers as the development platform gives them, with fault applied.
    void script(Fault fault)
    {
        // A copy, so that the fault reaches only the manifest answer. The configuration below
        // still embeds the unchanged m_manifest, and later cases start from it too.
        QJsonObject manifest = m_manifest;
        if (fault == Fault::ManifestOfAnotherLanguage)
            manifest.insert(QLatin1String("locale"), QStringLiteral("en"));
        platform().answer("/local/mobile-assets?locale=tr",
                          ScriptedAnswer::json(200, QJsonDocument(manifest).toJson(QJsonDocument::Compact)));

        // Without a fault these values agree with the rest of the script: the session id with the
        // answer of /api/play, the version with the pack and the manifest with the one served
        // above. The token is csrf-2, unlike the csrf-1 of the sign-in, so that a test can tell
        // which of the two was used.
        QJsonObject configuration{
            {"gameSessionId", "game-42"},
            {"locale", "tr"},
            {"transport", QJsonObject{{"url", "https://platform.morvane.test/transport"}, {"key", "key-9"}}},
            {"shard", QJsonObject{{"clientVersion", "7.0.102.3"}, {"encryption", 0}}},
            {"localeVersion", "7"},
            {"manifest", m_manifest},
            {"csrf", "csrf-2"},
            {"macroSync", QJsonObject{{"version", 2}, {"shardId", "shard-a"}}},
        };
        // Changes one key inside a nested object. Qt returns that object as a copy, so it has to
        // be inserted again after the change. An undefined value removes the key: put("transport",
        // "key", Undefined) leaves a transport with only its url.
        const auto put = [&](const char *object, const char *key, const QJsonValue &value) {
            QJsonObject inner = configuration.value(QLatin1String(object)).toObject();
            if (value.isUndefined())
                inner.remove(QLatin1String(key));
            else
                inner.insert(QLatin1String(key), value);
            configuration.insert(QLatin1String(object), inner);
        };
        QByteArray playAnswer = R"({"id":"game-42","locale":"tr"})";
        QList<std::pair<QByteArray, QByteArray>> playCookies{{"Set-Cookie", gameCookie}};
        switch (fault) {
        case Fault::Encryption1:
            put("shard", "encryption", 1);
            break;
        case Fault::GameSessionIdDiffers:
            // The game session was opened as game-42, so this configuration belongs to another
            // one.
            configuration.insert(QLatin1String("gameSessionId"), QStringLiteral("game-41"));
            break;
        case Fault::LocaleDiffers:
            configuration.insert(QLatin1String("locale"), QStringLiteral("ru"));
            break;
        case Fault::TransportWithoutKey:
            put("transport", "key", QJsonValue::Undefined);
            break;
        case Fault::ShardWithoutClientVersion:
            put("shard", "clientVersion", 7);
            break;
        case Fault::ConfigurationLocaleVersionDiffers:
            configuration.insert(QLatin1String("localeVersion"), QStringLiteral("6"));
            break;
        // Only one digest differs from the manifest served before, and it keeps its length of 64
        // characters, so nothing short of comparing the whole manifests finds it. Each level is a
        // copy, hence the way back up through chunks, file, "fs" and manifest.
        case Fault::ChunkDigestChanged: {
            QJsonArray fs = m_manifest.value(QLatin1String("fs")).toArray();
            QJsonObject first = fs.first().toObject();
            QJsonArray chunks = first.value(QLatin1String("chunkHashes")).toArray();
            chunks.replace(0, QString(64, QLatin1Char('0')));
            first.insert(QLatin1String("chunkHashes"), chunks);
            fs.replace(0, first);
            QJsonObject changed = m_manifest;
            changed.insert(QLatin1String("fs"), fs);
            configuration.insert(QLatin1String("manifest"), changed);
            break;
        }
        case Fault::ManifestMissing:
            configuration.remove(QLatin1String("manifest"));
            break;
        case Fault::OnlyOneSessionCookie:
            // The game session opens but sets no cookie, leaving the client with only the one from
            // the sign-in.
            playCookies.clear();
            break;
        case Fault::TwoWebSessionCookies:
            // Stored beside the first one (its domain differs), and sent with it: two cookies, but no game cookie.
            playCookies = {{"Set-Cookie", "__Host-gp_session=s-2; Domain=platform.morvane.test; Path=/; Secure"}};
            break;
        case Fault::ExtraCookie:
            playCookies.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "theme=dark; Path=/; Secure"));
            break;
        case Fault::MacroSyncWithoutShardId:
            configuration.insert(QLatin1String("macroSync"), QJsonObject{{"version", 1}});
            break;
        case Fault::MacroSyncRight:
            // Version 1 together with a shardId is the one combination in the table that puts
            // macroSync into the launch document.
            configuration.insert(QLatin1String("macroSync"), QJsonObject{{"version", 1}, {"shardId", "shard-a"}});
            break;
        case Fault::GameSessionWithoutId:
            // The id is there, but as a number instead of text, and the table expects the game
            // session to count as not opened.
            playAnswer = R"({"id":42})";
            break;
        // Listed one by one instead of under a default, so that a compiler can point out a new
        // fault nobody handled. Those listed either need no change to the configuration or the
        // play answer, or take effect elsewhere in script() or in cases().
        case Fault::None:
        case Fault::NoAccount:
        case Fault::NoToken:
        case Fault::ManifestOfAnotherLanguage:
        case Fault::NoPackVersion:
        case Fault::PackVersionDiffers:
        case Fault::ManifestKeysReordered:
        case Fault::MacroSyncVersion2:
        case Fault::OriginWithTrailingSlash:
        case Fault::ConfigurationRequestFails:
        case Fault::PassFails:
        case Fault::NoCookieStore:
            break;
        }

        QByteArray configurationText = QJsonDocument(configuration).toJson(QJsonDocument::Compact);
        // This has to happen on the finished text, because a QJsonObject would sort the keys
        // again. The launch must still succeed, so the two manifests have to be compared by value
        // and not by their bytes.
        if (fault == Fault::ManifestKeysReordered)
            configurationText = reversedJson(configuration);
        platform().answer("/local/mobile-config", fault == Fault::ConfigurationRequestFails
                                                      ? ScriptedAnswer::json(503, R"({"error":"Bakımdayız."})")
                                                      : ScriptedAnswer::json(200, configurationText));
        // Preparing and opening the game session both post to /api/play, so the target alone
        // cannot pick the answer; the prepareOnly key in the body does. Only the opening answer
        // sets cookies. The lambda captures by value because it runs after script() has returned.
        platform().setScript([playAnswer, playCookies](const RecordedRequest &request) {
            if (request.target != "/api/play")
                return ScriptedAnswer::json(404, R"({"error":"not scripted"})");
            if (QJsonDocument::fromJson(request.body).object().contains(QLatin1String("prepareOnly")))
                return ScriptedAnswer::json(200, R"({"ok":true,"locale":"tr"})");
            ScriptedAnswer answer = ScriptedAnswer::json(200, playAnswer);
            answer.headers.append(playCookies);
            return answer;
        });

        // With PassFails each object request gets a 500, so the synchronisation pass cannot fetch
        // any file.
        if (fault != Fault::PassFails)
            serve(cdn(), m_objects);
        else
            cdn().setScript([](const RecordedRequest &) { return ScriptedAnswer::json(500, "{}"); });
    }

    // A client for "tr" signed in with the session cookie set, its pack at version "7" unless told otherwise.
    void signIn(const QString &origin, std::optional<QString> packVersion = QStringLiteral("7"),
                SessionConfiguration configuration = SessionConfiguration::ephemeral())
    {
        m_api = PlatformAPI::create(QStringLiteral("tr"), configuration, origin, QStringLiteral("cdn.morvane.test"));
        // Other languages report the version "other", so a client asking with the wrong code would
        // fail the version check. An empty packVersion stands for a pack without a version.
        m_api->setPackVersionSource([packVersion](const QString &code) {
            return code == u"tr" ? packVersion : std::optional<QString>(QStringLiteral("other"));
        });
        ScriptedAnswer session =
            ScriptedAnswer::json(200, QJsonDocument(QJsonObject{{"csrf", "csrf-1"},
                                                                {"user", QJsonObject{{"id", userId},
                                                                                     {"username", "ayse"},
                                                                                     {"email", "ayse@example.org"},
                                                                                     {"gameAccount", "ayse01"},
                                                                                     {"mfaEnabled", false}}}})
                                          .toJson(QJsonDocument::Compact));
        // This header puts the web session cookie into the client's store; the launch later has to
        // join it with the game cookie.
        session.headers.append({"Set-Cookie", sessionCookie});
        platform().answer("/api/session", session);
        QVERIFY(TaskRunner::run(m_api->refreshAccount()).succeeded());
        // Clears away the sign-in traffic, so that platformRequests() starts with the launch. The
        // answers for the launch are scripted after this, which is why script() follows signIn()
        // in the tests.
        platform().reset();
    }

    TaskRunner::Outcome<QByteArray> launch()
    {
        m_progress.clear();
        // Progress has to arrive on the thread of the test object, so a caller can touch its own
        // state from the callback without locking.
        auto progress = [this](const QString &text) {
            QCOMPARE(QThread::currentThread(), thread());
            m_progress.append(text);
        };
        return TaskRunner::run(m_api->launchData(m_root->path(), progress));
    }

    // The requests the platform saw, as "METHOD target".
    QStringList platformRequests()
    {
        QStringList seen;
        for (const RecordedRequest &request : platform().requests())
            seen.append(QString::fromLatin1(request.method + ' ' + request.target));
        return seen;
    }

    void initNetworkTestCase() override
    {
        // The first object is 100 bytes longer than the manifest's chunkSize and so needs a second
        // chunk; the other two fit into one.
        m_objects = {content(mib + 100, 'a'), content(5000, 'b'), content(300, 'c')};
        const QList<DesktopAsset> entries{describe(QStringLiteral("tiledata.mul"), m_objects[0]),
                                          describe(QStringLiteral("art/gumps.mul"), m_objects[1]),
                                          describe(QStringLiteral("Music/theme.mp3"), m_objects[2], false)};
        QJsonArray fs;
        for (const DesktopAsset &entry : entries)
            fs.append(entryJson(entry));
        // The version "7" has to match the default pack version of signIn() and the localeVersion
        // in script(); otherwise even the case without a fault would fail.
        m_manifest = {
            {"locale", "tr"}, {"localeVersion", "7"}, {"uiMode", "native-controls"}, {"chunkSize", mib}, {"fs", fs}};
    }

    // A new root for each test: cases() checks that Assets does not exist after an early failure,
    // which a folder left by another case would spoil.
    void initNetworkTest() override { m_root = std::make_unique<QTemporaryDir>(); }

private slots:
    void cases_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("error"); // empty: a launch configuration comes back
        QTest::addColumn<int>("requests");  // how many of prepare, manifest, game session, configuration were sent

        QTest::newRow("no account") << Fault::NoAccount << signInFirst << 0;
        QTest::newRow("no token") << Fault::NoToken << signInFirst << 0;
        // A count of 2 means that the client stopped after the prepare request and the manifest,
        // before copying or fetching any file.
        QTest::newRow("manifest of another language") << Fault::ManifestOfAnotherLanguage << packUpdated << 2;
        QTest::newRow("no pack version") << Fault::NoPackVersion << packUpdated << 2;
        QTest::newRow("pack version differs") << Fault::PackVersionDiffers << packUpdated << 2;
        // The error is empty although the launch fails, because the failure is a NetworkError and
        // not a PlatformError; cases() checks it in a branch of its own.
        QTest::newRow("pass fails: no game session") << Fault::PassFails << QString() << 2;
        QTest::newRow("game session without id") << Fault::GameSessionWithoutId << gameSessionNotOpened << 3;
        // The message is the one in the server's 503 answer, passed on unchanged.
        QTest::newRow("configuration request fails") << Fault::ConfigurationRequestFails << "Bakımdayız." << 4;
        QTest::newRow("encryption 1") << Fault::Encryption1 << noDesktopConfiguration << 4;
        QTest::newRow("gameSessionId differs") << Fault::GameSessionIdDiffers << noDesktopConfiguration << 4;
        QTest::newRow("locale differs") << Fault::LocaleDiffers << noDesktopConfiguration << 4;
        QTest::newRow("transport without key") << Fault::TransportWithoutKey << noDesktopConfiguration << 4;
        QTest::newRow("clientVersion a number") << Fault::ShardWithoutClientVersion << noDesktopConfiguration << 4;
        QTest::newRow("no cookie store") << Fault::NoCookieStore << noDesktopConfiguration << 4;
        QTest::newRow("localeVersion differs") << Fault::ConfigurationLocaleVersionDiffers << packUpdated << 4;
        QTest::newRow("manifest keys reordered") << Fault::ManifestKeysReordered << QString() << 4;
        QTest::newRow("one chunk digest changed") << Fault::ChunkDigestChanged << packUpdated << 4;
        QTest::newRow("manifest missing") << Fault::ManifestMissing << packUpdated << 4;
        QTest::newRow("only one session cookie") << Fault::OnlyOneSessionCookie << gameSessionUnconfirmed << 4;
        QTest::newRow("two web session cookies") << Fault::TwoWebSessionCookies << gameSessionUnconfirmed << 4;
        QTest::newRow("extra cookie ignored") << Fault::ExtraCookie << QString() << 4;
        QTest::newRow("macroSync version 2") << Fault::MacroSyncVersion2 << QString() << 4;
        QTest::newRow("macroSync without shardId") << Fault::MacroSyncWithoutShardId << QString() << 4;
        QTest::newRow("macroSync right") << Fault::MacroSyncRight << QString() << 4;
        QTest::newRow("origin with trailing slash") << Fault::OriginWithTrailingSlash << QString() << 4;
    }

    void cases()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, error);
        QFETCH(int, requests);

        const QString origin = fault == Fault::OriginWithTrailingSlash
                                   ? QStringLiteral("https://platform.morvane.test/")
                                   : QStringLiteral("https://platform.morvane.test");
        // A token without an account, so that only the account is missing. NoToken is the mirror
        // image: it signs in fully and then empties the token.
        if (fault == Fault::NoAccount) {
            m_api = PlatformAPI::create(QStringLiteral("tr"), SessionConfiguration::ephemeral(), origin,
                                        QStringLiteral("cdn.morvane.test"));
            m_api->setCsrf(QStringLiteral("csrf-1"));
        } else {
            std::optional<QString> packVersion = QStringLiteral("7");
            if (fault == Fault::PackVersionDiffers)
                packVersion = QStringLiteral("8");
            if (fault == Fault::NoPackVersion)
                packVersion.reset();
            SessionConfiguration configuration;
            configuration.acceptsCookies = fault != Fault::NoCookieStore;
            signIn(origin, packVersion, configuration);
            if (fault == Fault::NoToken)
                m_api->setCsrf(QString());
        }
        script(fault);

        const auto outcome = launch();
        QVERIFY(outcome.finished);

        const QStringList expected{"POST /api/play", "GET /local/mobile-assets?locale=tr", "POST /api/play",
                                   "GET /local/mobile-config"};
        // The sequence is fixed, so the count picks its beginning: 0 gives an empty list, and 2
        // gives the prepare request and the manifest.
        QCOMPARE(platformRequests(), expected.mid(0, requests));
        // The id becomes known with the third request. The case whose answer has no usable id
        // falls under neither branch.
        if (requests < 3)
            QVERIFY(m_api->gameID().isEmpty());
        else if (fault != Fault::GameSessionWithoutId)
            QCOMPARE(m_api->gameID(), QStringLiteral("game-42")); // kept after a later failure too
        // PassFails is left out because its pass did start and may have created the folder,
        // although only 2 requests were sent.
        if (fault != Fault::PassFails)
            QCOMPARE(QFileInfo::exists(assets()), requests > 2); // checks before the pass touch nothing on disk

        if (fault == Fault::PassFails) {
            const auto failure = outcome.errorAs<NetworkError>();
            QVERIFY(failure);
            QCOMPARE(failure->kind(), NetworkError::Kind::BadServerResponse);
            return;
        }
        if (!error.isEmpty()) {
            const auto failure = outcome.errorAs<PlatformError>();
            QVERIFY2(failure, "a PlatformError");
            QCOMPARE(failure->message(), error);
            // Only a refusal by the server carries a status code; the errors from the client's own
            // checks have none.
            QCOMPARE(failure->statusCode(),
                     fault == Fault::ConfigurationRequestFails ? std::optional(503) : std::nullopt);
            return;
        }

        QVERIFY(outcome.succeeded());
        const QJsonObject document = QJsonDocument::fromJson(*outcome.value).object();
        // The document repeats the origin exactly as the client was given it, with the trailing
        // slash if there was one.
        QCOMPARE(document.value(QLatin1String("origin")).toString(), origin);
        QCOMPARE(document.value(QLatin1String("gameSessionId")).toString(), QStringLiteral("game-42"));
        // The exact text also shows that the theme cookie of the ExtraCookie case is left out.
        QCOMPARE(document.value(QLatin1String("cookie")).toString(),
                 QStringLiteral("__Host-gp_session=s-1; __Host-gp_game=g-1"));
        QCOMPARE(document.contains(QLatin1String("macroSync")), fault == Fault::MacroSyncRight);
        // Unlike the document, the Origin header never has a trailing slash, whichever spelling
        // the client was created with.
        for (const RecordedRequest &request : platform().requests()) {
            if (request.method == "POST")
                QCOMPARE(request.header("Origin"), QByteArray("https://platform.morvane.test"));
        }
    }

    void happyPathDocument()
    {
        signIn(QStringLiteral("https://platform.morvane.test"));
        script(Fault::MacroSyncRight);
        // One file waits in the "en" folder and one in the "ru" folder: both are copied, only tiledata.mul is fetched.
        QVERIFY(write(assets() + QStringLiteral("/en/art/gumps.mul"), m_objects[1]));
        QVERIFY(write(assets() + QStringLiteral("/ru/Music/theme.mp3"), m_objects[2]));

        const auto outcome = launch();
        QVERIFY(outcome.succeeded());

        // The folder is that of the launched language, written with the separators of the platform
        // the test runs on.
        const QString gameDirectory = QDir::toNativeSeparators(assets() + QStringLiteral("/tr"));
        QVERIFY(QFileInfo(gameDirectory).isAbsolute());
        const QJsonObject expected{
            {"origin", "https://platform.morvane.test"},
            {"transportUrl", "https://platform.morvane.test/transport"},
            {"transportKey", "key-9"},
            {"cookie", "__Host-gp_session=s-1; __Host-gp_game=g-1"},
            {"locale", "tr"},
            {"uoDirectory", gameDirectory},
            {"clientVersion", "7.0.102.3"},
            {"gameSessionId", "game-42"},
            {"gameAccount", "ayse01"},
            // The token the configuration answer just handed out, not the one of the sign-in.
            {"macroSync", QJsonObject{{"version", 1}, {"userId", userId}, {"shardId", "shard-a"}, {"csrf", "csrf-2"}}},
        };
        QJsonParseError parseError{};
        // Comparing whole objects also catches a key too many, which checks on single values would
        // miss.
        QCOMPARE(QJsonDocument::fromJson(*outcome.value, &parseError).object(), expected);
        QCOMPARE(parseError.error, QJsonParseError::NoError);
        // Looks at the bytes, since the comparison above ignores spacing: there may be no line
        // break and no blank after a colon or a comma.
        QVERIFY(!outcome.value->contains('\n') && !outcome.value->contains("\": ") && !outcome.value->contains(", \""));
        // QJsonValue reports JSON numbers as doubles, so this rules out a version written as text
        // or as a Boolean.
        QVERIFY(QJsonDocument::fromJson(*outcome.value)
                    .object()
                    .value(QLatin1String("macroSync"))
                    .toObject()
                    .value(QLatin1String("version"))
                    .isDouble());

        // Files that are copied count as well as the fetched one, so the total is 3 although one
        // object is downloaded.
        QCOMPARE(m_progress, QStringList({QStringLiteral("1/3 · tiledata.mul"), QStringLiteral("2/3 · art/gumps.mul"),
                                          QStringLiteral("3/3 · Music/theme.mp3")}));
        QCOMPARE(read(assets() + QStringLiteral("/tr/tiledata.mul")), m_objects[0]);
        QCOMPARE(read(assets() + QStringLiteral("/tr/art/gumps.mul")), m_objects[1]);
        QCOMPARE(read(assets() + QStringLiteral("/tr/Music/theme.mp3")), m_objects[2]);
        // One request is enough for tiledata.mul even though it is longer than a chunk.
        QCOMPARE(cdn().requests().size(), 1);
        QCOMPARE(cdn().requests().first().target, objectTarget(m_objects[0]));
        // The session cookies belong to the platform and must not travel to the CDN host.
        QVERIFY(!cdn().requests().first().hasHeader("Cookie"));

        const auto &requests = platform().requests();
        QCOMPARE(requests.size(), 4);
        // The prepare request and the later one differ only in prepareOnly, and the scripted
        // answers rely on that key.
        QCOMPARE(QJsonDocument::fromJson(requests[0].body).object(),
                 (QJsonObject{{"locale", "tr"}, {"prepareOnly", true}}));
        QCOMPARE(QJsonDocument::fromJson(requests[2].body).object(), (QJsonObject{{"locale", "tr"}}));
        // Still the token of the sign-in, as csrf-2 arrives only with the configuration answer
        // that follows.
        QCOMPARE(requests[2].header("X-CSRF-Token"), QByteArray("csrf-1"));
        // By now the client has stored the game cookie from the third answer, and it sends both
        // cookies in the order the launch document uses.
        QCOMPARE(requests[3].header("Cookie"), QByteArray("__Host-gp_session=s-1; __Host-gp_game=g-1"));
    }
};

QTEST_GUILESS_MAIN(TestLaunchData)
#include "tst_launchdata.moc"
