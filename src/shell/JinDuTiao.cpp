#include "shell/JinDuTiao.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace orl {

namespace {
const QString kCaptions[] = {QStringLiteral("正在构造软件窗体1，请稍等……"),
                             QStringLiteral("正在构造软件窗体2，请稍等……")};
} // namespace

// A failing step is skipped: the login window must appear even so.
template <typename F>
static void guarded(F f)
{
    try {
        f();
    } catch (...) {
    }
}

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
    // The wait for the first tick loads the captions' font, so that the
    // first caption's repaint does not.
    QTimer::singleShot(0, this, [this] { QFontMetrics(m_label->font()).horizontalAdvance(kCaptions[0]); });
}

JinDuTiao::~JinDuTiao() = default;

QString JinDuTiao::labelText() const
{
    return m_label->text();
}

// The wait for the last tick builds the login window, hidden. Ticks that
// come meanwhile (an error message it shows runs a modal loop) wait for it.
void JinDuTiao::buildLogin()
{
    const QPointer<JinDuTiao> self(this);
    m_building = true;
    QWidget* login = nullptr;
    guarded([&login] { login = buildDengLu(); });
    if (!self) {
        delete login;
        return;
    }
    m_building = false;
    m_login = login;
}

void JinDuTiao::tick()
{
    if (m_building)
        return;
    switch (m_step) {
    case 0:
        m_label->setVisible(true);
        m_label->setText(kCaptions[0]);
        repaint();
        emit stepStarted(0, m_label->text());
        m_step = 1;
        break;
    case 1:
        m_label->setVisible(true);
        m_label->setText(kCaptions[1]);
        repaint();
        emit stepStarted(1, m_label->text());
        m_step = 2;
        buildLogin();
        break;
    case 2:
        m_timer.stop();
        emit stepStarted(2, QString());
        guarded([this] { showDengLu(m_login); });
        m_login = nullptr;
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
    if (m_login) // closed before its last step
        m_login->deleteLater();
    e->accept();
}

} // namespace orl
