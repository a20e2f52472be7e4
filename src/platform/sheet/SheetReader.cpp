/*
 * Opens a workbook by the signature at its start and keeps the cells of one selected sheet at a
 * time. open() clears the old state, picks the .xlsx or .xls book, then selects sheet 0 through
 * the same path as a later selectSheet(). The cell getters read the shared cells object, which is
 * an empty one while no sheet is selected, so they need no check for an open file.
 */
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/SheetBook.h"
#include "platform/paths/PickedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace orl {

namespace {

QString numberText(double d)
{
    // Whole numbers below 1e15 fit qint64 exactly and print without an exponent: 3.0 gives "3".
    // The finite test comes first because the cast is undefined for infinity and NaN.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", not
    // "0.30000000000000004".
    return QString::number(d, 'g', 15);
}

const std::shared_ptr<const SheetCells>& noCells()
{
    static const std::shared_ptr<const SheetCells> none = std::make_shared<SheetCells>();
    return none;
}

} // namespace

QString sheetCellText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return numberText(v.toDouble());
    return v.toString();
}

struct SheetReader::Impl {
    std::unique_ptr<SheetBook> book;
    QString file;
    QString error;
    int current = -1;
    std::shared_ptr<const SheetCells> cells = noCells();
};

SheetReader::SheetReader() : d(std::make_unique<Impl>()) {}
SheetReader::~SheetReader() = default;

bool SheetReader::open(const QString& file, QString* error)
{
    close();
    d->file = file;
    // Drops the book, so isOpen() is false after a failure, while fileName() still gives the file
    // that was refused.
    auto fail = [&](const QString& why) {
        d->book.reset();
        d->error = why;
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo fi(file);
    if (!fi.exists() && !fi.isSymLink())
        return fail(QStringLiteral("文件不存在：") + QDir::toNativeSeparators(file));
    // A pipe or a device is refused by name before anything opens it: the
    // open or the reads would wait forever.
    QFile f;
    QString refused;
    if (!openPickedFile(file, f, &refused))
        return fail(refused);
    // Eight bytes cover the longer of the two signatures. A shorter file yields fewer bytes and is
    // refused below unless it starts with the zip one.
    const QByteArray magic = f.read(8);
    const qint64 size = f.size();
    f.close();

    QString why;
    const qint64 budget = sheetMemoryBudget(size);
    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray oleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (magic.startsWith(zipMagic))
        d->book = openXlsxBook(file, budget, &why);
    else if (magic == oleMagic)
        d->book = openXlsBook(file, budget, &why);
    else
        return fail(QStringLiteral("不是EXCEL文件：") + QDir::toNativeSeparators(file));
    if (!d->book)
        return fail(why);
    // A workbook whose first sheet cannot be read is not left open, even if its other sheets could
    // be.
    if (!selectSheet(0, &why))
        return fail(why);
    d->error.clear();
    return true;
}

void SheetReader::close()
{
    d->book.reset();
    d->file.clear();
    d->error.clear();
    d->current = -1;
    d->cells = noCells();
}

bool SheetReader::isOpen() const { return d->book != nullptr; }
QString SheetReader::fileName() const { return d->file; }
QString SheetReader::errorText() const { return d->error; }

QStringList SheetReader::sheetNames() const
{
    return d->book ? d->book->sheetNames() : QStringList();
}

int SheetReader::sheetCount() const
{
    return int(sheetNames().size());
}

bool SheetReader::selectSheet(int index, QString* error)
{
    // An empty text here means no failure so far. A bad index leaves the sheet selected before in
    // place; a failed load leaves none selected.
    QString why;
    if (!d->book)
        why = QStringLiteral("没有打开EXCEL文件");
    else if (index < 0 || index >= sheetCount())
        why = QStringLiteral("没有第%1个工作表").arg(index + 1);
    std::shared_ptr<const SheetCells> cells;
    if (why.isEmpty()) {
        // The sheet shown before is let go first: two large sheets need
        // not be held at once.
        d->cells = noCells();
        d->current = -1;
        // The outcome below is decided by the text alone, so a failure that gave no reason must
        // get one.
        if (!d->book->load(index, &cells, &why) && why.isEmpty())
            why = QStringLiteral("工作表无法读取");
    }
    if (!why.isEmpty()) {
        d->error = why;
        if (error)
            *error = why;
        return false;
    }
    d->cells = std::move(cells);
    d->current = index;
    return true;
}

bool SheetReader::selectSheet(const QString& name, QString* error)
{
    // With duplicate names the first sheet of that name is taken.
    const int i = int(sheetNames().indexOf(name));
    if (i < 0) {
        d->error = QStringLiteral("没有名为%1的工作表").arg(name);
        if (error)
            *error = d->error;
        return false;
    }
    return selectSheet(i, error);
}

int SheetReader::currentSheet() const { return d->current; }
int SheetReader::rowCount() const { return d->cells->rowCount(); }
int SheetReader::columnCount() const { return d->cells->columnCount(); }
QVariant SheetReader::value(int row, int column) const { return d->cells->value(row, column); }
QString SheetReader::text(int row, int column) const { return d->cells->text(row, column); }
std::shared_ptr<const SheetCells> SheetReader::cells() const { return d->cells; }

} // namespace orl

namespace orl {

QList<QVariantList> SheetReader::rows() const
{
    const SheetCells& c = *d->cells;
    // Starts with an invalid QVariant in every position, then only the stored cells are filled in,
    // so gaps stay invalid.
    QList<QVariantList> out(c.rowCount(), QVariantList(c.columnCount()));
    for (qsizetype i = 0; i < c.size(); ++i)
        out[c.cellRow(i)][c.cellColumn(i)] = c.cellValue(i);
    return out;
}

} // namespace orl
