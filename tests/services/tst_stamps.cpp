/*
 * Exercises the state change of a delivery note together with the person and time stamps that go
 * with it. The tests insert a note whose stamp pairs hold known old values, run setNoteState() or
 * the separate services up_ZhuangTai() and up_cz(), and read the columns back to see what was
 * rewritten and what was left. The operator's name comes from the shared mainState(), which init()
 * resets before the test functions and their data rows. Failures are provoked by a trigger in the
 * database that refuses an update, and are expected as a StampError that names the service which
 * failed.
 */
#include "TestEnv.h"

#include "services/MainModule.h"
#include "services/StateStamps.h"

#include <QDateTime>
#include <optional>
#include <QtTest>

using namespace orl;

namespace {

// The quote inside the number, like the one in the operator's name, breaks a statement that pastes
// the value into its text instead of binding it.
const QString kNumber = QStringLiteral("SH'0001");
const QString kOldPerson = QStringLiteral("旧人");
const QString kOldTime = QStringLiteral("2000-01-01 00:00:00");
// Prefixes of column names: 人 and 时间 are appended to reach the two columns of a pair, so 签回 stands
// for 签回人 and 签回时间.
const QStringList kPairs{QStringLiteral("签回"), QStringLiteral("收款"), QStringLiteral("作废")};

// A note in state from whose three stamp pairs all hold an old stamp.
void insertNote(Database& db, const QString& from)
{
    // Filling the three pairs beforehand makes a stamp written by mistake visible, since it
    // replaces the old value; empty columns would not show that an old stamp is kept.
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 单据状态, 签回人, 签回时间, 收款人, 收款时间, 作废人, 作废时间) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {kNumber, from, kOldPerson, kOldTime, kOldPerson, kOldTime, kOldPerson, kOldTime});
}

QString column(Database& db, const QString& name)
{
    // A column name cannot be bound in SQL, so it goes into the text; the note number is bound.
    return db.scalar(QStringLiteral("SELECT %1 FROM T_开单_主信息 WHERE 送货单号 = ?").arg(name), {kNumber}).toString();
}

