// Redraw benchmark: what the window does for one keystroke in a field and for a change that redraws the whole
// window (the display language), on the offscreen platform.
//
//     bench_redraw [KEYSTROKES] [LANGUAGE_CHANGES]
//
// Prints the mean time of one keystroke in the sign-in form's user name field and of one change of the display
// language. Run it under callgrind to count the work per keystroke (bench/redraw.sh does both and prints the calls
// of the focus chain's walk and of the fields' redraw per keystroke).
#include "model/LauncherModel.h"
#include "model/MemoryPreferences.h"
#include "support/BundleLocation.h"
#include "ui/LauncherAppearance.h"
#include "ui/MorvaneLauncher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace {

const QString bundleRoot = QStringLiteral(MORVANE_BUNDLE_DIR);

LauncherViewSettings viewSettings()
{
    LauncherViewSettings settings;
    settings.bundleRoot = bundleRoot;
    settings.isDevelopment = true;
    return settings;
}

int count(int argc, char **argv, int index, int fallback)
{
    return index < argc ? std::atoi(argv[index]) : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keystrokes = count(argc, argv, 1, 2000);
    const int languageChanges = count(argc, argv, 2, 200);

    LauncherAppearance::install(BundleLocation::resourcesDirectory(bundleRoot));
    MemoryPreferences preferences;
    LauncherModel model(LauncherSettings(), preferences, [](const QString &) { return nullptr; });
    MorvaneLauncher window(model, viewSettings());
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fputs("The window never became active.\n", stderr);
        return 1;
    }
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("login-identity"));
    if (!field) {
        std::fputs("No user name field.\n", stderr);
        return 1;
    }
    field->setFocus();

    QElapsedTimer timer;
    timer.start();
    for (int key = 0; key < keystrokes; ++key) {
        // A field of at most 20 letters, as a player types it: letters, and now and then the whole text removed.
        if (key % 20 == 19)
            field->clear();
        else
            QTest::keyClick(field, char('a' + key % 26));
    }
    const double keystrokeMicroseconds = double(timer.nsecsElapsed()) / 1e3 / keystrokes;

    const QStringList languages{QStringLiteral("en"), QStringLiteral("tr")};
    timer.restart();
    for (int change = 0; change < languageChanges; ++change)
        model.setLocale(languages.at(change % 2));
    const double languageMicroseconds = double(timer.nsecsElapsed()) / 1e3 / languageChanges;

    std::printf("widgets in the window's content (what one walk of the focus chain looks at): %lld\n",
                static_cast<long long>(window.view()->findChildren<QWidget *>().size()));
    std::printf("keystroke in a field: %.1f us (mean of %d)\n", keystrokeMicroseconds, keystrokes);
    std::printf("display language change (whole window): %.1f us (mean of %d)\n", languageMicroseconds,
                languageChanges);
    return 0;
}
