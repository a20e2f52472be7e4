#include "platform/net/Downloader.h"

#include "platform/db/FileRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

namespace orl {

namespace {
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A write into the download's temporary file that failed: a full disk is
// said as every other full disk of the program is, in its own words.
bool writeFailedForRoom(const QString& target, const QString& reason)
{
    return isDiskFull(reason, QFileInfo(target).absolutePath());
}

QString writeFailureText(const QString& target, const QString& reason)
{
    if (writeFailedForRoom(target, reason))
        return diskFullMessage(QFileInfo(target).absolutePath());
    return QStringLiteral("写入文件“%1”失败：%2").arg(native(target), reason);
}

// The temporary file of a download sits beside its target under this name.
QString tempPattern(const QFileInfo& target, const QString& unique)
{
    return QStringLiteral(".%1.%2.part").arg(target.fileName(), unique);
}

// Temporary files of downloads running in this process: not leftovers.
// Downloads run on the GUI thread only.
QSet<QString>& liveTemps()
{
    static auto* set = new QSet<QString>;
    return *set;
}

void setLive(const QString& file, bool live)
{
    if (live)
        liveTemps().insert(file);
    else
        liveTemps().remove(file);
}

// ELF identification, type and machine: the first 20 bytes.
QByteArray elfHead(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(20) : QByteArray();
}

// Reads unsigned fields of an ELF file in its own byte order and class.
struct ElfReader {
    bool big = false;
    bool wide = false;   // ELFCLASS64

    quint64 at(const QByteArray& b, qint64 offset, int bytes) const
    {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i) {
            const quint64 byte = uchar(b[offset + i]);
            v |= byte << (8 * (big ? bytes - 1 - i : i));
        }
        return v;
    }
    // An address-sized field (Elf32_Off / Elf64_Off, _Addr, _Xword).
    quint64 word(const QByteArray& b, qint64 offset) const { return at(b, offset, wide ? 8 : 4); }
};

// True when count entries of entry bytes from offset lie inside size bytes,
// without the sum or product overflowing whatever the headers claim.
bool tableInside(quint64 offset, quint64 count, quint64 entry, quint64 size)
{
    if (offset > size)
        return false;
    return entry == 0 || count <= (size - offset) / entry;
}

bool partInside(quint64 offset, quint64 length, quint64 size)
{
    return offset <= size && length <= size - offset;
}
} // namespace

