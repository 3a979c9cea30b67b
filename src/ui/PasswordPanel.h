#pragma once

#include <QWidget>

class LabelledField;
class LauncherModel;
class QLabel;
class QPushButton;
class QVBoxLayout;
struct PlatformAccount;

// The password tab of the security area. The code field exists only while two-step verification is on.
class PasswordPanel : public QWidget
{
    Q_OBJECT

public:
    explicit PasswordPanel(LauncherModel &model, QWidget *parent = nullptr);

    void redraw(const PlatformAccount &account);

private:
    LauncherModel &m_model;
    QVBoxLayout *m_column;
    LabelledField *m_current;
    LabelledField *m_new;
    LabelledField *m_confirmation;
    QLabel *m_hint;
    LabelledField *m_code = nullptr;
    QPushButton *m_change;
};
