#pragma once
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace orl::report {

// A report template: page, default font, declared parameters and bands of
// named items. All lengths are millimetres. Item positions are relative to
// the top-left corner of their band; a band spans the page width between the
// left and right margins.
//
// File format (JSON, UTF-8), version 1:
// {
//   "format": "orlesknote-report", "version": 1, "title": "送货单",
//   "page": { "paper": "A4" | "A5" | "custom", "width": 241, "height": 140,
//             "orientation": "portrait" | "landscape",
//             "margins": { "left": 8, "top": 6, "right": 8, "bottom": 6 } },
//   "font": { "family": "WenQuanYi Micro Hei", "size": 10, "bold": false,
//             "italic": false, "underline": false, "color": "#000000" },
//   "parameters": [ { "name": "公司名称", "value": "" } ],
//   "bands": [ { "type": "title" | "pageHeader" | "columnHeader" | "detail" |
//                        "groupFooter" | "pageFooter" | "reportFooter",
//                "height": 20, "groupBy": "送货单号",   // groupFooter only
//                "items": [ ... ] } ]
// }
// Item members: "type" (text, parameter, field, summary, capitals, picture,
// line, box), "name", "x", "y", "w", "h", "visible", "font" (members override
// the report font), "align" (left, center, right), "valign" (top, middle,
// bottom), "wrap", "padding", "border" ("all", "none" or side names such as
// "left bottom"), "borderWidth", and by type:
//   text:      "text"; the tokens [页号], [总页数] and [行号] are replaced
//   parameter: "parameter" (name of a declared parameter), "format"
//   field:     "field" (column of the detail rows), "format"
//   summary:   "field", "function" (sum, count), "scope" (group, page,
//              report), "format"
//   capitals:  "source" (name of a summary item or of a parameter)
//   picture:   "file" (optional), "keepAspect" (default true)
//   line:      from (x, y) to (x + w, y + h); "lineWidth"
//   box:       the rectangle's outline; "lineWidth"
// Formats are the system's number format texts ("#0.00", ...).

enum class BandType { Title, PageHeader, ColumnHeader, Detail, GroupFooter, PageFooter, ReportFooter };
enum class ItemType { Text, Parameter, Field, Summary, Capitals, Picture, Line, Box };
enum class SummaryFunction { Sum, Count };
enum class SummaryScope { Group, Page, Report };

struct FontSpec {
    QString family = QStringLiteral("WenQuanYi Micro Hei");
    double size = 10.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    bool operator==(const FontSpec&) const = default;
};

struct ReportItem {
    QString name;
    ItemType type = ItemType::Text;
    QRectF rect;                 // mm, relative to the band
    bool visible = true;
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    double padding = 0.8;        // mm between border and text
    bool borderLeft = false, borderTop = false, borderRight = false, borderBottom = false;
    double borderWidth = 0.2;    // mm
    double lineWidth = 0.3;      // mm, line and box
    QString text;                // text
    QString parameter;           // parameter
    QString field;               // field, summary
    QString format;              // field, summary, parameter
    bool formatAtLeast = false;  // the format's decimals are a minimum (formatAtLeast)
    SummaryFunction function = SummaryFunction::Sum;
    SummaryScope scope = SummaryScope::Group;
    QString source;              // capitals
    QString file;                // picture
    bool keepAspect = true;      // picture
};

struct ReportBand {
    BandType type = BandType::Detail;
    double height = 0;           // mm
    QString groupBy;             // groupFooter
    QList<ReportItem> items;
};

struct ReportParameter {
    QString name;
    QString value;
};

struct ReportTemplate {
    static constexpr int currentVersion = 1;

    int version = currentVersion;
    QString title;
    QString paper = QStringLiteral("A4");
    QSizeF pageSize{210, 297};   // mm, as the sheet is read (after orientation)
    QMarginsF margins{10, 10, 10, 10};
    FontSpec font;
    QList<ReportParameter> parameters;
    QList<ReportBand> bands;

    bool landscape() const { return pageSize.width() > pageSize.height(); }
    double contentWidth() const { return pageSize.width() - margins.left() - margins.right(); }
    // The first band of a type, or nullptr.
    const ReportBand* band(BandType type) const;
    // Group footers, outermost group first.
    QList<const ReportBand*> groupFooters() const;

    // Parses a template; on failure returns nullopt and a Chinese reason.
    static std::optional<ReportTemplate> fromJson(const QByteArray& json, QString* error = nullptr);
    QByteArray toJson() const;
};

QString bandTypeName(BandType t);
QString itemTypeName(ItemType t);

} // namespace orl::report
