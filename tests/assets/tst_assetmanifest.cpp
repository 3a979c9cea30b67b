/*
 * Checks how a manifest's JSON text becomes a DesktopAssetManifest and which rules the result must
 * then meet. The documents are assembled from raw JSON fragments with one member changed, decoded,
 * and compared by value or by the reason and key path of the error. The acceptance rules run on
 * values built directly in C++, first for the manifest as a whole, then for single entries against
 * a set of paths already seen. Decoding and acceptance are kept apart: a value of the right type
 * decodes even when a rule would refuse it later.
 */
#include "assets/AssetAcceptance.h"
#include "assets/DesktopAssetDownloader.h"
#include "assets/DesktopAssetManifest.h"
#include "support/JsonDecodingError.h"
#include "support/NetworkError.h"

#include <QJsonDocument>
#include <QTest>

#include <optional>

// QTest keeps the values of a data column in the meta-type system, so types used with addColumn
// and QFETCH have to be known to it. The macro works only outside any namespace.
Q_DECLARE_METATYPE(std::optional<NetworkError::Kind>)
Q_DECLARE_METATYPE(AssetAcceptance::Breach)

namespace {

using Members = QList<std::pair<QByteArray, QByteArray>>;

// Two different strings of 64 lower-case hexadecimal digits. No content is hashed here: the tests
// depend only on their form and on the two being distinguishable, so a chunk digest is not
// mistaken for a whole-file digest.
const QString digestA = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
const QString digestB = QStringLiteral("60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752");

// Each value is JSON text, so a string carries its own quotes and a number does not. "fs" is
// absent here because manifestText appends it.
const Members topMembers = {
    {"locale", "\"tr\""},
    {"localeVersion", "\"2026.12.1\""},
    {"uiMode", "\"native-controls\""},
    {"chunkSize", "1048576"},
};

// A consistent entry: 5 bytes need exactly one chunk digest. A row that changes one member
// therefore fails because of that member alone.
const Members entryMembers = {
    {"path", "\"tiledata.mul\""},
    {"url", "\"https://cdn.morvane.test/objects/abc\""},
    {"length", "5"},
    {"chunkHashes", "[\"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"]"},
    {"required", "true"},
    {"sha256", "\"60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752\""},
};

// Members with one key replaced (or removed when value is null, or added when new), as JSON text.
QByteArray objectText(Members members, const QByteArray &key, const QByteArray &value)
{
    // A null value means removal, while an empty but non-null one would still be written. Passing
    // {} for both key and value matches no member and adds none, which gives the unchanged object.
    bool found = false;
    for (auto it = members.begin(); it != members.end();) {
        if (it->first == key) {
            found = true;
            if (value.isNull()) {
                // erase already returns the member after the removed one. Advancing again would
                // skip that member, or step past the end when the last one was removed.
                it = members.erase(it);
                continue;
            }
            it->second = value;
        }
        ++it;
    }
    if (!found && !key.isEmpty() && !value.isNull())
        members.append({key, value});
    QByteArrayList parts;
    // The value goes in exactly as written, so the parser meets texts such as 9223372036854775808,
    // 5.0 or 1e30 that a QJsonObject built from C++ numbers could not reproduce. For example,
    // "length" and 5.5 become "length":5.5.
    for (const auto &[name, text] : members)
        parts.append('"' + name + "\":" + text);
    return '{' + parts.join(',') + '}';
}

// A manifest document whose top level or first entry has one key changed; fs holds that entry.
QByteArray manifestText(const QByteArray &where, const QByteArray &key, const QByteArray &value)
{
    // Only "entry" changes the entry, so with "top" it stays valid and cannot be the cause of the
    // failure.
    const QByteArray entry = where == "entry" ? objectText(entryMembers, key, value) : objectText(entryMembers, {}, {});
    Members top = topMembers;
    // "fs" has to be appended before the top-level change is applied, so that a row can also
    // replace or remove "fs" itself.
    top.append({"fs", '[' + entry + ']'});
    return where == "top" ? objectText(top, key, value) : objectText(top, {}, {});
}

// Syntax errors end the test program at once. Otherwise a typing mistake in a row would yield an
// empty object, and decoding that would report a missing key as if the row had worked.
DesktopAssetManifest decode(const QByteArray &text)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        qFatal("test document does not parse: %s", text.constData());
    return DesktopAssetManifest::fromJson(document.object());
}

