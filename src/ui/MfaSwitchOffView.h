#pragma once

#include <QWidget>

class LabelledField;
class LauncherModel;
class QLabel;
class QPushButton;

// Switching two-step verification off with the account password and a code from the app or a recovery code.
class MfaSwitchOffView : public QWidget
{
    Q_OBJECT

public:
    explicit MfaSwitchOffView(LauncherModel &model, QWidget *parent = nullptr);

    void redraw();

private:
    LauncherModel &m_model;
    QLabel *m_explanation;
    LabelledField *m_password;
    LabelledField *m_code;
    QPushButton *m_submit;
};
