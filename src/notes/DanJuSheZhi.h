#pragma once
#include "notes/DocSettings.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace orl {
class Database;

// "界面自定义": the document settings in six tabs - the numbering rule, the
// line-grid columns, the number formats, the spare header fields, the
// defaults of a new line and the remembering switches. Each tab's 确定
// stores only that tab's values, in one transaction, and says "设置成功"
// after the commit; its 取消 closes the window, dropping unsaved edits.
class DanJuSheZhi : public QDialog {
    Q_OBJECT
public:
    explicit DanJuSheZhi(QWidget* parent = nullptr, Database* db = nullptr);
    ~DanJuSheZhi() override;

    // The buttons Command(0..14) as the window numbers them: 0 设置 (rule
    // editor), 1 numbering 确定, 3 formats 确定, 7 line columns 确定,
    // 10 header fields 确定, 11 defaults 确定, 13 remember 确定; 2, 4, 8, 9,
    // 12, 14 取消; 5, 6 帮助 (what the numbering and the format tab mean).
    void commandClick(int index);

    // The tab saves; true after a commit.
    bool saveNumbering();
    bool saveFormats();
    bool saveDefaults();
    bool saveRemember();
    bool saveLayout(bool lines);

    // Shows the rule editor on the rule box's text; a confirmed rule goes
    // into the box.
    void editRule();

    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* text(int index) const { return index >= 0 && index < 5 ? m_text[index] : nullptr; }
    QLabel* previewLabel() const { return m_preview; }
    QCheckBox* ssCheck(int index) const { return index >= 0 && index < 5 ? m_check[index] : nullptr; }
    QComboBox* combo1(int index) const { return index >= 0 && index < 8 ? m_combo[index] : nullptr; }
    QComboBox* colorPicker() const { return m_color; }
    QTableWidget* grid1() const { return m_grid[0]; }
    QTableWidget* grid2() const { return m_grid[1]; }
    QPushButton* command(int index) const { return m_command.value(index); }
    // The sample beside format box i (0..4).
    QLabel* sample(int index) const { return index >= 0 && index < 5 ? m_sample[index] : nullptr; }

    // Columns of the layout grids.
    enum LayoutColumn { FieldColumn, CaptionColumn, ShownColumn, WidthColumn };

private:
    QWidget* buildNumberingTab();
    QWidget* buildLayoutTab(int which);
    QWidget* buildFormatsTab();
    QWidget* buildDefaultsTab();
    QWidget* buildRememberTab();
    QPushButton* addButton(int index, const QString& caption, QWidget* parent);
    void load();
    void fillLayout(int which);
    void showPreview();
    void setColor(const QString& value);
    bool store(const SettingPairs& pairs, const QString& procedure);
    void saved();
    void help(const QString& text);
    static QString numberingHelp();
    static QString formatsHelp();

    Database& m_db;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_text[5] = {};
    QLabel* m_preview = nullptr;
    QCheckBox* m_check[5] = {};
    QComboBox* m_combo[8] = {};
    QComboBox* m_color = nullptr;
    QLabel* m_sample[5] = {};
    QTableWidget* m_grid[2] = {};
    QHash<int, QPushButton*> m_command;
};

} // namespace orl