// The length and the number of digests are left to the caller and are not matched to each other,
// since several rows need them to disagree. Without the last argument the entry has no whole-file
// digest.
DesktopAsset requiredAsset(const QString &path, qint64 length, QStringList hashes,
                           std::optional<QString> sha256 = std::nullopt)
{
    return DesktopAsset(path, QStringLiteral("https://cdn.morvane.test/objects/x"), length, std::move(hashes), true,
                        std::move(sha256));
}

// The digest has no default because its absence decides whether an optional entry is selected at
// all. An empty QString is not absence: it makes a digest that is present and malformed.
DesktopAsset optionalAsset(const QString &path, std::optional<QString> sha256, QStringList hashes = {})
{
    return DesktopAsset(path, QStringLiteral("https://cdn.morvane.test/objects/y"), 100, std::move(hashes), false,
                        std::move(sha256));
}

// The same digest repeated is enough for the count rule, which does not ask the chunks to differ.
QStringList hashes(qsizetype count)
{
    return QStringList(count, digestA);
}

} // namespace

// Qt Test runs each private slot as a test and uses the slot of the same name ending in _data to
// fill its rows. A renamed test needs its data slot renamed with it.
class TestAssetManifest : public QObject
{
    Q_OBJECT

private slots:
    void decodesEveryField();
    void decodingFailures_data();
    void decodingFailures();
    void decodingAppliesNoRule_data();
    void decodingAppliesNoRule();
    void absentDigest_data();
    void absentDigest();

    void manifestRules_data();
    void manifestRules();
    void selection();
    void entryRules_data();
    void entryRules();
    void entryRulesRecordSeenPaths();
    void entryBreaches_data();
    void entryBreaches();

    void relativePath_data();
    void relativePath();
};

void TestAssetManifest::decodesEveryField()
{
    // The unknown members "extra" and "other" must be ignored. The second length is the largest
    // 64-bit signed value, which a double cannot hold, so it survives only if the number is read
    // as an integer throughout. That entry has no "sha256" and must decode to no digest.
    const QByteArray text =
        R"({"locale":"ru","localeVersion":"7","uiMode":"native-controls","chunkSize":1048576,"extra":[1],
        "fs":[{"path":"Music/a.mp3","url":"https://cdn.morvane.test/objects/m","length":0,"chunkHashes":[],
               "required":false,"sha256":")" +
        digestB.toUtf8() + R"(","other":{}},
              {"path":"tiledata.mul","url":"u","length":9223372036854775807,"chunkHashes":[")" +
        digestA.toUtf8() + R"("],
               "required":true}]})";
    const DesktopAssetManifest expected(
        QStringLiteral("ru"), QStringLiteral("7"), QStringLiteral("native-controls"), 1048576,
        {DesktopAsset(QStringLiteral("Music/a.mp3"), QStringLiteral("https://cdn.morvane.test/objects/m"), 0, {}, false,
                      digestB),
         DesktopAsset(QStringLiteral("tiledata.mul"), QStringLiteral("u"), 9223372036854775807, {digestA}, true,
                      std::nullopt)});
    QCOMPARE(decode(text), expected);
}

