#pragma once

#include <QWidget>

// The status line's determinate activity indicator: a small ring filled clockwise in the accent colour as far as
// the running download has come. It takes the place of the indeterminate indicator while a download runs.
class DownloadIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit DownloadIndicator(QWidget *parent = nullptr);

    // The share of the download that has arrived, from 0 to 1.
    double fraction() const { return m_fraction; }
    void setProgress(qint64 done, qint64 total);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
};
