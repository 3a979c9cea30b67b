#pragma once

#include <QAbstractButton>
#include <QUrl>

// A text link of the footer; activating it opens its address in the system's web browser.
class FooterLink : public QAbstractButton
{
    Q_OBJECT

public:
    FooterLink(const QString &label, const QUrl &address, const QString &toolTip, const QString &id,
               QWidget *parent = nullptr);

    const QUrl &address() const { return m_address; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QUrl m_address;
};
