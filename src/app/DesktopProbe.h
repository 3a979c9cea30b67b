#pragma once

#include <QCoro/QCoroTask>

// The end-to-end desktop probe. Ends the process itself with one output line and an exit status.
QCoro::Task<> runDesktopProbe();
