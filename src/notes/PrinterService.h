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
    // Makes the printer of that device name the default. False, with the
    // reason in *error, when nothing was stored.
    virtual bool setDefaultPrinter(const QString& deviceName, QString* error = nullptr) = 0;

    // The installed service (a CupsPrinterService until another is installed).
    static PrinterService& get();
    // Installs s (not owned); nullptr restores the CUPS one.
    static void install(PrinterService* s);
};

inline PrinterService& printerService() { return PrinterService::get(); }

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
    QString failText;          // non-empty: every set fails with this reason
    QStringList setCalls;      // every name asked for, in order

    QList<PrinterEntry> printers() override { return list; }
    QString defaultPrinter() override { return current; }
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
