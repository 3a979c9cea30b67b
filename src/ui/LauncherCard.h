#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class ClickGuard;

// The rounded card behind the panels: a faint fill and a gold outline, 18 points of padding around a content
// area exactly 362 points high.
class LauncherCard : public QWidget
{
    Q_OBJECT

public:
    explicit LauncherCard(QWidget *parent = nullptr);

    // Puts content in the card in place of what was there. The old content is set aside, not deleted: the card's
    // owner keeps every content it shows.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // The content has been redrawn. When it now shows other controls, or a control now stands for another action
    // (its identifier changed), the second click of a double click is kept off it.
    void contentRedrawn();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The controls shown and what each stands for, as of the last redraw.
    QList<std::pair<const QWidget *, QString>> controls() const;

    QWidget *m_content = nullptr;
    ClickGuard *m_clickGuard;
    QList<std::pair<const QWidget *, QString>> m_controls;
};
