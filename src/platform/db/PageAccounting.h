#pragma once
#include <QList>
#include <QStringList>

#include <optional>

namespace orl {

// The whole-file part of PRAGMA quick_check, read from the database file
// itself: every page from 2 to the page count belongs to exactly one b-tree
// (its pages and overflow chains, from page 1 and the given root pages), to
// the free list, or is the lock-byte page; the free list holds as many pages
// as the header says. The answer is the problems found, in the style of
// quick_check (empty when none), or nothing when the file is not one this
// reads: not a database, auto-vacuum (pointer-map pages), or a log beside
// it with content; the caller then lets PRAGMA quick_check decide. The file
// must not change while it is read.
std::optional<QStringList> pageAccountingProblems(const QString& file, const QList<quint32>& roots);

} // namespace orl
