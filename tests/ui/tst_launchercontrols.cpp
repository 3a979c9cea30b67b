// The shared building blocks of the window: segmented control, primary button style, labelled field, footer, and
// the reading of its pictures.
#include "NearColour.h"
#include "OpenedAddresses.h"
#include "ui/FooterLink.h"
#include "ui/LabelledField.h"
#include "ui/LauncherAppearance.h"
#include "ui/LauncherColors.h"
#include "ui/LauncherControls.h"
#include "ui/LauncherFooter.h"
#include "ui/PngImage.h"
#include "ui/SegmentedControl.h"

#include <QDesktopServices>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The button's fill, sampled beside its label and inside its rounded corners.
QColor fillOf(QPushButton *button)
{
    // grab() paints the button in its present state, so the sample shows whether it is enabled or
    // held down at the moment of the call.
    return button->grab().toImage().pixelColor(6, button->height() / 2);
}

// What a translucent fill looks like over the window behind the button.
QColor over(const QColor &fill, QWidget *window)
{
    // The corner pixel stands for the backdrop, so nothing may be drawn over the window's plain
    // background there.
    const QColor backdrop = window->grab().toImage().pixelColor(1, 1);
    // Source-over blending for one channel: a fill of 200 at alpha 0.8 over a backdrop of 100
    // gives 160 + 20 = 180. Rounding instead of cutting off keeps the result within half a step of
    // the exact value.
    const auto blend = [&](int top, int bottom) {
        return int(std::lround(top * fill.alphaF() + bottom * (1 - fill.alphaF())));
    };
    // Built from three channels, the colour is opaque, like the pixel it is compared with.
    return QColor(blend(fill.red(), backdrop.red()), blend(fill.green(), backdrop.green()),
                  blend(fill.blue(), backdrop.blue()));
}

} // namespace

