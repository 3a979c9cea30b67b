#include "JsonReadError.h"

JsonReadError::JsonReadError() : LauncherError(QStringLiteral("Veri okunamadı: geçerli bir JSON belgesi değil.")) {}
