// Every search box of the master files follows one rule: the text is bound,
// blanks at both ends are dropped, a quote is an ordinary character, and %
// and _ are LIKE's wildcards. One table of texts runs against each of them.
#include "TestEnv.h"

#include "masterdata/ChanPin.h"
#include "masterdata/ChanPinStore.h"
#include "masterdata/KeHu.h"
#include "masterdata/KeHuStore.h"
#include "platform/grid/ListGrid.h"
#include "platform/grid/ListGridModel.h"
#include "services/SearchText.h"

#include <QLineEdit>
#include <QtTest>

using namespace orl;

namespace {

// The expected results pick names by index, such as kNames[1] for 100%纯棉, so a new name belongs at
// the end. AXB商行 differs from A_B商行 only where the underscore stands, which shows the underscore
// working as a wildcard.
const QStringList kNames = {QStringLiteral("甲公司"), QStringLiteral("100%纯棉"), QStringLiteral("A_B商行"),
                            QStringLiteral("AXB商行"), QStringLiteral("O'Neil"),  QStringLiteral("甲\\乙")};

// The same names as customers and as products, only the name filled in, and
// one row of each without any searched value.
void seed(Database& db)
{
    for (const QString& n : kNames) {
        // The name is bound, so the quote and the backslash are stored as they stand.
        db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称) VALUES (?)"), {n});
        db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品名称) VALUES (?)"), {n});
    }
    db.exec(QStringLiteral("INSERT INTO DT_客户档案 (地址) VALUES ('无名')"));
    db.exec(QStringLiteral("INSERT INTO DT_产品档案 (单位) VALUES ('个')"));
}

// Works on its own copy. The lists compared here come from different queries and windows, so they
// are sorted and only their content counts.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

QStringList column(ListGrid* grid, const QString& name)
{
    QStringList out;
    ListGridModel* m = grid->gridModel();
    // The list has to be read whole before its rows are counted. On failure the error goes into
    // the result, so the comparison fails and shows the reason in place of a short list.
    if (!m->fetchAll())
        return {QStringLiteral("(the list could not be read whole: %1)").arg(m->lastError())};
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->text(r, name);
    return sorted(out);
}

// Runs a query with its bound values and takes the names from it, so the four product queries can
// be held to one expected list.
QStringList productNames(Database& db, const BoundSql& q)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(q.sql, q.params))
        out << r.value(QStringLiteral("产品名称")).toString();
    return sorted(out);
}

} // namespace

class TstSearchBoxes : public QObject {
    Q_OBJECT
private slots:
    void everyListFollowsTheRule_data();
    void everyListFollowsTheRule();
    void patternIsTheTrimmedTextBetweenPercents_data();
    void patternIsTheTrimmedTextBetweenPercents();
};

void TstSearchBoxes::everyListFollowsTheRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    const QStringList all = kNames;
    QTest::newRow("empty: every named row") << "" << all;
    QTest::newRow("blanks only count as empty") << "   " << all;
    QTest::newRow("blanks at both ends dropped") << "  纯棉 " << QStringList{kNames[1]};
    // No name has a blank between 甲 and 公, so removing blanks everywhere would wrongly find 甲公司.
    QTest::newRow("a blank inside is kept") << "甲 公" << QStringList{};
    QTest::newRow("% alone matches every named row") << "%" << all;
    // The pattern becomes %100%棉%. In 100%纯棉 the inner wildcard covers the characters between 100
    // and 棉.
    QTest::newRow("% inside stands for any run") << "100%棉" << QStringList{kNames[1]};
    // The underscore covers itself in A_B商行 and the X in AXB商行, so both are found.
    QTest::newRow("_ stands for one character") << "A_B" << QStringList{kNames[2], kNames[3]};
    QTest::newRow("letters without regard to case") << "a_b" << QStringList{kNames[2], kNames[3]};
    QTest::newRow("a quote is a character") << "'" << QStringList{kNames[4]};
    QTest::newRow("a quote inside a word") << "o'n" << QStringList{kNames[4]};
    QTest::newRow("a backslash is a character") << "\\" << QStringList{kNames[5]};
    QTest::newRow("nothing matches") << "不存在" << QStringList{};
}

void TstSearchBoxes::everyListFollowsTheRule()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // Brought into the same order as the lists that sorted returns; the rows of the table are
    // written in the order of kNames.
    expected.sort();
    test::TestEnv env;
    Database& db = env.db();
    seed(db);

    KeHuStore customers(db);
    QStringList found;
    for (const KeHuRecord& c : customers.search(text))
        found << c.name;
    QCOMPARE(sorted(found), expected);
    QCOMPARE(customers.count(text), int(expected.size()));

    QCOMPARE(productNames(db, ChanPinQueries::jiazai(text)), expected);
    QCOMPARE(productNames(db, ChanPinQueries::search(text)), expected);
    // Without a category, and in the next line without a customer, only the text narrows the list,
    // so both queries must give the same names as the plain searches.
    QCOMPARE(productNames(db, ChanPinQueries::byCategory(text, std::nullopt)), expected);
    QCOMPARE(productNames(db, ChanPinQueries::byCustomer(text, std::nullopt)), expected);

    // The windows hand their box's text over as typed.
    KeHu kehu;
    kehu.searchBox()->setText(text);
    QCOMPARE(column(kehu.grid(), QStringLiteral("客户名称")), expected);
    ChanPin chanpin(db);
    chanpin.text1()->setText(text);
    QCOMPARE(column(chanpin.grid1(), QStringLiteral("产品名称")), expected);
    // The texts with quotes, backslashes and wildcards must not raise an error message in either
    // window.
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstSearchBoxes::patternIsTheTrimmedTextBetweenPercents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("empty") << "" << "%%";
    QTest::newRow("blanks") << "   " << "%%";
    QTest::newRow("both ends") << " a b " << "%a b%";
    // Only blanks are dropped: a tab or a line break is part of the text.
    QTest::newRow("tab kept") << "\ta" << "%\ta%";
    // searchPattern adds a percent sign at each end and escapes nothing. That is why wildcards
    // typed by the user work as such in the lists above.
    QTest::newRow("wildcards untouched") << "1%_'" << "%1%_'%";
}

// Needs no database, as the pattern is made from the text alone.
void TstSearchBoxes::patternIsTheTrimmedTextBetweenPercents()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QCOMPARE(searchPattern(text), pattern);
}

QTEST_MAIN(TstSearchBoxes)
#include "tst_searchboxes.moc"
