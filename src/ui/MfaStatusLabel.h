#pragma once

#include <QLabel>

// The two-step status of the account: a shield (with a check mark when on) followed by its text, both in the
// label's colour. The shield is drawn as a path in the label's left margin.
class MfaStatusLabel : public QLabel
{
    Q_OBJECT

public:
    explicit MfaStatusLabel(QWidget *parent = nullptr);

    void setStatus(bool on, const QString &text, const QColor &colour);
    bool isOn() const { return m_on; }
    const QColor &colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
    QColor m_colour;
};
