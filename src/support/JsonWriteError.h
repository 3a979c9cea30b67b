#pragma once

#include "support/LauncherError.h"

// A value that cannot be written as JSON (for example a number that JSON cannot represent).
class JsonWriteError : public LauncherError
{
public:
    JsonWriteError();
};
