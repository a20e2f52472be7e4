#pragma once
#include <QTimer>
#include <QWidget>

class QLabel;

namespace orl {

// The loading window: on three consecutive timer ticks it pre-builds the note
// list, then the product window, each under its caption, then shows the login
// window and closes itself together with the two pre-built windows.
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
    QTimer m_timer;
    QLabel* m_label = nullptr;
    int m_step = 0;
    bool m_busy = false; // a step is running
};

// Start-up steps the loading window runs; each is a no-op until the window
// it concerns exists in the program.
void preload_SongHuoDanList();
void preload_ChanPin();
void unload_preloaded();
void showDengLu();

} // namespace orl
