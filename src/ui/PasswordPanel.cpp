/*
 * Builds the password change form and adds or removes its code field as the account's two-step
 * state changes. The fields write into the model through their bindings, and the button calls
 * changePassword(), which takes no arguments. redraw() first settles whether the code field
 * belongs in the column, then refreshes the texts and the button's state.
 */
#include "ui/PasswordPanel.h"

#include "ui/LauncherControls.h"
#include "ui/ModelBinding.h"
#include "ui/UiTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PasswordPanel::PasswordPanel(LauncherModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(2, 2, 2, 2);
    m_column->setSpacing(10);

    m_current = LauncherControls::input(
        UiTexts::currentPassword, bind(model, &LauncherModel::currentPassword, &LauncherModel::setCurrentPassword),
        true, QStringLiteral("current-password"), this);
    m_column->addWidget(m_current);

    auto *pair = new QHBoxLayout;
    pair->setSpacing(10);
    m_new = LauncherControls::input(UiTexts::newPassword,
                                    bind(model, &LauncherModel::newPassword, &LauncherModel::setNewPassword), true,
                                    QStringLiteral("new-password"), this);
    m_confirmation = LauncherControls::input(
        UiTexts::newPasswordConfirmation,
        bind(model, &LauncherModel::newPasswordConfirmation, &LauncherModel::setNewPasswordConfirmation), true,
        QStringLiteral("new-password-confirmation"), this);
    // Equal stretch factors share the row's width evenly between the new password and its
    // confirmation.
    pair->addWidget(m_new, 1);
    pair->addWidget(m_confirmation, 1);
    m_column->addLayout(pair);

    m_hint = LauncherControls::label(TextStyle::caption2, LauncherControls::Tone::secondary, this);
    m_hint->setWordWrap(true);
    m_column->addWidget(m_hint);

    m_change = LauncherControls::button(
        QStringLiteral("change-password"), [this] { m_model.changePassword(); }, this);
    m_column->addWidget(m_change, 0, Qt::AlignLeft);
    // Takes up the spare height, so that the form stays at the top of a taller panel.
    m_column->addStretch(1);
    for (LabelledField *field : {m_current, m_new, m_confirmation})
        field->setReturnButton(m_change);
}

// The code field is deleted while the panel that may hold it still exists, which lets it go.
PasswordPanel::~PasswordPanel() = default;

void PasswordPanel::redraw(const PlatformAccount &account)
{
    // The parent tells whether the field is in use: m_code may exist but be set aside, and it then
    // has to be put back rather than built again.
    const bool codeShown = m_code && m_code->parentWidget() == this;
    if (account.mfaEnabled && !codeShown) {
        if (!m_code) {
            m_code.reset(LauncherControls::input(
                UiTexts::optionalCode, bind(m_model, &LauncherModel::passwordCode, &LauncherModel::setPasswordCode),
                false, QStringLiteral("password-code"), this));
            // Done only when the field is built; the link is not made again when a field that was
            // set aside returns.
            m_code->setReturnButton(m_change);
        } else {
            m_code->setParent(this);
        }
        // The position is looked up from the hint. With the hint at index 2, the field goes in at
        // 3 and moves the button to 4.
        m_column->insertWidget(m_column->indexOf(m_hint) + 1, m_code.get());
        // Qt hides a widget when its parent is changed, and a child added to a visible parent does
        // not appear at once by itself.
        m_code->show();
    } else if (!account.mfaEnabled && codeShown) {
        LauncherControls::setAside(m_code.get());
    }

    const Translate t = [this](const QString &source) { return m_model.t(source); };
    for (LabelledField *field : {m_current, m_new, m_confirmation})
        field->redraw(t);
    // m_code cannot be null here: with two-step verification on, the field was either in place
    // already or built or put back above. A field set aside is skipped and gets its texts when it
    // returns.
    if (account.mfaEnabled)
        m_code->redraw(t);
    LauncherControls::setText(m_hint, t(UiTexts::passwordHint));
    m_change->setText(t(UiTexts::changePassword));
    m_change->setEnabled(m_model.canChangePassword());
}
