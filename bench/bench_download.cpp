// Download of a 64 MB program from the loopback server: the one downloader
// (1024-byte chunks, temporary file, length check, rename keeping the mode)
// beside a bare QNetworkAccessManager that appends every arrival to a file
// and renames it into place.
#include "FiveYearData.h"

#include "platform/net/Downloader.h"
#include "LoopbackServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <cstdio>

using namespace orl;

namespace {
// The table heading in main spells out "median of 5" by hand, so it has to change together with
// this count.
constexpr int kRuns = 5;

// A failed or short download only prints a message; its time is still returned and enters the
// median.
double downloaderMs(const QUrl& url, const QString& target, qint64 size)
{
    QElapsedTimer t;
    t.start();
    Downloader d;
    d.startToFile(url, target);
    if (!d.waitForFinished() || QFileInfo(target).size() != size)
        std::printf("downloader failed: %s\n", qPrintable(d.errorText()));
    return t.nsecsElapsed() / 1e6;
}

double bareMs(const QUrl& url, const QString& target, qint64 size)
{
    // The clock starts before the manager exists, so its setup and a new connection count in every
    // run, as the downloader's construction does above.
    QElapsedTimer t;
    t.start();
    QNetworkAccessManager nam;
    QFile part(target + QStringLiteral(".part"));
    part.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QNetworkReply* reply = nam.get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { part.write(reply->readAll()); });
    QEventLoop loop;
    // The reply signals only from the event loop, so connecting before exec() cannot miss the
    // finish.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Takes whatever is still buffered in the reply when it finishes, before the file is closed.
    part.write(reply->readAll());
    part.close();
    // QFile::rename does not overwrite, and the previous run leaves its download at the same
    // target path.
    QFile::remove(target);
    part.rename(target);
    reply->deleteLater();
    if (QFileInfo(target).size() != size)
        std::printf("bare download failed\n");
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    LoopbackServer server;
    if (!server.listen())
        return 1;
    const qint64 size = 64LL * 1024 * 1024;
    server.setBody(QStringLiteral("/shd/OrleskNote"), QByteArray(size, 'p'));
    const QUrl url(server.baseUrl() + QStringLiteral("/shd/OrleskNote"));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("OrleskNote"));
    std::vector<double> ours, bare;
    // The two sides alternate, so a drift in machine load falls on both medians.
    for (int i = 0; i < kRuns; ++i) {
        bare.push_back(bareMs(url, target, size));
        ours.push_back(downloaderMs(url, target, size));
    }
    bench::printTableHead("Download of a 64 MB program from 127.0.0.1 (median of 5)");
    bench::printRow("updater download", bench::median(ours), bench::median(bare), 2000.0);
    return 0;
}
