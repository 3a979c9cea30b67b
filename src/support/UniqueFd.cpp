#include "support/UniqueFd.h"

#include <cerrno>
#include <unistd.h>

UniqueFd::~UniqueFd()
{
    close();
}

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

int UniqueFd::release() noexcept
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return descriptor;
}

void UniqueFd::reset(int descriptor) noexcept
{
    if (descriptor == m_descriptor)
        return;
    close();
    m_descriptor = descriptor;
}

int UniqueFd::close() noexcept
{
    const int descriptor = release();
    if (descriptor < 0)
        return 0;
    // The error number of a descriptor closed on the way out of a failed call must survive for its caller.
    const int saved = errno;
    const int result = ::close(descriptor) == 0 ? 0 : errno;
    errno = saved;
    return result;
}
