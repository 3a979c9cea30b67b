#pragma once

#include "support/UniqueFd.h"

#include <QString>

#include <memory>

// An object on its way into the store: written under a temporary name in the objects folder (".incoming-"
// and six random characters, a name no object has), so that a half-written object is never seen under its
// content address. Removed again unless it was placed.
class IncomingObject
{
public:
    // Throws PublishError when the temporary file cannot be created.
    explicit IncomingObject(const QString &objectsDirectory);
    ~IncomingObject();
    IncomingObject(const IncomingObject &) = delete;
    IncomingObject &operator=(const IncomingObject &) = delete;

    static constexpr QLatin1StringView namePrefix{".incoming-"};

    // Appends size bytes of the file source from offset, which the caller has read and hashed as data. The
    // kernel copies them from file to file, which costs a third of writing them from memory; where the file
    // system cannot copy, data is written instead. Either way the bytes are read back and compared with data, so
    // the object holds exactly the bytes described. False when a copy differs (the source changed meanwhile).
    // Throws PublishError naming the object and the system's reason when the disk refuses the bytes or takes
    // fewer of them.
    bool append(int source, qint64 offset, const char *data, qsizetype size);
    // Closes the file, confirming every write (flush: after writing it to disk), and renames it to target
    // (replacing what is there).
    void place(const QString &target, bool flush);
    // Removes the temporary file now.
    void discard();

    QString location() const { return m_location; }

private:
    // False when the source ended early.
    bool copy(int source, qint64 offset, qsizetype size);
    void write(const char *data, qsizetype size);
    [[noreturn]] void refuse(int error) const;

    UniqueFd m_file;
    QString m_location;
    bool m_present = false;
    qint64 m_size = 0;
    bool m_copies = true;
    std::unique_ptr<char[]> m_readBack;
    qsizetype m_readBackSize = 0;
};
