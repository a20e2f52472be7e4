/*
 * Lets the user pick a printer from a combo box and hands the choice to the printer service as the
 * new default. Each combo item pairs the text the user reads with the device name, and only the
 * device name goes back to the service. The list is filled once, at the end of construction. Both
 * buttons run through commandClick, and every attempt to store ends in one message with the dialog
 * still open.
 */
#include "notes/Printer_set.h"

#include "notes/PrinterService.h"
#include "platform/prompt/Prompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

Printer_set::Printer_set(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Printer_set"));
    setWindowTitle(QStringLiteral("设置默认打印机"));

    auto* chooseLabel = new QLabel(QStringLiteral("选择一个有效的打印机："), this);
    chooseLabel->setObjectName(QStringLiteral("Label_0"));
    m_combo1 = new QComboBox(this);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setEditable(false);
    m_combo1->setMinimumWidth(360);
    auto* restartLabel = new QLabel(QStringLiteral("设置完毕后，重启本软件后生效！"), this);
    restartLabel->setObjectName(QStringLiteral("Label_1"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The loop needs the printercmd values to be consecutive. Each value names its button
    // (Command_0, Command_1), is its key in m_command and is copied into the click handler.
    for (int i = printercmd::SetDefault; i <= printercmd::Close; ++i) {
        auto* b =
            new QPushButton(i == printercmd::SetDefault ? QStringLiteral("设为默认") : QStringLiteral("关闭"), this);
        b->setObjectName(QStringLiteral("Command_%1").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { commandClick(i); });
        m_command.insert(i, b);
        buttons->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chooseLabel);
    layout->addWidget(m_combo1);
    layout->addWidget(restartLabel);
    layout->addLayout(buttons);

    loadPrinters();
}

Printer_set::~Printer_set() = default;

void Printer_set::loadPrinters()
{
    m_combo1->clear();
    // The device name goes in as item data because the visible text also carries driver and port
    // and could not be passed to setDefaultPrinter.
    for (const PrinterEntry& p : printerService().printers())
        m_combo1->addItem(p.text(), p.deviceName);
    if (m_combo1->count() > 0)
        m_combo1->setCurrentIndex(0);
}

void Printer_set::commandClick(int index)
{
    if (index == printercmd::SetDefault)
        setChosenAsDefault();
    else if (index == printercmd::Close)
        reject();
}

bool Printer_set::setChosenAsDefault()
{
    // loadPrinters selects the first entry whenever there is one, so a negative index means the
    // combo is empty. noPrinterReason asks the service again and may by now find a printer, which
    // leaves its text empty.
    if (m_combo1->currentIndex() < 0) {
        QString reason = noPrinterReason(printerService(), QStringLiteral("无法设置默认打印机"));
        if (reason.isEmpty())   // installed since the window opened
            reason = QStringLiteral("请先选择打印机。");
        prompt().message(reason, QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
        return false;
    }
    const QString device = m_combo1->currentData().toString();
    QString error;
    if (!printerService().setDefaultPrinter(device, &error)) {
        prompt().message(QStringLiteral("设置默认打印机失败：") + error, QStringLiteral("提示"), Prompt::Critical,
                         Prompt::Ok, this);
        return false;
    }
    prompt().message(QStringLiteral("设置成功,重启本软件后有效！"), QStringLiteral("提示"), Prompt::Information,
                     Prompt::Ok, this);
    return true;
}

} // namespace orl
