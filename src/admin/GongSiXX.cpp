/*
 * Edits the company's texts and logo and stores them through CompanyStore. The constructor builds
 * the widgets and fills them from the database; after that, each button press arrives through
 * Command_Click. A chosen logo is only previewed, and its path in txtFilePath is what tells
 * save_zl to store it: with an empty path the texts alone are updated, otherwise the texts and the
 * file's contents are written together. Deleting the logo and exporting it act at once, without
 * waiting for 保存. Each DbError from the store is caught here and either shown or logged.
 */
#include "admin/GongSiXX.h"

#include "admin/CompanyStore.h"
#include "platform/db/Database.h"
#include "platform/db/FileRules.h"
#include "platform/prompt/Prompt.h"
#include "services/DataBackup.h"
#include "services/Log.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
const QString kSource = QStringLiteral("GongSiXX");
constexpr int kLogoPixels = 80; // 1200 twips

// Decodes by content, whatever the file was called. Bytes that are empty or not a readable picture
// give a null image, which callers must test with isNull.
QImage imageOf(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

// The stored bytes keep their own format; the proposed file name follows it.
QString logoFileName(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader recognises the format from the bytes in the open buffer, so PNG data proposes
    // Logo.png. Data it does not recognise, empty data included, falls back to Logo.jpg, and jpeg
    // is shortened to the same ending.
    QByteArray format = QImageReader(&buffer).format();
    if (format.isEmpty() || format == "jpeg")
        format = "jpg";
    return QStringLiteral("Logo.") + QString::fromLatin1(format);
}
} // namespace

GongSiXX::GongSiXX(QWidget* parent) : GongSiXX(conn(), parent) {}

// Keeps db by reference, so the database object must outlive the window.
GongSiXX::GongSiXX(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("公司资料设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Must come first, since load_zl and ShowPic write into the widgets it creates.
    build();
    load_zl();
    ShowPic();
}

QString GongSiXX::imageFilter()
{
    // PNG added: it is the usual picture format here. WMF stays listed so
    // that such a file is explained rather than hidden.
    return QStringLiteral("全部图像文件 (*.jpg *.jpeg *.png *.gif *.bmp *.ico *.wmf)");
}

QPushButton* GongSiXX::command(int index) const
{
    // Indices 3 and 5 are in range, but no button is created for them, so they give null as well.
    return index >= 0 && index < 7 ? m_command[index] : nullptr;
}

void GongSiXX::build()
{
    static const char* labels[companybox::Count] = {"公司全称", "公司简称", "英 文 名", "地    址",
                                                    "主    页", "电    话", "传    真", "邮    箱",
                                                    "开户银行", "银行账号", "税 务 号"};
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < companybox::Count; ++i) {
        m_text[i] = new QLineEdit(this);
        m_text[i]->setObjectName(QStringLiteral("Text_%1").arg(i));
        auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
        label->setBuddy(m_text[i]);
        if (i < companybox::Phone) { // full width rows
            // The box spans columns 1 to 3, the width that the paired rows below divide between
            // two boxes.
            grid->addWidget(label, i, 0);
            grid->addWidget(m_text[i], i, 1, 1, 3);
        } else if (i < companybox::Bank) { // 电话, 传真, 邮箱 on the left
            grid->addWidget(label, i, 0);
            grid->addWidget(m_text[i], i, 1);
        } else { // 开户银行, 银行账号, 税务号 on the right
            // Moves the index up by 8 - 5 = 3 rows, so 开户银行 (8) lands on row 5 beside 电话, 银行账号 (9)
            // on row 6 and 税务号 (10) on row 7.
            grid->addWidget(label, i - (companybox::Bank - companybox::Phone), 2);
            grid->addWidget(m_text[i], i - (companybox::Bank - companybox::Phone), 3);
        }
    }
    root->addLayout(grid);

    auto* logoBox = new QGroupBox(QStringLiteral("公司标志"), this);
    auto* logoRow = new QHBoxLayout(logoBox);
    auto* picture = new QVBoxLayout;
    picture->addWidget(new QLabel(QStringLiteral("标准图像大小：(80*80) 像素"), logoBox));
    m_image1 = new QLabel(logoBox);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setFixedSize(kLogoPixels, kLogoPixels);
    m_image1->setFrameShape(QFrame::Box);
    // Stretches the picture to the fixed 80 by 80 box, so one that is not square looks distorted
    // in the preview; the stored bytes are not affected.
    m_image1->setScaledContents(true);
    picture->addWidget(m_image1);
    logoRow->addLayout(picture);
    auto* logoButtons = new QVBoxLayout;
    const char* logoCaptions[companycmd::SaveLogoAs + 1] = {"选择图标", "删除图标", "图标另存"};
    // The button numbers also index the captions, which works because the three logo commands are
    // 0, 1 and 2.
    for (int i = companycmd::ChooseLogo; i <= companycmd::SaveLogoAs; ++i) {
        m_command[i] = new QPushButton(QString::fromUtf8(logoCaptions[i]), logoBox);
        logoButtons->addWidget(m_command[i]);
    }
    logoButtons->addStretch();
    logoRow->addLayout(logoButtons);
    m_txtFilePath = new QLineEdit(logoBox);
    m_txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    m_txtFilePath->setReadOnly(true);
    auto* pathColumn = new QVBoxLayout;
    pathColumn->addStretch();
    pathColumn->addWidget(m_txtFilePath);
    logoRow->addLayout(pathColumn, 1);
    root->addWidget(logoBox);

    auto* bottom = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("操作提示：输入公司资料，选择公司图标，最后点击保存按钮。"), this);
    bottom->addWidget(hint, 1);
    m_command[companycmd::Save] = new QPushButton(QStringLiteral("保存"), this);
    m_command[companycmd::Cancel] = new QPushButton(QStringLiteral("取消"), this);
    bottom->addWidget(m_command[companycmd::Save]);
    bottom->addWidget(m_command[companycmd::Cancel]);
    root->addLayout(bottom);

    // Names the five commands one by one because a loop over 0 to 6 would dereference the null
    // entries 3 and 5.
    for (int i : {companycmd::ChooseLogo, companycmd::DeleteLogo, companycmd::SaveLogoAs, companycmd::Save,
                  companycmd::Cancel}) {
        m_command[i]->setObjectName(QStringLiteral("Command_%1").arg(i));
        // Without this, Enter in a text box could press one of the dialog's buttons.
        m_command[i]->setAutoDefault(false);
        connect(m_command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
    }
    resize(620, 420);
}

