#include "probes/ProbeOutput.h"

#include "model/FailureText.h"

namespace ProbeOutput {

QString describe(const std::exception_ptr &failure)
{
    // The probes report to scripts in the source language: the text as it is, its arguments filled in.
    return failureText(failure, QStringLiteral("unknown error")).translated([](const QString &text) { return text; });
}

void writeLine(FILE *stream, const QString &line)
{
    // The line feed is joined on first, so both go out in one write.
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace ProbeOutput
