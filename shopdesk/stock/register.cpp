#include "Ucaigou_jinhuo.h"
#include "Ucaigou_tuihuo.h"
#include "Uduizhang.h"
#include "Ukucun_diaobo.h"
#include "Ukucun_liushui.h"
#include "Ukucun_pandian.h"
#include "Ushangpin_pifa.h"

#include <winregistry.h>

namespace sd {

void registerStockWindows()
{
    windows::add(QStringLiteral("TFcaigou_jinhuo"), [](QWidget* p) { return new stock::TFcaigou_jinhuo(p); });
    windows::add(QStringLiteral("TFcaigou_tuihuo"), [](QWidget* p) { return new stock::TFcaigou_tuihuo(p); });
    windows::add(QStringLiteral("TFshangpin_pifa"), [](QWidget* p) { return new stock::TFshangpin_pifa(p); });
    windows::add(QStringLiteral("TFgonghuo_duizhang"),
                 [](QWidget* p) { return new stock::TFduizhang(p, stock::StatementParty::Supplier); });
    windows::add(QStringLiteral("TFpifa_duizhang"),
                 [](QWidget* p) { return new stock::TFduizhang(p, stock::StatementParty::Customer); });
    windows::add(QStringLiteral("TFkucun_pandian"), [](QWidget* p) { return new stock::TFkucun_pandian(p); });
    windows::add(QStringLiteral("TFkucun_diaobo"), [](QWidget* p) { return new stock::TFkucun_diaobo(p); });
    windows::add(QStringLiteral("TFkucun_liushui"), [](QWidget* p) { return new stock::TFkucun_liushui(p); });
}

}  // namespace sd
