#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class QTimer;

namespace orl {

// The one HTTP downloader (GET). A download succeeds only when the server
// answers 200 with a body that is not empty and, when it announced a
// Content-Length, every byte of it arrived; a part of the file (206, a
// Content-Range, any other 2xx: it never asks for a range) is a cut
// download. A file download writes into a
// temporary file in the target's folder, checks it (see setProgram and
// setCheck) and only then renames it over the target, keeping the target's
// permissions; on any failure the target stays as it was and the temporary
// file is removed. Every wait is bounded, the host lookup included: no
// answer or no data for timeout() milliseconds ends the download. It asks
// for the body as stored (Accept-Encoding: identity), so the length
// announced is the file's, and refuses a body sent compressed anyway.
class Downloader : public QObject {
    Q_OBJECT
public:
    // Compressed: the server sent the body compressed (Content-Encoding)
    // although the request asks for it as stored. DiskFull: the target's
    // disk has no room for the file (FileError: any other failed write).
    enum Failure { NoFailure, Network, HttpStatus, Incomplete, Timeout, FileError, TargetBusy, Cancelled, Empty, WrongKind,
                   Compressed, DiskFull };
    // Inspects the finished temporary file before it may take the target's
    // place: true when it will do, else false with the reason.
    using Check = std::function<bool(const QString& file, QString* why)>;

    explicit Downloader(QObject* parent = nullptr);
    ~Downloader() override;

    static constexpr int kDefaultTimeoutMs = 15000;
    static constexpr qint64 kChunk = 1024;

    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    // A downloaded program: accepted only with a Content-Length that every
    // byte met (a body without one cannot show it was cut short) and when it
    // is a whole program of this machine (programFault); it keeps a replaced
    // file's mode and is executable after the rename.
    void setProgram(bool on) { m_program = on; }
    void setCheck(Check check) { m_check = std::move(check); }

    // What keeps file from being a whole program for the machine this
    // program runs on: WrongKind when it is no ELF executable of the running
    // executable's class, byte order and machine, or its headers make no
    // sense; Incomplete when a part its headers place in the file (the
    // program header table, a segment, the section header table, a section)
    // lies beyond its end: a cut file keeps its first bytes, and headers
    // alone cannot show it whole; FileError when it cannot be read.
    // NoFailure for a whole program.
    [[nodiscard]] static Failure programFault(const QString& file, QString* why = nullptr);
    // Removes temporary files that an interrupted download of target left
    // beside it (a crash or a kill before the rename).
    static void removeLeftovers(const QString& target);

    // Starts fetching url into targetPath. finished() follows, also when the
    // start itself fails.
    void startToFile(const QUrl& url, const QString& targetPath);
    // Starts fetching the first limit bytes of url into data() (a page).
    void startToMemory(const QUrl& url, qint64 limit);
    // Ends a running download as failed (Cancelled).
    void cancel();
    // Waits (serving events) until the download has finished; true on success.
    bool waitForFinished();

    bool isRunning() const { return m_running; }
    bool ok() const { return m_done && m_failure == NoFailure; }
    Failure failure() const { return m_failure; }
    QString errorText() const { return m_error; }
    int httpStatus() const { return m_status; }
    qint64 received() const { return m_received; }
    // The announced length; -1 when the server gave none.
    qint64 total() const { return m_total; }
    QByteArray data() const { return m_data; }
    QString targetPath() const { return m_target; }

    // The one advice for a failure, ending in what to do again (retry, e.g.
    // "重新操作升级"): check the network (no connection), try again later (no
    // answer in time, a body cut short: the network or the server), try later
    // or ask the maker (the server sent no usable file or page), make room (full disk),
    // check the folder (a write failed), close the program that runs the
    // file (file in use). Empty for no failure and a cancelled download.
    static QString advice(Failure failure, const QString& retry);

    // Megabytes (1024 x 1024 bytes) with three decimals: 1572864 -> "1.500".
    static QString megabytes(qint64 bytes);

signals:
    void progress(qint64 received, qint64 total);
    void finished(bool ok);

private:
    void begin(const QUrl& url);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void onTimeout();
    void fail(Failure f, const QString& text);
    // The temporary file could not be written: DiskFull or FileError.
    void failWrite();
    void complete();
    bool acceptFile();
    void announce(bool success);
    // The whole file, as asked: any other 2xx is a part of it or none.
    bool statusOk() const { return m_status == 200; }
    bool partialAnswer() const;

    QNetworkAccessManager* m_nam = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_timer = nullptr;
    std::unique_ptr<QTemporaryFile> m_temp;
    QString m_target;
    bool m_toFile = false;
    bool m_program = false;
    Check m_check;
    qint64 m_limit = -1;
    int m_timeoutMs = kDefaultTimeoutMs;
    bool m_running = false;
    bool m_done = false;
    Failure m_failure = NoFailure;
    QString m_error;
    int m_status = 0;
    qint64 m_received = 0;
    qint64 m_total = -1;
    QByteArray m_data;
};

} // namespace orl