void GongSiXX::load_zl()
{
    // Clearing first means that a failed read or an empty result leaves blank boxes, not earlier
    // texts.
    for (QLineEdit* t : m_text)
        t->clear();
    try {
        if (const auto texts = CompanyStore(m_db).loadTexts())
            for (int i = 0; i < companybox::Count; ++i)
                m_text[i]->setText(texts->at(i));
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("load_zl"), e.text(), this);
    }
}

void GongSiXX::ShowPic()
{
    // A missing or damaged logo leaves the box empty.
    try {
        showImage(imageOf(CompanyStore(m_db).logo()));
    } catch (const DbError& e) {
        // Only logged, with no message box: the texts can still be edited and saved without a
        // preview.
        write_log(kSource, QStringLiteral("ShowPic"), e.text());
    }
}

void GongSiXX::showImage(const QImage& image)
{
    if (image.isNull())
        m_image1->clear();
    else
        m_image1->setPixmap(QPixmap::fromImage(image));
}

QStringList GongSiXX::texts() const
{
    QStringList out;
    for (QLineEdit* t : m_text)
        out << t->text();
    return out;
}

void GongSiXX::Command_Click(int index)
{
    switch (index) {
    case companycmd::ChooseLogo: chooseLogo(); break;
    case companycmd::DeleteLogo: deleteLogo(); break;
    case companycmd::SaveLogoAs: saveLogoAs(); break;
    case companycmd::Save:
        // After saving the texts alone, save_zl has shown its own message and returns false, so
        // the user does not get a second one here. After a failure it has likewise already
        // reported the reason.
        if (save_zl())
            prompt().message(QStringLiteral("操作成功"), QString(), Prompt::NoIcon, Prompt::Ok, this);
        break;
    case companycmd::Cancel: reject(); break;
    default: break;
    }
}

