#pragma once

#include <QByteArray>

namespace RedirectRule {

// Whether an answer asks to be redirected: a redirect status with a usable Location. The launcher follows no
// redirect; an answer that only carries a 3xx status (300, 304, a redirect status without Location) is an answer
// like any other and is judged by its status.
bool asksToRedirect(int status, const QByteArray &location);

} // namespace RedirectRule
