#pragma once
#include <QDialog>
#include <QHash>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {

// Indices of the format manager's (GeShiGL) Command buttons.
namespace formatcmd {
enum : int {
    OpenLocal = 0,  // 打开本地格式
    Delete = 1,     // 删除
    SaveAsFile = 2, // 保存为文档
    Download = 3    // 下载最新格式
};
} // namespace formatcmd
class Database;
class ListGrid;

// "打印格式管理": the list of print formats (编号, 格式名称, 默认 as a check
// box, the default row in red), import of a template file as a new format or
// as the new content of the format of the same name, delete, save of a
// format's template into the template folder, and the download window. The
// default marks are stored when the window closes, in one transaction.
class GeShiGL : public QDialog {
    Q_OBJECT
public:
    explicit GeShiGL(QWidget* parent = nullptr);
    GeShiGL(Database& db, QWidget* parent = nullptr);
    ~GeShiGL() override;

    // How an import ended, for a caller that reports it in its own words:
    // loaded; declined (the user answered No to replacing the format of the
    // same name: nothing changed, nothing to report); failed and already
    // told the user why; failed without a word (a missing or empty file).
    enum class ImportEnd { Loaded, Declined, FailedTold, FailedSilent };

    // Imports the template file at path (the one import path of the system).
    // True when a format row was inserted or replaced.
    bool load_new_gs(const QString& path, ImportEnd* end = nullptr);

    // formatcmd::.
    void commandClick(int index);

    // Stores the ticks of the 默认 column (clears every mark, sets the ticked
    // rows) in one transaction. On failure the old marks stay, the user is
    // told so and asked whether to close anyway; answers whether the window
    // may close.
    bool insert_MoRen();

    // The window closes only after insert_MoRen allowed it.
    void done(int result) override;

    ListGrid* grid1() const { return m_grid1; }
    QLineEdit* txtFilePath() const { return m_txtFilePath; }
    QPushButton* command(int index) const { return m_command.value(index); }

private:
    bool m_importTold = false; // the running import showed why it failed
    void init_grid();
    void load_list();
    void show_MoRen();
    void onCheckClicked(int row, int column, bool checked);
    bool importFile(const QString& path, ImportEnd* how);
    bool insert_file(const QString& name);
    bool upGeShiFile(const QString& name);
    std::optional<QByteArray> readImportFile(const QString& procedure);
    void deleteCurrent();
    void save_GeShi_file();

    Database& m_db;
    ListGrid* m_grid1 = nullptr;
    QLineEdit* m_txtFilePath = nullptr;
    QHash<int, QPushButton*> m_command;
};

} // namespace orl
