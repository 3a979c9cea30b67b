/*
 * Declares a form whose constructor creates the widgets once and whose redraw() only refreshes
 * them.
 */
#pragma once

#include <QWidget>

class LabelledField;
class LauncherModel;
class QLabel;
class QPushButton;

// Starting two-step verification with the account password.
class MfaSetupView : public QWidget
{
    Q_OBJECT

public:
    explicit MfaSetupView(LauncherModel &model, QWidget *parent = nullptr);

    void redraw();

private:
    // Held by reference, so the model must outlive the view.
    LauncherModel &m_model;
    QLabel *m_explanation;
    LabelledField *m_password;
    QPushButton *m_submit;
};
