#pragma once

#include <QColor>
#include <QProxyStyle>

// The gold style of the card's main buttons. Whether the button is drawn enabled is read where it is drawn:
// Qt reports a button inside a disabled container as disabled, so the container's state shows as well.
class LauncherPrimaryButtonStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit LauncherPrimaryButtonStyle(const QColor &gold);

    static QColor textColour(bool enabled);
    QColor fillColour(bool enabled) const;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget) const override;

private:
    QColor m_gold;
};
