#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace orl {

// A small HTTP server on 127.0.0.1 for tests and trial runs: answers GET
// requests by path from a table of canned answers (404 for any other path)
// and records every request path.
class LoopbackServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool sendLength = true;    // Content-Length header
        qint64 sendBytes = -1;     // send only this much of the body, then close
        bool hang = false;         // read the request, answer nothing
        // The body gzip-compressed (Content-Encoding: gzip), as web servers
        // with compression on send it: when the request's Accept-Encoding
        // names gzip, or whatever it asks. The length, when sent, is the
        // compressed body's; sendBytes counts compressed bytes.
        enum Gzip { NoGzip, GzipWhenAsked, GzipAlways };
        Gzip gzip = NoGzip;
        // More header lines, each ending in "\r\n" ("Content-Range: ...").
        QByteArray headers = {};
    };
    // A "206 Partial Content" with the first half of body and the
    // Content-Range that says so, as a host or proxy sends a part.
    static Answer firstHalfOf(const QByteArray& body);

    explicit LoopbackServer(QObject* parent = nullptr);
    ~LoopbackServer() override;

    // Listens on a free port of 127.0.0.1 (or the given one).
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // A base URL on 127.0.0.1 where nothing listens: its connections are
    // refused (empty when no port could be found).
    static QString refusingBaseUrl();

    // path as it is requested, percent-decoded ("/shd/update").
    void setAnswer(const QString& path, const Answer& answer);
    void setBody(const QString& path, const QByteArray& body) { setAnswer(path, Answer{200, body}); }

    // Decoded paths of the requests so far, in order.
    QStringList requests() const { return m_requests; }
    // The Accept-Encoding header of each request, in the same order (empty
    // when there was none).
    QList<QByteArray> acceptEncodings() const { return m_acceptEncodings; }

    // The body in gzip's format.
    static QByteArray gzip(const QByteArray& body);

private:
    void onConnection();
    void onData(QTcpSocket* socket);

    QTcpServer* m_server = nullptr;
    QHash<QString, Answer> m_answers;
    QStringList m_requests;
    QList<QByteArray> m_acceptEncodings;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

} // namespace orl
