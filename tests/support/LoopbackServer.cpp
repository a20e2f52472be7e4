#include "LoopbackServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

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

void LoopbackServer::setAnswer(const QString& path, const Answer& answer)
{
    m_answers.insert(path, answer);
}

void LoopbackServer::onConnection()
{
    while (QTcpSocket* s = m_server->nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            m_pending.remove(s);
            s->deleteLater();
        });
    }
}

void LoopbackServer::onData(QTcpSocket* s)
{
    QByteArray& buffer = m_pending[s];
    buffer += s->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.clear();
    QByteArray target = requestLine.value(1);
    if (const qsizetype q = target.indexOf('?'); q >= 0)
        target.truncate(q);
    const QString path = QUrl::fromPercentEncoding(target);
    m_requests << path;

    const auto it = m_answers.constFind(path);
    const Answer answer = it != m_answers.constEnd() ? *it : Answer{404, QByteArray("<html>404 Not Found</html>")};
    if (answer.hang)
        return;
    const QByteArray reason = answer.status == 200 ? "OK" : answer.status == 404 ? "Not Found" : "Status";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    if (answer.sendLength)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "\r\n";
    s->write(head);
    s->write(answer.sendBytes >= 0 ? answer.body.left(answer.sendBytes) : answer.body);
    s->disconnectFromHost();
}

} // namespace orl
