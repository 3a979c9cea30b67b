#pragma once

#include <QImage>
#include <QWidget>

#include "ui/LabelledField.h"

class QLabel;

// The logo, the greeting and, in development builds only, the "DEV" badge.
class LauncherHeader : public QWidget
{
    Q_OBJECT

public:
    LauncherHeader(const QImage &logo, bool isDevelopment, const QColor &gold, QWidget *parent = nullptr);

    void redraw(const Translate &t);

private:
    QLabel *m_greeting;
};
