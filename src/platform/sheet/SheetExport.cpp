#include "platform/sheet/SheetExport.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/VbNumber.h"
#include "platform/grid/ListGrid.h"
#include "platform/grid/ListGridModel.h"
#include "platform/db/FileRules.h"
#include "platform/sheet/SheetEscapes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <xlsxwriter.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orl {

namespace {

constexpr int kMaxSheetRows = 1048576;   // rows of one .xlsx sheet
constexpr int kMaxSheetColumns = 16384;
constexpr int kMaxCellText = 32767;      // characters of one cell


// The hidden file an export is built in, beside its target.
const QString kExportPartPattern = QStringLiteral(".~export-XXXXXX.xlsx");

// A kill during an export leaves its hidden file in the folder: an export
// removes those that earlier runs left there (changed before `before`).
// One that another copy of the program is writing now is locked by it and
// stays.
void removeStaleExportParts(const QString& folder, const QDateTime& before)
{
    QString glob = kExportPartPattern;
    glob.replace(QStringLiteral("XXXXXX"), QStringLiteral("??????"));
    const QFileInfoList parts = QDir(folder).entryInfoList({glob}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& part : parts) {
        if (part.isSymLink() || part.lastModified() >= before)
            continue;
        const int fd = ::open(QFile::encodeName(part.absoluteFilePath()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QFile::remove(part.absoluteFilePath());
        ::close(fd);
    }
}

QString lxwText(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

QString tooLongText(const SheetTable& table, int row, int column, qsizetype length)
{
    const QString caption = table.header.value(column);
    const QString place = row < 0 ? QStringLiteral("标题行第%1列").arg(column + 1)
                          : caption.isEmpty()
                              ? QStringLiteral("第%1行第%2列").arg(row + 1).arg(column + 1)
                              : QStringLiteral("第%1行“%2”列").arg(row + 1).arg(caption.left(40));
    return QStringLiteral("%1的内容有%2个字符，超过了电子表格一个单元格最多能容纳的%3个字符，没有导出。")
        .arg(place)
        .arg(length)
        .arg(kMaxCellText);
}

// The first text too long for a cell (row -1 = the header row); false when
// every text fits.
[[nodiscard]] bool findTooLongText(const SheetTable& table, QString* error)
{
    for (int c = 0; c < table.header.size(); ++c)
        if (table.header.at(c).size() > kMaxCellText) {
            *error = tooLongText(table, -1, c, table.header.at(c).size());
            return true;
        }
    for (int r = 0; r < table.rows.size(); ++r) {
        const QVariantList& row = table.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row.at(c);
            if (v.typeId() == QMetaType::QString && v.toString().size() > kMaxCellText) {
                *error = tooLongText(table, r, c, v.toString().size());
                return true;
            }
        }
    }
    return false;
}

// A text as the writer gets it: the writer takes a C string, so a NUL is
// written as the escape "_x0000_" that it writes for the other control
// characters, and the text goes on after it.
QString sheetText(const QString& t)
{
    QString out = protectSheetEscapes(t);
    out.replace(QChar(0), QStringLiteral("_x0000_"));
    return out;
}

// Writes the workbook into `path`; the caller moves it into place. *sysError
// is the system's error number after a failed write (0 when none was set).
[[nodiscard]] bool writeWorkbook(const QString& path, const SheetTable& table, const QString& sheetName, QString* error,
                                 int* sysError)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;   // rows go to disk as they are written
    options.use_zip64 = LXW_TRUE;
    // The writer's own temporary files beside the workbook: a full disk is
    // then the target's, and said so.
    const QByteArray tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    errno = 0;
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    *sysError = errno;
    if (!wb) {
        *error = QStringLiteral("无法创建电子表格");
        return false;
    }
    const QByteArray name = sheetName.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
    if (!ws) {
        *sysError = errno;
        workbook_close(wb);
        *error = QStringLiteral("无法创建工作表") + sheetName;
        return false;
    }

    QList<lxw_format*> formats;
    for (int c = 0; c < table.header.size(); ++c) {
        lxw_format* f = nullptr;
        if (c < table.formats.size() && !table.formats.at(c).isEmpty()) {
            f = workbook_add_format(wb);
            format_set_num_format(f, table.formats.at(c).toUtf8().constData());
        }
        formats << f;
    }

    lxw_error failure = LXW_NO_ERROR;
    lxw_row_t failedRow = 0;
    lxw_col_t failedColumn = 0;
    auto put = [&](lxw_row_t r, lxw_col_t c, const QVariant& v) {
        if (failure != LXW_NO_ERROR || !v.isValid() || v.isNull())
            return;
        lxw_format* f = c < formats.size() ? formats.at(c) : nullptr;
        lxw_error e;
        if (isNumberValue(v)) {
            e = worksheet_write_number(ws, r, c, v.toDouble(), f);
        } else {
            const QString t = v.toString();
            if (t.isEmpty())
                return;
            // The writer escapes control characters as "_xHHHH_"; such a
            // sequence already in the text is protected so that a reader
            // gives back the text as it was.
            e = worksheet_write_string(ws, r, c, sheetText(t).toUtf8().constData(), nullptr);
        }
        if (e != LXW_NO_ERROR) {
            failure = e;
            failedRow = r;
            failedColumn = c;
        }
    };

    for (int c = 0; c < table.header.size(); ++c)
        put(0, lxw_col_t(c), table.header.at(c));
    for (int r = 0; r < table.rows.size() && failure == LXW_NO_ERROR; ++r) {
        const QVariantList& row = table.rows.at(r);
        for (int c = 0; c < row.size(); ++c)
            put(lxw_row_t(r + 1), lxw_col_t(c), row.at(c));
    }
    errno = 0;
    const lxw_error closed = workbook_close(wb);
    *sysError = errno;
    if (failure == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
        // Within the limit as text, but not once its escapes are written.
        const QVariant v = failedRow == 0 ? QVariant(table.header.value(failedColumn))
                                          : table.rows.at(failedRow - 1).at(failedColumn);
        *error = tooLongText(table, int(failedRow) - 1, int(failedColumn), sheetText(v.toString()).size());
        return false;
    }
    if (failure != LXW_NO_ERROR) {
        *error = QStringLiteral("第%1行第%2列无法写入电子表格（%3）")
                     .arg(failedRow + 1)
                     .arg(failedColumn + 1)
                     .arg(lxwText(failure));
        return false;
    }
    if (closed != LXW_NO_ERROR) {
        *error = QStringLiteral("无法写入文件") + QDir::toNativeSeparators(path) + QStringLiteral("：") + lxwText(closed);
        return false;
    }
    return true;
}

} // namespace

std::optional<SheetTable> sheetTableFrom(ListGridModel& model, const QList<int>& columns, QString* error)
{
    if (!model.fetchAll(error))
        return std::nullopt;
    SheetTable t;
    for (int c : columns) {
        t.header << model.headerText(c);
        // A column shown with every decimal its values hold is written with
        // the stored values and a format that shows them so.
        t.formats << (model.isColumnFormatAtLeast(c) ? sheetFormatAtLeast(model.columnFormat(c))
                                                      : model.columnFormat(c));
    }
    const int rows = model.rowCount();
    t.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVariantList out;
        out.reserve(columns.size());
        for (int c : columns) {
            const QString shown = model.text(r, c);
            if (model.isNumeric(r, c)) {
                if (model.columnFormat(c).isEmpty() || model.isColumnFormatAtLeast(c)) {
                    const QVariant v = model.value(r, c);
                    out << (isNumberValue(v) ? v : QVariant(v.toString().toDouble()));
                } else {
                    // The number as shown: rounded by the column's format.
                    bool ok = false;
                    QString plain = shown;
                    plain.remove(QLatin1Char(','));
                    const double d = plain.toDouble(&ok);
                    out << (ok ? QVariant(d) : QVariant(shown));
                }
            } else {
                out << (shown.isEmpty() ? QVariant() : QVariant(shown));
            }
        }
        t.rows << out;
    }
    return t;
}

