#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStringList>

#include <functional>

// morvane-publish run as a shard operator runs it, and the small data folders the tests publish.
namespace PublishRun {

struct Result
{
    int exitCode = -1;
    QString output;
    QString errors;
};

inline Result run(const QStringList &arguments, const std::function<void()> &childSetup = {})
{
    QProcess process;
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.start(QStringLiteral(MORVANE_PUBLISH), arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The name of an object of these bytes, computed with Qt's SHA-256 rather than the tool's own.
inline QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline QStringList addArguments(const QString &locale, const QString &data, const QString &site,
                                const QStringList &more = {})
{
    return QStringList{QStringLiteral("add"),
                       QStringLiteral("--locale"),
                       locale,
                       QStringLiteral("--locale-version"),
                       QStringLiteral("2026.12"),
                       QStringLiteral("--content-host"),
                       QStringLiteral("cdn.example.org"),
                       QStringLiteral("--from"),
                       data} +
           more + QStringList{site};
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that differ with the seed and look like data, not a repeated pattern.
inline QByteArray bytes(const QByteArray &seed, qsizetype length)
{
    QByteArray result(length, Qt::Uninitialized);
    quint32 state = qHash(seed) | 1;
    for (qsizetype i = 0; i < length; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        result[i] = char(state);
    }
    return result;
}

// The objects folder's entries.
inline QStringList objects(const QString &site)
{
    return QDir(site + QStringLiteral("/objects")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

inline QSet<QString> objectSet(const QString &site)
{
    const QStringList names = objects(site);
    return QSet<QString>(names.cbegin(), names.cend());
}

} // namespace PublishRun
