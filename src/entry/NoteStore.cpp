#include "entry/NoteStore.h"

#include "entry/LineCalc.h"
#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "services/DaXie.h"
#include "services/Permission.h"
#include "services/Pinyin.h"
#include "services/DateText.h"
#include "services/Settings.h"
#include "services/StateStamps.h"
#include "services/TextServices.h"

#include <QDate>
#include <QDateTime>

namespace orl {

namespace {

const QString kForm = QStringLiteral("SongHuoDan2");

const QString kHeaderColumns = QStringLiteral(
    "送货单号,数量,金额,金额大写,制单时间,制单人,客户编号,客户名称,客户地址,联系人,联系电话,送货车号,"
    "送货日期,业务员,付款方式,合同号码,备注,预备字段1,预备字段2,预备字段3,预备字段4,预备字段5,"
    "预备字段6,预备字段7,送货方式");

const QString kLineColumns = QStringLiteral(
    "送货单号,产品编号,产品名称,规格,单位,数量,单价,金额,备注,成本价,产品类别,折扣,颜色,"
    "备用字段1,备用字段2,备用字段3,备用字段4,备用字段5,备用字段6,备用字段7");

QString cell(const GridRow& row, int column)
{
    return column < row.size() ? row.at(column).trimmed() : QString();
}

QString placeholders(int n)
{
    QStringList q;
    for (int i = 0; i < n; ++i)
        q << QStringLiteral("?");
    return q.join(QLatin1Char(','));
}

// A number where the text reads as one, else the text as it is.
QVariant numberOrText(const QString& text)
{
    return check_num(text) ? QVariant(text.toDouble()) : QVariant(text);
}

// A total as the label shows it; an empty label is 0.
QVariant total(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant(0.0) : numberOrText(t);
}

// 制单时间 normalised to "yyyy-MM-dd HH:mm:ss" where it reads as a time.
QString normalisedTime(const QString& text)
{
    const QString t = text.trimmed();
    for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-M-d H:m:s"),
                             QStringLiteral("yyyy/M/d H:m:s"), QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid())
            return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return t;
}

} // namespace

NoteStore::NoteStore(Database& db) : m_db(db) {}

// An empty number would file every such note under one key, and a date that
// is not a date breaks every query by period.
std::optional<InputProblem> NoteStore::headerProblem(const NoteHeader& h)
{
    if (h.number.trimmed().isEmpty())
        return InputProblem{QStringLiteral("请填写送货单号!"), InputProblem::Number};
    if (normalisedDate(h.deliveryDate).isEmpty())
        return InputProblem{QStringLiteral("送货日期“%1”不是有效的日期，请按 yyyy-mm-dd 填写。").arg(h.deliveryDate.trimmed()),
                            InputProblem::Date};
    // The stored amount in capitals must be one: the capitals service's
    // refusal text is no value to keep.
    if (h.capitals == daXieTooLongText() || getDaXie(linecalc::value(h.amount)) == daXieTooLongText())
        return InputProblem{QStringLiteral("合计金额的整数部分不能超过12位，无法写成大写金额。"), InputProblem::Amount};
    return std::nullopt;
}

// ---- validation ----

std::optional<InputProblem> NoteStore::check_input(const NoteHeader& h, const QList<GridRow>& rows) const
{
    if (h.customerName.trimmed().isEmpty())
        return InputProblem{QStringLiteral("请填写客户名称!"), InputProblem::CustomerName};

    bool anyLine = false;
    for (int i = 0; i < rows.size(); ++i) {
        const GridRow& r = rows.at(i);
        const int j = i + 1;
        static const int required[] = {col::ChanPinBianHao, col::ChanPinMingCheng, col::DanWei,
                                       col::ShuLiang, col::DanJia, col::JinE};
        bool all = true;
        for (int c : required)
            all = all && cell(r, c).isEmpty();
        if (all)
            continue;
        anyLine = true;
        for (int c : required) {
            if (cell(r, c).isEmpty())
                return InputProblem{QStringLiteral("第%1行,第%2列不能为空").arg(j).arg(c), InputProblem::Cell, j, c};
        }
        const std::pair<int, QString> numbers[] = {{col::DanJia, QStringLiteral("单价")},
                                                   {col::ShuLiang, QStringLiteral("数量")},
                                                   {col::JinE, QStringLiteral("金额")}};
        for (const auto& [c, name] : numbers) {
            if (linecalc::numberFault(cell(r, c)) == linecalc::NumberFault::NotANumber)
                return InputProblem{QStringLiteral("第%1行,%2必须为数字").arg(j).arg(name), InputProblem::Cell, j, c};
        }
        for (const auto& [c, name] : numbers) {
            if (linecalc::numberFault(cell(r, c)) == linecalc::NumberFault::TooLarge)
                return InputProblem{QStringLiteral("第%1行,%2").arg(j).arg(linecalc::tooLargeText(name)),
                                    InputProblem::Cell, j, c};
        }
    }
    if (!anyLine)
        return InputProblem{QStringLiteral("请输入至少一行产品信息。"), InputProblem::Cell, 1, col::ChanPinBianHao};
    return headerProblem(h);
}

