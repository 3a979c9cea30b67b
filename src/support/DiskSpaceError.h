#pragma once

#include "support/LauncherError.h"

#include <QLocale>

// The data folder's file system has less room than the files still to be written need. Found before the writing
// begins, so the text says so plainly instead of naming the first file that could not be written.
class DiskSpaceError : public LauncherError
{
public:
    // The sizes are written in locale, as the download's progress shows them.
    DiskSpaceError(qint64 needed, qint64 available, const QLocale &locale);

    qint64 needed() const { return m_needed; }
    qint64 available() const { return m_available; }

private:
    qint64 m_needed;
    qint64 m_available;
};
