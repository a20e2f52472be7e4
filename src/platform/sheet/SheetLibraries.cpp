#include "platform/sheet/SheetLibraries.h"

#include <dlfcn.h>

namespace orl {

namespace {

// Fills `calls` from the library; false when it or one of the names is missing.
template <typename Calls, size_t N>
bool load(const char* library, const char* const (&names)[N], Calls* calls)
{
    static_assert(sizeof(Calls) == N * sizeof(void*));
    void* lib = dlopen(library, RTLD_NOW);
    if (!lib)
        return false;
    auto* slots = reinterpret_cast<void**>(calls);
    for (size_t i = 0; i < N; ++i)
        if (!(slots[i] = dlsym(lib, names[i])))
            return false;
    return true;
}

} // namespace

const XlsxWriterCalls* xlsxWriter()
{
    static XlsxWriterCalls calls;
    static const bool loaded =
        load("libxlsxwriter.so.4",
             {"workbook_new_opt", "workbook_add_worksheet", "workbook_add_format", "workbook_close",
              "format_set_num_format", "worksheet_write_number", "worksheet_write_string", "lxw_strerror"},
             &calls);
    return loaded ? &calls : nullptr;
}

const UnzipCalls* unzip()
{
    static UnzipCalls calls;
    static const bool loaded = load("libminizip.so.1",
                                    {"unzOpen64", "unzClose", "unzLocateFile", "unzOpenCurrentFile",
                                     "unzReadCurrentFile", "unzCloseCurrentFile"},
                                    &calls);
    return loaded ? &calls : nullptr;
}

} // namespace orl
