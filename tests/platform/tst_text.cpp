/*
 * Pins the text and number conversions of the platform/text headers with table-driven Qt tests,
 * where a _data function supplies rows and its namesake runs once per row. The groups share no
 * state, so they can be read and changed one at a time. Values go in as doubles or strings, and
 * results are checked as text, bytes, doubles or flags. Some tests tie functions together:
 * numbersAsShown holds the numeric results to the doubles parsed back from the formatted texts,
 * and plainFigure passes its output on to vbIsNumeric. The main function creates no GUI
 * application, so widgets and fonts cannot be used here.
 */
#include "platform/text/CapitalAmount.h"
#include "platform/text/Gbk.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/DecimalSum.h"
#include "platform/text/VbNumber.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace orl;

class TstText : public QObject {
    Q_OBJECT
private slots:
    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // Halves round away from zero on the decimal value, not the binary one.
        QTest::newRow("1.005") << 1.005 << "#0.00" << "1.01";
        // The double nearest 2.675 lies just below it, at 2.67499999..., so rounding the binary
        // value would give 2.67. The expected 2.68 needs the rounding to work on the decimal
        // digits 2.675.
        QTest::newRow("2.675") << 2.675 << "#0.00" << "2.68";
        QTest::newRow("1.115") << 1.115 << "#0.00" << "1.12";
        QTest::newRow("-1.005") << -1.005 << "#0.00" << "-1.01";
        // An even-rounding rule would turn 2.5 into 2. Here the half goes up to 3, and its
        // negative goes down to -3.
        QTest::newRow("2.5 #0") << 2.5 << "#0" << "3";
        QTest::newRow("-2.5 #0") << -2.5 << "#0" << "-3";
        QTest::newRow("0.5 #0") << 0.5 << "#0" << "1";
        QTest::newRow("0.49999 #0") << 0.49999 << "#0" << "0";
        // The rounding carry runs through the nines and adds an integer digit: 9.995 becomes
        // 10.00.
        QTest::newRow("9.995 carry") << 9.995 << "#0.00" << "10.00";
        QTest::newRow("999.9996") << 999.9996 << "#0.000" << "1000.000";
        // A value that rounds to zero never shows a sign.
        QTest::newRow("-0.001") << -0.001 << "#0.00" << "0.00";
        // The exact half still rounds away from zero to -0.01, so the sign stays. The sign has to
        // be decided after rounding, not from the input.
        QTest::newRow("-0.005") << -0.005 << "#0.00" << "-0.01";
        QTest::newRow("-0.4 #0") << -0.4 << "#0" << "0";
        QTest::newRow("negative zero") << -0.0 << "#0.00" << "0.00";
        QTest::newRow("zero") << 0.0 << "#0.0000" << "0.0000";
        QTest::newRow("tiny") << 1e-300 << "#0.00" << "0.00";
        // The formats the settings offer.
        QTest::newRow("3 #0.00") << 3.0 << "#0.00" << "3.00";
        QTest::newRow("#0.0") << 1.25 << "#0.0" << "1.3";
        QTest::newRow("#0.000") << 1.2345 << "#0.000" << "1.235";
        QTest::newRow("#0.0000") << 1.00005 << "#0.0000" << "1.0001";
        QTest::newRow("no separators by default") << 1234567.891 << "#0.00" << "1234567.89";
        QTest::newRow("large") << 1e15 << "#0" << "1000000000000000";
        // The result has 23 digits, more than a 64-bit integer can hold, so the digits cannot be
        // produced through a cast to one.
        QTest::newRow("1e22") << 1e22 << "#0" << "10000000000000000000000";
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "#0.00" << "0.30";
        // Formats a user may type.
        QTest::newRow("grouping") << 1234567.891 << "#,##0.00" << "1,234,567.89";
        // Rounding comes before grouping: -1234.5 becomes -1235 and then gets its comma.
        QTest::newRow("grouping negative") << -1234.5 << "#,##0" << "-1,235";
        QTest::newRow("grouping small") << 123.0 << "#,##0.00" << "123.00";
        // A # after the point is an optional place, dropped when its digit would be a trailing
        // zero. With 3.0 no decimal is left and the point goes as well.
        QTest::newRow("optional decimals") << 3.5 << "0.##" << "3.5";
        QTest::newRow("optional decimals none") << 3.0 << "0.##" << "3";
        QTest::newRow("optional decimals rounded") << 3.456 << "0.##" << "3.46";
        QTest::newRow("leading zeros") << 7.0 << "000" << "007";
        // With no 0 in the format, a value that rounds to zero still prints one digit. The next
        // row differs: once decimals follow, the integer part of 0.5 may stay empty and gives .50.
        QTest::newRow("# only") << 0.4 << "#" << "0";
        QTest::newRow("#.00") << 0.5 << "#.00" << ".50";
        QTest::newRow("blanks around") << 2.0 << " #0.0 " << "2.0";
        // An empty format shows the value as stored.
        QTest::newRow("empty format") << 1.005 << "" << "1.005";
        // A format of blanks counts as empty, so 25.0 shows as stored and does not fall back to
        // two decimals.
        QTest::newRow("blank format") << 25.0 << "  " << "25";
        // Unreadable formats fall back to #0.00.
        QTest::newRow("letters") << 1.0 << "abc" << "1.00";
        QTest::newRow("two points") << 1.0 << "#0.0.0" << "1.00";
        // The percent sign makes the whole format unreadable, so the value is not multiplied by
        // 100: 0.5 prints as 0.50.
        QTest::newRow("percent") << 0.5 << "0%" << "0.50";
        QTest::newRow("only comma") << 4.0 << "," << "4.00";
        // A format with too many places is rejected as a whole and not cut to some largest count,
        // so just two decimals appear.
        QTest::newRow("too many places") << 4.0 << "#0." + QString(40, QLatin1Char('0')) << "4.00";
        QTest::newRow("too many zeros") << 4.0 << QString(40, QLatin1Char('0')) << "4.00";
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        // The orl:: prefix is required. Inside the class the test slot of the same name hides the
        // namespace function, and an unqualified call would find the slot.
        QCOMPARE(orl::formatNumber(value, format), expected);
    }

    void formatStored_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << 100.0 << "100";
        QTest::newRow("no trailing zeros") << 35.5 << "35.5";
        QTest::newRow("four decimals") << 5.7345 << "5.7345";
        // Binary noise beyond 15 significant digits does not show.
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.3";
        QTest::newRow("sum of cents") << 0.07 + 0.01 + 0.01 << "0.09";
        QTest::newRow("15 digits kept") << 123456789.012345 << "123456789.012345";
        // Fifteen significant digits leave 14 places after the point, and all of them are zero
        // here, so the zeros and the point both go.
        QTest::newRow("16th digit rounds") << 1.0000000000000013 << "1";
        QTest::newRow("negative") << -2.25 << "-2.25";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("small, no exponent") << 0.00001 << "0.00001";
        QTest::newRow("large, no exponent") << 1e20 << "100000000000000000000";
        // Digits past the fifteenth become zeros that hold the place value: 123456789012345|67
        // rounds up to 123456789012346 followed by 00.
        QTest::newRow("large with noise") << 12345678901234567.0 << "12345678901234600";
    }
    void formatStored()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(orl::formatStored(value), expected);
        // A null format must give the same text as formatStored, so every row above is checked
        // through both functions.
        QCOMPARE(orl::formatNumber(value, QString()), expected);
    }

    // 数量 and 单价: the format's decimals are a minimum; a value shows the
    // decimals it holds, up to six.
    void formatAtLeast_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // The expected result of sheetFormatAtLeast, which receives the format alone and never the
        // value. Formats with decimals are filled up with # to six places, while the rows with #0
        // or an empty format expect General.
        QTest::addColumn<QString>("sheetFormat");
        QTest::newRow("half under #0") << 12.5 << "#0" << "12.5" << "General";
        QTest::newRow("three decimals under #0") << 3.333 << "#0" << "3.333" << "General";
        QTest::newRow("whole under #0") << 13.0 << "#0" << "13" << "General";
        // Two fixed places from the format plus four optional ones make six, hence #0.00####.
        QTest::newRow("padded to the format") << 13.0 << "#0.00" << "13.00" << "#0.00####";
        QTest::newRow("price with three decimals") << 0.335 << "#0.00" << "0.335" << "#0.00####";
        // At six places the noise in 0.30000000000000004 rounds away. The text then keeps the two
        // decimals that the format asks for as a minimum.
        QTest::newRow("binary noise") << 0.1 + 0.2 << "#0.00" << "0.30" << "#0.00####";
        QTest::newRow("rounded past six") << 1.23456789 << "#0" << "1.234568" << "General";
        // The seventh decimal is a 5, so this is an exact half at six places and rounds up to
        // 2.000001.
        QTest::newRow("half away past six") << 2.0000005 << "#0.0" << "2.000001" << "#0.0#####";
        QTest::newRow("grouping kept") << 1234.5 << "#,##0.00" << "1,234.50" << "#,##0.00####";
        // Seven fixed decimals already exceed six, so the format's own count wins and no optional
        // places are added.
        QTest::newRow("format with more decimals") << 1.5 << "#0.0000000" << "1.5000000" << "#0.0000000";
        QTest::newRow("negative") << -0.125 << "#0.0" << "-0.125" << "#0.0#####";
        QTest::newRow("empty format as stored") << 25.25 << "" << "25.25" << "General";
        // An unreadable format counts as #0.00 in both functions. It sets just the minimum, so the
        // third decimal of 7.125 still shows.
        QTest::newRow("unreadable format") << 7.125 << "abc" << "7.125" << "#0.00####";
    }
    void formatAtLeast()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QFETCH(QString, sheetFormat);
        QCOMPARE(orl::formatAtLeast(value, format), expected);
        QCOMPARE(orl::sheetFormatAtLeast(format), sheetFormat);
    }

    void formatNumberExtremes()
    {
        const QString biggest = orl::formatNumber(std::numeric_limits<double>::max(), "#,##0.00");
        QVERIFY(biggest.startsWith("179,769,313,486,231,57"));
        QVERIFY(biggest.endsWith(",000.00"));
        // The largest double has 309 integer digits. Grouping them adds (309 - 1) / 3 = 102
        // commas, and the ending .00 adds three characters.
        QCOMPARE(biggest.size(), 309 + 102 + 3);
        // Values that are not finite give an empty text, so neither nan nor inf can reach a caller
        // as a word.
        QVERIFY(orl::formatNumber(std::numeric_limits<double>::quiet_NaN(), "#0.00").isEmpty());
        QVERIFY(orl::formatNumber(std::numeric_limits<double>::infinity(), "#0.00").isEmpty());
    }

    // The numbers read back from the texts, without the texts: the same
    // doubles (sign of zero included) for awkward values and for a spread
    // of values of every size.
    void numbersAsShown()
    {
        // Many of these sit next to a rounding edge at four places: 0.00005 is a half that rounds
        // up, 0.000049999 falls to zero, and 9.99995 carries into a new integer digit. The tiny
        // negatives check that a result of zero comes back without its sign.
        QList<double> values{0.0, -0.0, 0.1 + 0.2, 1.005, -1.005, 2.675, 0.00005, -0.00005, 0.00015,
                              0.000049999, 9.99995, -9.99995, 99999.99995, -99.99996, 0.99995, -0.99995, 2.5, 1e22, -1e-5, 5.7345, 3.14159265, 1e-300, 1e300,
                              12345678901234567.0, 9668919526.54985, 1.0000000000000013, 4.9e-324,
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        // A fixed seed repeats the same values on each run of a build, so a failure can be
        // reproduced.
        QRandomGenerator random(20261213);
        // generateDouble lies in [0, 1), so the first factor lies in [-0.5, 0.5). The upper bound
        // of bounded is exclusive, which gives powers of ten from -8 to 15.
        for (int i = 0; i < 20000; ++i)
            values << (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-8, 16));
        // Adding two separately rounded quotients gives sums that may carry binary noise. For 9 it
        // is 0.09 + 0.009, close to 0.099.
        for (int cents = -100000; cents <= 100000; cents += 13)
            values << cents / 100.0 + cents / 1000.0;
        // QCOMPARE is fuzzy for doubles and == takes 0.0 and -0.0 as equal, so this test needs its
        // own exact comparison. NaN equals nothing, itself included, so the NaN input passes only
        // if both sides come back as ordinary numbers.
        const auto same = [](double a, double b) { return a == b && std::signbit(a) == std::signbit(b); };
        for (const double v : values) {
            // The parsed text is the reference. The direct functions may skip building a string,
            // but they must land on the very double that reading it back would give.
            const double stored = orl::formatStored(v).toDouble();
            const double rounded = orl::formatNumber(v, "#0.0000").toDouble();
            // On failure the values are printed with 17 significant digits, enough to tell any two
            // doubles apart.
            if (!same(orl::storedNumber(v), stored) || !same(orl::roundedNumber(v, 4), rounded))
                QFAIL(qPrintable(QStringLiteral("%1: %2 / %3, %4 / %5")
                                     .arg(v, 0, 'g', 17)
                                     .arg(orl::storedNumber(v), 0, 'g', 17)
                                     .arg(stored, 0, 'g', 17)
                                     .arg(orl::roundedNumber(v, 4), 0, 'g', 17)
                                     .arg(rounded, 0, 'g', 17)));
        }
    }

    // Every value of cents up to 100,000.00 prints as its own decimal text.
    void formatNumberCentsRoundTrip()
    {
        // The step of 7 shares no factor with 100, so the loop passes through every ending from
        // .00 to .99 while staying short.
        for (int cents = -1000000; cents <= 10000000; cents += 7) {
            const double v = cents / 100.0;
            // The expected text comes from integer arithmetic alone, so it cannot share a rounding
            // error with the code under test. abs comes first because the remainder of a negative
            // int is negative in C++. -1205 gives "-", "12", "." and "05", where the fill keeps
            // the zero.
            const QString expected = (cents < 0 ? QStringLiteral("-") : QString())
                + QString::number(std::abs(cents) / 100) + QLatin1Char('.')
                + QStringLiteral("%1").arg(std::abs(cents) % 100, 2, 10, QLatin1Char('0'));
            if (orl::formatNumber(v, "#0.00") != expected)
                QFAIL(qPrintable(QStringLiteral("%1 -> %2").arg(expected, orl::formatNumber(v, "#0.00"))));
        }
    }

    void capitalAmount_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("123.45") << 123.45 << "壹佰贰拾叁元 肆角伍分";
        QTest::newRow("0") << 0.0 << "零元 零角零分";
        QTest::newRow("0.5") << 0.5 << "零元 伍角零分";
        // Zeros are written out at their places and not skipped: the units of 20 give 零 before 元,
        // and the empty tenths give 零角.
        QTest::newRow("20.06") << 20.06 << "贰拾零元 零角陆分";
        QTest::newRow("100") << 100.0 << "壹佰零拾零元 零角零分";
        QTest::newRow("1005.5") << 1005.5 << "壹仟零佰零拾伍元 伍角零分";
        QTest::newRow("10000") << 10000.0 << "壹万零仟零佰零拾零元 零角零分";
        QTest::newRow("-12.3") << -12.3 << "负壹拾贰元 叁角零分";
        // This is the largest amount accepted: twelve integer digits, grouped by 亿 and 万.
        QTest::newRow("999999999999.99") << 999999999999.99
                                         << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元 玖角玖分";
        // The third decimal rounds down to .99, so the amount still fits. The range applies to the
        // rounded amount, as the refused case ending in .999 shows from the other side.
        QTest::newRow("999999999999.991") << 999999999999.991
                                          << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元 玖角玖分";
        QTest::newRow("-999999999999.99") << -999999999999.99
                                          << "负玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元 玖角玖分";
        QTest::newRow("1.005 rounds up") << 1.005 << "壹元 零角壹分";
        // Rounds to zero: no sign.
        QTest::newRow("-0.004") << -0.004 << "零元 零角零分";
        QTest::newRow("-0.0") << -0.0 << "零元 零角零分";
        // The half rounds away to -0.01, which is not zero, so 负 stays although the 元 part is
        // zero.
        QTest::newRow("-0.005") << -0.005 << "负零元 零角壹分";
    }
    void capitalAmount()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        // Starts as false so that a call which never sets the flag fails. The test of refused
        // amounts starts from true for the same reason.
        bool ok = false;
        const QString text = orl::capitalAmount(amount, &ok);
        QVERIFY(ok);
        QCOMPARE(text, expected);
        QCOMPARE(text.count(QLatin1Char(' ')), 1); // the only blank follows 元
    }

    void capitalAmountRefused_data()
    {
        QTest::addColumn<double>("amount");
        QTest::newRow("1e12") << 1e12;
        // Below the limit as given, but rounding to two decimals makes it 1000000000000.00, which
        // needs a thirteenth integer digit.
        QTest::newRow("999999999999.999") << 999999999999.999;
        QTest::newRow("-1e12") << -1e12;
        QTest::newRow("-999999999999.995") << -999999999999.995;
        QTest::newRow("-1e15") << -1e15;
        // NaN compares false with every bound, so a plain test for "too large" or "too small"
        // would let it through.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("inf") << std::numeric_limits<double>::infinity();
    }
    void capitalAmountRefused()
    {
        QFETCH(double, amount);
        bool ok = true;
        QVERIFY(orl::capitalAmount(amount, &ok).isEmpty());
        QVERIFY(!ok);
    }

    void gbkRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "Log:abc 12" << QByteArray("Log:abc 12");
        QTest::newRow("啊") << "啊" << QByteArray::fromHex("b0a1");
        QTest::newRow("匝") << "匝" << QByteArray::fromHex("d4d1");
        QTest::newRow("亍") << "亍" << QByteArray::fromHex("d8a1");
        // Each Chinese character takes two bytes and each ASCII one a single byte: cbcd, bbf5,
        // b5a5, then 41 and 31.
        QTest::newRow("mixed") << "送货单A1" << QByteArray::fromHex("cbcdbbf5b5a54131");
        QTest::newRow("full-width A") << "Ａ" << QByteArray::fromHex("a3c1");
        // The second byte, 40, is also the ASCII code of @. A decoder must therefore take it
        // together with the lead byte 81 and cannot treat every byte below 80 as a character of
        // its own.
        QTest::newRow("extension 丂") << "丂" << QByteArray::fromHex("8140");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void gbkRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toGbk(text), bytes);
        QCOMPARE(fromGbk(bytes), text);
        // The plain and the Iconv functions must agree byte for byte, in both directions.
        QCOMPARE(toGbkIconv(text), bytes);
        QCOMPARE(fromGbkIconv(bytes), text);
    }

    // A character without a GBK code turns into one "?", whole code point.
    void gbkUnmappable()
    {
        const QString text = QStringLiteral("a😀ğb");
        QCOMPARE(toGbk(text), QByteArray("a??b"));
        QCOMPARE(toGbkIconv(text), QByteArray("a??b"));
    }

    void vbVal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("12.5kg") << "12.5kg" << 12.5;
        // Text without a leading number is a value of 0, not a failure. A result without a value
        // is kept for overflow.
        QTest::newRow("abc") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("3") << "3" << 3.0;
        // Blanks, tabs and line feeds are skipped even between digits, so the four digits join
        // into 1234.
        QTest::newRow("blanks inside") << " 1 2\t3\n4" << 1234.0;
        QTest::newRow("negative") << "-2.5" << -2.5;
        QTest::newRow("plus") << "+7" << 7.0;
        QTest::newRow("sign then blank") << "- 4" << -4.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("trailing point") << "5." << 5.0;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("comma stops") << "1,000" << 1.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("negative exponent") << "25E-1x" << 2.5;
        QTest::newRow("D exponent") << "2D2" << 200.0;
        // An exponent letter with no digits after it is not part of the number, so 12 stands.
        QTest::newRow("bare e") << "12e" << 12.0;
        QTest::newRow("hex") << "&H1F" << 31.0;
        // Four hex digits fit 16 bits and are read as a signed value: 65535 - 65536 = -1. &H10000
        // needs a seventeenth bit and is read as a positive 32-bit number.
        QTest::newRow("hex 16-bit") << "&HFFFF" << -1.0;
        QTest::newRow("hex 32-bit") << "&H10000" << 65536.0;
        QTest::newRow("octal") << "&O17" << 15.0;
        // General number parsers often accept nan and inf as numbers. Here they are plain text and
        // give 0.
        QTest::newRow("nan") << "nan" << 0.0;
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("CR is not skipped") << "1\r2" << 1.0;
        QTest::newRow("full-width digit") << "１２" << 0.0;
        // Too small becomes 0 with a value present, unlike too large, which gives no value at all.
        QTest::newRow("underflow") << "1e-400" << 0.0;
    }
    void vbVal()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        const auto v = orl::vbVal(text);
        // A failed QVERIFY returns from the test, so the dereference below never touches an empty
        // optional.
        QVERIFY(v.has_value());
        QCOMPARE(*v, expected);
    }

    void vbValOverflow()
    {
        QVERIFY(!orl::vbVal(QStringLiteral("1e400")).has_value());
        QVERIFY(!orl::vbVal(QStringLiteral("1") + QString(400, QLatin1Char('0'))).has_value());
        // Nine hex digits make 2 to the power of 32, one more than 32 bits can hold.
        QVERIFY(!orl::vbVal(QStringLiteral("&H100000000")).has_value());
    }

    void vbIsNumeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        // Unlike vbVal, which reads as far as it can, this check needs the whole text to be a
        // number apart from outer blanks. 12.5kg and 1e are therefore refused, though vbVal takes
        // the leading number of such texts.
        QTest::newRow("-5") << "-5" << true;
        QTest::newRow("5.") << "5." << true;
        QTest::newRow(".5") << ".5" << true;
        QTest::newRow("1e3") << "1e3" << true;
        QTest::newRow("blanks") << "  -12.5 " << true;
        QTest::newRow("+3") << "+3" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank only") << "   " << false;
        QTest::newRow("point only") << "." << false;
        QTest::newRow("sign only") << "-" << false;
        QTest::newRow("1,000") << "1,000" << false;
        QTest::newRow("5-3") << "5-3" << false;
        QTest::newRow("nan") << "nan" << false;
        QTest::newRow("inf") << "inf" << false;
        QTest::newRow("infinity") << "-Infinity" << false;
        QTest::newRow("hex") << "0x10" << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("1e") << "1e" << false;
        QTest::newRow("overflow") << "1e999" << false;
        QTest::newRow("12.5kg") << "12.5kg" << false;
    }
    void vbIsNumeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(orl::vbIsNumeric(text), numeric);
    }

    // Figures summed as the decimals they are: no binary noise, and no cut
    // to 15 digits where a total has more.
    void decimalSum_data()
    {
        QTest::addColumn<QList<double>>("figures");
        QTest::addColumn<QString>("sum");
        QTest::newRow("none") << QList<double>{} << "0";
        QTest::newRow("binary noise") << QList<double>{0.1, 0.2} << "0.3";
        // The first two figures add up to -999900000000.000, and adding 1234568.191 leaves
        // -999898765431.809. The large parts nearly cancel, so the decimals must survive exactly.
        QTest::newRow("largest figures") << QList<double>{99999999.999, -999999999999.999, 1234568.191}
                                         << "-999898765431.809";
        // The total has 16 significant digits, one more than formatStored keeps, so the sum cannot
        // be printed through that function.
        QTest::newRow("past 15 digits") << QList<double>{12345678901234.5, 0.06} << "12345678901234.56";
        QTest::newRow("to zero") << QList<double>{1234.567, -1234.567} << "0";
        QTest::newRow("small decimals") << QList<double>{0.000000000000001, 1} << "1.000000000000001";
    }
    void decimalSum()
    {
        QFETCH(QList<double>, figures);
        QFETCH(QString, sum);
        orl::DecimalSum s;
        for (double f : figures)
            s.add(f);
        QCOMPARE(s.text(), sum);
        // QCOMPARE is fuzzy for doubles, so the text comparison above is the exact check of the
        // sum.
        QCOMPARE(s.value(), sum.toDouble());
    }

    // What a full-width input method types reads as the plain figure; what
    // is no figure stays no figure.
    void plainFigure_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("full-width digits") << QString::fromUtf8("１２３") << "123" << true;
        QTest::newRow("full-width point and sign") << QString::fromUtf8("－１２．５") << "-12.5" << true;
        // U+2212 is the typographic minus sign, a different character from the ASCII hyphen that
        // number parsers expect.
        QTest::newRow("minus sign") << QString::fromUtf8("\u221212.5") << "-12.5" << true;
        QTest::newRow("minus sign in the exponent") << QString::fromUtf8("1E\u22123") << "1E-3" << true;
        QTest::newRow("ideographic full stop") << QString::fromUtf8("１２。５") << "12.5" << true;
        // The wide space becomes one ordinary blank and is not trimmed. The text still counts as
        // numeric because vbIsNumeric allows outer blanks.
        QTest::newRow("ideographic space") << QString::fromUtf8("\u300012") << " 12" << true;
        QTest::newRow("no-break space") << QString::fromUtf8("12\u00a0") << "12 " << true;
        QTest::newRow("full-width exponent") << QString::fromUtf8("１Ｅ３") << "1E3" << true;
        QTest::newRow("grouping stays") << "1,234.5" << "1,234.5" << false;
        QTest::newRow("hex stays") << "&H10" << "&H10" << false;
        QTest::newRow("inner blank stays") << QString::fromUtf8("1\u30002") << "1 2" << false;
        // The digits are converted even inside other text. The letters remain, so the result is
        // still no number.
        QTest::newRow("text stays") << QString::fromUtf8("１２kg") << "12kg" << false;
    }
    void plainFigure()
    {
        QFETCH(QString, typed);
        QFETCH(QString, plain);
        QFETCH(bool, numeric);
        QCOMPARE(orl::plainFigure(typed), plain);
        QCOMPARE(orl::vbIsNumeric(orl::plainFigure(typed)), numeric);
    }
};

QTEST_GUILESS_MAIN(TstText)
#include "tst_text.moc"
