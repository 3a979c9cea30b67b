/*
 * Shows the model's recovery codes in a two-column grid, with one button to copy them and one to
 * dismiss them. redraw() refreshes the texts and rebuilds the grid only when the codes differ from
 * those last shown. The copy button's title depends on the m_copied timer: a click starts it, and
 * while it runs the title confirms the copy. Both redraw() and the timer's end go through
 * showCopyTitle(), so a redraw in between does not cut the confirmation short.
 */
#include "ui/RecoveryCodesView.h"

#include "model/LauncherModel.h"
#include "ui/LauncherColors.h"
#include "ui/LauncherControls.h"
#include "ui/UiTexts.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Long enough to be read, short enough that the button is back before the player looks for it again.
constexpr int copiedMilliseconds = 2000;

// The dark rounded backing of the grid.
class CodeBacking : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The code labels are children of this widget, so Qt paints them after it and they lie on top
    // of the backing.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(LauncherColors::codeBacking);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

RecoveryCodesView::RecoveryCodesView(LauncherModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_title = LauncherControls::label(TextStyle::headline, LauncherControls::Tone::primary, this);
    column->addWidget(m_title);
    m_explanation = LauncherControls::label(TextStyle::caption, LauncherControls::Tone::secondary, this);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);

    m_grid = new CodeBacking(this);
    m_grid->setObjectName(QStringLiteral("recovery-code-grid"));
    m_cells = new QGridLayout(m_grid);
    m_cells->setContentsMargins(10, 10, 10, 10);
    m_cells->setVerticalSpacing(6);
    m_cells->setHorizontalSpacing(8);
    // Equal stretch and equal minimum widths keep the two columns the same width.
    m_cells->setColumnStretch(0, 1);
    m_cells->setColumnStretch(1, 1);
    m_cells->setColumnMinimumWidth(0, 10);
    m_cells->setColumnMinimumWidth(1, 10);
    column->addWidget(m_grid);

    auto *buttons = new QHBoxLayout;
    m_copy = LauncherControls::button(
        QString(),
        [this] {
            copyToClipboard(m_model.recoveryCodes());
            // Started before showCopyTitle(), which reads the timer to choose the title. Another
            // click during the two seconds starts them afresh.
            m_copied.start();
            showCopyTitle();
        },
        this);
    m_copied.setSingleShot(true);
    m_copied.setInterval(copiedMilliseconds);
    // A single-shot timer is already inactive when it emits timeout, so this call brings back the
    // ordinary title.
    connect(&m_copied, &QTimer::timeout, this, &RecoveryCodesView::showCopyTitle);
    m_dismiss = LauncherControls::button(
        QStringLiteral("dismiss-recovery-codes"), [this] { m_model.dismissRecoveryCodes(); }, this);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_dismiss);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void RecoveryCodesView::redraw()
{
    const Translate t = [this](const QString &source) { return m_model.t(source); };
    LauncherControls::setText(m_title, t(UiTexts::keepRecoveryCodes));
    LauncherControls::setText(m_explanation, t(UiTexts::recoveryCodesOnce));
    // Leaving an unchanged grid alone keeps its labels, and with them any text the player has
    // selected.
    if (m_model.recoveryCodes() != m_shownCodes)
        fillGrid(m_model.recoveryCodes());
    showCopyTitle();
    m_dismiss->setText(t(UiTexts::codesKept));
}

void RecoveryCodesView::showCopyTitle()
{
    const bool copied = m_copied.isActive();
    // The button keeps its width while it confirms: "Kodları sakladım" beside it must not slide under the pointer
    // of a player who clicks again.
    m_copy->setMinimumWidth(copied ? m_copy->width() : 0);
    // The minimum width of 0 set after the confirmation lets the layout size the button by its
    // text again.
    m_copy->setText(m_model.t(copied ? UiTexts::codesCopied : UiTexts::copyCodes));
}

void RecoveryCodesView::copyToClipboard(const QStringList &codes)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // One code per line, with no line break after the last: three codes are joined by two breaks.
    clipboard->setText(codes.join(u'\n'));
}

void RecoveryCodesView::fillGrid(const QStringList &codes)
{
    m_shownCodes = codes;
    // takeAt() hands over the layout item but does not delete the label it holds, so both are
    // deleted here. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_cells->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int index = 0; index < codes.size(); ++index) {
        QLabel *cell =
            LauncherControls::label(LauncherTypography::monospaced(TextStyle::caption), LauncherColors::label, m_grid);
        cell->setText(codes.at(index));
        cell->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Fills the grid row by row: index 4 goes to row 2, column 0, and index 5 beside it in
        // column 1. An odd number of codes leaves the last cell on the right empty.
        m_cells->addWidget(cell, index / 2, index % 2, Qt::AlignLeading | Qt::AlignVCenter);
        // The grid may already be on screen when the codes change, and a child added to a visible
        // parent starts hidden.
        cell->show();
    }
}
