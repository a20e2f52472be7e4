#include "vip/ShangChuan.h"

#include "platform/grid/ListGrid.h"
#include "platform/odbc/RemoteDatabase.h"
#include "platform/prompt/Prompt.h"
#include "services/Log.h"
#include "services/MainModule.h"
#include "vip/ConsumptionStore.h"
#include "vip/VipList.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {

const QString kSource = QStringLiteral("ShangChuan");

// The procedure's command timeout, in seconds.
constexpr int kCallTimeout = 30;

// Why a record did not reach the head office, as the message says it.
const QString kHeldOtherwise = QStringLiteral("总部已有这个流水编号的另一条记录");
const QString kServerFailed = QStringLiteral("总部服务器出错，原因已记入日志");
const QString kNoServer = QStringLiteral("连不上总部服务器");

void exclaim(const QString& text, QWidget* parent)
{
    prompt().message(text, programTitle(), Prompt::Exclamation, Prompt::Ok, parent);
}

} // namespace

ShangChuan::ShangChuan(QWidget* parent) : QDialog(parent)
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("上传消费记录数据"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(900, 600);

    auto* label1 = new QLabel(QStringLiteral("需要上传的数据列表"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_grid1 = new ListGrid(this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->gridModel()->setAlternatingColors(QColor(Qt::white), QColor(242, 242, 242));
    vip::setRecordColumnWidths(*m_grid1);
    m_label4 = new QLabel(this);
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_label4->hide();
    m_label3 = new QLabel(this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label3->setStyleSheet(QStringLiteral("QLabel { background: black; color: #00ff00; padding: 4px; }"));
    m_label3->hide();
    m_pb1 = new QProgressBar(this);
    m_pb1->setObjectName(QStringLiteral("pb1"));
    m_pb1->setRange(0, 100);
    m_pb1->reset();

    const QString captions[uploadcmd::Count] = {QStringLiteral("开始上传↑↑↑↑↑"), QStringLiteral("开始测试"),
                                                QStringLiteral("停止上传测试")};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < uploadcmd::Count; ++i) {
        m_command[i] = new QPushButton(captions[i], this);
        m_command[i]->setObjectName(QStringLiteral("Command%1").arg(i + 1));
        m_command[i]->setAutoDefault(false);
        buttons->addWidget(m_command[i]);
    }
    buttons->addStretch();

    auto* head = new QHBoxLayout;
    head->addWidget(label1);
    head->addStretch();
    head->addWidget(m_label2);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(head);
    outer->addWidget(m_grid1, 1);
    outer->addWidget(m_label4);
    outer->addWidget(m_label3);
    outer->addWidget(m_pb1);
    outer->addLayout(buttons);

    connect(command(uploadcmd::Upload), &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(command(uploadcmd::Test), &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(command(uploadcmd::StopTest), &QPushButton::clicked, this, [this] { Command3_Click(); });
    // 停止上传测试 acts only while the test runs.
    command(uploadcmd::StopTest)->setEnabled(false);

    load_grid();
}

ShangChuan::~ShangChuan() = default;

QPushButton* ShangChuan::command(int index) const
{
    return index >= uploadcmd::Upload && index <= uploadcmd::StopTest ? m_command[index - uploadcmd::Upload] : nullptr;
}

bool ShangChuan::load_grid()
{
    QString error;
    m_row = -1;
    if (!vip::loadList(*m_grid1, *m_label2, vip::ConsumptionStore::pendingList(mainState().strYongHuID), &error)) {
        write_log(kSource, QStringLiteral("load_grid"), error);
        return false;
    }
    return true;
}

void ShangChuan::showStatus(const QString& text)
{
    m_label4->setText(text);
    m_label4->show();
    repaint();
}

void ShangChuan::Command1_Click()
{
    run();
}

int ShangChuan::run()
{
    if (m_running)
        return 0;
    m_running = true;
    command(uploadcmd::Test)->setEnabled(false);
    const int sent = upload();
    // Every end of a run, early or not, gives the window back as it was
    // before: start buttons and list usable, no status line.
    m_running = false;
    command(uploadcmd::Upload)->setEnabled(true);
    command(uploadcmd::Test)->setEnabled(!m_testStarted);
    m_grid1->setEnabled(true);
    m_label4->hide();
    return sent;
}

int ShangChuan::upload()
{
    command(uploadcmd::Upload)->setEnabled(false);
    m_grid1->setEnabled(false);
    m_label3->hide();

    if (!load_grid()) {
        showError(kSource, QStringLiteral("Command1_Click"), QStringLiteral("读取需要上传的数据失败"), this);
        m_testRunning = false;
        return 0;
    }
    const int count = m_grid1->rowCount();
    if (count == 0) {
        exclaim(QStringLiteral("没有需要上传的数据"), this);
        return 0;
    }
    showStatus(QStringLiteral("正在连接服务器……"));
    QString error;
    if (!conn_sqlserver(&error)) {
        write_log(kSource, QStringLiteral("conn_sqlserver"), error);
        exclaim(QStringLiteral("远程数据库连接错误"), this);
        return 0;
    }
    showStatus(QStringLiteral("正在上传数据……"));
    m_pb1->setRange(0, count);
    m_pb1->setValue(0);
    m_pb1->show();

    vip::ConsumptionStore store(conn());
    for (int i = 0; i < count; ++i) {
        QCoreApplication::processEvents();
        if (m_closing)
            return i; // the rows not sent yet wait for the next run
        m_row = i;
        const QString id = valueText(m_grid1->gridModel()->value(i, QStringLiteral("流水编号")));
        if (execProc() == 1) {
            exclaim(QStringLiteral("发生错误：流水编号为 %1 的记录未能上传（%2），这条及其后的记录仍为未上传。")
                        .arg(id, m_failure),
                    this);
            m_testRunning = false;
            m_pb1->hide();
            return i;
        }
        try {
            store.markSent(id);
        } catch (const DbError& e) {
            // The head office has the row and answers it as stored when the
            // next run sends it again; this run stops and says which row it is.
            showError(kSource, QStringLiteral("Command1_Click"),
                      QStringLiteral("流水编号 %1 已上传到总部，但本地未能标记为已上传：%2").arg(id, e.text()), this);
            m_testRunning = false;
            m_pb1->hide();
            return i;
        }
        m_pb1->setValue(i);
        emit rowSent(i);
    }
    m_label3->setText(QStringLiteral("上传成功！成功！"));
    m_label3->show();
    m_pb1->hide();
    load_grid();
    m_label4->hide();
    repaint();
    return count;
}

int ShangChuan::execProc()
{
    m_failure.clear();
    const ListGridModel* model = m_grid1->gridModel();
    if (m_row < 0 || m_row >= model->rowCount())
        return 1;
    QVariantMap row;
    for (int c = 0; c < model->columnCount(); ++c)
        row.insert(model->columnName(c), model->value(m_row, c));
    const QString id = valueText(row.value(QStringLiteral("流水编号")));
    // Every answer 1 leaves the row, the reason and the server's own words
    // in the log; the message names the row and the reason.
    const auto fail = [&](const QString& reason, const QString& detail) {
        m_failure = reason;
        write_log(kSource, QStringLiteral("execProc"),
                  QStringLiteral("流水编号 %1 未能上传：%2").arg(id, detail.isEmpty() ? reason : detail));
        return 1;
    };
    const auto answered = [&](int answer) {
        return answer == 1 ? fail(kHeldOtherwise, QStringLiteral("总部答复1，") + kHeldOtherwise) : answer;
    };
    // The run's connection serves every row: a new one per row cost six
    // times the call itself. It is opened again only when it is missing or
    // the server stopped answering on it.
    if (!conn_sql().isOpen() && !reconnect())
        return fail(kNoServer, QString());
    const ProcedureCall call = vip::uploadCall(row);
    try {
        return answered(conn_sql().call(call, kCallTimeout));
    } catch (const DbError& e) {
        if (conn_sql().answers())
            return fail(kServerFailed, e.text()); // the server refused the call itself
        write_log(kSource, QStringLiteral("execProc"), e.text());
    }
    // The link broke, perhaps after the head office stored the row. Calling
    // again on a new one cannot double it: the head office answers a record
    // number that it holds with the same record as stored.
    if (!reconnect())
        return fail(kNoServer, QString());
    try {
        return answered(conn_sql().call(call, kCallTimeout));
    } catch (const DbError& e) {
        return fail(conn_sql().answers() ? kServerFailed : kNoServer, e.text());
    }
}

bool ShangChuan::reconnect()
{
    QString error;
    if (conn_sqlserver(&error))
        return true;
    write_log(kSource, QStringLiteral("execProc"), error);
    prompt().message(QStringLiteral("总部服务器不通，网络不通。无法连接！过几分钟再试试看吧"), QStringLiteral("错误提示"),
                     Prompt::Exclamation, Prompt::Ok, this);
    return false;
}

void ShangChuan::Command2_Click()
{
    if (m_running)
        return;
    m_testStarted = true;
    command(uploadcmd::Test)->setEnabled(false);
    command(uploadcmd::StopTest)->setEnabled(true);
    m_testRunning = true;
    while (m_testRunning && !m_closing) {
        QCoreApplication::processEvents();
        if (!m_testRunning || m_closing)
            break;
        try {
            // Only this operator's rows: the others' are not this run's to resend.
            vip::ConsumptionStore(conn()).resetOperator(mainState().strYongHuID);
        } catch (const DbError& e) {
            showError(kSource, QStringLiteral("Command2_Click"), e.text(), this);
            break;
        }
        // A pass that sends nothing ends the test with its one message: the
        // next pass would only show it again, and a message in every pass
        // would stand between the operator and 停止上传测试.
        if (run() == 0)
            break;
    }
    m_testRunning = false;
    command(uploadcmd::StopTest)->setEnabled(false);
}

void ShangChuan::Command3_Click()
{
    m_testRunning = false;
}

void ShangChuan::reject()
{
    // A run or the test loop in progress ends at its next yield.
    m_closing = true;
    m_testRunning = false;
    QDialog::reject();
}

} // namespace orl
