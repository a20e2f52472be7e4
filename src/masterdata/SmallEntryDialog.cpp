/*
 * Builds the common body of the small add and edit dialogs and runs their save sequence. A derived
 * dialog passes its labels, chooses add or edit mode, and implements the saving and the list
 * reload. A button click goes through command1Click to the matching save, and saved then decides
 * whether the dialog closes. The index of a box or button is its key in the hash as well as the
 * suffix of its object name.
 */
#include "masterdata/SmallEntryDialog.h"

#include "masterdata/MasterCommon.h"
#include "platform/prompt/Prompt.h"
#include "platform/Twips.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl::masterdata {

SmallEntryDialog::SmallEntryDialog(Database& db, const QString& source, const QString& caption, int heightTwips,
                                   const QStringList& labels, QWidget* parent)
    : QDialog(parent), m_db(db), m_source(source)
{
    setObjectName(source);
    resize(px(5400), px(heightTwips));

    auto* outer = new QVBoxLayout(this);
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    QFont bold = m_label2->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_label2->setFont(bold);
    outer->addWidget(m_label2);
    // Needs m_label2 to exist already, because the caption goes to the window title and the label
    // together.
    setCaption(caption);

    auto* form = new QFormLayout;
    for (int i = 0; i < labels.size(); ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Text1_%1").arg(i));
        m_text1.insert(i, e);
        form->addRow(labels.at(i), e);
    }
    // Box 0 is the key and cannot be typed in. This also means labels must hold at least one
    // entry, since value(0) would otherwise be null.
    m_text1.value(0)->setEnabled(false);
    outer->addLayout(form);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    // List position is the button index, so the order must match entrydlgcmd: 0, 1, 2. The order
    // on screen is set separately by the addWidget calls below.
    const QStringList captions{QStringLiteral("保存"), QStringLiteral("取消"), QStringLiteral("保存修改")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QPushButton(captions.at(i), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Keeps Enter in a text box from pressing one of the buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { command1Click(i); });
        m_command1.insert(i, b);
    }
    bar->addWidget(m_command1.value(entrydlgcmd::SaveChanges));
    bar->addWidget(m_command1.value(entrydlgcmd::Save));
    bar->addWidget(m_command1.value(entrydlgcmd::Cancel));
    bar->addStretch(1);
    outer->addLayout(bar);
}

SmallEntryDialog::~SmallEntryDialog() = default;

void SmallEntryDialog::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    m_label2->setText(caption);
}

// The key box gets a placeholder text, not a value; a save_add that read box 0 would get that
// text.
void SmallEntryDialog::showAddMode()
{
    m_command1.value(entrydlgcmd::Save)->setVisible(true);
    m_command1.value(entrydlgcmd::SaveChanges)->setVisible(false);
    m_text1.value(0)->setText(QStringLiteral("自动生成"));
}

// Leaves the key box alone, so the derived dialog has to fill in the record's key itself.
void SmallEntryDialog::showEditMode()
{
    m_command1.value(entrydlgcmd::Save)->setVisible(false);
    m_command1.value(entrydlgcmd::SaveChanges)->setVisible(true);
}

void SmallEntryDialog::reportFailure(const QString& description)
{
    // The empty procedure name drops that part of the message.
    prompt().message(failureText(m_source, QString(), description), programTitle(), Prompt::NoIcon, Prompt::Ok,
                     this);
}

void SmallEntryDialog::saved(bool ok, const QString& failureText)
{
    // The dialog stays open with its input, so the user can correct it and save again. This
    // general message follows the detailed one from reportFailure.
    if (!ok) {
        prompt().message(failureText, QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
        return;
    }
    prompt().message(QStringLiteral("成功！"), QStringLiteral("提示"), Prompt::NoIcon, Prompt::Ok, this);
    // The list is reloaded before accept, so it already shows the change when the opener regains
    // control.
    reloadList();
    accept();
}

void SmallEntryDialog::command1Click(int index)
{
    switch (index) {
    // The save runs first, as an argument, and saved sees only its result. No DbError is caught
    // here, so the overrides have to turn a failed statement into false.
    case entrydlgcmd::Save: saved(save_add(), QStringLiteral("添加出错！")); break;
    case entrydlgcmd::Cancel: reject(); break;
    case entrydlgcmd::SaveChanges: saved(save_edit(), QStringLiteral("修改出错！")); break;
    default: break;
    }
}

} // namespace orl::masterdata
