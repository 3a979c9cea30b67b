#include "ui/AccountPanel.h"

#include "model/LauncherModel.h"
#include "ui/ElidedLabel.h"
#include "ui/FocusChain.h"
#include "ui/LauncherColors.h"
#include "ui/LauncherControls.h"
#include "ui/MfaPanel.h"
#include "ui/MfaStatusLabel.h"
#include "ui/PasswordPanel.h"
#include "ui/SegmentedControl.h"
#include "ui/UiTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

AccountPanel::AccountPanel(LauncherModel &model, const QColor &gold, QWidget *parent)
    : QWidget(parent), m_model(model), m_gold(gold)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *accountRow = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    m_name =
        LauncherControls::label(LauncherTypography::font(TextStyle::title2, QFont::Bold), LauncherColors::label, this);
    m_name->setObjectName(QStringLiteral("account-name"));
    names->addWidget(m_name);
    m_email = new ElidedLabel(this);
    m_email->setFont(LauncherTypography::font(TextStyle::caption));
    LauncherControls::setColour(m_email, LauncherColors::secondaryLabel);
    names->addWidget(m_email);
    accountRow->addLayout(names, 1);
    m_signOut = LauncherControls::button(
        QStringLiteral("sign-out"), [this] { m_model.signOut(); }, this);
    accountRow->addWidget(m_signOut, 0, Qt::AlignTop);
    column->addLayout(accountRow);

    m_game = LauncherControls::primary(
        gold, [this] { m_model.startOrStop(); }, this);
    column->addWidget(m_game);

    auto *heading = new QHBoxLayout;
    m_heading = LauncherControls::label(LauncherTypography::font(TextStyle::subheadline, QFont::DemiBold),
                                        LauncherColors::label, this);
    heading->addWidget(m_heading);
    heading->addStretch(1);
    m_mfaStatus = new MfaStatusLabel(this);
    heading->addWidget(m_mfaStatus);
    column->addLayout(heading);

    m_tab = new SegmentedControl({rawValue(SecurityTab::Password), rawValue(SecurityTab::MFA)}, this);
    m_tab->setObjectName(QStringLiteral("security-tab"));
    connect(m_tab, &SegmentedControl::selectionChanged, this, [this](int index) {
        if (const auto tab = securityTabFromRaw(m_tab->tag(index)))
            m_model.setSecurityTab(*tab);
    });
    column->addWidget(m_tab);

    m_security = LauncherControls::scrollArea(this);
    column->addWidget(m_security, 1);
}

// The tab panels are deleted while the area that may hold one of them still exists, which lets it go.
AccountPanel::~AccountPanel() = default;

QWidget *AccountPanel::focusTarget(bool signedInNow)
{
    if (m_mfa && m_security->widget() == m_mfa.get()) {
        if (QWidget *copy = m_mfa->copyCodesButton())
            return copy;
    }
    if (signedInNow)
        return m_game;
    return FocusChain::firstField(this);
}

void AccountPanel::redraw()
{
    const auto &account = m_model.account();
    if (!account)
        return;
    const Translate t = [this](const QString &source) { return m_model.t(source); };
    const bool busy = m_model.busy();
    const bool running = m_model.running();

    LauncherControls::setText(m_name, account->username);
    m_email->setText(account->email);
    m_signOut->setText(t(UiTexts::signOut));
    m_signOut->setEnabled(!busy && !running);
    if (running)
        LauncherControls::setButtonState(m_game, t(UiTexts::stopGame), QStringLiteral("stop-game"), false);
    else
        LauncherControls::setButtonState(m_game, t(UiTexts::startGame), QStringLiteral("launch-game"), busy);

    LauncherControls::setText(m_heading, t(UiTexts::accountSettings));
    if (account->mfaEnabled)
        m_mfaStatus->setStatus(true, t(UiTexts::mfaOn), LauncherColors::green);
    else
        m_mfaStatus->setStatus(false, t(UiTexts::mfaOff), m_gold);

    const SecurityTab tab = m_model.securityTab();
    m_tab->setLabels({t(UiTexts::changePassword), t(UiTexts::twoStepVerification)});
    LauncherControls::setAccessibleName(m_tab, t(UiTexts::accountSettings));
    m_tab->setSelectedIndex(m_tab->indexOfTag(rawValue(tab)));

    switch (tab) {
    case SecurityTab::Password:
        if (!m_password)
            m_password = std::make_unique<PasswordPanel>(m_model);
        LauncherControls::showScrolledPage(m_security, m_password.get());
        m_password->redraw(*account);
        break;
    case SecurityTab::MFA:
        if (!m_mfa)
            m_mfa = std::make_unique<MfaPanel>(m_model);
        LauncherControls::showScrolledPage(m_security, m_mfa.get());
        m_mfa->redraw(*account);
        break;
    }
    m_security->setEnabled(!busy && !running);
}
