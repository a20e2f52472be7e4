/*
 * Binds every symbol of the library on opening it, then copies the named addresses in order until
 * one is missing.
 */
#include "platform/dl/LibraryCalls.h"

#include <dlfcn.h>

namespace orl {

bool loadLibraryCalls(const char* library, const char* const* names, std::size_t count, void** calls)
{
    void* lib = dlopen(library, RTLD_NOW);
    if (!lib)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!(calls[i] = dlsym(lib, names[i])))
            return false;
    return true;
}

} // namespace orl
