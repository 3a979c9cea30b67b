/*
 * Finds a prepared screen by linear search of the constant table, so the returned pointer stays
 * valid throughout the run.
 */
#include "probes/PreviewScreens.h"

#include <algorithm>

namespace PreviewScreens {

const PreviewScreen *find(const QString &name)
{
    const auto found =
        std::find_if(all.begin(), all.end(), [&name](const PreviewScreen &screen) { return name == screen.name; });
    return found == all.end() ? nullptr : &*found;
}

} // namespace PreviewScreens
