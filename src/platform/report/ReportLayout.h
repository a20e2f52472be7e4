#pragma once
#include "platform/report/ReportTemplate.h"

#include <QHash>
#include <QSet>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QPainter;

namespace orl::report {

// One item placed on a page: its rectangle in millimetres from the sheet's
// top-left corner and, for the text kinds, the finished text.
struct PlacedItem {
    QString name;
    ItemType type = ItemType::Text;
    BandType band = BandType::Detail;
    QRectF rect;
    QString text;
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    // A figure (a number shown by a format, a sum, an amount in capitals) is
    // laid out whole: font and alignment as fitted to the cell.
    bool figure = false;
    double padding = 0;
    bool borderLeft = false, borderTop = false, borderRight = false, borderBottom = false;
    double borderWidth = 0.2;
    double lineWidth = 0.3;
    QImage image;       // picture
    bool keepAspect = true;
};

struct LaidPage {
    QList<PlacedItem> items;

    // Placed items of that name, in placing order.
    QList<const PlacedItem*> itemsNamed(const QString& name) const;
    const PlacedItem* item(const QString& name) const;
    // Texts of the text kinds, in placing order.
    QStringList texts() const;
};

struct LaidReport {
    QString title;
    QSizeF pageSize;    // mm
    QList<LaidPage> pages;
    // What the layout left out and the user is to be told (a picture file
    // named by the template that was not read), each once.
    QStringList notices;

    int pageCount() const { return int(pages.size()); }
};

// What the layout needs besides the template: values set by the caller.
struct LayoutData {
    ReportTemplate tpl;                       // with parameter values and visibility applied
    QHash<QString, QString> fieldFormats;     // column -> display format
    QSet<QString> atLeastFields;              // columns whose format's decimals are a minimum
    QHash<QString, QImage> pictures;          // picture item name -> image
    QList<QVariantMap> rows;                  // detail rows
};

// How a text stands in its cell, decided once for every output: a figure
// wider than the cell's inner width (the cell less its padding) is drawn
// smaller, its font reduced in steps of kFitStep points until it fits, down
// to kSmallestFigure points; any other text too wide for its cell, and a
// figure even the smallest size does not fit, is laid from the cell's left
// edge so that its start stays visible. Widths are measured at a printer's
// resolution and must leave a small share of the cell free (kFitShare),
// which absorbs the rounding of a coarser device's font sizes.
constexpr double kFitStep = 0.25;
constexpr double kSmallestFigure = 0.5;
constexpr double kFitShare = 0.98;
void fitToCell(PlacedItem& item);

// Lays the report out into pages. Bands are stacked from the top margin:
// on the first page the title, then on every page the page header and, while
// detail rows or group footers follow, the column header; detail rows follow
// with a group footer after the last row of each group; the report footer
// after all rows; the page footer sits at the bottom of every page. Every
// text is fitted to its cell (fitToCell) once its text is final.
LaidReport layOut(const LayoutData& data);

// Paints one laid page. dotsPerMm is the device's resolution.
void paintPage(QPainter& painter, const LaidPage& page, double dotsPerMmX, double dotsPerMmY);

// The picture in a file, read by content (the logo file has no extension);
// a null image when the file is not a readable picture. The same file content
// gives the same image, which a PDF document then holds only once.
QImage imageFromFile(const QString& path);

// A picture file named by a template ("file" of a picture item) is read only
// when it is a regular file of at most this size: a template may come from
// anywhere and name /dev/zero or a huge file.
constexpr qint64 kMaxTemplatePictureBytes = 8 * 1024 * 1024;

// The picture a template names, or a null image. When the file is not read
// because of its kind or size, *notice (if given) says so for the user.
QImage templatePicture(const QString& path, QString* notice = nullptr);

// A value read as a number: numbers as they are, texts by their leading number
// ("12.5kg" -> 12.5). ok is false for null, empty and non-numeric values.
double toNumber(const QVariant& value, bool* ok = nullptr);

} // namespace orl::report
