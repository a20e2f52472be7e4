/*
 * Fills one table of function pointers for each library on the first call and hands out that same
 * table afterwards. A failed load is remembered too: later calls answer nullptr without another
 * attempt.
 */
#include "platform/sheet/SheetLibraries.h"

#include "platform/dl/LibraryCalls.h"

namespace orl {

const XlsxWriterCalls* xlsxWriter()
{
    static XlsxWriterCalls calls;
    // The names stand in the order of the struct's members; keep both lists in step.
    static const bool loaded = loadLibraryCalls(
        ORL_XLSXWRITER_SONAME,
        {"workbook_new_opt", "workbook_add_worksheet", "workbook_add_format", "workbook_close", "format_set_num_format",
         "worksheet_write_number", "worksheet_write_string", "lxw_strerror"},
        &calls);
    return loaded ? &calls : nullptr;
}

const UnzipCalls* unzip()
{
    static UnzipCalls calls;
    static const bool loaded = loadLibraryCalls(ORL_MINIZIP_SONAME,
                                                {"unzOpen64", "unzClose", "unzLocateFile", "unzOpenCurrentFile",
                                                 "unzReadCurrentFile", "unzCloseCurrentFile"},
                                                &calls);
    return loaded ? &calls : nullptr;
}

} // namespace orl
