#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace orl::test {

// Writes small .xls workbooks (BIFF8 in a compound file) record by record,
// with the cell records other spreadsheet programs write: numbers (NUMBER,
// RK, MULRK), shared texts (LABELSST, rich-text entries included), LABEL,
// RSTRING, BOOLERR and formulas with their stored results.
class XlsWriter {
public:
    // Shared strings; a rich entry carries formatting runs. With splitAt > 0
    // the SST record is cut after that many bytes of its body (a CONTINUE
    // record carries the rest, the way Excel splits a long table).
    int sharedString(const QString& text, bool rich = false);
    void setSstSplit(int splitAt) { m_sstSplit = splitAt; }
    // Each SST or CONTINUE record holds that many whole strings, so a large
    // table has as many breaks as it has strings / perRecord.
    void setSstStringsPerRecord(int perRecord) { m_sstPerRecord = perRecord; }

    // An Excel 95 workbook (BIFF5, stream "Book") in that code page: every
    // text is written as the bytes of its Latin-1 characters, so a test
    // gives a code page's bytes as QString::fromLatin1(bytes).
    void setBiff5(quint16 codePage) { m_biff5CodePage = codePage; }
    // The 1904 date system (a DATEMODE record): serial 0 is 1904-01-01.
    void setDate1904(bool on) { m_date1904 = on; }
    // A number format and `count` XF records that use it, beside the two
    // the writer always has (XF 0 general, XF 1 a date). A code too long
    // for one record goes on in CONTINUE records.
    void addFormat(quint16 index, const QString& code, int count);
    // One more XF record, showing the number format of that index (a
    // built-in one, which has no FORMAT record, or one of addFormat);
    // answers the XF's number for the cells.
    quint16 addXf(quint16 formatIndex);

    void addSheet(const QString& name);   // the cells below go to this sheet
    void number(int row, int col, double v, quint16 xf = 0);
    void rk(int row, int col, qint32 integerTimes100);           // an RK holding value / 100
    void mulRk(int row, int col, const QList<qint32>& integers);  // RK integers side by side
    void labelSst(int row, int col, int index);
    void label(int row, int col, const QString& text);
    void rstring(int row, int col, const QString& text);
    void boolErr(int row, int col, quint8 value, bool isError);
    void formulaNumber(int row, int col, double v);
    // A formula whose result is a text; withString false leaves out the
    // STRING record that must carry it (a damaged file).
    void formulaText(int row, int col, const QString& text, bool withString = true);
    // Its STRING record cut every pieceBytes bytes into CONTINUE records of
    // plain bytes, with no flags byte after a cut and a character possibly
    // split by one, as gnumeric writes a long formula text.
    void formulaTextInPieces(int row, int col, const QString& text, int pieceBytes);
    void formulaBool(int row, int col, bool v);
    void formulaError(int row, int col, quint8 code);
    void raw(quint16 type, const QByteArray& body);   // any record into the sheet

    // A date format on XF 1 ("yyyy-mm-dd").
    QByteArray workbook() const;
    bool write(const QString& file) const;

    static QByteArray compoundFile(const QByteArray& workbookStream,
                                   const QString& streamName = QStringLiteral("Workbook"));
    // A container of up to three named streams (an encrypted package has
    // "EncryptionInfo" and "EncryptedPackage").
    static QByteArray compoundFile(const QList<QPair<QString, QByteArray>>& streams);

private:
    struct Sheet {
        QString name;
        QByteArray records;
    };
    QByteArray& cells();
    QByteArray cellText(const QString& s) const;
    QStringList m_strings;
    QList<bool> m_rich;
    QList<Sheet> m_sheets;
    int m_sstSplit = 0;
    int m_sstPerRecord = 0;
    quint16 m_biff5CodePage = 0;
    bool m_date1904 = false;
    struct Format {
        quint16 index;
        QString code;
    };
    QList<Format> m_formats;
    QList<quint16> m_xfFormats;   // the XF records after the first two
};

} // namespace orl::test
