#include "ui/LauncherView.h"

#include "locale/LauncherLocale.h"
#include "support/BundleLocation.h"
#include "ui/AccountPanel.h"
#include "ui/AuthenticationPanel.h"
#include "ui/BusyIndicator.h"
#include "ui/DownloadIndicator.h"
#include "ui/FocusChain.h"
#include "ui/LauncherAccessibility.h"
#include "ui/LauncherCard.h"
#include "ui/LauncherColors.h"
#include "ui/LauncherControls.h"
#include "ui/LauncherHeader.h"
#include "ui/PngImage.h"
#include "ui/SegmentedControl.h"
#include "ui/StatusLabel.h"
#include "ui/UiTexts.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int contentWidth = 540;
constexpr int padding = 26;
constexpr int rowSpacing = 14;
constexpr int statusHeight = 40;

QImage readLogo(const QString &bundleRoot)
{
    return PngImage::read(BundleLocation::resourcesDirectory(bundleRoot) + QStringLiteral("/morvane-logo.png"));
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("launcher-divider"));
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, LauncherColors::separator);
    line->setPalette(palette);
    return line;
}

} // namespace

LauncherView::LauncherView(LauncherModel &model, const LauncherViewSettings &settings, QWidget *parent)
    : QWidget(parent), m_model(model), m_gold(LauncherColors::gold), m_logo(readLogo(settings.bundleRoot))
{
    setObjectName(QStringLiteral("launcher-view"));
    setFixedWidth(contentWidth);

    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(padding, padding, padding, padding);
    rows->setSpacing(rowSpacing);

    m_header = new LauncherHeader(m_logo, settings.isDevelopment, m_gold, this);
    rows->addWidget(m_header);

    auto *language = new QVBoxLayout;
    language->setSpacing(6);
    m_languageCaption = LauncherControls::label(TextStyle::caption, LauncherControls::Tone::secondary, this);
    language->addWidget(m_languageCaption);
    m_languageSelector = new SegmentedControl(LauncherLocale::codes(), this);
    m_languageSelector->setObjectName(QStringLiteral("display-language"));
    QStringList names;
    for (const QString &code : LauncherLocale::codes())
        names.append(LauncherLocale::names().value(code));
    m_languageSelector->setLabels(names);
    connect(m_languageSelector, &SegmentedControl::selectionChanged, this,
            [this](int index) { m_model.setLocale(m_languageSelector->tag(index)); });
    language->addWidget(m_languageSelector);
    rows->addLayout(language);

    m_card = new LauncherCard(this);
    rows->addWidget(m_card);

    auto *status = new QWidget(this);
    status->setFixedHeight(statusHeight);
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(10);
    m_activity = new BusyIndicator(status);
    statusRow->addWidget(m_activity, 0, Qt::AlignTop);
    m_download = std::make_unique<DownloadCaption>(status);
    statusRow->addWidget(m_download->indicator(), 0, Qt::AlignTop);
    m_status = new StatusLabel(statusHeight, status);
    m_status->setFont(LauncherTypography::font(TextStyle::callout));
    LauncherControls::setColour(m_status, LauncherColors::secondaryLabel);
    m_status->setObjectName(QStringLiteral("launcher-status"));
    m_status->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The download's caption goes under the status text.
    auto *statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(2);
    statusTexts->addWidget(m_status);
    statusTexts->addWidget(m_download->caption());
    statusTexts->addStretch();
    statusRow->addLayout(statusTexts, 1);
    rows->addWidget(status);

    rows->addWidget(divider(this));

    rows->addWidget(new LauncherFooter(settings.links, settings.versionLine, this));

    // Each part listens to the areas it shows. Every text is translated, so a new language redraws them all.
    connect(&m_model, &LauncherModel::localeChanged, this, &LauncherView::redraw);
    connect(&m_model, &LauncherModel::fieldsChanged, this, &LauncherView::redrawFields);
    // The status row before the card: the card's redraw orders the focus chain over the whole view.
    connect(&m_model, &LauncherModel::operationChanged, this, &LauncherView::redrawStatus);
    connect(&m_model, &LauncherModel::downloadChanged, this, &LauncherView::redrawStatus);
    for (const auto area : {&LauncherModel::operationChanged, &LauncherModel::accountChanged}) {
        connect(&m_model, area, this, &LauncherView::redrawLanguage);
        connect(&m_model, area, this, &LauncherView::redrawCard);
    }
    connect(&m_model, &LauncherModel::gameChanged, this, &LauncherView::redrawCard);
    redraw();
}

// The panels are deleted before the card that may hold one of them, which lets it go.
LauncherView::~LauncherView() = default;

void LauncherView::redraw()
{
    m_header->redraw([this](const QString &source) { return t(source); });
    redrawLanguage();
    redrawStatus();
    redrawCard();
}

void LauncherView::redrawCard()
{
    QWidget *const contentBefore = m_card->content();
    QWidget *const focusBefore = window()->focusWidget();
    const bool focusWasInCard = isCardFocus(focusBefore);
    showCardContent();
    m_card->contentRedrawn();
    // Widgets put in for a new mode, tab or view come last in Qt's chain; Tab follows the layout instead.
    FocusChain::apply(FocusChain::visualOrder(this));
    placeFocus(m_card->content() != contentBefore, focusWasInCard, focusBefore);
}

