// The condition every search box builds: which customers a typed text finds
// by 拼音码 or a part of 客户名称.
#include "TestEnv.h"

#include "services/SearchText.h"

#include <QtTest>

using namespace orl;

namespace {

const QStringList kNames{QStringLiteral("张记五金"), QStringLiteral("李氏建材"),  QStringLiteral("100%纯棉"),
                         QStringLiteral("100克纯棉"), QStringLiteral("A_B商行"), QStringLiteral("AXB商行"),
                         QStringLiteral("O'Brien 五金")};

// The names above, 拼音码 in upper case where the row has one; one row with
// only 拼音码 and one with neither searched value.
void seed(Database& db)
{
    const QStringList initials{"ZJWJ", "LSJC", "", "", "ABSH", "AXBSH", "OBWJ"};
    for (int i = 0; i < kNames.size(); ++i)
        db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称, 拼音码) VALUES (?, ?)"),
                {kNames[i], initials[i].isEmpty() ? QVariant() : QVariant(initials[i])});
    db.exec(QStringLiteral("INSERT INTO DT_客户档案 (拼音码) VALUES ('WMKH')"));
    db.exec(QStringLiteral("INSERT INTO DT_客户档案 (地址) VALUES ('无名')"));
}

// 客户名称 of the rows found ("-" for the row without one), in table order.
QStringList found(Database& db, const BoundSql& where)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 客户名称 FROM DT_客户档案 WHERE ") + where.sql
                                           + QStringLiteral(" ORDER BY 编号"),
                                       where.params))
        out << (r.value(0).isNull() ? QStringLiteral("-") : r.value(0).toString());
    return out;
}

} // namespace

class TstSearchCondition : public QObject {
    Q_OBJECT
private slots:
    void findsByInitialsOrName_data();
    void findsByInitialsOrName();
    void joinsWithAnd();
    void emptyTextWithoutCondition_data();
    void emptyTextWithoutCondition();
};

void TstSearchCondition::findsByInitialsOrName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    const QStringList everyNamed = kNames + QStringList{QStringLiteral("-")};
    QTest::newRow("initials") << "ZJ" << QStringList{kNames[0]};
    QTest::newRow("initials in lower case") << "zj" << QStringList{kNames[0]};
    QTest::newRow("initials inside") << "wj" << QStringList{kNames[0], kNames[6]};
    QTest::newRow("only initials stored") << "wm" << QStringList{QStringLiteral("-")};
    QTest::newRow("a part of the name") << "五金" << QStringList{kNames[0], kNames[6]};
    QTest::newRow("blanks at both ends dropped") << "  建材 " << QStringList{kNames[1]};
    QTest::newRow("name or initials") << "b" << QStringList{kNames[4], kNames[5], kNames[6]};
    // % and _ keep LIKE's meaning, as the lists always had: the typed text is
    // still found, with what the wildcard also stands for.
    QTest::newRow("% typed") << "100%纯" << QStringList{kNames[2], kNames[3]};
    QTest::newRow("% alone") << "%" << everyNamed;
    QTest::newRow("_ typed") << "A_B" << QStringList{kNames[4], kNames[5]};
    QTest::newRow("a quote") << "'" << QStringList{kNames[6]};
    QTest::newRow("a quote inside") << "o'b" << QStringList{kNames[6]};
    QTest::newRow("quotes that would end a literal") << "' OR '1'='1" << QStringList{};
    QTest::newRow("empty: every row with a searched value") << "" << everyNamed;
    QTest::newRow("blanks count as empty") << "   " << everyNamed;
    QTest::newRow("nothing matches") << "不存在" << QStringList{};
}

void TstSearchCondition::findsByInitialsOrName()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    test::TestEnv env;
    seed(env.db());
    const BoundSql where = searchCondition({QStringLiteral("拼音码"), QStringLiteral("客户名称")}, text);
    QCOMPARE(found(env.db(), where), expected);
}

// The condition keeps its alternatives together when another condition
// follows it.
void TstSearchCondition::joinsWithAnd()
{
    test::TestEnv env;
    seed(env.db());
    BoundSql where = searchCondition({QStringLiteral("拼音码"), QStringLiteral("客户名称")}, QStringLiteral("wj"));
    where.sql += QStringLiteral(" AND 客户名称 <> ?");
    where.params << kNames[0];
    QCOMPARE(found(env.db(), where), QStringList{kNames[6]});
}

// The lists that show every row before anything is typed: the empty text adds
// no condition, so a row without either searched value is listed too.
void TstSearchCondition::emptyTextWithoutCondition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    const QStringList everyNamed = kNames + QStringList{QStringLiteral("-")};
    QTest::newRow("empty: every row") << "" << everyNamed + QStringList{QStringLiteral("-")};
    QTest::newRow("blanks still search") << "   " << everyNamed;
    QTest::newRow("a text searches") << "wj" << QStringList{kNames[0], kNames[6]};
}

void TstSearchCondition::emptyTextWithoutCondition()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    test::TestEnv env;
    seed(env.db());
    const BoundSql q =
        whereSearch(QStringLiteral("SELECT 客户名称 FROM DT_客户档案"),
                    searchCondition({QStringLiteral("拼音码"), QStringLiteral("客户名称")}, text, EmptyText::NoCondition));
    QStringList out;
    for (const QSqlRecord& r : env.db().rows(q.sql + QStringLiteral(" ORDER BY 编号"), q.params))
        out << (r.value(0).isNull() ? QStringLiteral("-") : r.value(0).toString());
    QCOMPARE(out, expected);
}

QTEST_MAIN(TstSearchCondition)
#include "tst_searchcondition.moc"
