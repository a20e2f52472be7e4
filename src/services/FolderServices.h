#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orl {

// Creates every missing level of a folder path (one trailing separator is
// dropped first). True when the whole path exists as a folder afterwards,
// false as soon as a level cannot be created (the levels made before it
// stay). "/" and "\" both separate levels.
bool create_Folder(const QString& path);
bool create_Folder_by_api(const QString& path);

// Rebuilds the path level by level and creates each level that is not a
// folder yet. True when every level exists or was created; false at the
// first level that cannot be created, and for the empty path.
bool MakeDirTree(const QString& path);

// What lies at path: 0 nothing (or a file named with a trailing separator),
// 1 a file, 2 a folder. kind says what the caller expects (0 anything, no
// message; 1 a file; 2 a folder; 3 either; above 3 counts as 1): when the
// type does not fit it, a warning names the path and the kind ("文件",
// "文件夹", "文件或文件夹"), followed by extraLine when not empty.
int getPathType(const QString& path, int kind = 0, const QString& extraLine = QString());

// Replaces placeholders in text. pairs holds placeholder, value, placeholder,
// value, ... The text is scanned once from left to right and each occurrence
// of a placeholder is replaced by its value (the earliest match wins; on the
// same position the pair listed first). Replaced values are not scanned
// again, so a value may hold its own placeholder. Empty placeholders and a
// trailing placeholder without a value are ignored.
QString ReplaceHolder(const QString& text, const QStringList& pairs);

// Writes bytes to a file, replacing it whole (nothing of a longer earlier
// content remains) and durably (replaceFileContents in FileRules.h); on
// failure the earlier file is untouched and *error says why.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace orl
