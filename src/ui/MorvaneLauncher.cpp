#include "ui/MorvaneLauncher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int scrollBarWidth = 8;
// Room kept above and below a widget that the focus scrolls into view, so that its caption shows with it.
constexpr int focusMargin = 24;

} // namespace

MorvaneLauncher::MorvaneLauncher(LauncherModel &model, const LauncherViewSettings &settings, QWidget *parent)
    : QWidget(parent), m_view(new LauncherView(model, settings, this)), m_scroll(new QScrollArea(this)),
      m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    setWindowTitle(QStringLiteral("Morvane"));
    setObjectName(QStringLiteral("launcher-window"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll);

    m_scroll->setObjectName(QStringLiteral("launcher-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The area's own bars would take width from the content; the window's bar lies over the content's margin.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_view);

    m_scrollBar->setObjectName(QStringLiteral("launcher-scroll-bar"));
    m_scrollBar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; min-height: 24px;"
        " margin: 0 1px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    m_scrollBar->hide();
    QScrollBar *const inner = m_scroll->verticalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, m_scrollBar, [this, inner](int minimum, int maximum) {
        m_scrollBar->setRange(minimum, maximum);
        m_scrollBar->setPageStep(inner->pageStep());
        m_scrollBar->setSingleStep(inner->singleStep());
        m_scrollBar->setVisible(maximum > minimum);
    });
    connect(inner, &QScrollBar::valueChanged, m_scrollBar, &QScrollBar::setValue);
    connect(m_scrollBar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    // Tab, a panel that takes the focus and the player's clicks all end in a focus change.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_view->isAncestorOf(now))
            m_scroll->ensureWidgetVisible(now, 0, focusMargin);
    });

    // A change of the content's height (a language with longer texts) sizes the window again.
    m_view->installEventFilter(this);

    // The player starts by typing the user name, as in any sign-in window.
    if (QWidget *first = m_view->findChild<QWidget *>(QStringLiteral("login-identity")))
        first->setFocus();
    fitToScreen();
}

void MorvaneLauncher::fitToScreen()
{
    // The content is as wide as it is fixed and as high as its layout asks; the area scrolls it, never squeezes it.
    const QSize content(m_view->minimumWidth(), m_view->sizeHint().height());
    m_view->setMinimumHeight(content.height());
    int height = content.height();
    if (const QScreen *shown = screen()) {
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        height = std::min(height, shown->availableGeometry().height() - frame.top() - frame.bottom());
    }
    const QSize size(content.width(), std::max(height, 1));
    if (minimumSize() != size || maximumSize() != size)
        setFixedSize(size);
}

bool MorvaneLauncher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::LayoutRequest)
        fitToScreen();
    return QWidget::eventFilter(watched, event);
}

void MorvaneLauncher::followScreen()
{
    disconnect(m_screenConnection);
    if (QScreen *shown = screen())
        m_screenConnection = connect(shown, &QScreen::availableGeometryChanged, this, &MorvaneLauncher::fitToScreen);
}

void MorvaneLauncher::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QWindow *handle = windowHandle()) {
        connect(handle, &QWindow::screenChanged, this, &MorvaneLauncher::followScreen, Qt::UniqueConnection);
        connect(handle, &QWindow::screenChanged, this, &MorvaneLauncher::fitToScreen, Qt::UniqueConnection);
    }
    followScreen();
    fitToScreen();
}

void MorvaneLauncher::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The window manager's frame is known once it has placed the window.
    fitToScreen();
}

void MorvaneLauncher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scrollBar->setGeometry(width() - scrollBarWidth, 0, scrollBarWidth, height());
    m_scrollBar->raise();
}

void MorvaneLauncher::closeEvent(QCloseEvent *event)
{
    LauncherModel &model = m_view->model();
    m_view->windowClosed();
    if (model.hasBackgroundLogout()) {
        // The web session is being signed out: the application stays until that request has ended (it has its
        // own time-out), so that the session does not outlive the window on the server.
        QApplication::setQuitOnLastWindowClosed(false);
        // Not a unique connection: Qt refuses those for a static function, and a second quit is harmless.
        connect(&model, &LauncherModel::backgroundLogoutsEnded, qApp, &QCoreApplication::quit);
    }
    event->accept();
}

void MorvaneLauncher::keyPressEvent(QKeyEvent *event)
{
    // With no focused widget the key comes to the window itself.
    if (LauncherView::isDefaultButtonKey(*event) && m_view->pressDefaultButton())
        return;
    QWidget::keyPressEvent(event);
}
