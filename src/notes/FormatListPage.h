#pragma once
#include <QList>
#include <QString>

namespace orl {

// One row of the maker's format list page.
struct FormatListRow {
    QString xuHao;    // [序号]
    QString name;     // [格式名称]
    QString address;  // [下载路径]
};

// The format list page: "/shd/格式下载页面/main.asp" on the maker's host; only
// its first 20,000 bytes are read, as GBK text.
struct FormatListPage {
    enum Status {
        NoList,    // no "格式名称" anywhere: the fetch failed or the page is no list
        Complete,  // the list was read to its end
        Broken     // the list or a row is cut off; rows before it are kept
    };
    Status status = NoList;
    QList<FormatListRow> rows;

    static QString path() { return QStringLiteral("/shd/格式下载页面/main.asp"); }
    static constexpr qint64 kBytes = 20000;
};

// Parses the page text: the list stands between the first "总开始" and the
// first "总结束", each row ends with "行结束" (a last row without it is
// dropped), and the fields are the texts between their tags, verbatim. A
// list without its end, or a row with a missing tag, is Broken; the rows
// before the fault are kept.
FormatListPage parseFormatListPage(const QString& text);

// The file name a downloaded format is saved under: the last segment of
// the address without its extension. Empty when the address is not an
// http/https URL or the name could not be a file of the download folder
// (empty, ".", "..").
QString get_url_file_name(const QString& address);

} // namespace orl
