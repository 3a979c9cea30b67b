// Draws the bundle's logo and application icon. Run by hand when the art changes; its outputs are
// committed so that every build ships the same pixels whatever fonts the build machine has.
//   morvane-art <resources directory>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor gold = QColor::fromRgbF(0.86f, 0.74f, 0.49f);

// The word MORVANE as a filled path, scaled to fill the rectangle with even margins.
QPainterPath wordmark(const QRectF &area)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setBold(true);
    font.setPixelSize(100);
    font.setLetterSpacing(QFont::PercentageSpacing, 112);
    QPainterPath path;
    path.addText(0, 0, font, QStringLiteral("MORVANE"));
    const QRectF bounds = path.boundingRect();
    const qreal scale = std::min(area.width() / bounds.width(), area.height() / bounds.height());
    QTransform transform;
    transform.translate(area.center().x(), area.center().y());
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

bool writeLogo(const QString &path)
{
    // 262 x 56 points at twice the density, so it stays crisp on high-density screens.
    QImage image(524, 112, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2.0);
    image.setDotsPerMeterX(5669);
    image.setDotsPerMeterY(5669);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(wordmark(QRectF(4, 8, 254, 40)), gold);
    painter.end();
    return image.save(path, "PNG");
}

bool writeIcon(const QString &path)
{
    QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(100, 100, 824, 824), 185, 185);
    QLinearGradient background(0, 100, 0, 924);
    background.setColorAt(0, QColor(38, 32, 44));
    background.setColorAt(1, QColor(14, 12, 18));
    painter.fillPath(tile, background);
    painter.setPen(QPen(gold, 12));
    painter.drawPath(tile);

    QFont font(QStringLiteral("DejaVu Serif"));
    font.setBold(true);
    font.setPixelSize(560);
    QPainterPath letter;
    letter.addText(0, 0, font, QStringLiteral("M"));
    const QRectF bounds = letter.boundingRect();
    painter.translate(512 - bounds.center().x(), 512 - bounds.center().y());
    painter.fillPath(letter, gold);
    painter.end();

    QImageWriter writer(path, "icns");
    return writer.write(image);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: morvane-art <resources directory>\n", stderr);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    if (!writeLogo(directory + QStringLiteral("/morvane-logo.png")) || !writeIcon(directory + QStringLiteral("/Morvane.icns"))) {
        std::fputs("morvane-art: could not write the images\n", stderr);
        return 1;
    }
    return 0;
}
