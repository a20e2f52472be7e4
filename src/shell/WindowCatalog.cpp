#include "shell/WindowRegistry.h"

#include "entry/SongHuoDan2.h"
#include "masterdata/ChanPin.h"
#include "masterdata/KeHu.h"
#include "masterdata/YeWuYuan.h"
#include "masterdata/ZiLiao.h"
#include "notes/GeShiGL.h"

#include "shell/FrmCalendar.h"
#include "shell/TuiChu.h"
#include "shell/XiTongSheZhi.h"

namespace orl {

// The one place that ties the system's window names to window classes. A
// subsystem that builds a window adds one line here; until then the main
// window's button for it does nothing.
//
// Arguments the main window hands over (see MainForm::SSCommand2_Click):
//   ZiLiao        LeiBie (the pick-list kind; also the caption of its Label2)
//   ChaXunTJ      Combo0 (送货日期 preset text), Width (twips),
//                 Frame2Visible, Frame3Visible
//   MiMa          Label4 (operator name), text3 (operator id)
// Windows the main window opens by name: ChanPin, KeHu, YeWuYuan,
// SongHuoDan2, SongHuoDanList, PiLiangHK, PiLiangDaYin, ChaXunTJ, ZiLiao,
// CaoZuoYuan, MiMa, YaSuoDB, GeShiGL, HuiFuDB, BeiFen, XiTongSheZhi,
// GongSiXX, about, TuiChu.
void registerKnownWindows(WindowRegistry& r)
{
    r.add(QStringLiteral("ChanPin"), [](QWidget* parent, const QVariantMap&) { return new ChanPin(parent); });
    r.add(QStringLiteral("YeWuYuan"), [](QWidget* parent, const QVariantMap&) { return new YeWuYuan(parent); });
    r.add(QStringLiteral("ZiLiao"), [](QWidget* parent, const QVariantMap& args) {
        return new ZiLiao(args.value(QStringLiteral("LeiBie")).toString(), parent);
    });
    r.add(QStringLiteral("KeHu"), [](QWidget* parent, const QVariantMap&) { return new KeHu(parent); });
    r.add(QStringLiteral("SongHuoDan2"), [](QWidget* parent, const QVariantMap&) { return new SongHuoDan2(parent); });
    r.add(QStringLiteral("GeShiGL"), [](QWidget* parent, const QVariantMap&) { return new GeShiGL(parent); });
    r.add(QStringLiteral("TuiChu"), [](QWidget* parent, const QVariantMap&) { return new TuiChu(parent); });
    r.add(QStringLiteral("XiTongSheZhi"),
          [](QWidget* parent, const QVariantMap&) { return new XiTongSheZhi(parent); });
    r.add(QStringLiteral("frmcalendar"),
          [](QWidget* parent, const QVariantMap&) { return new frmcalendar(parent); });
}

} // namespace orl