std::optional<SheetTable> sheetTableFrom(ListGridModel& model, QString* error)
{
    return sheetTableFrom(model, model.visibleColumns(), error);
}

std::optional<SheetTable> sheetTableFrom(ListGrid& grid, QString* error)
{
    return sheetTableFrom(*grid.gridModel(), grid.visibleColumns(), error);
}

bool writeSheet(const QString& file, const SheetTable& table, QString* error, const QString& sheetName)
{
    QString dummy;
    QString& err = error ? *error : dummy;
    err.clear();
    if (file.trimmed().isEmpty()) {
        err = QStringLiteral("没有指定文件名");
        return false;
    }
    if (table.rows.size() + 1 > kMaxSheetRows) {
        err = QStringLiteral("行数超过电子表格的上限（%1行）").arg(kMaxSheetRows);
        return false;
    }
    int width = int(table.header.size());
    for (const QVariantList& r : table.rows)
        width = qMax(width, int(r.size()));
    if (width > kMaxSheetColumns) {
        err = QStringLiteral("列数超过电子表格的上限（%1列）").arg(kMaxSheetColumns);
        return false;
    }
    // Checked before anything is written: the target stays as it was.
    if (findTooLongText(table, &err))
        return false;

    const QFileInfo target(file);
    if (target.isDir()) {
        err = QStringLiteral("无法写入文件") + QDir::toNativeSeparators(file) + QStringLiteral("：这是一个文件夹");
        return false;
    }
    // Built beside the target and renamed over it once complete, so a failed
    // export leaves no half-written file and keeps an existing one intact.
    // A write that failed on a full disk says so and names the folder, never
    // the hidden temporary file or the zip library's words.
    const QString folder = target.absolutePath();
    const auto diskFull = [&folder](int sysError) { return isDiskFullError(sysError) || lacksRoom(folder); };
    removeStaleExportParts(folder, QDateTime::currentDateTime());
    QTemporaryFile tmp(folder + QLatin1Char('/') + kExportPartPattern);
    tmp.setAutoRemove(false);
    if (!tmp.open()) {
        err = diskFull(errno) ? diskFullMessage(folder)
                              : QStringLiteral("无法写入文件") + QDir::toNativeSeparators(file) + QStringLiteral("：")
                                    + tmp.errorString();
        return false;
    }
    const QString tmpName = tmp.fileName();
    // Held open and locked until the file is in place or removed: another
    // copy of the program cleaning the folder leaves it alone.
    ::flock(tmp.handle(), LOCK_EX | LOCK_NB);

    int sysError = 0;
    if (!writeWorkbook(tmpName, table, sheetName, &err, &sysError)) {
        const bool full = diskFull(sysError);
        QFile::remove(tmpName);
        if (full)
            err = diskFullMessage(folder);
        else
            err.replace(QDir::toNativeSeparators(tmpName), QDir::toNativeSeparators(file));
        return false;
    }
    // QTemporaryFile creates the file 0600; give it the usual permissions.
    QFile::setPermissions(tmpName, newFilePermissions());
    QString why;
    if (!durableRename(tmpName, target.absoluteFilePath(), &why)) {
        err = diskFull(errno) ? diskFullMessage(folder)
                              : QStringLiteral("无法写入文件") + QDir::toNativeSeparators(file) + QStringLiteral("：") + why;
        QFile::remove(tmpName);
        return false;
    }
    return true;
}

QString xlsxName(const QString& proposedName)
{
    if (proposedName.isEmpty())
        return proposedName;
    const QFileInfo fi(proposedName);
    const QString suffix = fi.suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return proposedName;
    if (suffix == QLatin1String("xls") || proposedName.endsWith(QLatin1Char('.')))
        return proposedName.left(proposedName.size() - suffix.size()) + QStringLiteral("xlsx");
    return proposedName + QStringLiteral(".xlsx");
}

} // namespace orl
