#pragma once
#include "admin/CopyWindow.h"

namespace orl {

// "数据备份": copies the live database into a backup file while the program
// keeps working. Every operator may open it. Command is 另存为.
class BeiFen : public CopyWindow {
    Q_OBJECT
public:
    explicit BeiFen(QWidget* parent = nullptr);
    bool copy_db() override;
    void Command_Click() override;
};

} // namespace orl
