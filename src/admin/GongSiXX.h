#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {
class Database;

// Indices of the company window's (GongSiXX) text boxes, in the order
// CompanyStore keeps the texts.
namespace companybox {
enum : int {
    FullName = 0,  // 公司全称
    ShortName = 1, // 公司简称
    English = 2,   // 英文名
    Address = 3,   // 地址
    Homepage = 4,  // 主页
    Phone = 5,     // 电话
    Fax = 6,       // 传真
    Email = 7,     // 邮箱
    Bank = 8,      // 开户银行
    Account = 9,   // 银行账号
    TaxNo = 10,    // 税务号
    Count = 11
};
} // namespace companybox

// Indices of its Command buttons (3 and 5 are not used).
namespace companycmd {
enum : int {
    ChooseLogo = 0, // 选择图标
    DeleteLogo = 1, // 删除图标
    SaveLogoAs = 2, // 图标另存
    Save = 4,       // 保存
    Cancel = 6,     // 取消
    Count = 7
};
} // namespace companycmd

// "公司资料设置": the company's texts and logo, which every print carries.
// Opened by the main window for the administrator only.
class GongSiXX : public QDialog {
    Q_OBJECT
public:
    explicit GongSiXX(QWidget* parent = nullptr);
    GongSiXX(Database& db, QWidget* parent);

    QLineEdit* text(int index) const { return m_text[index]; } // companybox::
    QLineEdit* txtFilePath() const { return m_txtFilePath; }
    QLabel* image1() const { return m_image1; }
    QPushButton* command(int index) const; // companycmd::

    void Command_Click(int index);
    // The work of 保存: true when a new logo and the texts were stored as
    // the row; the texts alone report their own success.
    bool save_zl();

    static QString imageFilter();

private:
    void build();
    void load_zl();
    void ShowPic();
    void chooseLogo();
    void deleteLogo();
    void saveLogoAs();
    bool update_zl();
    QStringList texts() const;
    void showImage(const QImage& image);

    Database& m_db;
    QLineEdit* m_text[companybox::Count] = {};
    QLineEdit* m_txtFilePath = nullptr;
    QLabel* m_image1 = nullptr;
    QPushButton* m_command[companycmd::Count] = {};
};

} // namespace orl
