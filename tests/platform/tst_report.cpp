/*
 * Checks the report engine from template to paper: a JSON template is loaded, rows and parameters
 * are set on a Report, layout() turns them into pages of items placed in millimetres, and these
 * are checked by name, text and position. Helpers ahead of the test class build rows, templates
 * and cells and measure painted ink or PDF output. Painting is compared pixel by pixel with a
 * plain painter, and output is followed through signals such as printEnd and tell. A template must
 * be loaded before parameters, formats or visibility are set, since names it lacks are refused.
 */
#include "ReportCells.h"
#include "TestEnv.h"

#include "platform/report/Report.h"
#include "platform/text/CapitalAmount.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using namespace orl;
using test::pdfText;
using namespace orl::report;

namespace {

// Page 145 mm high, margins 10: header 10 + column header 5 + footer 10 leave
// 100 mm, room for exactly 20 detail rows of 5 mm.
const char* kPagedTemplate = R"({
 "format": "orlesknote-report", "version": 1, "title": "分页测试",
 "page": {"paper": "custom", "width": 100, "height": 145,
          "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
 "font": {"family": "WenQuanYi Micro Hei", "size": 9},
 "parameters": [{"name": "公司名称", "value": "默认公司"}, {"name": "金额参数", "value": ""}],
 "bands": [
  {"type": "pageHeader", "height": 10, "items": [
    {"type": "parameter", "name": "公司名称", "parameter": "公司名称", "x": 0, "y": 0, "w": 80, "h": 5},
    {"type": "text", "name": "页眉", "x": 0, "y": 5, "w": 80, "h": 5, "text": "页眉"}]},
  {"type": "columnHeader", "height": 5, "items": [
    {"type": "text", "name": "列标题", "x": 0, "y": 0, "w": 40, "h": 5, "text": "名称", "border": "all"}]},
  {"type": "detail", "height": 5, "items": [
    {"type": "text", "name": "行号", "x": 0, "y": 0, "w": 10, "h": 5, "text": "[行号]"},
    {"type": "field", "name": "名称", "field": "名称", "x": 10, "y": 0, "w": 30, "h": 5},
    {"type": "field", "name": "金额", "field": "金额", "format": "#0.00", "x": 40, "y": 0, "w": 20, "h": 5},
    {"type": "field", "name": "单价", "field": "单价", "x": 60, "y": 0, "w": 20, "h": 5}]},
  {"type": "pageFooter", "height": 10, "items": [
    {"type": "text", "name": "页码", "x": 0, "y": 0, "w": 40, "h": 5, "text": "第[页号]页/共[总页数]页"},
    {"type": "summary", "name": "页小计", "field": "金额", "function": "sum", "scope": "page",
     "format": "#0.00", "x": 40, "y": 0, "w": 20, "h": 5},
    {"type": "capitals", "name": "页大写", "source": "页小计", "x": 0, "y": 5, "w": 80, "h": 5}]},
  {"type": "reportFooter", "height": 5, "items": [
    {"type": "summary", "name": "总计", "field": "金额", "function": "sum", "scope": "report",
     "format": "#0.00", "x": 0, "y": 0, "w": 20, "h": 5},
    {"type": "summary", "name": "行数", "field": "金额", "function": "count", "scope": "report",
     "x": 20, "y": 0, "w": 10, "h": 5},
    {"type": "capitals", "name": "总计大写", "source": "总计", "x": 30, "y": 0, "w": 50, "h": 5},
    {"type": "capitals", "name": "参数大写", "source": "金额参数", "x": 0, "y": 0, "w": 1, "h": 1}]}
 ]
})";

// Two group levels (区域 outside, 分组 inside) on A4.
const char* kGroupTemplate = R"({
 "format": "orlesknote-report", "version": 1, "title": "分组测试",
 "page": {"paper": "A4", "orientation": "portrait",
          "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
 "bands": [
  {"type": "title", "height": 8, "items": [
    {"type": "text", "name": "标题项", "x": 0, "y": 0, "w": 100, "h": 8, "text": "报表标题"}]},
  {"type": "detail", "height": 5, "items": [
    {"type": "field", "name": "分组", "field": "分组", "x": 0, "y": 0, "w": 20, "h": 5},
    {"type": "field", "name": "数量", "field": "数量", "x": 20, "y": 0, "w": 20, "h": 5}]},
  {"type": "groupFooter", "groupBy": "区域", "height": 5, "items": [
    {"type": "field", "name": "区域名", "field": "区域", "x": 0, "y": 0, "w": 20, "h": 5},
    {"type": "summary", "name": "区数量", "field": "数量", "function": "sum", "scope": "group",
     "format": "#0.00", "x": 20, "y": 0, "w": 20, "h": 5}]},
  {"type": "groupFooter", "groupBy": "分组", "height": 5, "items": [
    {"type": "summary", "name": "组数量", "field": "数量", "function": "sum", "format": "#0.00",
     "x": 20, "y": 0, "w": 20, "h": 5},
    {"type": "summary", "name": "组行数", "field": "数量", "function": "count", "x": 40, "y": 0, "w": 20, "h": 5},
    {"type": "capitals", "name": "组大写", "source": "组数量", "x": 60, "y": 0, "w": 100, "h": 5}]},
  {"type": "reportFooter", "height": 5, "items": [
    {"type": "summary", "name": "总数量", "field": "数量", "function": "sum", "scope": "report",
     "format": "#0.00", "x": 20, "y": 0, "w": 20, "h": 5}]}
 ]
})";

// Row i is named 产品i and has the amount i, so a sum tells which rows went into it: rows 1 to n
// give n * (n + 1) / 2, that is 6 for three rows. No row has a 单价, so that field is laid out from
// a missing value; n = 0 gives an empty list.
QList<QVariantMap> amountRows(int n)
{
    QList<QVariantMap> rows;
    for (int i = 1; i <= n; ++i)
        rows << QVariantMap{{QStringLiteral("名称"), QStringLiteral("产品%1").arg(i)},
                            {QStringLiteral("金额"), double(i)}};
    return rows;
}

QVariantMap groupRow(const QString& area, const QString& group, double qty)
{
    return {{QStringLiteral("区域"), area}, {QStringLiteral("分组"), group}, {QStringLiteral("数量"), qty}};
}

// (name, text) of every placed item with one of the names, in placing order.
QList<QPair<QString, QString>> sequence(const LaidReport& laid, const QStringList& names)
{
    QList<QPair<QString, QString>> out;
    // Pages are walked in order and the items of a page as they were placed, so the list shows
    // whether a footer comes after its rows. Items not asked for are left out, which keeps the
    // expected lists short.
    for (const LaidPage& p : laid.pages)
        for (const PlacedItem& it : p.items)
            if (names.contains(it.name))
                out << qMakePair(it.name, it.text);
    return out;
}

// One line of a delivery note as the print query delivers it (amounts
// stored as text, as the note lines keep them).
QVariantMap noteLine(int no, const QString& code, const QString& name, double qty, const QString& price,
                     const QString& amount)
{
    // 序号 is 100 above the line number, so a template that printed this key instead of the row's
    // position would show 101, not 1, on the first line. 备注 is present but empty, unlike a field
    // the row lacks.
    QVariantMap m{
        {QStringLiteral("制单人"), QStringLiteral("张三")},
        {QStringLiteral("送货日期"), QStringLiteral("2024-03-15")},
        {QStringLiteral("送货车号"), QStringLiteral("粤B12345")},
        {QStringLiteral("联系人"), QStringLiteral("李四")},
        {QStringLiteral("联系电话"), QStringLiteral("13800138000")},
        {QStringLiteral("客户名称"), QStringLiteral("深圳市宏达电子有限公司")},
        {QStringLiteral("客户地址"), QStringLiteral("深圳市南山区科技园北区")},
        {QStringLiteral("业务员"), QStringLiteral("王五")},
        {QStringLiteral("付款方式"), QStringLiteral("月结")},
        {QStringLiteral("合同号码"), QStringLiteral("HT-2024-001")},
        {QStringLiteral("单据备注"), QStringLiteral("请当面点清数量")},
        {QStringLiteral("送货方式"), QStringLiteral("送货上门")},
        {QStringLiteral("序号"), 100 + no},
        {QStringLiteral("送货单号"), QStringLiteral("SH20240315001")},
        {QStringLiteral("产品编号"), code},
        {QStringLiteral("产品名称"), name},
        {QStringLiteral("规格"), QStringLiteral("标准")},
        {QStringLiteral("单位"), QStringLiteral("个")},
        {QStringLiteral("数量"), qty},
        {QStringLiteral("单价"), price},
        {QStringLiteral("金额"), amount},
        {QStringLiteral("备注"), QString()},
    };
    // Seven spare fields of each kind are part of the row though blank, so a template that names
    // them finds an empty text and not a missing field.
    for (int i = 1; i <= 7; ++i) {
        m.insert(QStringLiteral("单据预备%1").arg(i), QString());
        m.insert(QStringLiteral("备用字段%1").arg(i), QString());
    }
    return m;
}