void TestAssetManifest::decodingFailures_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<JsonDecodingError::Reason>("reason");
    QTest::addColumn<QString>("keyPath");

    using R = JsonDecodingError::Reason;
    // Builds the document while the rows are created, so each row states only the single change,
    // the reason and the path expected for it. A null value removes the key.
    const auto row = [](const char *name, const QByteArray &where, const QByteArray &key, const QByteArray &value,
                        R reason, const char *path) {
        QTest::newRow(name) << manifestText(where, key, value) << reason << QString::fromLatin1(path);
    };
    row("locale missing", "top", "locale", {}, R::KeyMissing, "locale");
    row("uiMode missing", "top", "uiMode", {}, R::KeyMissing, "uiMode");
    row("locale null", "top", "locale", "null", R::ValueNull, "locale");
    row("localeVersion number", "top", "localeVersion", "2026", R::TypeMismatch, "localeVersion");
    row("chunkSize as string", "top", "chunkSize", "\"1048576\"", R::TypeMismatch, "chunkSize");
    // A fraction has the right JSON type, a number, so the reason is NotAnInteger. The quoted
    // number in the row above is a TypeMismatch, as text is not converted.
    row("chunkSize fraction", "top", "chunkSize", "1048576.5", R::NotAnInteger, "chunkSize");
    row("chunkSize missing", "top", "chunkSize", {}, R::KeyMissing, "chunkSize");
    row("fs missing", "top", "fs", {}, R::KeyMissing, "fs");
    row("fs object", "top", "fs", "{}", R::TypeMismatch, "fs");
    // Array elements appear in the key path by index, counted from 0, and an error inside one
    // continues after it, as in fs[0].path.
    row("fs element string", "top", "fs", "[\"a\"]", R::TypeMismatch, "fs[0]");
    row("fs element null", "top", "fs", "[null]", R::ValueNull, "fs[0]");
    row("path missing", "entry", "path", {}, R::KeyMissing, "fs[0].path");
    row("url null", "entry", "url", "null", R::ValueNull, "fs[0].url");
    row("length string", "entry", "length", "\"5\"", R::TypeMismatch, "fs[0].length");
    // One more than the largest signed 64-bit value. It must be refused rather than wrapped or
    // rounded into range.
    row("length above 64 bits", "entry", "length", "9223372036854775808", R::NotAnInteger, "fs[0].length");
    row("length far above", "entry", "length", "1e30", R::NotAnInteger, "fs[0].length");
    row("length fraction", "entry", "length", "5.5", R::NotAnInteger, "fs[0].length");
    row("chunkHashes missing", "entry", "chunkHashes", {}, R::KeyMissing, "fs[0].chunkHashes");
    row("chunkHashes string", "entry", "chunkHashes", "\"abc\"", R::TypeMismatch, "fs[0].chunkHashes");
    // The first element is a string and passes although it is no digest, because decoding looks at
    // types only. The error therefore names index 1.
    row("chunk hash number", "entry", "chunkHashes", "[\"a\",7]", R::TypeMismatch, "fs[0].chunkHashes[1]");
    row("chunk hash null", "entry", "chunkHashes", "[null]", R::ValueNull, "fs[0].chunkHashes[0]");
    row("required missing", "entry", "required", {}, R::KeyMissing, "fs[0].required");
    // Numbers and strings are not taken as booleans, so 1 and "true" both fail.
    row("required as 1", "entry", "required", "1", R::TypeMismatch, "fs[0].required");
    row("required as string", "entry", "required", "\"true\"", R::TypeMismatch, "fs[0].required");
    row("required null", "entry", "required", "null", R::ValueNull, "fs[0].required");
    // This member may be missing or null, as absentDigest shows, but when it has a value that
    // value must be a string.
    row("sha256 number", "entry", "sha256", "5", R::TypeMismatch, "fs[0].sha256");
    row("sha256 boolean", "entry", "sha256", "false", R::TypeMismatch, "fs[0].sha256");
}

void TestAssetManifest::decodingFailures()
{
    QFETCH(QByteArray, document);
    QFETCH(JsonDecodingError::Reason, reason);
    QFETCH(QString, keyPath);
    try {
        decode(document);
        // Without this line a document that decodes would pass the test silently, since the
        // comparisons run only in the handler.
        QFAIL("decoded");
    } catch (const JsonDecodingError &error) {
        QCOMPARE(error.reason(), reason);
        QCOMPARE(error.keyPath(), keyPath);
        // The path must also appear in the readable text, so that a logged error tells which
        // member was at fault.
        QVERIFY(error.description().contains(keyPath));
    }
}

