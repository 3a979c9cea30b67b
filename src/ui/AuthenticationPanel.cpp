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

    m_area = LauncherControls::scrollArea(this);
    column->addWidget(m_area, 1);

    m_submit = LauncherControls::primary(
        gold, [this] { m_model.signIn(); }, this);
    column->addWidget(m_submit);
}

// The forms are deleted while the area that may hold one of them still exists, which lets it go.
AuthenticationPanel::~AuthenticationPanel() = default;

void AuthenticationPanel::redraw()
{
    const AuthenticationMode mode = m_model.authMode();
    Form &shown = form(mode);
    LauncherControls::showScrolledPage(m_area, shown.page.get());

    const Translate t = [this](const QString &source) { return m_model.t(source); };
    m_mode->setLabels({t(UiTexts::signIn), t(UiTexts::createAccount)});
    LauncherControls::setAccessibleName(m_mode, t(UiTexts::accountAction));
    m_mode->setSelectedIndex(m_mode->indexOfTag(rawValue(mode)));
    for (LabelledField *field : std::as_const(shown.fields))
        field->redraw(t);
    for (const auto &[hint, text] : std::as_const(shown.hints))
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

AuthenticationPanel::Form &AuthenticationPanel::form(AuthenticationMode mode)
{
    Form *result = nullptr;
    switch (mode) {
    case AuthenticationMode::SignIn:
        result = &m_signIn;
        break;
    case AuthenticationMode::Register:
        result = &m_register;
        break;
    }
    if (!result->page)
        build(*result, mode);
    return *result;
}

void AuthenticationPanel::build(Form &form, AuthenticationMode mode)
{
    form.page = std::make_unique<QWidget>();
    QWidget *page = form.page.get();
    auto *rows = new QVBoxLayout(page);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(10);

    const auto field = [&](const QString &label, auto read, auto write, bool secure, const QString &id) {
        LabelledField *row = LauncherControls::input(label, bind(m_model, read, write), secure, id, page);
        rows->addWidget(row);
        form.fields.append(row);
    };
    const auto hint = [&](const QString &text) {
        QLabel *row = LauncherControls::label(TextStyle::caption2, LauncherControls::Tone::secondary, page);
        row->setWordWrap(true);
        rows->addWidget(row);
        form.hints.append({row, text});
    };
    // Each form has a password field of its own, under the same identifier: only one of them is ever in the window.
    const auto password = [&] {
        field(UiTexts::webPassword, &LauncherModel::password, &LauncherModel::setPassword, true,
              QStringLiteral("login-password"));
    };
    switch (mode) {
    case AuthenticationMode::SignIn:
        field(UiTexts::usernameOrEmail, &LauncherModel::identity, &LauncherModel::setIdentity, false,
              QStringLiteral("login-identity"));
        password();
        field(UiTexts::optionalCode, &LauncherModel::code, &LauncherModel::setCode, false,
              QStringLiteral("login-code"));
        break;
    case AuthenticationMode::Register:
        field(UiTexts::username, &LauncherModel::username, &LauncherModel::setUsername, false,
              QStringLiteral("register-username"));
        hint(UiTexts::usernameHint);
        field(UiTexts::email, &LauncherModel::email, &LauncherModel::setEmail, false, QStringLiteral("register-email"));
        password();
        field(UiTexts::passwordConfirmation, &LauncherModel::passwordConfirmation,
              &LauncherModel::setPasswordConfirmation, true, QStringLiteral("register-password-confirmation"));
        hint(UiTexts::passwordHint);
        break;
    }
    rows->addStretch(1);
}
