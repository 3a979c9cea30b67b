#include "ui/EnrollmentView.h"

#include "ui/LauncherControls.h"
#include "ui/ModelBinding.h"
#include "ui/QrCodeView.h"
#include "ui/SetupKeyText.h"
#include "ui/UiTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QSize qrFrame(110, 110);

} // namespace

EnrollmentView::EnrollmentView(LauncherModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_instruction = LauncherControls::label(TextStyle::caption, LauncherControls::Tone::secondary, this);
    m_instruction->setWordWrap(true);
    column->addWidget(m_instruction);

    m_codeRow = new QHBoxLayout;
    m_codeRow->setSpacing(14);
    auto *key = new QVBoxLayout;
    key->setSpacing(7);
    m_keyCaption = LauncherControls::label(TextStyle::caption, LauncherControls::Tone::secondary, this);
    key->addWidget(m_keyCaption);
    m_secret = new SetupKeyText(this);
    m_secret->setObjectName(QStringLiteral("mfa-setup-key"));
    m_secret->setFont(LauncherTypography::monospaced(TextStyle::caption));
    key->addWidget(m_secret);
    key->addStretch(1);
    m_codeRow->addLayout(key, 1);
    column->addLayout(m_codeRow);

    auto *confirm = new QHBoxLayout;
    m_code = LauncherControls::input(UiTexts::appCode, bind(model, &LauncherModel::mfaCode, &LauncherModel::setMfaCode),
                                     false, QStringLiteral("mfa-enable-code"), this);
    confirm->addWidget(m_code, 1, Qt::AlignBottom);
    m_enable = LauncherControls::button(
        QStringLiteral("enable-mfa"), [this] { m_model.enableMFA(); }, this);
    confirm->addWidget(m_enable, 0, Qt::AlignBottom);
    m_cancel = LauncherControls::button(
        QString(), [this] { m_model.cancelEnrollment(); }, this);
    confirm->addWidget(m_cancel, 0, Qt::AlignBottom);
    column->addLayout(confirm);
    m_code->setReturnButton(m_enable);
}

void EnrollmentView::redraw()
{
    const auto &enrollment = m_model.enrollment();
    if (!enrollment)
        return;
    const Translate t = [this](const QString &source) { return m_model.t(source); };
    LauncherControls::setText(m_instruction, t(UiTexts::scanQrCode));
    if (m_shownQr != enrollment->qr)
        showQrCode(enrollment->qr);
    if (m_qrCode)
        LauncherControls::setAccessibleName(m_qrCode, t(UiTexts::qrCodeImage));
    LauncherControls::setText(m_keyCaption, t(UiTexts::setupKey));
    m_secret->setKey(enrollment->secret);
    // The key's caption is a separate label; a screen reader names the key's own text by it.
    LauncherControls::setAccessibleName(m_secret, t(UiTexts::setupKey));
    m_code->redraw(t);
    m_enable->setText(t(UiTexts::enableMfa));
    m_enable->setEnabled(m_model.canEnableMFA());
    m_cancel->setText(t(UiTexts::cancel));
}

void EnrollmentView::showQrCode(const QByteArray &bytes)
{
    m_shownQr = bytes;
    const QImage image = QImage::fromData(bytes);
    if (m_qrCode) {
        LauncherControls::discard(m_qrCode);
        m_qrCode = nullptr;
    }
    if (image.isNull())
        return;
    m_qrCode = new QrCodeView(image, qrFrame, this);
    m_codeRow->insertWidget(0, m_qrCode, 0, Qt::AlignTop);
    m_qrCode->show();
}
