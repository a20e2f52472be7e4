#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {
class Database;

// "公司资料设置": the company's texts and logo, which every print carries.
// Opened by the main window for the administrator only.
class GongSiXX : public QDialog {
    Q_OBJECT
public:
    explicit GongSiXX(QWidget* parent = nullptr);
    GongSiXX(Database& db, QWidget* parent);

    QLineEdit* text(int index) const { return m_text[index]; }
    QLineEdit* txtFilePath() const { return m_txtFilePath; }
    QLabel* image1() const { return m_image1; }
    // 0 选择图标, 1 删除图标, 2 图标另存, 4 保存, 6 取消.
    QPushButton* command(int index) const;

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
    QLineEdit* m_text[11] = {};
    QLineEdit* m_txtFilePath = nullptr;
    QLabel* m_image1 = nullptr;
    QPushButton* m_command[7] = {};
};

} // namespace orl