QString now()
{
    // Fixed width with the largest unit first, so comparing two of these texts orders them in
    // time.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

class TstStamps : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The reset comes before the name, or it would wipe it again. No state left by an earlier
        // test function or row reaches the next.
        mainState() = MainState{};
        mainState().strYongHuMing = QStringLiteral("操作员'甲");
    }

    // Each transition writes its new state and exactly the stamp pair it
    // lists; the other pairs (and, on backward moves, the undone state's own
    // pair) keep their old stamp.
    void transitions_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Passed on as the last argument of setNoteState(). It asks for a stamp, but whether there
        // is one to write depends on the target state.
        QTest::addColumn<bool>("stamp");
        QTest::addColumn<QString>("stamped"); // the pair expected to be rewritten, or empty
        QTest::newRow("print end") << "未打印" << "已打印" << false << "";
        QTest::newRow("签回 from 未打印") << "未打印" << "已签回" << true << "签回";
        QTest::newRow("签回 from 已打印") << "已打印" << "已签回" << true << "签回";
        QTest::newRow("作废 from 未打印") << "未打印" << "已作废" << true << "作废";
        QTest::newRow("作废 from 已打印") << "已打印" << "已作废" << true << "作废";
        QTest::newRow("收款") << "已签回" << "已收款" << true << "收款";
        QTest::newRow("反签 keeps stamp") << "已签回" << "已打印" << false << "";
        QTest::newRow("反收款 keeps stamp") << "已收款" << "已签回" << false << "";
        QTest::newRow("弃废 keeps stamp") << "已作废" << "未打印" << false << "";
        QTest::newRow("bulk to 已签回") << "已收款" << "已签回" << true << "签回";
        QTest::newRow("bulk to 已作废") << "已收款" << "已作废" << true << "作废";
        // Here and in the next row a stamp is asked for, yet 未打印 and 已打印 have no pair of their
        // own, so the old stamps must stay.
        QTest::newRow("bulk to 未打印") << "已作废" << "未打印" << true << "";
        QTest::newRow("bulk to 已打印") << "已签回" << "已打印" << true << "";
    }
    void transitions()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, stamp);
        QFETCH(QString, stamped);
        test::TestEnv env;
        Database& db = env.db();
        insertNote(db, from);
        // A second note in the same state: an update that lost its WHERE clause would change it
        // too, and the last check would notice.
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 单据状态) VALUES ('other', ?)"), {from});

        // The stamp is bracketed by two clock readings because it has whole seconds. If the call
        // starts at 10:00:00 and ends at 10:00:01, either value is accepted, where a comparison
        // with a single reading could fail.
        const QString before = now();
        setNoteState(db, to, kNumber, stamp);
        const QString after = now();
        QVERIFY(env.prompt.shown.isEmpty());
        QVERIFY(!db.inTransaction());
        QCOMPARE(column(db, QStringLiteral("单据状态")), to);
        for (const QString& pair : kPairs) {
            const QString person = column(db, pair + QStringLiteral("人"));
            const QString time = column(db, pair + QStringLiteral("时间"));
            // An empty stamped equals none of the three prefixes, so the other branch then checks
            // that all the pairs are unchanged.
            if (pair == stamped) {
                QCOMPARE(person, mainState().strYongHuMing);
                QVERIFY2(time >= before && time <= after, qPrintable(time));
            } else {
                QCOMPARE(person, kOldPerson);
                QCOMPARE(time, kOldTime);
            }
        }
        // The other note is untouched.
        QCOMPARE(db.scalar(QStringLiteral("SELECT 单据状态 FROM T_开单_主信息 WHERE 送货单号 = 'other'")).toString(), from);
    }

    void separateServicesFollowTheirConventions()
    {
        test::TestEnv env;
        Database& db = env.db();
        insertNote(db, QStringLiteral("未打印"));
        // Called one by one, the first service writes the state and the second the stamp, so both
        // are needed for a complete change.
        up_ZhuangTai(db, QStringLiteral("已作废"), kNumber);
        up_cz(db, QStringLiteral("已作废"), kNumber);
        QCOMPARE(column(db, QStringLiteral("作废人")), mainState().strYongHuMing);
        // Going back through up_ZhuangTai() alone leaves the stamp as it was: the operator's name
        // remains although the note is 未打印 again.
        up_ZhuangTai(db, QStringLiteral("未打印"), kNumber);
        QCOMPARE(column(db, QStringLiteral("作废人")), mainState().strYongHuMing);
        // A number no note carries is not an error.
        up_ZhuangTai(db, QStringLiteral("已打印"), QStringLiteral("none"));
        up_cz(db, QStringLiteral("已签回"), QStringLiteral("none"));
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void stateWithoutStampIssuesNoStatement()
    {
        test::TestEnv env;
        Database& db = env.db();
        // Without the table a statement against it would fail, and up_cz() reports failure by
        // throwing. Passing quietly therefore shows that these two states send nothing to it.
        db.exec(QStringLiteral("DROP TABLE T_开单_主信息"));
        up_cz(db, QStringLiteral("已打印"), kNumber);
        up_cz(db, QStringLiteral("未打印"), kNumber);
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("trigger"); // column whose update is refused
        QTest::addColumn<QString>("procedure");
        QTest::newRow("state refused") << "单据状态" << "up_ZhuangTai";
        QTest::newRow("stamp refused") << "签回人" << "up_cz";
    }
    void failures()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, procedure);
        test::TestEnv env;
        Database& db = env.db();
        insertNote(db, QStringLiteral("已打印"));
        // UPDATE OF fires when the named column is in the SET list, so the trigger hits one
        // service and lets the other through. The column is an identifier and has to be part of
        // the text.
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF %1 ON T_开单_主信息 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(trigger));

        // Each service throws its own failure, naming itself; none shows
        // anything.
        try {
            if (procedure == QStringLiteral("up_cz"))
                up_cz(db, QStringLiteral("已签回"), kNumber);
            else
                up_ZhuangTai(db, QStringLiteral("已签回"), kNumber);
            // Reached when nothing was thrown; QFAIL leaves the test function at once.
            QFAIL("no StampError");
        } catch (const StampError& e) {
            QCOMPARE(e.procedure(), procedure);
            QVERIFY2(e.text().contains(QStringLiteral("refused")), qPrintable(e.text()));
        }

        // Together, a failure leaves neither the state nor the stamp, also
        // inside a caller's transaction, which ends with it.
        for (const bool outer : {false, true}) {
            // The optional opens the caller's transaction on the second pass only and keeps it
            // alive until the pass ends, so setNoteState() is tried both on its own and nested.
            std::optional<Transaction> callers;
            if (outer)
                callers.emplace(db);
            try {
                setNoteState(db, QStringLiteral("已签回"), kNumber);
                QFAIL("no StampError");
            } catch (const StampError& e) {
                QCOMPARE(e.procedure(), procedure);
                // On the second pass this covers the caller's transaction as well: after the
                // failure no transaction is open for further statements.
                QVERIFY(!db.inTransaction());
            }
        }
        QVERIFY(env.prompt.shown.isEmpty());
        // In the row "stamp refused" the state update itself is not blocked, so finding 已打印 here
        // shows that the state did not stay changed without its stamp.
        QCOMPARE(column(db, QStringLiteral("单据状态")), QStringLiteral("已打印"));
        QCOMPARE(column(db, QStringLiteral("签回人")), kOldPerson);
        QCOMPARE(column(db, QStringLiteral("签回时间")), kOldTime);
    }
};

QTEST_GUILESS_MAIN(TstStamps)
#include "tst_stamps.moc"
