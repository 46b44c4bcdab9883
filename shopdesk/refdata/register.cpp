#include <winregistry.h>

namespace sd {

void registerRefdataWindows() {}

}  // namespace sd
