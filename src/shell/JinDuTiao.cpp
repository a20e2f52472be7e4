#include "shell/JinDuTiao.h"

#include "services/Log.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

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
    } catch (const std::exception& e) {
        write_log(QStringLiteral("JinDuTiao"), QStringLiteral("tick"), QString::fromUtf8(e.what()));
    } catch (...) {
        write_log(QStringLiteral("JinDuTiao"), QStringLiteral("tick"), QStringLiteral("unknown exception"));
    }
}

// One step per tick. A step that shows a message runs a modal loop, in
// which further ticks come: they wait until the step has ended.
void JinDuTiao::tick()
{
    if (m_busy)
        return;
    const QPointer<JinDuTiao> self(this);
    m_busy = true;
    const int step = m_step;
    switch (step) {
    case 0:
    case 1:
        m_label->setVisible(true);
        m_label->setText(step == 0 ? QStringLiteral("正在构造软件窗体1，请稍等……")
                                   : QStringLiteral("正在构造软件窗体2，请稍等……"));
        repaint();
        emit stepStarted(step, m_label->text());
        guarded(step == 0 ? preload_SongHuoDanList : preload_ChanPin);
        if (!self)
            return;
        m_step = step + 1;
        break;
    case 2:
        m_timer.stop();
        emit stepStarted(2, QString());
        guarded(showDengLu);
        if (!self)
            return;
        close();
        break;
    default:
        m_timer.stop();
        close();
        break;
    }
    if (self)
        m_busy = false;
}

void JinDuTiao::closeEvent(QCloseEvent* e)
{
    m_timer.stop();
    guarded(unload_preloaded);
    e->accept();
}

} // namespace orl
