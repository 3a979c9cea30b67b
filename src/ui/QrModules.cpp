#include "ui/QrModules.h"

#include <QPainter>

#include <numeric>

namespace QrModules {
namespace {

// The sizes QR codes come in: versions 1 to 40.
constexpr int smallestCode = 21;
constexpr int largestCode = 177;

bool isDark(const QImage &grey, int x, int y)
{
    return grey.constScanLine(y)[x] < 128;
}

// The greatest common divisor of the lengths of all runs of one colour along the rows and the columns of the
// box: the width of a module, since every run is a whole number of modules and some run is exactly one.
int moduleWidth(const QImage &grey, const QRect &box)
{
    int width = 0;
    const auto runs = [&](int lines, int length, auto dark) {
        for (int line = 0; line < lines; ++line) {
            int run = 1;
            for (int step = 1; step <= length; ++step) {
                if (step < length && dark(line, step) == dark(line, step - 1)) {
                    ++run;
                    continue;
                }
                width = std::gcd(width, run);
                run = 1;
            }
        }
    };
    runs(box.height(), box.width(),
         [&](int line, int step) { return isDark(grey, box.left() + step, box.top() + line); });
    runs(box.width(), box.height(),
         [&](int line, int step) { return isDark(grey, box.left() + line, box.top() + step); });
    return width;
}

} // namespace

QImage read(const QImage &picture)
{
    if (picture.isNull())
        return {};
    // Transparent pixels count as the white they are drawn on.
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    }
    const QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);

    QRect box;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            if (isDark(grey, x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    if (box.isEmpty() || box.width() != box.height())
        return {};
    const int module = moduleWidth(grey, box);
    if (module <= 0 || box.width() % module != 0)
        return {};
    const int count = box.width() / module;
    if (count < smallestCode || count > largestCode || (count - smallestCode) % 4 != 0)
        return {};

    const int side = count + 2 * quietZone;
    QImage modules(side, side, QImage::Format_Grayscale8);
    modules.fill(255);
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < count; ++column) {
            const int x = box.left() + column * module + module / 2;
            const int y = box.top() + row * module + module / 2;
            if (isDark(grey, x, y))
                modules.scanLine(row + quietZone)[column + quietZone] = 0;
        }
    }
    return modules;
}

} // namespace QrModules
