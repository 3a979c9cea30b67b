#pragma once

#include <QWidget>

#include <memory>

class LabelledField;
class LauncherModel;
class QLabel;
class QPushButton;
class QVBoxLayout;
struct PlatformAccount;

// The password tab of the security area. The code field is in it only while two-step verification is on; it is
// built the first time and kept aside while two-step verification is off.
class PasswordPanel : public QWidget
{
    Q_OBJECT

public:
    explicit PasswordPanel(LauncherModel &model, QWidget *parent = nullptr);
    ~PasswordPanel() override;

    void redraw(const PlatformAccount &account);

private:
    LauncherModel &m_model;
    QVBoxLayout *m_column;
    LabelledField *m_current;
    LabelledField *m_new;
    LabelledField *m_confirmation;
    QLabel *m_hint;
    std::unique_ptr<LabelledField> m_code;
    QPushButton *m_change;
};
