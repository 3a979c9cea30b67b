#include "ui/MfaPanel.h"

#include "model/LauncherModel.h"
#include "ui/EnrollmentView.h"
#include "ui/LauncherControls.h"
#include "ui/MfaSetupView.h"
#include "ui/MfaSwitchOffView.h"
#include "ui/RecoveryCodesView.h"

#include <QVBoxLayout>

MfaPanel::MfaPanel(LauncherModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(2, 2, 2, 2);
    m_column->addStretch(1);
}

MfaPanel::View MfaPanel::chooseView(const PlatformAccount &account) const
{
    if (!m_model.recoveryCodes().isEmpty())
        return View::recoveryCodes;
    if (m_model.enrollment())
        return View::enrollment;
    return account.mfaEnabled ? View::switchOff : View::setUp;
}

void MfaPanel::redraw(const PlatformAccount &account)
{
    const View view = chooseView(account);
    if (!m_content || view != m_view)
        build(view);
    switch (view) {
    case View::recoveryCodes:
        static_cast<RecoveryCodesView *>(m_content)->redraw();
        break;
    case View::enrollment:
        static_cast<EnrollmentView *>(m_content)->redraw();
        break;
    case View::setUp:
        static_cast<MfaSetupView *>(m_content)->redraw();
        break;
    case View::switchOff:
        static_cast<MfaSwitchOffView *>(m_content)->redraw();
        break;
    }
}

void MfaPanel::build(View view)
{
    if (m_content)
        LauncherControls::discard(m_content);
    m_view = view;
    switch (view) {
    case View::recoveryCodes:
        m_content = new RecoveryCodesView(m_model, this);
        break;
    case View::enrollment:
        m_content = new EnrollmentView(m_model, this);
        break;
    case View::setUp:
        m_content = new MfaSetupView(m_model, this);
        break;
    case View::switchOff:
        m_content = new MfaSwitchOffView(m_model, this);
        break;
    }
    m_column->insertWidget(0, m_content);
    m_content->show();
}
