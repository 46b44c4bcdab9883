#include <winregistry.h>

namespace sd {

void registerStockWindows() {}

}  // namespace sd
