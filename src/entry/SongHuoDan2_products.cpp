// The entry window's drop-downs (products in Grid1, pick lists in Grid2),
// the product dialog behind the strip buttons and the product picker.
#include "entry/SongHuoDan2.h"

#include "entry/PriceRule.h"
#include "entry/ProductListModel.h"
#include "masterdata/ChanPin.h"
#include "masterdata/ChanPinAdd.h"
#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "services/Log.h"
#include "services/Settings.h"
#include "services/TextServices.h"

#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>

namespace orl {

namespace {

const QString kForm = QStringLiteral("SongHuoDan2");

void fillList(QTableWidget* grid, const QStringList& headers, const QList<QStringList>& rows)
{
    grid->setUpdatesEnabled(false);
    grid->clear();
    grid->setColumnCount(headers.size());
    grid->setHorizontalHeaderLabels(headers);
    grid->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* it = new QTableWidgetItem(rows[r][c]);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid->setItem(r, c, it);
        }
    if (!rows.isEmpty())
        grid->setCurrentCell(0, 0);
    grid->setUpdatesEnabled(true);
}

// The cells a pick writes; a price that cannot be read is logged and shown
// before they are written.
PriceRule::Cells pickedCells(Database& db, const ProductRecord& p, const QString& customerCode,
                             const QString& customerName, PriceRule::From from, QWidget* parent)
{
    std::optional<PriceError> priceError;
    const PriceRule::Cells cells = PriceRule(db).pickCells(p, customerCode, customerName, from, &priceError);
    if (priceError) {
        write_log(kForm, priceError->procedure, priceError->text);
        showError(kForm, priceError->procedure, priceError->text, parent);
    }
    return cells;
}

} // namespace

void SongHuoDan2::productsChanged()
{
    m_productFilter->clear();
    if (m_grid1Model)
        m_grid1Model->forget();
}

void SongHuoDan2::Grid1_jz(const QString& filter)
{
    const QString customerCode = clean_input(m_text1[notebox::CustomerCode]->text());
    if (filter.isEmpty()) {
        // The unfiltered list (a new note, a refreshed grid) is read when it
        // is shown or picked from: most notes never show it, and every
        // keystroke in 产品名称 replaces it. It shows the products as they
        // are then.
        m_productFilter->clear();
        if (m_grid1Model) {
            m_grid1Model->forget();
            m_grid1Model->setKeys(m_db, {});
        }
        m_pendingProductList = customerCode;
        return;
    }
    m_pendingProductList.reset();
    showProductKeys(filter, customerCode);
}

void SongHuoDan2::showProductKeys(const QString& filter, const QString& customerCode)
{
    QList<qint64> keys;
    try {
        keys = m_productFilter->keys(m_db, filter, customerCode);
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("Grid1_jz"), e.text(), this);
    }
    productList();
    m_grid1Model->setKeys(m_db, keys);
    // The first product is the current one, as after opening a recordset.
    if (!keys.isEmpty())
        m_grid1->setCurrentIndex(m_grid1Model->index(0, 0));
}

void SongHuoDan2::readPendingProductList()
{
    if (!m_pendingProductList)
        return;
    const QString customerCode = *m_pendingProductList;
    m_pendingProductList.reset();
    showProductKeys(QString(), customerCode);
}

int SongHuoDan2::rsCpCount()
{
    readPendingProductList();
    return m_grid1Model ? m_grid1Model->rowCount() : 0;
}

std::optional<ProductRecord> SongHuoDan2::rsCpCurrent()
{
    readPendingProductList();
    if (!m_grid1Model)
        return std::nullopt;
    return m_grid1Model->product(std::max(0, m_grid1->currentIndex().row()));
}

void SongHuoDan2::Grid2_jz(const QString& kind)
{
    m_rsZl.clear();
    try {
        m_rsZl = entrylists::pickList(m_db, kind);
    } catch (const DbError&) {
        // the list stays empty; a pick from it then writes nothing
    }
    if (m_grid2)
        showPickList();
}

void SongHuoDan2::showPickList()
{
    QList<QStringList> rows;
    for (const QString& name : m_rsZl)
        rows << QStringList{name};
    fillList(m_grid2, {QStringLiteral("名称")}, rows);
}

void SongHuoDan2::Grid1_DblClick()
{
    const std::optional<ProductRecord> picked = rsCpCurrent();
    if (!picked) {
        showProductList(false);
        setCol(Col() + 1);
        return;
    }
    const ProductRecord& p = *picked;
    const int r = Row();
    tellNoCustomerPrice();
    const PriceRule::Cells cells =
        pickedCells(m_db, p, clean_input(m_text1[notebox::CustomerCode]->text()),
                    clean_input(m_text1[notebox::CustomerName]->text()), PriceRule::From::DropDown, this);
    for (const auto& [column, text] : cells)
        setTextMatrix(r, column, text);
    if (!clean_input(TextMatrix(r, col::ShuLiang)).isEmpty()) {
        jsJinE();
        TongJiJinE();
    }
    showProductList(false);
    setCol(col::ShuLiang);
    czDB_Temp();
}

void SongHuoDan2::Grid1_KeyPress(int key)
{
    if (key == 13)
        Grid1_DblClick();
}

void SongHuoDan2::Grid2_DblClick()
{
    const int i = pickList()->currentRow();
    if (i >= 0 && i < m_rsZl.size())
        m_text3->setText(m_rsZl.at(i)); // the editor's change handling carries it into the cell
    m_grid2->hide();
}

void SongHuoDan2::SSCommand2_Click(int index)
{
    showProductList(false);
    if (index == productstripcmd::Add) {
        ChanPinAdd dialog(m_db, this);
        dialog.openForAdd();
        dialog.exec();
        productsChanged();
    } else if (index == productstripcmd::Edit && rsCpCount() > 0) {
        edit_ChanPin();
    }
}

void SongHuoDan2::edit_ChanPin()
{
    const std::optional<ProductRecord> p = rsCpCurrent();
    if (!p)
        return;
    ChanPinAdd dialog(m_db, this);
    dialog.openForEdit(*p, getGeShi(m_db, QStringLiteral("单价格式")));
    dialog.exec();
    productsChanged();
}

void SongHuoDan2::Text3_DblClick()
{
    if (Col() != col::ChanPinBianHao && Col() != col::ChanPinMingCheng)
        return;
    const int row = Row();
    const QString customerName = clean_input(m_text1[notebox::CustomerName]->text());
    const QString customerCode = clean_input(m_text1[notebox::CustomerCode]->text());
    ChanPin::choose(
        m_db, QStringLiteral("SongHuoDan"), nullptr,
        [row, customerName, customerCode](ChanPin& picker) {
            picker.HH = row;
            picker.strKeHuMC = customerName;
            picker.strKeHuBM = customerCode;
        },
        [this, row, customerCode, customerName](const ProductRecord& p) {
            ChanPin_Pick(p, row, customerCode, customerName);
        });
    productsChanged(); // the product window may have changed products
    m_text3->hide();
}

void SongHuoDan2::ChanPin_Pick(const ProductRecord& p, int hh, const QString& customerCode,
                               const QString& customerName)
{
    if (hh < 1 || hh >= Rows())
        return;
    // The picker fills the row it was opened on, which is the current row.
    tellNoCustomerPrice();
    const PriceRule::Cells cells = pickedCells(m_db, p, customerCode, customerName, PriceRule::From::Picker, this);
    for (const auto& [column, text] : cells)
        setTextMatrix(hh, column, text);
    jsJinE();
    TongJiJinE();
    showProductList(false);
    czDB_Temp();
}

} // namespace orl
