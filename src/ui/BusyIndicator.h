#pragma once

#include <QTimer>
#include <QWidget>

// The small indeterminate activity indicator of the status line; it turns only while it is shown.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    // Its width and height, which the download indicator that takes its place shares.
    static constexpr int side = 16;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
