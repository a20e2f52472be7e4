#pragma once
#include "masterdata/MasterButtons.h"
#include <QDialog>
#include <QHash>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {
class Database;

namespace masterdata {

// The shape the salesperson and pick-list dialogs share: a bold caption,
// a column of labelled boxes (box 0 the disabled key), and the buttons
// 保存修改, 保存, 取消. Add mode shows 保存 and "自动生成" in the key box;
// edit mode shows 保存修改. After a successful save the dialog shows
// "成功！", reloads its list and closes; a failed one says so and stays.
class SmallEntryDialog : public QDialog {
    Q_OBJECT
public:
    ~SmallEntryDialog() override;

    // Buttons: 0 保存, 1 取消, 2 保存修改.
    void command1Click(int index);

    QLineEdit* text1(int index) const { return m_text1.value(index); }
    QLabel* label2() const { return m_label2; }
    QPushButton* command1(int index) const { return m_command1.value(index); }

protected:
    // source: the dialog's name in error texts; heightTwips: its height.
    SmallEntryDialog(Database& db, const QString& source, const QString& caption, int heightTwips,
                     const QStringList& labels, QWidget* parent);

    void setCaption(const QString& caption);
    void showAddMode();
    void showEditMode();
    void reportFailure(const QString& description);

    // Each false when the save failed (after reportFailure).
    [[nodiscard]] virtual bool save_add() = 0;
    [[nodiscard]] virtual bool save_edit() = 0;
    virtual void reloadList() = 0;

    Database& m_db;

private:
    void saved(bool ok, const QString& failureText);

    QString m_source;
    QHash<int, QLineEdit*> m_text1;
    QLabel* m_label2 = nullptr;
    QHash<int, QPushButton*> m_command1;
};

} // namespace masterdata
} // namespace orl
