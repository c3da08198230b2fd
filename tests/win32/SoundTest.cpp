// The alert sound through the real backend under Wine: MCI and DirectShow decode, Wine's ALSA
// driver plays, and ALSA's `file` plugin (set up in a home folder of the test's own, given as
// HOME) writes every sample to a WAV file that the test reads back.
// The `null` device behind the plugin takes samples faster than real time, and DirectShow's
// renderer, keeping pace with its own clock, then drops parts of a clip and raises its pitch
// (measured: 0.26 s of a 0.5 s tone came out, 17 % high). So the test counts how much sound
// came out, never its exact length or pitch: more than one play holds means it repeated.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/Handles.h"
#include "platform/win32/Paths.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowServices.h"
#include "tests/win32/Win32Fixture.h"

using platform::BASS_SAMPLE_LOOP;
using platform::BASS_UNICODE;
using platform::win32::ModulePath;
using platform::win32::ToSeamPath;
using platform::win32::UniqueKey;

namespace {

constexpr DWORD kLimitMs = 120000;  // per wait; a loaded machine decodes slowly
constexpr double kSilence = 1e-4;   // of full scale: the mixer writes exact zeros between sounds

bool WaitFor(const std::function<bool()>& done, DWORD ms = kLimitMs) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > ms) return false;
        ::Sleep(50);
    }
    return true;
}

// Wine's choice of audio driver (HKCU\Software\Wine\Drivers, value Audio), set for this test
// process before it first touches audio and put back afterwards. "" switches every driver off:
// a machine without an output device.
class WineAudioDriver {
public:
    explicit WineAudioDriver(const wchar_t* driver) {
        HKEY raw = nullptr;
        ::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                          nullptr, &raw, nullptr);
        FKey.reset(raw);
        wchar_t old[64];
        DWORD bytes = sizeof(old), type = 0;
        if (::RegQueryValueExW(raw, L"Audio", nullptr, &type, reinterpret_cast<BYTE*>(old),
                               &bytes) == ERROR_SUCCESS &&
            type == REG_SZ)
            FOld = std::wstring(old, bytes / sizeof(wchar_t)).c_str();
        Set(driver);
    }
    ~WineAudioDriver() {
        if (FOld)
            Set(FOld->c_str());
        else
            ::RegDeleteValueW(FKey.get(), L"Audio");
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Wine\\Drivers";
    void Set(const wchar_t* v) {
        ::RegSetValueExW(FKey.get(), L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(v),
                         DWORD((std::wcslen(v) + 1) * sizeof(wchar_t)));
    }
    UniqueKey FKey;
    std::optional<std::wstring> FOld;
};

// What the plugin wrote: the first channel, in full-scale units.
struct Capture {
    int rate = 0;
    uint32_t fileSize = 0, riffSize = 0;  // riffSize is filled in when the device closes
    std::vector<double> samples;

    size_t Sounding() const {
        size_t n = 0;
        for (double s : samples) n += std::fabs(s) > kSilence;
        return n;
    }
    double Seconds(size_t frames) const { return rate ? double(frames) / rate : 0; }
    double Peak() const {
        double p = 0;
        for (double s : samples) p = std::max(p, std::fabs(s));
        return p;
    }
};

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + i]);
    return v;
}

Capture ReadCapture(const std::wstring& path) {
    Capture c;
    const std::string b = ReadAll(path);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0) return c;
    c.fileSize = uint32_t(b.size());
    c.riffSize = Le(b, 4, 4);
    int tag = 0, channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const uint32_t size = Le(b, at + 4, 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            tag = int(Le(b, body, 2));
            channels = int(Le(b, body + 2, 2));
            c.rate = int(Le(b, body + 4, 4));
            bits = int(Le(b, body + 14, 2));
            if (tag == 0xFFFE && body + 26 <= b.size()) tag = int(Le(b, body + 24, 2));
        } else if (id == "data") {
            if (!channels || (tag != 1 && tag != 3) || (bits != 16 && bits != 32)) return c;
            const size_t frame = size_t(channels) * bits / 8;
            for (size_t p = body; p + frame <= b.size(); p += frame) {
                double s;
                if (tag == 3) {
                    float f;
                    std::memcpy(&f, b.data() + p, 4);
                    s = f;
                } else if (bits == 16) {
                    s = int16_t(Le(b, p, 2)) / 32768.0;
                } else {
                    s = int32_t(Le(b, p, 4)) / 2147483648.0;
                }
                c.samples.push_back(s);
            }
            return c;
        }
        at = body + size + (size & 1);
    }
    return c;
}

// A 16-bit mono PCM WAV of `seconds` of a sine at `hz`, half of full scale.
std::string ToneWav(double hz, double seconds) {
    const uint32_t rate = 44100, frames = uint32_t(rate * seconds), data = frames * 2;
    std::string w;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) w += char(v >> (8 * i) & 0xFF);
    };
    w += "RIFF";
    put(36 + data, 4);
    w += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    w += "data";
    put(data, 4);
    for (uint32_t i = 0; i < frames; ++i)
        put(uint16_t(int16_t(std::lround(16384 * std::sin(2 * std::numbers::pi * hz * i / rate)))),
            2);
    return w;
}

// A sound file beside the test executable, named as the program names it.
std::u16string Beside(const std::u16string& name) {
    std::u16string exe = ToSeamPath(ModulePath());
    return exe.substr(0, exe.rfind(u'/') + 1) + name;
}