QList<QVariantMap> noteLines(int n)
{
    static const QStringList names = {QStringLiteral("电阻器"), QStringLiteral("电容器"), QStringLiteral("二极管"),
                                      QStringLiteral("三极管"), QStringLiteral("集成电路"), QStringLiteral("连接器"),
                                      QStringLiteral("继电器"), QStringLiteral("保险丝")};
    QList<QVariantMap> rows;
    for (int i = 0; i < n; ++i) {
        const double qty = i + 1;
        const double price = 1.5 * (i + 1);
        rows << noteLine(i + 1, QStringLiteral("P%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                         names.at(i % names.size()) + (i >= names.size() ? QString::number(i) : QString()), qty,
                         QString::number(price, 'f', 2), QString::number(qty * price, 'f', 2));
    }
    return rows;
}

// The report must have its template already: setParameter ignores a name the template does not
// have, and its answer is not looked at here. Run again from an initialize handler, it just sets
// the same values.
void fillCompany(Report& r)
{
    r.setTitle(QStringLiteral("送货单"));
    r.setParameter(QStringLiteral("公司名称"), QStringLiteral("奥乐斯克贸易有限公司"));
    r.setParameter(QStringLiteral("公司地址"), QStringLiteral("地址：广州市天河区体育西路100号"));
    r.setParameter(QStringLiteral("公司联系方式"), QStringLiteral("电话：020-88886666 传真：020-88886667"));
    r.setParameter(QStringLiteral("公司英文名"), QStringLiteral("Orlesk Trading Co., Ltd."));
    r.setParameter(QStringLiteral("公司邮箱"), QStringLiteral("sales@orlesk.example"));
    r.setParameter(QStringLiteral("公司主页"), QStringLiteral("www.orlesk.example"));
}

QImage logoImage()
{
    QImage img(200, 140, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 90, 170));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(30, 10, 140, 120));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(64);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(30, 10, 140, 120), Qt::AlignCenter, QStringLiteral("奥"));
    return img;
}


int pdfPages(const QString& pdf)
{
    // Answers -1 when pdfinfo cannot be started or its output names no page count, so a comparison
    // with the expected number fails in these cases too.
    QProcess proc;
    proc.start(QStringLiteral("pdfinfo"), {pdf});
    proc.waitForFinished(30000);
    const QString out = QString::fromUtf8(proc.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}


// Cells of a laid page in millimetres; kCell* build the cases of the
// painting test below.
PlacedItem cell(double x, double y, double w, double h, const QString& text, double border = 0.5)
{
    // One number sets both the borders and their width: with border = 0 no side is drawn, with 0.5
    // all four are, half a millimetre wide. Centred text at 9 pt is the starting point; a case
    // changes the copy it gets.
    PlacedItem it;
    it.type = ItemType::Text;
    it.rect = QRectF(x, y, w, h);
    it.text = text;
    it.font.size = 9;
    it.align = Qt::AlignCenter;
    it.borderLeft = it.borderTop = it.borderRight = it.borderBottom = border > 0;
    it.borderWidth = border;
    return it;
}

QList<PlacedItem> grid(int rows, int cols, double x0, double y0)
{
    QList<PlacedItem> out;
    // Cells touch without a gap, so neighbours share an edge that both draw, which is where
    // joining borders can go wrong. In grid(4, 5, 3, 3) the last cell has the text 19 and starts
    // at x = 48.2, y = 21.3.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            out << cell(x0 + c * 11.3, y0 + r * 6.1, 11.3, 6.1, QString::number(r * cols + c));
    return out;
}

// The page painted item by item with the barest QPainter calls, in order.
QImage paintedItemByItem(const LaidPage& page, double k, QSize size)
{
    // This image is the reference for paintPage, so it must share none of its shortcuts: each item
    // is finished, borders included, before the next begins. An item later in the list may cover
    // an earlier one, not the other way round.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (const PlacedItem& it : page.items) {
        const QRectF r(it.rect.x() * k, it.rect.y() * k, it.rect.width() * k, it.rect.height() * k);
        // Widths are given in millimetres and scaled by k. A square cap lengthens a line by half
        // its width at both ends, which closes the corners where two borders meet.
        const auto stroke = [&](double width) {
            QPen pen(Qt::black, width * k);
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
        };
        switch (it.type) {
        // Lines and boxes leave the switch with continue and so skip the borders below; pictures
        // and texts leave it with break and get them.
        case ItemType::Line:
            stroke(it.lineWidth);
            p.drawLine(QLineF(r.topLeft(), r.bottomRight()));
            continue;
        case ItemType::Box:
            stroke(it.lineWidth);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            continue;
        case ItemType::Picture:
            p.drawImage(r, it.image);
            break;
        default: {
            // The size is in points and is not scaled by k; the resolution of the image decides
            // its pixels, and that is the same for the image paintPage paints. A size of 0 or less
            // falls back to 10 pt.
            QFont f(it.font.family);
            f.setPointSizeF(it.font.size > 0 ? it.font.size : 10);
            f.setBold(it.font.bold);
            p.setFont(f);
            // The text takes the font's colour; the stroke call after the switch sets a black pen
            // again, without which a red text would have red borders.
            p.setPen(it.font.color);
            p.drawText(r, int(it.align), it.text);
            break;
        }
        }
        // Borders come after the content, so they lie over the edge of a picture or text in the
        // same cell.
        stroke(it.borderWidth);
        if (it.borderTop)
            p.drawLine(QLineF(r.topLeft(), r.topRight()));
        if (it.borderBottom)
            p.drawLine(QLineF(r.bottomLeft(), r.bottomRight()));
        if (it.borderLeft)
            p.drawLine(QLineF(r.topLeft(), r.bottomLeft()));
        if (it.borderRight)
            p.drawLine(QLineF(r.topRight(), r.bottomRight()));
    }
    return img;
}


// A user's template with one cell under test, of any width, in the band
// named, over detail rows of 金额; a hidden report sum 和 for capitals.
QByteArray oneCellTemplate(QJsonObject cell, const QString& band)
{
    cell.insert(QStringLiteral("name"), QStringLiteral("格"));
    cell.insert(QStringLiteral("x"), 0);
    cell.insert(QStringLiteral("y"), 0);
    cell.insert(QStringLiteral("h"), 6);
    const QJsonObject sum{{QStringLiteral("type"), QStringLiteral("summary")}, {QStringLiteral("name"), QStringLiteral("和")},
                          {QStringLiteral("field"), QStringLiteral("金额")}, {QStringLiteral("scope"), QStringLiteral("report")},
                          {QStringLiteral("format"), QStringLiteral("#0.00")}, {QStringLiteral("visible"), false},
                          {QStringLiteral("x"), 0}, {QStringLiteral("y"), 0}, {QStringLiteral("w"), 1}, {QStringLiteral("h"), 1}};
    // The band under test comes first, because figuresFitTheirCells reads the cell's alignment
    // back from bands[0].items[0]. The title band carries the hidden sum 和 that a capitals cell
    // names as its source. Unless band is detail, the template has no detail band at all, and sums
    // still run over the rows.
    QJsonArray bands{QJsonObject{{QStringLiteral("type"), band}, {QStringLiteral("height"), 6},
                                 {QStringLiteral("items"), QJsonArray{cell}}},
                     QJsonObject{{QStringLiteral("type"), QStringLiteral("title")}, {QStringLiteral("height"), 1},
                                 {QStringLiteral("items"), QJsonArray{sum}}}};
    const QJsonObject root{
        {QStringLiteral("format"), QStringLiteral("orlesknote-report")},
        {QStringLiteral("version"), 1},
        {QStringLiteral("page"), QJsonObject{{QStringLiteral("paper"), QStringLiteral("A4")}}},
        {QStringLiteral("font"), QJsonObject{{QStringLiteral("family"), QStringLiteral("WenQuanYi Micro Hei")},
                                             {QStringLiteral("size"), 9}}},
        {QStringLiteral("parameters"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("参数")}, {QStringLiteral("value"), QString()}}}},
        {QStringLiteral("bands"), bands}};
    return QJsonDocument(root).toJson();
}

// The cells of the one-cell template named 格, laid out over rows of 金额.
QList<const PlacedItem*> laidCells(Report& r, const QVariant& value, int rows, LaidReport* laid)
{
    QList<QVariantMap> data;
    for (int i = 0; i < rows; ++i)
        data << QVariantMap{{QStringLiteral("金额"), value}};
    r.setDetailRows(data);
    r.setParameter(QStringLiteral("参数"), value);
    *laid = r.layout();
    // These pointers lead into *laid, so the caller must keep that LaidReport alive and unchanged
    // while using them; this is why it is passed in and not kept local.
    QList<const PlacedItem*> out;
    for (const LaidPage& p : laid->pages)
        out << p.itemsNamed(QStringLiteral("格"));
    return out;
}

// Ink of a laid page's rectangle (mm) painted at 600 dpi: the first and
// last column with ink and the runs of columns with ink (the glyphs).
test::Ink paintedInk(const LaidPage& page, const QRectF& mm)
{
    // 25.4 mm make an inch, so a millimetre has about 23.6 dots. The image is told the same
    // resolution per metre because font sizes are in points: left at a screen's resolution, glyphs
    // would come out far too small for cells scaled by k.
    const double k = 600 / 25.4;
    QImage img(qCeil(mm.width() * k), qCeil(mm.height() * k), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(600 / 0.0254));
    img.setDotsPerMeterY(qRound(600 / 0.0254));
    img.fill(Qt::white);
    {
        // The shift brings the rectangle's top left corner to the image's origin, and what lies
        // outside the image falls away. The painter has to end before the image is examined, hence
        // the block.
        QPainter p(&img);
        p.translate(-mm.x() * k, -mm.y() * k);
        paintPage(p, page, k, k);
    }
    return test::inkOf(img);
}

// Closes the next modal dialog (printer dialog, preview) by rejecting it.
} // namespace

