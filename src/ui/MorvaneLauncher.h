#pragma once

#include "ui/LauncherView.h"

#include <QWidget>

class QScrollArea;
class QScrollBar;

// The launcher's one window, titled "Morvane", as wide as its content and as tall as its content or the screen,
// whichever is less; the player cannot resize it. On a screen too low for the content (a small screen or a large
// scale factor) the content scrolls under a slim bar over its right margin, and the keyboard's focus is always
// scrolled into view.
class MorvaneLauncher : public QWidget
{
    Q_OBJECT

public:
    // The window observes model, which must outlive it.
    MorvaneLauncher(LauncherModel &model, const LauncherViewSettings &settings, QWidget *parent = nullptr);

    LauncherView *view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sizes the window to its content within the height its screen offers.
    void fitToScreen();
    void followScreen();

    LauncherView *m_view;
    QScrollArea *m_scroll;
    QScrollBar *m_scrollBar;
    QMetaObject::Connection m_screenConnection;
};
