#include "MorvaneLauncher.h"

MorvaneLauncher::MorvaneLauncher(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Morvane"));
    setObjectName(QStringLiteral("launcher-window"));
}
