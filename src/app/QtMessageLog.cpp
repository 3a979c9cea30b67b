/*
 * Replaces Qt's message handler with one that appends formatted lines to a file. divert puts the
 * file in place before installing the handler.
 */
#include "app/QtMessageLog.h"

#include <QFile>

#include <cstdio>
#include <memory>

namespace QtMessageLog {
namespace {

std::unique_ptr<QFile> &logFile()
{
    static std::unique_ptr<QFile> file;
    return file;
}

void write(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = (qFormatLogMessage(type, context, message) + QLatin1Char('\n')).toUtf8();
    if (const std::unique_ptr<QFile> &file = logFile()) {
        file->write(line);
        // Flushed per message, so lines already written survive an abort.
        file->flush();
    }
    if (type == QtFatalMsg) {
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
}

} // namespace

void divert(const QString &path)
{
    if (!path.isEmpty()) {
        auto file = std::make_unique<QFile>(path);
        // If opening fails, the previous file, if there was one, stays in use.
        if (file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            logFile() = std::move(file);
    }
    qInstallMessageHandler(write);
}

} // namespace QtMessageLog
