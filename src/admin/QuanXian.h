#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orl {
class Database;
class ListGrid;

// Indices of the rights window's (QuanXian) Button1 buttons.
namespace rightscmd {
enum : int {
    TickAll = 0,  // 全选中
    ClearAll = 1, // 全取消
    Count = 2
};
} // namespace rightscmd

// "权限设置": ticks the functions one operator may not use. The ticks are
// written when the window closes, by any means.
class QuanXian : public QDialog {
    Q_OBJECT
public:
    QuanXian(Database& db, const QString& strBh, const QString& name, QWidget* parent = nullptr);

    ListGrid* grid1() const { return m_grid1; }
    QLineEdit* text1() const { return m_text1; }
    QPushButton* button1(int index) const { return m_button1[index]; } // rightscmd::
    QString strBh() const { return m_strBh; }
    bool loaded() const { return m_loaded; }

    void set_all(const QString& text);
    void done(int result) override;

private:
    bool chaxun();
    void set_columns();
    void save();

    Database& m_db;
    QString m_strBh;
    bool m_loaded = false;
    bool m_saved = false;
    QLineEdit* m_text1 = nullptr;
    ListGrid* m_grid1 = nullptr;
    QPushButton* m_button1[rightscmd::Count] = {};
};

} // namespace orl
