#pragma once

#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content = nullptr;
    ClickGuard *m_clickGuard;
};