// ---- saving ----

Params NoteStore::headerValues(const NoteHeader& h) const
{
    Params v{h.number.trimmed(), total(h.quantity), total(h.amount), h.capitals, normalisedTime(h.createdAt),
             h.creator, h.customerId, h.customerName, h.address, h.contact, h.phone, h.vehicle,
             normalisedDate(h.deliveryDate), h.salesman, h.payment, h.contract, h.remark};
    for (const QString& s : h.spare)
        v << s.trimmed();
    v << h.deliveryMethod.trimmed();
    return v;
}

void NoteStore::insert_Main(const NoteHeader& h)
{
    Params v = headerValues(h);
    v << zhuangtai::WeiDaYin;
    m_db.exec(QStringLiteral("insert into T_开单_主信息 (%1,单据状态) values(%2)")
                  .arg(kHeaderColumns, placeholders(int(v.size()))),
              v);
}

void NoteStore::update_Main(const NoteHeader& h)
{
    // The state and its stamps are never changed by a save.
    QStringList sets;
    for (const QString& c : kHeaderColumns.split(QLatin1Char(',')))
        sets << c + QStringLiteral("=?");
    Params v = headerValues(h);
    v << h.number.trimmed();
    m_db.exec(QStringLiteral("update T_开单_主信息 set %1 where 送货单号=?").arg(sets.join(QLatin1Char(','))), v);
}

void NoteStore::saveMX(const QString& no)
{
    const QStringList columns = kLineColumns.split(QLatin1Char(','));
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral("=?");
    const QString insert = QStringLiteral("insert into T_开单_明细(%1) values(%2)")
                               .arg(kLineColumns, placeholders(int(columns.size())));
    const QString update = QStringLiteral("update T_开单_明细 set %1 where 序号 = ?").arg(sets.join(QLatin1Char(',')));

    for (const QSqlRecord& r : StagingStore(m_db).rows(no)) {
        const qint64 xh = r.value(QStringLiteral("序号")).toLongLong();
        if (r.value(QStringLiteral("行号")).toLongLong() == -1) {
            m_db.exec(QStringLiteral("delete from T_开单_明细 where 序号 = ?"), {xh});
            continue;
        }
        Params v;
        for (const QString& c : columns)
            v << r.value(c);
        if (xh <= -1) {
            m_db.exec(insert, v);
        } else {
            v << xh;
            m_db.exec(update, v);
        }
    }
    m_db.exec(QStringLiteral("DELETE FROM T_开单_明细_temp where 送货单号 = ?"), {no});
}

