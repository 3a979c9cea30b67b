/*
 * Builds a one-field password form that starts two-step set-up. Typed text goes through the
 * binding into the model's mfaPassword, and the button then calls setupMFA() with no arguments.
 * The translated texts and the button's enabled state come from redraw(), which therefore has to
 * run before the form is shown and after each change of the model.
 */
#include "ui/MfaSetupView.h"

#include "ui/LauncherControls.h"
#include "ui/ModelBinding.h"
#include "ui/UiTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MfaSetupView::MfaSetupView(LauncherModel &model, QWidget *parent) : QWidget(parent), m_model(model)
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
    m_submit = LauncherControls::button(
        QStringLiteral("setup-mfa"), [this] { m_model.setupMFA(); }, this);
    column->addWidget(m_submit, 0, Qt::AlignLeft);
    m_password->setReturnButton(m_submit);
}

void MfaSetupView::redraw()
{
    const Translate t = [this](const QString &source) { return m_model.t(source); };
    LauncherControls::setText(m_explanation, t(UiTexts::mfaInvitation));
    m_password->redraw(t);
    m_submit->setText(t(UiTexts::setupMfa));
    // Asked of the model only here, so a change in the answer reaches the button at the next
    // redraw.
    m_submit->setEnabled(m_model.canSetupMFA());
}
