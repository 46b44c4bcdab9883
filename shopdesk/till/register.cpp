#include "Ujingying_fenxi.h"
#include "Ulixian_xiaoshou.h"
#include "Ujiaoban.h"
#include "Ujiaoban_jilu.h"
#include "Uxiaoshou_chaxun.h"
#include "Uxiaoshou_fukuan.h"
#include "Uxiaoshou_tuihuo.h"

#include "offlinetill.h"

#include <offlinestate.h>
#include <winregistry.h>

namespace sd {

void registerTillWindows()
{
    windows::add(QStringLiteral("TFxiaoshou_fukuan"), [](QWidget* p) { return new till::TFxiaoshou_fukuan(p); });
    windows::add(QStringLiteral("TFxiaoshou_chaxun"), [](QWidget* p) { return new till::TFxiaoshou_chaxun(p); });
    windows::add(QStringLiteral("TFxiaoshou_tuihuo"), [](QWidget* p) { return new till::TFxiaoshou_tuihuo(p); });
    windows::add(QStringLiteral("TFjingying_fenxi"), [](QWidget* p) { return new till::TFjingying_fenxi(p); });
    windows::add(QStringLiteral("TFlixian_xiaoshou"), [](QWidget* p) { return new till::TFlixian_xiaoshou(p); });
    // Selling and the list of sales waiting to be sent work offline.
    windows::worksOffline(QStringLiteral("TFxiaoshou_fukuan"));
    windows::worksOffline(QStringLiteral("TFlixian_xiaoshou"));
    offline::atLogin = till::offline::startAtLogin;
    windows::add(QStringLiteral("TFjiaoban"), [](QWidget* p) { return new till::TFjiaoban(p); });
    windows::add(QStringLiteral("TFjiaoban_jilu"), [](QWidget* p) { return new till::TFjiaoban_jilu(p); });
}

}  // namespace sd
