// The test effect's pages inside the system's property frame on a real display: the frame opens with
// page 1, switches to page 2 and closes; afterwards no window, object, reference or GDI object of
// the pages is left.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <olectl.h>

#include "effect_filter.h"
#include "effect_module.h"
#include "message_box.h"
#include "page_test_support.h"
#include "test_page.h"
#include "zeph_ctrl_seams.h"

using namespace pagetest;

namespace {

int RecordBox(HWND, const wchar_t*, const wchar_t*, UINT) {
    return IDOK;
}

// Windows of this thread, children included.
int CountThreadWindows() {
    int n = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto* count = reinterpret_cast<int*>(param);
            ++*count;
            EnumChildWindows(
                window,
                [](HWND, LPARAM p) -> BOOL {
                    ++*reinterpret_cast<int*>(p);
                    return TRUE;
                },
                param);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&n));
    return n;
}

ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// What the modal driver saw.
struct FrameRun {
    int step = 0;
    HWND frame = nullptr;
    HWND page1 = nullptr;
    HWND page2 = nullptr;
    RECT page1Client{};
    bool page1Visible = false, page2Visible = false;
    bool done = false;
};

// The visible editor page inside the frame, or null.
HWND VisiblePage(HWND frame) {
    struct Search {
        HWND found;
    } search{nullptr};
    EnumChildWindows(
        frame,
        [](HWND window, LPARAM param) -> BOOL {
            if (WindowText(window) == L"pernitode_X" && IsWindowVisible(window)) {
                reinterpret_cast<Search*>(param)->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindFrame() {
    struct Search {
        HWND found;
    } search{nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            if (IsWindowVisible(window) && WindowText(window).find(L"ZephTestEffect") != std::wstring::npos) {
                reinterpret_cast<Search*>(param)->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool DriveFrame(void* context) {
    auto* run = static_cast<FrameRun*>(context);
    switch (run->step) {
    case 0: {
        run->frame = FindFrame();
        if (!run->frame) return false;
        run->page1 = VisiblePage(run->frame);
        if (!run->page1) return false;
        run->page1Visible = IsWindowVisible(run->page1) != 0;
        GetClientRect(run->page1, &run->page1Client);
        HWND tab = FindWindowExW(run->frame, nullptr, WC_TABCONTROLW, nullptr);
        if (!tab) return false;
        SendMessageW(tab, TCM_SETCURSEL, 1, 0);
        NMHDR notice{tab, static_cast<UINT_PTR>(GetDlgCtrlID(tab)), static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(GetParent(tab), WM_NOTIFY, notice.idFrom, reinterpret_cast<LPARAM>(&notice));
        run->step = 1;
        return false;
    }
    case 1: {
        HWND page = VisiblePage(run->frame);
        if (!page || page == run->page1 || !GetDlgItem(page, kIdcTrimFader)) return false;
        run->page2 = page;
        run->page2Visible = true;
        PostMessageW(run->frame, WM_COMMAND, IDOK, 0);
        run->done = true;
        return true;
    }
    default:
        return true;
    }
}

// A page of the base class alone, on the effect's empty dialog template: what the frame costs by
// itself.
class PlainPage : public CBasePropertyPage {
public:
    PlainPage() : CBasePropertyPage(L"plain", nullptr, 101, 1) {}
    static IUnknown* Create(IUnknown*, HRESULT* hr) {
        *hr = S_OK;
        return (new PlainPage)->InnerUnknown();
    }
};
const CLSID kPlainPage = {0x5A6B7C8D, 0x0101, 0x4242, {0x8D, 0x01, 0x50, 0x4C, 0x41, 0x49, 0x4E, 0x00}};
const CFactoryTemplate kPlainTemplate = {L"plain page", &kPlainPage, PlainPage::Create, nullptr, nullptr};

bool CloseFrame(void*) {
    HWND frame = FindFrame();
    if (!frame) return false;
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
    return true;
}

class PropertyFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        SetMessageBoxHandler(RecordBox);
        int count = 0;
        const CFactoryTemplate* templates = EffectModuleTemplates(&count);
        // The frame creates the pages by class id: offer this program's page factories to COM.
        for (int i = 1; i < count; ++i) {
            offer(&templates[i]);
            m_pages.push_back(*templates[i].m_ClsID);
        }
        offer(&kPlainTemplate);
        HRESULT hr = E_FAIL;
        IUnknown* inner = EffectFilter::CreateInstance(nullptr, &hr);
        ASSERT_TRUE(inner);
        inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&m_filter));
    }
    void TearDown() override {
        if (m_filter) {
            EXPECT_EQ(m_filter->Release(), 0u) << "the filter goes with its last reference";
        }
        for (DWORD cookie : m_cookies)
            CoRevokeClassObject(cookie);
        SetMessageBoxHandler(nullptr);
        CoUninitialize();
    }
    void offer(const CFactoryTemplate* entry) {
        auto* factory = new CClassFactory(entry);
        IUnknown* unknown = nullptr;
        factory->NonDelegatingQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(*entry->m_ClsID, unknown, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &cookie),
                  S_OK);
        unknown->Release();
        m_cookies.push_back(cookie);
    }
    void openPlain() {
        ctrltest::RunInModalLoop(CloseFrame, nullptr, 30);
        CLSID page = kPlainPage;
        EXPECT_EQ(
            OleCreatePropertyFrame(nullptr, 10, 10, L"ZephTestEffect", 1, &m_filter, 1, &page, 0, 0, nullptr),
            S_OK);
        Pump(50);
    }
    FrameRun open() {
        FrameRun run;
        ctrltest::RunInModalLoop(DriveFrame, &run, 30);
        const HRESULT hr =
            OleCreatePropertyFrame(nullptr, 10, 10, L"ZephTestEffect", 1, &m_filter,
                                   static_cast<ULONG>(m_pages.size()), m_pages.data(), 0, 0, nullptr);
        EXPECT_EQ(hr, S_OK);
        Pump(50);
        return run;
    }

    ShowMeterSetting meter{1};
    IUnknown* m_filter = nullptr;
    std::vector<DWORD> m_cookies;
    std::vector<CLSID> m_pages;
};

TEST_F(PropertyFrameTest, OpensShowsBothPagesAndClosesWithoutLeaks) {
    // The first run creates what the system keeps for the rest of the process (the frame's
    // classes, fonts and tab control); the second is measured.
    FrameRun warmUp = open();
    ASSERT_TRUE(warmUp.done) << "the frame did not show both pages";
    openPlain();

    // What the frame keeps of each opening by itself, measured with a plain page.
    const long gdiPlain = CountGdiObjects();
    openPlain();
    const long frameCost = CountGdiObjects() - gdiPlain;
    if (frameCost)
        std::printf("the system's property frame keeps %ld GDI object(s) per opening\n", frameCost);

    const long gdiBefore = CountGdiObjects();
    const int windowsBefore = CountThreadWindows();
    const LONG objectsBefore = DllObjectCount();
    const ULONG refsBefore = RefCount(m_filter);

    FrameRun run = open();
    ASSERT_TRUE(run.done);
    EXPECT_TRUE(run.page1Visible);
    // The frame may give the page more room than it asked for, never less.
    EXPECT_GE(run.page1Client.right, 362) << "page 1 at its full size, meter column included";
    EXPECT_GE(run.page1Client.bottom, 284);
    EXPECT_TRUE(run.page2Visible);
    EXPECT_FALSE(IsWindow(run.page1));
    EXPECT_FALSE(IsWindow(run.page2));

    EXPECT_EQ(RefCount(m_filter), refsBefore) << "the pages let go of the filter";
    EXPECT_EQ(DllObjectCount(), objectsBefore) << "both page objects are gone";
    EXPECT_EQ(CountThreadWindows(), windowsBefore);
    const long gdiAfter = CountGdiObjects();
    if (gdiPlain < 0 || gdiBefore < 0 || gdiAfter < 0) {
        std::printf("GDI objects cannot be counted on this system; not compared\n");
    } else {
        EXPECT_EQ(gdiAfter - gdiBefore, frameCost) << "the pages keep no GDI object of their own";
    }
}

// Ctrl+S typed on a fader of page 1 inside the frame: the keyboard hook sends the save command to
// the page, which runs the save dialog from its own queue once the hook has returned.
struct KeyRun {
    int step = 0;
    int waited = 0;
    bool sentKeys = false;
};
int g_saveDialogs = 0;
std::wstring g_savePath;

BOOL WINAPI AnswerSave(OPENFILENAMEW* request) {
    ++g_saveDialogs;
    wcsncpy(request->lpstrFile, g_savePath.c_str(), request->nMaxFile - 1);
    return TRUE;
}

void SendChord(WORD modifier, WORD key) {
    INPUT inputs[4] = {};
    const WORD keys[4] = {modifier, key, key, modifier};
    for (int i = 0; i < 4; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = keys[i];
        inputs[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(keys[i], MAPVK_VK_TO_VSC));
        inputs[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, inputs, sizeof(INPUT));
}

bool DriveKeys(void* context) {
    auto* run = static_cast<KeyRun*>(context);
    HWND frame = FindFrame();
    if (!frame) return false;
    HWND page = VisiblePage(frame);
    if (!page) return false;
    if (run->step == 0) {
        SetForegroundWindow(frame);
        SetFocus(GetDlgItem(page, kIdcLevel));
        run->step = 1;
        return false;
    }
    if (run->step == 1) {
        // The keys go out once the activation and the focus have arrived (the X11 driver
        // confirms them through the X server later); until then they are asked for again.
        HWND level = GetDlgItem(page, kIdcLevel);
        if (GetForegroundWindow() != frame || GetFocus() != level) {
            SetForegroundWindow(frame);
            SetFocus(level);
            return false;
        }
        SendChord(VK_CONTROL, 'S');
        run->sentKeys = true;
        run->step = 2;
        return false;
    }
    if (g_saveDialogs == 0 && ++run->waited < 20) return false;
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
    return true;
}

TEST_F(PropertyFrameTest, CtrlSOnAFaderSavesTheProgramThroughThePage) {
    ZephCtrlSeams* seams = ctrltest::Seams();
    ASSERT_TRUE(seams);
    ctrltest::GlobalsGuard globals;
    ctrltest::WriteUserDword(L"Software\\pernitode\\Globals", L"UseShortcuts", 1);
    g_saveDialogs = 0;
    g_savePath = TempPath(L"frame_ctrl_s.fxp");
    DeleteFileW(g_savePath.c_str());
    auto oldSave = seams->getSaveFileName;
    seams->getSaveFileName = AnswerSave;
    KeyRun run;
    ctrltest::RunInModalLoop(DriveKeys, &run, 50);
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 10, 10, L"ZephTestEffect", 1, &m_filter,
                                     static_cast<ULONG>(m_pages.size()), m_pages.data(), 0, 0, nullptr),
              S_OK);
    Pump(50);
    seams->getSaveFileName = oldSave;
    ASSERT_TRUE(run.sentKeys);
    EXPECT_EQ(g_saveDialogs, 1) << "Ctrl+S opened the save dialog once";
    EXPECT_NE(GetFileAttributesW(g_savePath.c_str()), INVALID_FILE_ATTRIBUTES) << "the program was saved";
    DeleteFileW(g_savePath.c_str());
}

} // namespace
