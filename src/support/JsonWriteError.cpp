#include "JsonWriteError.h"

JsonWriteError::JsonWriteError() : LauncherError(QStringLiteral("Veri JSON olarak yazılamadı.")) {}
