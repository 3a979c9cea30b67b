#pragma once

#include <QLabel>

// "DEV" on a gold capsule: the header's mark of a development build.
class DevelopmentBadge : public QLabel
{
    Q_OBJECT

public:
    explicit DevelopmentBadge(const QColor &gold, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_gold;
};
