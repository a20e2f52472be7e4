#include "masterdata/ZiLiaoAdd.h"

#include "masterdata/MasterCommon.h"
#include "masterdata/ZiLiao.h"
#include "masterdata/ZiLiaoStore.h"
#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

ZiLiaoAdd::ZiLiaoAdd(QWidget* parent) : ZiLiaoAdd(conn(), parent) {}

ZiLiaoAdd::ZiLiaoAdd(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("ZiLiaoAdd"));
    setWindowTitle(QStringLiteral("新增基础资料"));
    resize(5400 / 15, 2700 / 15);

    auto* outer = new QVBoxLayout(this);
    m_label2 = new QLabel(QStringLiteral("新增基础资料"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    QFont bold = m_label2->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_label2->setFont(bold);
    outer->addWidget(m_label2);

    auto* form = new QFormLayout;
    const QStringList labels{QStringLiteral("编号："), QStringLiteral("名称：")};
    for (int i = 0; i < labels.size(); ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Text1_%1").arg(i));
        m_text1.insert(i, e);
        form->addRow(labels.at(i), e);
    }
    m_text1.value(0)->setEnabled(false);
    outer->addLayout(form);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    const QStringList captions{QStringLiteral("保存"), QStringLiteral("取消"), QStringLiteral("保存修改")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QPushButton(captions.at(i), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { command1Click(i); });
        m_command1.insert(i, b);
    }
    bar->addWidget(m_command1.value(2));
    bar->addWidget(m_command1.value(0));
    bar->addWidget(m_command1.value(1));
    bar->addStretch(1);
    outer->addLayout(bar);
}

ZiLiaoAdd::~ZiLiaoAdd() = default;

void ZiLiaoAdd::openForAdd(const QString& leiBie)
{
    LeiBie = leiBie;
    setWindowTitle(QStringLiteral("新增") + leiBie);
    m_label2->setText(QStringLiteral("新增") + leiBie);
    m_command1.value(0)->setVisible(true);
    m_command1.value(2)->setVisible(false);
    m_text1.value(0)->setText(QStringLiteral("自动生成"));
}

void ZiLiaoAdd::openForEdit(const QString& leiBie, const QString& xuHao, const QString& name)
{
    setWindowTitle(QStringLiteral("修改") + leiBie);
    m_label2->setText(QStringLiteral("修改") + leiBie);
    m_command1.value(0)->setVisible(false);
    m_command1.value(2)->setVisible(true);
    m_text1.value(0)->setText(xuHao);
    m_text1.value(1)->setText(name);
    LeiBie = leiBie;
}

void ZiLiaoAdd::reportFailure(const QString& description)
{
    prompt().message(masterdata::failureText(QStringLiteral("ZiLiaoAdd"), QString(), description),
                     masterdata::programCaption(), Prompt::NoIcon, Prompt::Ok, this);
}

bool ZiLiaoAdd::save_add()
{
    try {
        ZiLiaoStore(m_db).add(m_text1.value(1)->text(), LeiBie);
    } catch (const DbError& e) {
        reportFailure(e.text());
        return true;
    }
    return false;
}

bool ZiLiaoAdd::save_edit()
{
    try {
        ZiLiaoStore(m_db).rename(m_text1.value(0)->text(), m_text1.value(1)->text());
    } catch (const DbError& e) {
        reportFailure(e.text());
        return true;
    }
    return false;
}

void ZiLiaoAdd::reloadList()
{
    if (m_list)
        m_list->jiazai();
}

void ZiLiaoAdd::command1Click(int index)
{
    switch (index) {
    case 0:
        if (save_add()) {
            prompt().message(QStringLiteral("添加出错！"), QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok,
                             this);
            return;
        }
        prompt().message(QStringLiteral("成功！"), QStringLiteral("提示"), Prompt::NoIcon, Prompt::Ok, this);
        reloadList();
        accept();
        break;
    case 1: reject(); break;
    case 2:
        if (save_edit()) {
            prompt().message(QStringLiteral("修改出错！"), QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok,
                             this);
            return;
        }
        prompt().message(QStringLiteral("成功！"), QStringLiteral("提示"), Prompt::NoIcon, Prompt::Ok, this);
        reloadList();
        accept();
        break;
    default: break;
    }
}

void ZiLiaoAdd::done(int result)
{
    LeiBie.clear();
    QDialog::done(result);
}

} // namespace orl