Downloader::Failure Downloader::programFault(const QString& file, QString* why)
{
    auto refuse = [&](Failure f, const QString& text) {
        if (why)
            *why = text;
        return f;
    };
    const QString notWhole = QStringLiteral("下载的程序不完整：%1超出了文件的末尾（文件只有%2字节）。");
    const QByteArray head = elfHead(file);
    const QByteArray own = elfHead(QStringLiteral("/proc/self/exe"));
    if (head.size() < 20 || !head.startsWith("\x7f" "ELF"))
        return refuse(WrongKind, QStringLiteral("下载的文件不是程序。"));
    // e_type in the file's byte order: an executable (2) or a position
    // independent one (3), not an object file or a core dump.
    const quint16 t = head[5] == 2 ? quint16(uchar(head[16]) << 8 | uchar(head[17]))
                                   : quint16(uchar(head[16]) | uchar(head[17]) << 8);
    // Same class (32/64 bit), byte order and machine as this program.
    if (own.size() < 20 || head[4] != own[4] || head[5] != own[5] || head.mid(18, 2) != own.mid(18, 2)
        || (t != 2 && t != 3))
        return refuse(WrongKind, QStringLiteral("下载的程序不能在这台电脑上运行。"));

    // The structure: every part the headers place in the file lies inside it.
    QFile f(file);
    auto unreadable = [&] { return refuse(FileError, QStringLiteral("下载的程序无法读取：%1").arg(f.errorString())); };
    if (!f.open(QIODevice::ReadOnly))
        return unreadable();
    const quint64 size = quint64(f.size());
    const ElfReader elf{head[5] == 2, head[4] == 2};
    const qint64 headerSize = elf.wide ? 64 : 52;
    const QByteArray h = f.read(headerSize);
    if (h.size() < headerSize)
        return refuse(Incomplete, notWhole.arg(QStringLiteral("程序的文件头"), QString::number(size)));
    const int o = elf.wide ? 0x20 : 0x1c;   // e_phoff; the fields after it follow in this order
    const quint64 phoff = elf.word(h, o);
    const quint64 shoff = elf.word(h, o + (elf.wide ? 8 : 4));
    const int rest = o + (elf.wide ? 16 : 8) + 4 + 2;   // past e_flags and e_ehsize
    const quint64 phentsize = elf.at(h, rest, 2);
    quint64 phnum = elf.at(h, rest + 2, 2);
    const quint64 shentsize = elf.at(h, rest + 4, 2);
    quint64 shnum = elf.at(h, rest + 6, 2);
    const quint64 phEntry = elf.wide ? 56 : 32;
    const quint64 shEntry = elf.wide ? 64 : 40;
    const QString broken = QStringLiteral("下载的程序结构有误，不能运行。");

    // With very many sections or segments the first section header holds
    // the real counts.
    const QString sectionTable = QStringLiteral("节区头表");
    if (shoff != 0 && (shnum == 0 || phnum == 0xffff)) {
        if (shentsize < shEntry)
            return refuse(WrongKind, broken);
        if (!tableInside(shoff, 1, shentsize, size))
            return refuse(Incomplete, notWhole.arg(sectionTable, QString::number(size)));
        f.seek(qint64(shoff));
        const QByteArray first = f.read(qint64(shEntry));
        if (quint64(first.size()) != shEntry)
            return unreadable();
        if (shnum == 0)
            shnum = elf.word(first, elf.wide ? 32 : 20);   // sh_size
        if (phnum == 0xffff)
            phnum = elf.at(first, elf.wide ? 44 : 28, 4);   // sh_info
    }
    // A program runs by its segments: without any it is no program.
    if (phnum == 0 || phentsize < phEntry)
        return refuse(WrongKind, broken);
    if (!tableInside(phoff, phnum, phentsize, size))
        return refuse(Incomplete, notWhole.arg(QStringLiteral("程序头表"), QString::number(size)));
    f.seek(qint64(phoff));
    const QByteArray segments = f.read(qint64(phnum * phentsize));
    if (quint64(segments.size()) != phnum * phentsize)
        return unreadable();
    for (quint64 i = 0; i < phnum; ++i) {
        const qint64 e = qint64(i * phentsize);
        const quint64 offset = elf.word(segments, e + (elf.wide ? 8 : 4));
        const quint64 length = elf.word(segments, e + (elf.wide ? 32 : 16));
        if (!partInside(offset, length, size))
            return refuse(Incomplete, notWhole.arg(QStringLiteral("程序的第%1段").arg(i + 1), QString::number(size)));
    }
    if (shoff == 0)
        return NoFailure;   // no section header table: the segments are all
    if (shentsize < shEntry)
        return refuse(WrongKind, broken);
    if (!tableInside(shoff, shnum, shentsize, size))
        return refuse(Incomplete, notWhole.arg(sectionTable, QString::number(size)));
    f.seek(qint64(shoff));
    const QByteArray sections = f.read(qint64(shnum * shentsize));
    if (quint64(sections.size()) != shnum * shentsize)
        return unreadable();
    constexpr quint64 kNoBits = 8;   // SHT_NOBITS: takes no room in the file
    for (quint64 i = 1; i < shnum; ++i) {
        const qint64 e = qint64(i * shentsize);
        const quint64 type = elf.at(sections, e + 4, 4);
        const quint64 offset = elf.word(sections, e + (elf.wide ? 24 : 16));
        const quint64 length = elf.word(sections, e + (elf.wide ? 32 : 20));
        if (type != 0 && type != kNoBits && !partInside(offset, length, size))
            return refuse(Incomplete, notWhole.arg(QStringLiteral("程序的第%1节").arg(i), QString::number(size)));
    }
    return NoFailure;
}

void Downloader::removeLeftovers(const QString& target)
{
    const QFileInfo fi(target);
    QDir dir = fi.dir();
    const QStringList names =
        dir.entryList({tempPattern(fi, QStringLiteral("??????"))}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (!liveTemps().contains(path))
            QFile::remove(path);
    }
}

Downloader::Downloader(QObject* parent) : QObject(parent), m_nam(new QNetworkAccessManager(this)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &Downloader::onTimeout);
}

Downloader::~Downloader()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QString Downloader::advice(Failure failure, const QString& retry)
{
    switch (failure) {
    case Network:
        return QStringLiteral("可能是您的网络不通或不稳定造成的，请检查网络连接后，%1。").arg(retry);
    case Timeout:
        return QStringLiteral("可能是网络不稳定或服务器繁忙造成的，请稍后%1；多次都不行，请检查网络连接或联系软件供应商。")
            .arg(retry);
    case Incomplete:
        return QStringLiteral("可能是网络中断或服务器出错造成的，请稍后%1；多次都不行，请联系软件供应商。").arg(retry);
    case HttpStatus:
    case Empty:
    case Compressed:
    case WrongKind:
        return QStringLiteral("这是软件供应商服务器的问题，与您的网络和电脑无关；请稍后%1，仍然不行请联系软件供应商。")
            .arg(retry);
    case DiskFull:
        return QStringLiteral("腾出磁盘空间后，请%1。").arg(retry);
    case FileError:
        return QStringLiteral("请检查该文件夹是否存在、是否允许写入，然后%1。").arg(retry);
    case TargetBusy:
        return QStringLiteral("请先关闭正在运行的这个程序，再%1。").arg(retry);
    case NoFailure:
    case Cancelled:
        break;
    }
    return {};
}

