#include "platform/report/ReportLayout.h"

#include "platform/text/CapitalAmount.h"
#include "platform/text/DecimalSum.h"
#include "platform/text/NumberFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintDevice>
#include <QTextLayout>
#include <QtMath>

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace orl::report {

QList<const PlacedItem*> LaidPage::itemsNamed(const QString& name) const
{
    QList<const PlacedItem*> out;
    for (const PlacedItem& it : items)
        if (it.name == name)
            out << &it;
    return out;
}

const PlacedItem* LaidPage::item(const QString& name) const
{
    for (const PlacedItem& it : items)
        if (it.name == name)
            return &it;
    return nullptr;
}

QStringList LaidPage::texts() const
{
    QStringList out;
    for (const PlacedItem& it : items)
        if (it.type != ItemType::Picture && it.type != ItemType::Line && it.type != ItemType::Box)
            out << it.text;
    return out;
}

namespace {

bool isNumberType(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

double toNumber(const QVariant& value, bool* ok)
{
    if (ok)
        *ok = false;
    if (!value.isValid() || value.isNull())
        return 0;
    if (isNumberType(value)) {
        if (ok)
            *ok = true;
        return value.toDouble();
    }
    if (value.typeId() == QMetaType::Bool) {
        if (ok)
            *ok = true;
        return value.toBool() ? -1 : 0;
    }
    static const QRegularExpression lead(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = lead.match(value.toString());
    if (!m.hasMatch())
        return 0;
    if (ok)
        *ok = true;
    return m.captured(1).toDouble();
}

QImage imageFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    static thread_local QList<QPair<QByteArray, QImage>> recent;
    for (const auto& [b, image] : std::as_const(recent))
        if (b == bytes)
            return image;
    const QImage image = QImage::fromData(bytes);
    if (!image.isNull()) {
        if (recent.size() >= 4)
            recent.removeFirst();
        recent.append({bytes, image});
    }
    return image;
}

QImage templatePicture(const QString& path, QString* notice)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return {};   // a missing file, as before: the picture is simply empty
    const QString shown = QDir::toNativeSeparators(path);
    const auto refuse = [&](const QString& why) {
        if (notice)
            *notice = QStringLiteral("打印格式中的图片文件“%1”%2，没有读取；打印时不带这张图片。").arg(shown, why);
        return QImage();
    };
    // isFile() follows links: a link to a device or a pipe is no regular file.
    if (!fi.isFile())
        return refuse(QStringLiteral("不是普通文件"));
    if (fi.size() > kMaxTemplatePictureBytes)
        return refuse(QStringLiteral("大于 %1 MB").arg(kMaxTemplatePictureBytes / (1024 * 1024)));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The file may have grown since it was measured: never more than the limit.
    const QByteArray bytes = f.read(kMaxTemplatePictureBytes + 1);
    if (bytes.size() > kMaxTemplatePictureBytes)
        return refuse(QStringLiteral("大于 %1 MB").arg(kMaxTemplatePictureBytes / (1024 * 1024)));
    return QImage::fromData(bytes);
}

namespace {

QFont qfontOf(const FontSpec& f)
{
    QFont font(f.family);
    font.setPointSizeF(f.size > 0 ? f.size : 10);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

bool sameFace(const FontSpec& a, const FontSpec& b)
{
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline
           && a.family == b.family;
}

// Texts are measured at a printer's resolution: at a screen's, a font's
// size is rounded to whole pixels and its widths are off by several per cent.
constexpr int kMeasureDpi = 1200;

const QPaintDevice* measuringDevice()
{
    static thread_local const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMetre = qRound(kMeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

// One face of a report: the font it is painted with and, once a text of it
// is measured, its metrics and the widths measured (in mm). A fresh QFont
// resolves its font engine again on first use, and a report repeats a
// handful of faces and many texts on every page of every note.
class Face {
public:
    explicit Face(const FontSpec& spec) : spec(spec), font(qfontOf(spec)) {}

    const FontSpec spec;
    const QFont font;

    // No text of n characters is wider than n times this: the face's widest
    // character, or one and a half of its size for a character it takes
    // from another font.
    double widest()
    {
        metrics();
        return m_widest;
    }

    // No text is wider than its characters' advances and, between each two
    // of them, the pair's kerning where it widens: a bound (mm, of its
    // longest line) that costs a look-up per character and pair where the
    // measure shapes the whole text. Below 0 when there is none (a
    // character outside the basic plane).
    double bound(const QString& text)
    {
        double line = 0, longest = 0;
        char16_t before = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'\n') {
                longest = qMax(longest, line);
                line = 0;
                before = 0;
                continue;
            }
            if (c.isSurrogate())
                return -1;
            line += advance(u);
            if (before)
                line += qMax(0.0, kerning(before, u));
            before = u;
        }
        return qMax(longest, line) * 25.4 / kMeasureDpi;
    }

    // Width of the text on one line; of its longest line when it has several.
    double width(const QString& text)
    {
        auto found = m_widths.constFind(text);
        if (found != m_widths.constEnd())
            return found.value();
        if (m_widths.size() >= 4096)
            m_widths.clear();
        double w = 0;
        if (text.contains(u'\n')) {
            for (const QString& line : text.split(u'\n'))
                w = qMax(w, metrics().horizontalAdvance(line));
        } else {
            w = metrics().horizontalAdvance(text);
        }
        w = w * 25.4 / kMeasureDpi;
        m_widths.insert(text, w);
        return w;
    }

    // Width of the text wrapped at words into a width of room mm.
    double wrappedWidth(const QString& text, double room)
    {
        const double k = kMeasureDpi / 25.4;
        return metrics().boundingRect(QRectF(0, 0, room * k, 1e9), Qt::TextWordWrap, text).width() / k;
    }

private:
    const QFontMetricsF& metrics()
    {
        if (!m_metrics) {
            m_metrics.emplace(font, measuringDevice());
            m_widest = qMax(m_metrics->maxWidth() * 25.4 / kMeasureDpi, 1.5 * font.pointSizeF() * 25.4 / 72);
        }
        return *m_metrics;
    }

    // Advances at the measuring resolution, of a character and of a pair.
    double advance(char16_t c)
    {
        auto found = m_advances.constFind(c);
        if (found != m_advances.constEnd())
            return found.value();
        if (m_advances.size() >= 65536)
            m_advances.clear();
        const double a = metrics().horizontalAdvance(QString(QChar(c)));
        m_advances.insert(c, a);
        return a;
    }

    double kerning(char16_t a, char16_t b)
    {
        const quint32 key = quint32(a) << 16 | b;
        auto found = m_kernings.constFind(key);
        if (found != m_kernings.constEnd())
            return found.value();
        if (m_kernings.size() >= 65536)
            m_kernings.clear();
        const QChar both[] = {QChar(a), QChar(b)};
        const double k = metrics().horizontalAdvance(QString(both, 2)) - advance(a) - advance(b);
        m_kernings.insert(key, k);
        return k;
    }

    std::optional<QFontMetricsF> m_metrics;
    double m_widest = 0;
    QHash<QString, double> m_widths;
    QHash<char16_t, double> m_advances;
    QHash<quint32, double> m_kernings;
};

Face& faceOf(const FontSpec& f)
{
    static thread_local std::vector<std::unique_ptr<Face>> faces;
    for (const auto& face : faces)
        if (sameFace(face->spec, f))
            return *face;
    // Fitted figures add a face per size they were reduced to.
    if (faces.size() >= 256)
        faces.clear();
    faces.push_back(std::make_unique<Face>(f));
    return *faces.back();
}

QFont cachedFont(const FontSpec& f)
{
    return faceOf(f).font;
}

} // namespace

void fitToCell(PlacedItem& it)
{
    if (it.text.isEmpty() || it.type == ItemType::Picture || it.type == ItemType::Line || it.type == ItemType::Box)
        return;
    const double inner = it.rect.width() - 2 * it.padding;
    const double room = inner * kFitShare;
    Face& face = faceOf(it.font);
    // Most texts are short enough to fit without being measured: some by
    // their length alone, most by the advances of their characters.
    if (room > 0 && it.text.size() * face.widest() <= room)
        return;
    if (room > 0) {
        const double most = face.bound(it.text);
        if (most >= 0 && most <= room)
            return;
    }
    double width = face.width(it.text);
    if (width <= room)
        return;
    const auto keepStart = [&] { it.align = (it.align & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft; };
    if (!it.figure) {
        // A wrapped text is too wide only where a word is wider than the cell.
        if (!it.wrap || room <= 0 || face.wrappedWidth(it.text, inner) > inner + 1e-6)
            keepStart();
        return;
    }
    FontSpec f = it.font;
    const double size = f.size > 0 ? f.size : 10;
    // A first guess in proportion to the excess, then step by step.
    double s = qMax(kSmallestFigure, std::floor(size * qMax(room, 0.0) / width / kFitStep) * kFitStep);
    for (;;) {
        f.size = s;
        width = faceOf(f).width(it.text);
        if (width <= room || s <= kSmallestFigure)
            break;
        s = qMax(kSmallestFigure, s - kFitStep);
    }
    it.font = f;
    it.wrap = false;
    if (width > room)
        keepStart();
}

namespace {

const QString kPageNo = QStringLiteral("[页号]");
const QString kPageCount = QStringLiteral("[总页数]");
const QString kRowNo = QStringLiteral("[行号]");

class Engine {
public:
    explicit Engine(const LayoutData& d) : d(d), t(d.tpl), n(int(d.rows.size())) {}

    LaidReport run()
    {
        out.title = t.title;
        out.pageSize = t.pageSize;
        detail = t.band(BandType::Detail);
        groups = t.groupFooters();
        prepareGroups();

        inDetail = true;
        startPage();
        for (int r = 0; r < n; ++r) {
            if (detail) {
                ensureSpace(detail->height, r);
                Ctx c{r, innermostRange(r)};
                place(*detail, c);
            }
            if (pageFirstRow < 0)
                pageFirstRow = r;
            pageLastRow = r;
            for (int g = int(groups.size()) - 1; g >= 0; --g) {
                if (groupEnd[g][r] != r)
                    continue;
                ensureSpace(groups[g]->height, r);
                place(*groups[g], Ctx{r, {groupStart[g][r], r}});
            }
        }
        inDetail = false;
        if (const ReportBand* rf = t.band(BandType::ReportFooter)) {
            ensureSpace(rf->height, n - 1);
            place(*rf, Ctx{n - 1, {0, n - 1}});
        }
        finishPage();
        resolvePageNumbers();
        for (LaidPage& page : out.pages)
            for (PlacedItem& it : page.items)
                fitToCell(it);
        return out;
    }

private:
    using Range = std::pair<int, int>; // first, last row; empty when last < first

    struct Ctx {
        int row = -1;
        Range group{0, -1};
    };

    struct Pending {
        int item;             // index in the current page
        const ReportItem* spec;
        Ctx ctx;
    };

    // A template's picture file is read once per layout, however many pages
    // show it; what was refused is noted once.
    QImage fileImage(const QString& path)
    {
        auto found = fileImages.constFind(path);
        if (found != fileImages.constEnd())
            return found.value();
        QString notice;
        const QImage image = templatePicture(path, &notice);
        if (!notice.isEmpty() && !out.notices.contains(notice))
            out.notices << notice;
        fileImages.insert(path, image);
        return image;
    }
    QHash<QString, QImage> fileImages;

    const LayoutData& d;
    const ReportTemplate& t;
    const int n;
    LaidReport out;
    const ReportBand* detail = nullptr;
    QList<const ReportBand*> groups;
    QList<QList<int>> groupStart, groupEnd; // [group][row]
    bool inDetail = false;
    double y = 0;
    double bottomLimit = 0;
    double bodyTop = 0;
    int nextRow = 0;
    int pageFirstRow = -1, pageLastRow = -1;
    QList<Pending> pending;

    // ----- data access ------------------------------------------------

    QVariant value(int row, const QString& column) const
    {
        if (row < 0 || row >= n || column.isEmpty())
            return {};
        const QVariantMap& m = d.rows[row];
        auto it = m.constFind(column);
        if (it != m.constEnd())
            return it.value();
        for (auto i = m.constBegin(); i != m.constEnd(); ++i)
            if (i.key().compare(column, Qt::CaseInsensitive) == 0)
                return i.value();
        return {};
    }

    QString groupKey(int g, int row) const
    {
        QString key;
        for (int i = 0; i <= g; ++i) {
            key += value(row, groups[i]->groupBy).toString();
            key += QChar(0x1f);
        }
        return key;
    }

    void prepareGroups()
    {
        for (int g = 0; g < groups.size(); ++g) {
            QList<int> start(n), end(n);
            int s = 0;
            for (int r = 0; r < n; ++r) {
                if (r > 0 && groupKey(g, r) != groupKey(g, r - 1))
                    s = r;
                start[r] = s;
            }
            int e = n - 1;
            for (int r = n - 1; r >= 0; --r) {
                end[r] = e;
                if (start[r] == r)
                    e = r - 1;
            }
            groupStart << start;
            groupEnd << end;
        }
    }

    Range innermostRange(int row) const
    {
        if (row < 0)
            return {0, -1};
        if (groups.isEmpty())
            return {0, n - 1};
        const int g = int(groups.size()) - 1;
        return {groupStart[g][row], groupEnd[g][row]};
    }

    Range rangeFor(const ReportItem& spec, const Ctx& c) const
    {
        switch (spec.scope) {
        case SummaryScope::Report:
            return {0, n - 1};
        case SummaryScope::Page:
            return {pageFirstRow, pageFirstRow < 0 ? -1 : pageLastRow};
        case SummaryScope::Group:
            break;
        }
        return c.group;
    }

    double summarise(const ReportItem& spec, Range range) const
    {
        // Figures of twelve digits and three decimals summed over many notes
        // reach a double's last digits: summed as the decimals they are, the
        // total is right to its last decimal and shows no binary noise (a
        // quantity's decimals are shown as held).
        orl::DecimalSum sum;
        int count = 0;
        for (int r = range.first; r <= range.second && r >= 0; ++r) {
            if (spec.function == SummaryFunction::Count) {
                if (spec.field.isEmpty())
                    ++count;
                else {
                    const QVariant v = value(r, spec.field);
                    if (v.isValid() && !v.isNull() && !v.toString().isEmpty())
                        ++count;
                }
            } else {
                sum.add(toNumber(value(r, spec.field)));
            }
        }
        return spec.function == SummaryFunction::Count ? double(count) : sum.value();
    }

    QString summaryText(const ReportItem& spec, Range range) const
    {
        // Without a format a sum shows as stored (formatNumber of an empty format).
        const QString format = spec.format.isEmpty() && spec.function == SummaryFunction::Count
            ? QStringLiteral("#0") : spec.format;
        const double sum = summarise(spec, range);
        return spec.formatAtLeast ? orl::formatAtLeast(sum, format) : orl::formatNumber(sum, format);
    }

    const ReportItem* findSummary(const QString& name) const
    {
        for (const ReportBand& b : t.bands)
            for (const ReportItem& it : b.items)
                if (it.type == ItemType::Summary && it.name == name)
                    return &it;
        return nullptr;
    }

    const ReportParameter* findParameter(const QString& name) const
    {
        for (const ReportParameter& p : t.parameters)
            if (p.name == name)
                return &p;
        return nullptr;
    }

    static QString capitals(double v)
    {
        bool ok = true;
        const QString s = orl::capitalAmount(v, &ok);
        return ok ? s : QString();
    }

    // True when the item's text can only be known when the page is complete.
    bool dependsOnPage(const ReportItem& it) const
    {
        if (it.type == ItemType::Summary)
            return it.scope == SummaryScope::Page;
        if (it.type == ItemType::Capitals) {
            const ReportItem* s = findSummary(it.source);
            return s && s->scope == SummaryScope::Page;
        }
        return false;
    }

    // The item's text; *figure tells whether it is a figure (fitToCell).
    QString textOf(const ReportItem& it, const Ctx& c, bool* figure) const
    {
        *figure = false;
        switch (it.type) {
        case ItemType::Text: {
            QString s = it.text;
            if (s.contains(kRowNo))
                s.replace(kRowNo, c.row >= 0 ? QString::number(c.row + 1) : QString());
            return s;
        }
        case ItemType::Parameter: {
            const ReportParameter* p = findParameter(it.parameter);
            const QString v = p ? p->value : QString();
            bool ok = false;
            if (!it.format.isEmpty()) {
                const double x = toNumber(v, &ok);
                *figure = ok;
                if (ok)
                    return it.formatAtLeast ? orl::formatAtLeast(x, it.format) : orl::formatNumber(x, it.format);
            }
            return v;
        }
        case ItemType::Field: {
            const QVariant v = value(c.row, it.field);
            if (!v.isValid() || v.isNull())
                return {};
            const QString format = d.fieldFormats.value(it.field, it.format);
            // A number without a format shows as stored: the formatter, not
            // QVariant, so that no exponent or binary noise shows.
            const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
            if (!format.isEmpty() || number) {
                bool ok = false;
                const double x = toNumber(v, &ok);
                *figure = ok;
                if (ok)
                    return d.atLeastFields.contains(it.field) || it.formatAtLeast ? orl::formatAtLeast(x, format)
                                                                                  : orl::formatNumber(x, format);
            }
            // A whole number read as such (a count, a serial) is a figure too.
            *figure = isNumberType(v);
            return v.toString();
        }
        case ItemType::Summary:
            *figure = true;
            return summaryText(it, rangeFor(it, c));
        case ItemType::Capitals: {
            // An amount in words cut short names another amount.
            *figure = true;
            if (const ReportItem* s = findSummary(it.source))
                return capitals(summarise(*s, rangeFor(*s, c)));
            if (const ReportParameter* p = findParameter(it.source)) {
                bool ok = false;
                const double x = toNumber(p->value, &ok);
                return ok ? capitals(x) : QString();
            }
            return {};
        }
        case ItemType::Picture:
        case ItemType::Line:
        case ItemType::Box:
            break;
        }
        return {};
    }

    // ----- placing ----------------------------------------------------

    void place(const ReportBand& band, const Ctx& c)
    {
        LaidPage& page = out.pages.last();
        const QPointF origin(t.margins.left(), y);
        for (const ReportItem& it : band.items) {
            if (!it.visible)
                continue;
            PlacedItem p;
            p.name = it.name;
            p.type = it.type;
            p.band = band.type;
            p.rect = it.rect.translated(origin);
            p.font = it.font;
            p.align = it.align;
            p.wrap = it.wrap;
            p.padding = it.padding;
            p.borderLeft = it.borderLeft;
            p.borderTop = it.borderTop;
            p.borderRight = it.borderRight;
            p.borderBottom = it.borderBottom;
            p.borderWidth = it.borderWidth;
            p.lineWidth = it.lineWidth;
            p.keepAspect = it.keepAspect;
            if (it.type == ItemType::Picture) {
                auto pic = d.pictures.constFind(it.name);
                if (pic != d.pictures.constEnd())
                    p.image = pic.value();
                else if (!it.file.isEmpty())
                    p.image = fileImage(it.file);
            } else if (dependsOnPage(it)) {
                pending << Pending{int(page.items.size()), &it, c};
            } else {
                p.text = textOf(it, c, &p.figure);
            }
            page.items << p;
        }
        y += band.height;
    }

    // Row shown by fields of the bands above the detail rows of a page: the
    // row whose band opened the page.
    int headerRow() const
    {
        if (n == 0)
            return -1;
        return std::clamp(nextRow, 0, n - 1);
    }

    void startPage()
    {
        out.pages << LaidPage();
        pending.clear();
        pageFirstRow = pageLastRow = -1;
        y = t.margins.top();
        const ReportBand* pf = t.band(BandType::PageFooter);
        bottomLimit = t.pageSize.height() - t.margins.bottom() - (pf ? pf->height : 0);
        const int row = headerRow();
        const Ctx c{row, innermostRange(row)};
        if (out.pages.size() == 1)
            if (const ReportBand* title = t.band(BandType::Title))
                place(*title, c);
        if (const ReportBand* ph = t.band(BandType::PageHeader))
            place(*ph, c);
        if (inDetail)
            if (const ReportBand* ch = t.band(BandType::ColumnHeader))
                place(*ch, c);
        bodyTop = y;
    }

    void finishPage()
    {
        if (const ReportBand* pf = t.band(BandType::PageFooter)) {
            y = t.pageSize.height() - t.margins.bottom() - pf->height;
            const int row = pageLastRow >= 0 ? pageLastRow : headerRow();
            place(*pf, Ctx{row, innermostRange(row)});
        }
        LaidPage& page = out.pages.last();
        for (const Pending& p : pending) {
            PlacedItem& it = page.items[p.item];
            it.text = textOf(*p.spec, p.ctx, &it.figure);
        }
        pending.clear();
    }

    // Starts a new page when a band of height h does not fit below y. A band
    // taller than an empty page is placed anyway (and cut by the paper).
    void ensureSpace(double h, int row)
    {
        if (y + h <= bottomLimit + 1e-6 || y <= bodyTop + 1e-6)
            return;
        finishPage();
        nextRow = row;
        startPage();
    }

    void resolvePageNumbers()
    {
        const QString total = QString::number(out.pages.size());
        for (int i = 0; i < out.pages.size(); ++i) {
            const QString no = QString::number(i + 1);
            for (PlacedItem& it : out.pages[i].items) {
                if (it.type != ItemType::Text || !it.text.contains(QLatin1Char('[')))
                    continue;
                it.text.replace(kPageNo, no);
                it.text.replace(kPageCount, total);
            }
        }
    }
};

} // namespace

LaidReport layOut(const LayoutData& data)
{
    return Engine(data).run();
}

// ----- painting -------------------------------------------------------

namespace {

// Cell borders of a page, painted together. Neighbouring cells share their
// edges and a grid's edges run on from cell to cell, so a page of cells holds
// each edge twice and every line in pieces; the pieces are joined into whole
// lines before painting. Square caps make the joined line cover exactly what
// its pieces covered.
class BorderLines {
public:
    void add(const QPointF& a, const QPointF& b, double width)
    {
        if (a.y() == b.y())
            m_pieces.append({true, keyOf(a.y()), a.y(), qMin(a.x(), b.x()), qMax(a.x(), b.x()), width});
        else if (a.x() == b.x())
            m_pieces.append({false, keyOf(a.x()), a.x(), qMin(a.y(), b.y()), qMax(a.y(), b.y()), width});
        else
            m_other.append({QLineF(a, b), width});
    }

    void paint(QPainter& painter, QPen& pen)
    {
        if (m_pieces.isEmpty() && m_other.isEmpty())
            return;
        std::sort(m_pieces.begin(), m_pieces.end(), [](const Piece& a, const Piece& b) {
            if (a.width != b.width)
                return a.width < b.width;
            if (a.horizontal != b.horizontal)
                return a.horizontal < b.horizontal;
            if (a.key != b.key)
                return a.key < b.key;
            return a.from < b.from;
        });
        QList<QLineF> lines;
        double width = -1;
        const auto flush = [&] {
            if (lines.isEmpty())
                return;
            pen.setColor(Qt::black);
            pen.setWidthF(width);
            painter.setPen(pen);
            painter.drawLines(lines);
            lines.clear();
        };
        for (qsizetype i = 0; i < m_pieces.size();) {
            const Piece& first = m_pieces[i];
            double to = first.to;
            qsizetype j = i + 1;
            while (j < m_pieces.size() && m_pieces[j].width == first.width
                   && m_pieces[j].horizontal == first.horizontal && m_pieces[j].key == first.key
                   && m_pieces[j].from <= to + kSame) {
                to = qMax(to, m_pieces[j].to);
                ++j;
            }
            if (first.width != width) {
                flush();
                width = first.width;
            }
            lines.append(first.horizontal ? QLineF(first.from, first.at, to, first.at)
                                          : QLineF(first.at, first.from, first.at, to));
            i = j;
        }
        flush();
        for (const auto& [line, w] : std::as_const(m_other)) {
            if (w != width) {
                flush();
                width = w;
            }
            lines.append(line);
        }
        flush();
        m_pieces.clear();
        m_other.clear();
    }

private:
    // Points closer than this (in device dots) are the same point: the
    // millimetre sums of neighbouring cells differ in the last bits.
    static constexpr double kSame = 1.0 / 64;
    static qint64 keyOf(double at) { return qRound64(at / kSame); }

    struct Piece {
        bool horizontal;
        qint64 key;         // the line it lies on
        double at;          // y of a horizontal piece, x of a vertical one
        double from, to;
        double width;
    };
    QList<Piece> m_pieces;
    QList<QPair<QLineF, double>> m_other;
};

// Texts shaped once. Shaping a text is most of what painting it costs, and a
// report paints the same captions, company lines and often the same values
// on every page. A text on one line is placed exactly as QPainter::drawText
// places it in a rectangle; any other text is left to drawText.
class ShapedTexts {
public:
    // A figure (whole) is never clipped: the layout fitted it at a printer's
    // resolution, and where this device draws it a little wider it is
    // narrowed to the rectangle instead.
    bool draw(QPainter& painter, const FontSpec& spec, const QRectF& r, int flags, const QString& text, bool whole)
    {
        constexpr int kAlign = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom
                               | Qt::AlignVCenter | Qt::AlignAbsolute;
        if ((flags & ~kAlign) != 0 || spec.underline || painter.layoutDirection() == Qt::RightToLeft
            || !plain(text))
            return false;
        const QFont font = painter.font();
        const Key key{text, font.key(), font.pointSizeF(), painter.device() ? painter.device()->logicalDpiY() : 0,
                      painter.layoutDirection()};
        auto found = m_shaped.find(key);
        if (found == m_shaped.end()) {
            if (m_shaped.size() >= 4096)
                m_shaped.clear();
            found = m_shaped.insert(key, shape(text, font, painter.layoutDirection()));
        }
        const Shaped& s = *found.value();
        double yoff = 0, xoff = 0;
        if (flags & Qt::AlignBottom)
            yoff = r.height() - s.height;
        else if (flags & Qt::AlignVCenter)
            yoff = (r.height() - s.height) / 2;
        const bool narrow = whole && s.width > r.width() && r.width() > 0;
        const double width = narrow ? s.width : r.width();
        if (flags & Qt::AlignRight)
            xoff = width - s.width;
        else if (flags & Qt::AlignHCenter)
            xoff = (width - s.width) / 2;
        const bool clip = !narrow && !r.contains(QRectF(r.x() + xoff, r.y() + yoff, s.width, s.height));
        if (clip || narrow) {
            painter.save();
            if (clip)
                painter.setClipRect(r, Qt::IntersectClip);
            if (narrow) {
                painter.translate(r.x(), 0);
                painter.scale(r.width() / s.width, 1);
                painter.translate(-r.x(), 0);
            }
        }
        for (int i = 0; i < s.layout.lineCount(); ++i) {
            const QTextLine line = s.layout.lineAt(i);
            const double advance = line.horizontalAdvance();
            xoff = 0;
            if (flags & Qt::AlignRight)
                xoff = width - advance;
            else if (flags & Qt::AlignHCenter)
                xoff = (width - advance) / 2;
            line.draw(&painter, QPointF(r.x() + xoff, r.y() + yoff));
        }
        if (clip || narrow)
            painter.restore();
        return true;
    }

private:
    struct Key {
        QString text;
        QString font;
        double size;
        int dpi;
        Qt::LayoutDirection direction;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed = 0) { return qHashMulti(seed, k.text, k.font, k.dpi); }

    struct Shaped {
        QTextLayout layout;
        double width = 0;
        double height = 0;
    };

    // One line, nothing drawText would rewrite first (line breaks, tabs,
    // mnemonics, length variants) and no blanks at either end.
    static bool plain(const QString& text)
    {
        if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
            return false;
        for (const QChar c : text)
            if (c == u'\n' || c == u'\r' || c == u'\t' || c == u'&' || c == u'\x9c' || c == QChar::LineSeparator
                || c == QChar::ParagraphSeparator)
                return false;
        return true;
    }

    static std::shared_ptr<Shaped> shape(const QString& text, const QFont& font, Qt::LayoutDirection direction)
    {
        auto s = std::make_shared<Shaped>();
        s->layout.setText(text);
        s->layout.setFont(font);
        s->layout.setCacheEnabled(true);
        QTextOption option;
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft);
        s->layout.setTextOption(option);
        const double leading = QFontMetricsF(font).leading();
        double height = -leading;
        s->layout.beginLayout();
        for (QTextLine line = s->layout.createLine(); line.isValid(); line = s->layout.createLine()) {
            line.setLineWidth(0x01000000);
            height += leading;
            height = qCeil(height);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            s->width = qMax(s->width, line.naturalTextWidth());
        }
        s->layout.endLayout();
        s->height = height;
        return s;
    }

    QHash<Key, std::shared_ptr<Shaped>> m_shaped;
};

} // namespace

void paintPage(QPainter& painter, const LaidPage& page, double kx, double ky)
{
    auto px = [&](const QRectF& r) {
        return QRectF(r.x() * kx, r.y() * ky, r.width() * kx, r.height() * ky);
    };
    QPen pen(Qt::black);
    pen.setCapStyle(Qt::SquareCap);
    // Black strokes commute with each other and with black text; anything of
    // another colour, and every picture, is painted after the strokes placed
    // before it.
    BorderLines borders;
    static thread_local ShapedTexts texts;
    const FontSpec* lastFont = nullptr;
    for (const PlacedItem& it : page.items) {
        const QRectF r = px(it.rect);
        switch (it.type) {
        case ItemType::Line:
            borders.add(r.topLeft(), r.bottomRight(), it.lineWidth * kx);
            continue;
        case ItemType::Box:
            // A stroked rectangle joins its corners, unlike four lines.
            pen.setColor(Qt::black);
            pen.setWidthF(it.lineWidth * kx);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            continue;
        case ItemType::Picture:
            if (!it.image.isNull()) {
                borders.paint(painter, pen);
                QRectF target = r;
                if (it.keepAspect) {
                    QSizeF s = it.image.size();
                    s.scale(r.size(), Qt::KeepAspectRatio);
                    target = QRectF(QPointF(r.x() + (r.width() - s.width()) / 2,
                                            r.y() + (r.height() - s.height()) / 2),
                                    s);
                }
                painter.drawImage(target, it.image);
            }
            break;
        default:
            if (!it.text.isEmpty()) {
                if (it.font.color != QColor(Qt::black))
                    borders.paint(painter, pen);
                if (!lastFont || !sameFace(*lastFont, it.font)) {
                    painter.setFont(cachedFont(it.font));
                    lastFont = &it.font;
                }
                pen.setColor(it.font.color);
                painter.setPen(pen);
                const QRectF tr = r.adjusted(it.padding * kx, 0, -it.padding * kx, 0);
                int flags = int(it.align);
                if (it.wrap)
                    flags |= Qt::TextWordWrap;
                if (!texts.draw(painter, it.font, tr, flags, it.text, it.figure))
                    painter.drawText(tr, it.figure ? flags | Qt::TextDontClip : flags, it.text);
            }
            break;
        }
        const double bw = it.borderWidth * kx;
        if (it.borderTop)
            borders.add(r.topLeft(), r.topRight(), bw);
        if (it.borderBottom)
            borders.add(r.bottomLeft(), r.bottomRight(), bw);
        if (it.borderLeft)
            borders.add(r.topLeft(), r.bottomLeft(), bw);
        if (it.borderRight)
            borders.add(r.topRight(), r.bottomRight(), bw);
    }
    borders.paint(painter, pen);
}

} // namespace orl::report
