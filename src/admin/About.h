#pragma once
#include "platform/net/Downloader.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace orl {

// The newest version the version page states: the text after the first
// "最新版本" and before the first "结束", without blanks at the ends;
// nullopt when a marker is missing, misplaced or the text is no version.
std::optional<QString> newestVersionOfPage(const QString& page);

// True when newest is a later version than current (numbers compared
// component by component).
bool isNewerVersion(const QString& newest, const QString& current);

// Indices of the about box's (About) Label labels and Command buttons.
namespace aboutlabel {
enum : int {
    VersionCaption = 0, // 版    本：
    Version = 1,        // the program's version
    Maker = 2,          // OrleskNote软件工作室 出品
    WebCaption = 3,     // 公司网址：
    Blurb = 4,          // what the program is
    CurrentCaption = 5, // 当前版本号：
    Current = 6,        // the program's version
    NewestCaption = 7,  // 最新版本号：
    Newest = 8,         // the newest version, or the progress of the check
    Failure = 9         // why the check failed (hidden until a check fails)
};
} // namespace aboutlabel
namespace aboutcmd {
enum : int {
    Upgrade = 0, // 确定升级↑↑
    Exit = 1     // 退出
};
} // namespace aboutcmd

// "关于本软件": the running version, the maker, and the upgrade: asks the
// maker's host for the newest version and, when it is newer, downloads the
// program `update`, starts it and ends the main program.
class About : public QDialog {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
    ~About() override;

    static QString pagePath() { return QStringLiteral("/shd/lastbbh.html"); }
    static QString updaterPath() { return QStringLiteral("/shd/update"); }
    // The failure line of a version check (aboutlabel::Failure): what kept
    // the newest version from being known and what to do (Downloader::advice).
    // failure and reason are the page fetch's, or WrongKind for a page that
    // came but states no version.
    static QString failureText(Downloader::Failure failure, const QString& reason);
    // How long the version check waits for the server to say something.
    void setCheckTimeout(int ms) { m_fetch->setTimeout(ms); }

    // Asks for the newest version (asynchronous; checkDone follows).
    void check_version();
    bool isChecking() const;
    // aboutcmd::.
    void commandClick(int index);

    QLabel* label(int index) const { return m_labels.value(index); }
    QCheckBox* ssCheck() const { return m_ssCheck; }
    QPushButton* command(int index) const { return m_commands.value(index); }
    QTabWidget* tabs() const { return m_tabs; }
    QString text1() const { return m_text1; }

signals:
    void checkDone();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onPage(bool ok);
    void showCheckFailure(const QString& text);
    void upgrade();

    QHash<int, QLabel*> m_labels;
    QHash<int, QPushButton*> m_commands;
    QCheckBox* m_ssCheck = nullptr;
    QTabWidget* m_tabs = nullptr;
    Downloader* m_fetch = nullptr;
    QString m_text1;
    bool m_checkedOnShow = false;
};

} // namespace orl
