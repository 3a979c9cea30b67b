// The one QR renderer: its geometry, and what it refuses to draw.
#include "support/QrCodeImage.h"

#include <QTest>

namespace {

constexpr int quietZone = 4;

// Whether every pixel of the square block of the given module is value.
bool moduleIs(const QImage &image, int moduleX, int moduleY, int modulePixels, int value)
{
    for (int y = moduleY * modulePixels; y < (moduleY + 1) * modulePixels; ++y) {
        for (int x = moduleX * modulePixels; x < (moduleX + 1) * modulePixels; ++x) {
            if (qGray(image.pixel(x, y)) != value)
                return false;
        }
    }
    return true;
}

} // namespace

class TestQrCodeImage : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("modulePixels");
        QTest::newRow("enrollment address, five pixels")
            << QByteArray("otpauth://totp/Morvane:preview?secret=QXRT7NVBMW3KLZSA&issuer=Morvane") << 5;
        QTest::newRow("short text, eight pixels") << QByteArray("x") << 8;
        QTest::newRow("one pixel") << QByteArray("0123456789") << 1;
    }

    void geometry()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, modulePixels);
        const QImage image = QrCodeImage::render(data, modulePixels);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), image.height());
        QCOMPARE(image.width() % modulePixels, 0);
        const int side = image.width() / modulePixels;
        const int modules = side - 2 * quietZone;
        // Versions 1 to 40: 21 modules and four more per version.
        QVERIFY2(modules >= 21 && modules <= 177 && (modules - 21) % 4 == 0, qPrintable(QString::number(modules)));
        for (int i = 0; i < side; ++i) {
            for (int border = 0; border < quietZone; ++border) {
                QVERIFY(moduleIs(image, i, border, modulePixels, 255));
                QVERIFY(moduleIs(image, i, side - 1 - border, modulePixels, 255));
                QVERIFY(moduleIs(image, border, i, modulePixels, 255));
                QVERIFY(moduleIs(image, side - 1 - border, i, modulePixels, 255));
            }
        }
        // The finder pattern's dark corner, top left, just inside the quiet zone, and its light ring inside it.
        QVERIFY(moduleIs(image, quietZone, quietZone, modulePixels, 0));
        QVERIFY(moduleIs(image, quietZone + 1, quietZone + 1, modulePixels, 255));
        QVERIFY(moduleIs(image, quietZone + 3, quietZone + 3, modulePixels, 0));
    }

    void nothingToDraw_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("modulePixels");
        QTest::newRow("no pixels per module") << QByteArray("x") << 0;
        QTest::newRow("negative size") << QByteArray("x") << -2;
        QTest::newRow("more than a code holds") << QByteArray(4000, 'x') << 4;
    }

    void nothingToDraw()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, modulePixels);
        QVERIFY(QrCodeImage::render(data, modulePixels).isNull());
    }
};

QTEST_GUILESS_MAIN(TestQrCodeImage)
#include "tst_qrcodeimage.moc"
