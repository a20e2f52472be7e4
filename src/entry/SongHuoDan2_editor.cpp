// The entry window's in-cell editor: entering a cell, the row check, what
// typing does, the editor's keys, the drop button and the row buttons.
#include "entry/SongHuoDan2.h"
#include "platform/Twips.h"

#include "entry/LineCalc.h"
#include "masterdata/CanKaoJiaGe.h"
#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "services/Log.h"
#include "services/NotProvided.h"
#include "services/Settings.h"
#include "services/TextServices.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>

namespace orl {

namespace {

const QString kForm = QStringLiteral("SongHuoDan2");

bool hasDropButton(int column)
{
    return column == col::ChanPinMingCheng || column == col::DanWei || column == col::DanJia
           || column == col::YanSe;
}

// Puts back the text the editor held before a refused change, with the
// cursor where the change was made, or the selection it replaced selected
// again, so that the next keystroke acts as if the refused one had not come.
void restoreEditor(QLineEdit* editor, const QString& before, const QString& after)
{
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    const QSignalBlocker noChange(editor); // the cell holds `before` already
    editor->setText(before);
    const qsizetype replaced = before.size() - prefix - suffix;
    if (replaced > 0)
        editor->setSelection(int(prefix), int(replaced));
    else
        editor->setCursorPosition(int(prefix));
}

} // namespace

void SongHuoDan2::connectEditor()
{
    connect(m_text3, &QLineEdit::textChanged, this, [this] { Text3_Change(); });
    m_text3->installEventFilter(this);
    m_ms1->viewport()->installEventFilter(this);
    connect(m_ms1, &QTableWidget::cellClicked, this, [this] { MS1_Click(); });
    connect(m_ms1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { MS1_Scroll(); });
    connect(m_ms1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { MS1_Scroll(); });
    connect(m_command3, &QPushButton::clicked, this, &SongHuoDan2::Command3_Click);
    connect(m_command2[linecmd::AddRows], &QPushButton::clicked, this, [this] { Command2_Click(linecmd::AddRows); });
    connect(m_command2[linecmd::DeleteRow], &QPushButton::clicked, this,
            [this] { Command2_Click(linecmd::DeleteRow); });
    m_command3->setFixedSize(px(240), px(270));

    // 表格操作: only 删除此行 acts; the unnamed items are placeholders.
    m_menuBiaoGe->clear();
    for (const char* name : {"", "", "插入一行", "", "", "删除此行", "", "", ""}) {
        QAction* a = m_menuBiaoGe->addAction(QString::fromUtf8(name));
        a->setObjectName(QString::fromUtf8(name));
        if (QByteArray(name) == "删除此行")
            connect(a, &QAction::triggered, this, [this] { Command2_Click(linecmd::DeleteRow); });
        else
            markNotProvided(a);
    }
}

bool SongHuoDan2::editorEvent(QObject* watched, QEvent* event)
{
    if (watched == m_text3) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            switch (k->key()) {
            case Qt::Key_Left:
            case Qt::Key_Up:
            case Qt::Key_Right:
            case Qt::Key_Down:
                Text3_KeyDown(k->key());
                return true;
            // The editor has no tab stop: Tab steps through the line like
            // the arrow keys instead of leaving the grid.
            case Qt::Key_Tab:
                Text3_KeyDown(Qt::Key_Right);
                return true;
            case Qt::Key_Backtab:
                Text3_KeyDown(Qt::Key_Left);
                return true;
            default:
                break;
            }
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            // A column the grid does not show (the key column among them)
            // takes nothing at all, editing keys included: the editor over
            // it still shows the cell it covered before.
            if (m_ms1->isColumnHidden(Col()))
                return true;
            if (!enter)
                return false;
            return Text3_KeyPress(13);
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            Text3_DblClick();
            return true;
        }
        return false;
    }
    if (m_grid1 && watched == m_grid1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Grid1_KeyPress(13);
            return true;
        }
        return false;
    }
    if (watched == m_ms1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(event);
        // The context menu acts on the current row: the right button does
        // not move the cursor.
        if (m->button() == Qt::RightButton) {
            m_menuBiaoGe->popup(m->globalPosition().toPoint());
            return true;
        }
    }
    return false;
}

// ---- entering a cell ----

