/*
 * Checks two text conversions: getPY, which turns each character into a capital initial by the
 * range its GBK code falls in, and getDaXie, which writes an amount in formal Chinese numerals.
 * The pinyin rows probe both sides of each range start, and then whole texts mixing Chinese, Latin
 * and characters outside GBK. The amount rows concentrate on zeros, rounding, the sign and the
 * limit of twelve integer digits.
 */
#include "TestEnv.h"

#include "platform/text/Gbk.h"
#include "services/DaXie.h"
#include "services/Pinyin.h"

#include <QtTest>

using namespace orl;

namespace {
// Builds a character from its GBK code in hex, for codes whose character is awkward to type or
// recognise in the source.
QString gbkChar(const char* hex) { return fromGbk(QByteArray::fromHex(hex)); }
} // namespace

class TstPinyinDaXie : public QObject {
    Q_OBJECT
private slots:
    // Every range boundary gives its own letter, the code just below it the
    // letter before (or "0" below 啊).
    void boundaries_data()
    {
        QTest::addColumn<QString>("boundary");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("letterBelow");
        // I, U and V have no range of their own, so the letter below J is H and the one below W is
        // T.
        const struct { const char* ch; const char* code; const char* letter; const char* below; } rows[] = {
            {"啊", "b0a1", "A", "0"}, {"芭", "b0c5", "B", "A"}, {"擦", "b2c1", "C", "B"},
            {"搭", "b4ee", "D", "C"}, {"蛾", "b6ea", "E", "D"}, {"发", "b7a2", "F", "E"},
            {"噶", "b8c1", "G", "F"}, {"哈", "b9fe", "H", "G"}, {"击", "bbf7", "J", "H"},
            {"喀", "bfa6", "K", "J"}, {"垃", "c0ac", "L", "K"}, {"妈", "c2e8", "M", "L"},
            {"拿", "c4c3", "N", "M"}, {"哦", "c5b6", "O", "N"}, {"啪", "c5be", "P", "O"},
            {"期", "c6da", "Q", "P"}, {"然", "c8bb", "R", "Q"}, {"撒", "c8f6", "S", "R"},
            {"塌", "cbfa", "T", "S"}, {"挖", "cdda", "W", "T"}, {"昔", "cef4", "X", "W"},
            {"压", "d1b9", "Y", "X"}, {"匝", "d4d1", "Z", "Y"},
        };
        for (const auto& r : rows)
            QTest::newRow(r.ch) << QString::fromUtf8(r.ch) << QByteArray::fromHex(r.code)
                                << QString::fromLatin1(r.letter) << QString::fromLatin1(r.below);
    }
    void boundaries()
    {
        QFETCH(QString, boundary);
        QFETCH(QByteArray, code);
        QFETCH(QString, letter);
        QFETCH(QString, letterBelow);
        // Confirms the table row first: if the literal and its code disagreed, the results below
        // would say nothing about the boundary.
        QCOMPARE(toGbk(boundary), code);
        QCOMPARE(getPY(boundary), letter);
        QCOMPARE(getPY_char(boundary), letter);
        // The code just before the boundary (for 啊 that is AFFE, the last
        // code of the row before).
        const int c = (static_cast<uchar>(code[0]) << 8) | static_cast<uchar>(code[1]);
        // Second bytes in these rows run from A1 to FE, so stepping below A1 means FE in the row
        // before. B0C5 gives B0C4, while B0A1 gives AFFE.
        const int prev = (c & 0xFF) > 0xA1 ? c - 1 : ((c >> 8) - 1) << 8 | 0xFE;
        QByteArray below;
        below.append(char(prev >> 8)).append(char(prev & 0xFF));
        const QString ch = fromGbk(below);
        // A code with no character assigned does not survive the trip to Unicode and back, and
        // such a row is skipped rather than failed.
        if (toGbk(ch) != below)
            QSKIP("no character just below this boundary");
        QCOMPARE(getPY(ch), letterBelow);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("啊") << "啊" << "A";
        QTest::newRow("芭") << "芭" << "B";
        QTest::newRow("擦") << "擦" << "C";
        QTest::newRow("哈") << "哈" << "H";
        QTest::newRow("击") << "击" << "J";
        QTest::newRow("匝") << "匝" << "Z";
        QTest::newRow("座") << "座" << "Z";
        // Second-level characters are ordered by radical, not by sound. Their codes lie above the
        // start of the Z range, so they give Z whatever their reading.
        QTest::newRow("亍 first second-level") << "亍" << "Z";
        QTest::newRow("name") << "送货单" << "SHD";
        QTest::newRow("company") << "北京市朝阳区五金店" << "BJSCYQWJD";
        QTest::newRow("Latin") << "Hello world" << "HELLO WORLD";
        QTest::newRow("mixed") << "abc送货单12!-_" << "ABCSHD12!-_";
        // Full-width letters, digits and punctuation have GBK codes below 啊, so each becomes "0",
        // unlike their ASCII counterparts.
        QTest::newRow("full-width") << "ＡＢ１，　" << "00000";
        QTest::newRow("symbols below 啊") << "·×№" << "000";
        QTest::newRow("extension below 啊") << gbkChar("8140") << "0";
        QTest::newRow("extension in a range") << gbkChar("d8a0") << "Z";
        // Characters without a GBK code pass through unchanged instead of becoming "0"; ğ is not
        // even raised to a capital.
        QTest::newRow("no GBK code") << "ğ€" << "ğ€";
        QTest::newRow("pinyin letter with tone") << "é" << "0"; // GBK A8A6
        QTest::newRow("emoji whole") << "a😀b" << "A😀B";
        QTest::newRow("ext-B ideograph whole") << "王𠀀" << "W𠀀";
        // Half a surrogate pair is no valid character, yet it must pass through without swallowing
        // the 王 behind it.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "王" << QString(QChar(0xD800)) + "W";
        QTest::newRow("controls") << QStringLiteral("a\tb\r\n") << QStringLiteral("A\tB\r\n");
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, initials);
        const QString py = getPY(text);
        QCOMPARE(py, initials);
        // One output character per input character (code points).
        QCOMPARE(py.toUcs4().size(), text.toUcs4().size());
    }

    void pyChar()
    {
        // An empty text gives "0" here, whereas getPY returns an empty text for it.
        QCOMPARE(getPY_char(QString()), QStringLiteral("0"));
        QCOMPARE(getPY_char(QStringLiteral("送货")), QStringLiteral("S"));
        QCOMPARE(getPY_char(QStringLiteral("😀x")), QStringLiteral("😀"));
        QCOMPARE(getPY_char(QStringLiteral("q")), QStringLiteral("Q"));
    }

    void daXie_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("123.45") << 123.45 << "壹佰贰拾叁元 肆角伍分";
        QTest::newRow("0") << 0.0 << "零元 零角零分";
        QTest::newRow("0.5") << 0.5 << "零元 伍角零分";
        // Zeros are written out with their unit, not dropped: 20.06 has 零 for the ones and again
        // for the tenths.
        QTest::newRow("20.06") << 20.06 << "贰拾零元 零角陆分";
        QTest::newRow("100") << 100.0 << "壹佰零拾零元 零角零分";
        QTest::newRow("1005.5") << 1005.5 << "壹仟零佰零拾伍元 伍角零分";
        QTest::newRow("10000") << 10000.0 << "壹万零仟零佰零拾零元 零角零分";
        QTest::newRow("-12.3") << -12.3 << "负壹拾贰元 叁角零分";
        QTest::newRow("999999999999.99") << 999999999999.99
                                         << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元 玖角玖分";
        QTest::newRow("1e12") << 1e12 << "需转换的金额整数长度超过了12位！";
        QTest::newRow("999999999999.991") << 999999999999.991
                                          << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元 玖角玖分";
        // Rounding to two decimals comes before the length check. This amount rounds up to
        // 1000000000000.00, which has thirteen digits, while the row ending in .991 rounds to .99
        // and still fits.
        QTest::newRow("999999999999.999") << 999999999999.999 << "需转换的金额整数长度超过了12位！";
        // Negative amounts obey the same limit.
        QTest::newRow("-1e12") << -1e12 << "需转换的金额整数长度超过了12位！";
        QTest::newRow("-123456789012345") << -123456789012345.0 << "需转换的金额整数长度超过了12位！";
        // An amount that rounds to zero carries no 负.
        QTest::newRow("-0.001") << -0.001 << "零元 零角零分";
        QTest::newRow("-0.004999") << -0.004999 << "零元 零角零分";
        // Halves round away from zero, so -0.005 becomes -0.01 and keeps its sign, while -0.004999
        // becomes 0 and loses it.
        QTest::newRow("-0.005") << -0.005 << "负零元 零角壹分";
        QTest::newRow("12.345") << 12.345 << "壹拾贰元 叁角伍分";
    }
    void daXie()
    {
        test::TestEnv env(false);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(getDaXie(amount), expected);
        // The text about too many digits comes back as the result; it must not appear as a prompt
        // as well.
        QVERIFY(env.prompt.shown.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstPinyinDaXie)
#include "tst_pinyin_daxie.moc"
