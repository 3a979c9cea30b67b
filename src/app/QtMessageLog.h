#pragma once

#include <QString>

// Where Qt's own messages (warnings of its plugins and platform integration) go.
namespace QtMessageLog {

// From now on Qt's messages are appended to the file at path, or dropped when path is empty, instead of
// going to standard error, which a probe keeps for its one line. A fatal message still reaches standard
// error: the process ends with it.
void divert(const QString &path);

} // namespace QtMessageLog
