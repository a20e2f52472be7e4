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

// Indices of the document settings' (DanJuSheZhi) indexed controls.
// text boxes, on the 【送货单号】规则 tab.
namespace docbox {
enum : int {
    Prefix = 0, // 前缀
    Start = 1,  // 起始编号
    Suffix = 2, // 后缀
    Joiner = 3, // 连接符
    Rule = 4,   // 组合规则
    Count = 5
};
} // namespace docbox

// SSCheck tick boxes.
namespace doccheck {
enum : int {
    EditableNumber = 0,   // 允许手动修改【送货单号】
    RoundAmount = 1,      // 金额，采用四舍五入
    RoundWeight = 2,      // 重量，采用四舍五入
    RememberCustomer = 3, // 开单时，自动记忆新客户信息
    RememberProduct = 4,  // 开单时，自动记忆新产品信息
    Count = 5
};
} // namespace doccheck

// Combo1 lists: the five number formats (each with its sample), then the
// defaults of a new line.
namespace doclist {
enum : int {
    QuantityFormat = 0,   // 数量
    PriceFormat = 1,      // 单价
    AmountFormat = 2,     // 金额
    UnitWeightFormat = 3, // 单重
    WeightFormat = 4,     // 重量
    FormatCount = 5,
    RemarkDefault = 5, // 产品备注
    ProductRange = 6,  // 产品显示范围
    PriceRule = 7,     // 产品单价
    Count = 8
};
} // namespace doclist

// Command buttons, by tab.
namespace doccmd {
enum : int {
    EditRule = 0,        // 设置 (the rule editor)
    NumberingOk = 1,     // 确定 (【送货单号】规则)
    NumberingCancel = 2, // 取消
    NumberingHelp = 5,   // 帮助
    FormatsOk = 3,       // 确定 (小数位数)
    FormatsCancel = 4,   // 取消
    FormatsHelp = 6,     // 帮助
    LinesOk = 7,         // 确定 (产品明细)
    LinesCancel = 8,     // 取消
    HeaderOk = 10,       // 确定 (单据主信息)
    HeaderCancel = 9,    // 取消
    DefaultsOk = 11,     // 确定 (默认值)
    DefaultsCancel = 12, // 取消
    RememberOk = 13,     // 确定 (自动记忆)
    RememberCancel = 14  // 取消
};
} // namespace doccmd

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

    // The buttons Command(doccmd::...): 设置 opens the rule editor, each
    // tab's 确定 saves it, 取消 closes, 帮助 says what the numbering and the
    // format tab mean.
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
    QLineEdit* text(int index) const { return index >= 0 && index < docbox::Count ? m_text[index] : nullptr; }
    QLabel* previewLabel() const { return m_preview; }
    QCheckBox* ssCheck(int index) const { return index >= 0 && index < doccheck::Count ? m_check[index] : nullptr; }
    QComboBox* combo1(int index) const { return index >= 0 && index < doclist::Count ? m_combo[index] : nullptr; }
    QComboBox* colorPicker() const { return m_color; }
    QTableWidget* grid1() const { return m_grid[kLinesLayout]; }
    QTableWidget* grid2() const { return m_grid[kHeaderLayout]; }
    QPushButton* command(int index) const { return m_command.value(index); }
    // The sample beside format box i (doclist::QuantityFormat .. WeightFormat).
    QLabel* sample(int index) const { return index >= 0 && index < doclist::FormatCount ? m_sample[index] : nullptr; }

    // Columns of the layout grids.
    enum LayoutColumn { FieldColumn, CaptionColumn, ShownColumn, WidthColumn };
    // The two layout grids: the line columns (产品明细), the header fields (单据主信息).
    static constexpr int kLinesLayout = 0;
    static constexpr int kHeaderLayout = 1;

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
    QLineEdit* m_text[docbox::Count] = {};
    QLabel* m_preview = nullptr;
    QCheckBox* m_check[doccheck::Count] = {};
    QComboBox* m_combo[doclist::Count] = {};
    QComboBox* m_color = nullptr;
    QLabel* m_sample[doclist::FormatCount] = {};
    QTableWidget* m_grid[2] = {};
    QHash<int, QPushButton*> m_command;
};

} // namespace orl
