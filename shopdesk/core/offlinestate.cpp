#include "offlinestate.h"

#include <atomic>

namespace sd::offline {

namespace {
std::atomic<bool> offline{false};
}

bool isOffline() { return offline.load(); }
void setOffline(bool o) { offline.store(o); }

QString serverNeeded(const QString& what)
{
    return QStringLiteral("服务器连接已断开（离线），不能") + what + QStringLiteral("，请等连接恢复后再试");
}

}  // namespace sd::offline
