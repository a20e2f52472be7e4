/*
 * Builds the login window, checks the typed password against 用户表 and hands over to the main
 * window. Choosing an operator refreshes the password box; the login button and the Enter key both
 * go through SSCommand1_Click to logIn. The operator is kept in the shared MainState, which logIn
 * fills before it calls showMainForm and puts back if anything throws. The two ways out differ: a
 * login closes just this window, while the close button closes the database connection and ends
 * the program.
 */
#include "shell/DengLu.h"

#include "services/SearchText.h"

#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "shell/MainForm.h"
#include "services/MainModule.h"
#include "services/VersionInfo.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

const QString DengLu::InitialPassword = QStringLiteral("736");

DengLu::DengLu(QWidget* parent)
    : QWidget(parent)
{
    // close() also destroys the window, so it must be created with new and not be used after logIn
    // has closed it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("DengLu"));
    setWindowTitle(QStringLiteral("系统登录"));

    auto* title = new QLabel(QStringLiteral("OrleskNote打印软件"), this);
    title->setObjectName(QStringLiteral("Label4"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    auto* nameCaption = new QLabel(QStringLiteral("操作员"), this);
    nameCaption->setObjectName(QStringLiteral("Label2_2"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setEditable(false);

    auto* passwordCaption = new QLabel(QStringLiteral("密码"), this);
    passwordCaption->setObjectName(QStringLiteral("Label2_1"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Text1_2"));
    m_password->setEchoMode(QLineEdit::Password);

    m_login = new QPushButton(QStringLiteral("登录(&Y)"), this);
    m_login->setObjectName(QStringLiteral("SSCommand1_0"));
    m_close = new QPushButton(QStringLiteral("关闭(&Q)"), this);
    m_close->setObjectName(QStringLiteral("SSCommand1_3"));

    auto* versionCaption = new QLabel(QStringLiteral("当前版本号："), this);
    versionCaption->setObjectName(QStringLiteral("Label3"));
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("Label1"));

    auto* hint = new QLabel(QStringLiteral("操作员的初始密码是：") + InitialPassword + QStringLiteral(" 请及时更改"), this);
    hint->setObjectName(QStringLiteral("Label5"));
    QPalette red = hint->palette(); // a palette, not a style sheet: quicker to the first paint
    red.setColor(QPalette::WindowText, Qt::red);
    hint->setPalette(red);

    auto* fields = new QGridLayout;
    fields->addWidget(nameCaption, 0, 0);
    fields->addWidget(m_combo, 0, 1);
    fields->addWidget(passwordCaption, 1, 0);
    fields->addWidget(m_password, 1, 1);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(m_close);

    auto* version = new QHBoxLayout;
    version->addWidget(versionCaption);
    version->addWidget(m_version);
    version->addStretch();

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(title);
    outer->addLayout(fields);
    outer->addWidget(hint);
    outer->addLayout(buttons);
    outer->addLayout(version);
    resize(420, 240);

    // Connected before the list is loaded; load_user_list therefore has to block the signal while
    // it fills the combo box.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { fill_init_mima(); });
    connect(m_login, &QPushButton::clicked, this, [this] { SSCommand1_Click(logincmd::Login); });
    connect(m_close, &QPushButton::clicked, this, [this] { SSCommand1_Click(logincmd::Close); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { SSCommand1_Click(logincmd::Login); });

    // Form load: version, then the operator list; a failing step is reported
    // and the next one runs.
    m_version->setText(programVersion());
    try {
        load_user_list();
    } catch (const DbError& e) {
        showError(QStringLiteral("DengLu"), QStringLiteral("Form_Load"), e.text(), this);
    }
}

void DengLu::load_user_list()
{
    const QList<QSqlRecord> rows = conn().rows(QStringLiteral("select * from 用户表 "));
    {
        // Clearing the box and adding the first item both change the current index. Unblocked,
        // each change would run fill_init_mima and its query against a half-filled list. The inner
        // braces end the block before the selection below.
        QSignalBlocker block(m_combo);
        m_combo->clear();
        for (const QSqlRecord& r : rows)
            m_combo->addItem(trimBlanks(r.value(QStringLiteral("YongHuMing")).toString()));
    }
    if (m_combo->count() > 0) {
        m_combo->setCurrentIndex(0);
        // Called directly because the first item added is already current: setCurrentIndex(0) then
        // changes nothing and sends no signal.
        fill_init_mima();
    }
}

void DengLu::fill_init_mima()
{
    try {
        const QList<QSqlRecord> rows = conn().rows(QStringLiteral("select MiMa from 用户表 where YongHuMing=?"),
                                                   {trimBlanks(m_combo->currentText())});
        // Without a matching account the box keeps what it holds.
        if (rows.isEmpty())
            return;
        const QVariant stored = rows.first().value(0);
        // This comparison is exact, whereas logIn trims both sides first. A null password empties
        // the box, as any other value does.
        if (!stored.isNull() && stored.toString() == InitialPassword)
            m_password->setText(InitialPassword);
        else
            m_password->clear();
    } catch (...) {
        // The pre-fill is a convenience; the login itself reports problems.
    }
}

void DengLu::SSCommand1_Click(int index)
{
    if (index == logincmd::Login)
        logIn();
    else if (index == logincmd::Close)
        closeProgram();
}

// Shows the error, then asks whether to go on. On any answer but Yes it requests the program's end
// itself and returns false, so a caller that gets false has only to return.
bool DengLu::reportClickError(const QString& description)
{
    showError(QStringLiteral("DengLu"), QStringLiteral("SSCommand1_Click"), description, this);
    if (prompt().message(QStringLiteral("是否继续进行下一步操作？"), QStringLiteral("错误提示"), Prompt::Question,
                         Prompt::YesNo, this) == Prompt::AnswerYes)
        return true;
    prompt().exitProgram(0);
    return false;
}

void DengLu::logIn()
{
    // A copy, not a reference: the catch block below needs the values from before the login.
    const MainState before = mainState();
    try {
        const QList<QSqlRecord> rows = conn().rows(QStringLiteral("select * from 用户表 where YongHuMing = ?"),
                                                   {trimBlanks(m_combo->currentText())});
        if (rows.isEmpty()) {
            prompt().message(QStringLiteral("用户不存在！"), QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok,
                             this);
            return;
        }
        const QSqlRecord& row = rows.first();
        const QVariant stored = row.value(QStringLiteral("MiMa"));
        // The null test comes first because a null converts to an empty string, which would match
        // an empty password box. Blanks around the typed or the stored password do not count.
        if (stored.isNull() || trimBlanks(stored.toString()) != trimBlanks(m_password->text())) {
            prompt().message(QStringLiteral("密码错误,系统初始密码为：") + InitialPassword, QStringLiteral("提示"),
                             Prompt::Exclamation, Prompt::Ok, this);
            return;
        }
        // The operator must be set before showMainForm, which reads strYongHuMing for the window
        // title.
        MainState& state = mainState();
        state.strYongHuID = trimBlanks(row.value(QStringLiteral("YongHuID")).toString());
        state.strYongHuMing = trimBlanks(row.value(QStringLiteral("YongHuMing")).toString());
        state.strMiMa = trimBlanks(stored.toString());
        showMainForm();
    } catch (const std::exception& e) {
        // Nobody is logged in after a failure: the operator stays as it was
        // and, unless the user ends the program, the login window stays open.
        const QString description = QString::fromUtf8(e.what());
        MainState& state = mainState();
        state.strYongHuID = before.strYongHuID;
        state.strYongHuMing = before.strYongHuMing;
        state.strMiMa = before.strMiMa;
        // The answer is not needed here: on Yes the window simply stays for another try, otherwise
        // the end of the program has already been requested.
        reportClickError(description);
        return;
    }
    // Reached only after a successful login. The main window is shown first, so a window is on
    // screen throughout the change.
    close();
}

// A connection that fails to close does not keep the program alive: Yes goes on to exitProgram
// below, and for any other answer reportClickError has already called it.
void DengLu::closeProgram()
{
    try {
        conn().close();
    } catch (const std::exception& e) {
        if (!reportClickError(QString::fromUtf8(e.what())))
            return;
    }
    prompt().exitProgram(0);
}

} // namespace orl
