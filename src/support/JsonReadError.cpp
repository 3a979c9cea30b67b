/*
 * Supplies the base class with one fixed text and no arguments.
 */
#include "support/JsonReadError.h"

#include "support/SupportTexts.h"

JsonReadError::JsonReadError() : LauncherError(SupportTexts::invalidJson) {}
