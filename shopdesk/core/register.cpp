#include "Uxitong_shezhi.h"
#include "winregistry.h"

namespace sd {

void registerCoreWindows()
{
    windows::add(QStringLiteral("TFxitong_shezhi"), [](QWidget* p) { return new TFxitong_shezhi(p); });
}

}  // namespace sd
