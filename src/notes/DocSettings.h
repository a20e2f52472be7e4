#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace orl {
class Database;

// Name/value pairs of DT_单据参数, in the order they are written.
using SettingPairs = QList<QPair<QString, QString>>;

// One row of DT_表字段 as the layout tabs edit it.
struct FieldLayoutRow {
    qint64 xuHao = 0;
    QString field;     // 字段名 (not edited)
    QString caption;   // 显示名
    bool shown = false;// 显示 "1" / ""
    QString width;     // 列宽, as typed
};

// What the document settings window stores. Every save is one transaction:
// all of a tab's values are stored, or (DbError thrown) none is.
class DocSettings {
public:
    explicit DocSettings(Database& db) : m_db(db) {}

    // Stores the pairs in order, each updating the rows of its name or adding
    // a row when there is none.
    void save(const SettingPairs& pairs);

    // The DT_表字段 rows of one table ("T_开单_明细" or "T_开单_主信息") in 序号 order.
    QList<FieldLayoutRow> fieldRows(const QString& table);
    // Writes 显示名, 显示 and 列宽 of each row by its 序号; rows of the table
    // not given are stored as not shown. With replaceBadWidths an empty or
    // non-numeric width is stored as "0" (the line grid reads it as a number).
    void saveFieldRows(const QString& table, const QList<FieldLayoutRow>& rows, bool replaceBadWidths);

    // Why the numbering tab's values must not be stored, or the empty text:
    // with a [NUM] in the rule, an empty 起始编号 (a serial without a width
    // or a first number). Any other start is stored as typed: one that is
    // not all digits is handed out once as written ("A01"), then the serial
    // counts from 1 in its width.
    static QString numberingRefusal(const QString& start, const QString& rule);
    // The question asked before a rule without [NUM] is stored (such a rule
    // gives every new note the same number; a business may want that and
    // edit the number box), or the empty text when the rule has a [NUM].
    // number is the number the rule gives; editable says whether the number
    // box may be edited.
    static QString numberingQuestion(const QString& rule, const QString& number, bool editable);
    // The question asked before empty format texts are stored (labels name
    // the empty boxes, "数量"), or the empty text when none is empty.
    static QString emptyFormatsQuestion(const QStringList& labels);
    // The sample shown beside a format box: kSampleValue as the program will
    // show it with that format (an empty format shows it as stored; a text
    // the formatter cannot read shows as "#0.00" does, which is what the grid
    // and the print would show).
    static QString formatSample(const QString& format);
    static constexpr double kSampleValue = 1234.5678;

private:
    Database& m_db;
};

} // namespace orl
