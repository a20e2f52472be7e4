#include "shell/JinDuTiao.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace orl {

JinDuTiao::JinDuTiao(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("加载进度条"));
    setObjectName(QStringLiteral("JinDuTiao"));
    resize(360, 90);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    auto* inner = new QVBoxLayout(panel);
    m_label = new QLabel(panel);
    m_label->setObjectName(QStringLiteral("Label"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setVisible(false);
    inner->addWidget(m_label);

    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &JinDuTiao::tick);
    m_timer.start();
}

JinDuTiao::~JinDuTiao() = default;

QString JinDuTiao::labelText() const
{
    return m_label->text();
}

// A failing step is skipped and the sequence goes on: the login window must
// appear even when a pre-load fails.
template <typename F>
static void guarded(F f)
{
    try {
        f();
    } catch (...) {
    }
}

void JinDuTiao::tick()
{
    switch (m_step) {
    case 0:
        m_label->setVisible(true);
        m_label->setText(QStringLiteral("正在构造软件窗体1，请稍等……"));
        repaint();
        emit stepStarted(0, m_label->text());
        guarded(preload_SongHuoDanList);
        m_step = 1;
        break;
    case 1:
        m_label->setVisible(true);
        m_label->setText(QStringLiteral("正在构造软件窗体2，请稍等……"));
        repaint();
        emit stepStarted(1, m_label->text());
        guarded(preload_ChanPin);
        m_step = 2;
        break;
    case 2:
        m_timer.stop();
        emit stepStarted(2, QString());
        guarded(showDengLu);
        close();
        break;
    default:
        m_timer.stop();
        close();
        break;
    }
}

void JinDuTiao::closeEvent(QCloseEvent* e)
{
    m_timer.stop();
    guarded(unload_preloaded);
    e->accept();
}

} // namespace orl