// These values are well typed but mostly unacceptable, such as a chunk size of 0 or a length of
// -1. Decoding must hand them on unchanged, so that the acceptance rules are the ones to name the
// breach.
void TestAssetManifest::decodingAppliesNoRule_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<qint64>("chunkSize");
    QTest::addColumn<QList<qint64>>("lengths");

    const qint64 mib = 1048576;
    QTest::newRow("empty fs") << manifestText("top", "fs", "[]") << mib << QList<qint64>{};
    QTest::newRow("chunk size 0") << manifestText("top", "chunkSize", "0") << qint64(0) << QList<qint64>{5};
    QTest::newRow("foreign ui mode") << manifestText("top", "uiMode", "\"web\"") << mib << QList<qint64>{5};
    QTest::newRow("negative length") << manifestText("entry", "length", "-1") << mib << QList<qint64>{-1};
    // The smallest signed 64-bit value still fits, so the refusal of large numbers must not catch
    // it.
    QTest::newRow("smallest length") << manifestText("entry", "length", "-9223372036854775808") << mib
                                     << QList<qint64>{std::numeric_limits<qint64>::min()};
    // What counts is the value, not the notation: 5.0 is read as 5 and 5e2 as 500, while 5.5 in
    // the failing rows is refused.
    QTest::newRow("whole number with a point") << manifestText("entry", "length", "5.0") << mib << QList<qint64>{5};
    QTest::newRow("whole number with an exponent")
        << manifestText("entry", "length", "5e2") << mib << QList<qint64>{500};
}

void TestAssetManifest::decodingAppliesNoRule()
{
    QFETCH(QByteArray, document);
    QFETCH(qint64, chunkSize);
    QFETCH(QList<qint64>, lengths);
    const DesktopAssetManifest manifest = decode(document);
    QCOMPARE(manifest.chunkSize, chunkSize);
    QList<qint64> decoded;
    for (const DesktopAsset &asset : manifest.fs)
        decoded.append(asset.length);
    // Comparing whole lists also checks the number of entries, which matters for the row with an
    // empty "fs".
    QCOMPARE(decoded, lengths);
}

// A missing key and an explicit null mean the same here, whereas for "locale" they are two
// different errors.
void TestAssetManifest::absentDigest_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("key missing") << manifestText("entry", "sha256", {});
    QTest::newRow("null") << manifestText("entry", "sha256", "null");
}

void TestAssetManifest::absentDigest()
{
    QFETCH(QByteArray, document);
    QCOMPARE(decode(document).fs.value(0).sha256, std::nullopt);
}

void TestAssetManifest::manifestRules_data()
{
    using Breach = AssetAcceptance::Breach;
    QTest::addColumn<DesktopAssetManifest>("manifest");
    QTest::addColumn<Breach>("breach");

    const auto manifest = [](qint64 chunkSize, const char *uiMode, QList<DesktopAsset> fs) {
        return DesktopAssetManifest(QStringLiteral("tr"), QStringLiteral("1"), QString::fromUtf8(uiMode), chunkSize,
                                    std::move(fs));
    };
    // Meets every rule, so a row that uses it breaks only the manifest-level value it changes.
    const DesktopAsset tileData = requiredAsset(QStringLiteral("tiledata.mul"), 5, hashes(1));
    QTest::newRow("only tiledata.mul") << manifest(1048576, "native-controls", {tileData}) << Breach::None;
    QTest::newRow("TileData.MUL") << manifest(1048576, "native-controls",
                                              {requiredAsset(QStringLiteral("TileData.MUL"), 5, hashes(1))})
                                  << Breach::None;
    QTest::newRow("chunk size 2 MiB") << manifest(2097152, "native-controls", {tileData}) << Breach::ChunkSize;
    QTest::newRow("chunk size 0") << manifest(0, "native-controls", {tileData}) << Breach::ChunkSize;
    // Three rules are broken at once: chunk size, interface mode and the absent tile data. The
    // expected answer fixes that the chunk size is tested first.
    QTest::newRow("chunk size before mode") << manifest(0, "other", {}) << Breach::ChunkSize;
    // The mode is compared with its letter case, unlike the tiledata.mul path above, where
    // TileData.MUL is accepted.
    QTest::newRow("ui mode case") << manifest(1048576, "Native-Controls", {tileData}) << Breach::InterfaceMode;
    QTest::newRow("empty fs") << manifest(1048576, "native-controls", {}) << Breach::NoTileData;
    // The file counts only at the top level of the tree and, as the next row shows, only as a
    // required entry.
    QTest::newRow("nested tiledata.mul") << manifest(1048576, "native-controls",
                                                     {requiredAsset(QStringLiteral("data/tiledata.mul"), 5, hashes(1))})
                                         << Breach::NoTileData;
    QTest::newRow("optional tiledata.mul")
        << manifest(1048576, "native-controls", {optionalAsset(QStringLiteral("tiledata.mul"), digestA)})
        << Breach::NoTileData;
}

