#pragma once
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace orl {
class Database;

// The settings of DT_单据参数 that make up the numbering rule.
struct DanHaoSettings {
    QString rule;   // 组合规则, e.g. "[YYYY][MM][LINK][NUM]"
    QString pre;    // 前缀, the value of [PRE]
    QString post;   // 后缀, the value of [POST]
    QString link;   // 连接符, the value of [LINK]
    QString start;  // 起始编号: the first serial as written; its length is the serial width
};

// A rule expanded for one day and one customer: the number is
// head + serial + tail. The serial stands where the first [NUM] token of the
// rule ends up; any further [NUM] stays the 起始编号 text as written.
// The number is trimmed of blanks at both ends, as a save stores it: a rule
// "[CN] [NUM]" for a customer without a code has the head "" (not " "), so
// the number issued is the number stored, and the next one follows it.
struct DanHaoLayout {
    QString head;
    QString tail;
    QString start;          // 起始编号 as written (the serial of the first number)
    bool hasSerial = false; // false: the rule has no [NUM]; head holds the whole number

    // The width of the serial in characters (a character outside the basic
    // plane counts once), as the serial of a stored number is counted.
    int width() const { return int(start.toUcs4().size()); }
    // The number with the 起始编号 text as its serial (the rule expanded).
    QString assembled() const { return (hasSerial ? head + start + tail : head).trimmed(); }
};

// The note numbering rule (getDanHao2): the rule's tokens are replaced in the
// order [CN], [YYYY], [YY], [MM], [DD], [LINK], [PRE], [POST], [NUM], each
// time every occurrence, case counting, each on the result of the previous
// one. The serial of a new number is one more than the highest serial among
// the stored notes of the same series, or 起始编号 while that is not lower.
//
// A stored number belongs to the series when it begins with head and ends
// with tail - compared as the number column compares, without regard to
// ASCII case, so that a number the rule hands out is never one the store
// already holds - and what stands between them (the serial place) is
//  - exactly as wide as 起始编号: it counts by its leading digits (0 when it
//    does not begin with a digit), or
//  - wider than 起始编号, all digits and not beginning with "0": a serial
//    that outgrew the width (999 -> 1000 -> 1001) keeps counting.
// Any other stored number is ignored (a wider serial with a leading zero was
// written under a wider 起始编号, not grown past this one). 起始编号 counts by
// its leading digits as well. So the number handed out is never stored: a
// stored copy of it would be a member with a serial at least as high.
// The serial is written with at least the width of 起始编号, zero-filled.
//
// Nothing is cached: every call reads the settings and the stored numbers
// again; a number is not reserved, it counts once a note with it is stored.
class DanHaoRule {
public:
    using Clock = std::function<QDate()>;

    // clock gives "today" (the current date when empty).
    explicit DanHaoRule(Database& db, Clock clock = {});

    // The five settings from the DT_单据参数 rows (the last row of a name
    // wins; an unreadable value counts as empty). nullopt when the table
    // cannot be read at all.
    std::optional<DanHaoSettings> readSettings();

    // The rule expanded for a customer code (cleaned with clean_input) and a date.
    static DanHaoLayout layout(const DanHaoSettings& settings, const QString& customerCode, const QDate& date);

    // The preview of a rule while it is edited: the rule expanded exactly as
    // numbering expands it, with the sample customer code "ABC1" for [CN] and
    // 起始编号 as written for [NUM] - the shape of the next number, without
    // looking at the stored notes.
    static QString preview(const DanHaoSettings& stored, const QString& rule, const QDate& date);
    // The same with the stored settings of this moment and today's date; the
    // rule unexpanded when the settings cannot be read.
    QString preview(const QString& rule);
    static const QString kSampleCustomer;

    // The serial a stored number carries in the series, or nullopt when it
    // does not belong to it; kTooLarge for a serial of more than 18
    // significant digits (the rule then hands out no number).
    static std::optional<qint64> serialOf(const QString& number, const DanHaoLayout& layout);
    static std::optional<qint64> serialOf(const char* utf8, int bytes, const QByteArray& headUtf8,
                                          const QByteArray& tailUtf8, int width);
    static constexpr qint64 kTooLarge = -2;

    // The number for the highest stored serial + 1 (next; 0 when no stored
    // note belongs to the series).
    static QString numberFor(const DanHaoLayout& layout, qint64 next);

    // The next note number for a customer code: SQLite's max() over the
    // serial of every candidate. A rule with a head reads the range of
    // numbers that begin with it (a seek on the index of 送货单号); a rule
    // that begins with the serial reads every number, from that index alone.
    // Throws DbError when the settings or the stored numbers cannot be read,
    // or a stored serial has more than 18 digits (no number fits after it).
    QString getDanHao2(const QString& customerCode);

    // The older numbering (getDanHao), which reads no setting: today as
    // yyyyMMdd, "KD", then a serial of at least three digits - 101 for the
    // first note of the day, after that one more than the highest serial of
    // the day's stored numbers (the day's series of the rule
    // "[YYYY][MM][DD][PRE][NUM]" with 前缀 "KD" and 起始编号 "101", read as
    // getDanHao2 reads it). So a serial that outgrows three digits keeps
    // counting (…KD999, …KD1000, …KD1001), and a number stored by hand never
    // comes out again. Reads the day's range of the index of 送货单号.
    // Throws DbError when the stored numbers cannot be read or a serial of
    // the day has more than 18 digits.
    QString getDanHao();
    // The day's series of the older numbering.
    static DanHaoLayout olderLayout(const QDate& date);

    // Highest serial + 1 among the stored numbers of the series (0 when
    // none). Throws DbError when they cannot be read.
    qint64 nextSerial(const DanHaoLayout& layout);

    // Registers the SQL function the serial query calls on a connection;
    // done once when the connection opens. False with the reason in *error
    // when SQLite refuses it: numbering cannot run on that connection.
    [[nodiscard]] static bool registerSqlFunction(Database& db, QString* error = nullptr);

    // The statement nextSerial runs for a layout and its parameters (for
    // the query-plan test and the benchmark).
    static QString serialQuery(const DanHaoLayout& layout);

private:
    QDate today() const;
    Database& m_db;
    Clock m_clock;
};

} // namespace orl
