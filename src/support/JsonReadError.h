#pragma once

#include "support/LauncherError.h"

// Bytes that are not a strict JSON document (also an empty text). Qt's parser message is not kept: it
// is English and means nothing to a player.
class JsonReadError : public LauncherError
{
public:
    JsonReadError();
};
