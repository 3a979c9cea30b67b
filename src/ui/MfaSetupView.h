#pragma once

#include <QWidget>

class LabelledField;
class LauncherModel;
class QLabel;
class QPushButton;

// Starting two-step verification with the account password, or switching it off with the password and a code.
class MfaSetupView : public QWidget
{
    Q_OBJECT

public:
    // on: two-step verification is on, so the view switches it off.
    MfaSetupView(LauncherModel &model, bool on, QWidget *parent = nullptr);

    void redraw();

private:
    LauncherModel &m_model;
    const bool m_on;
    QLabel *m_explanation;
    LabelledField *m_password;
    LabelledField *m_code = nullptr;
    QPushButton *m_submit;
};
