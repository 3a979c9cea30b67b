#pragma once

#include <QByteArray>
#include <QWidget>

#include <optional>

class LabelledField;
class LauncherModel;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QrCodeView;
class SetupKeyText;

// A started enrollment: the QR code (when its bytes decode as an image) beside the setup key, the code from
// the authenticator app, and the buttons to switch two-step verification on or to give up.
class EnrollmentView : public QWidget
{
    Q_OBJECT

public:
    explicit EnrollmentView(LauncherModel &model, QWidget *parent = nullptr);

    void redraw();

private:
    void showQrCode(const QByteArray &bytes);

    LauncherModel &m_model;
    QLabel *m_instruction;
    QHBoxLayout *m_codeRow;
    QrCodeView *m_qrCode = nullptr;
    // The bytes the image was decoded from, so that a redraw decodes only new bytes.
    std::optional<QByteArray> m_shownQr;
    QLabel *m_keyCaption;
    SetupKeyText *m_secret;
    LabelledField *m_code;
    QPushButton *m_enable;
    QPushButton *m_cancel;
};