// Stores nothing. The path and the preview change only after the file has passed every check, so a
// cancelled or refused choice leaves the earlier one in place for save_zl.
void GongSiXX::chooseLogo()
{
    const QString file = prompt().openFile(QStringLiteral("选择图标"), QString(), imageFilter(), this);
    if (file.isEmpty())
        return;
    // Decided by the file ending alone, before anything is read, so the user gets this specific
    // reason and not the general message further down.
    if (QFileInfo(file).suffix().compare(QLatin1String("wmf"), Qt::CaseInsensitive) == 0) {
        prompt().message(QStringLiteral("本系统不能显示和打印 WMF 格式的图片。\r\n请选择 JPG、PNG、GIF、BMP 或 ICO 格式的图标。"),
                         QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
        return;
    }
    QByteArray bytes;
    QString error;
    if (!CompanyStore::readLogoFile(file, &bytes, &error)) {
        prompt().message(error, QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
        return;
    }
    const QImage image = imageOf(bytes);
    if (image.isNull()) {
        prompt().message(QStringLiteral("文件“%1”不是可以显示的图片，请另选图标。").arg(QDir::toNativeSeparators(file)),
                         QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
        return;
    }
    m_txtFilePath->setText(file);
    showImage(image);
}

void GongSiXX::deleteLogo()
{
    if (prompt().message(QStringLiteral("此操作不能恢复！确定要删除图标？"), QStringLiteral("询问"), Prompt::Question,
                         Prompt::YesNo, this)
        != Prompt::AnswerYes)
        return;
    try {
        CompanyStore(m_db).deleteLogo();
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("Command_Click"), e.text(), this);
        return;
    }
    // Reached only once the store has deleted the logo. The path has to go too, or the next 保存
    // would store that file as the logo again.
    m_image1->clear();
    m_txtFilePath->clear();
}

bool GongSiXX::update_zl()
{
    try {
        CompanyStore(m_db).saveTexts(texts());
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("update_zl"), e.text(), this);
        return false;
    }
    return true;
}

bool GongSiXX::save_zl()
{
    const QString path = m_txtFilePath->text().trimmed();
    if (path.isEmpty()) {
        if (update_zl())
            prompt().message(QStringLiteral("操作成功！"), QStringLiteral("系统信息"), Prompt::Information, Prompt::Ok, this);
        return false;
    }
    QByteArray bytes;
    QString error;
    // The file is read again at save time, so it must still be readable then. A failure returns
    // before any write, which means the texts are not saved either.
    if (!CompanyStore::readLogoFile(path, &bytes, &error)) {
        prompt().message(error + QStringLiteral("\r\n没有保存。"), QStringLiteral("提示"), Prompt::Exclamation,
                         Prompt::Ok, this);
        return false;
    }
    try {
        CompanyStore(m_db).saveWithLogo(texts(), bytes);
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("save_zl"), e.text(), this);
        return false;
    }
    return true;
}

void GongSiXX::saveLogoAs()
{
    QByteArray logo;
    // Read before the dialog opens, because the proposed file name depends on the format of the
    // stored bytes.
    try {
        logo = CompanyStore(m_db).logo();
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("save_logo"), e.text(), this);
        return;
    }
    const QString proposed = logoFileName(logo);
    const QString target = prompt().saveFile(QStringLiteral("图标另存"), proposed, QString(), this);
    if (target.isEmpty() || target == proposed)
        return;
    if (logo.isEmpty()) {
        prompt().message(QStringLiteral("没有找到图片."), QStringLiteral("错误"), Prompt::Exclamation, Prompt::Ok, this);
        return;
    }
    QString error;
    // A refusal with an empty error is reported with the flag set to true, as HuiFuDB does when
    // the user answers no; a refusal with a text is reported as a real failure.
    if (!confirmCopyTarget(target, this, &error)) {
        reportCopyFailure(QStringLiteral("保存失败！"), error.isEmpty(), error, this);
        return;
    }
    if (!replaceFileContents(target, logo, &error)) {
        reportCopyFailure(QStringLiteral("保存失败！"), false, error, this);
        return;
    }
    // A following 保存 stores this file, the same bytes, as the logo; a path
    // that was never written would only make it fail.
    m_txtFilePath->setText(target);
    prompt().message(QStringLiteral("图片保存成功！"), QStringLiteral("操作成功"), Prompt::NoIcon, Prompt::Ok, this);
}

} // namespace orl
