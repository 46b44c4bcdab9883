#include "Uchongzhi_jilu.h"
#include "Ujifen_duihuan.h"
#include "Ujifen_shangpin.h"
#include "Ukehu_leixing_list.h"
#include "Ukehu_list.h"
#include "Ukehu_qvyu_list.h"
#include "Uzhanghu_chongzhi.h"

#include <winregistry.h>

namespace sd {

void registerMembersWindows()
{
    windows::add(QStringLiteral("TFkehu_leixing_list"), [](QWidget* p) -> QDialog* { return new TFkehu_leixing_list(p); });
    windows::add(QStringLiteral("TFkehu_qvyu_list"), [](QWidget* p) -> QDialog* { return new TFkehu_qvyu_list(p); });
    windows::add(QStringLiteral("Tkehu_list"), [](QWidget* p) -> QDialog* { return new Tkehu_list(p); });
    windows::add(QStringLiteral("TFjifen_duihuan"), [](QWidget* p) -> QDialog* { return new TFjifen_duihuan(p); });
    windows::add(QStringLiteral("TFzhanghu_chongzhi"), [](QWidget* p) -> QDialog* { return new TFzhanghu_chongzhi(p); });
    windows::add(QStringLiteral("TFchongzhi_jilu"), [](QWidget* p) -> QDialog* { return new TFchongzhi_jilu(p); });
    windows::add(QStringLiteral("TFjifen_shangpin"), [](QWidget* p) -> QDialog* { return new TFjifen_shangpin(p); });
    windows::add(QStringLiteral("TFduihuan_jilu"),
                 [](QWidget* p) -> QDialog* { return new TFchongzhi_jilu(p, TFchongzhi_jilu::Redemptions); });
}

}  // namespace sd
