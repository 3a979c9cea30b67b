#pragma once

#include <QWidget>

class LauncherModel;
class QVBoxLayout;
struct PlatformAccount;

// The two-step verification tab: the recovery codes when there are any, else the enrollment in progress,
// else the set-up or switch-off form, chosen again at each redraw.
class MfaPanel : public QWidget
{
    Q_OBJECT

public:
    explicit MfaPanel(LauncherModel &model, QWidget *parent = nullptr);

    void redraw(const PlatformAccount &account);

private:
    enum class View { recoveryCodes, enrollment, setUp, switchOff };

    View chooseView(const PlatformAccount &account) const;
    void build(View view);

    LauncherModel &m_model;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    View m_view = View::setUp;
};
