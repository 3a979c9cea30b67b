#pragma once

#include <QImage>
#include <QWidget>

// An image scaled smoothly to fit its fixed frame with its aspect ratio kept, centred: the header's logo.
class FittedImage : public QWidget
{
    Q_OBJECT

public:
    FittedImage(const QImage &image, const QSize &frame, QWidget *parent = nullptr);

    // Where the image lands inside the frame.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