QString Downloader::megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 3);
}

void Downloader::startToFile(const QUrl& url, const QString& targetPath)
{
    m_toFile = true;
    m_target = QFileInfo(targetPath).absoluteFilePath();
    m_limit = -1;
    begin(url);
}

void Downloader::startToMemory(const QUrl& url, qint64 limit)
{
    m_toFile = false;
    m_target.clear();
    m_limit = limit;
    begin(url);
}

void Downloader::begin(const QUrl& url)
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_temp.reset();
    m_running = true;
    m_done = false;
    m_failure = NoFailure;
    m_error.clear();
    m_status = 0;
    m_received = 0;
    m_total = -1;
    m_data.clear();

    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        fail(Network, QStringLiteral("下载地址无效：%1").arg(url.toString()));
        return;
    }
    if (m_toFile) {
        // A running program cannot be replaced; say so before anything is
        // fetched or written.
        if (isRunningProgram(m_target)) {
            fail(TargetBusy, QStringLiteral("文件“%1”正在运行，不能替换。").arg(native(m_target)));
            return;
        }
        const QFileInfo fi(m_target);
        if (fi.dir().exists())
            removeLeftovers(m_target);
        m_temp = std::make_unique<QTemporaryFile>(fi.dir().filePath(tempPattern(fi, QStringLiteral("XXXXXX"))));
        if (!fi.dir().exists() || !m_temp->open()) {
            // A disk without a free inode refuses the new file itself.
            if (fi.dir().exists() && writeFailedForRoom(m_target, m_temp->errorString()))
                fail(DiskFull, diskFullMessage(fi.absolutePath()));
            else
                fail(FileError, QStringLiteral("无法在文件夹“%1”中写入文件：%2")
                                    .arg(native(fi.absolutePath()), m_temp->errorString()));
            return;
        }
        setLive(m_temp->fileName(), true);
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The body as it is stored: left to itself Qt asks for it compressed and
    // unpacks it, dropping the announced length the file is checked against.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = m_nam->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Downloader::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &Downloader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Downloader::onFinished);
    m_timer->start(m_timeoutMs);
}

void Downloader::onMetaData()
{
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_total = length.isValid() ? length.toLongLong() : -1;
    m_timer->start(m_timeoutMs);
    if (partialAnswer()) {
        // The length announced is the part's: whatever arrives of it, the
        // file is not whole.
        const QString reason =
            m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().left(40).trimmed();
        QString said = QStringLiteral("HTTP %1 %2").arg(m_status).arg(reason).trimmed();
        const QByteArray range = m_reply->rawHeader("Content-Range").trimmed();
        if (!range.isEmpty())
            said += QStringLiteral("，Content-Range: ") + QString::fromLatin1(range.left(60));
        const bool part = m_status == 206 || !range.isEmpty();
        fail(Incomplete, (part ? QStringLiteral("下载不完整：服务器只发来了文件的一部分（%1）。")
                               : QStringLiteral("下载不完整：服务器的回答不是整个文件（%1）。"))
                             .arg(said));
        return;
    }
    // A server that compresses although asked not to sends other bytes than
    // the file's, and a length that is not the file's.
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (statusOk() && !encoding.isEmpty() && encoding != "identity")
        fail(Compressed, QStringLiteral("服务器发来的是压缩过的内容（%1），不是原文件，无法确认下载完整。")
                             .arg(QString::fromLatin1(encoding.left(40))));
}

bool Downloader::partialAnswer() const
{
    // No request asks for a range, so a range in the answer is a part.
    const bool success = m_status >= 200 && m_status < 300;
    return success && (m_status != 200 || m_reply->hasRawHeader("Content-Range"));
}

void Downloader::onReadyRead()
{
    if (!m_reply || !m_running)
        return;
    m_timer->start(m_timeoutMs);
    if (m_status == 0)
        onMetaData();
    if (!m_running)
        return;
    if (!statusOk()) {
        m_reply->readAll();   // an error page is not the file
        return;
    }
    while (m_reply->bytesAvailable() > 0) {
        qint64 want = kChunk;
        if (m_limit >= 0)
            want = std::min(want, m_limit - m_received);
        if (want <= 0)
            break;
        const QByteArray chunk = m_reply->read(want);
        if (chunk.isEmpty())
            break;
        if (m_toFile) {
            if (m_temp->write(chunk) != chunk.size()) {
                failWrite();
                return;
            }
        } else {
            m_data.append(chunk);
        }
        m_received += chunk.size();
    }
    emit progress(m_received, m_total);
    if (m_limit >= 0 && m_received >= m_limit) {
        // The page's first bytes are all the caller reads.
        complete();
    }
}

