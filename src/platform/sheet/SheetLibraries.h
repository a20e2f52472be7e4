#pragma once
#include <minizip/unzip.h>
#include <xlsxwriter.h>

namespace orl {

// The spreadsheet writer and the zip reader are loaded on first use, not
// when the program starts: the writer brings a large crypto library with it,
// and starting the program needs neither. Each returns nullptr when its
// library cannot be loaded.

struct XlsxWriterCalls {
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::lxw_strerror) lxw_strerror;
};
const XlsxWriterCalls* xlsxWriter();

struct UnzipCalls {
    decltype(&::unzOpen64) unzOpen64;
    decltype(&::unzClose) unzClose;
    decltype(&::unzLocateFile) unzLocateFile;
    decltype(&::unzOpenCurrentFile) unzOpenCurrentFile;
    decltype(&::unzReadCurrentFile) unzReadCurrentFile;
    decltype(&::unzCloseCurrentFile) unzCloseCurrentFile;
};
const UnzipCalls* unzip();

} // namespace orl