void TestAssetManifest::manifestRules()
{
    QFETCH(DesktopAssetManifest, manifest);
    QFETCH(AssetAcceptance::Breach, breach);
    // The same manifest goes through both functions, which must agree: one names the broken rule,
    // the other throws for it. The exception has one kind for all rules, so only the first call
    // can tell them apart.
    QCOMPARE(AssetAcceptance::manifestBreach(manifest), breach);
    try {
        AssetAcceptance::checkManifest(manifest);
        QCOMPARE(breach, AssetAcceptance::Breach::None);
    } catch (const NetworkError &error) {
        QVERIFY(breach != AssetAcceptance::Breach::None);
        QCOMPARE(error.kind(), NetworkError::Kind::CannotParseResponse);
    }
}

void TestAssetManifest::selection()
{
    // An optional entry without a digest is skipped whatever its path and address.
    const DesktopAsset skipped(QStringLiteral("../../etc/passwd"), QStringLiteral("http://elsewhere/x"), -7, {digestA},
                               false, std::nullopt);
    // The selection keeps the manifest's order and drops both copies of the skipped entry, leaving
    // music before the required file.
    const DesktopAsset required = requiredAsset(QStringLiteral("tiledata.mul"), 5, hashes(1));
    const DesktopAsset music = optionalAsset(QStringLiteral("a.mp3"), digestB);
    const DesktopAssetManifest manifest(QStringLiteral("tr"), QStringLiteral("1"), QStringLiteral("native-controls"),
                                        1048576, {music, skipped, required, skipped});
    QVERIFY(!AssetAcceptance::isSelected(skipped));
    QCOMPARE(AssetAcceptance::selectedEntries(manifest), (QList<DesktopAsset>{music, required}));
}

