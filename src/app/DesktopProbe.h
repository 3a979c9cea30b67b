#pragma once

#include <QCoro/QCoroTask>

// The end-to-end desktop probe. Writes one output line and ends the event loop with the exit status.
QCoro::Task<> runDesktopProbe();
