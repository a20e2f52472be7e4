#pragma once
#include <QList>
#include <QString>

namespace orl {

// One installed printer as the default-printer window lists it.
struct PrinterEntry {
    QString deviceName;   // the name the system knows the printer by
    QString driverName;
    QString port;
    // "device,driver,port", no blanks added.
    QString text() const;
};

// The installed printers and the current user's default printer. The program
// installs CupsPrinterService; tests install FakePrinterService.
class PrinterService {
public:
    virtual ~PrinterService() = default;
    virtual QList<PrinterEntry> printers() = 0;
    virtual QString defaultPrinter() = 0;
    // Whether the system's print service answers. While it is stopped no
    // printer is listed, installed or not: an empty list then says nothing
    // about the printers.
    virtual bool serviceRunning() = 0;
    // Makes the printer of that device name the default. False, with the
    // reason in *error, when nothing was stored.
    virtual bool setDefaultPrinter(const QString& deviceName, QString* error = nullptr) = 0;

    // The installed service (a CupsPrinterService until another is installed).
    static PrinterService& get();
    // Installs s (not owned); nullptr restores the CUPS one.
    static void install(PrinterService* s);
};

inline PrinterService& printerService() { return PrinterService::get(); }

// Why no printer can be used, in the words of the window's action
// ("不能批量打印", "无法设置默认打印机"): the print service that is not running,
// or no printer installed (followed by advice, when given). Empty when a
// printer is listed.
QString noPrinterReason(PrinterService& service, const QString& action, const QString& advice = QString());

// Printers through QPrinterInfo; the default is the current user's CUPS
// default: "lpoptions -d <name>" when that program exists, otherwise the
// "Default <name>" line of the user's lpoptions file (~/.cups/lpoptions),
// keeping the options stored for each printer.
class CupsPrinterService : public PrinterService {
public:
    // lpoptionsFile empty = ~/.cups/lpoptions; useProgram false = always edit
    // the file.
    explicit CupsPrinterService(const QString& lpoptionsFile = QString(), bool useProgram = true);
    QList<PrinterEntry> printers() override;
    QString defaultPrinter() override;
    // The scheduler of CUPS_SERVER when set (a socket path, or host[:port]),
    // otherwise the local scheduler's socket, then localhost:631, accepts a
    // connection.
    bool serviceRunning() override;
    bool setDefaultPrinter(const QString& deviceName, QString* error = nullptr) override;

    QString lpoptionsFile() const { return m_file; }
    // The lpoptions text with name as the one Default destination.
    static QString withDefault(const QString& lpoptionsText, const QString& name);

private:
    bool writeFile(const QString& name, QString* error);
    QString m_file;
    bool m_useProgram;
};

// Test double: a fixed list of printers; setDefaultPrinter records the name,
// or fails with failText when that is set.
class FakePrinterService : public PrinterService {
public:
    FakePrinterService() { install(this); }
    ~FakePrinterService() override { install(nullptr); }

    QList<PrinterEntry> list;
    QString current;
    bool running = true;       // false: the print service is stopped
    QString failText;          // non-empty: every set fails with this reason
    QStringList setCalls;      // every name asked for, in order

    QList<PrinterEntry> printers() override { return list; }
    QString defaultPrinter() override { return current; }
    bool serviceRunning() override { return running; }
    bool setDefaultPrinter(const QString& deviceName, QString* error = nullptr) override
    {
        setCalls << deviceName;
        if (!failText.isEmpty()) {
            if (error)
                *error = failText;
            return false;
        }
        current = deviceName;
        return true;
    }
};

} // namespace orl
