#include "ui/AuthenticationPanel.h"

#include "model/LauncherModel.h"
#include "ui/LauncherControls.h"
#include "ui/ModelBinding.h"
#include "ui/SegmentedControl.h"
#include "ui/UiTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

AuthenticationPanel::AuthenticationPanel(LauncherModel &model, const QColor &gold, QWidget *parent)
    : QWidget(parent), m_model(model),
      m_mode(new SegmentedControl({rawValue(AuthenticationMode::SignIn), rawValue(AuthenticationMode::Register)}, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(15);

    m_mode->setObjectName(QStringLiteral("authentication-mode"));
    connect(m_mode, &SegmentedControl::selectionChanged, this, [this](int index) {
        if (const auto mode = authenticationModeFromRaw(m_mode->tag(index)))
            m_model.setAuthMode(*mode);
    });
    column->addWidget(m_mode);

    auto *form = new QWidget;
    m_form = new QVBoxLayout(form);
    m_form->setContentsMargins(2, 2, 2, 2);
    m_form->setSpacing(10);
    QScrollArea *area = LauncherControls::scrollArea(this);
    LauncherControls::setScrolledContent(area, form);
    column->addWidget(area, 1);

    m_password = LauncherControls::input(UiTexts::webPassword,
                                         bind(m_model, &LauncherModel::password, &LauncherModel::setPassword), true,
                                         QStringLiteral("login-password"), form);

    m_submit = LauncherControls::primary(
        gold, [this] { m_model.signIn(); }, this);
    column->addWidget(m_submit);
}

void AuthenticationPanel::redraw()
{
    const AuthenticationMode mode = m_model.authMode();
    if (m_formMode != mode)
        buildForm(mode);

    const Translate t = [this](const QString &source) { return m_model.t(source); };
    m_mode->setLabels({t(UiTexts::signIn), t(UiTexts::createAccount)});
    m_mode->setAccessibleName(t(UiTexts::accountAction));
    m_mode->setSelectedIndex(m_mode->indexOfTag(rawValue(mode)));
    for (LabelledField *field : std::as_const(m_fields))
        field->redraw(t);
    for (const auto &[hint, text] : std::as_const(m_hints))
        LauncherControls::setText(hint, t(text));

    const bool disabled = !m_model.canAuthenticate() || m_model.busy();
    switch (mode) {
    case AuthenticationMode::SignIn:
        LauncherControls::setButtonState(m_submit, t(UiTexts::signIn), QStringLiteral("sign-in"), disabled);
        break;
    case AuthenticationMode::Register:
        LauncherControls::setButtonState(m_submit, t(UiTexts::createAccount), QStringLiteral("register"), disabled);
        break;
    }
    setEnabled(!m_model.busy());
}

bool AuthenticationPanel::pressSubmit()
{
    if (!m_submit->isEnabled())
        return false;
    m_submit->click();
    return true;
}

void AuthenticationPanel::buildForm(AuthenticationMode mode)
{
    m_formMode = mode;
    for (QWidget *row : std::as_const(m_modeRows))
        LauncherControls::discard(row);
    m_modeRows.clear();
    m_hints.clear();
    m_fields = {m_password};
    while (QLayoutItem *item = m_form->takeAt(0))
        delete item;

    QWidget *form = m_form->parentWidget();
    const auto field = [&](const QString &label, auto read, auto write, bool secure, const QString &id) {
        addField(LauncherControls::input(label, bind(m_model, read, write), secure, id, form));
    };
    switch (mode) {
    case AuthenticationMode::SignIn:
        field(UiTexts::usernameOrEmail, &LauncherModel::identity, &LauncherModel::setIdentity, false,
              QStringLiteral("login-identity"));
        m_form->addWidget(m_password);
        field(UiTexts::optionalCode, &LauncherModel::code, &LauncherModel::setCode, false,
              QStringLiteral("login-code"));
        break;
    case AuthenticationMode::Register:
        field(UiTexts::username, &LauncherModel::username, &LauncherModel::setUsername, false,
              QStringLiteral("register-username"));
        addHint(UiTexts::usernameHint);
        field(UiTexts::email, &LauncherModel::email, &LauncherModel::setEmail, false, QStringLiteral("register-email"));
        m_form->addWidget(m_password);
        field(UiTexts::passwordConfirmation, &LauncherModel::passwordConfirmation,
              &LauncherModel::setPasswordConfirmation, true, QStringLiteral("register-password-confirmation"));
        addHint(UiTexts::passwordHint);
        break;
    }
    m_form->addStretch(1);
}

void AuthenticationPanel::addField(LabelledField *field)
{
    m_form->addWidget(field);
    // Rows added to a shown form would otherwise appear only after the next turn of the event loop.
    field->show();
    m_modeRows.append(field);
    m_fields.append(field);
}

void AuthenticationPanel::addHint(const QString &text)
{
    QLabel *hint =
        LauncherControls::label(TextStyle::caption2, LauncherControls::Tone::secondary, m_form->parentWidget());
    hint->setWordWrap(true);
    m_form->addWidget(hint);
    hint->show();
    m_modeRows.append(hint);
    m_hints.append({hint, text});
}