void TestAssetManifest::entryRules_data()
{
    QTest::addColumn<DesktopAsset>("asset");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<std::optional<NetworkError::Kind>>("failure");

    // An empty optional stands for acceptance. An unsafe path is reported as BadUrl, the other
    // broken rules as CannotParseResponse.
    const std::optional<NetworkError::Kind> ok;
    const auto badUrl = std::make_optional(NetworkError::Kind::BadUrl);
    const auto cannotParse = std::make_optional(NetworkError::Kind::CannotParseResponse);
    const QString mul = QStringLiteral("art.mul");
    const QString mp3 = QStringLiteral("Music/a.mp3");

    QTest::newRow("required") << requiredAsset(mul, 5, hashes(1), digestB) << QStringList() << ok;
    QTest::newRow("unsafe path") << requiredAsset(QStringLiteral("../art.mul"), 5, hashes(1)) << QStringList()
                                 << badUrl;
    // The path is also in the seen set, the length is negative and the digest malformed. Getting
    // BadUrl proves that the path is judged before the rest.
    QTest::newRow("unsafe path before other rules")
        << requiredAsset(QStringLiteral("a\\b"), -1, {}, QStringLiteral("x")) << QStringList(QStringLiteral("a\\b"))
        << badUrl;
    // The seen set holds lower-case paths, so music/A.MP3 is lowered before the lookup and found.
    // Files differing only by case would collide on a file system that ignores case.
    QTest::newRow("duplicate by letter case") << optionalAsset(QStringLiteral("music/A.MP3"), digestA)
                                              << QStringList(QStringLiteral("music/a.mp3")) << cannotParse;
    QTest::newRow("other path seen") << optionalAsset(mp3, digestA) << QStringList(QStringLiteral("music/b.mp3")) << ok;
    QTest::newRow("negative length") << requiredAsset(mul, -1, {}) << QStringList() << cannotParse;
    // The limit itself is allowed and one byte more is not. The entry is optional so that no chunk
    // digests are needed for such a length.
    QTest::newRow("largest length") << DesktopAsset(mp3, {}, AssetAcceptance::maximumLength, {}, false, digestA)
                                    << QStringList() << ok;
    QTest::newRow("length beyond largest")
        << DesktopAsset(mp3, {}, AssetAcceptance::maximumLength + 1, {}, false, digestA) << QStringList()
        << cannotParse;
    // A required entry needs as many digests as its length divided by 1 MiB, rounded up: 0 bytes
    // need 0, 1048576 need 1, 1048577 need 2, and 5000000 (about 4.77 MiB) need 5.
    QTest::newRow("length 0 without chunks") << requiredAsset(mul, 0, {}) << QStringList() << ok;
    QTest::newRow("length 0 with a chunk") << requiredAsset(mul, 0, hashes(1)) << QStringList() << cannotParse;
    QTest::newRow("1 MiB, one chunk") << requiredAsset(mul, 1048576, hashes(1)) << QStringList() << ok;
    QTest::newRow("1 MiB + 1, two chunks") << requiredAsset(mul, 1048577, hashes(2)) << QStringList() << ok;
    QTest::newRow("1 MiB + 1, one chunk") << requiredAsset(mul, 1048577, hashes(1)) << QStringList() << cannotParse;
    QTest::newRow("5000000, 4 chunks") << requiredAsset(mul, 5000000, hashes(4)) << QStringList() << cannotParse;
    QTest::newRow("5000000, 5 chunks") << requiredAsset(mul, 5000000, hashes(5)) << QStringList() << ok;
    QTest::newRow("5000000, 6 chunks") << requiredAsset(mul, 5000000, hashes(6)) << QStringList() << cannotParse;
    QTest::newRow("optional .MP3") << optionalAsset(QStringLiteral("MUSIC/A.MP3"), digestA) << QStringList() << ok;
    QTest::newRow("optional .ogg") << optionalAsset(QStringLiteral("intro.ogg"), digestA) << QStringList()
                                   << cannotParse;
    QTest::newRow("optional with chunks") << optionalAsset(mp3, digestA, hashes(1)) << QStringList() << cannotParse;
    QTest::newRow("upper-case digests") << requiredAsset(mul, 5, {digestA.toUpper()}, digestB.toUpper())
                                        << QStringList() << ok;
    // A digest is exactly 64 hexadecimal digits in either letter case. One digit less, one more,
    // or a letter outside a to f is refused.
    QTest::newRow("sha256 of 63") << requiredAsset(mul, 5, hashes(1), digestB.left(63)) << QStringList() << cannotParse;
    QTest::newRow("sha256 of 65") << requiredAsset(mul, 5, hashes(1), digestB + QLatin1Char('0')) << QStringList()
                                  << cannotParse;
    QTest::newRow("sha256 with g") << requiredAsset(mul, 5, hashes(1), QString(digestB).replace(0, 1, QLatin1Char('g')))
                                   << QStringList() << cannotParse;
    // The optional holds a null string here, so a digest is present and breaks the form rule. Only
    // std::nullopt means that there is none.
    QTest::newRow("sha256 empty") << requiredAsset(mul, 5, hashes(1), QString()) << QStringList() << cannotParse;
    QTest::newRow("chunk of 63") << requiredAsset(mul, 5, {digestA.left(63)}) << QStringList() << cannotParse;
    QTest::newRow("chunk of 65") << requiredAsset(mul, 5, {digestA + QLatin1Char('a')}) << QStringList() << cannotParse;
    // The wrong letter is the last character of the last digest, so a check that stops after the
    // first digest or before the end of the text would miss it.
    QTest::newRow("second chunk with G") << requiredAsset(mul, 1048577,
                                                          {digestA, QString(digestA).replace(63, 1, QLatin1Char('G'))})
                                         << QStringList() << cannotParse;
    QTest::newRow("foreign url is the caller's")
        << DesktopAsset(mul, QStringLiteral("ftp://x"), 5, hashes(1), true, std::nullopt) << QStringList() << ok;
}

void TestAssetManifest::entryRules()
{
    QFETCH(DesktopAsset, asset);
    QFETCH(QStringList, seen);
    QFETCH(std::optional<NetworkError::Kind>, failure);
    QSet<QString> seenPaths(seen.cbegin(), seen.cend());
    try {
        AssetAcceptance::checkEntry(asset, seenPaths);
        QCOMPARE(failure, std::nullopt);
    } catch (const NetworkError &error) {
        // Also covers a refusal that the row did not expect: failure is then empty and the
        // comparison fails.
        QCOMPARE(std::make_optional(error.kind()), failure);
    }
}

