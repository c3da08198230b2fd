// MP3 and WAV played by Windows itself through MCI's DirectShow device: no third-party library.
// Each stream is one open device under an alias of its own; stopping a stream closes it, as the
// program never plays a stopped stream again.
#include <map>
#include <string>

#include "platform/win32/WideText.h"
#include "platform/win32/WindowServices.h"

namespace platform::win32 {
namespace {

bool Mci(const std::wstring& command) {
    return ::mciSendStringW(command.c_str(), nullptr, 0, nullptr) == 0;
}

class MciAudio final : public Audio {
public:
    ~MciAudio() override {
        for (auto& [handle, loop] : FStreams) Mci(L"close " + Alias(handle));
    }

    // Playback is possible when the system has a wave output device.
    bool Init(int, uint32_t, uint32_t) override { return ::waveOutGetNumDevs() > 0; }

    uint32_t StreamCreateFile(const std::u16string& path, uint64_t, uint64_t,
                              uint32_t flags) override {
        if (path.empty() || path.find(u'"') != std::u16string::npos) return 0;
        uint32_t handle = ++FLast;
        // The DirectShow device plays both formats and knows how to repeat.
        if (!Mci(L"open \"" + Wide(path) + L"\" type mpegvideo alias " + Alias(handle))) return 0;
        FStreams[handle] = (flags & BASS_SAMPLE_LOOP) != 0;
        return handle;
    }

    bool ChannelPlay(uint32_t handle, bool) override {
        auto it = FStreams.find(handle);
        if (it == FStreams.end()) return false;
        return Mci(L"play " + Alias(handle) + L" from 0" + (it->second ? L" repeat" : L""));
    }

    bool ChannelStop(uint32_t handle) override {
        auto it = FStreams.find(handle);
        if (it == FStreams.end()) return false;
        Mci(L"stop " + Alias(handle));
        Mci(L"close " + Alias(handle));
        FStreams.erase(it);
        return true;
    }

private:
    static std::wstring Alias(uint32_t handle) { return L"tovra" + std::to_wstring(handle); }
    std::map<uint32_t, bool> FStreams;  // handle -> looping
    uint32_t FLast = 0;
};

}  // namespace

std::unique_ptr<Audio> makeAudio() { return std::make_unique<MciAudio>(); }

}  // namespace platform::win32
