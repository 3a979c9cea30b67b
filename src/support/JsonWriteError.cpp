#include "JsonWriteError.h"

#include "SupportTexts.h"

JsonWriteError::JsonWriteError() : LauncherError(SupportTexts::cannotWriteJson) {}
