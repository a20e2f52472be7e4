/*
 * Turns the text of the format list page into rows, and an address from such a row into a name to
 * save under. The parser first looks for the column title, then cuts out the list, splits it into
 * rows and reads three tagged fields from each. It works on text already fetched and reports
 * trouble through the status, next to the rows read so far.
 */
#include "notes/FormatListPage.h"

#include "notes/FormatStore.h"
#include "services/TextServices.h"

#include <QUrl>

namespace orl {

FormatListPage parseFormatListPage(const QString& text)
{
    FormatListPage page;
    if (!text.contains(QStringLiteral("格式名称")))
        return page;
    // Set before the checks so that each early return below reports Broken; only the last
    // assignment can make it Complete.
    page.status = FormatListPage::Broken;
    const QString begin = QStringLiteral("总开始");
    if (!text.contains(begin))
        return page;
    bool ok = false;
    QString list = getMidStr(text, begin, QStringLiteral("总结束"), &ok);
    // Without its end (a page cut at 20,000 bytes) the complete rows that
    // did arrive are still listed, and the list counts as broken.
    const bool cut = !ok;
    // getMidStr found no end mark, so the list is taken from behind the begin mark to the end of
    // the text.
    if (cut)
        list = text.mid(text.indexOf(begin) + begin.size());
    QStringList pieces = list.split(QStringLiteral("行结束"));
    // split gives at least one piece, so there is one to remove. "A行结束B行结束" splits into "A", "B"
    // and an empty piece, which goes.
    pieces.removeLast();   // what follows the last row end (or a row without its end)
    // The order matches the members of FormatListRow, which is filled by position below.
    static const char* const tags[] = {"序号", "格式名称", "下载路径"};
    for (const QString& piece : pieces) {
        QString fields[3];
        for (int i = 0; i < 3; ++i) {
            const QString tag = QString::fromUtf8(tags[i]);
            fields[i] = getMidStr(piece, QLatin1Char('[') + tag + QLatin1Char(']'),
                                  QStringLiteral("[/") + tag + QLatin1Char(']'), &ok);
            if (!ok)
                return page;
        }
        page.rows.append(FormatListRow{fields[0], fields[1], fields[2]});
    }
    page.status = cut ? FormatListPage::Broken : FormatListPage::Complete;
    return page;
}

QString get_url_file_name(const QString& address)
{
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QString();
    // Decoding comes before the cut, so "/a/b%20c.x" gives "b c.x" and then the name "b c".
    const QString path = url.path(QUrl::FullyDecoded);
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0)
        name.truncate(dot);
    // isSafeFormatName judges a trimmed copy, so the second test is needed to refuse a name with
    // blanks at its ends.
    return isSafeFormatName(name) && name == name.trimmed() ? name : QString();
}

} // namespace orl
