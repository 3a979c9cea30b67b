#pragma once

#include "model/AuthenticationMode.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <memory>

class LabelledField;
class LauncherModel;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SegmentedControl;

// The card while nobody is signed in: the mode picker, the sign-in or registration form and its submit
// button. Each mode's form is built when first shown and kept aside while the other one shows, so the rows of a
// form are in the window only in the mode that shows them.
class AuthenticationPanel : public QWidget
{
    Q_OBJECT

public:
    AuthenticationPanel(LauncherModel &model, const QColor &gold, QWidget *parent = nullptr);
    ~AuthenticationPanel() override;

    void redraw();

    // Presses the submit button when it is enabled; answers whether it did.
    bool pressSubmit();

private:
    // One mode's rows and the texts the redraw translates.
    struct Form
    {
        std::unique_ptr<QWidget> page;
        QList<LabelledField *> fields;
        QList<std::pair<QLabel *, QString>> hints;
    };

    Form &form(AuthenticationMode mode);
    void build(Form &form, AuthenticationMode mode);

    LauncherModel &m_model;
    SegmentedControl *m_mode;
    QScrollArea *m_area;
    Form m_signIn;
    Form m_register;
    QPushButton *m_submit;
};
