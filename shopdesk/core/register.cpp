#include "Uabout.h"
#include "Ucaozuoyuan_list.h"
#include "Ushujv_chushihua.h"
#include "Uxitong_shezhi.h"
#include "Uxiugai_mima.h"
#include "winregistry.h"

namespace sd {

void registerCoreWindows()
{
    windows::add(QStringLiteral("TFxitong_shezhi"), [](QWidget* p) { return new TFxitong_shezhi(p); });
    windows::add(QStringLiteral("Tcaozuoyuan_list"), [](QWidget* p) { return new Tcaozuoyuan_list(p); });
    windows::add(QStringLiteral("Txiugai_mima"), [](QWidget* p) { return new Txiugai_mima(p); });
    windows::add(QStringLiteral("TFshujv_chushihua"), [](QWidget* p) { return new TFshujv_chushihua(p); });
    windows::add(QStringLiteral("Tabout"), [](QWidget* p) { return new Tabout(p); });
    windows::worksOffline(QStringLiteral("Tabout"));
}

}  // namespace sd