bool NoteStore::saveDanJu(const NoteHeader& h, const QList<GridRow>& rows, bool storedNote,
                          const QString& operatorId)
{
    const QString no = h.number.trimmed();
    if (const auto problem = headerProblem(h)) {
        warn(problem->message);
        return false;
    }
    enum class Refusal { None, NumberTaken, NoRight } refusal = Refusal::None;
    QString procedure;
    try {
        // The existence check runs inside the write's transaction, which
        // BEGIN IMMEDIATE opens with the write lock: no other connection can
        // store this number between the check and the commit.
        Transaction tx(m_db);
        const bool stored = YesNoDanHao(no);
        if (stored && !storedNote) {
            // Saving would merge this new note into the stored one.
            refusal = Refusal::NumberTaken;
        } else if (stored && !PanDuanQX(m_db, operatorId, QStringLiteral("送货单列表"), QStringLiteral("修改单据"))) {
            refusal = Refusal::NoRight;
        } else {
            procedure = stored ? QStringLiteral("update_Main") : QStringLiteral("insert_Main");
            if (stored)
                update_Main(h);
            else
                insert_Main(h);
            try {
                saveMX(no);
            } catch (const DbError& e) {
                showErrorParam(kForm, QStringLiteral("saveMX"), e.text());
                return false;
            }
            if (getDanJuCanShu(m_db, QStringLiteral("记忆客户")) == QStringLiteral("-1"))
                remember_kehu(h);
            if (getDanJuCanShu(m_db, QStringLiteral("记忆产品")) == QStringLiteral("-1"))
                remember_cp(rows);
            tx.commit();
            return true;
        }
    } catch (const DbError& e) {
        if (procedure.isEmpty())
            showError(kForm, QStringLiteral("saveDanJu"), e.text());
        else
            showErrorParam(kForm, procedure, e.text());
        return false;
    }
    // Refusals are shown once the transaction has ended, so no lock is held
    // while the message waits.
    if (refusal == Refusal::NumberTaken)
        warn(QStringLiteral("送货单号“%1”已经存在，请换一个单号再保存。").arg(no));
    else
        showNoPermission();
    return false;
}

bool NoteStore::rewriteHeader(const NoteHeader& h)
{
    if (const auto problem = headerProblem(h)) {
        warn(problem->message);
        return false;
    }
    try {
        Transaction tx(m_db);
        update_Main(h);
        if (getDanJuCanShu(m_db, QStringLiteral("记忆客户")) == QStringLiteral("-1"))
            remember_kehu(h);
        tx.commit();
    } catch (const DbError& e) {
        showErrorParam(kForm, QStringLiteral("update_Main"), e.text());
        return false;
    }
    return true;
}

// ---- remembering ----

void NoteStore::remember_kehu(const NoteHeader& h)
{
    const QString name = clean_input(h.customerName);
    try {
        if (m_db.rows(QStringLiteral("select 编号 from DT_客户档案 where 客户名称=?"), {name}).size() > 0)
            return;
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("check_kehu_exit"), e.text());
        return;
    }
    try {
        m_db.exec(QStringLiteral("insert into DT_客户档案 (客户名称,地址,联系人,联系电话,送货车号,业务员,付款方式,备注,拼音码) "
                                 "values(?,?,?,?,?,?,?,?,?)"),
                  {name, clean_input(h.address), clean_input(h.contact), clean_input(h.phone),
                   clean_input(h.vehicle), clean_input(h.salesman), clean_input(h.payment), h.remark.trimmed(),
                   getPY(name)});
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("insertKeHu"), e.text());
    }
}

void NoteStore::remember_cp(const QList<GridRow>& rows)
{
    for (const GridRow& r : rows) {
        const QString name = clean_input(cell(r, col::ChanPinMingCheng));
        if (name.isEmpty())
            continue;
        try {
            if (m_db.rows(QStringLiteral("select 序号 from DT_产品档案 where 产品名称=?"), {name}).size() > 0)
                continue;
        } catch (const DbError& e) {
            showError(kForm, QStringLiteral("check_CP_exit"), e.text());
            continue;
        }
        const QString price = clean_input(cell(r, col::DanJia));
        QString cost = clean_input(cell(r, col::ChengBenJia));
        if (cost.isEmpty())
            cost = QStringLiteral("0");
        try {
            m_db.exec(QStringLiteral("insert into DT_产品档案 (产品编号,拼音码,产品名称,规格,单位,单价,成本价,产品类别,备注,状态) "
                                     "values(?,?,?,?,?,?,?,?,?,?)"),
                      {clean_input(cell(r, col::ChanPinBianHao)), getPY(name), name,
                       clean_input(cell(r, col::GuiGe)), clean_input(cell(r, col::DanWei)),
                       numberOrText(price), numberOrText(cost),
                       clean_input(cell(r, col::ChanPinLeiBie)), clean_input(cell(r, col::BeiZhu)),
                       QStringLiteral("有效")});
        } catch (const DbError& e) {
            showError(kForm, QStringLiteral("insertCP"), e.text());
        }
    }
}