void TestAssetManifest::entryRulesRecordSeenPaths()
{
    // checkEntry changes the set it is given, so one set must be passed along for all entries of a
    // manifest. An accepted path is added in lower case, which is what makes the second call
    // throw.
    QSet<QString> seen;
    AssetAcceptance::checkEntry(optionalAsset(QStringLiteral("Music/a.mp3"), digestA), seen);
    QCOMPARE(seen, QSet<QString>{QStringLiteral("music/a.mp3")});
    QVERIFY_THROWS_EXCEPTION(NetworkError,
                             AssetAcceptance::checkEntry(optionalAsset(QStringLiteral("music/A.MP3"), digestA), seen));
}

// The rule named is the first the entry breaks, in the order the launcher tests them.
void TestAssetManifest::entryBreaches_data()
{
    using Breach = AssetAcceptance::Breach;
    QTest::addColumn<DesktopAsset>("asset");
    QTest::addColumn<Breach>("breach");

    const QString mul = QStringLiteral("art.mul");
    QTest::newRow("none") << requiredAsset(mul, 5, hashes(1), digestB) << Breach::None;
    // Most rows break later rules as well, to pin the order: path, repeated path, length, chunk
    // count for required entries, file type and then chunks for optional ones, and digest form
    // last. Here the negative length must not be the one named.
    QTest::newRow("unsafe path") << requiredAsset(QStringLiteral("a/../b"), -1, {}) << Breach::UnsafePath;
    QTest::newRow("same path") << requiredAsset(QStringLiteral("ART.mul"), -1, {}) << Breach::SamePath;
    QTest::newRow("length") << requiredAsset(mul, -1, hashes(1), QString()) << Breach::LengthOutOfRange;
    QTest::newRow("chunk count") << requiredAsset(mul, 5, hashes(2), QString()) << Breach::ChunkCount;
    QTest::newRow("optional with chunks")
        << optionalAsset(QStringLiteral("a.MP3"), digestA, hashes(1)) << Breach::OptionalWithChunks;
    // The entry also has a chunk digest and a malformed whole-file digest, so the file type must
    // be tested before both.
    QTest::newRow("optional not music") << optionalAsset(QStringLiteral("a.ogg"), QString(), hashes(1))
                                        << Breach::OptionalNotMusic;
    QTest::newRow("whole-file digest") << requiredAsset(mul, 5, hashes(1), QString()) << Breach::DigestForm;
    QTest::newRow("chunk digest") << requiredAsset(mul, 5, {digestA.left(63)}, digestB) << Breach::DigestForm;
}

void TestAssetManifest::entryBreaches()
{
    QFETCH(DesktopAsset, asset);
    QFETCH(AssetAcceptance::Breach, breach);
    // The set starts with art.mul so that the row with ART.mul is a repeat. Rows whose path is
    // exactly art.mul need it empty, or they would all end as SamePath before reaching their own
    // rule.
    QSet<QString> seen{QStringLiteral("art.mul")};
    if (asset.path == u"art.mul")
        seen.clear();
    QCOMPARE(AssetAcceptance::entryBreach(asset, seen), breach);
}

void TestAssetManifest::relativePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");

    // Only the components "." and ".." are special: "..." and names starting with a dot are
    // ordinary. Letters outside ASCII and the character 0x7f are accepted too.
    for (const char *path : {"a/b.mul", "Music/theme.mp3", "a/.hidden", "...", "a/.../b", "with space/x",
                             "Müzik/şarkı.mp3", "Музыка/трек.mp3", "del\x7f"})
        QTest::newRow(path) << QString::fromUtf8(path) << true;
    // The literal with \x1f is split because a hexadecimal escape takes in every hex digit that
    // follows, and the letter b is one.
    for (const char *path : {"/a", "a/", "a//b", "", "./a", "a/../b", ".", "..", "a/.", "a\\b", "C:a", "a\tb",
                             "a\x1f"
                             "b",
                             "a\nb"})
        QTest::newRow(path) << QString::fromUtf8(path) << false;
    // Built from a QString because a C string in the list above would end at the zero character
    // and test only "a".
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
}

void TestAssetManifest::relativePath()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    try {
        // An accepted path must come back unchanged, without any normalisation. If a path that
        // should be refused is returned, the check on the next line fails.
        QCOMPARE(DesktopAssetDownloader::relativePath(path), path);
        QVERIFY(accepted);
    } catch (const NetworkError &error) {
        QVERIFY(!accepted);
        QCOMPARE(error.kind(), NetworkError::Kind::BadUrl);
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAssetManifest)
#include "tst_assetmanifest.moc"
