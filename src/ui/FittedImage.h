#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// An image scaled to fit its fixed frame with its aspect ratio kept, centred. The QR code is drawn without
// smoothing (each module a sharp square) on white, clipped to rounded corners; the logo is drawn smooth.
class FittedImage : public QWidget
{
    Q_OBJECT

public:
    enum class Scaling { smooth, sharp };

    FittedImage(const QImage &image, const QSize &frame, Scaling scaling, QWidget *parent = nullptr);

    void setBacking(const QColor &colour, qreal cornerRadius);

    // Where the image lands inside the frame.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    Scaling m_scaling;
    QColor m_backing = Qt::transparent;
    qreal m_cornerRadius = 0;
};