void Downloader::onFinished()
{
    if (!m_running || !m_reply)
        return;
    if (m_status == 0)
        onMetaData();
    if (!m_running)
        return;
    if (statusOk())
        onReadyRead();
    if (!m_running)
        return;
    if (m_status != 0 && !statusOk()) {
        const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(HttpStatus, QStringLiteral("服务器返回错误：%1 %2").arg(m_status).arg(reason).trimmed());
        return;
    }
    if (m_total >= 0 && m_received < m_total && (m_limit < 0 || m_received < m_limit)) {
        fail(Incomplete, QStringLiteral("下载不完整：只收到%1字节，应为%2字节。").arg(m_received).arg(m_total));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(Network, m_reply->errorString());
        return;
    }
    if (m_received == 0) {
        fail(Empty, QStringLiteral("服务器返回的内容为空。"));
        return;
    }
    if (m_program && m_total < 0) {
        fail(Incomplete, QStringLiteral("服务器没有告知文件长度，无法确认程序下载完整。"));
        return;
    }
    complete();
}

bool Downloader::acceptFile()
{
    QString why;
    if (m_program) {
        const Failure fault = programFault(m_temp->fileName(), &why);
        if (fault != NoFailure) {
            fail(fault, why);
            return false;
        }
    }
    if (m_check && !m_check(m_temp->fileName(), &why)) {
        fail(WrongKind, why);
        return false;
    }
    return true;
}

void Downloader::onTimeout()
{
    if (!m_running)
        return;
    // What is known: nothing came in time, not why.
    const QString seconds = QString::number(m_timeoutMs / 1000.0, 'g', 3);
    fail(Timeout, m_status == 0 ? QStringLiteral("服务器在%1秒内没有回应（等待超时）。").arg(seconds)
                                : QStringLiteral("服务器有%1秒没有再发来数据（等待超时）。").arg(seconds));
}

void Downloader::cancel()
{
    if (m_running)
        fail(Cancelled, QStringLiteral("下载已取消。"));
}

void Downloader::complete()
{
    if (m_toFile) {
        if (!m_temp->flush()) {
            failWrite();
            return;
        }
        m_temp->close();
        if (!acceptFile())
            return;
        if (isRunningProgram(m_target)) {
            fail(TargetBusy, QStringLiteral("文件“%1”正在运行，不能替换。").arg(native(m_target)));
            return;
        }
        // A replaced file keeps its mode; a program is executable after the
        // rename whatever the file it replaces was.
        QFileDevice::Permissions exec;
        if (m_program) {
            exec = QFileDevice::ExeOwner | QFileDevice::ExeUser;
            if (!QFileInfo::exists(m_target))
                exec |= QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        }
        QString error;
        if (!renameOverFile(m_temp->fileName(), m_target, exec, &error)) {
            fail(FileError, QStringLiteral("无法替换文件“%1”：%2").arg(native(m_target), error));
            return;
        }
        setLive(m_temp->fileName(), false);
        m_temp->setAutoRemove(false);
        m_temp.reset();
    }
    m_running = false;
    m_done = true;
    m_timer->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    announce(true);
}

void Downloader::failWrite()
{
    const QString reason = m_temp->errorString();
    fail(writeFailedForRoom(m_target, reason) ? DiskFull : FileError, writeFailureText(m_target, reason));
}

void Downloader::fail(Failure f, const QString& text)
{
    m_failure = f;
    m_error = text;
    m_data.clear();   // a page that failed hands out nothing
    m_running = false;
    m_done = true;
    m_timer->stop();
    if (m_temp)
        setLive(m_temp->fileName(), false);
    m_temp.reset();   // removes the partial file; the target is untouched
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    announce(false);
}

void Downloader::announce(bool success)
{
    // Always from the event loop, so a caller that connects right after
    // starting still hears of a failure of the start itself.
    QMetaObject::invokeMethod(this, [this, success] { emit finished(success); }, Qt::QueuedConnection);
}

bool Downloader::waitForFinished()
{
    if (m_running) {
        QEventLoop loop;
        connect(this, &Downloader::finished, &loop, &QEventLoop::quit);
        loop.exec();
    } else if (!m_done) {
        return false;
    }
    QCoreApplication::processEvents();
    return ok();
}

} // namespace orl
