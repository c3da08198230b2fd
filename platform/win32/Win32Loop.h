#pragma once
// Timers and the message loop on the thread's Windows message queue: one hidden window owns
// the window timers, the posted work and the end-of-session notices, and stands for the
// program's hidden main window.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/EndingNotices.h"
#include "platform/MessageLoop.h"
#include "platform/Timers.h"
#include "platform/win32/WindowHandles.h"

namespace platform::win32 {

class Win32Loop : public TimerService, public MessageLoop {
public:
    Win32Loop();
    ~Win32Loop() override;
    ::HWND Window() const { return FWindow.get(); }

    uint32_t NewTimerId() override { return ++FLastId; }
    bool SetTimer(uint32_t id, uint32_t intervalMs, Callback onExpire) override;
    bool KillTimer(uint32_t id) override;
    uint32_t GetTickCount() override { return ::GetTickCount(); }

    void ProcessMessages() override;
    void Block(uint32_t ms) override;
    void Post(std::function<void()> fn) override;
    int Run() override;
    void Quit(int code) override;
    void OnEndRequest(std::function<void()> handler) override;
    bool Ending() const override { return FEndDelivered; }

    // While one lives, its function runs when the end is requested, before the handler: a part
    // of the back end that waits for the user (a box) stops waiting.
    class EndingListener : public EndingNotices::Listener {
    public:
        EndingListener(Win32Loop& loop, std::function<void()> fn)
            : Listener(loop.FEndingNotices, std::move(fn)) {}
    };

private:
    static LRESULT CALLBACK WindowProc(::HWND, UINT, WPARAM, LPARAM);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void EndRequested();

    UniqueWindow FWindow;
    std::map<uint32_t, Callback> FTimers;
    std::deque<std::function<void()>> FPosted;
    std::function<void()> FEndHandler;
    bool FEndDelivered = false;
    EndingNotices FEndingNotices;
    uint32_t FLastId = 0;
};

}  // namespace platform::win32
