#pragma once
#include "platform/db/BoundSql.h"

#include <QDialog>

class QFrame;
class QPushButton;

namespace orl {

class ListGrid;

// Indices of the note list's Command1 buttons.
namespace notelistcmd {
enum : int {
    Add = 0,     // 新增
    Edit = 1,    // 修改
    Delete = 2,  // 删除
    Batch = 3,   // 批量处理
    Refresh = 4, // 刷新
    Preview = 5, // 预览
    Print = 6,   // 打印
    Export = 7,  // 导出EXCEL
    Find = 8,    // 查找/筛选
    Close = 9    // 关闭
};
} // namespace notelistcmd

// The delivery-note list ("送货单列表"): one row per note, text coloured by
// state (已签回 blue, 已收款 red). Buttons Command1(0..9): 新增, 修改, 删除,
// 批量处理, 刷新, 预览, 打印, 导出EXCEL, 查找/筛选, 关闭. A double-click opens
// the current note in the entry window.
//
// Other windows drive it through the registry instance "SongHuoDanList":
// the query-condition window hands its filter over with
//     QMetaObject::invokeMethod(list, "loadData", Q_ARG(orl::BoundSql, q));
// and PiLiangCL calls up_zt / pl_up_zt.
class SongHuoDanList : public QDialog {
    Q_OBJECT
public:
    explicit SongHuoDanList(QWidget* parent = nullptr, Database* db = nullptr);
    ~SongHuoDanList() override;

    // Reloads with the current query (the default list until a filter came).
    Q_INVOKABLE void jiazai();
    // Makes q the list's query and loads it. A query that fails is reported,
    // the rows shown before stay and the query before stays current.
    Q_INVOKABLE bool loadData(const orl::BoundSql& q);
    // The state zt on the current row's note / on every listed note, with
    // stamps, each call one transaction. False when the list is empty or
    // the write failed (then no row changes).
    Q_INVOKABLE bool up_zt(const QString& zt);
    Q_INVOKABLE bool pl_up_zt(const QString& zt);

    // The query the list shows.
    BoundSql listSql() const { return m_listSql; }

    // The buttons' handler, callable like a click.
    void Command1_Click(int index);
    // Double-click on the list.
    void Grid1_DblClick();

    ListGrid* grid() const { return m_grid; }
    QPushButton* command1(int index) const;
    // 送货单号 of the current row ("" for an empty list).
    QString currentDanHao() const;

    static constexpr int kButtonCount = 10;
    // Column of 单据状态 (0-based; the eighth list column).
    static constexpr int kStateColumn = 7;

private:
    bool bind_list(const BoundSql& q);
    void open_note();
    void delete_note();
    [[nodiscard]] bool del();
    void print_note(bool preview);
    void setStateCell(int row, const QString& state);
    bool isEmptyList() const;

    Database& m_db;
    BoundSql m_listSql;
    QFrame* m_frame1 = nullptr;
    QPushButton* m_command1[kButtonCount] = {};
    ListGrid* m_grid = nullptr;
};

} // namespace orl
