#pragma once
#include <cstddef>

namespace orl {

// Fills `calls`, a struct of function pointers in the order of `names`, from
// a shared library loaded now (or already loaded); false when the library or
// one of the names is missing. For libraries the program uses rarely, so that
// starting it does not load them.
bool loadLibraryCalls(const char* library, const char* const* names, std::size_t count, void** calls);

template <typename Calls, std::size_t N>
bool loadLibraryCalls(const char* library, const char* const (&names)[N], Calls* calls)
{
    static_assert(sizeof(Calls) == N * sizeof(void*), "one name per function pointer");
    return loadLibraryCalls(library, names, N, reinterpret_cast<void**>(calls));
}

} // namespace orl
