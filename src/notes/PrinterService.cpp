/*
 * Lists the printers, explains why there are none, and changes the user's default printer through
 * Qt and CUPS. PrinterService::get hands out the installed service, or else one shared
 * CupsPrinterService. A new default is set by the lpoptions program; where that is missing or
 * switched off, writeFile reads the lpoptions file, has withDefault rework its text and writes it
 * back.
 */
#include "notes/PrinterService.h"

#include "notes/FormatStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>

namespace orl {

namespace {
PrinterService* g_installed = nullptr;
}

QString PrinterEntry::text() const
{
    return deviceName + QLatin1Char(',') + driverName + QLatin1Char(',') + port;
}

PrinterService& PrinterService::get()
{
    if (g_installed)
        return *g_installed;
    static CupsPrinterService cups;
    return cups;
}

// Not owned: s must stay alive while installed. Null brings back the CUPS service.
void PrinterService::install(PrinterService* s)
{
    g_installed = s;
}

// An empty file name means .cups/lpoptions in the home folder. With useProgram false the default
// is set through the file alone.
CupsPrinterService::CupsPrinterService(const QString& lpoptionsFile, bool useProgram)
    : m_file(lpoptionsFile.isEmpty() ? QDir::home().filePath(QStringLiteral(".cups/lpoptions")) : lpoptionsFile),
      m_useProgram(useProgram)
{
}

QList<PrinterEntry> CupsPrinterService::printers()
{
    QList<PrinterEntry> out;
    // QPrinterInfo has no port, so that field carries the printer's location text.
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        out << PrinterEntry{p.printerName(), p.makeAndModel(), p.location()};
    return out;
}

// Only tests whether a connection opens, waiting up to 2 seconds for each attempt. Without
// CUPS_SERVER the local socket is tried first, then localhost on port 631.
bool CupsPrinterService::serviceRunning()
{
    const QString server = qEnvironmentVariable("CUPS_SERVER");
    constexpr int kWaitMs = 2000;
    if (server.isEmpty() || server.startsWith(QLatin1Char('/'))) {
        QLocalSocket local;
        local.connectToServer(server.isEmpty() ? QStringLiteral("/run/cups/cups.sock") : server);
        if (local.waitForConnected(kWaitMs))
            return true;
        // A socket path named by CUPS_SERVER is final; there is no fallback to TCP.
        if (!server.isEmpty())
            return false;
    }
    QString host = server.isEmpty() ? QStringLiteral("localhost") : server;
    quint16 port = 631;
    // "printhost:8631" gives host printhost and port 8631. If the part after the colon is no valid
    // port, the text stays whole and 631 applies.
    if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon > 0) {
        bool ok = false;
        const uint p = host.mid(colon + 1).toUInt(&ok);
        if (ok && p > 0 && p < 65536) {
            port = quint16(p);
            host.truncate(colon);
        }
    }
    QTcpSocket tcp;
    tcp.connectToHost(host, port);
    return tcp.waitForConnected(kWaitMs);
}

// An empty answer means there are printers. The service is probed only when the list is empty, so
// the usual case never waits for a connection.
QString noPrinterReason(PrinterService& service, const QString& action, const QString& advice)
{
    if (!service.printers().isEmpty())
        return QString();
    if (!service.serviceRunning())
        return QStringLiteral("系统的打印服务（CUPS）没有运行，%1。\r\n请先启动打印服务（或请系统管理员启动），再试一次。")
            .arg(action);
    return QStringLiteral("没有安装打印机，%1。").arg(action) + advice;
}

QString CupsPrinterService::defaultPrinter()
{
    return QPrinterInfo::defaultPrinterName();
}

// Makes name the one default and keeps every destination's options: "Default A" and "Dest B x=1"
// with name B become "Dest A" and "Default B x=1". An instance such as B/draft is a different
// destination and stays a Dest.
QString CupsPrinterService::withDefault(const QString& text, const QString& name)
{
    // Lines are "Dest <name>[/<instance>] options" or "Default ..."; the one
    // Default line names the default destination.
    static const QRegularExpression lineRe(QStringLiteral("^(Default|Dest)\\s+(\\S+)(.*)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    bool found = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QRegularExpressionMatch m = lineRe.match(line);
        // Unknown lines are kept. Empty ones are dropped, including the piece after the final
        // newline, so rewriting adds no blank lines.
        if (!m.hasMatch()) {
            if (!line.isEmpty())
                out << line;
            continue;
        }
        const QString dest = m.captured(2);
        const QString rest = m.captured(3);
        if (dest == name) {
            out << QStringLiteral("Default ") + dest + rest;
            found = true;
        } else {
            out << QStringLiteral("Dest ") + dest + rest;
        }
    }
    if (!found)
        out << QStringLiteral("Default ") + name;
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool CupsPrinterService::writeFile(const QString& name, QString* error)
{
    QString old;
    QFile in(m_file);
    if (in.exists()) {
        // A missing file counts as empty, but an unreadable one must stop here: carrying on would
        // overwrite its saved options.
        if (!in.open(QIODevice::ReadOnly)) {
            if (error)
                *error = in.errorString();
            return false;
        }
        old = QString::fromUtf8(in.readAll());
        in.close();
    }
    if (!QDir().mkpath(QFileInfo(m_file).absolutePath())) {
        if (error)
            *error = QStringLiteral("无法创建文件夹“%1”").arg(QFileInfo(m_file).absolutePath());
        return false;
    }
    return writeWholeFile(m_file, withDefault(old, name).toUtf8(), error);
}

bool CupsPrinterService::setDefaultPrinter(const QString& deviceName, QString* error)
{
    // Whitespace would end the name within an lpoptions line, and a slash would begin an instance.
    if (deviceName.isEmpty() || deviceName.contains(QRegularExpression(QStringLiteral("[\\s/#]")))) {
        if (error)
            *error = QStringLiteral("打印机名称无效");
        return false;
    }
    const QString program = m_useProgram ? QStandardPaths::findExecutable(QStringLiteral("lpoptions")) : QString();
    if (program.isEmpty())
        return writeFile(deviceName, error);
    QProcess p;
    p.start(program, {QStringLiteral("-d"), deviceName});
    // A failed start, a timeout after 15 seconds, a crash and a non-zero exit code all count as
    // failure; the file is not tried instead.
    if (!p.waitForFinished(15000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) {
            const QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            *error = why.isEmpty() ? p.errorString() : why;
        }
        return false;
    }
    return true;
}

} // namespace orl