// ---- loading and browsing ----

bool NoteStore::YesNoDanHao(const QString& number)
{
    if (number.isEmpty())
        return false;
    try {
        return !m_db.rows(QStringLiteral("select 送货单号 from T_开单_主信息 where 送货单号 = ? limit 1"), {number})
                    .isEmpty();
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("YesNoDanHao"), e.text());
        return true;
    }
}

bool NoteStore::check_dh(const QString& number)
{
    try {
        return !m_db.rows(QStringLiteral("select 序号 from T_开单_主信息 where 送货单号 = ?"), {number}).isEmpty();
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("check_dh"), e.text());
        return false;
    }
}

NoteStore::Found NoteStore::header(const QString& number, QSqlRecord* row)
{
    try {
        const auto r = m_db.rows(QStringLiteral("select * from T_开单_主信息 where 送货单号 = ?"), {number});
        if (r.isEmpty())
            return Found::No;
        if (row)
            *row = r.first();
        return Found::Yes;
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("load_main_xx"), e.text());
        return Found::Failed;
    }
}

std::optional<QList<QSqlRecord>> NoteStore::lines(const QString& number)
{
    try {
        return m_db.rows(QStringLiteral("select * from T_开单_明细 where 送货单号 = ? order by 序号 asc"), {number});
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("load_mx_xx"), e.text());
        return std::nullopt;
    }
}

std::optional<QString> NoteStore::previousNumber(const QString& number)
{
    try {
        const auto self = m_db.rows(QStringLiteral("select 序号 from T_开单_主信息 where 送货单号 = ?"), {number});
        const auto r = self.isEmpty()
            ? m_db.rows(QStringLiteral("select 送货单号 from T_开单_主信息 where 序号 > 0 order by 序号 desc limit 1"))
            : m_db.rows(QStringLiteral("select 送货单号 from T_开单_主信息 where 序号 < ? order by 序号 desc limit 1"),
                        {self.first().value(0)});
        return r.isEmpty() ? QString() : r.first().value(0).toString();
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("getqyd"), e.text());
        return std::nullopt;
    }
}

std::optional<QString> NoteStore::nextNumber(const QString& number)
{
    try {
        const auto self = m_db.rows(QStringLiteral("select 序号 from T_开单_主信息 where 送货单号 = ?"), {number});
        if (self.isEmpty())
            return QString();
        const auto r = m_db.rows(
            QStringLiteral("select 送货单号 from T_开单_主信息 where 序号 > ? order by 序号 limit 1"),
            {self.first().value(0)});
        return r.isEmpty() ? QString() : r.first().value(0).toString();
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("gethyd"), e.text());
        return std::nullopt;
    }
}

StateDisplay NoteStore::stateDisplay(const QString& state)
{
    // Buttons: 0 签回, 1 反签, 2 作废, 3 弃废, 4 收款, 5 反收款.
    struct Row {
        const QString& state;
        bool blue;
        bool qh, sk, zf;
        bool shown[6];
        bool enabled[6];
    };
    static const Row table[] = {
        {zhuangtai::WeiDaYin, false, false, false, false, {1, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 0, 0}},
        {zhuangtai::YiDaYin, false, false, false, false, {1, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 0, 0}},
        {zhuangtai::YiQianHui, true, true, false, false, {0, 1, 1, 0, 1, 0}, {0, 1, 0, 0, 1, 0}},
        {zhuangtai::YiShouKuan, true, true, true, false, {0, 1, 1, 0, 0, 1}, {0, 0, 0, 0, 0, 1}},
        {zhuangtai::YiZuoFei, true, false, false, true, {1, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 0, 0}},
    };
    StateDisplay d;
    for (const Row& r : table) {
        if (r.state != state)
            continue;
        d.known = true;
        d.stamp = state;
        d.color = r.blue ? QColor(0, 0, 255) : QColor(255, 0, 0);
        d.panelQianHui = r.qh;
        d.panelShouKuan = r.sk;
        d.panelZuoFei = r.zf;
        for (int i = 0; i < 6; ++i) {
            d.shown[i] = r.shown[i];
            d.enabled[i] = r.enabled[i];
        }
    }
    return d;
}

} // namespace orl
