/*
 * Keeps the message also as UTF-8, so what() returns a pointer that stays valid.
 */
#include "publish/PublishError.h"

#include <cstring>

PublishError::PublishError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

QString PublishError::systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
