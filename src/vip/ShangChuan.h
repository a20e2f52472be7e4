#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orl {
class ListGrid;

// The upload window's (ShangChuan) buttons, numbered as their names
// Command1..Command3.
namespace uploadcmd {
enum : int {
    Upload = 1,   // 开始上传↑↑↑↑↑ (Command1)
    Test = 2,     // 开始测试 (Command2)
    StopTest = 3, // 停止上传测试 (Command3)
    Count = 3
};
} // namespace uploadcmd

// The upload of the current operator's unsent consumption records to the
// head office over one connection per run, one call of its procedure per
// record; a record the head office took is marked as uploaded at once. A
// run cut after the head office stored a record sends it again next time,
// and the head office answers a record it holds as stored.
// 开始测试 repeats the upload (every record of the operator made unsent
// again) until 停止上传测试, an error, a pass that sends nothing, or the
// window closes.
class ShangChuan : public QDialog {
    Q_OBJECT
public:
    explicit ShangChuan(QWidget* parent = nullptr);
    ~ShangChuan() override;

    // Handlers, callable like the user's clicks.
    void Command1_Click(); // 开始上传↑↑↑↑↑: one run
    void Command2_Click(); // 开始测试
    void Command3_Click(); // 停止上传测试

    // The remote call for the list's current row: the procedure's answer,
    // 1 when the server refused it or it could not be made (the reason then
    // logged and held for the run's message).
    int execProc();

    ListGrid* grid1() const { return m_grid1; }
    QLabel* label2() const { return m_label2; }
    QLabel* label3() const { return m_label3; }
    QLabel* label4() const { return m_label4; }
    QProgressBar* pb1() const { return m_pb1; }
    QPushButton* command(int index) const; // uploadcmd::
    bool testRunning() const { return m_testRunning; }

signals:
    // A row has been sent and marked (value of the progress bar).
    void rowSent(int index);

protected:
    void reject() override;

private:
    bool load_grid();
    // A new remote connection; false after telling the user it failed.
    bool reconnect();
    void showStatus(const QString& text);
    // One upload run; answers the number of rows sent.
    int run();
    int upload();

    ListGrid* m_grid1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label4 = nullptr;
    QProgressBar* m_pb1 = nullptr;
    QPushButton* m_command[uploadcmd::Count] = {}; // Command1 first
    int m_row = -1;
    QString m_failure; // why the last execProc answered 1, in the message's words
    bool m_running = false;
    bool m_testRunning = false;
    bool m_testStarted = false; // 开始测试 is offered once per window
    bool m_closing = false;
};

} // namespace orl
