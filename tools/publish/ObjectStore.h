#pragma once

#include <QString>

class IncomingObject;
class RunStop;

// The objects folder of a site: every object stored under the SHA-256 digest text of its bytes, so a file that
// is the same in two languages or two releases is stored once and an address never changes its bytes.
class ObjectStore
{
public:
    explicit ObjectStore(const QString &siteDirectory);

    enum class Placement {
        Added,          // the object was not there
        AlreadyPresent, // it was there with the right bytes and is left untouched
        Repaired,       // it was there with other bytes and has been replaced
    };

    QString directory() const { return m_directory; }
    QString location(const QString &digest) const { return m_directory + u'/' + digest; }

    // Creates the objects folder when missing. Throws PublishError.
    void create() const;

    // Puts an incoming object whose bytes have the digest and length in place: renamed to its address (flush: once
    // its bytes are on disk) unless a correct object is already there (checked by its bytes), in which case it is
    // discarded.
    Placement place(IncomingObject &incoming, const QString &digest, qint64 length, bool flush,
                    const RunStop &stop) const;

    // Whether location is a regular file (a link is not followed) of length bytes whose digest is digest.
    // Throws PublishError only when a stop was requested.
    static bool holds(const QString &location, const QString &digest, qint64 length, const RunStop &stop);

    // Writes the folder's entries to disk: with every object placed with flush, a manifest written after it never
    // names an object a power cut could lose. Throws PublishError.
    void syncToDisk() const;

private:
    QString m_directory;
};
