#pragma once
#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace orl {

// One installed printer as the settings window lists it.
struct PrinterDesc {
    QString name;   // device name
    QString driver; // driver (make and model)
    QString port;   // where the printer is attached (CUPS location)
};

// The installed printers in the order the system gives them; empty when none.
QList<PrinterDesc> installedPrinters();
// "name,driver,port" (a name holding commas is kept as it is).
QString printerEntry(const PrinterDesc& p);

// System settings ("系统设置"): lists the installed printers. The default
// printer and automatic-backup controls offer no function and are greyed;
// 关闭 and the close box close the window.
class XiTongSheZhi : public QDialog {
    Q_OBJECT
public:
    explicit XiTongSheZhi(QWidget* parent = nullptr);
    // Fills the printer list (used by the constructor with installedPrinters()).
    void fillPrinters(const QList<PrinterDesc>& printers);
    QComboBox* printerList() const { return m_combo1; }

private:
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_combo1 = nullptr;
    QLineEdit* m_text1 = nullptr;
};

} // namespace orl
