#pragma once
#include "masterdata/SmallListWindow.h"

class QLabel;

namespace orl {

// The window of one pick list: the entries of the kind LeiBie (序号, 名称,
// 类别 in table order), added and renamed through ZiLiaoAdd, deleted after a
// question. The caption is the kind + "列表", the bold blue title label the
// kind. No right is checked. Closing empties LeiBie.
class ZiLiao : public masterdata::SmallListWindow {
    Q_OBJECT
    Q_PROPERTY(QString LeiBie READ leiBie WRITE setLeiBie)
public:
    explicit ZiLiao(const QString& leiBie, QWidget* parent = nullptr);
    ZiLiao(Database& db, const QString& leiBie, QWidget* parent = nullptr);
    ~ZiLiao() override;

    QString LeiBie;
    QString leiBie() const { return LeiBie; }
    // Sets the kind and the title label (the list follows at the next jiazai).
    void setLeiBie(const QString& kind);

    // Caption Trim(LeiBie) + "列表" and the entries of that kind.
    void jiazai() override;

    QLabel* label2() const { return m_label2; }

protected:
    void addEntry() override;
    void editEntry() override;
    [[nodiscard]] bool del() override;
    QString deleteQuestion() const override { return QStringLiteral("确实要删除吗？"); }
    void done(int result) override;

private:
    QLabel* m_label2 = nullptr;
};

} // namespace orl
