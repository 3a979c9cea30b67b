/*
 * Turns a captured exception into text and writes single lines to a stream.
 */
#include "probes/ProbeOutput.h"

#include "support/LauncherError.h"

namespace ProbeOutput {

QString describe(const std::exception_ptr &failure)
{
    try {
        // Rethrowing lets the handlers sort the failure by type; failure must not be null, which
        // would be undefined behaviour.
        std::rethrow_exception(failure);
    } catch (const LauncherError &error) {
        return error.description();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void writeLine(FILE *stream, const QString &line)
{
    // The line feed is joined on first, so both go out in one write.
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace ProbeOutput
