#include "platform/net/Downloader.h"

#include "platform/db/FileRules.h"

#include <QCoreApplication>
#include <QDir>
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
} // namespace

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
        m_temp = std::make_unique<QTemporaryFile>(fi.dir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(fi.fileName())));
        if (!fi.dir().exists() || !m_temp->open()) {
            fail(FileError, QStringLiteral("无法在文件夹“%1”中写入文件：%2")
                                .arg(native(fi.absolutePath()), m_temp->errorString()));
            return;
        }
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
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
}

void Downloader::onReadyRead()
{
    if (!m_reply || !m_running)
        return;
    m_timer->start(m_timeoutMs);
    if (m_status == 0)
        onMetaData();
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
                fail(FileError, QStringLiteral("写入文件“%1”失败：%2").arg(native(m_target), m_temp->errorString()));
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
    complete();
}

void Downloader::onTimeout()
{
    if (m_running)
        fail(Timeout, QStringLiteral("网络连接超时：%1秒内没有收到数据。").arg(m_timeoutMs / 1000.0, 0, 'g', 3));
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
            fail(FileError, QStringLiteral("写入文件“%1”失败：%2").arg(native(m_target), m_temp->errorString()));
            return;
        }
        m_temp->close();
        if (isRunningProgram(m_target)) {
            fail(TargetBusy, QStringLiteral("文件“%1”正在运行，不能替换。").arg(native(m_target)));
            return;
        }
        // A replaced file keeps its mode; a new program becomes executable.
        const QFileDevice::Permissions exec =
            m_executable && !QFileInfo::exists(m_target) ? QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                | QFileDevice::ReadGroup | QFileDevice::ReadOther
                         : QFileDevice::Permissions{};
        QString error;
        if (!renameOverFile(m_temp->fileName(), m_target, exec, &error)) {
            fail(FileError, QStringLiteral("无法替换文件“%1”：%2").arg(native(m_target), error));
            return;
        }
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

void Downloader::fail(Failure f, const QString& text)
{
    m_failure = f;
    m_error = text;
    m_running = false;
    m_done = true;
    m_timer->stop();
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
