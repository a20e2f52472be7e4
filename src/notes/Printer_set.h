#pragma once
#include <QDialog>
#include <QHash>

class QComboBox;
class QLabel;
class QPushButton;

namespace orl {

// Indices of the default-printer window's (Printer_set) Command buttons.
namespace printercmd {
enum : int {
    SetDefault = 0, // 设为默认
    Close = 1       // 关闭
};
} // namespace printercmd

// "设置默认打印机": lists the installed printers ("device,driver,port") and
// makes the chosen one the current user's default printer through the
// printer service. The change applies to print jobs started afterwards.
class Printer_set : public QDialog {
    Q_OBJECT
public:
    explicit Printer_set(QWidget* parent = nullptr);
    ~Printer_set() override;

    // printercmd::.
    void commandClick(int index);
    // Makes the chosen printer the default; true when it was stored. The
    // success message comes only after the service stored the choice.
    bool setChosenAsDefault();

    QComboBox* combo1() const { return m_combo1; }
    QPushButton* command(int index) const { return m_command.value(index); }

private:
    void loadPrinters();

    QComboBox* m_combo1 = nullptr;
    QHash<int, QPushButton*> m_command;
};

} // namespace orl
