// The installed dialog hook.
#include "mensoria/MensoriaUi.h"

#include <mutex>

namespace {

// Keeps one dialog hook for the whole process behind a mutex; installing swaps it and hands back
// the old one, while reading returns a shared copy that keeps the hook alive during its use.
std::mutex& HookLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<MensoriaUi>& HookSlot()
{
    static std::shared_ptr<MensoriaUi> hook; // guarded by HookLock()
    return hook;
}

} // namespace

MensoriaUi::~MensoriaUi() = default;

std::shared_ptr<MensoriaUi> InstallMensoriaUi(std::shared_ptr<MensoriaUi> ui)
{
    std::lock_guard<std::mutex> lock(HookLock());
    std::shared_ptr<MensoriaUi> previous = std::move(HookSlot());
    HookSlot() = std::move(ui);
    return previous;
}

std::shared_ptr<MensoriaUi> GetMensoriaUi()
{
    std::lock_guard<std::mutex> lock(HookLock());
    return HookSlot();
}
