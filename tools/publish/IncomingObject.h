#pragma once

#include "support/UniqueFd.h"

#include <QString>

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

    // Appends bytes. Throws PublishError when the disk refuses them.
    void write(const char *data, qsizetype size);
    // Closes the file, confirming every write, and renames it to target (replacing what is there).
    void place(const QString &target);
    // Removes the temporary file now.
    void discard();

    QString location() const { return m_location; }

private:
    UniqueFd m_file;
    QString m_location;
    bool m_present = false;
};
