#include "ui/MorvaneLauncher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

MorvaneLauncher::MorvaneLauncher(LauncherModel &model, const LauncherViewSettings &settings, QWidget *parent)
    : QWidget(parent), m_view(new LauncherView(model, settings, this))
{
    setWindowTitle(QStringLiteral("Morvane"));
    setObjectName(QStringLiteral("launcher-window"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window follows its content's size and the player cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_view);
    // The player starts by typing the user name, as in any sign-in window.
    if (QWidget *first = m_view->findChild<QWidget *>(QStringLiteral("login-identity")))
        first->setFocus();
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
