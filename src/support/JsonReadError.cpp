#include "JsonReadError.h"

#include "SupportTexts.h"

JsonReadError::JsonReadError() : LauncherError(SupportTexts::invalidJson) {}
