#pragma once
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orl {
class Database;

// The window of the program `update` ("OrleskNote-软件升级..."): one button
// 开始下载 that migrates the database beside the program to the current
// version, downloads the newest main program over the installed one, then
// starts it and ends the updater.
class Update1 : public QWidget {
    Q_OBJECT
public:
    explicit Update1(Database& db, QWidget* parent = nullptr);

    // The whole upgrade; returns when it has ended (success ends the program
    // through the prompt service).
    void PushButton_Click();

    // The main program's file beside the updater, and its download path.
    static QString mainProgramPath();
    static QString mainProgramUrlPath() { return QStringLiteral("/shd/OrleskNote"); }
    // "请先关闭[rivirev],再进行升级操作"
    static QString closeMainProgramText();

    void setDownloadTimeout(int ms) { m_timeoutMs = ms; }

    QPushButton* pushButton() const { return m_button; }
    QLabel* label1() const { return m_label1; }
    QLabel* label3() const { return m_label3; }
    QProgressBar* progressBar1() const { return m_progress; }

private:
    void showProgress(qint64 received, qint64 total);
    void tellMainProgramRunning();

    Database& m_db;
    QPushButton* m_button = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label3 = nullptr;
    QProgressBar* m_progress = nullptr;
    int m_timeoutMs = 0;
};

// The updater's start: waits up to waitMs for the main program that started
// it to release the database, takes the database lock for the life of the
// process and opens the connection. False (after telling the user) when the
// updater must end.
bool startUpdater(int waitMs = 5000);

} // namespace orl
