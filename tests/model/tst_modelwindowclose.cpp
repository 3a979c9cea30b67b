// Closing the window while signed in: the application ends only after the platform has heard the sign-out,
// even though closing the last window would otherwise end it at once.
#include "ModelFixture.h"
#include "support/BundleLocation.h"
#include "ui/MorvaneLauncher.h"

#include <QApplication>
#include <QTimer>

class TestModelWindowClose : public QObject
{
    Q_OBJECT

private slots:
    void applicationWaitsForTheSignOut()
    {
        ModelFixture fixture;
        QVERIFY2(fixture.isValid(), qPrintable(fixture.error()));
        const std::unique_ptr<LauncherModel> observed = fixture.makeModel();
        LauncherModel &model = *observed;
        MorvaneLauncher window(model, {BundleLocation::applicationRoot(), true, {}, {}});
        window.show();
        QVERIFY(fixture.signIn(model));
        fixture.platform().answer("/api/logout", ScriptedAnswer::json(200, "{}"));

        // The platform's server answers on this thread: had the application ended with the window, the
        // sign-out request would never have reached it.
        QTimer::singleShot(0, &window, [&window] { window.close(); });
        bool deadlinePassed = false;
        QTimer::singleShot(ModelFixture::operationDeadline, qApp, [&deadlinePassed] {
            deadlinePassed = true;
            QCoreApplication::quit();
        });
        QApplication::exec();

        QVERIFY(!deadlinePassed);
        QVERIFY(!window.isVisible());
        QCOMPARE(fixture.requestTargets(), QList<QByteArray>{"/api/logout"});
        QVERIFY(!model.hasBackgroundLogout());
        QVERIFY(!model.account());
    }
};

QTEST_MAIN(TestModelWindowClose)
#include "tst_modelwindowclose.moc"
