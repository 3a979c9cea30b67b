#include "model/FailureText.h"

#include "support/LauncherError.h"

StatusText failureText(const std::exception_ptr &failure, const QString &unknown)
{
    try {
        std::rethrow_exception(failure);
    } catch (const LauncherError &error) {
        // Kept apart: the source text is the pack key, and the arguments are filled in after translation.
        return StatusText(error.sourceText(), error.arguments());
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return unknown;
    }
}
