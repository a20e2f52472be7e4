#include "platform/db/PageAccounting.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orl {

namespace {
constexpr int maxProblems = 100; // quick_check stops there too
constexpr quint16 maxDepth = 64;
constexpr quint64 lockByteOffset = 0x40000000; // the page holding it is never written

quint32 get2(const uchar* p)
{
    return (quint32(p[0]) << 8) | p[1];
}

quint32 get4(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

// The bytes a varint at p takes, 0 when it runs past end.
int getVarint(const uchar* p, const uchar* end, quint64* value)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i) {
        if (p + i >= end)
            return 0;
        v = (v << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            *value = v;
            return i + 1;
        }
    }
    if (p + 8 >= end)
        return 0;
    *value = (v << 8) | p[8];
    return 9;
}

// Where a reference was found: a b-tree's page and cell, or the free list
// (tree 0). Made into text only for a problem.
struct Where {
    quint32 tree = 0;
    quint32 page = 0;
    int cell = -1;
};

// What a b-tree page points to: a child page, or the first page of a cell's
// overflow chain and how many pages the chain must have.
struct Ref {
    quint32 page;
    int cell; // -1: the right-most child
    quint64 overflowPages;
};

// The file is read once, in large pieces (through a memory map each page
// costs a fault and a TLB miss, several times the copy), keeping of each
// page only what the accounting needs: its first four bytes (the
// next page of an overflow chain or free-list trunk), and of a b-tree page
// its type, what it points to and what is wrong with its layout. Every page
// is read this way, also one that turns out to be free: what it holds
// counts only when a tree reaches it.
class Accounting {
public:
    Accounting(int fd, quint32 pageSize, quint32 usable, quint32 pageCount)
        : fd_(fd), pageSize_(pageSize), usable_(usable), pageCount_(pageCount), used_(size_t(pageCount) + 1, 0),
          head_(size_t(pageCount) + 1, 0), type_(size_t(pageCount) + 1, 0), refStart_(size_t(pageCount) + 2, 0)
    {
        const quint64 lockPage = lockByteOffset / pageSize + 1;
        if (lockPage <= pageCount)
            used_[lockPage] = 1;
    }

    bool readPages();
    void freeList(quint32 trunk, quint32 expected);
    void tree(quint32 root);
    void unusedPages();
    void problem(const QString& text)
    {
        if (found_++ < maxProblems)
            problems_ << text;
    }
    QStringList problems() const { return problems_; }

private:
    bool full() const { return found_ >= maxProblems; }
    void problem(const Where& w, const QString& text);
    bool ref(quint32 n, const Where& w);
    struct Fault {
        quint32 page;
        int cell;
        QString text;
    };
    // What one part of the file holds, read on a thread of its own.
    struct Part {
        std::vector<Ref> refs;
        std::vector<Fault> faults;
        void fault(quint32 page, int cell, const QString& text)
        {
            if (faults.size() < 10000) // junk on free pages need not all be kept
                faults.push_back({page, cell, text});
        }
    };
    bool readPart(quint32 from, quint32 to, Part& part);
    void scanTreePage(quint32 n, const uchar* base, Part& part);
    void overflowChain(quint32 first, quint64 expected, const Where& w);
    quint64 localPayload(quint64 payload, bool tableLeaf) const;

    const int fd_;
    const quint32 pageSize_;
    const quint32 usable_;
    const quint32 pageCount_;
    const quint64 tableLeafMost_ = quint64(usable_) - 35;
    const quint64 indexMost_ = (quint64(usable_) - 12) * 64 / 255 - 23;
    std::vector<uint8_t> used_;
    std::vector<quint32> head_;
    std::vector<uint8_t> type_;
    std::vector<quint32> refStart_; // page n's refs: refs_[refStart_[n] .. refStart_[n + 1])
    std::vector<Ref> refs_;
    std::vector<Fault> faults_; // in page order
    QStringList problems_;
    int found_ = 0;
};

// Two parts of the file read at once: the copy out of the page cache, not
// the parsing, takes most of the time.
bool Accounting::readPages()
{
    const quint32 half = pageCount_ / 2;
    Part first, second;
    bool secondRead = false;
    std::thread reading;
    auto readSecond = [&] {
        try {
            secondRead = readPart(half + 1, pageCount_, second);
        } catch (const std::bad_alloc&) {
            // secondRead stays false: the caller falls back to quick_check.
        }
    };
    try {
        reading = std::thread(readSecond);
    } catch (const std::system_error&) {
        readSecond();
    }
    bool firstRead = false;
    try {
        firstRead = readPart(1, half, first);
    } catch (const std::bad_alloc&) {
        // firstRead stays false: the caller falls back to quick_check.
    }
    if (reading.joinable())
        reading.join();
    if (!firstRead || !secondRead)
        return false;
    const quint32 shift = quint32(first.refs.size());
    for (quint64 n = quint64(half) + 1; n <= pageCount_; ++n)
        refStart_[n] += shift;
    refs_ = std::move(first.refs);
    refs_.insert(refs_.end(), second.refs.begin(), second.refs.end());
    refStart_[size_t(pageCount_) + 1] = quint32(refs_.size());
    faults_ = std::move(first.faults);
    faults_.insert(faults_.end(), second.faults.begin(), second.faults.end());
    return true;
}

