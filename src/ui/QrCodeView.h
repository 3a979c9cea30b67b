#pragma once

#include <QImage>
#include <QWidget>

// The enrollment's QR code in its fixed frame, on white with rounded corners. Each module is drawn as a square of
// the same whole number of screen pixels, as large as the frame allows at the screen's scale and never less than
// two points (the frame grows for a code that needs it), with at least four modules of white around the code:
// what a phone's camera and a screenshot reader need. A picture whose modules cannot be told apart is drawn scaled
// to fit, without smoothing.
class QrCodeView : public QWidget
{
    Q_OBJECT

public:
    QrCodeView(const QImage &picture, const QSize &frame, QWidget *parent = nullptr);

    // Device pixels per module when drawn at the device pixel ratio; 0 when the picture is drawn scaled to fit.
    int modulePixels(qreal devicePixelRatio) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    // One pixel per module, quiet zone included; null when the picture is no readable grid of modules.
    QImage m_modules;
};
