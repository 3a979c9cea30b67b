#include "devenv/platform/DemoDataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

struct DemoFile
{
    const char *path;
    qint64 length;
    bool perLanguage; // the content differs between languages
};

constexpr DemoFile demoFiles[] = {
    {"tiledata.mul", 1200000, false},
    {"art.mul", 3 * 1048576 + 123457, false},
    {"hues.mul", 65536, false},
    {"verdata.mul", 0, false},
    {"music/intro.mp3", 200000, false},
    {"cliloc.enu", 48000, true},
    {"data/speech.mul", 1048576 + 1, true},
};

// Deterministic bytes, so that every platform generates the same set and identical files stay identical.
QByteArray content(const QString &seedText, qint64 length)
{
    quint64 state = 1469598103934665603ull;
    for (const QChar c : seedText)
        state = (state ^ c.unicode()) * 1099511628211ull;
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the demo data set");
}

} // namespace

bool DemoDataSet::createIfMissing(const QString &directory)
{
    if (QFileInfo::exists(directory))
        return false;
    const QString parent = QFileInfo(directory).absolutePath();
    QDir().mkpath(parent);
    // Built beside its place and renamed into it, so a half-written set is never published.
    QTemporaryDir staging(parent + QStringLiteral("/.gamedata-XXXXXX"));
    if (!staging.isValid())
        throw std::runtime_error("cannot create the demo data set");
    for (const char *locale : {"en", "tr", "ru"}) {
        for (const DemoFile &file : demoFiles) {
            const QString path = QString::fromLatin1(file.path);
            const QString seed = file.perLanguage ? path + QLatin1Char('/') + QLatin1String(locale) : path;
            write(staging.path() + QLatin1Char('/') + QLatin1String(locale) + QLatin1Char('/') + path,
                  content(seed, file.length));
        }
    }
    if (!QDir().rename(staging.path(), directory)) {
        if (QFileInfo::exists(directory))
            return false; // another platform on the same folder was quicker
        throw std::runtime_error("cannot publish the demo data set");
    }
    staging.setAutoRemove(false);
    // The staging folder was private; the published set is ordinary data.
    QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther);
    return true;
}
