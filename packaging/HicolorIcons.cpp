// Draws the desktop's icon at the hicolor theme's sizes from the bundle's icon, at build time, so the two
// never disagree.
//   morvane-hicolor-icons <icon file> <output folder> <icon name> <size>...
// writes <output folder>/<size>x<size>/apps/<icon name>.png for each size.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>

#include <cstdio>

namespace {

// An icon file may hold several images; the largest scales down best.
QImage largestImage(const QString &path)
{
    QImageReader reader(path);
    QImage largest;
    do {
        const QImage image = reader.read();
        if (image.width() > largest.width())
            largest = image;
    } while (reader.jumpToNextImage());
    return largest;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5) {
        std::fputs("usage: morvane-hicolor-icons <icon file> <output folder> <icon name> <size>...\n", stderr);
        return 2;
    }
    const QImage source = largestImage(arguments.at(1));
    if (source.isNull()) {
        std::fprintf(stderr, "morvane-hicolor-icons: cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    for (const QString &sizeText : arguments.mid(4)) {
        bool isNumber = false;
        const int size = sizeText.toInt(&isNumber);
        if (!isNumber || size <= 0 || size > source.width()) {
            std::fprintf(stderr, "morvane-hicolor-icons: no icon of size %s from a %d-pixel image\n",
                         qPrintable(sizeText), source.width());
            return 1;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(2)).arg(size);
        const QString path = folder + u'/' + arguments.at(3) + QStringLiteral(".png");
        const QImage icon = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder) || !icon.save(path, "PNG")) {
            std::fprintf(stderr, "morvane-hicolor-icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
