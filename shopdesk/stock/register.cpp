#include "Ucaigou_jinhuo.h"
#include "Ucaigou_tuihuo.h"
#include "Ushangpin_pifa.h"

#include <winregistry.h>

namespace sd {

void registerStockWindows()
{
    windows::add(QStringLiteral("TFcaigou_jinhuo"), [](QWidget* p) { return new stock::TFcaigou_jinhuo(p); });
    windows::add(QStringLiteral("TFcaigou_tuihuo"), [](QWidget* p) { return new stock::TFcaigou_tuihuo(p); });
    windows::add(QStringLiteral("TFshangpin_pifa"), [](QWidget* p) { return new stock::TFshangpin_pifa(p); });
}

}  // namespace sd
