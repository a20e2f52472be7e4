#include "shell/WindowCatalog.h"

#include "admin/AdminWindows.h"
#include "admin/AboutWindows.h"
#include "entry/EntryWindows.h"
#include "masterdata/MasterDataWindows.h"
#include "notes/NotesWindows.h"
#include "queries/QueriesWindows.h"
#include "services/WindowRegistry.h"
#include "shell/TuiChu.h"
#include "shell/XiTongSheZhi.h"
#include "vip/VipWindows.h"

namespace orl {

// The one place that gathers the system's window names. A subsystem that
// builds a window registers it in its own registration function; the shell
// adds its own windows here.
//
// Arguments the main window hands over (see MainForm::SSCommand2_Click):
//   ZiLiao        LeiBie (the pick-list kind; also the caption of its Label2)
//   ChaXunTJ      Mode ("statement", "statistics"; the note list: "filter")
//   MiMa          Label4 (operator name), text3 (operator id)
// Windows the main window opens by name: ChanPin, KeHu, YeWuYuan,
// SongHuoDan2, SongHuoDanList, PiLiangHK, PiLiangDaYin, ChaXunTJ, ZiLiao,
// CaoZuoYuan, MiMa, YaSuoDB, GeShiGL, HuiFuDB, BeiFen, XiTongSheZhi,
// GongSiXX, about, TuiChu, and from its menu VIP会员 xiaofei and
// ShangChuan. The entry window opens DanJuSheZhi and DaYinSheZhi; batch
// printing opens Printer_set.
void registerKnownWindows(WindowRegistry& r)
{
    registerServiceWindows(r);
    registerMasterDataWindows(r);
    registerNotesWindows(r);
    registerEntryWindows(r);
    registerAdminWindows(r);
    registerQueriesWindows(r);
    registerAboutWindows(r);
    registerVipWindows(r);
    r.add(QStringLiteral("TuiChu"), [](QWidget* parent, const QVariantMap&) { return new TuiChu(parent); });
    r.add(QStringLiteral("XiTongSheZhi"),
          [](QWidget* parent, const QVariantMap&) { return new XiTongSheZhi(parent); });
}

} // namespace orl
