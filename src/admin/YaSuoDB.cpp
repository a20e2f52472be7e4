/*
 * Runs the database compaction from a small dialog and shows the file size before and after it.
 * The constructor fixes the path and measures the first size; the start button then calls yasuo on
 * the same path and fills in the second size on success. The work runs inside the click handler,
 * so the dialog has to paint its busy notice by itself.
 */
#include "admin/YaSuoDB.h"

#include "platform/paths/AppFolder.h"
#include "platform/prompt/Prompt.h"
#include "services/YaSuo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

YaSuoDB::YaSuoDB(QWidget* parent)
    : QDialog(parent), m_path(appPath(QStringLiteral("db.mdb")))
{
    setObjectName(QStringLiteral("YaSuoDB"));
    setWindowTitle(QStringLiteral("优化数据库"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("优化一下数据库,软件的响应速度将会有非常明显的提升！"), this));
    auto* grid = new QGridLayout;
    // Busy follows the two size panels in the enum, so its value 2 is also their count, here and
    // in the loop that places them.
    const QString captions[compactpanel::Busy] = {QStringLiteral("优化前数据库文件大小："),
                                                  QStringLiteral("优化后数据库文件大小：")};
    for (int i = 0; i < compactpanel::Count; ++i) {
        m_panel[i] = new QLabel(this);
        m_panel[i]->setObjectName(QStringLiteral("SSPanel_%1").arg(i));
        m_panel[i]->setFrameShape(QFrame::Panel);
        m_panel[i]->setFrameShadow(QFrame::Sunken);
        m_panel[i]->setMinimumWidth(160);
    }
    for (int i = 0; i < compactpanel::Busy; ++i) {
        grid->addWidget(new QLabel(captions[i], this), i, 0);
        grid->addWidget(m_panel[i], i, 1);
    }
    root->addLayout(grid);
    m_panel[compactpanel::Busy]->setText(QStringLiteral("正在优化，请稍后....."));
    m_panel[compactpanel::Busy]->setAlignment(Qt::AlignCenter);
    m_panel[compactpanel::Busy]->setVisible(false);
    root->addWidget(m_panel[compactpanel::Busy]);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const QString pushCaptions[compactcmd::Count] = {QStringLiteral("开始优化！"), QStringLiteral("关闭")};
    for (int i = 0; i < compactcmd::Count; ++i) {
        m_push[i] = new QPushButton(pushCaptions[i], this);
        m_push[i]->setObjectName(QStringLiteral("PushButton_%1").arg(i));
        m_push[i]->setAutoDefault(false);
        // The index is captured by value, since i is gone by the time a button is clicked.
        connect(m_push[i], &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
        buttons->addWidget(m_push[i]);
    }
    root->addLayout(buttons);
    // Measured only here, so the panel keeps the size from the opening of the window while the
    // file changes.
    m_panel[compactpanel::Before]->setText(size_text(m_path));
}

// Returns null for an index outside compactcmd, where panel expects a valid one.
QPushButton* YaSuoDB::pushButton(int index) const
{
    return index >= 0 && index < compactcmd::Count ? m_push[index] : nullptr;
}

void YaSuoDB::PushButton_Click(int index)
{
    if (index == compactcmd::Close) {
        reject();
        return;
    }
    if (index != compactcmd::Start)
        return;
    m_panel[compactpanel::Busy]->setVisible(true);
    // repaint draws at once; update would wait for the event loop, which does not run again until
    // yasuo has returned.
    repaint();
    const bool ok = yasuo(m_path);
    // After a failure the panel keeps its former text, and the handler ends below without the
    // success message.
    if (ok)
        m_panel[compactpanel::After]->setText(size_text(m_path));
    m_panel[compactpanel::Busy]->setVisible(false);
    repaint();
    if (!ok)
        return;
    prompt().message(QStringLiteral("数据库优化完毕！\r\n\r\n优化前为：") + m_panel[compactpanel::Before]->text()
                         + QStringLiteral("  \r\n优化后为：") + m_panel[compactpanel::After]->text()
                         + QStringLiteral("  "),
                     QStringLiteral("操作成功"), Prompt::Information, Prompt::Ok, this);
}

} // namespace orl
