#pragma once
// What a back end's loop tells, once, when the program is asked to end: the parts that wait
// for the user (an open box) stop waiting.
#include <functional>
#include <vector>

namespace platform {

class EndingNotices {
public:
    // While one lives, its function runs when the end is noticed.
    class Listener {
    public:
        Listener(EndingNotices& notices, std::function<void()> fn);
        ~Listener();
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;

    private:
        friend class EndingNotices;
        EndingNotices& FNotices;
        std::function<void()> FFn;
    };

    void Notify();

private:
    std::vector<Listener*> FListeners;
};

}  // namespace platform
