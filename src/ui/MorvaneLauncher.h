#pragma once

#include "ui/LauncherView.h"

#include <QWidget>

// The launcher's one window, titled "Morvane", sized to its content and not resizable by the player.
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

private:
    LauncherView *m_view;
};
