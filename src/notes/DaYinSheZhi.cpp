/*
 * Lets the user choose whether prices are hidden by default when printing. The constructor builds
 * the controls and loads the stored setting; 确定 writes it back in a transaction, and messages
 * appear only after that transaction has ended.
 */
#include "notes/DaYinSheZhi.h"

#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "services/Settings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orl {

DaYinSheZhi::DaYinSheZhi(QWidget* parent) : DaYinSheZhi(conn(), parent) {}

DaYinSheZhi::DaYinSheZhi(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("DaYinSheZhi"));
    setWindowTitle(QStringLiteral("打印设置"));

    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("显示内容自定义"));
    m_check = new QCheckBox(QStringLiteral("打印默认不显示单价"), page);
    m_check->setObjectName(QStringLiteral("SSCheck1_0"));
    m_text0 = new QLineEdit(page);
    m_text0->setObjectName(QStringLiteral("Text1_0"));
    m_text1 = new QPlainTextEdit(page);
    m_text1->setObjectName(QStringLiteral("Text1_1"));
    m_text2 = new QLineEdit(page);
    m_text2->setObjectName(QStringLiteral("Text1_2"));
    auto* form = new QFormLayout(page);
    form->addRow(m_check);
    form->addRow(QStringLiteral("制单人："), m_text0);
    form->addRow(QStringLiteral("附  注："), m_text1);
    form->addRow(QStringLiteral("几联以及颜色说明"), m_text2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The loop variable is both the index handed to command1Click and the suffix of the object
    // name; the lambda copies it, so each button keeps its own value.
    for (int i : {printsetcmd::Confirm, printsetcmd::Cancel}) {
        auto* b = new QPushButton(i == printsetcmd::Confirm ? QStringLiteral("确定") : QStringLiteral("取消"), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Push buttons in a QDialog are auto-default otherwise, and Enter in a line edit would
        // then click one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { command1Click(i); });
        m_command1.insert(i, b);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    load();
}

DaYinSheZhi::~DaYinSheZhi() = default;

// Returns the common base QWidget because box 1 is a QPlainTextEdit and the others are QLineEdits;
// an index outside 0 to 2 gives null.
QWidget* DaYinSheZhi::text1(int index) const
{
    switch (index) {
    case 0: return m_text0;
    case 1: return m_text1;
    case 2: return m_text2;
    default: return nullptr;
    }
}

void DaYinSheZhi::load()
{
    m_text0->clear();
    m_text1->clear();
    m_text2->clear();
    // Mind the direction: the box says prices are not shown, and it is ticked when 显示单价 holds
    // "-1". Any other stored text, such as "0", leaves it clear.
    m_check->setChecked(getDaYinCanShu(m_db, QStringLiteral("显示单价")) == QLatin1String("-1"));
}

void DaYinSheZhi::command1Click(int index)
{
    // The result of save can be dropped here because save shows its own success and failure
    // messages.
    if (index == printsetcmd::Confirm)
        save();
    else if (index == printsetcmd::Cancel)
        reject();
}

// Turns the exception into a false result, so save can leave its transaction scope before it shows
// the text. error is written without a null check, so callers must pass a valid pointer.
bool DaYinSheZhi::up_DanJuSheZhi(const QString& name, const QString& value, QString* error)
{
    try {
        setDaYinCanShu(m_db, name, value);
    } catch (const DbError& e) {
        *error = e.text();
        return false;
    }
    return true;
}

bool DaYinSheZhi::save()
{
    const QString value = m_check->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
    QString writeError;   // the setting that could not be written
    QString error;        // the transaction that could not begin or commit
    try {
        Transaction tx(m_db);
        // When the write fails, commit is skipped and tx leaves its scope uncommitted, which rolls
        // it back. No exception reaches the catch below in that case, so writeError is filled and
        // error stays empty.
        if (up_DanJuSheZhi(QStringLiteral("显示单价"), value, &writeError))
            tx.commit();
    } catch (const DbError& e) {
        error = e.text();
    }
    // The transaction has ended (rolled back on failure) before anything is
    // shown: no dialog waits while the write lock is held.
    if (!writeError.isEmpty()) {
        // A failed write gives two messages: first the database's reason under the writing
        // method's name, then the plain statement that the settings were not saved.
        showError(QStringLiteral("DaYinSheZhi"), QStringLiteral("up_DanJuSheZhi"), writeError, this);
        showError(QStringLiteral("DaYinSheZhi"), QStringLiteral("Command1_Click"), QStringLiteral("打印设置没有保存"),
                  this);
        return false;
    }
    if (!error.isEmpty()) {
        showError(QStringLiteral("DaYinSheZhi"), QStringLiteral("Command1_Click"), error, this);
        return false;
    }
    // Reached only after a successful commit. Nothing here closes the dialog, so it stays open
    // after the message.
    prompt().message(QStringLiteral("设置成功"), QStringLiteral("信息"), Prompt::NoIcon, Prompt::Ok, this);
    return true;
}

} // namespace orl
