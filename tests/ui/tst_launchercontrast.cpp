// The contrast of every text of the window against what it is drawn on, from the window's colour table: at least
// 4.5:1 for text (none of the window's texts is large enough for the 3:1 of large text) and 3:1 for the focus ring
// against the colours beside it. Disabled controls are exempt, as they are from the contrast rule of WCAG 2.2.
#include "ui/LauncherColors.h"

#include <QColor>
#include <QTest>

#include <cmath>

namespace {

// A colour as the eye gets it: translucent layers composed, in order, over an opaque ground.
QColor composed(const QColor &ground, std::initializer_list<QColor> layers)
{
    double red = ground.redF(), green = ground.greenF(), blue = ground.blueF();
    for (const QColor &layer : layers) {
        const double alpha = layer.alphaF();
        red = layer.redF() * alpha + red * (1 - alpha);
        green = layer.greenF() * alpha + green * (1 - alpha);
        blue = layer.blueF() * alpha + blue * (1 - alpha);
    }
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

// Relative luminance of an sRGB colour, as WCAG defines it.
double luminance(const QColor &colour)
{
    const auto linear = [](double component) {
        return component <= 0.04045 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor &one, const QColor &other)
{
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

constexpr double textContrast = 4.5;
constexpr double focusRingContrast = 3.0;

// The grounds of the window: its gradient's two ends, and over each the card, a selector's track and the recovery
// codes' backing.
struct Ground
{
    const char *name;
    QColor colour;
};

QList<Ground> windowGrounds()
{
    return {{"window, top left", LauncherColors::backgroundStart},
            {"window, bottom right", LauncherColors::backgroundEnd}};
}

} // namespace

class TestLauncherContrast : public QObject
{
    Q_OBJECT

private slots:
    void textAgainstItsGround_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<double>("least");

        const QColor gold = LauncherColors::gold;
        const QColor track = LauncherColors::segmentTrack;
        for (const Ground &window : windowGrounds()) {
            const QColor card = composed(window.colour, {LauncherColors::cardFill});
            const auto row = [&](const char *what, const QColor &text, const QColor &ground, double least) {
                QTest::addRow("%s on %s", what, window.name) << text << ground << least;
            };
            const auto onWindow = [&](std::initializer_list<QColor> layers) { return composed(window.colour, layers); };
            const auto onCard = [&](std::initializer_list<QColor> layers) { return composed(card, layers); };

            // Header, language selector, status line and footer lie on the window's background.
            row("greeting, captions, status, version", onWindow({LauncherColors::secondaryLabel}), window.colour,
                textContrast);
            row("status after a failure", LauncherColors::failure, window.colour, textContrast);
            row("footer links", gold, window.colour, textContrast);
            QColor badge = gold;
            badge.setAlphaF(LauncherColors::badgeFillOpacity);
            row("development badge", gold, onWindow({badge}), textContrast);
            row("language segment", onWindow({track, LauncherColors::label}), onWindow({track}), textContrast);
            row("chosen segment", LauncherColors::primaryText, gold, textContrast);
            // The card's texts.
            row("account name and headings", onCard({LauncherColors::label}), card, textContrast);
            row("e-mail, field captions and hints", onCard({LauncherColors::secondaryLabel}), card, textContrast);
            row("two-step off", gold, card, textContrast);
            row("two-step on", LauncherColors::green, card, textContrast);
            row("picker segment", onCard({track, LauncherColors::label}), onCard({track}), textContrast);
            row("primary button", LauncherColors::primaryText, gold, textContrast);
            row("recovery codes", onCard({LauncherColors::codeBacking, LauncherColors::label}),
                onCard({LauncherColors::codeBacking}), textContrast);
            // The focus ring of a selector, between its track and what lies around it.
            row("focus ring inside a language selector", gold, onWindow({track}), focusRingContrast);
            row("focus ring around a language selector", gold, window.colour, focusRingContrast);
            row("focus ring inside a picker", gold, onCard({track}), focusRingContrast);
            row("focus ring around a picker", gold, card, focusRingContrast);
        }
    }

    void textAgainstItsGround()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, ground);
        QFETCH(double, least);
        QVERIFY2(text.alphaF() == 1 && ground.alphaF() == 1, "compose translucent colours over their ground first");
        const double ratio = contrast(text, ground);
        QVERIFY2(ratio >= least, qPrintable(QStringLiteral("%1:1, below %2:1").arg(ratio, 0, 'f', 2).arg(least)));
    }

    // The measure itself, on the pairs WCAG's own examples give.
    void contrastOfKnownPairs_data()
    {
        QTest::addColumn<QColor>("one");
        QTest::addColumn<QColor>("other");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(119, 119, 119) << QColor(119, 119, 119) << 1.0;
        QTest::newRow("#777 on white, just under 4.5") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("half white over black")
            << composed(Qt::black, {QColor::fromRgbF(1, 1, 1, 0.5f)}) << QColor(Qt::black) << 5.28;
    }

    void contrastOfKnownPairs()
    {
        QFETCH(QColor, one);
        QFETCH(QColor, other);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(contrast(one, other) - ratio) < 0.01, qPrintable(QString::number(contrast(one, other))));
    }
};

QTEST_GUILESS_MAIN(TestLauncherContrast)
#include "tst_launchercontrast.moc"
