#pragma once
#include "masterdata/MasterButtons.h"
#include "masterdata/MasterCommon.h"

#include <QDialog>
#include <QHash>

class QFrame;
class QLabel;
class QPushButton;
class QHBoxLayout;

namespace orl {
class Database;
class ListGrid;

namespace masterdata {

// The shape the salesperson and pick-list windows share: a button bar with
// 新增, 修改, 删除 at the left, the record count in the middle and 关闭 at the
// right, and the list grid under it. A double-click on the list does what
// 修改 does. Buttons run command1Click with their index (masterlistcmd: Add,
// Edit, Delete, Close).
class SmallListWindow : public QDialog {
    Q_OBJECT
public:
    SmallListWindow(Database& db, const QString& source, QWidget* parent);
    ~SmallListWindow() override;

    // Reloads the list (the window's own statement and caption).
    virtual void jiazai() = 0;

    void command1Click(int index);
    int recordCount() const { return m_recordCount; }
    bool isEmpty() const { return m_recordCount == 0; }

    ListGrid* grid1() const { return m_grid1; }
    QLabel* label1() const { return m_label1; }
    QPushButton* command1(int index) const { return m_command1.value(index); }

protected:
    // Actions of 新增, 修改 (only called with a row) and the delete of the
    // current row (answers false when nothing was deleted, after saying why).
    virtual void addEntry() = 0;
    virtual void editEntry() = 0;
    [[nodiscard]] virtual bool del() = 0;
    virtual QString deleteQuestion() const = 0;

    // Runs a list statement and shows it with its count; a failing statement
    // leaves the list and the count as they were.
    bool bind_list(const BoundSql& q);
    // The current row of the list, -1 when empty.
    int currentRow() const;
    QHBoxLayout* titleArea() const { return m_titleArea; }
    Database& db() const { return m_db; }
    QString source() const { return m_source; }

private:
    void deleteCurrent();

    Database& m_db;
    QString m_source;
    ListGrid* m_grid1 = nullptr;
    QLabel* m_label1 = nullptr;
    QFrame* m_frame1 = nullptr;
    QHBoxLayout* m_titleArea = nullptr;
    QHash<int, QPushButton*> m_command1;
    int m_recordCount = 0;
};

} // namespace masterdata
} // namespace orl
