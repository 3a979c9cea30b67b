/*
 * Builds the form that turns two-step verification off: a password field, a code field and one
 * button. Both fields write into the model through their bindings, and the button calls
 * disableMFA(), which takes no arguments. The constructor sets up the widgets once; redraw() then
 * supplies the translated texts and asks the model whether the button may be pressed.
 */
#include "ui/MfaSwitchOffView.h"

#include "ui/LauncherControls.h"
#include "ui/ModelBinding.h"
#include "ui/UiTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MfaSwitchOffView::MfaSwitchOffView(LauncherModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_explanation = LauncherControls::label(TextStyle::caption, LauncherControls::Tone::secondary, this);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    // Bound to the same mfaPassword member as the field in MfaSetupView, so both forms edit one
    // value in the model.
    m_password = LauncherControls::input(UiTexts::currentPassword,
                                         bind(model, &LauncherModel::mfaPassword, &LauncherModel::setMfaPassword), true,
                                         QStringLiteral("mfa-password"), this);
    column->addWidget(m_password);
    m_code = LauncherControls::input(UiTexts::verificationOrRecoveryCode,
                                     bind(model, &LauncherModel::mfaCode, &LauncherModel::setMfaCode), false,
                                     QStringLiteral("mfa-disable-code"), this);
    column->addWidget(m_code);
    m_submit = LauncherControls::button(
        QStringLiteral("disable-mfa"), [this] { m_model.disableMFA(); }, this);
    column->addWidget(m_submit, 0, Qt::AlignLeft);
    // Both fields share the one button, which has to exist before it can be handed to them.
    m_password->setReturnButton(m_submit);
    m_code->setReturnButton(m_submit);
}

void MfaSwitchOffView::redraw()
{
    const Translate t = [this](const QString &source) { return m_model.t(source); };
    LauncherControls::setText(m_explanation, t(UiTexts::mfaProtected));
    m_password->redraw(t);
    m_code->redraw(t);
    m_submit->setText(t(UiTexts::disableMfa));
    // The form does not judge the two entries itself; the model's answer alone decides, and it is
    // read again at each redraw.
    m_submit->setEnabled(m_model.canDisableMFA());
}
