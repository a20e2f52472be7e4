#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {
class Database;

// Indices of the rule editor's (DanHaoGuiZe) token buttons Command, in the
// order of tokens().
namespace rulecmd {
enum : int {
    CustomerCode = 0, // [CN] 客户编码
    Year4 = 1,        // [YYYY] 四位年份
    Year2 = 2,        // [YY] 两位年份
    Month = 3,        // [MM] 月
    Day = 4,          // [DD] 日
    Joiner = 5,       // [LINK] 连接符
    Prefix = 6,       // [PRE] 前缀
    Suffix = 7,       // [POST] 后缀
    Number = 8,       // [NUM] 流水号
    Count = 9
};
} // namespace rulecmd

// "生成单号规则": the numbering rule being edited, nine buttons that append a
// token at the end, and the live preview (the rule expanded the way
// numbering expands it, with the sample customer code and 起始编号).
// "确定并返回" accepts; closing it any other way discards the edit.
class DanHaoGuiZe : public QDialog {
    Q_OBJECT
public:
    DanHaoGuiZe(Database& db, const QString& rule, QWidget* parent = nullptr);
    ~DanHaoGuiZe() override;

    // The tokens of the nine buttons, in button order.
    static const QStringList& tokens();

    // Token button i appends its token.
    void commandClick(int index);
    QString rule() const;

    QLineEdit* text1() const { return m_text1; }
    QLabel* label2() const { return m_label2; }
    QPushButton* command(int index) const { return index >= 0 && index < rulecmd::Count ? m_command[index] : nullptr; }
    QPushButton* pushButton() const { return m_ok; }

private:
    void showPreview();

    Database& m_db;
    QLineEdit* m_text1 = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_command[rulecmd::Count] = {};
    QPushButton* m_ok = nullptr;
};

} // namespace orl
