#pragma once

#include "model/StatusText.h"

#include <exception>

// The text that reports a failure, in one place for the status line and the probes' failure lines: a launcher
// error's source text with its arguments (translated when shown), a facility error's own text, or unknown for
// anything that is not a standard exception.
StatusText failureText(const std::exception_ptr &failure, const QString &unknown);
