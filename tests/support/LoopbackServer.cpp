/*
 * Answers HTTP requests from the Qt event loop, so that loop must run in the server's thread for a
 * client to get a reply. Each new connection is wired to onData(), which gathers bytes per socket
 * in m_pending until the request head is complete, notes the path and Accept-Encoding, looks the
 * path up in m_answers and writes the answer. The lookup happens when the request arrives, so
 * setAnswer() can change an answer between requests. Call listen() before baseUrl(), which builds
 * on the bound port.
 */
#include "LoopbackServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <zlib.h>

namespace orl {

LoopbackServer::LoopbackServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackServer::onConnection);
}

LoopbackServer::~LoopbackServer() = default;

bool LoopbackServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 LoopbackServer::port() const
{
    return m_server->serverPort();
}

QString LoopbackServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString LoopbackServer::refusingBaseUrl()
{
    // The system picks a free port for the probe. Once the probe closes, connections there are
    // refused until some other process takes the port.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    const quint16 free = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(free);
}

void LoopbackServer::setAnswer(const QString& path, const Answer& answer)
{
    m_answers.insert(path, answer);
}

void LoopbackServer::onConnection()
{
    while (QTcpSocket* s = m_server->nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            // Entries are keyed by the socket's address, so this one goes before the socket does;
            // a later socket at the same address would otherwise inherit its bytes.
            m_pending.remove(s);
            s->deleteLater();
        });
    }
}

void LoopbackServer::onData(QTcpSocket* s)
{
    QByteArray& buffer = m_pending[s];
    buffer += s->readAll();
    // TCP may deliver the head in pieces; an incomplete one stays in m_pending for the next
    // readyRead.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    QByteArray target = requestLine.value(1);
    // The query is cut before decoding, so an encoded "%3F" stays part of the path: "/a%3Fb?x=1"
    // becomes "/a?b".
    if (const qsizetype q = target.indexOf('?'); q >= 0)
        target.truncate(q);
    const QString path = QUrl::fromPercentEncoding(target);
    m_requests << path;
    QByteArray acceptEncoding;
    for (const QByteArray& line : buffer.left(headEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "accept-encoding")
            acceptEncoding = line.mid(colon + 1).trimmed();
    }
    m_acceptEncodings << acceptEncoding;

    buffer.clear();

    const auto it = m_answers.constFind(path);
    const Answer answer = it != m_answers.constEnd() ? *it : Answer{404, QByteArray("<html>404 Not Found</html>")};
    if (answer.hang)
        return;
    const bool asked = acceptEncoding.toLower().contains("gzip");
    const bool compress = answer.gzip == Answer::GzipAlways || (answer.gzip == Answer::GzipWhenAsked && asked);
    const QByteArray body = compress ? gzip(answer.body) : answer.body;
    const QByteArray reason = answer.status == 200   ? "OK"
                              : answer.status == 206 ? "Partial Content"
                              : answer.status == 404 ? "Not Found"
                                                     : "Status";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    if (answer.gzip != Answer::NoGzip)
        head += "Vary: Accept-Encoding\r\n";
    if (compress)
        head += "Content-Encoding: gzip\r\n";
    // The length covers the whole body even when sendBytes cuts it: 100 bytes with sendBytes 40
    // announce 100 and deliver 40.
    if (answer.sendLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += answer.headers;
    head += "\r\n";
    s->write(head);
    s->write(answer.sendBytes >= 0 ? body.left(answer.sendBytes) : body);
    // Closes only after the queued bytes are written.
    s->disconnectFromHost();
}

LoopbackServer::Answer LoopbackServer::firstHalfOf(const QByteArray& body)
{
    // For 11 bytes, half is 5 and the header reads "bytes 0-4/11", as the range's end is
    // inclusive.
    const qsizetype half = body.size() / 2;
    Answer a{206, body.left(half)};
    a.headers = "Content-Range: bytes 0-" + QByteArray::number(half - 1) + '/' + QByteArray::number(body.size())
                + "\r\n";
    return a;
}

QByteArray LoopbackServer::gzip(const QByteArray& body)
{
    z_stream z{};
    // 16 + 15: a gzip header and trailer around the deflated data.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // With deflateBound() bytes of room, a single deflate() call with Z_FINISH can complete the
    // stream.
    QByteArray out(qsizetype(deflateBound(&z, uLong(body.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    z.avail_in = uInt(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace orl
