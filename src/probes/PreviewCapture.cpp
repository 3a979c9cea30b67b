#include "probes/PreviewCapture.h"

#include "locale/LauncherLocale.h"
#include "model/LauncherModel.h"
#include "probes/PreviewFixtures.h"
#include "probes/ProbeError.h"
#include "probes/ProbeOutput.h"
#include "support/BundleLocation.h"
#include "support/FileSystemError.h"
#include "support/FileWriteError.h"
#include "support/InfoPlist.h"
#include "support/TaskSupport.h"
#include "ui/LauncherView.h"
#include "ui/SegmentedControl.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace PreviewCapture {
namespace {

using namespace std::chrono_literals;

const QString windowTitle = QStringLiteral("Morvane");
const QString selectorId = QStringLiteral("display-language");
const QString iconFile = QStringLiteral("Morvane.icns");

// Long enough for the window to show the state the fixtures set.
constexpr auto settleTime = 700ms;

// The probe's texts are English: it reports to the scripts that check a build, not to a player.
const QString bundledImagesMissing = QStringLiteral("Bundled Morvane logo or app icon is missing.");
const QString windowNotVisible = QStringLiteral("Launcher window not visible.");
const QString selectorWrong = QStringLiteral("Visible language selector is missing or has the wrong selection.");
const QString previewUnavailable = QStringLiteral("Launcher preview unavailable.");
const QString encodingFailed = QStringLiteral("Launcher preview encoding failed.");
const QString sessionCreated = QStringLiteral("UI preview created an authenticated session or game.");

// The selector's contract, independent of how the catalogue is spelled in the code under check.
const QStringList selectorLabels{QStringLiteral("English"), QStringLiteral("Türkçe"), QStringLiteral("Русский")};
const QStringList selectorCodes{QStringLiteral("en"), QStringLiteral("tr"), QStringLiteral("ru")};

void checkBundledImages(const QImage &logo, const QString &root)
{
    const auto infoPlist = InfoPlist::read(BundleLocation::infoPlistPath(root));
    const QImage icon = QImageReader(BundleLocation::resourcesDirectory(root) + QLatin1Char('/') + iconFile).read();
    if (logo.isNull() || InfoPlist::text(infoPlist, QStringLiteral("CFBundleIconFile")) != iconFile || icon.isNull())
        throw ProbeError(bundledImagesMissing);
}

// The first visible top-level window titled "Morvane", in the order the application lists its windows.
QWidget *launcherWindow()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->title() != windowTitle || !window->isVisible())
            continue;
        for (QWidget *widget : widgets) {
            if (widget->windowHandle() == window)
                return widget;
        }
        break;
    }
    throw ProbeError(windowNotVisible);
}

void settle(QWidget *content)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (content->layout())
        content->layout()->activate();
    content->repaint();
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !QImageWriter(&buffer, format).write(image))
        throw ProbeError(encodingFailed);
    return bytes;
}

// The content over the window's background colour, as PNG bytes.
QByteArray renderedPng(QWidget *content)
{
    const QPixmap drawing = content->grab();
    if (drawing.isNull())
        throw ProbeError(previewUnavailable);
    QImage image(drawing.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(drawing.devicePixelRatio());
    const QColor background = content->palette().color(QPalette::Window).toRgb();
    image.fill(background.isValid() ? background : QColor(Qt::white));
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1);
        painter.drawPixmap(QRectF(content->rect()), drawing, QRectF(drawing.rect()));
    }
    return encoded(image, "png");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemError(FileSystemError::Operation::Create, path);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileWriteError(path);
}

QByteArray report(const QString &language, const QString &screen, const QSize &size)
{
    // QJsonObject keeps its keys sorted, so the compact form is the report's exact bytes.
    const QJsonObject members{
        {QStringLiteral("gameStarted"), false},  {QStringLiteral("height"), size.height()},
        {QStringLiteral("iconLoaded"), true},    {QStringLiteral("language"), language},
        {QStringLiteral("logoLoaded"), true},    {QStringLiteral("screen"), screen},
        {QStringLiteral("width"), size.width()},
    };
    return QJsonDocument(members).toJson(QJsonDocument::Compact);
}

} // namespace

SegmentedControl *languageControl(QWidget *view)
{
    return qobject_cast<SegmentedControl *>(view->findChild<QWidget *>(selectorId));
}

bool showsLanguage(QWidget *content, const QString &locale)
{
    SegmentedControl *control = languageControl(content);
    if (!control)
        return false;
    for (QWidget *widget = control; widget; widget = widget->parentWidget()) {
        if (widget->isHidden())
            return false;
    }
    for (int index = 0; index < selectorLabels.size(); ++index) {
        if (control->label(index) != selectorLabels[index])
            return false;
    }
    const auto position = selectorCodes.indexOf(locale);
    return position >= 0 && control->selectedIndex() == position;
}

void start(LauncherView *view, const PreviewRequest &request, const QString &bundleRoot)
{
    // Started from the event loop: the window is being shown right now, possibly before the loop runs.
    QTimer::singleShot(0, view, [view = QPointer<LauncherView>(view), request, bundleRoot] {
        PreviewCapture::run(view, request, bundleRoot);
    });
}

QCoro::Task<> run(QPointer<LauncherView> view, PreviewRequest request, QString bundleRoot)
{
    const QString &screen = request.screen;
    // Nobody awaits this task and QCoro would drop its exception: every failure ends in the failure line.
    try {
        if (LauncherLocale::names().contains(request.language))
            view->model().setLocale(request.language);
        PreviewFixtures::prepare(view->model(), screen);
        checkBundledImages(view->logo(), bundleRoot);

        co_await TaskSupport::sleepFor(settleTime, {});
        QWidget *const window = launcherWindow();
        if (!view || !window->isAncestorOf(view)) // the window was closed while the probe waited
            throw ProbeError(windowNotVisible);
        // The whole content, also where a screen too low for it has the window scroll it.
        QWidget *content = view;
        const LauncherModel &model = view->model();
        settle(content);
        if (!showsLanguage(content, model.locale()))
            throw ProbeError(selectorWrong);
        writeFile(request.imagePath, renderedPng(content));
        if (model.api() || model.game() || model.running())
            throw ProbeError(sessionCreated);
        writeFile(request.imagePath + QStringLiteral(".json"), report(model.locale(), screen, content->size()));

        ProbeOutput::writeLine(stdout, QStringLiteral("Launcher UI rendered: ") + model.locale() +
                                           QStringLiteral(" / ") + screen);
        QCoreApplication::quit();
    } catch (...) {
        ProbeOutput::writeLine(stderr, ProbeOutput::describe(std::current_exception()));
        QCoreApplication::exit(1);
    }
}

} // namespace PreviewCapture