// The test's own home folder: its .asoundrc sends the default device into capture.wav.
class Win32Sound : public ::testing::Test {
protected:
    void SetUp() override {
        // Wine shows the Unix HOME as WINEHOMEDIR, "\\??\\Z:\\...". Only a folder made for
        // this test gets an .asoundrc: never a real home.
        const wchar_t* home = _wgetenv(L"WINEHOMEDIR");
        std::wstring folder = home ? home : L"";
        ASSERT_EQ(folder.rfind(L"\\??\\Z:\\", 0), 0u) << "no Unix HOME under Z:";
        folder.erase(0, 4);
        ASSERT_TRUE(folder.ends_with(L"\\sound-home")) << "HOME is not the test's own folder";
        std::string unixHome;
        for (wchar_t ch : folder.substr(2)) unixHome += ch == L'\\' ? '/' : char(ch);
        ::CreateDirectoryW(folder.c_str(), nullptr);
        FCapture = folder + L"\\capture.wav";
        ::DeleteFileW(FCapture.c_str());
        std::ofstream((folder + L"\\.asoundrc").c_str())
            << "pcm.!default {\n    type plug\n    slave { pcm \"capture\" format S16_LE }\n}\n"
            << "pcm.capture {\n    type file\n    slave.pcm \"null\"\n    file \"" << unixHome
            << "/capture.wav\"\n    format \"wav\"\n}\n";
    }

    void TearDown() override { ::DeleteFileW(FCapture.c_str()); }  // megabytes a run

    Capture Captured() const { return ReadCapture(FCapture); }

    // Waits until the device has closed: the plugin fills in the WAV's sizes then.
    bool WaitClosed() const {
        return WaitFor([&] {
            Capture c = Captured();
            return c.fileSize > 44 && c.riffSize == c.fileSize - 8;
        });
    }

    WineAudioDriver FDriver{L"alsa"};
    std::wstring FCapture;
};

constexpr double kAlarmSeconds = 2.4;  // resources/sound/make-alarm.py

TEST_F(Win32Sound, AlarmLoopsPastItsLengthUntilStopped) {
    auto audio = platform::win32::makeAudio();
    ASSERT_TRUE(audio->Init(-1, 44100, 0));
    uint32_t h =
        audio->StreamCreateFile(Beside(u"alarm.mp3"), 0, 0, BASS_UNICODE | BASS_SAMPLE_LOOP);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(audio->ChannelPlay(h, true));

    // More sound than one play of the clip holds: it started over.
    Capture c;
    EXPECT_TRUE(WaitFor([&] {
        c = Captured();
        return c.Seconds(c.Sounding()) > 1.5 * kAlarmSeconds;
    })) << "sounding for "
        << c.Seconds(c.Sounding()) << " s";
    EXPECT_GT(c.Peak(), 0.1);

    EXPECT_TRUE(audio->ChannelStop(h));
    ASSERT_TRUE(WaitClosed()) << "the output device stays open after the stop";
    const uint32_t size = Captured().fileSize;
    ::Sleep(500);  // nothing may come after the close
    EXPECT_EQ(Captured().fileSize, size);
    audio->ChannelStop(h);  // a stopped stream: no harm
}

struct ToneCase {
    const char* name;
    bool loop;
    friend void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }
};

class Win32SoundTone : public Win32Sound, public ::testing::WithParamInterface<ToneCase> {};

// A 0.5 s tone, in a folder whose name is not ASCII: it sounds once, or over and over.
TEST_P(Win32SoundTone, WavPlaysOnceOrRepeats) {
    constexpr double kSeconds = 0.5, kHz = 1000;
    win32test::TempFolder folder;
    folder.write(u"tone.wav", ToneWav(kHz, kSeconds));
    auto audio = platform::win32::makeAudio();
    ASSERT_TRUE(audio->Init(-1, 44100, 0));
    uint32_t h = audio->StreamCreateFile(folder.path() + u"/tone.wav", 0, 0,
                                         BASS_UNICODE | (GetParam().loop ? BASS_SAMPLE_LOOP : 0));
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(audio->ChannelPlay(h, true));

    Capture c;
    if (GetParam().loop) {
        EXPECT_TRUE(WaitFor([&] {
            c = Captured();
            return c.Seconds(c.Sounding()) > 3 * kSeconds;
        })) << "sounding for "
            << c.Seconds(c.Sounding()) << " s";
    } else {
        // The mixer goes on writing silence after the clip: wait until the file holds far
        // more than one play, then count what sounded.
        EXPECT_TRUE(WaitFor([&] {
            c = Captured();
            size_t first = 0;
            while (first < c.samples.size() && std::fabs(c.samples[first]) <= kSilence) ++first;
            return first < c.samples.size() && c.Seconds(c.samples.size() - first) > 6 * kSeconds;
        }));
        EXPECT_GT(c.Sounding(), 0u);
        EXPECT_LT(c.Seconds(c.Sounding()), 1.1 * kSeconds);
    }
    EXPECT_GT(c.Peak(), 0.25);  // the tone is at half of full scale
    EXPECT_TRUE(audio->ChannelStop(h));
    EXPECT_TRUE(WaitClosed());
}

INSTANTIATE_TEST_SUITE_P(Wav, Win32SoundTone,
                         ::testing::Values(ToneCase{"Once", false}, ToneCase{"Looped", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Wine with its audio drivers off has no wave output device, as a machine without sound.
TEST(Win32NoSound, NoDeviceMeansNoAudioAndFailuresThatReturn) {
    WineAudioDriver none(L"");
    auto audio = platform::win32::makeAudio();
    EXPECT_FALSE(audio->Init(-1, 44100, 0));
    // Called all the same, each call reports failure and returns (a hang fails by the test's
    // time limit).
    uint32_t h =
        audio->StreamCreateFile(Beside(u"alarm.mp3"), 0, 0, BASS_UNICODE | BASS_SAMPLE_LOOP);
    EXPECT_EQ(h, 0u);
    EXPECT_FALSE(audio->ChannelPlay(h, true));
    audio->ChannelStop(h);
}

}  // namespace
