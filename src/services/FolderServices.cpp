/*
 * Classifies paths, creates folder trees and fills placeholders in texts. Both create_Folder
 * functions end in MakeDirTree, which asks getPathType about each level before making it.
 * getPathType in turn builds its warning with ReplaceHolder, and still returns the type after
 * warning.
 */
#include "services/FolderServices.h"

#include "platform/db/FileRules.h"
#include "platform/prompt/Prompt.h"

#include <QDir>
#include <QFileInfo>

namespace orl {

namespace {

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

} // namespace

int getPathType(const QString& path, int kind, const QString& extraLine)
{
    if (kind > 3 || kind < 0)
        kind = 1;
    QString test = path;
    bool trailing = false;
    // The size test leaves a lone "/" whole, so the root is still recognised as a folder.
    if (test.size() > 1 && isSeparator(test.back())) {
        test.chop(1);
        trailing = true;
    }
    int type = 0;
    if (!test.isEmpty()) {
        const QFileInfo info(test);
        if (info.isDir() || info.isRoot())
            type = 2;
        else if (info.exists())
            type = trailing ? 0 : 1;
    }

    // Types and kinds share bits: 1 file, 2 folder, 3 both. Kind 3 with type 2 gives 2 and fits;
    // kind 1 with type 2 gives 0 and warns. Type 0 fits no kind except 0, which is never checked.
    if (kind != 0 && (kind & type) == 0) {
        const QString word = kind == 1 ? QStringLiteral("文件")
                           : kind == 2 ? QStringLiteral("文件夹")
                                       : QStringLiteral("文件或文件夹");
        // The path is joined on after the replacement, so a "|1" inside the path itself stays as
        // it is.
        QString text = path.isEmpty()
            ? ReplaceHolder(QStringLiteral("请指定|1。"), {QStringLiteral("|1"), word})
            : path + QStringLiteral("\r\n")
                  + ReplaceHolder(QStringLiteral("|1不存在或不是一个合法的|1名！"),
                                  {QStringLiteral("|1"), word});
        if (!extraLine.isEmpty())
            text += QStringLiteral("\r\n") + extraLine;
        prompt().message(text, programTitle(), Prompt::Exclamation, Prompt::Ok);
    }
    return type;
}

bool MakeDirTree(const QString& path)
{
    if (path.isEmpty())
        return false;
    QString normalised = path;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // split drops the empty part before a leading slash, so the slash is put back here; otherwise
    // "/a/b" would be created relative to the working directory. It is tried as "/a", then "/a/b".
    QString built = normalised.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    const QStringList parts = normalised.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Only separators were given: there is no level to create, and the root just has to be a
    // folder.
    if (parts.isEmpty())
        return getPathType(built) == 2;
    for (const QString& part : parts) {
        if (!built.isEmpty() && !built.endsWith(QLatin1Char('/')))
            built += QLatin1Char('/');
        built += part;
        // The default kind 0 keeps this silent. A plain file in the way is not type 2, so mkdir is
        // tried and fails.
        if (getPathType(built) == 2)
            continue;
        if (!QDir().mkdir(built))
            return false;
    }
    return true;
}

bool create_Folder_by_api(const QString& path)
{
    QString p = path;
    if (p.size() > 1 && isSeparator(p.back()))
        p.chop(1);
    return MakeDirTree(p);
}

bool create_Folder(const QString& path)
{
    return create_Folder_by_api(path);
}

QString ReplaceHolder(const QString& text, const QStringList& pairs)
{
    const qsizetype pairCount = pairs.size() / 2;
    QString out;
    qsizetype pos = 0;
    for (;;) {
        qsizetype best = -1;
        qsizetype bestPair = -1;
        for (qsizetype k = 0; k < pairCount; ++k) {
            const QString& holder = pairs.at(2 * k);
            // An empty placeholder would match at pos without moving it forward, and the outer
            // loop would never end.
            if (holder.isEmpty())
                continue;
            const qsizetype at = text.indexOf(holder, pos);
            // The strict comparison keeps the pair listed first on a tie: with "|1" before "|10",
            // the text "|10" becomes the value of "|1" followed by "0".
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                bestPair = k;
            }
        }
        if (best < 0)
            break;
        out += QStringView(text).mid(pos, best - pos);
        out += pairs.at(2 * bestPair + 1);
        pos = best + pairs.at(2 * bestPair).size();
    }
    out += QStringView(text).mid(pos);
    return out;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // A folder's own rights may forbid the temporary file beside the target;
    // write in place then (still truncating the old content).
    return replaceFileContents(path, bytes, error, true);
}

} // namespace orl
