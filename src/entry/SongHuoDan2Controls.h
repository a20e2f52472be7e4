#pragma once

namespace orl {

// Indices of the entry window's (SongHuoDan2) indexed control sets. The
// controls keep their own names (Command1, Text1, Combo1, ...); call sites
// say which one.

// Command1 buttons.
namespace notecmd {
enum : int {
    OldToolbarFirst = 0, // 0..15: the old hidden toolbar (新建 .. 关闭), no behaviour
    OldToolbarLast = 15,
    Save = 16,           // 保存
    Close = 18,          // 关闭
    Print = 19,          // 打印 (hidden)
    Previous = 20,       // 前一单
    Next = 21,           // 后一单
    SignBack = 22,       // 签回
    UndoSignBack = 23,   // 反签
    Void = 24,           // 作废
    UndoVoid = 25,       // 弃废
    CollectPayment = 26, // 收款
    UndoPayment = 27,    // 反收款
    Count = 28,
    StateCount = UndoPayment - SignBack + 1 // the six state actions, SignBack + i
};
} // namespace notecmd

// Text1 boxes (Label8 captions use the same indices).
namespace notebox {
enum : int {
    Number = 0,        // 送货单号
    CustomerName = 1,  // 客户名称
    Address = 2,       // 客户地址
    Contact = 3,       // 联系人
    Phone = 4,         // 联系电话
    Contract = 5,      // 合同号码
    Remark = 6,        // 备注
    CreatedAt = 7,     // 制单时间
    Creator = 8,       // 制单人
    CustomerId = 9,    // 客户编号
    SignedBackBy = 10, // 签回人
    SignedBackAt = 11, // 签回时间
    PaidBy = 12,       // 收款人
    PaidAt = 13,       // 收款时间
    VoidedBy = 14,     // 作废人
    VoidedAt = 15,     // 作废时间
    Spare1 = 16,       // 预备字段1
    Spare2 = 17,       // 预备字段2
    Spare3 = 18,       // 预备字段3
    Spare4 = 19,       // 预备字段4
    CustomerCode = 20, // 客户编码
    Spare5 = 21,       // 预备字段5
    Spare6 = 22,       // 预备字段6
    Spare7 = 23,       // 预备字段7
    Count = 24
};
// The 预备字段1..7 boxes in field order (客户编码 stands between 4 and 5).
inline constexpr int kSpare[7] = {Spare1, Spare2, Spare3, Spare4, Spare5, Spare6, Spare7};
} // namespace notebox

// Combo1 drop-downs.
namespace notelist {
enum : int {
    Vehicle = 0,        // 送货车号
    Salesman = 1,       // 业务员
    Payment = 2,        // 付款方式
    DeliveryMethod = 3, // 送货方式
    Count = 4
};
} // namespace notelist

// Label totals.
namespace notetotal {
enum : int {
    Quantity = 0, // 数量
    Amount = 1,   // 金额
    Capitals = 2, // 金额大写 (hidden; saved with the note)
    Count = 3
};
} // namespace notetotal

// Command2 line buttons.
namespace linecmd {
enum : int {
    AddRows = 0,   // + 添加行
    DeleteRow = 1, // - 删除行
    Count = 2
};
} // namespace linecmd

// PushButton print buttons.
namespace noteprintcmd {
enum : int {
    Preview = 0, // 打印预览
    Print = 1,   // 直接打印
    Count = 2
};
} // namespace noteprintcmd

// Button1 buttons.
namespace notetoolcmd {
enum : int {
    Find = 0,     // 查找
    Settings = 1, // 参数设置 (its menu)
    Count = 2
};
} // namespace notetoolcmd

// SSCommand2 buttons under the product drop-down.
namespace productstripcmd {
enum : int {
    Add = 0,   // 添加
    Edit = 1,  // 编辑
    Clear = 2, // 置空
    Count = 3
};
} // namespace productstripcmd

} // namespace orl
