#pragma once

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>

// The realistic game data set the verification and publishing benchmarks build: a few large art and map files,
// many mid-sized ones, optional music and small tables, and tiledata.mul; 57 files, the large ones grown until the
// set reaches the requested size. Roughly half the required bytes carry a whole-file digest as well.
namespace GameDataSet {

constexpr qint64 mib = 1048576;

enum class Kind { requiredWithSha, requiredOnly, optional };

struct File
{
    QString path; // relative to the data set's folder
    qint64 length = 0;
    Kind kind = Kind::requiredOnly;
};

inline QList<File> layout(qint64 totalMib)
{
    using enum Kind;
    QList<File> files;
    const qint64 large[] = {160, 120, 96, 80, 64, 48};
    for (int i = 0; i < 6; ++i)
        files.append(
            {QStringLiteral("art%1.mul").arg(i), large[i] * mib + 12345 * i, i % 2 ? requiredOnly : requiredWithSha});
    for (int i = 0; i < 24; ++i)
        files.append({QStringLiteral("map%1.mul").arg(i), (8 + (i * 7) % 17) * mib + 777 * i,
                      i % 3 ? requiredOnly : requiredWithSha});
    for (int i = 0; i < 16; ++i)
        files.append({QStringLiteral("Music/track%1.mp3").arg(i), (2 + i % 5) * mib + 4321 * i, optional});
    for (int i = 0; i < 10; ++i)
        files.append({QStringLiteral("table%1.mul").arg(i), (i + 1) * 98765, i % 2 ? requiredOnly : requiredWithSha});
    files.append({QStringLiteral("tiledata.mul"), 3 * mib + 1, requiredWithSha});
    qint64 total = 0;
    for (const File &file : files)
        total += file.length;
    for (int i = 0; total < totalMib * mib; i = (i + 1) % 6) {
        files[i].length += 16 * mib;
        total += 16 * mib;
    }
    return files;
}

// Writes the data set's files with pseudo-random bytes, the same on every run.
class Writer
{
public:
    // Writes file below root and returns its path; blockWritten sees each block (a 1 MiB chunk, the last one
    // shorter) as it is written.
    QString write(const QString &root, const File &file,
                  const std::function<void(QByteArrayView)> &blockWritten = nullptr)
    {
        QFile out(root + QLatin1Char('/') + file.path);
        QDir().mkpath(QFileInfo(out.fileName()).path());
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(out.fileName()));
        for (qint64 offset = 0; offset < file.length; offset += mib) {
            for (qint64 i = 0; i < mib / 8; ++i) {
                m_state ^= m_state << 13;
                m_state ^= m_state >> 7;
                m_state ^= m_state << 17;
                m_block[size_t(i)] = m_state;
            }
            const QByteArrayView bytes(reinterpret_cast<const char *>(m_block.get()),
                                       std::min(mib, file.length - offset));
            out.write(bytes.data(), bytes.size());
            if (blockWritten)
                blockWritten(bytes);
        }
        return out.fileName();
    }

private:
    quint64 m_state = 0x9e3779b97f4a7c15ULL;
    std::unique_ptr<quint64[]> m_block = std::make_unique<quint64[]>(size_t(mib / 8));
};

// What both benchmarks take: --dir DIRECTORY (below which the data set is built), --size-mib N, --rounds N.
struct Options
{
    QString directory;
    qint64 totalMib = 0;
    int rounds = 0;

    static Options parse(const QStringList &arguments, qint64 defaultMib)
    {
        const auto option = [&](const char *name, const QString &fallback) {
            const qsizetype at = arguments.indexOf(QString::fromLatin1(name));
            return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : fallback;
        };
        return {option("--dir", QDir::tempPath()), option("--size-mib", QString::number(defaultMib)).toLongLong(),
                option("--rounds", QStringLiteral("5")).toInt()};
    }
};

} // namespace GameDataSet
