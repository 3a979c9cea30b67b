// The status line during a game data download, against the scripted platform and content host: the determinate
// indicator and the byte caption while a download runs, the indeterminate indicator otherwise, and the model's
// byte members empty once the operation has ended.
#include "AssetFixture.h"
#include "ModelFixture.h"
#include "WindowFixture.h"
#include "locale/LauncherLocale.h"
#include "ui/BusyIndicator.h"
#include "ui/DownloadCaption.h"
#include "ui/DownloadIndicator.h"
#include "ui/MorvaneLauncher.h"
#include "ui/UiTexts.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QRegularExpression>

using namespace AssetFixture;

namespace {

// One look at the status row, taken after each redraw.
struct RowState
{
    bool busy = false;
    bool downloading = false; // the model holds byte progress
    bool indeterminate = false;
    bool determinate = false;
    bool caption = false;
};

} // namespace

class TestDownloadCaption : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_data;
    QByteArray m_object = content(3 * mib + 11, 'd');

    ScriptedServer &platform() { return m_fixture->platform(); }

    // A launch whose one file is the object; the content host sends stallAfter bytes of it and then nothing (all
    // of it when negative). The game session opens; the desktop configuration is not scripted, so a launch that
    // gets that far fails after its download.
    void scriptLaunch(qint64 stallAfter)
    {
        // The version of the language pack the fixture's platform client has.
        const QJsonObject manifest = manifestJson(
            DesktopAssetManifest(QStringLiteral("tr"), QStringLiteral("7"), QStringLiteral("native-controls"), mib,
                                 {describe(QStringLiteral("tiledata.mul"), m_object)}));
        platform().answer("/local/mobile-assets?locale=tr",
                          ScriptedAnswer::json(200, QJsonDocument(manifest).toJson(QJsonDocument::Compact)));
        platform().answer("/api/play", ScriptedAnswer::json(200, R"({"id":"game-42"})"));
        platform().answer("/api/logout", ScriptedAnswer::json(200, "{}"));
        ScriptedAnswer object;
        object.body = m_object;
        if (stallAfter >= 0) {
            object.cut = ScriptedAnswer::Cut::Stall;
            object.cutAfterBytes = stallAfter;
        }
        m_fixture->network().cdn().answer(objectTarget(m_object), object);
    }

    // A signed-in window whose status row is looked at after every redraw.
    std::unique_ptr<MorvaneLauncher> signedInWindow(QList<RowState> &states)
    {
        auto window =
            std::make_unique<TestWindow>(WindowFixture::settings(), m_fixture->settings, m_fixture->factory());
        LauncherModel &model = window->view()->model();
        model.setLocale(QStringLiteral("tr"));
        window->show();
        auto *indeterminate = window->findChild<BusyIndicator *>(QStringLiteral("launcher-activity"));
        auto *determinate = window->findChild<DownloadIndicator *>(QStringLiteral("launcher-download-indicator"));
        auto *caption = window->findChild<QLabel *>(QStringLiteral("launcher-download-bytes"));
        if (!indeterminate || !determinate || !caption)
            return nullptr;
        // Connected after the view's own redraw, so it sees the row as drawn.
        connect(&model, &LauncherModel::changed, window.get(), [&states, &model, indeterminate, determinate, caption] {
            states.append({model.busy(), model.downloadBytes().has_value(), indeterminate->isVisible(),
                           determinate->isVisible(), caption->isVisible()});
        });
        if (!m_fixture->signIn(model))
            return nullptr;
        return window;
    }

    static void verifyRowFollowsTheModel(const QList<RowState> &states)
    {
        for (const RowState &state : states) {
            QCOMPARE(state.indeterminate, state.busy && !state.downloading);
            QCOMPARE(state.determinate, state.downloading);
            QCOMPARE(state.caption, state.downloading);
        }
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<ModelFixture>();
        QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
        m_fixture->packVersions = [](const QString &) { return std::optional<QString>(QStringLiteral("7")); };
    }

    void init()
    {
        m_fixture->network().reset();
        m_data = std::make_unique<QTemporaryDir>();
        m_fixture->settings.dataDirectory = m_data->path();
    }

    void cleanupTestCase() { m_fixture.reset(); }

    void captionText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<std::optional<qint64>>("rate");
        QTest::addColumn<QString>("caption");
        QTest::newRow("en") << "en" << std::optional<qint64>(2 * mib + mib / 10) << "1.5 MB / 3.0 MB · 2.1 MB/s";
        QTest::newRow("tr") << "tr" << std::optional<qint64>(2 * mib + mib / 10) << "1,5 MB / 3,0 MB · 2,1 MB/s";
        QTest::newRow("ru") << "ru" << std::optional<qint64>(512) << "1,5 МБ / 3,0 МБ · 512 байты/с";
        QTest::newRow("speed not known yet") << "tr" << std::optional<qint64>() << "1,5 MB / 3,0 MB";
    }

    void captionText()
    {
        QFETCH(QString, locale);
        QFETCH(std::optional<qint64>, rate);
        QFETCH(QString, caption);
        const DownloadBytes bytes{1572864, 3 * mib, 1572864, 3 * mib - 1572864};
        // The per-second suffix comes from the language packs, as the rest of the window's texts.
        const QString perSecond = LauncherLocale::text(UiTexts::perSecond, locale);
        QCOMPARE(DownloadCaption::captionText(bytes, rate, QLocale(locale), perSecond), caption);
    }

    // A download that stalls part way: the determinate indicator and the caption while it runs, then nothing of
    // them once the window's closing has cancelled it.
    void determinateWhileADownloadRuns()
    {
        QList<RowState> states;
        auto window = signedInWindow(states);
        QVERIFY(window);
        LauncherModel &model = window->view()->model();
        auto *determinate = window->findChild<DownloadIndicator *>(QStringLiteral("launcher-download-indicator"));
        auto *caption = window->findChild<QLabel *>(QStringLiteral("launcher-download-bytes"));
        auto *status = window->findChild<QLabel *>(QStringLiteral("launcher-status"));
        const QSize windowSize = window->size();
        const int rowHeight = status->parentWidget()->height();

        const qint64 stallAfter = mib + 4096;
        scriptLaunch(stallAfter);
        model.launch();
        QVERIFY(QTest::qWaitFor([&] { return model.downloadBytes() && model.downloadBytes()->written == stallAfter; },
                                20000));
        // The speed shows once the reports span enough time, and is re-reckoned while nothing arrives.
        QVERIFY(QTest::qWaitFor([&] { return caption->text().contains(QStringLiteral("/s")); }, 5000));
        QVERIFY(model.busy());
        QVERIFY(determinate->isVisible() && caption->isVisible());
        QVERIFY(!window->findChild<BusyIndicator *>(QStringLiteral("launcher-activity"))->isVisible());
        QCOMPARE(determinate->fraction(), double(stallAfter) / double(m_object.size()));
        // Turkish groups thousands with a dot: a speed just under a megabyte reads "1.018,1 kB/s".
        const QRegularExpression shape(
            QStringLiteral("^1,0 MB / 3,0 MB · [0-9]{1,3}(\\.[0-9]{3})*(,[0-9]+)? (bayt|kB|KB|MB)/s$"));
        QVERIFY2(shape.match(caption->text()).hasMatch(), qPrintable(caption->text()));
        QCOMPARE(status->text(), QStringLiteral("Oyun dosyaları hazırlanıyor… 1/1 · tiledata.mul"));
        QVERIFY(status->geometry().bottom() < caption->geometry().top());
        QVERIFY(caption->geometry().bottom() < rowHeight);
        QCOMPARE(window->size(), windowSize);
        QCOMPARE(status->parentWidget()->height(), rowHeight);
        QVERIFY(QDir().mkpath(MORVANE_UI_RENDER_DIR));
        QVERIFY(window->view()->grab().toImage().save(MORVANE_UI_RENDER_DIR "/window-tr-downloading.png"));

        // The progress follows a change of language while it is shown.
        model.setLocale(QStringLiteral("en"));
        const QString working =
            LauncherLocale::text(QStringLiteral("Oyun dosyaları hazırlanıyor…"), QStringLiteral("en"));
        QVERIFY2(!working.startsWith(QStringLiteral("Oyun")), "the English pack is not loaded");
        QCOMPARE(status->text(), working + QStringLiteral(" 1/1 · tiledata.mul"));

        model.shutdown();
        QVERIFY(QTest::qWaitFor([&] { return !model.busy(); }, 20000));
        QVERIFY(!model.downloadBytes());
        QVERIFY(!model.downloadRate());
        QVERIFY(!determinate->isVisible() && !caption->isVisible());
        QVERIFY(states.size() > 4);
        verifyRowFollowsTheModel(states);
    }

    // A whole download, and a file already in place: bytes only for the download, rising to its length, and
    // none left in the model when the operation has ended.
    void bytesOnlyForADownloadAndNoneAfterwards_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("downloaded") << false;
        QTest::newRow("already in place") << true;
    }

    void bytesOnlyForADownloadAndNoneAfterwards()
    {
        QFETCH(bool, inPlace);
        QList<RowState> states;
        auto window = signedInWindow(states);
        QVERIFY(window);
        LauncherModel &model = window->view()->model();
        if (inPlace)
            QVERIFY(write(m_data->filePath(QStringLiteral("Assets/tr/tiledata.mul")), m_object));
        QList<qint64> written;
        connect(&model, &LauncherModel::changed, this, [&] {
            if (model.downloadBytes() && (written.isEmpty() || written.last() != model.downloadBytes()->written))
                written.append(model.downloadBytes()->written);
        });

        scriptLaunch(-1);
        model.launch();
        QVERIFY(ModelFixture::waitIdle(model));
        // The desktop configuration was not scripted: the operation failed after the game data step.
        QVERIFY(model.failed());
        QCOMPARE(read(m_data->filePath(QStringLiteral("Assets/tr/tiledata.mul"))), m_object);
        QVERIFY(!model.downloadBytes());
        QVERIFY(!model.downloadRate());
        if (inPlace) {
            QVERIFY(written.isEmpty());
        } else {
            QVERIFY(!written.isEmpty());
            QVERIFY(std::is_sorted(written.begin(), written.end()));
            QCOMPARE(written.last(), m_object.size());
        }
        // The indeterminate indicator showed while busy without a download, never with one.
        QVERIFY(std::any_of(states.begin(), states.end(), [](const RowState &s) { return s.indeterminate; }));
        verifyRowFollowsTheModel(states);
    }
};

QTEST_MAIN(TestDownloadCaption)
#include "tst_downloadcaption.moc"
