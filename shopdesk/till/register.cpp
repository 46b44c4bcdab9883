#include "Uxiaoshou_chaxun.h"
#include "Uxiaoshou_fukuan.h"

#include <winregistry.h>

namespace sd {

void registerTillWindows()
{
    windows::add(QStringLiteral("TFxiaoshou_fukuan"), [](QWidget* p) { return new till::TFxiaoshou_fukuan(p); });
    windows::add(QStringLiteral("TFxiaoshou_chaxun"), [](QWidget* p) { return new till::TFxiaoshou_chaxun(p); });
}

}  // namespace sd
