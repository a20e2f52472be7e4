#pragma once
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orl {
class Database;

// The window of the program `update` ("OrleskNote-软件升级..."): one button
// 开始下载 that migrates the database beside the program to the current
// version (and says what it did), downloads the newest main program over the
// installed one, then lets go of the database, starts the main program and
// ends the updater.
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
    // "请先关闭[OrleskNote],再进行升级操作"
    static QString closeMainProgramText();
    // What the migration did: "数据库已从 2.0 升级到 2.4", or that the
    // database was already current. before: the version read before it
    // (nullopt when it could not be read).
    static QString migrationText(const std::optional<QString>& before, const QString& after);

    void setDownloadTimeout(int ms) { m_timeoutMs = ms; }

    QPushButton* pushButton() const { return m_button; }
    QLabel* label1() const { return m_label1; }
    QLabel* label2() const { return m_label2; }
    QLabel* label3() const { return m_label3; }
    QProgressBar* progressBar1() const { return m_progress; }

private:
    void showProgress(qint64 received, qint64 total);
    void tellMainProgramRunning();
    std::optional<QString> recordedVersion(const QString& fallback);
    bool handOver(const QString& program, QString* error);

    Database& m_db;
    QPushButton* m_button = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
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
