#pragma once
#include <QString>

namespace sd::skin {
// Applies skin.skn from the program's folder as the application's style
// sheet. A missing or unreadable file leaves the default look; a file
// beyond the size of a settings file is refused with a message.
void load();
}
