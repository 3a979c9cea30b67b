#include "ui/MfaSetupView.h"

#include "ui/LauncherControls.h"
#include "ui/ModelBinding.h"
#include "ui/UiTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MfaSetupView::MfaSetupView(LauncherModel &model, bool on, QWidget *parent) : QWidget(parent), m_model(model), m_on(on)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_explanation = LauncherControls::label(TextStyle::caption, LauncherControls::Tone::secondary, this);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    m_password = LauncherControls::input(UiTexts::currentPassword,
                                         bind(model, &LauncherModel::mfaPassword, &LauncherModel::setMfaPassword), true,
                                         QStringLiteral("mfa-password"), this);
    column->addWidget(m_password);
    if (on) {
        m_code = LauncherControls::input(UiTexts::verificationOrRecoveryCode,
                                         bind(model, &LauncherModel::mfaCode, &LauncherModel::setMfaCode), false,
                                         QStringLiteral("mfa-disable-code"), this);
        column->addWidget(m_code);
        m_submit = LauncherControls::button(
            QStringLiteral("disable-mfa"), [this] { m_model.disableMFA(); }, this);
    } else {
        m_submit = LauncherControls::button(
            QStringLiteral("setup-mfa"), [this] { m_model.setupMFA(); }, this);
    }
    column->addWidget(m_submit, 0, Qt::AlignLeft);
    for (LabelledField *field : {m_password, m_code}) {
        if (field)
            field->setReturnButton(m_submit);
    }
}

void MfaSetupView::redraw()
{
    const Translate t = [this](const QString &source) { return m_model.t(source); };
    LauncherControls::setText(m_explanation, t(m_on ? UiTexts::mfaProtected : UiTexts::mfaInvitation));
    m_password->redraw(t);
    if (m_code)
        m_code->redraw(t);
    m_submit->setText(t(m_on ? UiTexts::disableMfa : UiTexts::setupMfa));
    // Emptiness is that of the text as typed: a space counts as filled.
    const bool filled = !m_model.mfaPassword().isEmpty() && (!m_on || !m_model.mfaCode().isEmpty());
    m_submit->setEnabled(filled);
}
