#pragma once
#include "platform/net/Downloader.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace orl {

// Indices of the format download window's (XiaZaiGeShi) Command buttons.
namespace downloadcmd {
enum : int {
    Download = 0, // 确定下载
    Refresh = 1   // 刷新网络...
};
} // namespace downloadcmd
class GeShiGL;

// "最新格式列表": the print formats the maker offers. Fetches the format
// list page, lists its rows, and on a double-click downloads the chosen
// template into template888/download/ and imports it through the manager.
class XiaZaiGeShi : public QDialog {
    Q_OBJECT
public:
    // manager: the format manager that imports a download (the opener).
    explicit XiaZaiGeShi(GeShiGL* manager, QWidget* parent = nullptr);
    ~XiaZaiGeShi() override;

    // Fetches the page again (刷新网络...). Ignored while a fetch runs.
    void get_format_list();
    bool isFetching() const;
    // Downloads and imports the active row; true when the import succeeded.
    bool downloadfile();

    // Status texts.
    static QString connectingText() { return QStringLiteral("正在连接网络...."); }
    static QString readyText() { return QStringLiteral("  [双击格式名称，开始下载!]"); }
    // Why no list or not all of it came, with the downloader's advice for
    // the failure: failure and reason are the page fetch's, or WrongKind for
    // a page that came but is no list or a list cut short.
    static QString failureText(Downloader::Failure failure, const QString& reason);
    // How long a fetch of the list waits for the server to say something.
    void setFetchTimeout(int ms) { m_fetch->setTimeout(ms); }
    // After the user kept the stored format of that name.
    static QString keptText(const QString& name);
    // After a download whose import into the store failed.
    static QString loadFailedText();

    QLabel* label() const { return m_label; }
    QTableWidget* grid1() const { return m_grid; }
    QPushButton* command(int index) const { return index == downloadcmd::Download ? m_command0 : m_command1; }
    QString text1() const { return m_text1; }

signals:
    // A fetch of the list has ended (shown or failed).
    void listFetched();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void init_grid();
    void onPage(bool ok);
    void onDoubleClick();
    void setStatus(const QString& text, const QColor& color);

    GeShiGL* m_manager = nullptr;
    Downloader* m_fetch = nullptr;
    QLabel* m_label = nullptr;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_command0 = nullptr;
    QPushButton* m_command1 = nullptr;
    QString m_text1;
    bool m_needRefresh = true;
};

} // namespace orl