void SongHuoDan2::endEdit()
{
    const int r = m_editRow;
    const int c = m_editCol;
    if (r < 1 || r >= Rows() || !linecell::isNumber(c))
        return;
    const QString typed = TextMatrix(r, c);
    const QString shown = linecell::shownFigure(typed);
    if (shown == typed)
        return;
    // The staged line holds this number already: only the cell changes.
    setTextMatrix(r, c, shown);
    if (r == Row() && c == Col()) {
        const QSignalBlocker noChange(m_text3);
        m_text3->setText(shown);
    }
}

void SongHuoDan2::MS1_EnterCell()
{
    endEdit();
    const int r = Row();
    if (r < 1 || m_ms1->currentColumn() < 0)
        return;
    if (Col() == col::RowNo) {
        // The row-number column is fixed: the cursor goes to the first line column.
        setCol(col::ChanPinBianHao);
        return;
    }
    newXuHao();
    bool ok = false;
    const qint64 k = TextMatrix(r, col::XuHao).trimmed().toLongLong(&ok);
    if (ok)
        curXuHao = k;
    if (preXuHao == 0) {
        preXuHao = curXuHao;
    } else if (preXuHao != curXuHao) {
        const std::optional<bool> leave = check_line(QString::number(preXuHao));
        if (leave && !*leave)
            return;
        // Passed, or the remembered row is gone: remember this one.
        preXuHao = curXuHao;
    }
    placeEditor();
}

void SongHuoDan2::placeEditor()
{
    const int c = Col();
    // A list opened for another cell must not stay open: Enter would pick
    // from it into this one. Only the drop button or typing opens them.
    hideLists();
    if (!hasDropButton(c) || c == col::DanJia)
        m_command3->hide();

    const QModelIndex index = m_ms1->model()->index(Row() - 1, c);
    if (m_ms1->isColumnHidden(c) || m_ms1->visualRect(index).isEmpty())
        return;
    m_editRow = Row();
    m_editCol = c;
    m_ms1->scrollTo(index);
    const QRect cell = m_ms1->visualRect(index);
    if (cell.width() > 0 && cell.height() > 0)
        m_text3->setGeometry(QRect(m_ms1->viewport()->mapTo(this, cell.topLeft()), cell.size()));
    {
        const QSignalBlocker noChange(m_text3); // the editor equals the cell: nothing to carry
        m_text3->setText(TextMatrix(Row(), c));
    }
    m_text3->selectAll();

    const QRect e = m_text3->geometry();
    if (hasDropButton(c)) {
        m_command3->move(e.right() + 1 - m_command3->width(), e.top());
        m_command3->show();
    }
    placeLists();
    m_text3->show();
    m_text3->raise();
    m_command3->raise();
    m_text3->setFocus();
}

void SongHuoDan2::placeLists()
{
    // Under the editor of the cell whose list it is.
    const QRect e = m_text3->geometry();
    const int c = Col();
    if (m_grid1 && c == col::ChanPinMingCheng) {
        m_grid1->move(e.left(), e.bottom() + 1);
        m_frame3->setGeometry(e.left(), m_grid1->geometry().bottom() + 1, m_grid1->width(), px(360));
    } else if (m_grid2 && (c == col::DanWei || c == col::YanSe)) {
        m_grid2->setGeometry(e.left(), e.bottom() + 1, e.width(), m_grid2->height());
    }
}

std::optional<bool> SongHuoDan2::check_line(const QString& key)
{
    int row = 0;
    for (int r = 1; r < Rows(); ++r) {
        if (TextMatrix(r, col::XuHao) == key) {
            row = r;
            break;
        }
    }
    if (row == 0)
        return std::nullopt;
    const auto problem = linecalc::checkLine(gridRow(row));
    if (!problem)
        return true;
    prompt().message(problem->message, QStringLiteral("提示"), Prompt::Critical, Prompt::Ok, this);
    setRow(row);
    setCol(problem->column);
    return false;
}

bool SongHuoDan2::check_row_null()
{
    return StagingStore::check_row_null(gridRow(Row()));
}

// ---- typing ----