// Reads pages from .. to; page n's refs start at refStart_[n] in part.refs.
bool Accounting::readPart(quint32 from, quint32 to, Part& part)
{
    const quint64 chunkPages = std::max<quint64>(1, (1u << 18) / pageSize_);
    std::vector<uchar> buf(size_t(chunkPages * pageSize_));
    for (quint64 first = from; first <= to; first += chunkPages) {
        const quint64 pages = std::min<quint64>(chunkPages, to - first + 1);
        const quint64 want = pages * pageSize_;
        quint64 got = 0;
        while (got < want) {
            const ssize_t n = ::pread(fd_, buf.data() + got, want - got, off_t((first - 1) * pageSize_ + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += quint64(n);
        }
        for (quint64 i = 0; i < pages; ++i) {
            const quint32 n = quint32(first + i);
            const uchar* base = buf.data() + i * pageSize_;
            head_[n] = get4(base);
            refStart_[n] = quint32(part.refs.size());
            scanTreePage(n, base, part);
        }
    }
    return true;
}

void Accounting::scanTreePage(quint32 n, const uchar* base, Part& part)
{
    const quint32 hdr = n == 1 ? 100 : 0;
    const uchar type = base[hdr];
    type_[n] = type;
    if (type != 2 && type != 5 && type != 10 && type != 13)
        return;
    const bool interior = type == 2 || type == 5;
    const quint32 cellStart = hdr + (interior ? 12 : 8);
    const quint32 cells = get2(base + hdr + 3);
    const quint32 cellsEnd = cellStart + 2 * cells;
    if (cellsEnd > usable_) {
        part.fault(n, -1, QStringLiteral("too many cells (%1)").arg(cells));
        return;
    }
    if (interior)
        part.refs.push_back({get4(base + hdr + 8), -1, 0});
    const uchar* end = base + usable_;
    for (quint32 i = 0; i < cells; ++i) {
        const int c = int(i);
        const quint32 offset = get2(base + cellStart + 2 * i);
        if (offset < cellsEnd || offset + (interior ? 4 : 1) > usable_) {
            part.fault(n, c, QStringLiteral("offset %1 out of range").arg(offset));
            continue;
        }
        const uchar* cell = base + offset;
        if (interior) {
            part.refs.push_back({get4(cell), c, 0});
            cell += 4;
        }
        if (type == 5)
            continue; // a rowid only
        quint64 payload = 0;
        int used = getVarint(cell, end, &payload);
        if (used > 0 && payload <= (type == 13 ? tableLeafMost_ : indexMost_))
            continue; // all on the page (the per-table check reads the rest)
        cell += used;
        if (used > 0 && type == 13) {
            quint64 rowid = 0;
            used = getVarint(cell, end, &rowid);
            cell += used;
        }
        const quint64 local = used > 0 ? localPayload(payload, type == 13) : 0;
        const quint64 room = quint64(end - cell);
        if (used == 0 || local > room || (payload > local && room - local < 4)) {
            part.fault(n, c, QStringLiteral("extends off end of page"));
            continue;
        }
        if (payload > local)
            part.refs.push_back({get4(cell + local), c, (payload - local + usable_ - 5) / (usable_ - 4)});
    }
}

void Accounting::problem(const Where& w, const QString& text)
{
    if (w.tree == 0)
        problem(QStringLiteral("Freelist: ") + text);
    else if (w.cell < 0)
        problem(QStringLiteral("Tree %1 page %2: ").arg(w.tree).arg(w.page) + text);
    else
        problem(QStringLiteral("Tree %1 page %2 cell %3: ").arg(w.tree).arg(w.page).arg(w.cell) + text);
}

bool Accounting::ref(quint32 n, const Where& w)
{
    if (n == 0 || n > pageCount_) {
        problem(w, QStringLiteral("invalid page number %1").arg(n));
        return false;
    }
    if (used_[n]) {
        problem(w, QStringLiteral("2nd reference to page %1").arg(n));
        return false;
    }
    used_[n] = 1;
    return true;
}

void Accounting::freeList(quint32 trunk, quint32 expected)
{
    const Where w;
    const int before = found_;
    quint64 count = 0;
    std::vector<uchar> page(pageSize_);
    for (quint32 p = trunk; p != 0 && !full(); p = head_[p]) {
        if (!ref(p, w))
            break;
        ++count;
        if (::pread(fd_, page.data(), pageSize_, off_t(quint64(p - 1) * pageSize_)) != ssize_t(pageSize_)) {
            problem(w, QStringLiteral("failed to read page %1").arg(p));
            return;
        }
        const quint32 leaves = get4(page.data() + 4);
        if (leaves > usable_ / 4 - 2) {
            problem(w, QStringLiteral("leaf count too big on page %1").arg(p));
            continue;
        }
        for (quint32 i = 0; i < leaves; ++i)
            ref(get4(page.data() + 8 + 4 * i), w);
        count += leaves;
    }
    if (count != expected && found_ == before)
        problem(w, QStringLiteral("size is %1 but should be %2").arg(count).arg(expected));
}

void Accounting::overflowChain(quint32 first, quint64 expected, const Where& w)
{
    const int before = found_;
    quint64 count = 0;
    for (quint32 p = first; p != 0; p = head_[p]) {
        if (!ref(p, w))
            break;
        ++count;
    }
    if (count != expected && found_ == before)
        problem(w, QStringLiteral("overflow list length is %1 but should be %2").arg(count).arg(expected));
}

// The bytes of a cell's payload kept on its page, the rest going to overflow
// pages (the file format's rule).
quint64 Accounting::localPayload(quint64 payload, bool tableLeaf) const
{
    const quint64 u = usable_;
    const quint64 most = tableLeaf ? tableLeafMost_ : indexMost_;
    if (payload <= most)
        return payload;
    const quint64 least = (u - 12) * 32 / 255 - 23;
    const quint64 k = least + (payload - least) % (u - 4);
    return k <= most ? k : least;
}

void Accounting::tree(quint32 root)
{
    if (!ref(root, Where{root, root}))
        return;
    struct Frame {
        quint32 page;
        quint16 depth;
    };
    std::vector<Frame> stack{{root, 0}};
    bool indexTree = false;
    while (!stack.empty() && !full()) {
        const Frame f = stack.back();
        stack.pop_back();
        Where w{root, f.page};
        const uchar type = type_[f.page];
        if (type != 2 && type != 5 && type != 10 && type != 13) {
            problem(w, QStringLiteral("invalid page type %1").arg(type));
            continue;
        }
        const bool index = type == 2 || type == 10;
        if (f.page == root)
            indexTree = index;
        else if (index != indexTree) {
            problem(w, QStringLiteral("%1 page in %2 tree").arg(index ? QStringLiteral("index") : QStringLiteral("table"),
                                                                 indexTree ? QStringLiteral("an index") : QStringLiteral("a table")));
            continue;
        }
        auto fault = std::lower_bound(faults_.begin(), faults_.end(), f.page,
                                      [](const Fault& a, quint32 page) { return a.page < page; });
        for (; fault != faults_.end() && fault->page == f.page; ++fault) {
            w.cell = fault->cell;
            problem(w, fault->text);
        }
        const bool interior = type == 2 || type == 5;
        if (interior && f.depth >= maxDepth) {
            w.cell = -1;
            problem(w, QStringLiteral("depth over %1").arg(maxDepth));
            continue;
        }
        for (quint32 i = refStart_[f.page]; i < refStart_[f.page + 1]; ++i) {
            const Ref& r = refs_[i];
            w.cell = r.cell;
            if (r.overflowPages > 0)
                overflowChain(r.page, r.overflowPages, w);
            else if (ref(r.page, w))
                stack.push_back({r.page, quint16(f.depth + 1)});
        }
    }
}

void Accounting::unusedPages()
{
    for (quint32 p = 1; p <= pageCount_ && !full(); ++p) {
        if (!used_[p])
            problem(QStringLiteral("Page %1: never used").arg(p));
    }
}
} // namespace

std::optional<QStringList> pageAccountingProblems(const QString& file, const QList<quint32>& roots)
{
    // Committed pages in a log are part of the database but not of the file.
    if (QFileInfo(file + QStringLiteral("-wal")).size() > 0)
        return std::nullopt;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    uchar h[100];
    if (::fstat(fd, &st) != 0 || ::pread(fd, h, sizeof h, 0) != ssize_t(sizeof h)
        || std::memcmp(h, "SQLite format 3", 16) != 0)
        return std::nullopt;
    const quint32 pageSize = get2(h + 16) == 1 ? 65536 : get2(h + 16);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || quint64(st.st_size) < pageSize)
        return std::nullopt;
    const quint32 usable = pageSize - h[20];
    if (usable < 480)
        return std::nullopt;
    if (get4(h + 52) != 0) // auto-vacuum: pointer-map pages
        return std::nullopt;

    const quint64 filePages = quint64(st.st_size) / pageSize;
    quint64 pageCount = get4(h + 28);
    if (pageCount == 0 || get4(h + 24) != get4(h + 92))
        pageCount = filePages;
    QString beyond;
    if (pageCount > filePages) {
        beyond = QStringLiteral("Page count %1 is beyond the file's %2 pages").arg(pageCount).arg(filePages);
        pageCount = filePages;
    }
    if (pageCount > 0x7fffffffu)
        return std::nullopt;

    try {
        Accounting a(fd, pageSize, usable, quint32(pageCount));
        if (!a.readPages())
            return std::nullopt;
        if (!beyond.isEmpty())
            a.problem(beyond);
        a.freeList(get4(h + 32), get4(h + 36));
        a.tree(1);
        for (quint32 root : roots)
            a.tree(root);
        a.unusedPages();
        return a.problems();
    } catch (const std::bad_alloc&) { // SQLite's own check decides then
        return std::nullopt;
    }
}

} // namespace orl
