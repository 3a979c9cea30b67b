/*
 * Supplies the base class with one fixed text and no arguments.
 */
#include "support/JsonWriteError.h"

#include "support/SupportTexts.h"

JsonWriteError::JsonWriteError() : LauncherError(SupportTexts::cannotWriteJson) {}
