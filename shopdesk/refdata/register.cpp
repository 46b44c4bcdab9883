#include "Ufendian_shezhi.h"
#include "Ugonghuoshang_list.h"
#include "Ukufang_list.h"
#include "Upifa_kehu_list.h"
#include "Upinpai_list.h"
#include "Ushangpin_chima.h"
#include "Ushangpin_list.h"
#include "Ushangping_leibie.h"
#include "Uyanse_list.h"

#include <winregistry.h>

namespace sd {

namespace {
template <class Window>
void add(const char* className)
{
    windows::add(QString::fromLatin1(className), [](QWidget* parent) -> QDialog* { return new Window(parent); });
}
}  // namespace

void registerRefdataWindows()
{
    add<TFshangpin_leibie>("TFshangpin_leibie");
    add<TFshangpin_chima>("TFshangpin_chima");
    add<TFyanse_list>("TFyanse_list");
    add<TFshangpin_list>("TFshangpin_list");
    add<TFfendian_shezhi>("TFfendian_shezhi");
    add<TFkufang_list>("TFkufang_list");
    add<TFpinpai_list>("TFpinpai_list");
    add<TFpifa_kehu_list>("TFpifa_kehu_list");
    add<TFgonghuoshang_list>("TFgonghuoshang_list");
}

}  // namespace sd
