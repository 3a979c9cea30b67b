#pragma once

#include <QWidget>

#include <memory>

class EnrollmentView;
class LauncherModel;
class MfaSetupView;
class MfaSwitchOffView;
class QVBoxLayout;
class RecoveryCodesView;
struct PlatformAccount;

// The two-step verification tab: the recovery codes when there are any, else the enrollment in progress,
// else the set-up or switch-off form, chosen again at each redraw. Each view is built when first shown and kept
// aside while another one shows.
class MfaPanel : public QWidget
{
    Q_OBJECT

public:
    explicit MfaPanel(LauncherModel &model, QWidget *parent = nullptr);
    ~MfaPanel() override;

    void redraw(const PlatformAccount &account);

    // The recovery codes' copy button while they are shown, else null.
    QWidget *copyCodesButton() const;

private:
    // Puts view in the panel in place of the one shown; answers view.
    template <typename View> View *showView(std::unique_ptr<View> &view);

    LauncherModel &m_model;
    QVBoxLayout *m_column;
    QWidget *m_shown = nullptr;
    std::unique_ptr<RecoveryCodesView> m_recoveryCodes;
    std::unique_ptr<EnrollmentView> m_enrollment;
    std::unique_ptr<MfaSetupView> m_setup;
    std::unique_ptr<MfaSwitchOffView> m_switchOff;
};
