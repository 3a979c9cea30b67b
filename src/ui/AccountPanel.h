#pragma once

#include "model/SecurityTab.h"

#include <QColor>
#include <QWidget>

#include <optional>

class ElidedLabel;
class LauncherModel;
class MfaStatusLabel;
class QLabel;
class QPushButton;
class QScrollArea;
class SegmentedControl;

// The card while an account is signed in: the account's name and address, sign-out, the game button, the
// two-step status and the security area with its two tabs.
class AccountPanel : public QWidget
{
    Q_OBJECT

public:
    AccountPanel(LauncherModel &model, const QColor &gold, QWidget *parent = nullptr);

    void redraw();

private:
    void showTab(SecurityTab tab);

    LauncherModel &m_model;
    const QColor m_gold;
    QLabel *m_name;
    ElidedLabel *m_email;
    QPushButton *m_signOut;
    QPushButton *m_game;
    QLabel *m_heading;
    MfaStatusLabel *m_mfaStatus;
    SegmentedControl *m_tab;
    QScrollArea *m_security;
    // The tab whose panel the area holds.
    std::optional<SecurityTab> m_tabShown;
};