// Tests that need a report build their own, so nothing set on one carries over. The print
// redirect, though, belongs to the class and not to an object: a test that sets it clears it
// again, or later print calls would go to its file.
class TstReport : public QObject {
    Q_OBJECT
private slots:
    void pagination_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("rowsPerPage");
        // An empty report still has one page, with the headers and footers on it and sums of zero.
        QTest::newRow("no rows") << 0 << QList<int>{0};
        QTest::newRow("one row") << 1 << QList<int>{1};
        // Nineteen rows of 5 mm take 95 of the 100 mm and leave just the 5 mm of the report
        // footer; twenty leave none, so there the footer moves on.
        QTest::newRow("19 rows and the footer fit") << 19 << QList<int>{19};
        // The 20 rows fill page 1; the report footer goes to a page of its own.
        QTest::newRow("20 rows") << 20 << QList<int>{20, 0};
        // Row 21 and the report footer share page 2, which therefore has a column header, unlike
        // the footer-only page of the case before.
        QTest::newRow("21 rows") << 21 << QList<int>{20, 1};
        QTest::newRow("45 rows") << 45 << QList<int>{20, 20, 5};
    }

    void pagination()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, rowsPerPage);
        Report r;
        QVERIFY2(r.loadFromBytes(kPagedTemplate), qPrintable(r.errorString()));
        r.setDetailRows(amountRows(rows));
        const LaidReport laid = r.layout();
        QCOMPARE(laid.pageCount(), rowsPerPage.size());
        QCOMPARE(laid.pageSize, QSizeF(100, 145));
        // The count runs on across pages, so it is both the expected row number and, by the way
        // amountRows fills the rows, the expected amount.
        int row = 0;
        for (int p = 0; p < laid.pageCount(); ++p) {
            const LaidPage& page = laid.pages[p];
            QCOMPARE(page.itemsNamed(QStringLiteral("名称")).size(), rowsPerPage[p]);
            QCOMPARE(page.itemsNamed(QStringLiteral("页眉")).size(), 1);
            QCOMPARE(page.item(QStringLiteral("公司名称"))->text, QStringLiteral("默认公司"));
            // The column header heads every page that carries detail rows.
            QCOMPARE(page.itemsNamed(QStringLiteral("列标题")).size(), rowsPerPage[p] > 0 || rows == 0 ? 1 : 0);
            // The total of pages stands in the text of page 1 already, although it is known only
            // once all rows are placed.
            QCOMPARE(page.item(QStringLiteral("页码"))->text,
                     QStringLiteral("第%1页/共%2页").arg(p + 1).arg(laid.pageCount()));
            // Page footer at the bottom, rows stacked below the headers.
            QCOMPARE(page.item(QStringLiteral("页码"))->rect.top(), 145.0 - 10 - 10);
            // Each page sums only its own rows: with 45 rows the pages give 210.00, 610.00 and
            // 215.00. On a page that holds nothing but the report footer the sum is 0.00, and the
            // capitals line follows its source there too.
            double pageSum = 0;
            const auto names = page.itemsNamed(QStringLiteral("名称"));
            for (int i = 0; i < names.size(); ++i) {
                ++row;
                pageSum += row;
                QCOMPARE(names[i]->text, QStringLiteral("产品%1").arg(row));
                // Rows start at 10 margin + 10 header + 5 column header = 25 mm and step by 5, so
                // the third row of a page is at 35 mm.
                QCOMPARE(names[i]->rect.top(), 10.0 + 10 + 5 + 5 * i);
                QCOMPARE(page.itemsNamed(QStringLiteral("行号"))[i]->text, QString::number(row));
            }
            QCOMPARE(page.item(QStringLiteral("页小计"))->text, QString::number(pageSum, 'f', 2));
            QCOMPARE(page.item(QStringLiteral("页大写"))->text, orl::capitalAmount(pageSum));
        }
        QCOMPARE(row, rows);
        const LaidPage& last = laid.pages.last();
        const double total = rows * (rows + 1) / 2.0;
        QCOMPARE(last.item(QStringLiteral("总计"))->text, QString::number(total, 'f', 2));
        QCOMPARE(last.item(QStringLiteral("行数"))->text, QString::number(rows));
        QCOMPARE(last.item(QStringLiteral("总计大写"))->text, orl::capitalAmount(total));
        for (int p = 0; p + 1 < laid.pageCount(); ++p)
            QVERIFY(!laid.pages[p].item(QStringLiteral("总计")));
    }

    void groupFootersAndSums()
    {
        Report r;
        QVERIFY2(r.loadFromBytes(kGroupTemplate), qPrintable(r.errorString()));
        // 东/B and 西/B are different groups: the outer break closes the inner one.
        r.setDetailRows({groupRow(QStringLiteral("东"), QStringLiteral("A"), 1.5),
                         groupRow(QStringLiteral("东"), QStringLiteral("A"), 2.5),
                         groupRow(QStringLiteral("东"), QStringLiteral("B"), 10),
                         groupRow(QStringLiteral("西"), QStringLiteral("B"), 0.25),
                         groupRow(QStringLiteral("西"), QStringLiteral("C"), 0.25),
                         groupRow(QStringLiteral("西"), QStringLiteral("C"), 0.5)});
        const LaidReport laid = r.layout();
        QCOMPARE(laid.pageCount(), 1);
        using P = QPair<QString, QString>;
        // Read in placing order: A closes after two rows with 1.5 + 2.5 = 4.00, B after one, and
        // then 东 closes with 14.00 over both. The 西 row of B starts a new sum at 0.25 and does not
        // continue at 10.25. 组数量 names no scope in the template and sums its group.
        const QList<P> expected = {
            P("分组", "A"),    P("分组", "A"),       P("组数量", "4.00"), P("组行数", "2"),
            P("分组", "B"),    P("组数量", "10.00"), P("组行数", "1"),    P("区域名", "东"),
            P("区数量", "14.00"), P("分组", "B"),    P("组数量", "0.25"), P("组行数", "1"),
            P("分组", "C"),    P("分组", "C"),       P("组数量", "0.75"), P("组行数", "2"),
            P("区域名", "西"), P("区数量", "1.00"),  P("总数量", "15.00"),
        };
        QCOMPARE(sequence(laid, {"分组", "组数量", "组行数", "区域名", "区数量", "总数量"}), expected);
        const auto caps = laid.pages[0].itemsNamed(QStringLiteral("组大写"));
        QCOMPARE(caps.size(), 4);
        QCOMPARE(caps[0]->text, orl::capitalAmount(4));
        QCOMPARE(caps[1]->text, orl::capitalAmount(10));
        QCOMPARE(caps[3]->text, orl::capitalAmount(0.75));
        QVERIFY(!caps[1]->text.isEmpty());
    }

    void titleOnFirstPageOnly()
    {
        Report r;
        QVERIFY(r.loadFromBytes(kGroupTemplate));
        // A4 less its margins leaves 277 mm of height. Page 1 gives 8 to the title and has room
        // for 53 rows, page 2 for 55, and the last 12 rows go to page 3 with the footers.
        QList<QVariantMap> rows;
        for (int i = 0; i < 120; ++i)
            rows << groupRow(QStringLiteral("东"), QStringLiteral("A"), 1);
        r.setDetailRows(rows);
        const LaidReport laid = r.layout();
        QVERIFY(laid.pageCount() >= 3);
        QCOMPARE(laid.pages[0].itemsNamed(QStringLiteral("标题项")).size(), 1);
        for (int p = 1; p < laid.pageCount(); ++p)
            QVERIFY(!laid.pages[p].item(QStringLiteral("标题项")));
        // A group spread over pages sums all its rows.
        QCOMPARE(laid.pages.last().item(QStringLiteral("组数量"))->text, QStringLiteral("120.00"));
        QCOMPARE(laid.pages.last().item(QStringLiteral("组行数"))->text, QStringLiteral("120"));
    }

    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("fieldFormat"); // set by the caller; empty = template's "#0.00"
        QTest::addColumn<QString>("expected");
        QTest::newRow("template format") << QVariant(12.5) << QString() << QStringLiteral("12.50");
        QTest::newRow("three decimals") << QVariant(12.5) << QStringLiteral("#0.000") << QStringLiteral("12.500");
        // Halves go up, away from zero: 2.5 gives 3, where rounding to the even neighbour would
        // give 2.
        QTest::newRow("whole") << QVariant(2.5) << QStringLiteral("#0") << QStringLiteral("3");
        QTest::newRow("text amount") << QVariant(QStringLiteral("7.125")) << QStringLiteral("#0.00")
                                     << QStringLiteral("7.13");
        // As a double 1.005 is slightly below that value, and rounding the binary number would
        // print 1.00. The expected 1.01 comes from rounding the digits one sees.
        QTest::newRow("rounding on decimal value") << QVariant(1.005) << QString() << QStringLiteral("1.01");
        // Rounded to two decimals nothing is left of -0.001, and its minus sign has to go too:
        // 0.00, not -0.00.
        QTest::newRow("no negative zero") << QVariant(-0.001) << QString() << QStringLiteral("0.00");
        // A missing or empty amount stays blank and does not become 0.00, which would read as a
        // figure somebody entered.
        QTest::newRow("null stays empty") << QVariant() << QString() << QString();
        QTest::newRow("empty text stays empty") << QVariant(QString()) << QString() << QString();
        QTest::newRow("non-number shown as it is") << QVariant(QStringLiteral("面议")) << QString()
                                                   << QStringLiteral("面议");
    }

    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, fieldFormat);
        QFETCH(QString, expected);
        Report r;
        QVERIFY(r.loadFromBytes(kPagedTemplate));
        // setFieldFormat replaces the template's "#0.00" for 金额 and has to come before layout(),
        // which makes the texts. An empty column value leaves the template's format in force.
        if (!fieldFormat.isEmpty())
            QVERIFY(r.setFieldFormat(QStringLiteral("金额"), fieldFormat));
        r.setDetailRows({{{QStringLiteral("名称"), QStringLiteral("x")}, {QStringLiteral("金额"), value}}});
        const LaidReport laid = r.layout();
        QCOMPARE(laid.pages[0].item(QStringLiteral("金额"))->text, expected);
    }

    void itemFormatsAndUnformattedFields()
    {
        Report r;
        QVERIFY(r.loadFromBytes(kPagedTemplate));
        QVERIFY(r.setItemFormat(QStringLiteral("总计"), QStringLiteral("#0.000")));
        // Amounts come as a number and as text, and both count: 1.25 + "2" gives 3.250 in the
        // format set for 总计 alone. The second row's price is no number, which does not matter to a
        // field without a format.
        r.setDetailRows({{{QStringLiteral("金额"), 1.25}, {QStringLiteral("单价"), 3.5}},
                         {{QStringLiteral("金额"), QStringLiteral("2")}, {QStringLiteral("单价"), QStringLiteral("abc")}}});
        const LaidReport laid = r.layout();
        QCOMPARE(laid.pages[0].item(QStringLiteral("总计"))->text, QStringLiteral("3.250"));
        // A field without a format shows the value as it is.
        const auto prices = laid.pages[0].itemsNamed(QStringLiteral("单价"));
        QCOMPARE(prices[0]->text, QStringLiteral("3.5"));
        QCOMPARE(prices[1]->text, QStringLiteral("abc"));
        // Field names are matched without regard to case, as column names are.
        Report r2;
        QVERIFY(r2.loadFromBytes(kPagedTemplate));
        r2.setDetailRows({{{QStringLiteral("名称"), QStringLiteral("x")}, {QStringLiteral("金额"), 4}}});
        QVERIFY(r2.setFieldFormat(QStringLiteral("金额"), QStringLiteral("#0")));
        QCOMPARE(r2.layout().pages[0].item(QStringLiteral("金额"))->text, QStringLiteral("4"));
    }

    void hiddenItemsAndMissingNames()
    {
        test::TestEnv env(false);
        Report r;
        QVERIFY(r.loadFromBytes(kPagedTemplate));
        QVERIFY(r.setItemVisible(QStringLiteral("页眉"), false));
        QVERIFY(r.setItemVisible(QStringLiteral("总计大写"), false));
        QVERIFY(!r.isItemVisible(QStringLiteral("页眉")));
        // Names the template does not have are ignored.
        QVERIFY(!r.setItemVisible(QStringLiteral("不存在"), false));
        QVERIFY(!r.setParameter(QStringLiteral("公司传真"), QStringLiteral("x")));
        QVERIFY(!r.setPicture(QStringLiteral("LOGOIMAGE"), logoImage()));
        QVERIFY(!r.setPicture(QStringLiteral("页眉"), logoImage())); // not a picture box
        QVERIFY(!r.setFieldFormat(QStringLiteral("数量"), QStringLiteral("#0.000")));
        QVERIFY(!r.setItemFormat(QStringLiteral("不存在"), QStringLiteral("#0")));
        QVERIFY(r.parameter(QStringLiteral("公司传真")).isEmpty());
        QVERIFY(r.setParameter(QStringLiteral("公司名称"), QStringLiteral("新公司")));
        r.setDetailRows(amountRows(30));
        const LaidReport laid = r.layout();
        QCOMPARE(laid.pageCount(), 2);
        for (const LaidPage& p : laid.pages) {
            QVERIFY(!p.item(QStringLiteral("页眉")));
            QVERIFY(!p.item(QStringLiteral("总计大写")));
            QVERIFY(!p.texts().contains(QStringLiteral("页眉")));
            QCOMPARE(p.item(QStringLiteral("公司名称"))->text, QStringLiteral("新公司"));
        }
        QVERIFY(laid.pages.last().item(QStringLiteral("总计")));
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void namesOffered()
    {
        Report r;
        QVERIFY(r.loadFromBytes(kPagedTemplate));
        QCOMPARE(r.parameterNames(), (QStringList{"公司名称", "金额参数"}));
        QVERIFY(r.hasParameter(QStringLiteral("公司名称")));
        QVERIFY(!r.hasParameter(QStringLiteral("公司地址")));
        QVERIFY(r.hasItem(QStringLiteral("页小计")));
        QVERIFY(r.itemNames().contains(QStringLiteral("总计大写")));
        // 金额 is also read by three summaries, yet it is listed once; the order is that of the
        // template.
        QCOMPARE(r.fieldNames(), (QStringList{"名称", "金额", "单价"}));
    }

    void capitalsOfParameter_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("filled");
        QTest::newRow("number") << QStringLiteral("1234.56") << true;
        QTest::newRow("not a number") << QStringLiteral("无") << false;
        // Thirteen digits: one more than the capitals can write, so the item stays blank and shows
        // no cut amount.
        QTest::newRow("over the 12-digit limit") << QStringLiteral("1000000000000") << false;
    }

    void capitalsOfParameter()
    {
        QFETCH(QString, value);
        QFETCH(bool, filled);
        Report r;
        QVERIFY(r.loadFromBytes(kPagedTemplate));
        // A capitals item can take a parameter as its source as well as a sum: 参数大写 names 金额参数,
        // whose text has to be read as a number first.
        QVERIFY(r.setParameter(QStringLiteral("金额参数"), value));
        // No rows are set, and the one page of an empty report still carries the report footer
        // with this item. The text is copied out in the same statement, before the temporary
        // LaidReport is gone.
        const QString text = r.layout().pages.last().item(QStringLiteral("参数大写"))->text;
        if (filled)
            QCOMPARE(text, orl::capitalAmount(value.toDouble()));
        else
            QVERIFY(text.isEmpty());
    }

    // The example in the users' guide to templates must stay importable.
    void documentedExampleLoads()
    {
        QFile doc(QFINDTESTDATA("../../docs/report-templates.md"));
        QVERIFY(doc.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(doc.readAll());
        // The JSON is taken from behind the first fence marked json: it starts on the line after
        // the fence and ends before the next three backticks. Without such a fence in the guide
        // the test fails at once.
        const qsizetype from = text.indexOf(QStringLiteral("```json"));
        QVERIFY(from >= 0);
        const qsizetype body = text.indexOf(QLatin1Char('\n'), from) + 1;
        const QByteArray json = text.mid(body, text.indexOf(QStringLiteral("```"), body) - body).toUtf8();
        Report r;
        QVERIFY2(r.loadFromBytes(json), qPrintable(r.errorString()));
        QVERIFY(r.setParameter(QStringLiteral("公司名称"), QStringLiteral("示例公司")));
        r.setDetailRows(QList<QVariantMap>{
            {{QStringLiteral("产品名称"), QStringLiteral("螺丝")}, {QStringLiteral("数量"), 12}, {QStringLiteral("金额"), 42.0}},
            {{QStringLiteral("产品名称"), QStringLiteral("螺母")}, {QStringLiteral("数量"), 1}, {QStringLiteral("金额"), 8.5}}});
        const LaidReport laid = r.layout();
        QCOMPARE(laid.pages.size(), 1);
        QCOMPARE(laid.pages[0].item(QStringLiteral("公司名称"))->text, QStringLiteral("示例公司"));
        QCOMPARE(laid.pages[0].item(QStringLiteral("合计金额"))->text, QStringLiteral("50.50"));
        QCOMPARE(laid.pages[0].item(QStringLiteral("大写金额"))->text, orl::capitalAmount(50.5));
    }

    void initializeRunsBeforeLayout()
    {
        Report r;
        QVERIFY(r.loadFromBytes(kPagedTemplate));
        int calls = 0;
        // The handler changes the report from inside layout(), and both changes must show in the
        // pages of that same call. It runs anew for each layout, so the count in the name goes to
        // 2, while setDetailRows replaces the rows: three again, not six.
        connect(&r, &Report::initialize, &r, [&] {
            ++calls;
            r.setParameter(QStringLiteral("公司名称"), QStringLiteral("第%1次").arg(calls));
            r.setDetailRows(amountRows(3));
        });
        QCOMPARE(r.layout().pages[0].item(QStringLiteral("公司名称"))->text, QStringLiteral("第1次"));
        const LaidReport second = r.layout();
        QCOMPARE(second.pages[0].item(QStringLiteral("公司名称"))->text, QStringLiteral("第2次"));
        QCOMPARE(second.pages[0].itemsNamed(QStringLiteral("名称")).size(), 3);
    }

    // Loading the same template or picture again is served from memory; what
    // a report set on its copy must not show in the next one, and a file
    // rewritten in place must be read as it now is.
    void reloadingGivesWhatTheFileHolds()
    {
        test::TestEnv env(false);
        // True only when the file opened and every byte was taken. f closes as the lambda returns,
        // so a load that follows sees the whole content.
        const auto writeWholeFile = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
        };
        const QString file = env.path(QStringLiteral("分页"));
        QVERIFY(writeWholeFile(file, kPagedTemplate));
        {
            // The first report makes its changes and is gone before the second one loads the file,
            // so what the second shows can only come from the file or from what was kept in memory
            // of it.
            Report first;
            QVERIFY(first.loadFromFile(file));
            QVERIFY(first.setParameter(QStringLiteral("公司名称"), QStringLiteral("改过的")));
            QVERIFY(first.setItemVisible(QStringLiteral("页眉"), false));
            QVERIFY(first.setItemFormat(QStringLiteral("总计"), QStringLiteral("#0")));
        }
        Report again;
        QVERIFY(again.loadFromFile(file));
        QCOMPARE(again.parameter(QStringLiteral("公司名称")), QStringLiteral("默认公司"));
        QVERIFY(again.isItemVisible(QStringLiteral("页眉")));
        // Path and report stay the same while the bytes change, and 新公司 is one character shorter
        // than 默认公司. A copy kept by path alone would still give the old name.
        QByteArray changed(kPagedTemplate);
        changed.replace("默认公司", "新公司");
        QVERIFY(writeWholeFile(file, changed));
        QVERIFY(again.loadFromFile(file));
        QCOMPARE(again.parameter(QStringLiteral("公司名称")), QStringLiteral("新公司"));

        const QString picture = env.path(QStringLiteral("pictemp"));
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QImage blue = red;
        blue.fill(Qt::blue);
        // Two pictures of the same measure go to one path, one right after the other. If the red
        // one were served again for that path, the second round would compare red with blue.
        for (const QImage& img : {red, blue}) {
            QBuffer buf;
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            QVERIFY(writeWholeFile(picture, buf.data()));
            QCOMPARE(imageFromFile(picture).pixelColor(0, 0), img.pixelColor(0, 0));
        }
        QVERIFY(writeWholeFile(picture, "not a picture"));
        QVERIFY(imageFromFile(picture).isNull());
    }

    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("\x89PNG binary");
        QTest::newRow("other json") << QByteArray(R"({"a": 1})");
        // Only the version differs from what a loadable template says; the higher number is
        // refused, so nothing of it is laid out by the rules of version 1.
        QTest::newRow("newer version") << QByteArray(R"({"format": "orlesknote-report", "version": 2})");
        QTest::newRow("unknown band")
            << QByteArray(R"({"format": "orlesknote-report", "version": 1, "bands": [{"type": "side"}]})");
        QTest::newRow("unknown item")
            << QByteArray(R"({"format": "orlesknote-report", "version": 1,
                 "bands": [{"type": "detail", "items": [{"type": "chart"}]}]})");
        // Left and right margins of 30 take 60 of the 50 mm width, which leaves the page no room
        // at all.
        QTest::newRow("margins wider than paper")
            << QByteArray(R"({"format": "orlesknote-report", "version": 1,
                 "page": {"width": 50, "height": 50, "margins": {"left": 30, "right": 30}}})");
        // Far beyond any paper (the border joining keys lines by position).
        QTest::newRow("item far below the page")
            << QByteArray(R"({"format": "orlesknote-report", "version": 1,
                 "bands": [{"type": "detail", "height": 10, "items": [{"type": "line", "x": 0, "y": 1e300, "w": 10, "h": 0}]}]})");
        QTest::newRow("item far left")
            << QByteArray(R"({"format": "orlesknote-report", "version": 1,
                 "bands": [{"type": "detail", "height": 10, "items": [{"type": "box", "x": -1e20, "y": 0, "w": 10, "h": 5}]}]})");
        QTest::newRow("band taller than any paper")
            << QByteArray(R"({"format": "orlesknote-report", "version": 1, "bands": [{"type": "detail", "height": 1e300}]})");
        QTest::newRow("margin far outside")
            << QByteArray(R"({"format": "orlesknote-report", "version": 1, "page": {"margins": {"left": -1e300}}})");
        // It would declare a parameter without a name, which no saved
        // template may hold.
        QTest::newRow("parameter item without a name")
            << QByteArray(R"({"format": "orlesknote-report", "version": 1,
                 "bands": [{"type": "detail", "height": 10, "items": [{"type": "parameter", "x": 0, "y": 0, "w": 10, "h": 5}]}]})");
    }

    void loadFailures()
    {
        QFETCH(QByteArray, bytes);
        test::TestEnv env(false);
        Report r;
        // A good template goes in first. The failed load after it has to drop that one too, or the
        // report would go on with a template other than the one asked for.
        QVERIFY(r.loadFromBytes(kPagedTemplate));
        QVERIFY(!r.loadFromBytes(bytes));
        QVERIFY(!r.isLoaded());
        QVERIFY(!r.errorString().isEmpty());
        QVERIFY(r.parameterNames().isEmpty()); // nothing left of the earlier template
        // The spy is set after the loading, so it counts just what layout() and exportPdf() send:
        // initialize must not run, since without a template its handlers have nothing to fill.
        QSignalSpy init(&r, &Report::initialize);
        QVERIFY(r.layout().pages.isEmpty());
        // Output is refused and the owner is told what to show; nothing
        // blank is written, and the report itself shows nothing.
        QSignalSpy told(&r, &Report::tell);
        const QString pdf = env.path(QStringLiteral("x.pdf"));
        QVERIFY(!r.exportPdf(pdf));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(init.count(), 0);
        QCOMPARE(told.count(), 1);
        QVERIFY(told.at(0).at(0).toString().startsWith(QStringLiteral("报表格式无法载入")));
        QVERIFY(told.at(0).at(0).toString().contains(r.errorString()));
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void missingTemplateFile()
    {
        test::TestEnv env(false);
        Report r;
        const QString file = env.path(QStringLiteral("template888/没有的格式"));
        QVERIFY(!r.loadFromFile(file));
        QSignalSpy end(&r, &Report::printEnd);
        QSignalSpy told(&r, &Report::tell);
        // With the redirect set, print() needs neither a printer nor a dialog, so the missing
        // template is the only reason left to refuse.
        Report::setPrintRedirect(env.path(QStringLiteral("out.pdf")));
        QVERIFY(!r.print(false));
        Report::setPrintRedirect(QString());
        QCOMPARE(end.count(), 0);
        QVERIFY(!QFile::exists(env.path(QStringLiteral("out.pdf"))));
        QCOMPARE(told.count(), 1);
        QVERIFY(told.at(0).at(0).toString().contains(file));
    }

    void saveAndReload()
    {
        QTemporaryDir dir;
        Report a;
        QVERIFY(a.loadFromBytes(defaultDeliveryNoteTemplate()));
        const QString file = dir.filePath(QStringLiteral("送货单"));
        QVERIFY(a.saveToFile(file));
        Report b;
        QVERIFY2(b.loadFromFile(file), qPrintable(b.errorString()));
        // Equal JSON shows that saving and loading keep the template; the pages are compared as
        // well, since texts and places are what ends up on paper. The sizes are compared before
        // the items are indexed, because a failing QCOMPARE ends the test and so keeps the index
        // in range.
        QCOMPARE(b.reportTemplate().toJson(), a.reportTemplate().toJson());
        a.setDetailRows(noteLines(10));
        b.setDetailRows(noteLines(10));
        const LaidReport la = a.layout(), lb = b.layout();
        QCOMPARE(lb.pageCount(), la.pageCount());
        for (int p = 0; p < la.pageCount(); ++p) {
            QCOMPARE(lb.pages[p].texts(), la.pages[p].texts());
            QCOMPARE(lb.pages[p].items.size(), la.pages[p].items.size());
            for (int i = 0; i < la.pages[p].items.size(); ++i)
                QCOMPARE(lb.pages[p].items[i].rect, la.pages[p].items[i].rect);
        }
    }

    void detailFromQuery()
    {
        // Without the false other tests pass, this environment comes with a database, env.db(),
        // which the report's query reads.
        test::TestEnv env;
        env.db().run(QStringLiteral("CREATE TABLE 测试明细 (序号 INTEGER PRIMARY KEY, 单号 TEXT, 名称 TEXT, 金额 TEXT)"));
        // Even numbers go to D'2: twelve rows, 产品2 to 产品24, with the sum 2 + 4 + ... + 24 = 156.
        // The apostrophe in the key would break a query built by joining texts; bound to a
        // question mark it does not matter.
        for (int i = 1; i <= 25; ++i)
            env.db().exec(QStringLiteral("INSERT INTO 测试明细 (单号, 名称, 金额) VALUES (?, ?, ?)"),
                          {i % 2 ? QStringLiteral("D1") : QStringLiteral("D'2"), QStringLiteral("产品%1").arg(i),
                           QString::number(i)});
        Report r;
        QVERIFY(r.loadFromBytes(kPagedTemplate));
        r.setDetailQuery(QStringLiteral("SELECT 名称, 金额 FROM 测试明细 WHERE 单号 = ? ORDER BY 序号"),
                         {QStringLiteral("D'2")});
        const LaidReport laid = r.layout();
        QCOMPARE(laid.pageCount(), 1);
        const auto names = laid.pages[0].itemsNamed(QStringLiteral("名称"));
        QCOMPARE(names.size(), 12);
        QCOMPARE(names[0]->text, QStringLiteral("产品2"));
        QCOMPARE(laid.pages[0].item(QStringLiteral("总计"))->text, QStringLiteral("156.00"));

        // A failing query is reported and nothing is printed.
        r.setDetailQuery(QStringLiteral("SELECT 名称 FROM 没有的表"));
        // A query that fails gives no pages at all, while a report without rows still has one, so
        // a read error cannot pass for an empty note.
        QVERIFY(r.layout().pages.isEmpty());
        QVERIFY(r.errorString().contains(QStringLiteral("报表数据读取失败")));
        QSignalSpy end(&r, &Report::printEnd);
        QSignalSpy told(&r, &Report::tell);
        Report::setPrintRedirect(env.path(QStringLiteral("out.pdf")));
        QVERIFY(!r.print(false));
        Report::setPrintRedirect(QString());
        QCOMPARE(end.count(), 0);
        QVERIFY(!told.isEmpty() && told.last().at(0).toString().contains(QStringLiteral("报表数据读取失败")));
    }

    void defaultTemplateOffersTheNoteNames()
    {
        Report r;
        QVERIFY2(r.loadFromBytes(defaultDeliveryNoteTemplate()), qPrintable(r.errorString()));
        QCOMPARE(r.title(), QStringLiteral("送货单"));
        // The setters ignore a name the template lacks, so renaming one of these could go
        // unnoticed elsewhere: the value set for it would just not be printed.
        for (const char* p : {"公司名称", "公司地址", "公司联系方式", "公司简称", "公司英文名", "公司电话", "公司传真",
                              "公司邮箱", "公司主页"})
            QVERIFY2(r.hasParameter(QString::fromUtf8(p)), p);
        for (const char* i : {"LOGOIMAGE", "小写金额值", "大写金额值"})
            QVERIFY2(r.hasItem(QString::fromUtf8(i)), i);
        for (const char* f : {"数量", "单价", "金额"})
            QVERIFY2(r.setFieldFormat(QString::fromUtf8(f), QStringLiteral("#0.00")), f);
        const QStringList fields = r.fieldNames();
        for (const char* f : {"数量", "单价", "金额", "产品编号", "产品名称", "规格", "单位", "备注", "送货单号",
                              "客户名称", "客户地址", "联系人", "联系电话", "送货日期", "送货车号", "业务员",
                              "付款方式", "合同号码", "单据备注", "制单人", "送货方式"})
            QVERIFY2(fields.contains(QString::fromUtf8(f)), f);
        QVERIFY(r.setPicture(QStringLiteral("LOGOIMAGE"), logoImage()));
        QVERIFY(r.setItemFormat(QStringLiteral("小写金额值"), QStringLiteral("#0.00")));
    }

    void deliveryNoteLayout()
    {
        Report r;
        QVERIFY(r.loadFromBytes(defaultDeliveryNoteTemplate()));
        fillCompany(r);
        r.setDetailRows(noteLines(12));
        // Three decimals are set for the field 数量 alone. Its total keeps two, as the checks at the
        // end show: 1.000 in the first row, 78.00 under them all.
        QVERIFY(r.setFieldFormat(QStringLiteral("数量"), QStringLiteral("#0.000")));
        const LaidReport laid = r.layout();
        QCOMPARE(laid.pageCount(), 2);
        for (int p = 0; p < 2; ++p) {
            const LaidPage& page = laid.pages[p];
            // Header, customer block and column header on every page.
            QCOMPARE(page.item(QStringLiteral("公司名称"))->text, QStringLiteral("奥乐斯克贸易有限公司"));
            QCOMPARE(page.item(QStringLiteral("送货单号"))->text, QStringLiteral("SH20240315001"));
            QCOMPARE(page.item(QStringLiteral("客户名称"))->text, QStringLiteral("深圳市宏达电子有限公司"));
            QVERIFY(page.item(QStringLiteral("产品名称标题")));
            QCOMPARE(page.item(QStringLiteral("页码"))->text, QStringLiteral("第%1页/共2页").arg(p + 1));
            QCOMPARE(page.item(QStringLiteral("制单人"))->text, QStringLiteral("张三"));
            for (const PlacedItem& it : page.items) {
                // The limits are a sheet of 241 by 140 mm less 8 at the right and 6 at the bottom,
                // so nothing may reach past 233 or 134. The small allowance takes up rounding
                // where heights are added.
                QVERIFY2(it.rect.bottom() <= 140 - 6 + 1e-6, qPrintable(it.name));
                QVERIFY2(it.rect.right() <= 241 - 8 + 1e-6, qPrintable(it.name));
            }
        }
        QVERIFY(!laid.pages[0].item(QStringLiteral("小写金额值")));
        const LaidPage& last = laid.pages[1];
        double total = 0;
        // Summed from the same texts the rows hold: 975.00 for twelve lines. The total stands on
        // the last page only, which is why page 1 was checked for its absence.
        for (const QVariantMap& row : noteLines(12))
            total += row.value(QStringLiteral("金额")).toString().toDouble();
        QCOMPARE(last.item(QStringLiteral("小写金额值"))->text, QString::number(total, 'f', 2));
        QCOMPARE(last.item(QStringLiteral("大写金额值"))->text, orl::capitalAmount(total));
        QCOMPARE(last.item(QStringLiteral("数量合计"))->text, QStringLiteral("78.00"));
        QCOMPARE(laid.pages[0].itemsNamed(QStringLiteral("数量"))[0]->text, QStringLiteral("1.000"));
        QCOMPARE(laid.pages[0].itemsNamed(QStringLiteral("单价"))[1]->text, QStringLiteral("3.00"));
        QCOMPARE(laid.pages[0].itemsNamed(QStringLiteral("行号"))[0]->text, QStringLiteral("1"));
    }

    // Painting joins the borders of neighbouring cells; the page must look
    // exactly as if every item had been painted on its own, in order.
    void paintingLooksItemByItem_data()
    {
        QTest::addColumn<QList<PlacedItem>>("items");
        QTest::newRow("grid of cells") << grid(4, 5, 3, 3);
        {
            // The first two cells are 0.8 mm apart, and their 0.5 mm borders reach 0.25 mm into
            // the gap from each side, so 0.3 mm of white must stay; borders joined across it would
            // show.
            QList<PlacedItem> items;
            // Gaps wider than the square caps of the borders cover.
            items << cell(3, 3, 12, 6, QStringLiteral("左")) << cell(15.8, 3, 12, 6, QStringLiteral("隔开"))
                  << cell(3, 10, 12, 6, QStringLiteral("隔开"));
            QTest::newRow("gaps between cells") << items;
        }
        {
            QList<PlacedItem> items;
            // The two upper cells meet at x = 23 with 0.25 and 1.2 mm, so their shared edge is
            // drawn twice in different widths. The cell below has no border, yet its top edge lies
            // on theirs.
            items << cell(3, 3, 20, 8, QStringLiteral("细"), 0.25) << cell(23, 3, 20, 8, QStringLiteral("粗"), 1.2)
                  << cell(3, 11, 40, 8, QStringLiteral("无框"), 0);
            QTest::newRow("border widths") << items;
        }
        {
            QList<PlacedItem> items = grid(2, 3, 3, 3);
            // The picture covers parts of borders painted before it, and the row of cells added
            // after it, at y = 9.1 where the grid's second row starts, is painted over the
            // picture. Borders joined across that step would end up on the wrong side of it.
            PlacedItem pic;
            pic.type = ItemType::Picture;
            pic.rect = QRectF(8, 5, 20, 8);
            pic.keepAspect = false;
            pic.image = QImage(40, 16, QImage::Format_RGB32);
            pic.image.fill(QColor(0, 90, 170));
            items << pic << grid(1, 3, 3, 9.1);
            QTest::newRow("picture over borders") << items;
        }
        {
            QList<PlacedItem> items = grid(2, 2, 3, 3);
            // The red text has no border, and its rectangle lies over all four cells painted
            // before it. Where a glyph crosses a border the red has to be on top, so those borders
            // cannot wait until the end of the page.
            PlacedItem red = cell(3, 3, 40, 12.2, QStringLiteral("红红红红红红红红红红红红红"), 0);
            red.font.size = 20;
            red.font.color = Qt::red;
            items << red << grid(1, 2, 3, 15.2);
            QTest::newRow("coloured text over borders") << items;
        }
        {
            // Texts placed by every alignment, one wider than its cell, and
            // texts with blanks, tabs and line breaks.
            QList<PlacedItem> items;
            // Five alignments, each with a text that fits its 24 mm cell and one that is too wide
            // for its 9 mm cell, stacked 5.1 mm apart so that the rows touch.
            const Qt::Alignment aligns[] = {Qt::AlignLeft | Qt::AlignTop, Qt::AlignRight | Qt::AlignVCenter,
                                            Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignCenter,
                                            Qt::AlignRight | Qt::AlignBottom};
            double y = 2.3;
            for (const Qt::Alignment a : aligns) {
                PlacedItem c = cell(2.3, y, 24, 5.1, QStringLiteral("数量 12.50"), 0.3);
                c.align = a;
                PlacedItem wide = cell(27.1, y, 9, 5.1, QStringLiteral("广州市天河区体育西路"), 0.3);
                wide.align = a;
                items << c << wide;
                y += 5.1;
            }
            items << cell(37.3, 2.3, 20, 5.1, QStringLiteral(" 前后有空格 "), 0.3)
                  << cell(37.3, 7.4, 20, 9.1, QStringLiteral("两行\n文字"), 0.3)
                  << cell(37.3, 16.5, 20, 5.1, QStringLiteral("制表\t符"), 0.3);
            // The list alternates fitting and wide cells, so these are the wide cell of the first
            // row, in bold, and the fitting one of the second, at 14 pt.
            items[1].font.bold = true;
            items[2].font.size = 14;
            QTest::newRow("text placement") << items;
        }
        {
            QList<PlacedItem> items = grid(1, 2, 3, 3);
            PlacedItem line;
            line.type = ItemType::Line;
            line.rect = QRectF(3, 12, 50, 0);
            line.lineWidth = 0.8;
            PlacedItem diagonal = line;
            diagonal.rect = QRectF(30, 14, 20, 10);
            PlacedItem box;
            box.type = ItemType::Box;
            box.rect = QRectF(5, 16, 20, 8);
            box.lineWidth = 1;
            // The last cell starts at x = 25, where the box ends, so a box edge and a cell border
            // of different widths fall on the same line. Its text is empty: only the borders are
            // painted.
            items << line << diagonal << box << cell(25, 16, 8, 8, QString());
            QTest::newRow("lines and boxes") << items;
        }
    }

    void paintingLooksItemByItem()
    {
        QFETCH(QList<PlacedItem>, items);
        // Dots per mm chosen so that no stroke edge falls exactly on a pixel
        // centre, where the rasteriser's rounding depends on a line's length.
        constexpr double k = 5.9;
        const QSize size(360, 180);
        LaidPage page;
        page.items = items;
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            paintPage(p, page, k, k);
        }
        const QImage expected = paintedItemByItem(page, k, size);
        // On a difference both images go to the temporary folder, to be laid side by side; the
        // comparison itself allows no differing pixel.
        if (img != expected) {
            img.save(QDir::temp().filePath(QStringLiteral("painted.png")));
            expected.save(QDir::temp().filePath(QStringLiteral("expected.png")));
        }
        QVERIFY(img == expected);
    }


    // A figure wider than its cell is drawn smaller until it fits, whatever
    // the template's widths; one that fits keeps its size and place.
    void figuresFitTheirCells_data()
    {
        // Width is the cell's in mm, rows the number of detail rows that all hold the same value,
        // and smaller tells whether the font has to shrink below the template's 9 pt.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("band");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("align");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("smaller");
        const QString detail = QStringLiteral("detail"), footer = QStringLiteral("reportFooter");
        const QString right = QStringLiteral("right"), centre = QStringLiteral("center"), left = QStringLiteral("left");
        const QString f2 = QStringLiteral("#0.00"), f3 = QStringLiteral("#0.000");
        QTest::newRow("amount of 12 digits") << "field" << detail << 22.0 << right << f2
                                             << QVariant(999999989999.99) << 1 << "999999989999.99" << true;
        QTest::newRow("negative quantity") << "field" << detail << 18.0 << right << f3
                                           << QVariant(-999999999999.999) << 1 << "-999999999999.999" << true;
        QTest::newRow("unformatted number") << "field" << detail << 12.0 << centre << QString()
                                            << QVariant(1234568.191) << 1 << "1234568.191" << true;
        QTest::newRow("whole number") << "field" << detail << 8.0 << right << QString()
                                      << QVariant(qlonglong(123456789012)) << 1 << "123456789012" << true;
        // Rounding to two decimals carries 99999999.999 up to 100000000.00, one digit more before
        // the point, so the fit has to be measured on the formatted text.
        QTest::newRow("number as text") << "field" << detail << 10.0 << left << f2
                                        << QVariant(QStringLiteral("99999999.999")) << 1 << "100000000.00" << true;
        QTest::newRow("parameter") << "parameter" << QStringLiteral("pageHeader") << 14.0 << right << f3
                                   << QVariant(QStringLiteral("-999999999999.999")) << 1 << "-999999999999.999" << true;
        // Each amount has 12 digits before the point, but 200 of them make 15, so a total can need
        // a smaller font in a width that serves the rows.
        QTest::newRow("report total of many rows") << "summary" << footer << 22.0 << right << f2
                                                   << QVariant(999999989999.5) << 200 << "199999997999900.00" << true;
        QTest::newRow("page total") << "summary" << QStringLiteral("pageFooter") << 15.0 << right << f2
                                    << QVariant(999999989999.5) << 30 << "29999999699985.00" << true;
        QTest::newRow("amount in capitals") << "capitals" << footer << 40.0 << left << QString()
                                            << QVariant(999999989999.99) << 1 << orl::capitalAmount(999999989999.99)
                                            << true;
        // 12.50 has plenty of room in 22 mm, and the font must stay at 9 pt: a figure is not
        // shrunk without need.
        QTest::newRow("figure that fits") << "field" << detail << 22.0 << right << f2 << QVariant(12.5) << 1
                                          << "12.50" << false;
        // A width below 0: the room is the figure's own width divided by it.
        QTest::newRow("figure a hair too wide") << "field" << detail << -1.03 << right << f2
                                                << QVariant(1234567.5) << 1 << "1234567.50" << true;
        QTest::newRow("cell of 3 mm") << "field" << detail << 3.0 << right << f2
                                      << QVariant(999999989999.99) << 1 << "999999989999.99" << true;
    }

    void figuresFitTheirCells()
    {
        QFETCH(QString, type);
        QFETCH(QString, band);
        QFETCH(double, width);
        QFETCH(QString, align);
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(int, rows);
        QFETCH(QString, expected);
        QFETCH(bool, smaller);
        QJsonObject cell{{QStringLiteral("type"), type}, {QStringLiteral("w"), width}, {QStringLiteral("align"), align},
                         {QStringLiteral("border"), QStringLiteral("all")}};
        if (!format.isEmpty())
            cell.insert(QStringLiteral("format"), format);
        // The template keys depend on the type: a sum in the page footer gets page scope,
        // elsewhere report scope, and capitals name the hidden sum 和 as their source.
        if (type == QLatin1String("field") || type == QLatin1String("summary"))
            cell.insert(QStringLiteral("field"), QStringLiteral("金额"));
        if (type == QLatin1String("summary")) {
            cell.insert(QStringLiteral("function"), QStringLiteral("sum"));
            cell.insert(QStringLiteral("scope"), band == QLatin1String("pageFooter") ? QStringLiteral("page")
                                                                                    : QStringLiteral("report"));
        }
        if (type == QLatin1String("parameter"))
            cell.insert(QStringLiteral("parameter"), QStringLiteral("参数"));
        if (type == QLatin1String("capitals"))
            cell.insert(QStringLiteral("source"), QStringLiteral("和"));
        // First the same cell is laid 200 mm wide to learn how wide its text draws with the fonts
        // of this machine. The real width is then chosen so that the room times kFitShare is that
        // width divided by 1.03: a text of 20 mm gets 19.4 mm to fill and is about three per cent
        // too wide.
        if (width < 0) {
            Report wide;
            cell.insert(QStringLiteral("w"), 200);
            QVERIFY(wide.loadFromBytes(oneCellTemplate(cell, band)));
            LaidReport wideLaid;
            const PlacedItem* natural = laidCells(wide, value, rows, &wideLaid).value(0);
            QVERIFY(natural);
            cell.insert(QStringLiteral("w"), 2 * natural->padding + test::drawnWidth(*natural) / -width / kFitShare);
        }
        Report r;
        QVERIFY2(r.loadFromBytes(oneCellTemplate(cell, band)), qPrintable(r.errorString()));
        LaidReport laid;
        const QList<const PlacedItem*> cells = laidCells(r, value, rows, &laid);
        QVERIFY(!cells.isEmpty());
        for (const PlacedItem* it : cells) {
            QCOMPARE(it->text, expected);
            QVERIFY(it->figure);
            QCOMPARE(it->font.size < 9, smaller);
            // Vertical placement stays the template's.
            QCOMPARE(it->align & Qt::AlignVertical_Mask, Qt::AlignVCenter);
            if (test::roomOf(*it) * kFitShare < 1) {
                // Even the smallest size is wider than a cell this narrow:
                // the figure starts at the cell's left edge.
                QCOMPARE(it->font.size, kSmallestFigure);
                QCOMPARE(it->align & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
                continue;
            }
            QVERIFY2(test::drawnWidth(*it) <= test::roomOf(*it),
                     qPrintable(QStringLiteral("%1 mm in %2 mm at %3 pt")
                                    .arg(test::drawnWidth(*it))
                                    .arg(test::roomOf(*it))
                                    .arg(it->font.size)));
            // Reduced only about as far as needed: a step larger would all
            // but fill the cell (devices differ by a per cent or two).
            if (smaller) {
                // A copy one step larger, measured against the same room, must fill more than 95 %
                // of it. A fit that gave up size too early would fail here, though the figure lay
                // inside its cell.
                PlacedItem larger = *it;
                larger.font.size += kFitStep;
                QVERIFY(test::drawnWidth(larger) > test::roomOf(*it) * 0.95);
            }
            // The cell under test is found here because oneCellTemplate puts its band first. A
            // figure that was made to fit keeps the template's alignment; only the too narrow cell
            // above goes to the left.
            QCOMPARE(it->align & Qt::AlignHorizontal_Mask, r.reportTemplate().bands[0].items[0].align
                                                               & Qt::AlignHorizontal_Mask);
        }
        QCOMPARE(test::notWhole(laid, {QStringLiteral("格")}), QString());
    }

    // A text that is no figure and is too wide for its cell keeps its
    // start: it is laid from the cell's left edge and its font stays.
    void textsKeepTheirStart_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("align");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("laidAlign"); // horizontal alignment laid out
        const QString right = QStringLiteral("right"), centre = QStringLiteral("center");
        const QString name = QStringLiteral("深圳市宏达电子有限公司");
        QTest::newRow("right-aligned text") << "text" << right << false << 20.0 << name << "left";
        QTest::newRow("centred field") << "field" << centre << false << 20.0 << name << "left";
        // The format "#0.00" alone makes no figure of a cell: the content is no number, so it is
        // treated as text and starts at the left.
        QTest::newRow("field with a format, not a number")
            << "field" << right << false << 10.0 << QStringLiteral("约一百二十三万四千五百") << "left";
        QTest::newRow("text that fits") << "text" << right << false << 60.0 << name << "right";
        // Each word fits the 20 mm by itself, so wrapping brings the whole text in and the
        // centring may stay.
        QTest::newRow("wrapped at its words") << "text" << centre << true << 20.0
                                              << QStringLiteral("Orlesk Trading Co Ltd") << "center";
        // Twenty-six letters without a place to break are wider than 15 mm, and wrapping cannot
        // help, so the start is kept as for a text on one line.
        QTest::newRow("wrapped with a word too long") << "text" << centre << true << 15.0
                                                      << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") << "left";
    }

    void textsKeepTheirStart()
    {
        QFETCH(QString, type);
        QFETCH(QString, align);
        QFETCH(bool, wrap);
        QFETCH(double, width);
        QFETCH(QString, text);
        QFETCH(QString, laidAlign);
        // Bottom alignment is set so that the check near the end can tell whether only the
        // horizontal part was changed.
        QJsonObject cell{{QStringLiteral("type"), type}, {QStringLiteral("w"), width}, {QStringLiteral("align"), align},
                         {QStringLiteral("valign"), QStringLiteral("bottom")}, {QStringLiteral("wrap"), wrap}};
        if (type == QLatin1String("text"))
            cell.insert(QStringLiteral("text"), text);
        else
            cell.insert(QStringLiteral("field"), QStringLiteral("金额")), cell.insert(QStringLiteral("format"), "#0.00");
        Report r;
        QVERIFY2(r.loadFromBytes(oneCellTemplate(cell, QStringLiteral("detail"))), qPrintable(r.errorString()));
        LaidReport laid;
        const QList<const PlacedItem*> cells = laidCells(r, text, 1, &laid);
        QCOMPARE(cells.size(), 1);
        const PlacedItem& it = *cells[0];
        QCOMPARE(it.text, text);
        QVERIFY(!it.figure);
        QCOMPARE(it.font.size, 9.0);
        const Qt::Alignment expected = laidAlign == QLatin1String("left")    ? Qt::AlignLeft
                                       : laidAlign == QLatin1String("right") ? Qt::AlignRight
                                                                             : Qt::AlignHCenter;
        QCOMPARE(it.align, expected | Qt::AlignBottom);
        QCOMPARE(test::notWhole(laid, {}), QString());
    }

    // On the page: a figure is painted whole inside its cell, every glyph
    // of it, where the same text as a plain text loses its first glyphs. A
    // figure a device draws wider than the layout measured it is narrowed
    // to its cell, not cut.
    void figuresArePaintedWhole()
    {
        Report r;
        QJsonObject cell{{QStringLiteral("type"), QStringLiteral("field")}, {QStringLiteral("field"), QStringLiteral("金额")},
                         {QStringLiteral("format"), QStringLiteral("#0.00")}, {QStringLiteral("w"), 22},
                         {QStringLiteral("align"), QStringLiteral("right")}, {QStringLiteral("border"), QStringLiteral("all")}};
        QVERIFY(r.loadFromBytes(oneCellTemplate(cell, QStringLiteral("detail"))));
        LaidReport laid;
        const PlacedItem fitted = *laidCells(r, 999999989999.99, 1, &laid).value(0);
        const QString text = QStringLiteral("999999989999.99");
        QCOMPARE(fitted.text, text);
        // The room is the cell without its padding at both sides; ink is looked for in just this
        // strip, so columns count from its left edge.
        const QRectF room = fitted.rect.adjusted(fitted.padding, 0, -fitted.padding, 0);
        const double k = 600 / 25.4;

        // Three variants of one item are painted: the fitted one; the same text at 9 pt that is no
        // figure, which is cut; and that one marked as a figure again, still too large for the
        // cell, as if the layout had measured it too narrow.
        PlacedItem asText = fitted;      // what a clipping engine draws
        asText.figure = false;
        asText.font.size = 9;
        PlacedItem wide = asText;        // wider than its cell on this device
        wide.figure = true;
        struct Case {
            const char* what;
            PlacedItem item;
            bool whole;
        };
        for (const Case& c : {Case{"fitted", fitted, true}, Case{"clipped", asText, false}, Case{"narrowed", wide, true}}) {
            LaidPage page;
            PlacedItem it = c.item;
            // Borders are taken off because their ink would be counted as part of the text.
            it.borderLeft = it.borderRight = it.borderTop = it.borderBottom = false;
            page.items << it;
            const test::Ink ink = paintedInk(page, room);
            // Without ink the first column is negative, which the comparison after this would take
            // for the clipped case.
            QVERIFY2(ink.first >= 0, c.what);
            // Clipped, the ink starts on the room's edge; whole, after it.
            QCOMPARE(ink.first > 0, c.whole);
            // White columns separate the digits and the point, so a whole figure has as many runs
            // of ink as characters, 15 here. Cut at the left, it has another number.
            QCOMPARE(ink.runs == text.size(), c.whole);
            QVERIFY2(ink.last < room.width() * k, c.what);
        }
    }

    void deliveryNotePdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        test::TestEnv env(false);
        Report r;
        QVERIFY(r.loadFromBytes(defaultDeliveryNoteTemplate()));
        // The company's data and the logo are set in the handler, which runs as the export lays
        // the report out. It captures r and env by reference, and both are still there when
        // exportPdf() is called.
        connect(&r, &Report::initialize, &r, [&] {
            fillCompany(r);
            const QString logo = env.path(QStringLiteral("pictemp"));
            QFile f(logo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QBuffer buf;
            buf.open(QIODevice::WriteOnly);
            logoImage().save(&buf, "PNG");
            f.write(buf.data());
            // Closed before setPicture reads the path, or part of the bytes might still be in the
            // buffer of f.
            f.close();
            QVERIFY(r.setPicture(QStringLiteral("LOGOIMAGE"), logo)); // no extension: read by content
        });
        const QList<QVariantMap> lines = noteLines(5);
        r.setDetailRows(lines);
        QSignalSpy end(&r, &Report::printEnd);
        QString pdf = env.path(QStringLiteral("送货单.pdf"));
        QVERIFY(r.exportPdf(pdf));
        QCOMPARE(end.count(), 0); // an export is not a print job
        // Setting this variable to a path keeps a copy of the PDF for looking at. QFile::copy does
        // not overwrite, so an older file is removed first.
        const QString keep = qEnvironmentVariable("ORL_REPORT_KEEP_PDF");
        if (!keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(pdf, keep);
        }
        QCOMPARE(pdfPages(pdf), 1);
        const QString text = pdfText(pdf);
        double total = 0;
        for (const QVariantMap& row : lines)
            total += row.value(QStringLiteral("金额")).toString().toDouble();
        for (const QString& s :
             {QStringLiteral("奥乐斯克贸易有限公司"), QStringLiteral("SH20240315001"), QStringLiteral("深圳市宏达电子有限公司"),
              QStringLiteral("电阻器"), QStringLiteral("电容器"), QStringLiteral("二极管"), QStringLiteral("三极管"),
              QStringLiteral("集成电路"), QStringLiteral("地址：广州市天河区体育西路100号"), QStringLiteral("第1页/共1页"),
              orl::capitalAmount(total), QString::number(total, 'f', 2)})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
        QVERIFY(!env.prompt.last());
    }

    void printEndAfterPdfPrintOnly()
    {
        test::TestEnv env(false);
        Report r;
        QVERIFY(r.loadFromBytes(defaultDeliveryNoteTemplate()));
        r.setDetailRows(noteLines(3));
        QSignalSpy end(&r, &Report::printEnd);
        QSignalSpy init(&r, &Report::initialize);

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(env.path(QStringLiteral("printed.pdf")));
        // A PDF printer passed in by the caller counts as a real print job: one printEnd, and
        // initialize ran once for it.
        QVERIFY(r.printTo(printer));
        QCOMPARE(end.count(), 1);
        QCOMPARE(init.count(), 1);
        QVERIFY(pdfText(env.path(QStringLiteral("printed.pdf"))).contains(QStringLiteral("电阻器")));

        // Headless printing through the redirect behaves like a printer job.
        Report::setPrintRedirect(env.path(QStringLiteral("redirect.pdf")));
        // Both calls go straight to the redirect file, the second too, although true asks for the
        // printer dialog. With the first job that makes three printEnd.
        QVERIFY(r.print(false));
        QVERIFY(r.print(true));
        Report::setPrintRedirect(QString());
        QCOMPARE(end.count(), 3);
        QVERIFY(QFileInfo(env.path(QStringLiteral("redirect.pdf"))).size() > 0);

        // Preview alone is not printing.
        test::rejectNextModal();
        // The rejection has to be arranged beforehand, since the preview keeps control until its
        // dialog closes. Closing it still answers true, and no printEnd is added.
        QVERIFY(r.preview());
        QCOMPARE(end.count(), 3);

        // A cancelled printer dialog prints nothing.
        test::rejectNextModal();
        // The redirect was cleared above, so true opens the real dialog this time. Rejecting it
        // answers false, and no message is put before the user.
        QVERIFY(!r.print(true));
        QCOMPARE(end.count(), 3);
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void noPrinterInstalled()
    {
        // print(false) could send a real job to an installed printer, so the test runs only where
        // there is none.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("a printer is installed here");
        test::TestEnv env(false);
        Report r;
        QVERIFY(r.loadFromBytes(defaultDeliveryNoteTemplate()));
        QSignalSpy end(&r, &Report::printEnd);
        QSignalSpy told(&r, &Report::tell);
        QVERIFY(!r.print(false));
        QCOMPARE(end.count(), 0);
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("没有安装打印机，无法打印。请先在系统中添加打印机后再打印。"));
    }
};

// QTEST_MAIN makes a full QApplication here, which the preview and printer dialogs need as
// widgets.
QTEST_MAIN(TstReport)
#include "tst_report.moc"
