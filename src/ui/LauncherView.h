#pragma once

#include "model/LauncherModel.h"
#include "ui/DownloadCaption.h"
#include "ui/LauncherFooter.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class AccountPanel;
class AuthenticationPanel;
class BusyIndicator;
class LauncherCard;
class LauncherHeader;
class QLabel;
class SegmentedControl;
class StatusLabel;

// What the view takes from the application: where the bundle lies (for its logo), whether it is a development
// build, the footer's addresses and its version line. The application fills it from its settings and the bundle's
// information record; tests vary it.
struct LauncherViewSettings
{
    QString bundleRoot;
    bool isDevelopment = false;
    SocialLinks links;
    QString versionLine;
};

// The window's content. It observes a launcher model that outlives it; each part redraws its widgets from the
// model after the change notifications of the areas it shows. Apart from the widgets it keeps no state of its own.
// The look of the application (style, palette, typeface) is the application's to set before the view is made.
class LauncherView : public QWidget
{
    Q_OBJECT

public:
    LauncherView(LauncherModel &model, const LauncherViewSettings &settings, QWidget *parent = nullptr);
    ~LauncherView() override;

    LauncherModel &model() { return m_model; }
    // The bundle's logo, read once; a null image when the file is missing or is not an image.
    const QImage &logo() const { return m_logo; }

    // Presses the window's default button (the authentication panel's submit) when there is one and it is
    // enabled; a plain widget window has no default button of its own.
    bool pressDefaultButton();
    // Return or the keypad's Enter without a modifier: the key of the default button.
    static bool isDefaultButtonKey(const QKeyEvent &event);

    // The window is closing: the model ends the game and the web session.
    void windowClosed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Everything: the display language changed.
    void redraw();
    void redrawLanguage();
    // The card and the focus: its content, mode, tab and views follow the account, the operation and the game.
    void redrawCard();
    // The shown form's fields and the buttons they enable.
    void redrawFields();
    // The status line, the activity indicator and the download's progress.
    void redrawStatus();
    void showCardContent();
    // Whether the keyboard is in the card, or with the view, which holds it while nothing in the card takes keys.
    bool isCardFocus(const QWidget *focus) const;
    void placeFocus(bool contentReplaced, bool focusWasInCard, QWidget *focusBefore);
    // Where the keyboard goes in the card's content: its first stop when it has just come, else where its
    // panel says; may be disabled for now, or null.
    QWidget *focusTarget(bool contentReplaced);
    QString t(const QString &source) const { return m_model.t(source); }

    LauncherModel &m_model;
    const QColor m_gold;
    const QImage m_logo;
    LauncherHeader *m_header;
    QLabel *m_languageCaption;
    SegmentedControl *m_languageSelector;
    LauncherCard *m_card;
    // The card's two contents, each built when first shown and kept while the other one shows.
    std::unique_ptr<AuthenticationPanel> m_authentication;
    std::unique_ptr<AccountPanel> m_account;
    BusyIndicator *m_activity;
    std::unique_ptr<DownloadCaption> m_download;
    StatusLabel *m_status;
    // The card's widget that gets the keyboard once the card is enabled again (while busy): the one that had it
    // before, or the first stop of content that came meanwhile. Until then the view itself holds the keyboard.
    QPointer<QWidget> m_focusWhenEnabled;
};
