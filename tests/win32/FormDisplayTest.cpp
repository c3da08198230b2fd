// The settings window as native controls: the program's own window description read by the
// program's own code, shown by the Windows display, and driven from inside its modal loop as
// a user would (clicks, keys, the dialog keys), checked in the model and on screen.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "lang/DKLang.h"
#include "platform/fake/FakePlatform.h"
#include "platform/win32/DpiScale.h"
#include "platform/win32/FormFonts.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowServices.h"
#include "tray/TextTrayIcon.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

#include <commctrl.h>  // after <windows.h>, which it needs

namespace {

using namespace platform::win32;

const std::u16string kExeDir = u"C:/Program Files/QV Tovra/";
const std::u16string kConfig = u"C:/users/test/AppData/Roaming";
const std::u16string kIni = kConfig + u"/QV Tovra/tovra.ini";

// The fake machine, except that forms are shown by the Windows display, owned by a hidden
// window that stands for the program's main window.
struct NativeFormsPlatform : platform::fake::FakePlatform {
    UniqueWindow owner{::CreateWindowExW(0, L"STATIC", L"main", WS_POPUP, 0, 0, 0, 0, nullptr,
                                         nullptr, ::GetModuleHandleW(nullptr), nullptr)};
    std::unique_ptr<platform::FormDisplay> display =
        makeFormDisplay([this] { return owner.get(); });
    platform::FormDisplay& formDisplay() override { return *display; }
};

// Steps run one per turn of the form's message loop: a timer message comes only once the
// queue is empty, so what a step posted (keys) has been handled when the next one runs.
struct Script {
    static inline std::deque<std::function<void()>> steps;
    static inline ui::TForm* form = nullptr;
    static inline DWORD deadline = 0;
    static void CALLBACK Tick(::HWND, UINT, UINT_PTR, DWORD) {
        // A script that forgot to close the window fails instead of hanging.
        if (::GetTickCount() > deadline) {
            steps.clear();
            if (form && form->Modal()) form->SetModalResult(ui::mrAbort);
            return;
        }
        if (steps.empty()) return;
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
    }
};

std::wstring ClassOf(::HWND w) {
    wchar_t name[64] = {};
    ::GetClassNameW(w, name, 64);
    return name;
}

std::wstring TextOf(::HWND w) {
    wchar_t text[512] = {};
    ::GetWindowTextW(w, text, 512);
    return text;
}

RECT ChildRect(::HWND w) {
    RECT r;
    ::GetWindowRect(w, &r);
    ::MapWindowPoints(nullptr, ::GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The control's place in the form's client area at 96 DPI.
POINT DesignOrigin(const ui::TControl& c) {
    POINT p{0, 0};
    for (const ui::TControl* x = &c; x && !dynamic_cast<const ui::TForm*>(x); x = x->Parent()) {
        p.x += x->Left();
        p.y += x->Top();
    }
    return p;
}

// The client pixels of `w` as 0x00RRGGBB, drawn by the window itself into a picture.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x] & 0xFFFFFF; }
};
Picture Capture(::HWND w) {
    Picture p;
    RECT rc;
    ::GetClientRect(w, &rc);
    p.width = rc.right;
    p.height = rc.bottom;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = p.width;
    bi.bmiHeader.biHeight = -p.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueDc dc(::CreateCompatibleDC(nullptr));
    UniqueBitmap dib(::CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) return p;
    {
        Selection sel(dc.get(), dib.get());
        ::SendMessageW(w, WM_PRINTCLIENT, WPARAM(dc.get()), PRF_CLIENT | PRF_ERASEBKGND);
        ::GdiFlush();
    }
    auto* px = static_cast<uint32_t*>(bits);
    p.pixels.assign(px, px + size_t(p.width) * p.height);
    return p;
}

constexpr uint32_t Rgb(int r, int g, int b) { return uint32_t(r << 16 | g << 8 | b); }

class FormDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::ResetProcessState();
        lang::ResetLangManager();
        fp.fileSystemFake.exePath = kExeDir + u"tovra.exe";
        fp.fileSystemFake.appDataPath = kConfig;
        fp.fileSystemFake.dirs.insert(u"C:/Program Files/QV Tovra");
        fp.fileSystemFake.dirs.insert(kConfig);
        fp.fileSystemFake.addFile(kExeDir + u"Deutsch.lng",
                                  "\xEF\xBB\xBFLANGID=1031\r\n[Form1]\r\n[$CONSTANTS]\r\n"
                                  "Scancel=Abbrechen\r\nSworktime=Arbeitszeit\r\n");
        fp.userInput();
        form = std::make_unique<app::TForm1>(nullptr);
        form->SetMainForm(true);
        fp.advance(50);  // the first tick starts work: 45 minutes
    }
    void TearDown() override {
        form.reset();
        app::ResetProcessState();
        lang::ResetLangManager();
    }

