/*
 * Builds a settings dialog with two tabs and fills its printer list. Controls that have no
 * function go through markNotProvided while the tabs are laid out. Printer data runs from
 * installedPrinters through fillPrinters, which turns each record into one line of text with
 * printerEntry. Choosing an entry in the list stores nothing here.
 */
#include "shell/XiTongSheZhi.h"

#include "services/NotProvided.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orl {

QList<PrinterDesc> installedPrinters()
{
    QList<PrinterDesc> out;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    // The values are placed by position, so their order must match the fields of PrinterDesc.
    // Without printers the loop does not run and the result is an empty list.
    for (const QPrinterInfo& p : printers)
        out.append({p.printerName(), p.makeAndModel(), p.location()});
    return out;
}

QString printerEntry(const PrinterDesc& p)
{
    // Name "A", driver "B" and port "C" give "A,B,C". An empty field keeps its comma, so without a
    // port the text is "A,B,".
    return p.name + QLatin1Char(',') + p.driver + QLatin1Char(',') + p.port;
}

XiTongSheZhi::XiTongSheZhi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("XiTongSheZhi"));
    setWindowTitle(QStringLiteral("系统设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(460, 260);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TabControl1"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_tabs);

    // Automatic backup: offered by the window, without a function (the
    // backup on exit is the exit options' own), so every control is greyed.
    auto* backupTab = new QWidget(m_tabs);
    auto* group1 = new QGroupBox(backupTab);
    group1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g1 = new QGridLayout(group1);
    auto* check = new QCheckBox(QStringLiteral("启用自动备份功能"), group1);
    check->setObjectName(QStringLiteral("SSCheck1"));
    g1->addWidget(check, 0, 0, 1, 3);
    g1->addWidget(new QLabel(QStringLiteral("设置自动备份路径："), group1), 1, 0);
    m_text1 = new QLineEdit(group1);
    m_text1->setObjectName(QStringLiteral("Text1"));
    g1->addWidget(m_text1, 1, 1);
    const QString captions1[3] = {QStringLiteral("选择..."), QStringLiteral("确定"), QStringLiteral("取消")};
    auto* choose = new QPushButton(captions1[0], group1);
    choose->setObjectName(QStringLiteral("Command1_0"));
    g1->addWidget(choose, 1, 2);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("(系统将在退出时，进行自动备份操作)"), group1));
    row1->addStretch();
    // Collects the tab's controls so that one loop can mark them all; a control added to this tab
    // without a function belongs in this list too.
    QList<QWidget*> inert = {check, m_text1, choose};
    // Starts at 1 because the button for caption 0 already sits in the grid beside the path field,
    // as Command1_0.
    for (int i = 1; i < 3; ++i) {
        auto* b = new QPushButton(captions1[i], group1);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        row1->addWidget(b);
        inert << b;
    }
    // The row has its own layout across all three columns, so its long label does not widen the
    // column of the label above.
    g1->addLayout(row1, 2, 0, 1, 3);
    for (QWidget* w : inert)
        markNotProvided(w);
    (new QVBoxLayout(backupTab))->addWidget(group1);
    m_tabs->addTab(backupTab, QStringLiteral("自动备份"));

    // Printers.
    auto* printerTab = new QWidget(m_tabs);
    auto* group2 = new QGroupBox(printerTab);
    group2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g2 = new QGridLayout(group2);
    g2->addWidget(new QLabel(QStringLiteral("选择一个有效的打印机："), group2), 0, 0, 1, 3);
    m_combo1 = new QComboBox(group2);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setEditable(false);
    g2->addWidget(m_combo1, 1, 0, 1, 3);
    g2->addWidget(new QLabel(QStringLiteral("设置完毕后，重启本软件后生效！"), group2), 2, 0);
    // Setting the default printer is not offered here; 关闭 is the tab's
    // one way out.
    const QString captions2[2] = {QStringLiteral("设为默认"), QStringLiteral("关闭")};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(captions2[i], group2);
        b->setObjectName(QStringLiteral("Command_%1").arg(i));
        b->setAutoDefault(false);
        // The label fills column 0 of this row, so button 0 goes to column 1 and button 1 to
        // column 2.
        g2->addWidget(b, 2, 1 + i);
        if (i == 0)
            markNotProvided(b);
        else
            connect(b, &QPushButton::clicked, this, &QDialog::reject);
    }
    (new QVBoxLayout(printerTab))->addWidget(group2);
    m_tabs->addTab(printerTab, QStringLiteral("默认打印机"));

    m_text1->clear();
    // Must come after both tabs are built, since fillPrinters uses m_combo1 without checking it.
    fillPrinters(installedPrinters());
}

void XiTongSheZhi::fillPrinters(const QList<PrinterDesc>& printers)
{
    // Clearing first makes a repeated call replace the list instead of adding to it.
    m_combo1->clear();
    for (const PrinterDesc& p : printers)
        m_combo1->addItem(printerEntry(p));
    // Selects the first entry of the given list, which need not be the system's default printer.
    // An empty list leaves the box with no current entry (index -1).
    if (m_combo1->count() > 0)
        m_combo1->setCurrentIndex(0);
}

} // namespace orl