// Each test builds its own widgets; what they share is the appearance installed once at the start.
// Colours are checked on grabbed pixels, behaviour through simulated clicks and keys.
class TestLauncherControls : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other tests, which need the bundle's typeface. The macro has to be a string
    // literal, because it is joined to the path at compile time.
    void initTestCase() { LauncherAppearance::install(QStringLiteral(MORVANE_BUNDLE_DIR "/Contents/Resources")); }

    void typefaceComesFromTheBundle()
    {
        // Checked first, so that a missing file is told apart from a font that is there but was
        // not loaded.
        QVERIFY(QFile::exists(QStringLiteral(MORVANE_BUNDLE_DIR "/Contents/Resources/Fonts/Inter-Regular.otf")));
        const QFont headline = LauncherTypography::font(TextStyle::headline);
        // QFontInfo names the font that was really matched. QFont itself would repeat the
        // requested family even when a fallback is drawn.
        QCOMPARE(QFontInfo(headline).family(), QStringLiteral("Inter"));
        QCOMPARE(QFontInfo(headline).pixelSize(), 13);
        QCOMPARE(headline.weight(), QFont::DemiBold);
    }

    // Every kind of PNG Qt writes decodes to the pixels Qt's own reader gives, translucent ones included.
    void pngImageReadsWhatQtReads_data()
    {
        QTest::addColumn<QImage::Format>("format");
        // The image format decides which colour type Qt writes into the file: with alpha, without
        // alpha, with a palette, or grey.
        QTest::newRow("translucent") << QImage::Format_ARGB32;
        QTest::newRow("opaque") << QImage::Format_RGB32;
        QTest::newRow("palette") << QImage::Format_Indexed8;
        QTest::newRow("grey") << QImage::Format_Grayscale8;
    }

    void pngImageReadsWhatQtReads()
    {
        QFETCH(QImage::Format, format);
        // At this size red ends at 36 * 7 = 252, green at 10 * 23 = 230, and alpha falls from 255
        // to 75. Blue can reach 360 and is therefore wrapped.
        QImage drawn(37, 11, QImage::Format_ARGB32);
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                drawn.setPixelColor(x, y, QColor(x * 7, y * 23, (x * y) % 256, 255 - x * 5));
        }
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        // The conversion may drop alpha or reduce colours, so the expected picture below is read
        // back from the file and not taken from the drawn one.
        QVERIFY(drawn.convertToFormat(format).save(path, "PNG"));

        const QImage read = PngImage::read(path);
        QCOMPARE(read.format(), QImage::Format_ARGB32);
        // Qt's reader picks a format to suit the file. Images of different formats do not compare
        // equal here, hence the conversion.
        QCOMPARE(read, QImage(path).convertToFormat(QImage::Format_ARGB32));
    }

    void pngImageIsNullForWhatIsNoPicture()
    {
        const QTemporaryDir dir;
        QFile text(dir.filePath(QStringLiteral("notes.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture\n");
        // Closing writes out the buffered text; before that the reader could meet an empty file.
        text.close();
        // A file name ending in png does not help: the content decides. A missing file gives the
        // same null image.
        QVERIFY(PngImage::read(text.fileName()).isNull());
        QVERIFY(PngImage::read(dir.filePath(QStringLiteral("missing.png"))).isNull());
    }

    void segmentedControlSignalsOnlyThePlayersChange()
    {
        SegmentedControl control({"en", "tr", "ru"});
        control.setLabels({"English", "Türkçe", "Русский"});
        // No layout sizes the control here, and segmentRect() needs a real width to place the
        // clicks.
        control.resize(300, control.sizeHint().height());
        control.setSelectedIndex(1);
        QSignalSpy chosen(&control, &SegmentedControl::selectionChanged);

        QCOMPARE(control.count(), 3);
        QCOMPARE(control.label(2), QStringLiteral("Русский"));
        QCOMPARE(control.tag(2), QStringLiteral("ru"));
        QCOMPARE(control.indexOfTag("tr"), 1);
        QCOMPARE(chosen.count(), 0); // the redraw's own selection is not a choice

        QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(1).center());
        QCOMPARE(chosen.count(), 0); // choosing the chosen segment changes nothing
        QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(2).center());
        QCOMPARE(chosen.count(), 1);
        // The signal carries the index of the new segment.
        QCOMPARE(chosen.at(0).at(0).toInt(), 2);
        QCOMPARE(control.selectedIndex(), 2);

        QTest::keyClick(&control, Qt::Key_Left);
        QCOMPARE(control.selectedIndex(), 1);
        QTest::keyClick(&control, Qt::Key_Left);
        QTest::keyClick(&control, Qt::Key_Left); // stops at the first segment
        QCOMPARE(control.selectedIndex(), 0);
        // One signal from the click on segment 2 and two from the keys, to 1 and to 0. The third
        // key press meets the edge and sends none.
        QCOMPARE(chosen.count(), 3);

        // While disabled, the control must leave both the selection and the signal count as they
        // were.
        control.setEnabled(false);
        QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(2).center());
        QCOMPARE(control.selectedIndex(), 0);
        QCOMPARE(chosen.count(), 3);
    }

    void segmentedControlKeepsItsCountWhenLabelsChange()
    {
        // The tags fix the number of segments. Too few labels leave the rest empty, and a surplus
        // one, here "c", is ignored.
        SegmentedControl control({"signIn", "register"});
        control.setLabels({"Giriş yap"});
        QCOMPARE(control.count(), 2);
        QCOMPARE(control.label(1), QString());
        control.setLabels({"a", "b", "c"});
        QCOMPARE(control.count(), 2);
        QCOMPARE(control.label(1), QStringLiteral("b"));
    }

    void primaryButtonIsDrawnDisabledInsideADisabledContainer()
    {
        QWidget container;
        auto *layout = new QVBoxLayout(&container);
        int pressed = 0;
        // The handler counts real activations, so a click that a disabled button swallows shows as
        // an unchanged number.
        QPushButton *button = LauncherControls::primary(
            LauncherColors::gold, [&] { ++pressed; }, &container);
        layout->addWidget(button);
        LauncherControls::setButtonState(button, "Giriş yap", "sign-in", false);
        container.resize(300, 80);
        container.show();
        QCOMPARE(button->objectName(), QStringLiteral("sign-in"));

        QVERIFY2(near(fillOf(button), LauncherColors::gold), qPrintable(fillOf(button).name(QColor::HexArgb)));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(pressed, 1);

        // Qt passes the disabled state down to the children, so the button changes although its
        // own state was not touched.
        container.setEnabled(false);
        QVERIFY(!button->isEnabled());
        // Blended after the container was disabled, because the backdrop is grabbed at this moment
        // and may look different in that state.
        const QColor disabledFill = over(LauncherColors::primaryFillDisabled, &container);
        QVERIFY2(near(fillOf(button), disabledFill), qPrintable(fillOf(button).name(QColor::HexArgb)));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(pressed, 1);

        container.setEnabled(true);
        // With the container enabled again, the last argument alone must bring back the disabled
        // fill.
        LauncherControls::setButtonState(button, "Giriş yap", "sign-in", true);
        QVERIFY(near(fillOf(button), disabledFill));
    }

    void primaryButtonIsDimmedWhilePressed()
    {
        QWidget container;
        auto *layout = new QVBoxLayout(&container);
        QPushButton *button = LauncherControls::primary(
            LauncherColors::gold, [] {}, &container);
        layout->addWidget(button);
        LauncherControls::setButtonState(button, "Oyunu başlat", "launch-game", false);
        container.show();
        // Holds the button in its pressed look without a click, so that it can be grabbed.
        button->setDown(true);
        QColor translucentGold = LauncherColors::gold;
        // At 0.8 a fifth of the backdrop shows through, which is why the expected colour is
        // blended first.
        translucentGold.setAlphaF(0.8f);
        QVERIFY2(near(fillOf(button), over(translucentGold, &container)),
                 qPrintable(fillOf(button).name(QColor::HexArgb)));
    }

    void fieldWritesEveryKeystrokeAndKeepsTheCursor()
    {
        QString member;
        int writes = 0;
        // The field reads and writes the variable through two callbacks that hold references, so
        // the variable and the counter are declared before it and outlive it.
        LabelledField field("Kullanıcı adı",
                            {[&] { return member; },
                             [&](const QString &text) {
                                 member = text;
                                 ++writes;
                             }},
                            true, "register-username");
        // The brackets show that a text went through the translator and was not used as it stood.
        const auto translate = [](const QString &source) { return QStringLiteral("[") + source + "]"; };
        field.redraw(translate);
        QLineEdit *edit = field.findChild<QLineEdit *>("register-username");
        QVERIFY(edit);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(edit->accessibleName(), QStringLiteral("[Kullanıcı adı]"));

        QTest::keyClicks(edit, "abc");
        QCOMPARE(member, QStringLiteral("abc"));
        QCOMPARE(writes, 3);
        // Away from the end on purpose: setting the same text again would move the cursor behind
        // the last character.
        edit->setCursorPosition(1);
        field.redraw(translate);
        QCOMPARE(edit->cursorPosition(), 1);
        QCOMPARE(writes, 3); // a redraw does not write back

        // Emptied behind the field's back: the redraw has to take the new value over without
        // calling the writer.
        member = QString();
        field.redraw(translate);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(writes, 3);
    }

    void versionLine_data()
    {
        QTest::addColumn<QVariant>("shortVersion");
        QTest::addColumn<QVariant>("buildNumber");
        QTest::addColumn<QString>("expected");
        // An invalid variant means that the key is left out of the property list altogether.
        QTest::newRow("both") << QVariant("1.4") << QVariant("87") << "Morvane Desktop 1.4 (87)";
        QTest::newRow("neither") << QVariant() << QVariant() << "Morvane Desktop dev (dev)";
        // A number is treated like a missing entry: the integer 87 gives "dev", the text "87"
        // gives "87".
        QTest::newRow("build number not text")
            << QVariant("1.4") << QVariant(qint64(87)) << "Morvane Desktop 1.4 (dev)";
    }

    void versionLine()
    {
        QFETCH(QVariant, shortVersion);
        QFETCH(QVariant, buildNumber);
        QFETCH(QString, expected);
        QHash<QString, QVariant> plist;
        if (shortVersion.isValid())
            plist.insert("CFBundleShortVersionString", shortVersion);
        if (buildNumber.isValid())
            plist.insert("CFBundleVersion", buildNumber);
        QCOMPARE(LauncherFooter::versionLine(plist), expected);
    }

    void footerLinksOpenTheirAddresses()
    {
        OpenedAddresses catcher;
        // From here on https addresses go to the catcher's slot, found by its name, instead of to
        // a browser. The handler holds for the whole process and is removed before the catcher
        // goes.
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        // Three different hosts, so that a mixed-up link shows in the list of opened addresses.
        const SocialLinks links{QUrl("https://x.test/a"), QUrl("https://insta.test/b"), QUrl("https://chat.test/c")};
        LauncherFooter footer(links, "Morvane Desktop 1.4 (87)");
        struct Expectation
        {
            const char *id;
            const char *label;
            const char *toolTip;
        };
        // The last tool tip is the host of its address; the other two are a handle that does not
        // occur in theirs.
        const Expectation expectations[] = {{"social-twitter", "X / Twitter", "@daduzedadu"},
                                            {"social-instagram", "Instagram", "@daduzedadu"},
                                            {"social-discord", "Discord", "chat.test"}};
        for (const Expectation &expectation : expectations) {
            auto *link = footer.findChild<FooterLink *>(expectation.id);
            QVERIFY(link);
            QCOMPARE(link->text(), QString::fromUtf8(expectation.label));
            QCOMPARE(link->toolTip(), QString::fromUtf8(expectation.toolTip));
            QTest::mouseClick(link, Qt::LeftButton);
        }
        QDesktopServices::unsetUrlHandler("https");
        // Comparing whole lists proves that each click opened its own address once, in the order
        // of the clicks.
        QCOMPARE(catcher.opened, (QList<QUrl>{links.twitter, links.instagram, links.discord}));
    }
};

QTEST_MAIN(TestLauncherControls)
#include "tst_launchercontrols.moc"
