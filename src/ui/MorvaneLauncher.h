#pragma once

#include <QWidget>

// The launcher's one window.
class MorvaneLauncher : public QWidget
{
    Q_OBJECT

public:
    explicit MorvaneLauncher(QWidget *parent = nullptr);
};