    // Opens the settings window as a double click on the tray icon does and runs `steps`
    // inside its modal loop; answers the window's handle as it was while open.
    ::HWND Open(std::vector<std::function<void()>> steps) {
        Script::steps.assign(steps.begin(), steps.end());
        Script::form = form.get();
        Script::deadline = ::GetTickCount() + 20000;
        ::HWND shown = nullptr;
        Script::steps.push_front([&shown] { shown = ::FindWindowW(L"TovraForm", nullptr); });
        UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &Script::Tick);
        form->TextTrayIcon1->OnDblClick(form->TextTrayIcon1);
        ::KillTimer(nullptr, timer);
        EXPECT_TRUE(Script::steps.empty()) << "the window closed before the script's end";
        Script::steps.clear();
        return shown;
    }

    ::HWND Window() const { return ::FindWindowW(L"TovraForm", nullptr); }
    UINT Dpi() const { return ::GetDpiForWindow(Window()); }
    // The native control of `c` of class `cls`: the child window at the control's place.
    ::HWND Native(const ui::TControl& c, const wchar_t* cls) const {
        POINT p = DesignOrigin(c);
        RECT want = ScaledRect(p.x, p.y, 0, 0, Dpi());
        for (::HWND w = ::GetWindow(Window(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            RECT r = ChildRect(w);
            if (r.left == want.left && r.top == want.top && _wcsicmp(ClassOf(w).c_str(), cls) == 0)
                return w;
        }
        return nullptr;
    }
    // Keys as the keyboard sends them, through the form's loop and its dialog keys.
    static void Key(::HWND w, WPARAM vk) {
        ::PostMessageW(w, WM_KEYDOWN, vk, 1);
        ::PostMessageW(w, WM_KEYUP, vk, LPARAM(0xC0000001));
    }
    static void Type(::HWND edit, const std::wstring& text) {
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        for (wchar_t ch : text) ::SendMessageW(edit, WM_CHAR, ch, 1);
    }

    NativeFormsPlatform fp;
    std::unique_ptr<app::TForm1> form;
};

TEST_F(FormDisplayTest, ShowsTheWindowAsItsDescriptionLaysItOut) {
    app::TForm1& f = *form;
    ::HWND shown = Open(
        {[&] {
             ::HWND w = Window();
             ASSERT_NE(w, nullptr);
             const UINT dpi = Dpi();
             EXPECT_TRUE(::IsWindowVisible(w));
             EXPECT_EQ(TextOf(w), L"QV Tovra");
             EXPECT_EQ(::GetWindow(w, GW_OWNER), fp.owner.get());
             EXPECT_FALSE(::IsWindowEnabled(fp.owner.get()));  // modal
             // A fixed dialog frame with the described client size, centred on the work area.
             LONG_PTR style = ::GetWindowLongPtrW(w, GWL_STYLE);
             EXPECT_TRUE(style & WS_CAPTION);
             EXPECT_FALSE(style & WS_THICKFRAME);
             EXPECT_TRUE(::GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
             RECT client;
             ::GetClientRect(w, &client);
             EXPECT_EQ(client.right, Scaled(556, dpi));
             EXPECT_EQ(client.bottom, Scaled(451, dpi));
             RECT frame;
             ::GetWindowRect(w, &frame);
             MONITORINFO mi{};
             mi.cbSize = sizeof mi;
             ::GetMonitorInfoW(::MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &mi);
             auto where = [&] {
                 return testing::Message()
                        << "frame " << frame.left << "," << frame.top << " " << frame.right << ","
                        << frame.bottom << "; work area " << mi.rcWork.left << ","
                        << mi.rcWork.top << " " << mi.rcWork.right << "," << mi.rcWork.bottom
                        << "; monitor " << mi.rcMonitor.right << "x" << mi.rcMonitor.bottom
                        << " at " << dpi << " DPI";
             };
             EXPECT_NEAR(frame.left + frame.right, mi.rcWork.left + mi.rcWork.right, 1) << where();
             EXPECT_NEAR(frame.top + frame.bottom, mi.rcWork.top + mi.rcWork.bottom, 1) << where();

             // Every kind of control at its described place, scaled for the DPI.
             struct Case {
                 const ui::TControl* control;
                 const wchar_t* cls;
                 std::wstring text;
             } cases[] = {
                 {f.GroupBox1, WC_BUTTONW, L" Work: "},
                 {f.Edit1, WC_EDITW, L"Work!"},
                 {f.TrackBar1, TRACKBAR_CLASSW, L""},
                 {f.CheckBox6, WC_BUTTONW, L"Border"},
                 {f.Button1, WC_BUTTONW, L"Background color..."},
                 {f.SpeedButton1, WC_BUTTONW, L""},
                 {f.StaticText1, L"TovraPreview", L""},
                 {f.BitBtn1, WC_BUTTONW, L"OK"},
                 {f.BitBtn2, WC_BUTTONW, L"Cancel"},
                 {f.GroupBox2, WC_BUTTONW, L" Rest: "},
                 {f.Edit3, WC_EDITW, L"Rest!"},
             };
             for (const Case& c : cases) {
                 SCOPED_TRACE(std::string(c.control->Name().begin(), c.control->Name().end()));
                 ::HWND n = Native(*c.control, c.cls);
                 ASSERT_NE(n, nullptr);
                 POINT p = DesignOrigin(*c.control);
                 RECT want = ScaledRect(p.x, p.y, c.control->Width(), c.control->Height(), dpi);
                 RECT got = ChildRect(n);
                 EXPECT_TRUE(::EqualRect(&want, &got))
                     << got.left << "," << got.top << "," << got.right << "," << got.bottom;
                 if (!c.text.empty()) {
                     EXPECT_EQ(TextOf(n), c.text);
                 }
                 EXPECT_TRUE(::IsWindowVisible(n));
             }
             // The window's font, scaled.
             LOGFONTW lf{};
             ::GetObjectW(HFONT(::SendMessageW(Native(*f.Edit1, WC_EDITW), WM_GETFONT, 0, 0)),
                          sizeof lf, &lf);
             EXPECT_EQ(lf.lfHeight, Scaled(-11, dpi));
             EXPECT_STREQ(lf.lfFaceName, L"MS Sans Serif");

             // The trackbar's range, position and ticks; the spin box's edit and arrows.
             ::HWND track = Native(*f.TrackBar1, TRACKBAR_CLASSW);
             EXPECT_EQ(::SendMessageW(track, TBM_GETRANGEMIN, 0, 0), 1);
             EXPECT_EQ(::SendMessageW(track, TBM_GETRANGEMAX, 0, 0), 480);
             EXPECT_EQ(::SendMessageW(track, TBM_GETPOS, 0, 0), 45);
             LRESULT tics = ::SendMessageW(track, TBM_GETNUMTICS, 0, 0);
             EXPECT_GE(tics, 8);  // one every 60 minutes, not one a minute
             EXPECT_LE(tics, 10);
             ::HWND spin = Native(*f.SpinEdit1, WC_EDITW);
             ASSERT_NE(spin, nullptr);
             ::HWND arrows = ::GetWindow(spin, GW_HWNDNEXT);
             EXPECT_EQ(_wcsicmp(ClassOf(arrows).c_str(), UPDOWN_CLASSW), 0);
             EXPECT_EQ(::HWND(::SendMessageW(arrows, UDM_GETBUDDY, 0, 0)), spin);
             int lo = 0, hi = 0;
             ::SendMessageW(arrows, UDM_GETRANGE32, WPARAM(&lo), LPARAM(&hi));
             EXPECT_EQ(lo, 1);
             EXPECT_EQ(hi, 480);
             EXPECT_EQ(TextOf(spin), std::to_wstring(f.SpinEdit1->Value()));
             RECT spinRect = ChildRect(spin), arrowRect = ChildRect(arrows);
             POINT sp = DesignOrigin(*f.SpinEdit1);
             RECT whole = ScaledRect(sp.x, sp.y, f.SpinEdit1->Width(), f.SpinEdit1->Height(), dpi);
             EXPECT_EQ(spinRect.left, whole.left);
             EXPECT_EQ(spinRect.right, arrowRect.left);
             EXPECT_EQ(arrowRect.right, whole.right);
             EXPECT_FALSE(::IsWindowEnabled(spin));  // the inactivity check box is off
             EXPECT_FALSE(::IsWindowEnabled(arrows));

             // OK is the default button and has the focus.
             ::HWND ok = Native(*f.BitBtn1, WC_BUTTONW);
             EXPECT_EQ(::GetFocus(), ok);
             EXPECT_EQ(::GetWindowLongPtrW(ok, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);

             // The preview as the tray face: its colour inside a one-line black border.
             Picture preview = Capture(Native(*f.StaticText1, L"TovraPreview"));
             ASSERT_EQ(preview.width, Scaled(16, dpi));
             EXPECT_EQ(preview.at(0, 0), 0u);
             EXPECT_EQ(preview.at(preview.width - 1, preview.height / 2), 0u);
             EXPECT_EQ(preview.at(Scaled(2, dpi), Scaled(2, dpi)), Rgb(128, 255, 128));
             int text = 0;  // "45" in black inside the border
             for (int y = Scaled(1, dpi); y < preview.height - Scaled(1, dpi); ++y)
                 for (int x = Scaled(1, dpi); x < preview.width - Scaled(1, dpi); ++x)
                     text += preview.at(x, y) == 0 ? 1 : 0;
             EXPECT_GT(text, 5);
             // The flat button shows its picture: the red cross of "empty the message".
             Picture clear = Capture(Native(*f.SpeedButton1, WC_BUTTONW));
             int red = 0;
             for (uint32_t px : clear.pixels) red += (px & 0xFFFFFF) == Rgb(214, 40, 40) ? 1 : 0;
             EXPECT_GE(red, 16);
         },
         [] { Key(::GetFocus(), VK_ESCAPE); }});
    EXPECT_EQ(form->ModalResult(), ui::mrCancel);
    EXPECT_FALSE(::IsWindow(shown));  // gone before ShowModal returned
    EXPECT_TRUE(::IsWindowEnabled(fp.owner.get()));
}

TEST_F(FormDisplayTest, UsersEditsReachTheModelAndTheRulesShowOnScreen) {
    app::TForm1& f = *form;
    ::HWND edit1 = nullptr, track = nullptr;
    Open({
        [&] {
            // The inactivity check box enables the threshold and its label.
            ::SendMessageW(Native(*f.CheckBox5, WC_BUTTONW), BM_CLICK, 0, 0);
            EXPECT_TRUE(f.CheckBox5->Checked());
            EXPECT_TRUE(f.SpinEdit1->Enabled());
            ::HWND spin = Native(*f.SpinEdit1, WC_EDITW);
            EXPECT_TRUE(::IsWindowEnabled(spin));
            EXPECT_TRUE(::IsWindowEnabled(::GetWindow(spin, GW_HWNDNEXT)));
            EXPECT_TRUE(::IsWindowEnabled(Native(*f.Label7, WC_STATICW)));
            // Typed, then one up with the arrow key.
            Type(spin, L"30");
            EXPECT_EQ(f.SpinEdit1->Value(), 30);
            Key(spin, VK_UP);
        },
        [&] {
            EXPECT_EQ(f.SpinEdit1->Value(), 31);
            EXPECT_EQ(TextOf(Native(*f.SpinEdit1, WC_EDITW)), L"31");
            // Past the range the model holds the end; leaving the edit shows it.
            Type(Native(*f.SpinEdit1, WC_EDITW), L"600");
            EXPECT_EQ(f.SpinEdit1->Value(), 480);
            EXPECT_EQ(TextOf(Native(*f.SpinEdit1, WC_EDITW)), L"600");
            edit1 = Native(*f.Edit1, WC_EDITW);
            Type(edit1, L"Go!");
            EXPECT_EQ(f.Edit1->Text(), u"Go!");
            EXPECT_EQ(TextOf(Native(*f.SpinEdit1, WC_EDITW)), L"480");
        },
        [&] {
            // The focus the user moved is the form's active control.
            EXPECT_EQ(f.ActiveControl(), f.Edit1);
            track = Native(*f.TrackBar1, TRACKBAR_CLASSW);
            ::SetFocus(track);
            Key(track, VK_RIGHT);
        },
        [&] {
            EXPECT_EQ(f.TrackBar1->Position(), 46);
            // The duration label follows, and grows with its text.
            ::HWND label = Native(*f.Label1, WC_STATICW);
            EXPECT_EQ(TextOf(label), Wide(f.Label1->Caption()));
            EXPECT_NE(TextOf(label).find(L"46"), std::wstring::npos);
            EXPECT_GT(ChildRect(label).right - ChildRect(label).left, Scaled(60, Dpi()));
            // The border check box takes both previews' borders away.
            ::SendMessageW(Native(*f.CheckBox6, WC_BUTTONW), BM_CLICK, 0, 0);
            EXPECT_EQ(f.StaticText1->BorderStyle(), ui::sbsNone);
            EXPECT_EQ(Capture(Native(*f.StaticText2, L"TovraPreview")).at(0, 0),
                      Rgb(255, 128, 128));
            // Changes made by code show at once.
            f.StaticText1->SetColor(ui::clRed);
            EXPECT_EQ(Capture(Native(*f.StaticText1, L"TovraPreview")).at(0, 0), Rgb(255, 0, 0));
            f.Edit3->SetText(u"from code");
            EXPECT_EQ(TextOf(Native(*f.Edit3, WC_EDITW)), L"from code");
            // A language picked meanwhile: the open window speaks it at once.
            for (int i = 0; i < f.mLanguage->Count(); ++i)
                if (f.mLanguage->Items(i)->Tag() == 1031) f.mLanguage->Items(i)->Click();
            EXPECT_EQ(TextOf(Native(*f.BitBtn2, WC_BUTTONW)), L"Abbrechen");
            EXPECT_EQ(TextOf(Native(*f.Label1, WC_STATICW)).rfind(L"Arbeitszeit: ", 0), 0u);
            f.CheckBox1->SetChecked(true);  // the rule disables "Loop the sound"
            EXPECT_FALSE(::IsWindowEnabled(Native(*f.CheckBox2, WC_BUTTONW)));
            EXPECT_EQ(::SendMessageW(Native(*f.CheckBox1, WC_BUTTONW), BM_GETCHECK, 0, 0),
                      BST_CHECKED);
            // Return on the trackbar presses the default button.
            Key(track, VK_RETURN);
        },
    });
    EXPECT_EQ(f.ModalResult(), ui::mrOk);
    EXPECT_EQ(f.TimeToWork, 46);
    std::string saved = fp.profileFilesFake.text(kIni);
    EXPECT_NE(saved.find("Time=46"), std::string::npos) << saved;
    EXPECT_NE(saved.find("UserActivity=1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("UATime=480"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Border=0"), std::string::npos) << saved;
    EXPECT_EQ(f.TextTrayIcon1->Color(), ui::clRed);
    EXPECT_EQ(Window(), nullptr);
}

// Every way out but OK cancels: nothing the user changed stays, nothing is saved.
TEST_F(FormDisplayTest, EscapeTheCloseBoxAndTheCancelButtonCancel) {
    app::TForm1& f = *form;
    using Steps = std::vector<std::function<void()>>;
    auto ok = [this] { return Native(*form->BitBtn1, WC_BUTTONW); };
    struct Case {
        const char* how;
        Steps leave;
    } cases[] = {
        {"Escape", {[&] { Key(ok(), VK_ESCAPE); }}},
        {"close box", {[&] { ::PostMessageW(Window(), platform::WM_CLOSE, 0, 0); }}},
        {"Cancel clicked",
         {[&] { ::SendMessageW(Native(*f.BitBtn2, WC_BUTTONW), BM_CLICK, 0, 0); }}},
        // Tab from OK reaches Cancel; Return presses the button that has the focus.
        {"Tab, Return",
         {[&] { Key(ok(), VK_TAB); },
          [&] {
              EXPECT_EQ(::GetFocus(), Native(*f.BitBtn2, WC_BUTTONW));
              Key(::GetFocus(), VK_RETURN);
          }}},
    };
    const std::string before = fp.profileFilesFake.text(kIni);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Steps steps = {[&] {
            Type(Native(*f.Edit1, WC_EDITW), L"changed");
            ::SendMessageW(Native(*f.TrackBar1, TRACKBAR_CLASSW), WM_KEYDOWN, VK_END, 1);
            EXPECT_EQ(f.TrackBar1->Position(), 480);
            ::SetFocus(ok());
        }};
        steps.insert(steps.end(), c.leave.begin(), c.leave.end());
        ::HWND shown = Open(steps);
        EXPECT_EQ(f.ModalResult(), ui::mrCancel);
        EXPECT_FALSE(::IsWindow(shown));
        EXPECT_TRUE(::IsWindowEnabled(fp.owner.get()));
        EXPECT_EQ(f.Edit1->Text(), u"Work!");
        EXPECT_EQ(f.TrackBar1->Position(), 45);
        EXPECT_EQ(f.TimeToWork, 45);
        EXPECT_EQ(fp.profileFilesFake.text(kIni), before);
    }
}

// The description's 96-DPI pixels on a screen of another DPI: places and font heights scale
// alike, edges rounded to the nearest pixel.
TEST(FormScaling, PositionsAndFontsFollowTheDpi) {
    struct Case {
        UINT dpi;
        RECT group;  // GroupBox1: 8, 4, 545 x 148
        LONG font;   // height -11
    } cases[] = {
        {96, {8, 4, 553, 152}, -11},     {120, {10, 5, 691, 190}, -14},
        {144, {12, 6, 830, 228}, -17},   {192, {16, 8, 1106, 304}, -22},
        {288, {24, 12, 1659, 456}, -33},
    };
    ui::TFont font;
    font.SetName(u"MS Sans Serif");
    font.SetHeight(-11);
    font.SetStyle(ui::fsBold);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        RECT r = ScaledRect(8, 4, 545, 148, c.dpi);
        EXPECT_TRUE(::EqualRect(&r, &c.group));
        LOGFONTW lf = LogFontOf(font, c.dpi);
        EXPECT_EQ(lf.lfHeight, c.font);
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_STREQ(lf.lfFaceName, L"MS Sans Serif");
    }
}

}  // namespace
