#pragma once

namespace orl {

// Indices of the Command1 buttons of the master-data lists: the customer
// list (KeHu), the product list (ChanPin) and the small lists of
// SmallListWindow number them alike; each list makes the ones it has.
namespace masterlistcmd {
enum : int {
    Add = 0,            // 新增
    Edit = 1,           // 修改
    Delete = 2,         // 删除
    Export = 3,         // 导出EXCEL
    Preview = 4,        // 打印预览
    Close = 5,          // 关闭
    Refresh = 6,        // 刷新列表
    Print = 7,          // 打印 (直接打印)
    Import = 8,         // 从EXCEL导入
    CustomerPrices = 9, // 客户单价 (product list only)
};
} // namespace masterlistcmd

// Indices of the Command1 buttons of the customer dialog (KeHuAdd) and the
// small entry dialogs (SmallEntryDialog); the opener shows 保存 for an add,
// 保存修改 for an edit.
namespace entrydlgcmd {
enum : int {
    Save = 0,       // 保存
    Cancel = 1,     // 取消
    SaveChanges = 2 // 保存修改
};
} // namespace entrydlgcmd

} // namespace orl
