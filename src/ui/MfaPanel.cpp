/*
 * Shows one of four views, chosen afresh from the model and the account at each redraw. A view is
 * built when first needed, then kept by its owning pointer while another one shows.
 */
#include "ui/MfaPanel.h"

#include "model/LauncherModel.h"
#include "ui/EnrollmentView.h"
#include "ui/LauncherControls.h"
#include "ui/MfaSetupView.h"
#include "ui/MfaSwitchOffView.h"
#include "ui/RecoveryCodesView.h"

#include <QPushButton>
#include <QVBoxLayout>

MfaPanel::MfaPanel(LauncherModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(2, 2, 2, 2);
    m_column->addStretch(1);
}

// The views are deleted while the panel that holds one of them still exists, which lets it go.
MfaPanel::~MfaPanel() = default;

template <typename View> View *MfaPanel::showView(std::unique_ptr<View> &view)
{
    // The second test matters before anything is shown: two null pointers compare equal, and null
    // would be returned instead of a new view.
    if (m_shown == view.get() && view)
        return view.get();
    if (m_shown)
        LauncherControls::setAside(m_shown);
    // setAside() took the parent away and hid the view, hence the new parent here and show()
    // below.
    if (view)
        view->setParent(this);
    else
        view = std::make_unique<View>(m_model, this);
    m_shown = view.get();
    m_column->insertWidget(0, m_shown);
    m_shown->show();
    return view.get();
}

QWidget *MfaPanel::copyCodesButton() const
{
    return m_recoveryCodes && m_shown == m_recoveryCodes.get() ? m_recoveryCodes->copyButton() : nullptr;
}

void MfaPanel::redraw(const PlatformAccount &account)
{
    // Pending recovery codes outrank an enrollment, and both outrank the account's flag.
    if (!m_model.recoveryCodes().isEmpty())
        showView(m_recoveryCodes)->redraw();
    else if (m_model.enrollment())
        showView(m_enrollment)->redraw();
    else if (account.mfaEnabled)
        showView(m_switchOff)->redraw();
    else
        showView(m_setup)->redraw();
}
