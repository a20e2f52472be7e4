#pragma once
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace orl {

// The loading window: on three consecutive timer ticks it shows its two
// captions, then shows the login window and closes itself. The login window
// is built, hidden, while it waits for its last tick; the note list and the
// product window are pre-built (and unloaded again) once the login window has
// painted.
class JinDuTiao : public QWidget {
    Q_OBJECT
public:
    explicit JinDuTiao(QWidget* parent = nullptr);
    ~JinDuTiao() override;
    int step() const { return m_step; }
    QString labelText() const;

signals:
    // Emitted as each step begins, with the caption it shows.
    void stepStarted(int step, const QString& caption);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void tick();
    void buildLogin();
    QTimer m_timer;
    QLabel* m_label = nullptr;
    QPointer<QWidget> m_login; // built, not shown yet
    bool m_building = false;
    int m_step = 0;
};

// Start-up steps; a pre-load is a no-op until the window it concerns exists
// in the program.
void preload_SongHuoDanList();
void preload_ChanPin();
void unload_preloaded();
// The login window, built and laid out but hidden.
QWidget* buildDengLu();
// Shows the login window given (one built here when null); the note list and
// the product window are pre-loaded right after its first paint.
void showDengLu(QWidget* built = nullptr);

} // namespace orl
