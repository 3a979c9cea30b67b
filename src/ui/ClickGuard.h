#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

// Keeps the second click of a double click off content that the first click brought up. A click on "Çıkış yap"
// ends in a few milliseconds, and the second click would land on whatever the new card shows under the pointer;
// after "Oyunu kapat" the same button turns into "Oyunu başlat". After the content changes, a press on it within
// the platform's double-click time and distance of the press that came before the change is dropped, with its
// double-click event and its release; a button held down while the content changes lets go without clicking.
class ClickGuard : public QObject
{
    Q_OBJECT

public:
    // Guards the widgets inside area.
    explicit ClickGuard(QWidget *area);
    ~ClickGuard() override;

    // The area's content was replaced, or a control in it now does something else.
    void contentReplaced();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Press
    {
        QElapsedTimer time;
        QPoint globalPosition;
    };

    bool isSecondClick(const QPoint &globalPosition) const;
    void releaseHeldButton();

    QWidget *m_area;
    // The last press anywhere in the area's window, and the one a change followed.
    Press m_lastPress;
    Press m_pressBeforeChange;
    bool m_dropping = false;
    // The widget under a press that has not been released yet.
    QPointer<QWidget> m_held;
};
