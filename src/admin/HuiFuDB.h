#pragma once
#include "admin/CopyWindow.h"

#include <functional>

namespace orl {

// "恢复数据": puts a backup in the place of the live database and reconnects
// (see restoreDatabase: a file that is not a backup of this program is
// refused and the live database is never lost). Administrator only.
// Command is 选择....
class HuiFuDB : public CopyWindow {
    Q_OBJECT
public:
    explicit HuiFuDB(QWidget* parent = nullptr);

    // Reopens the program's connection (conn_access unless a test replaces it).
    void setReconnect(std::function<bool()> reconnect) { m_reconnect = std::move(reconnect); }

    bool copy_db() override;
    void Command_Click() override;

private:
    std::function<bool()> m_reconnect;
};

} // namespace orl
