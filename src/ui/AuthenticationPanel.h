#pragma once

#include "model/AuthenticationMode.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class LabelledField;
class LauncherModel;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SegmentedControl;

// The card while nobody is signed in: the mode picker, the sign-in or registration form and its submit
// button. The form's rows exist only in the mode that shows them.
class AuthenticationPanel : public QWidget
{
    Q_OBJECT

public:
    AuthenticationPanel(LauncherModel &model, const QColor &gold, QWidget *parent = nullptr);

    void redraw();

    // Presses the submit button when it is enabled; answers whether it did.
    bool pressSubmit();

private:
    void buildForm(AuthenticationMode mode);
    void addField(LabelledField *field);
    void addHint(const QString &text);

    LauncherModel &m_model;
    SegmentedControl *m_mode;
    QVBoxLayout *m_form;
    LabelledField *m_password;
    QList<QWidget *> m_modeRows;
    QList<LabelledField *> m_fields;
    QList<std::pair<QLabel *, QString>> m_hints;
    QPushButton *m_submit;
    // The mode whose rows the form holds.
    std::optional<AuthenticationMode> m_formMode;
};