void SongHuoDan2::Text3_Change()
{
    const int r = Row();
    const int c = Col();
    if (r < 1)
        return;
    const QString text = m_text3->text();
    const QString before = TextMatrix(r, c);
    if (text == before)
        return;
    // The editor never writes into a column the grid does not show: over
    // such a cell it still shows the cell it covered before.
    if (m_ms1->isColumnHidden(c))
        return;
    try {
        const bool factor = c == col::ShuLiang || c == col::DanJia;
        const QString amountFormat = factor ? getGeShi(m_db, QStringLiteral("金额格式")) : QString();
        // A number the note cannot hold or store as typed, or one that would
        // make the line's amount too large, is refused as it is typed: the
        // cell, the editor and the staged line keep what they held, and
        // typing goes on from there.
        if (linecell::isNumber(c)) {
            if (const auto why = linecalc::typedProblem(gridRow(r), r, c, text, amountFormat)) {
                restoreEditor(m_text3, before, text);
                prompt().message(*why, QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
                return;
            }
        }
        setTextMatrix(r, c, text);
        if (c == col::ChanPinMingCheng) {
            // The product list narrows with every character typed.
            Grid1_jz(text.trimmed());
            showProductList(true);
        }
        // Every column staged as a number is checked where it is typed.
        const bool number = linecell::isNumber(c) && !text.isEmpty();
        const auto refused = [&] {
            if (linecell::numberFault(text.trimmed()) != linecell::NumberFault::NotANumber)
                return false;
            prompt().message(QStringLiteral("输入错误，只能输入数字，请重新输入"), QStringLiteral("提示"),
                             Prompt::Exclamation, Prompt::Ok, this);
            return true;
        };
        // 成本价 lies outside the columns that make a row blank: a cost typed
        // into an otherwise empty row is checked before the row is withdrawn.
        if (number && !text.trimmed().isEmpty() && refused())
            return;
        if (check_row_null()) {
            del_line(TextMatrix(r, col::XuHao).trimmed(), m_text1[notebox::Number]->text().trimmed());
            TongJiJinE();
            return;
        }
        if (number && text.trimmed().isEmpty() && refused())
            return;
        if (factor)
            setTextMatrix(r, col::JinE,
                          linecalc::amount(cellValue(r, col::ShuLiang), cellValue(r, col::DanJia), amountFormat));
        // A typed 金额 changes the totals as much as a quantity does.
        if (factor || c == col::JinE)
            TongJiJinE();
        czDB_Temp();
    } catch (const DbError& e) {
        logText3Failure(e.text());
    } catch (const std::exception& e) {
        logText3Failure(QString::fromLocal8Bit(e.what()));
    }
}

void SongHuoDan2::logText3Failure(const QString& description)
{
    const QString proc = QStringLiteral("Text3_change");
    for (int c = 1; c <= 9; ++c)
        write_log(objectName(), proc, QStringLiteral("第%1列的值是：").arg(c) + TextMatrix(Row(), c));
    write_log(objectName(), proc, QStringLiteral("出错:SongHuoDan2.frm的Text3_Change-参数:") + description);
    showErrorParam(kForm, QStringLiteral("Text3_Change"), description, this);
}

void SongHuoDan2::Text3_KeyDown(int key)
{
    if (productListShown()) {
        if (key == Qt::Key_Down) {
            m_grid1->setFocus();
            const QModelIndex at = m_grid1->currentIndex();
            if (rsCpCount() >= 2) {
                const int next = std::min(std::max(at.row(), 0) + 1, rsCpCount() - 1);
                const QModelIndex to = m_grid1->model()->index(next, std::max(at.column(), 0));
                m_grid1->setCurrentIndex(to);
                m_grid1->scrollTo(to);
            }
        }
        return;
    }
    // Left and right step over the columns the grid does not show; with no
    // shown column left on that side the move is refused, as at the edge.
    switch (key) {
    case Qt::Key_Left:
        if (const int c = shownColumn(Col() - 1, -1); c > 0)
            setCol(c);
        break;
    case Qt::Key_Up:
        if (Row() != 1)
            setRow(Row() - 1);
        break;
    case Qt::Key_Right:
        if (const int c = shownColumn(Col() + 1, 1); c > 0)
            setCol(c);
        break;
    case Qt::Key_Down: setRow(Row() + 1); break;
    default: break;
    }
}

int SongHuoDan2::shownColumn(int from, int step) const
{
    for (int c = from; c >= col::ChanPinBianHao && c < Cols(); c += step)
        if (!m_ms1->isColumnHidden(c))
            return c;
    return 0;
}

bool SongHuoDan2::Text3_KeyPress(int keyAscii)
{
    if (m_ms1->isColumnHidden(Col()))
        return true;
    if (keyAscii != 13)
        return false;
    if (productListShown()) {
        Grid1_DblClick();
        return true;
    }
    const int r = Row();
    const int c = Col();
    if (c == col::ChanPinMingCheng && m_text3->text().trimmed().isEmpty()) {
        Grid1_jz(QString());
        showProductList(true);
        m_text3->setFocus();
        return true;
    }
    setTextMatrix(r, c, m_text3->text());
    endEdit();
    m_text3->setText(TextMatrix(r, c));
    // Enter moves on to the next column the grid shows: after the last one
    // (备注 while the optional columns are hidden) comes the next row.
    if (c == col::JinE) {
        if (r == Rows() - 1)
            setRows(Rows() + 1); // the new row is numbered at the next set_row_no
        else
            setCurrentCell(r + 1, col::ChanPinBianHao);
    } else if (const int next = shownColumn(c + 1, 1); next > 0) {
        setCol(next);
    } else if (r < Rows() - 1) {
        setCurrentCell(r + 1, col::ChanPinBianHao);
    }
    return true;
}

// ---- buttons and grid events ----

void SongHuoDan2::Command3_Click()
{
    switch (Col()) {
    case col::ChanPinMingCheng:
        Grid1_jz(clean_input(m_text3->text()));
        showProductList(!productListShown());
        break;
    case col::DanWei:
    case col::YanSe:
        Grid2_jz(Col() == col::DanWei ? QStringLiteral("计量单位") : QStringLiteral("颜色"));
        pickList()->setVisible(pickList()->isHidden());
        m_grid2->raise();
        break;
    case col::DanJia: {
        // The dialog writes the chosen price into the editor, whose change
        // handling carries it into the cell. It has no owner window.
        const int r = Row();
        CanKaoJiaGe dialog(m_db, nullptr);
        dialog.setCustomer(clean_input(m_text1[notebox::CustomerCode]->text()), clean_input(m_text1[notebox::CustomerName]->text()));
        dialog.setProduct(clean_input(TextMatrix(r, col::ChanPinBianHao)),
                          clean_input(TextMatrix(r, col::ChanPinMingCheng)), clean_input(TextMatrix(r, col::GuiGe)),
                          clean_input(TextMatrix(r, col::DanWei)));
        dialog.setRow(QString::number(r));
        dialog.setTarget(m_text3);
        dialog.exec();
        break;
    }
    default: break;
    }
}

void SongHuoDan2::showProductList(bool show)
{
    // Raising repaints: once when the list opens, not on every keystroke
    // while it stays open (nothing is raised over it meanwhile).
    if (show)
        readPendingProductList();
    if (!show && !m_grid1)
        return;
    productList();
    const bool opening = show && (m_grid1->isHidden() || m_frame3->isHidden());
    m_grid1->setVisible(show);
    m_frame3->setVisible(show);
    if (opening) {
        m_grid1->raise();
        m_frame3->raise();
    }
}

void SongHuoDan2::Command2_Click(int index)
{
    if (index == linecmd::AddRows) {
        setRows(Rows() + 5);
        set_row_no();
        return;
    }
    if (prompt().message(QStringLiteral("你真的要删除此行数据吗?"), QStringLiteral("提示"), Prompt::Question,
                         Prompt::YesNo, this)
        != Prompt::AnswerYes)
        return;
    const int r = Row();
    if (r < 1)
        return;
    const QString key = TextMatrix(r, col::XuHao).trimmed();
    if (!key.isEmpty() && !del_line(key, m_text1[notebox::Number]->text().trimmed()))
        return;
    if (Rows() <= 2) {
        // The grid keeps one line row: the only one is emptied instead.
        for (int c = 1; c < Cols(); ++c)
            setTextMatrix(r, c, QString());
        newXuHao();
        curXuHao = preXuHao = TextMatrix(r, col::XuHao).toLongLong();
    } else {
        m_ms1->removeRow(r - 1);
    }
    m_text3->hide();
    TongJiJinE();
    set_row_no();
}

void SongHuoDan2::MS1_Click()
{
    m_text3->show();
    m_text3->raise();
    m_command3->raise(); // the drop button stays in front of the editor, as after a key move
    m_text3->setFocus();
    m_text3->setText(TextMatrix(Row(), Col()));
    // As after a move by key: what is typed replaces the value.
    m_text3->selectAll();
}

void SongHuoDan2::MS1_Scroll()
{
    m_text3->hide();
    m_command3->hide();
}

} // namespace orl