void LauncherView::redrawFields()
{
    // A field's text and the buttons it enables: no widget comes or goes, so the order of the chain stays. A button
    // that holds the keyboard may be disabled, which placeFocus() answers.
    QWidget *const focusBefore = window()->focusWidget();
    const bool focusWasInCard = isCardFocus(focusBefore);
    if (m_account && m_card->content() == m_account.get())
        m_account->redraw();
    else if (m_authentication && m_card->content() == m_authentication.get())
        m_authentication->redraw();
    placeFocus(false, focusWasInCard, focusBefore);
}

bool LauncherView::isCardFocus(const QWidget *focus) const
{
    return focus && (focus == this || m_card->isAncestorOf(focus));
}

void LauncherView::placeFocus(bool contentReplaced, bool focusWasInCard, QWidget *focusBefore)
{
    // Qt hands the focus of a widget that is removed or disabled to the next one in the chain, which may be a
    // footer link: a space typed there opens the link. The keyboard stays with the card instead.
    QWidget *const focus = window()->focusWidget();
    const bool usable = focus && m_card->isAncestorOf(focus) && focus->isEnabled();
    // Qt gives the focus of a control that was just disabled (the game button while the game starts) to the next
    // one; the keyboard is to come back to that control instead.
    const bool focusDisabled = focusWasInCard && focusBefore != this && !focusBefore->isEnabled();
    if (!contentReplaced && (!focusWasInCard || (usable && !focusDisabled)))
        return;
    // New content is entered at its own first stop, which the action that brought it may still hold disabled.
    if (contentReplaced)
        m_focusWhenEnabled = focusTarget(true);
    QWidget *target =
        m_focusWhenEnabled && m_card->isAncestorOf(m_focusWhenEnabled) ? m_focusWhenEnabled.data() : focusTarget(false);
    if (target && target->isEnabled()) {
        m_focusWhenEnabled = nullptr;
        target->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Nothing in the card takes keys now: the view keeps them until the card is enabled again.
    if (target)
        m_focusWhenEnabled = target;
    else if (focusWasInCard && focusBefore != this)
        m_focusWhenEnabled = focusBefore;
    setFocus(Qt::OtherFocusReason);
}

QWidget *LauncherView::focusTarget(bool contentReplaced)
{
    if (m_account && m_card->content() == m_account.get())
        return m_account->focusTarget(contentReplaced);
    return FocusChain::firstField(m_card->content());
}

void LauncherView::redrawLanguage()
{
    const QString languageLabel = t(UiTexts::displayLanguage);
    LauncherControls::setText(m_languageCaption, languageLabel);
    LauncherControls::setAccessibleName(m_languageSelector, languageLabel);
    m_languageSelector->setSelectedIndex(m_languageSelector->indexOfTag(m_model.locale()));
    m_languageSelector->setEnabled(!m_model.busy() && !m_model.account());
}

void LauncherView::redrawStatus()
{
    const bool downloading = m_download->redraw(m_model, m_status);
    m_activity->setVisible(m_model.busy() && !downloading);
    const QString statusLine = m_model.statusLine();
    m_status->setFullText(statusLine);
    LauncherAccessibility::setStatus(window(), statusLine);
    LauncherAccessibility::setBusy(window(), m_model.busy());
    LauncherControls::setColour(m_status, m_model.failed() ? LauncherColors::failure : LauncherColors::secondaryLabel);
}

void LauncherView::showCardContent()
{
    if (m_model.account()) {
        if (!m_account)
            m_account = std::make_unique<AccountPanel>(m_model, m_gold);
        m_card->setContent(m_account.get());
        m_account->redraw();
        return;
    }
    if (!m_authentication)
        m_authentication = std::make_unique<AuthenticationPanel>(m_model, m_gold);
    m_card->setContent(m_authentication.get());
    m_authentication->redraw();
}

bool LauncherView::pressDefaultButton()
{
    return m_authentication && m_card->content() == m_authentication.get() && m_authentication->pressSubmit();
}

void LauncherView::windowClosed()
{
    m_model.shutdown();
}

void LauncherView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, LauncherColors::backgroundStart);
    gradient.setColorAt(1, LauncherColors::backgroundEnd);
    painter.fillRect(rect(), gradient);
}

bool LauncherView::isDefaultButtonKey(const QKeyEvent &event)
{
    return LauncherControls::isReturnKey(event);
}

void LauncherView::keyPressEvent(QKeyEvent *event)
{
    if (isDefaultButtonKey(*event)) {
        // A focused button or link takes Return as it takes Space; anywhere else Return submits the sign-in form.
        auto *focused = qobject_cast<QAbstractButton *>(window()->focusWidget());
        if (focused && isAncestorOf(focused) && focused->isEnabled())
            focused->click();
        else
            pressDefaultButton();
        return;
    }
    QWidget::keyPressEvent(event);
}
