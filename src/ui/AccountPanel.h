#pragma once

#include "model/SecurityTab.h"

#include <QColor>
#include <QWidget>

#include <memory>

class ElidedLabel;
class LauncherModel;
class MfaPanel;
class MfaStatusLabel;
class PasswordPanel;
class QLabel;
class QPushButton;
class QScrollArea;
class SegmentedControl;

// The card while an account is signed in: the account's name and address, sign-out, the game button, the
// two-step status and the security area with its two tabs. Each tab's panel is built when first shown and kept
// aside while the other one shows.
class AccountPanel : public QWidget
{
    Q_OBJECT

public:
    AccountPanel(LauncherModel &model, const QColor &gold, QWidget *parent = nullptr);
    ~AccountPanel() override;

    void redraw();

    // Where the keyboard goes in this panel: the recovery codes' copy button while they are shown; else, just
    // after sign-in, the game button, the player's next step; else the first field. May be disabled for now.
    QWidget *focusTarget(bool signedInNow);

private:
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
    std::unique_ptr<PasswordPanel> m_password;
    std::unique_ptr<MfaPanel> m_mfa;
};
