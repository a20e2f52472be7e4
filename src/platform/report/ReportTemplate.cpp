/*
 * Turns a report template into JSON text and back. Loading runs from the root object through
 * paper, margins, base font and parameters to the bands and their items, and the first problem
 * ends it with a message and no template. The order matters: items inherit from the template font,
 * and parameter items are matched against the parameters already read. Saving leaves out many
 * values that equal the defaults, so the defaults used in reading and writing must stay the same
 * on both sides. Two name tables tie the enums to their spelling in the file and serve both
 * directions.
 */
#include "platform/report/ReportTemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <cmath>

namespace orl::report {

namespace {

// Written by toJson and demanded by fromJson with an exact, case-sensitive match, so changing it
// makes templates saved earlier unloadable.
const QString kFormatTag = QStringLiteral("orlesknote-report");

// The enum value is held as an int so that bands and items can share one table type and the two
// search functions below.
struct Named {
    const char* name;
    int value;
};

// A band type without a row here would be saved with an empty type name, which fromJson then
// refuses as unknown.
const Named kBandNames[] = {
    {"title", int(BandType::Title)},
    {"pageHeader", int(BandType::PageHeader)},
    {"columnHeader", int(BandType::ColumnHeader)},
    {"detail", int(BandType::Detail)},
    {"groupFooter", int(BandType::GroupFooter)},
    {"pageFooter", int(BandType::PageFooter)},
    {"reportFooter", int(BandType::ReportFooter)},
};

const Named kItemNames[] = {
    {"text", int(ItemType::Text)},         {"parameter", int(ItemType::Parameter)},
    {"field", int(ItemType::Field)},       {"summary", int(ItemType::Summary)},
    {"capitals", int(ItemType::Capitals)}, {"picture", int(ItemType::Picture)},
    {"line", int(ItemType::Line)},         {"box", int(ItemType::Box)},
};

// The array size N is deduced from the table, so adding a row needs no other change. Case is
// ignored ("PAGEHEADER" finds pageHeader), and -1 means not found, which works because callers
// test for a negative value before casting to the enum.
template <size_t N>
int lookup(const Named (&table)[N], const QString& name)
{
    for (const Named& n : table)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    return -1;
}

template <size_t N>
QString nameOf(const Named (&table)[N], int value)
{
    for (const Named& n : table)
        if (n.value == value)
            return QLatin1String(n.name);
    return {};
}

// Starts from a copy of base and overrides only the keys present, so {"size": 14} keeps the base
// family, weight and colour. A value that is no object counts as empty and gives base unchanged. A
// family or size of the wrong JSON type also keeps the base value, while a wrongly typed bold,
// italic or underline becomes false.
FontSpec readFont(const QJsonValue& v, const FontSpec& base)
{
    FontSpec f = base;
    const QJsonObject o = v.toObject();
    if (o.contains(u"family"))
        f.family = o.value(u"family").toString(f.family);
    if (o.contains(u"size"))
        f.size = o.value(u"size").toDouble(f.size);
    if (o.contains(u"bold"))
        f.bold = o.value(u"bold").toBool();
    if (o.contains(u"italic"))
        f.italic = o.value(u"italic").toBool();
    if (o.contains(u"underline"))
        f.underline = o.value(u"underline").toBool();
    if (o.contains(u"color")) {
        // A colour that cannot be parsed is ignored and the base colour stays; it does not fail
        // the load.
        const QColor c = QColor::fromString(o.value(u"color").toString());
        if (c.isValid())
            f.color = c;
    }
    return f;
}

// Writes only what differs from base (all of it when base is null).
QJsonObject writeFont(const FontSpec& f, const FontSpec* base)
{
    // Items pass the template font as base, so an item with the same font yields an empty object
    // and writeItem drops the key. Such an item follows the template font again when loaded.
    QJsonObject o;
    if (!base || f.family != base->family)
        o.insert(u"family", f.family);
    if (!base || f.size != base->size)
        o.insert(u"size", f.size);
    if (!base || f.bold != base->bold)
        o.insert(u"bold", f.bold);
    if (!base || f.italic != base->italic)
        o.insert(u"italic", f.italic);
    if (!base || f.underline != base->underline)
        o.insert(u"underline", f.underline);
    if (!base || f.color != base->color)
        o.insert(u"color", f.color.name());
    return o;
}

// Gives exactly one horizontal and one vertical flag. Missing or unknown words fall back to left
// and vertically centred, the same pair writeItem expresses by writing no key.
Qt::Alignment readAlign(const QJsonObject& o)
{
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
    const QString a = o.value(u"align").toString().toLower();
    if (a == u"center")
        h = Qt::AlignHCenter;
    else if (a == u"right")
        h = Qt::AlignRight;
    const QString va = o.value(u"valign").toString().toLower();
    if (va == u"top")
        v = Qt::AlignTop;
    else if (va == u"bottom")
        v = Qt::AlignBottom;
    return h | v;
}

// Millimetres no template reaches: ten times the largest paper. Beyond,
// a position is a damaged file, and page arithmetic would overflow.
constexpr double kReach = 10000;
// Both ends are inclusive and negative values pass, so callers that need a size rather than a
// position must check the sign themselves, as fromJson does for the page size and band height.
bool withinReach(double mm)
{
    return std::isfinite(mm) && std::fabs(mm) <= kReach;
}

// Expects a freshly constructed item, because its member defaults stand in for some missing keys.
// On failure *error is set and *item may be half filled, so the caller must discard it.
[[nodiscard]] bool readItem(const QJsonObject& o, const FontSpec& baseFont, ReportItem* item, QString* error)
{
    const QString typeName = o.value(u"type").toString();
    const int type = lookup(kItemNames, typeName);
    if (type < 0) {
        *error = QStringLiteral("未知的项目类型“%1”").arg(typeName);
        return false;
    }
    ReportItem& it = *item;
    it.type = ItemType(type);
    it.name = o.value(u"name").toString();
    // A missing coordinate or size reads as 0 and is accepted.
    it.rect = QRectF(o.value(u"x").toDouble(), o.value(u"y").toDouble(), o.value(u"w").toDouble(),
                     o.value(u"h").toDouble());
    if (!withinReach(it.rect.x()) || !withinReach(it.rect.y()) || !withinReach(it.rect.width())
        || !withinReach(it.rect.height())) {
        *error = QStringLiteral("项目“%1”的位置或大小超出纸张").arg(it.name);
        return false;
    }
    it.visible = o.value(u"visible").toBool(true);
    it.font = readFont(o.value(u"font"), baseFont);
    it.align = readAlign(o);
    it.wrap = o.value(u"wrap").toBool(false);
    // The item's current value is passed as the fallback, so a missing key keeps the struct's
    // default. writeItem relies on this when it omits a padding equal to that default.
    it.padding = o.value(u"padding").toDouble(it.padding);
    // Either the single word "all" or side names separated by spaces: "left bottom" sets two
    // sides. Unknown words are ignored, and "all" counts only when it stands alone, so "all left"
    // sets just the left side.
    const QString border = o.value(u"border").toString().toLower();
    if (border == u"all") {
        it.borderLeft = it.borderTop = it.borderRight = it.borderBottom = true;
    } else {
        const QStringList sides = border.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        it.borderLeft = sides.contains(u"left");
        it.borderTop = sides.contains(u"top");
        it.borderRight = sides.contains(u"right");
        it.borderBottom = sides.contains(u"bottom");
    }
    it.borderWidth = o.value(u"borderWidth").toDouble(it.borderWidth);
    it.lineWidth = o.value(u"lineWidth").toDouble(it.lineWidth);
    it.text = o.value(u"text").toString();
    it.parameter = o.value(u"parameter").toString();
    it.field = o.value(u"field").toString();
    it.format = o.value(u"format").toString();
    it.source = o.value(u"source").toString();
    it.file = o.value(u"file").toString();
    it.keepAspect = o.value(u"keepAspect").toBool(true);
    // Checked for every item type, not just summaries: a text item with an unknown function also
    // fails the load. A missing key means sum, and likewise group for the scope below.
    const QString fn = o.value(u"function").toString(QStringLiteral("sum")).toLower();
    if (fn == u"sum")
        it.function = SummaryFunction::Sum;
    else if (fn == u"count")
        it.function = SummaryFunction::Count;
    else {
        *error = QStringLiteral("汇总项目“%1”的函数“%2”无效").arg(it.name, fn);
        return false;
    }
    const QString sc = o.value(u"scope").toString(QStringLiteral("group")).toLower();
    if (sc == u"group")
        it.scope = SummaryScope::Group;
    else if (sc == u"page")
        it.scope = SummaryScope::Page;
    else if (sc == u"report")
        it.scope = SummaryScope::Report;
    else {
        *error = QStringLiteral("汇总项目“%1”的范围“%2”无效").arg(it.name, sc);
        return false;
    }
    // Parameter and name stand in for each other. An item with only the name "Customer" gets the
    // parameter "Customer", and one with only a parameter takes it as its name. The emptiness
    // check sits between the two steps, so a parameter item that loads has both.
    if (it.type == ItemType::Parameter && it.parameter.isEmpty())
        it.parameter = it.name;
    // Declared from this item, a parameter without a name would not load
    // again once saved.
    if (it.type == ItemType::Parameter && it.parameter.isEmpty()) {
        *error = QStringLiteral("参数缺少名称");
        return false;
    }
    if (it.name.isEmpty() && it.type == ItemType::Parameter)
        it.name = it.parameter;
    if (it.name.isEmpty() && it.type == ItemType::Field)
        it.name = it.field;
    return true;
}

// Keys are left out where the value equals what readItem assumes for a missing key. If a default
// changes on one side only, saved templates change their look when loaded.
QJsonObject writeItem(const ReportItem& it, const FontSpec& baseFont)
{
    QJsonObject o;
    o.insert(u"type", itemTypeName(it.type));
    if (!it.name.isEmpty())
        o.insert(u"name", it.name);
    o.insert(u"x", it.rect.x());
    o.insert(u"y", it.rect.y());
    o.insert(u"w", it.rect.width());
    o.insert(u"h", it.rect.height());
    if (!it.visible)
        o.insert(u"visible", false);
    const QJsonObject font = writeFont(it.font, &baseFont);
    if (!font.isEmpty())
        o.insert(u"font", font);
    if (it.align & Qt::AlignHCenter)
        o.insert(u"align", QStringLiteral("center"));
    else if (it.align & Qt::AlignRight)
        o.insert(u"align", QStringLiteral("right"));
    // No key is written for vertical centring, since readAlign falls back to it.
    if (it.align & Qt::AlignTop)
        o.insert(u"valign", QStringLiteral("top"));
    else if (it.align & Qt::AlignBottom)
        o.insert(u"valign", QStringLiteral("bottom"));
    if (it.wrap)
        o.insert(u"wrap", true);
    if (it.padding != ReportItem().padding)
        o.insert(u"padding", it.padding);
    QStringList sides;
    if (it.borderLeft)
        sides << QStringLiteral("left");
    if (it.borderTop)
        sides << QStringLiteral("top");
    if (it.borderRight)
        sides << QStringLiteral("right");
    if (it.borderBottom)
        sides << QStringLiteral("bottom");
    if (sides.size() == 4)
        o.insert(u"border", QStringLiteral("all"));
    else if (!sides.isEmpty())
        o.insert(u"border", sides.join(QLatin1Char(' ')));
    // The width is stored only when at least one side is drawn; an item without borders comes back
    // with the default width.
    if (!sides.isEmpty() && it.borderWidth != ReportItem().borderWidth)
        o.insert(u"borderWidth", it.borderWidth);
    // Only the keys belonging to the type are written, although readItem reads them for any type.
    // A text set on a picture item is therefore gone after a save.
    switch (it.type) {
    case ItemType::Text:
        o.insert(u"text", it.text);
        break;
    case ItemType::Parameter:
        o.insert(u"parameter", it.parameter);
        if (!it.format.isEmpty())
            o.insert(u"format", it.format);
        break;
    case ItemType::Field:
        o.insert(u"field", it.field);
        if (!it.format.isEmpty())
            o.insert(u"format", it.format);
        break;
    case ItemType::Summary:
        o.insert(u"field", it.field);
        o.insert(u"function", it.function == SummaryFunction::Sum ? QStringLiteral("sum") : QStringLiteral("count"));
        o.insert(u"scope", it.scope == SummaryScope::Group  ? QStringLiteral("group")
                           : it.scope == SummaryScope::Page ? QStringLiteral("page")
                                                            : QStringLiteral("report"));
        if (!it.format.isEmpty())
            o.insert(u"format", it.format);
        break;
    case ItemType::Capitals:
        o.insert(u"source", it.source);
        break;
    case ItemType::Picture:
        if (!it.file.isEmpty())
            o.insert(u"file", it.file);
        if (!it.keepAspect)
            o.insert(u"keepAspect", false);
        break;
    case ItemType::Line:
    case ItemType::Box:
        o.insert(u"lineWidth", it.lineWidth);
        break;
    }
    return o;
}

} // namespace

QString bandTypeName(BandType t) { return nameOf(kBandNames, int(t)); }
QString itemTypeName(ItemType t) { return nameOf(kItemNames, int(t)); }

// Returns the first band of that type in template order, or null. The pointer refers into bands
// and must not be kept once that list changes.
const ReportBand* ReportTemplate::band(BandType type) const
{
    for (const ReportBand& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

// Unlike the other band types, group footers may repeat, so they are returned as a list in
// template order. The pointers are valid only as long as bands is unchanged.
QList<const ReportBand*> ReportTemplate::groupFooters() const
{
    QList<const ReportBand*> out;
    for (const ReportBand& b : bands)
        if (b.type == BandType::GroupFooter)
            out << &b;
    return out;
}

std::optional<ReportTemplate> ReportTemplate::fromJson(const QByteArray& json, QString* error)
{
    QString dummy;
    // Bound to the caller's string or to a local one, so the code below can report errors without
    // testing for null. On success the caller's string is left untouched.
    QString& err = error ? *error : dummy;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull() || !doc.isObject()) {
        err = QStringLiteral("不是有效的报表格式文件（%1）").arg(json.isEmpty() ? QStringLiteral("文件为空") : pe.errorString());
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    if (root.value(u"format").toString() != kFormatTag) {
        err = QStringLiteral("不是有效的报表格式文件（缺少格式标记“%1”）").arg(kFormatTag);
        return std::nullopt;
    }
    ReportTemplate t;
    // A missing or non-integer version reads as 0 and is refused by the range check.
    t.version = root.value(u"version").toInt(0);
    if (t.version < 1 || t.version > currentVersion) {
        err = QStringLiteral("报表格式版本 %1 不受支持").arg(t.version);
        return std::nullopt;
    }
    t.title = root.value(u"title").toString();

    const QJsonObject page = root.value(u"page").toObject();
    t.paper = page.value(u"paper").toString(QStringLiteral("A4"));
    QSizeF size;
    // An explicit width takes precedence over the paper name, which is then not checked. Templates
    // written by toJson carry both and so come through here, keeping the exact size they were
    // saved with. A missing height reads as 0 and is refused below.
    if (t.paper.compare(u"custom", Qt::CaseInsensitive) == 0 || page.contains(u"width")) {
        size = QSizeF(page.value(u"width").toDouble(), page.value(u"height").toDouble());
        // Without this the paper would keep the name "A4" filled in above, although the size comes
        // from the file.
        if (!page.contains(u"paper"))
            t.paper = QStringLiteral("custom");
    } else {
        QPageSize::PageSizeId id = QPageSize::A4;
        if (t.paper.compare(u"A5", Qt::CaseInsensitive) == 0)
            id = QPageSize::A5;
        else if (t.paper.compare(u"A3", Qt::CaseInsensitive) == 0)
            id = QPageSize::A3;
        else if (t.paper.compare(u"B5", Qt::CaseInsensitive) == 0)
            id = QPageSize::B5;
        else if (t.paper.compare(u"Letter", Qt::CaseInsensitive) == 0)
            id = QPageSize::Letter;
        else if (t.paper.compare(u"A4", Qt::CaseInsensitive) != 0) {
            err = QStringLiteral("未知的纸张“%1”").arg(t.paper);
            return std::nullopt;
        }
        size = QPageSize(id).size(QPageSize::Millimeter);
    }
    if (size.width() <= 0 || size.height() <= 0 || !withinReach(size.width()) || !withinReach(size.height())) {
        err = QStringLiteral("纸张大小无效");
        return std::nullopt;
    }
    // The sides are swapped only when they contradict the orientation. A4 with "landscape" turns
    // from 210 x 297 into 297 x 210; saved and loaded again, the width is already the larger side,
    // so the page is not turned back.
    const QString orientation = page.value(u"orientation").toString().toLower();
    if ((orientation == u"landscape" && size.width() < size.height())
        || (orientation == u"portrait" && size.width() > size.height()))
        size.transpose();
    t.pageSize = size;
    const QJsonObject m = page.value(u"margins").toObject();
    t.margins = QMarginsF(m.value(u"left").toDouble(10), m.value(u"top").toDouble(10),
                          m.value(u"right").toDouble(10), m.value(u"bottom").toDouble(10));
    // Must follow the swap, since the margins are compared with the final width and height. Some
    // printable area has to remain: on a 210 mm wide page, left 110 and right 100 add up to the
    // full width and are refused.
    if (!withinReach(t.margins.left()) || !withinReach(t.margins.top()) || !withinReach(t.margins.right())
        || !withinReach(t.margins.bottom()) || t.margins.left() + t.margins.right() >= size.width()
        || t.margins.top() + t.margins.bottom() >= size.height()) {
        err = QStringLiteral("页边距超出纸张");
        return std::nullopt;
    }
    // Has to be read before the bands, because readItem uses it as the base for the items' fonts.
    t.font = readFont(root.value(u"font"), FontSpec());

    for (const QJsonValue& pv : root.value(u"parameters").toArray()) {
        const QJsonObject po = pv.toObject();
        // Going through a variant lets the file give a number or a boolean as well as a string: 5
        // becomes "5".
        ReportParameter p{po.value(u"name").toString(), po.value(u"value").toVariant().toString()};
        if (p.name.isEmpty()) {
            err = QStringLiteral("参数缺少名称");
            return std::nullopt;
        }
        t.parameters << p;
    }

    for (const QJsonValue& bv : root.value(u"bands").toArray()) {
        const QJsonObject bo = bv.toObject();
        const QString typeName = bo.value(u"type").toString();
        const int type = lookup(kBandNames, typeName);
        if (type < 0) {
            err = QStringLiteral("未知的区域类型“%1”").arg(typeName);
            return std::nullopt;
        }
        ReportBand b;
        b.type = BandType(type);
        b.height = bo.value(u"height").toDouble();
        if (b.height < 0 || !withinReach(b.height)) {
            err = QStringLiteral("区域“%1”的高度无效").arg(typeName);
            return std::nullopt;
        }
        b.groupBy = bo.value(u"groupBy").toString();
        // Together with the next check this lets only group footers repeat. Both look at the bands
        // added so far, so they must run before this band is appended; band() would never reach a
        // second one of the same type.
        if (b.type != BandType::GroupFooter && b.type != BandType::Detail && t.band(b.type)) {
            err = QStringLiteral("区域“%1”重复").arg(typeName);
            return std::nullopt;
        }
        if (b.type == BandType::Detail && t.band(BandType::Detail)) {
            err = QStringLiteral("区域“%1”重复").arg(typeName);
            return std::nullopt;
        }
        for (const QJsonValue& iv : bo.value(u"items").toArray()) {
            ReportItem it;
            if (!readItem(iv.toObject(), t.font, &it, &err))
                return std::nullopt;
            // A parameter item names a parameter the template did not
            // declare: declare it, empty.
            if (it.type == ItemType::Parameter) {
                // Parameters listed in the file were read before the bands, so a declared value is
                // found here and not replaced by an empty one. When two items name the same
                // undeclared parameter, the first adds it and the second finds it.
                bool declared = false;
                for (const ReportParameter& p : t.parameters)
                    declared = declared || p.name == it.parameter;
                if (!declared)
                    t.parameters << ReportParameter{it.parameter, QString()};
            }
            b.items << it;
        }
        t.bands << b;
    }
    return t;
}

QByteArray ReportTemplate::toJson() const
{
    QJsonObject root;
    root.insert(u"format", kFormatTag);
    // The current version is written, not the one that was loaded, so saving an older template
    // raises its version.
    root.insert(u"version", currentVersion);
    root.insert(u"title", title);
    QJsonObject page;
    page.insert(u"paper", paper);
    // The size is written even for named papers, already turned to its orientation, and fromJson
    // prefers it to the name.
    page.insert(u"width", pageSize.width());
    page.insert(u"height", pageSize.height());
    page.insert(u"orientation", landscape() ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    QJsonObject m;
    m.insert(u"left", margins.left());
    m.insert(u"top", margins.top());
    m.insert(u"right", margins.right());
    m.insert(u"bottom", margins.bottom());
    page.insert(u"margins", m);
    root.insert(u"page", page);
    // A null base writes the font in full, as there is nothing in the file it could inherit from.
    root.insert(u"font", writeFont(font, nullptr));
    QJsonArray params;
    for (const ReportParameter& p : parameters) {
        QJsonObject po;
        po.insert(u"name", p.name);
        po.insert(u"value", p.value);
        params << po;
    }
    root.insert(u"parameters", params);
    QJsonArray bandArray;
    for (const ReportBand& b : bands) {
        QJsonObject bo;
        bo.insert(u"type", bandTypeName(b.type));
        bo.insert(u"height", b.height);
        // fromJson reads groupBy for any band, but it is kept on saving only for group footers.
        if (b.type == BandType::GroupFooter && !b.groupBy.isEmpty())
            bo.insert(u"groupBy", b.groupBy);
        QJsonArray items;
        for (const ReportItem& it : b.items)
            items << writeItem(it, font);
        bo.insert(u"items", items);
        bandArray << bo;
    }
    root.insert(u"bands", bandArray);
    // QJsonObject keeps its keys sorted, so the order of the inserts above does not affect the
    // text; bands, items and parameters are arrays and keep their order.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace orl::report
