#include "Uxiaoshou_fukuan.h"

#include <winregistry.h>

namespace sd {

void registerTillWindows()
{
    windows::add(QStringLiteral("TFxiaoshou_fukuan"), [](QWidget* p) { return new till::TFxiaoshou_fukuan(p); });
}

}  // namespace sd
