#pragma once

#include <QLibrary>

// Sets function to the library's function of that name, loading the library first if need be; false when the
// library cannot be loaded or has no such function (QLibrary::errorString() says why).
template <typename Function> bool resolveFunction(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}
