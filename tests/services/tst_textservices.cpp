/*
 * Pins the small text helpers to exact results for ordinary and awkward input. Most are driven by
 * tables: a slot ending in _data lists inputs with the expected outcome, and the slot of the same
 * name fetches one row at a time, calls the helper and compares. The byte conversions are few
 * enough to be compared directly. Neither a database nor a window is involved and the rows share
 * no state, so a new case can be added as a row without regard to order.
 */
#include "platform/text/Gbk.h"
#include "services/TextServices.h"

#include <QtTest>

using namespace orl;

class TstTextServices : public QObject {
    Q_OBJECT
private slots:
    void checkNum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("-12.5") << "-12.5" << true;
        // A minus is accepted as the first character only, and the rows with commas show that a
        // comma is refused even where it groups thousands, as in 1,000.
        QTest::newRow("12-5") << "12-5" << false;
        QTest::newRow("1,2") << "1,2" << false;
        QTest::newRow("1,000") << "1,000" << false;
        QTest::newRow("-5") << "-5" << true;
        QTest::newRow("5.") << "5." << true;
        QTest::newRow(".5") << ".5" << true;
        // An exponent is allowed as long as it brings no minus with it; compare 1e-3 below.
        QTest::newRow("1e3") << "1e3" << true;
        QTest::newRow("blanks") << " 12 " << true;
        QTest::newRow("blank before sign") << " -5" << false; // the "-" is not first
        QTest::newRow("negative exponent") << "1e-3" << false; // the first "-" is not first
        QTest::newRow("leading comma") << ",5" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("nan") << "nan" << false;
        QTest::newRow("inf") << "inf" << false;
        QTest::newRow("-inf") << "-inf" << false;
        QTest::newRow("units") << "12kg" << false;
        // Full-width digits look like a number to the user but are other characters than 0 to 9.
        QTest::newRow("full-width") << "１２" << false;
    }
    void checkNum()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QCOMPARE(check_num(text), ok);
    }

    void formatVal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("3") << "3" << "#0.00" << "3.00";
        // Text without a leading number counts as 0 and is still formatted; the empty text behaves
        // the same.
        QTest::newRow("abc") << "abc" << "#0.00" << "0.00";
        QTest::newRow("empty") << "" << "#0.00" << "0.00";
        // A half is rounded away from zero: 2.5 becomes 3 here and -2.5 becomes -3 below, where
        // rounding to even would give 2 and -2.
        QTest::newRow("2.5 #0") << "2.5" << "#0" << "3";
        // As a double, 1.005 lies slightly below its decimal value, and so does 2.675. Rounding
        // the binary value would give 1.00 and 2.67; the expected results follow the digits as
        // typed.
        QTest::newRow("1.005") << "1.005" << "#0.00" << "1.01";
        QTest::newRow("2.675") << "2.675" << "#0.00" << "2.68";
        QTest::newRow("-2.5 #0") << "-2.5" << "#0" << "-3";
        // A negative value that rounds to zero loses its sign, so no -0.00 is shown.
        QTest::newRow("-0.001") << "-0.001" << "#0.00" << "0.00";
        // Reading stops at the first character that cannot belong to the number, and the unit
        // behind it is dropped.
        QTest::newRow("12.5kg") << "12.5kg" << "#0.0" << "12.5";
        // Blanks are skipped even between digits, so " 1 234.5" is read as 1234.5.
        QTest::newRow("blanks inside") << " 1 234.5" << "#0.00" << "1234.50";
        // The prefix &H marks hexadecimal: 10 is 1 * 16 + 0 = 16.
        QTest::newRow("hex") << "&H10" << "#0" << "16";
        QTest::newRow("#0.0000") << "0.12345" << "#0.0000" << "0.1235";
        QTest::newRow("#0.000") << "-7" << "#0.000" << "-7.000";
        // A format that cannot be read falls back to two decimals instead of failing.
        QTest::newRow("unreadable format") << "4" << "yuan" << "4.00";
        // 1e400 is beyond the range of a double; the result is empty, which keeps it apart from a
        // real 0.00.
        QTest::newRow("too large") << "1e400" << "#0.00" << "";
    }
    void formatVal()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(format_val(text, format), expected);
    }

    void cleanInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The length is given because the literal contains a NUL, at which a plain conversion
        // would stop. The CR LF pair is removed without a blank in its place, the NUL and what
        // follows are cut, and the outer blanks go.
        QTest::newRow("all steps") << QString::fromUtf16(u"  abc\r\ndef\0ghi  ", 16) << "abcdef";
        QTest::newRow("lone LF stays") << "a\nb" << "a\nb";
        QTest::newRow("lone CR stays") << "a\rb" << "a\rb";
        QTest::newRow("LF CR is no pair") << "a\n\rb" << "a\n\rb";
        // Shows the order of the steps: trimming before the cut would find no outer blanks and
        // leave "ab  ", so the blanks are trimmed after the NUL is cut.
        QTest::newRow("blanks before NUL") << QString::fromUtf16(u"ab  \0 x", 7) << "ab";
        // Only the ordinary blank is trimmed. QString::trimmed() would also take the tab and the
        // full-width blank of the next row.
        QTest::newRow("tab kept") << "\tab\t" << "\tab\t";
        QTest::newRow("full-width blank kept") << "　名称　" << "　名称　";
        QTest::newRow("only blanks") << "   " << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("Chinese") << " 送货单 \r\n" << "送货单";
    }
    void cleanInput()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString variable = text;
        QCOMPARE(clean_input(variable), expected);
        QCOMPARE(variable, expected); // the caller's variable is cleaned too
        // A const string must be accepted as well; it gives the same result and stays as it was.
        const QString constant = text;
        QCOMPARE(clean_input(constant), expected);
        QCOMPARE(constant, text);
    }

    void cutNull_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The text ends at the first NUL, so neither the later text nor the second NUL survives.
        QTest::newRow("two NULs") << QString::fromUtf16(u"ab\0cd\0", 6) << "ab";
        QTest::newRow("no NUL") << "abc" << "abc";
        QTest::newRow("version, no NUL") << "2.4" << "2.4";
        QTest::newRow("NUL padding") << QStringLiteral("2.3") + QString(5, QChar(0)) << "2.3";
        QTest::newRow("text after NUL") << QStringLiteral("2.2") + QChar(0) + QStringLiteral("xx") << "2.2";
        QTest::newRow("only NUL") << QString(QChar(0)) << "";
        QTest::newRow("empty") << "" << "";
    }

    void cutNull()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(cut_null(text), expected);
    }

    void midStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected");
        QTest::newRow("x[a]y") << "x[a]y" << "[" << "]" << true << "a";
        QTest::newRow("empty part") << "x[]y" << "[" << "]" << true << "";
        QTest::newRow("long markers") << "<v>2.4.1</v>" << "<v>" << "</v>" << true << "2.4.1";
        QTest::newRow("first occurrences") << "[a][b]" << "[" << "]" << true << "a";
        // An absent start marker is no failure. The result fits a position of -1 plus the marker's
        // length: -1 + 1 = 0 gives "abc" here, and -1 + 2 = 1 gives "bc" in the next row.
        QTest::newRow("start absent, length 1") << "abc]" << "[" << "]" << true << "abc";
        QTest::newRow("start absent, length 2") << "abc]" << "<<" << "]" << true << "bc";
        QTest::newRow("end missing") << "x[a" << "[" << "]" << false << "";
        QTest::newRow("end before start") << "]x[a" << "[" << "]" << false << "";
        // The end marker is looked for from the front of the text, not behind the start marker.
        // Here both are found at index 1 while the part would begin at 2, so there is no result.
        QTest::newRow("end inside start") << "a|b|c" << "|" << "|" << false << "";
        QTest::newRow("empty text") << "" << "[" << "]" << false << "";
    }
    void midStr()
    {
        QFETCH(QString, text);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        // Starts as the opposite of the expected value, so a call that never sets it fails the
        // comparison.
        bool got = !ok;
        QCOMPARE(getMidStr(text, a, b, &got), expected);
        QCOMPARE(got, ok);
        QCOMPARE(getMidStr(text, a, b), expected); // without ok: no crash either
    }

    void bytesToText()
    {
        QCOMPARE(Utf8ToStr(QByteArray()), QString());
        QCOMPARE(Utf8ToStr(QStringLiteral("版本 2.4").toUtf8()), QStringLiteral("版本 2.4"));
        // The byte ff cannot occur in UTF-8 and becomes the replacement character. The literal is
        // split because "\xffb" would be read as a single escape.
        QCOMPARE(Utf8ToStr(QByteArray("a\xff" "b")), QStringLiteral("a\uFFFDb"));
        // BytesToStr() reads GBK, where each of these three characters takes two bytes; plain
        // ASCII bytes, as in the next line, are the same in both encodings.
        QCOMPARE(BytesToStr(QByteArray::fromHex("cbcdbbf5b5a5")), QStringLiteral("送货单"));
        QCOMPARE(BytesToStr(QByteArray("plain")), QStringLiteral("plain"));
        QCOMPARE(BytesToStr(QByteArray()), QString());
    }
};

QTEST_GUILESS_MAIN(TstTextServices)
#include "tst_textservices.moc"
