/*
 * Edits a document numbering rule as plain text and shows beside it what the rule expands to.
 * Typing and the token buttons both end in a change of the rule box, and its textChanged signal
 * drives showPreview, so no input path refreshes the label itself. The dialog stores nothing: the
 * caller passes the rule in, runs the dialog and takes the result from rule() once it was
 * accepted.
 */
#include "notes/DanHaoGuiZe.h"

#include "services/DanHaoRule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

const QStringList& DanHaoGuiZe::tokens()
{
    // The position is the button index: commandClick(8) appends [NUM] because rulecmd::Number is
    // 8. Reordering this list means reordering rulecmd and the captions in the constructor too.
    static const QStringList t = {QStringLiteral("[CN]"),   QStringLiteral("[YYYY]"), QStringLiteral("[YY]"),
                                  QStringLiteral("[MM]"),   QStringLiteral("[DD]"),   QStringLiteral("[LINK]"),
                                  QStringLiteral("[PRE]"),  QStringLiteral("[POST]"), QStringLiteral("[NUM]")};
    return t;
}

DanHaoGuiZe::DanHaoGuiZe(Database& db, const QString& rule, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("DanHaoGuiZe"));
    setWindowTitle(QStringLiteral("生成单号规则"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setMinimumWidth(320);
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setStyleSheet(QStringLiteral("color: #0000ff; font-weight: bold;"));
    m_label2->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const QString captions[rulecmd::Count] = {
        QStringLiteral("客户编号：[CN]"),     QStringLiteral("年（四位数）：[YYYY]"),
        QStringLiteral("年（二位数）：[YY]"), QStringLiteral("月：[MM]"),
        QStringLiteral("日：[DD]"),           QStringLiteral("连接符：[LINK]"),
        QStringLiteral("前缀：[PRE]"),        QStringLiteral("后缀：[POST]"),
        QStringLiteral("流水号：[NUM]")};
    auto* buttons = new QVBoxLayout;
    for (int i = 0; i < rulecmd::Count; ++i) {
        m_command[i] = new QPushButton(captions[i], this);
        m_command[i]->setObjectName(QStringLiteral("Command_%1").arg(i));
        // In a QDialog push buttons are auto-default, so Enter in the rule box would click one of
        // them and append a token. Switching this off here and on m_ok leaves Enter without
        // effect.
        m_command[i]->setAutoDefault(false);
        connect(m_command[i], &QPushButton::clicked, this, [this, i] { commandClick(i); });
        buttons->addWidget(m_command[i]);
    }
    m_ok = new QPushButton(QStringLiteral("确定并返回"), this);
    m_ok->setObjectName(QStringLiteral("PushButton"));
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* left = new QVBoxLayout;
    left->addWidget(m_text1);
    auto* previewRow = new QHBoxLayout;
    auto* previewCaption = new QLabel(QStringLiteral("预览："), this);
    previewCaption->setObjectName(QStringLiteral("Label_2"));
    previewRow->addWidget(previewCaption);
    previewRow->addWidget(m_label2, 1);
    left->addLayout(previewRow);
    auto* note0 = new QLabel(QStringLiteral("说明："), this);
    note0->setObjectName(QStringLiteral("Label_0"));
    auto* note1 = new QLabel(QStringLiteral("单击右边的按钮，左边格式框将会自动添加规则。"), this);
    note1->setObjectName(QStringLiteral("Label_1"));
    note1->setWordWrap(true);
    left->addWidget(note0);
    left->addWidget(note1);
    left->addStretch(1);
    left->addWidget(m_ok, 0, Qt::AlignLeft);

    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left, 1);
    outer->addLayout(buttons);

    // Connected before the text is set, so a non-empty rule already triggers a preview. An empty
    // rule changes nothing in the new box and emits no signal, which is why showPreview is also
    // called directly.
    connect(m_text1, &QLineEdit::textChanged, this, [this] { showPreview(); });
    m_text1->setText(rule);
    showPreview();
}

DanHaoGuiZe::~DanHaoGuiZe() = default;

QString DanHaoGuiZe::rule() const
{
    return m_text1->text();
}

void DanHaoGuiZe::commandClick(int index)
{
    // An index without a token, such as -1 or 9, is ignored.
    if (index < 0 || index >= tokens().size())
        return;
    // Appended at the end, wherever the caret stands.
    m_text1->setText(m_text1->text() + tokens().at(index));
}

void DanHaoGuiZe::showPreview()
{
    m_label2->setText(DanHaoRule(m_db).preview(m_text1->text()));
}

} // namespace orl
