#include "Ukehu_leixing_list.h"
#include "Ukehu_qvyu_list.h"

#include <winregistry.h>

namespace sd {

void registerMembersWindows()
{
    windows::add(QStringLiteral("TFkehu_leixing_list"), [](QWidget* p) -> QDialog* { return new TFkehu_leixing_list(p); });
    windows::add(QStringLiteral("TFkehu_qvyu_list"), [](QWidget* p) -> QDialog* { return new TFkehu_qvyu_list(p); });
}

}  // namespace sd
