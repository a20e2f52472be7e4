// Pages per second for 1,000 one-page delivery notes rendered into one PDF:
// through the report engine (template, initialize, layout, painting) and
// through a plain QPainter loop that draws the same texts and lines.
#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace orl::report;

namespace {

// Renders the notes twice per round: the engine builds, lays out and paints a report for each note
// and hands back its laid pages, then the plain loop turns those pages into ready texts and lines
// and draws them into a second PDF. The engine has to run first, since its pages are the plain
// loop's input. Both sides share page size, resolution and the scale from millimetres to pixels,
// so they draw on equal terms.
constexpr int kNotes = 1000;
// The name list in noteRows has six entries and is read by line number, so a larger value needs
// more names there.
constexpr int kLinesPerNote = 6;

// Builds the rows from the note and line numbers alone, so each round renders the same notes.
QList<QVariantMap> noteRows(int note)
{
    static const QStringList names{QStringLiteral("不锈钢六角螺栓"), QStringLiteral("镀锌平垫圈"),
                                   QStringLiteral("尼龙扎带"), QStringLiteral("电工绝缘胶带"),
                                   QStringLiteral("铜芯电线"), QStringLiteral("膨胀螺丝")};
    QList<QVariantMap> rows;
    for (int i = 0; i < kLinesPerNote; ++i) {
        // Quantities run from 1 to 40 and start again: note 39 gives 40 on its first line and 1 on
        // its second.
        const double qty = (note + i) % 40 + 1;
        // Note 10, second line (i = 1): price 1.25 * 2 + 3 = 5.5, quantity 12, amount 66.
        const double price = 1.25 * (i + 1) + note % 7;
        QVariantMap m;
        m.insert(QStringLiteral("送货单号"), QStringLiteral("KD2024-%1").arg(note + 1, 5, 10, QLatin1Char('0')));
        m.insert(QStringLiteral("客户名称"), QStringLiteral("广州恒通建材贸易有限公司%1").arg(note % 50));
        m.insert(QStringLiteral("客户地址"), QStringLiteral("广州市白云区石井工业园3栋"));
        m.insert(QStringLiteral("联系人"), QStringLiteral("李经理"));
        m.insert(QStringLiteral("联系电话"), QStringLiteral("13800138000"));
        m.insert(QStringLiteral("送货日期"), QStringLiteral("2024-03-15"));
        m.insert(QStringLiteral("合同号码"), QStringLiteral("HT-2024-088"));
        m.insert(QStringLiteral("业务员"), QStringLiteral("王强"));
        m.insert(QStringLiteral("付款方式"), QStringLiteral("月结30天"));
        m.insert(QStringLiteral("送货方式"), QStringLiteral("送货上门"));
        m.insert(QStringLiteral("送货车号"), QStringLiteral("粤A·3K921"));
        m.insert(QStringLiteral("制单人"), QStringLiteral("陈丽"));
        m.insert(QStringLiteral("单据备注"), QStringLiteral("轻拿轻放"));
        m.insert(QStringLiteral("产品编号"), QStringLiteral("P-%1").arg(i + 100));
        m.insert(QStringLiteral("产品名称"), names.at(i));
        m.insert(QStringLiteral("规格"), QStringLiteral("M8×40"));
        m.insert(QStringLiteral("单位"), QStringLiteral("盒"));
        m.insert(QStringLiteral("数量"), qty);
        m.insert(QStringLiteral("单价"), price);
        m.insert(QStringLiteral("金额"), qty * price);
        rows << m;
    }
    return rows;
}

void fill(Report& r)
{
    r.setTitle(QStringLiteral("送货单"));
    r.setParameter(QStringLiteral("公司名称"), QStringLiteral("华南五金机电有限公司"));
    r.setParameter(QStringLiteral("公司地址"), QStringLiteral("地址：佛山市南海区桂城街道五金城8号"));
    r.setParameter(QStringLiteral("公司联系方式"), QStringLiteral("电话：0757-86661234 传真：0757-86661235"));
    r.setParameter(QStringLiteral("公司英文名"), QStringLiteral("South China Hardware Co., Ltd."));
    r.setFieldFormat(QStringLiteral("数量"), QStringLiteral("#0"));
    r.setFieldFormat(QStringLiteral("单价"), QStringLiteral("#0.00"));
    r.setFieldFormat(QStringLiteral("金额"), QStringLiteral("#0.00"));
    r.setItemFormat(QStringLiteral("小写金额值"), QStringLiteral("#0.00"));
}

// Zero margins keep the origin at the corner of the paper, so item positions in millimetres need
// scaling but no offset.
QPageLayout pageLayout(const QSizeF& mm)
{
    return QPageLayout(QPageSize(mm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF());
}

// What the plain loop draws: texts with their font and alignment, and lines.
struct PlainText {
    // In device pixels, already narrowed by the padding.
    QRectF rect;
    QFont font;
    QColor color;
    int flags;
    QString text;
};
struct PlainPage {
    QList<PlainText> texts;
    QList<QLineF> lines;
};

PlainPage plainPageOf(const LaidPage& page, double k)
{
    PlainPage out;
    for (const PlacedItem& it : page.items) {
        // k is pixels per millimetre: at 300 dpi it is 300 / 25.4 = 11.81, so 10 mm become 118.1
        // pixels.
        const QRectF r(it.rect.x() * k, it.rect.y() * k, it.rect.width() * k, it.rect.height() * k);
        // A line item runs from the top left to the bottom right corner, so a rectangle without
        // height gives a horizontal line. Its text and borders are not looked at.
        if (it.type == ItemType::Line) {
            out.lines << QLineF(r.topLeft(), r.bottomRight());
            continue;
        }
        if (!it.text.isEmpty()) {
            // A hand-written loop uses a handful of fonts, made once.
            static QHash<QString, QFont> fonts;
            // The key joins family, size and weight, as in Arial10.5b for a bold font; colour is
            // left out because it travels with each text.
            const QString key = it.font.family + QString::number(it.font.size) + QChar(it.font.bold ? 'b' : 'r');
            auto f = fonts.find(key);
            if (f == fonts.end()) {
                QFont font(it.font.family);
                font.setPointSizeF(it.font.size);
                font.setBold(it.font.bold);
                f = fonts.insert(key, font);
            }
            out.texts << PlainText{r.adjusted(it.padding * k, 0, -it.padding * k, 0), *f, it.font.color,
                                   int(it.align), it.text};
        }
        // Each border becomes a line of its own along the edge, drawn later with the single line
        // pen of runPlain.
        if (it.borderTop)
            out.lines << QLineF(r.topLeft(), r.topRight());
        if (it.borderBottom)
            out.lines << QLineF(r.bottomLeft(), r.bottomRight());
        if (it.borderLeft)
            out.lines << QLineF(r.topLeft(), r.bottomLeft());
        if (it.borderRight)
            out.lines << QLineF(r.topRight(), r.bottomRight());
    }
    return out;
}

struct Run {
    int pages = 0;
    double secs = 0;
    double pps() const { return pages / secs; }
};

// Engine: one report per note (load, initialize, layout), painted into one
// PDF. The laid pages are handed back for the plain loop.
Run runEngine(const QString& file, int notes, QList<LaidPage>* laidPages, QSizeF* pageMm)
{
    const QByteArray tpl = defaultDeliveryNoteTemplate();
    QPdfWriter writer(file);
    writer.setResolution(300);
    // The page size has to be set before the painter begins, so the template is loaded once ahead
    // of the clock to read it.
    Report probe;
    probe.loadFromBytes(tpl);
    *pageMm = probe.reportTemplate().pageSize;
    writer.setPageLayout(pageLayout(*pageMm));
    const double k = writer.resolution() / 25.4;
    QPainter painter;
    Run run;
    QElapsedTimer t;
    t.start();
    // begin and end both lie inside the timing, so starting and finishing the PDF count.
    painter.begin(&writer);
    for (int n = 0; n < notes; ++n) {
        Report r;
        if (!r.loadFromBytes(tpl))
            qFatal("template failed: %s", qPrintable(r.errorString()));
        // Has to be connected before layout is called, or a signal emitted there would find no
        // handler. r is both sender and context, so the captured reference cannot outlive it.
        QObject::connect(&r, &Report::initialize, &r, [&r] { fill(r); });
        r.setDetailRows(noteRows(n));
        const LaidReport laid = r.layout();
        for (const LaidPage& page : laid.pages) {
            // The first page exists once the painter has begun, so newPage comes before each
            // further page: 1,000 pages take 999 calls. Calling it for the first page too would
            // leave a blank one in front.
            if (run.pages++ > 0)
                writer.newPage();
            paintPage(painter, page, k, k);
        }
        *laidPages << laid.pages;
    }
    painter.end();
    run.secs = t.nsecsElapsed() / 1e9;
    return run;
}

// Plain loop: the same texts and lines, positions prepared beforehand.
Run runPlain(const QString& file, const QList<LaidPage>& laidPages, const QSizeF& pageMm)
{
    QPdfWriter writer(file);
    writer.setResolution(300);
    writer.setPageLayout(pageLayout(pageMm));
    const double k = writer.resolution() / 25.4;
    QList<PlainPage> plain;
    // Done before the clock starts, so scaling and font making do not count against the plain
    // loop.
    for (const LaidPage& p : laidPages)
        plain << plainPageOf(p, k);
    QPainter painter;
    Run run;
    QElapsedTimer t;
    t.start();
    painter.begin(&writer);
    QPen pen(Qt::black);
    // 0.2 mm, about 2.4 pixels at 300 dpi.
    pen.setWidthF(0.2 * k);
    for (const PlainPage& p : plain) {
        if (run.pages++ > 0)
            writer.newPage();
        for (const PlainText& tx : p.texts) {
            painter.setFont(tx.font);
            painter.setPen(tx.color);
            painter.drawText(tx.rect, tx.flags, tx.text);
        }
        // The texts have set the pen to their own colours, so the line pen is set again on each
        // page.
        painter.setPen(pen);
        for (const QLineF& l : p.lines)
            painter.drawLine(l);
    }
    painter.end();
    run.secs = t.nsecsElapsed() / 1e9;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the QApplication is made, so this comes first; a value set from
    // outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;

    // Warm-up (fonts, glyph caches) so neither side pays it alone.
    {
        QList<LaidPage> pages;
        QSizeF mm;
        runEngine(dir.filePath(QStringLiteral("warm1.pdf")), 20, &pages, &mm);
        runPlain(dir.filePath(QStringLiteral("warm2.pdf")), pages, mm);
    }

    // Three rounds, alternating; the best round of each side counts (the
    // machine may be busy with other work during a round).
    Run engine, plain;
    for (int round = 0; round < 3; ++round) {
        QList<LaidPage> pages;
        QSizeF mm;
        const Run e = runEngine(dir.filePath(QStringLiteral("engine.pdf")), kNotes, &pages, &mm);
        const Run p = runPlain(dir.filePath(QStringLiteral("plain.pdf")), pages, mm);
        out << "round " << round + 1 << ": engine " << QString::number(e.pps(), 'f', 1) << " pages/s, plain loop "
            << QString::number(p.pps(), 'f', 1) << " pages/s\n";
        // The first round is taken as it is, because the 0 seconds of an empty Run would beat any
        // real time.
        if (round == 0 || e.secs < engine.secs)
            engine = e;
        if (round == 0 || p.secs < plain.secs)
            plain = p;
    }
    out << "engine:     " << engine.pages << " pages in " << QString::number(engine.secs, 'f', 2) << " s = "
        << QString::number(engine.pps(), 'f', 1) << " pages/s\n";
    out << "plain loop: " << plain.pages << " pages in " << QString::number(plain.secs, 'f', 2) << " s = "
        << QString::number(plain.pps(), 'f', 1) << " pages/s\n";
    // Above 1 the engine is slower: 3 s against 2 s prints 1.50x.
    out << "engine time / plain time: " << QString::number(engine.secs / plain.secs, 'f', 2) << "x\n";
    out.flush();
    return 0;
}
