#include "platform/EndingNotices.h"

#include <algorithm>

namespace platform {

EndingNotices::Listener::Listener(EndingNotices& notices, std::function<void()> fn)
    : FNotices(notices), FFn(std::move(fn)) {
    FNotices.FListeners.push_back(this);
}

EndingNotices::Listener::~Listener() {
    auto& v = FNotices.FListeners;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void EndingNotices::Notify() {
    // A listener may end others (a box closing lets an outer one go); called from a copy,
    // skipping those already gone.
    auto listeners = FListeners;
    for (Listener* l : listeners)
        if (std::find(FListeners.begin(), FListeners.end(), l) != FListeners.end()) l->FFn();
}

}  // namespace platform
