#include "ui/LabelledField.h"

#include "ui/LauncherControls.h"
#include "ui/LauncherTypography.h"
#include "ui/SingleLineValidator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Tall enough to read as the large field, low enough that the password panel with its code field (three
// fields, the hint and the button) fits the card without scrolling.
constexpr int largeFieldHeight = 25;

// Qt's line edits have no rounded-border style of the size the layout asks for; this one sheet gives it.
const QString fieldSheet = QStringLiteral(
    "QLineEdit { border: 1px solid rgba(255,255,255,36); border-radius: 6px; background: rgba(255,255,255,13);"
    " padding: 0 8px; selection-background-color: rgb(219,189,125); selection-color: rgb(15,20,18); }"
    "QLineEdit:focus { border: 1px solid rgb(219,189,125); }"
    "QLineEdit:disabled { color: rgba(255,255,255,90); background: rgba(255,255,255,6);"
    " border: 1px solid rgba(255,255,255,14); }");

} // namespace

LabelledField::LabelledField(const QString &label, TextBinding text, bool secure, const QString &id, QWidget *parent)
    : QWidget(parent), m_label(label), m_text(std::move(text)),
      m_caption(LauncherControls::label(TextStyle::caption, LauncherControls::Tone::secondary, this)),
      m_field(new QLineEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_caption);
    layout->addWidget(m_field);
    // The caption is dimmed with its field, as the theme dims any disabled text.
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    m_caption->setPalette(palette);

    m_field->setObjectName(id);
    m_field->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    m_field->setFont(LauncherTypography::font(TextStyle::body));
    m_field->setFixedHeight(largeFieldHeight);
    m_field->setStyleSheet(fieldSheet);
    m_field->setValidator(new SingleLineValidator(m_field));
    m_field->installEventFilter(this);
    // The player's typing and assistive technology's setting of the text write the member; a redraw's own update,
    // which puts the member's value in the field, must not echo back.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &value) {
        if (value != m_text.read())
            m_text.write(value);
    });
}

void LabelledField::redraw(const Translate &t)
{
    const QString label = t(m_label);
    LauncherControls::setText(m_caption, label);
    LauncherControls::setAccessibleName(m_field, label);
    const QString value = m_text.read();
    if (m_field->text() != value)
        m_field->setText(value);
}

void LabelledField::setReturnButton(QPushButton *button)
{
    m_returnButton = button;
}

bool LabelledField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress && m_returnButton && m_returnButton->isEnabled() &&
        LauncherControls::isReturnKey(*static_cast<QKeyEvent *>(event))) {
        m_returnButton->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
