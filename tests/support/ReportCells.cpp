/*
 * Judges a laid report in two ways: by font metrics on the placed items, and by the dark pixel
 * columns of a rendered PDF cell. notWhole walks the items and sets drawnWidth against roomOf;
 * inkOf for a PDF has pdftoppm draw one rectangle and hands the picture to inkOf for images.
 * Callers give and get lengths in mm, and dpi / 25.4 turns them into dots inside. Nothing is kept
 * between calls but the one-pixel image that gives the metrics their resolution.
 */
#include "ReportCells.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace orl::test {

using report::ItemType;
using report::PlacedItem;

double drawnWidth(const PlacedItem& item)
{
    constexpr int dpi = 600;
    // Font metrics take their resolution from a device, so this pixel stands for the page: 600 /
    // 0.0254 gives 23622 dots per metre. Without it the widths would follow the screen's
    // resolution.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        return image;
    }();
    QFont font(item.font.family);
    // Qt refuses a point size of zero or less, so such an item is measured at 10 pt.
    font.setPointSizeF(item.font.size > 0 ? item.font.size : 10);
    font.setBold(item.font.bold);
    font.setItalic(item.font.italic);
    font.setUnderline(item.font.underline);
    const QFontMetricsF fm(font, &device);
    const double k = dpi / 25.4;
    // Words wrap at the room's width and the height is as good as unlimited, so the result passes
    // the room when a single word is too wide for it.
    if (item.wrap)
        return fm.boundingRect(QRectF(0, 0, roomOf(item) * k, 1e9), Qt::TextWordWrap, item.text).width() / k;
    double w = 0;
    for (const QString& line : item.text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w / k;
}

double roomOf(const PlacedItem& item)
{
    return item.rect.width() - 2 * item.padding;
}

QString notWhole(const report::LaidReport& laid, const QStringList& figures)
{
    QStringList out;
    for (int p = 0; p < laid.pages.size(); ++p) {
        for (const PlacedItem& it : laid.pages[p].items) {
            if (it.text.isEmpty() || it.type == ItemType::Picture || it.type == ItemType::Line
                || it.type == ItemType::Box)
                continue;
            const double w = drawnWidth(it), room = roomOf(it);
            // A text that fills its room exactly counts as whole.
            if (w <= room)
                continue;
            const QString where = QStringLiteral("page %1, %2 \"%3\" at %4 pt: %5 mm in %6 mm")
                                      .arg(p + 1)
                                      .arg(it.name, it.text)
                                      .arg(it.font.size)
                                      .arg(w, 0, 'f', 2)
                                      .arg(room, 0, 'f', 2);
            // A figure is reported whatever its alignment, since a lost digit at either end
            // changes its value. Other text laid from the left loses its end at most and is let
            // pass.
            if (figures.contains(it.name))
                out << QStringLiteral("figure cut, ") + where;
            else if (!(it.align & Qt::AlignLeft))
                out << QStringLiteral("start cut, ") + where;
        }
    }
    return out.join(QLatin1Char('\n'));
}

bool havePdfToPpm()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

std::optional<Ink> inkOf(const QString& pdf, int page, const QRectF& mm, int dpi)
{
    QTemporaryDir dir;
    const double k = dpi / 25.4;
    // At 600 dpi an x of 10 mm becomes pixel 236 (236.2 rounded).
    const QRect px(qRound(mm.x() * k), qRound(mm.y() * k), qRound(mm.width() * k), qRound(mm.height() * k));
    // With -singlefile pdftoppm adds just ".png" to this prefix and no page number, which is the
    // name read back below.
    const QString prefix = dir.filePath(QStringLiteral("cell"));
    QProcess proc;
    proc.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), QStringLiteral("-x"), QString::number(px.x()),
                QStringLiteral("-y"), QString::number(px.y()), QStringLiteral("-W"), QString::number(px.width()),
                QStringLiteral("-H"), QString::number(px.height()), pdf, prefix});
    // waitForFinished is also false when the program could not be started, so a missing pdftoppm
    // ends here too.
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0)
        return std::nullopt;
    const QImage image(prefix + QStringLiteral(".png"));
    if (image.isNull())
        return std::nullopt;
    return inkOf(image);
}

// Scans column by column. Columns blank, dark, dark, blank, dark give first 1, last 4 and runs 2;
// a blank picture keeps first and last at -1.
Ink inkOf(const QImage& image)
{
    Ink ink;
    ink.width = image.width();
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        bool inked = false;
        // One pixel darker than mid-grey makes the column inked, so the pale edge of a smoothed
        // glyph does not join it to its neighbour.
        for (int y = 0; y < image.height() && !inked; ++y)
            inked = qGray(image.pixel(x, y)) < 128;
        if (inked) {
            if (ink.first < 0)
                ink.first = x;
            ink.last = x;
            if (!inRun)
                ++ink.runs;
        }
        inRun = inked;
    }
    return ink;
}

} // namespace orl::test
