#include "publish/SiteLock.h"

#include "publish/PublishError.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

SiteLock::SiteLock(const QString &siteDirectory, Mode mode)
{
    if (!QDir().mkpath(siteDirectory))
        throw PublishError(siteDirectory + QStringLiteral(": the folder cannot be created"));
    const QString location = siteDirectory + QStringLiteral("/.publish-lock");
    m_file.reset(::open(QFile::encodeName(location).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
    int result = m_file.isValid() ? 0 : -1;
    while (result == 0 && (result = ::flock(m_file.get(), mode == Mode::Shared ? LOCK_SH : LOCK_EX)) != 0 &&
           errno == EINTR)
        result = 0;
    if (result != 0)
        throw PublishError(location + QStringLiteral(": the site cannot be locked (%1)")
                                          .arg(PublishError::systemText(errno)));
}
