// The entry window's amounts and totals.
#include "entry/SongHuoDan2.h"

#include "entry/LineCalc.h"
#include "platform/text/NumberFormat.h"
#include "services/DaXie.h"
#include "services/Settings.h"
#include "services/TextServices.h"

#include <QLabel>

namespace orl {

void SongHuoDan2::jsJinE()
{
    const int r = Row();
    if (r < 1)
        return;
    const QString quantity = cellValue(r, col::ShuLiang);
    const QString price = cellValue(r, col::DanJia);
    if (clean_input(quantity).isEmpty() || clean_input(price).isEmpty())
        return;
    setTextMatrix(r, col::JinE, linecalc::amount(quantity, price, getGeShi(m_db, QStringLiteral("金额格式"))));
}

void SongHuoDan2::TongJiJinE()
{
    QList<GridRow> rows;
    rows.reserve(Rows());
    for (int r = 1; r < Rows(); ++r) {
        GridRow row(col::JinE + 1);
        row[col::ShuLiang] = cellValue(r, col::ShuLiang);
        row[col::JinE] = cellValue(r, col::JinE);
        rows << row;
    }
    const linecalc::Totals t = linecalc::totals(rows);
    // The quantity is shown like a line quantity (数量格式, every decimal it
    // holds); the amount in "#0.00", whatever 金额格式 says.
    m_label[notetotal::Quantity]->setText(formatAtLeast(t.quantity, getGeShi(m_db, QStringLiteral("数量格式"))));
    m_label[notetotal::Amount]->setText(formatNumber(t.amount, QStringLiteral("#0.00")));
    // The label carries what saving stores: never the refusal text (the
    // save check refuses such a total).
    const QString capitals = getDaXie(t.amount);
    m_label[notetotal::Capitals]->setText(capitals == daXieTooLongText() ? QString() : capitals);
}

} // namespace orl
