#pragma once
#include <QDialog>
#include <QHash>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orl {

// Indices of the format picker's (GeShiList) Command buttons.
namespace pickformatcmd {
enum : int {
    Ok = 0,    // 确定
    Cancel = 1 // 取消
};
} // namespace pickformatcmd
class Database;
class ListGrid;

// The print-format picker "格式选择". Printing windows call jk2: with a
// default format it writes that format's working file into the template
// folder and returns at once; otherwise it shows the list modally. A
// confirmed choice writes the chosen format's working file (template folder +
// trimmed 格式名称) and hands back that name with the hide-prices flag
// ("-1" = without unit prices and amounts, "0" = with them).
class GeShiList : public QDialog {
    Q_OBJECT
public:
    explicit GeShiList(QWidget* parent = nullptr);
    GeShiList(Database& db, QWidget* parent = nullptr);
    ~GeShiList() override;

    // Empties strGeShi, then fills it and XSDanJia as described above. After
    // a cancel strGeShi is empty; when the default format cannot be written
    // out both are left as they are (the caller, which emptied them, prints
    // nothing).
    static void jk2(QWidget* a, QString& strGeShi, QString& XSDanJia);
    static void jk2(Database& db, QWidget* a, QString& strGeShi, QString& XSDanJia);

    // Writes the format with that 编号 to its working file; reports failures
    // itself ("没有找到格式", folder, name or write failures) and answers false.
    static bool tiquFile(Database& db, qint64 id, QWidget* parent = nullptr);
    // "-1" when the print setting 显示单价 is "-1", otherwise "0".
    static QString get_XSDanJia(Database& db);
    // The flag of the last confirmed choice of this program run ("" before).
    static QString lastChosenFlag();

    // pickformatcmd:: (确定 also on a double-click on the list).
    void commandClick(int index);
    // The confirmed name (trimmed), empty after 取消 or closing.
    QString chosenName() const { return m_chosenName; }

    ListGrid* grid1() const { return m_grid1; }
    QCheckBox* ssCheck() const { return m_check; }
    QLabel* label3() const { return m_label3; }
    QPushButton* command(int index) const { return m_command.value(index); }

private:
    void load_list();

    Database& m_db;
    ListGrid* m_grid1 = nullptr;
    QCheckBox* m_check = nullptr;
    QLabel* m_label3 = nullptr;
    QHash<int, QPushButton*> m_command;
    QString m_chosenName;
};

} // namespace orl
