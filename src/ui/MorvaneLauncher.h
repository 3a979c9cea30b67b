#pragma once

#include "ui/LauncherView.h"

#include <QWidget>

// The launcher's one window, titled "Morvane", sized to its content and not resizable by the player.
class MorvaneLauncher : public QWidget
{
    Q_OBJECT

public:
    explicit MorvaneLauncher(const LauncherViewSettings &settings = LauncherViewSettings::fromBuild(),
                             LauncherModel::ApiFactory apiFactory = LauncherModel::standardApiFactory(),
                             QWidget *parent = nullptr);

    LauncherView *view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    LauncherView *m_view;
};
