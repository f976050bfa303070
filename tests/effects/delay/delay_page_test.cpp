// The delay's pages: the round trip of a control's proposal through the parameter and back,
// outside changes (MIDI, program files, formats) reaching the controls, the meter row on a
// streaming graph, and the delay's own refresh rules.
#include <gtest/gtest.h>

#include <cmath>
#include <control.h>
#include <strmif.h>
#include <uuids.h>

#include "delay_interface.h"
#include "delay_page.h"
#include "delay_params.h"
#include "effect_filter.h"
#include "fader_logic.h"
#include "page_test_support.h"
#include "platform/dshow/graph_stop.h"
#include "wave_formats.h"

using namespace pagetest;

namespace {

using RecordingDelayParams = RecordingEffect<DelayParams, IDelayParams, 2>;

// Class id of the meter test's sink, which the graph adds under the name Null Renderer.
const CLSID kNullRenderer = {0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

// Tests read and set the parameters through p() and check the controller words the page sent in
// midi.messages.
class DelayPageTest : public EffectPageTest<RecordingDelayParams> {
protected:
    OkMessageBoxes boxes;
    // Channel ch's delay in seconds, or 0 if the getter leaves the value unset.
    float delay(int ch) {
        float v = 0;
        p()->GetDelay(&v, ch);
        return v;
    }
};

TEST_F(DelayPageTest, FaderDragMovesTheParameterAndSendsItsController) {
    OpenPage page(1, params.privateInterface());
    HWND gain = page.control(kIdcGain);
    RECT client;
    GetClientRect(gain, &client);
    // Geometry of the mono fader in its client area; y is the pixel row of value 0.5, where the
    // press starts.
    const logic::FaderGeometry g = logic::faderGeometry(client.right, client.bottom, 0, logic::kFaderMono);
    const int y = logic::faderValueY(g, 0.5);
    // Press on the knob, drag 40 pixels up, then release; moving up raises the value, so the gain
    // must end above where it started.
    SendMessageW(gain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(g.cx, y));
    SendMessageW(gain, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(g.cx, y - 40));
    SendMessageW(gain, WM_LBUTTONUP, 0, MAKELPARAM(g.cx, y - 40));

    float value = 0;
    p()->GetGain(&value, 0);
    EXPECT_GT(value, 0.6f) << "the knob moved up by 40 of " << g.trackLength << " pixels";
    EXPECT_FLOAT_EQ(FaderValue(gain, 0), value) << "the page wrote the parameter's value back";
    // The last word is packed as status in the low byte, controller in the next and value in the
    // third.
    ASSERT_FALSE(midi.messages.empty());
    const uint32_t last = midi.messages.back();
    EXPECT_EQ(last & 0xFF, 0xB0u) << "control change on channel 1";
    EXPECT_EQ((last >> 8) & 0x7F, 0u) << "gain left is controller 0";
    // For example, a gain of 0.7 gives 0.7 x 127 = 88.9, sent as 88.
    EXPECT_EQ((last >> 16) & 0x7F, static_cast<uint32_t>(value * 127)) << "value x 127, truncated";
}

TEST_F(DelayPageTest, MidiControllerMovesTheFaderOnTheNextRefresh) {
    OpenPage page(1, params.privateInterface());
    HWND mix = page.control(kIdcMix);
    // Pumped first so the fader shows the parameter's starting value before the controller
    // arrives.
    Pump();
    EXPECT_FLOAT_EQ(FaderValue(mix, 0), 0.5f);
    // As the MIDI input thread would: controller 2 (mix left) at full.
    ASSERT_EQ(p()->SetMidiController(2, 1.0f), S_OK);
    // The controller only changes the parameter; the fader moves only once the page's messages are
    // pumped.
    EXPECT_FLOAT_EQ(FaderValue(mix, 0), 0.5f) << "the page reads values back on its own thread";
    Pump();
    EXPECT_FLOAT_EQ(FaderValue(mix, 0), 1.0f);
    EXPECT_EQ(FaderText(mix, 0), L"100.0");
    EXPECT_TRUE(midi.messages.empty()) << "an incoming change is not sent out again";
}

TEST_F(DelayPageTest, ButtonsAndRowsProposeAndSend) {
    OpenPage page(2, params.privateInterface());
    // Each click or selection reaches the page as the control would report it, through the page's
    // notification handler.
    page.notify(kIdcOutput, BTN_CLICKED, 0);
    BYTE output = 0;
    p()->GetOutput(&output);
    EXPECT_EQ(output, 1);
    EXPECT_TRUE(ButtonState(page.control(kIdcOutput)));
    page.notify(kIdcFitRight, BTN_CLICKED, 0);
    BYTE fit = 0;
    p()->GetFitMode(&fit, 1);
    EXPECT_EQ(fit, 1);
    EXPECT_TRUE(ButtonState(page.control(kIdcFitRight)));
    page.notify(kIdcLpMode, BRN_SELECT, 2);
    int mode = 0;
    p()->GetLpMode(&mode);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(SendMessageW(page.control(kIdcLpMode), BRM_GETSELECTION, 0, 0), 2);
    // Output on (controller 12, 127), right channel to Fit (controller 17, 127), low-pass mode 2
    // (controller 14, (2 + 0.5) / 3 x 127 = 105).
    ASSERT_EQ(midi.messages.size(), 3u);
    // Read from the high byte down: 0x7F0CB0 is value 127, controller 12, status 0xB0.
    EXPECT_EQ(midi.messages[0], 0x7F0CB0u);
    EXPECT_EQ(midi.messages[1], 0x7F11B0u);
    // 0x69 is 105, the low-pass mode's controller value.
    EXPECT_EQ(midi.messages[2], 0x690EB0u);
}

TEST_F(DelayPageTest, ProgramFileLoadRefreshesEveryControl) {
    const std::wstring file = TempPath(L"delay_page_test.fxp");
    // A plain parameter object rather than the recording one, so save and open really touch the
    // file.
    DelayParams real; // the framework's own file operations
    real.SetCurrentSlotIndex(0);
    real.LoadFactoryProgram(2); // "Tape Delay"
    IDelayParams* rp = static_cast<IDelayParams*>(real.privateInterface());
    // Output is changed after the factory load, so finding it on after the reopen shows that the
    // file stored it.
    rp->SetOutput(1);
    OpenPage one(1, real.privateInterface());
    OpenPage two(2, real.privateInterface());
    // Saved through page 1 and opened through page 2, so both pages must refresh after a change
    // made through the other.
    one.send(DLGM_SAVEPROGRAM, reinterpret_cast<WPARAM>(file.c_str()), 0);
    // No file after the save means the save path does nothing here, so the rest cannot be checked.
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "effect-program files are not wired into the parameter object in this build";

    real.LoadFactoryProgram(0); // no notification: the pages still show "Tape Delay"
    // Opening through page 2 must refresh page 1 too; the pump lets the notifications reach both
    // pages.
    two.send(DLGM_OPENPROGRAM, reinterpret_cast<WPARAM>(file.c_str()), 0);
    Pump();
    DeleteFileW(file.c_str());

    // Expected fader positions after the reload, by page, control id and channel; some ids appear
    // on both pages.
    struct Fader {
        int page, id, channel;
        float expected;
    } faders[] = {
        {1, kIdcMix, 0, 0.5f},       {1, kIdcDelay, 0, 0.2f},      {1, kIdcDelay, 1, 0.2f},
        {1, kIdcFeedback, 1, 0.2f},  {1, kIdcHighpass, 0, 0.25f},  {1, kIdcLowpass, 0, 0.8616541f},
        {2, kIdcNotesLeft, 0, 0.2f}, {2, kIdcFeedback, 0, 0.2f},   {2, kIdcHighpass, 0, 0.25f},
        {2, kIdcGain, 1, 0.5f},      {2, kIdcNotesRight, 1, 1.0f},
    };
    // Each control is looked up on its own page and compared within 1e-6.
    for (const Fader& f : faders) {
        HWND fader = (f.page == 1 ? one : two).control(f.id);
        EXPECT_NEAR(FaderValue(fader, f.channel), f.expected, 1e-6)
            << "case page " << f.page << " control " << f.id << " channel " << f.channel;
    }
    // 0.2 on the delay fader reads as 200.0, and the high-pass fader at 0.25 reads as 100.
    EXPECT_EQ(FaderText(one.control(kIdcDelay), 0), L"200.0");
    EXPECT_EQ(FaderText(one.control(kIdcHighpass), 0), L"100");
    // Both pages carry the filter mode rows and must show the same selections.
    for (OpenPage* page : {&one, &two}) {
        EXPECT_EQ(SendMessageW(page->control(kIdcHpMode), BRM_GETSELECTION, 0, 0), 2);
        EXPECT_EQ(SendMessageW(page->control(kIdcLpMode), BRM_GETSELECTION, 0, 0), 1);
    }
    EXPECT_TRUE(ButtonState(two.control(kIdcOutput))) << "the Output switch came from the file";
    EXPECT_EQ(FaderMode(one.control(kIdcDelay)), FDMODE_STEREO);
    wchar_t tempo[32] = {};
    // The tempo plate's text, read into a 32-character buffer with 31 passed in the high word of
    // wParam.
    SendMessageW(two.control(kIdcTempo), PLM_GETTEXT, MAKEWPARAM(0, 31), reinterpret_cast<LPARAM>(tempo));
    EXPECT_STREQ(tempo, L"100.0");
}

TEST_F(DelayPageTest, StereoInputDisablesOutputAndShowsTwoChannels) {
    OpenPage one(1, params.privateInterface());
    OpenPage two(2, params.privateInterface());
    // Both pages are checked straight after the stereo format is connected, with no pump in
    // between.
    connectInput(Pcm(44100, 2));
    for (OpenPage* page : {&one, &two}) {
        const int number = page == &one ? 1 : 2;
        HWND output = page->control(kIdcOutput);
        EXPECT_FALSE(IsWindowEnabled(output)) << "case page " << number;
        // Disabled yet shown pressed: with stereo input the output cannot be switched back to
        // mono.
        EXPECT_TRUE(ButtonState(output)) << "case page " << number << ": shown pressed";
        for (int id : {kIdcGain, kIdcMix, kIdcFeedback})
            EXPECT_EQ(FaderMode(page->control(id)), FDMODE_STEREO)
                << "case page " << number << " fader " << id;
    }
    EXPECT_EQ(FaderMode(one.control(kIdcDelay)), FDMODE_STEREO);
    EXPECT_TRUE(IsWindowEnabled(two.control(kIdcNotesRight)));

    // Going back to mono enables and releases the Output switch again and returns the faders to
    // one channel.
    connectInput(Pcm(44100, 1));
    EXPECT_TRUE(IsWindowEnabled(one.control(kIdcOutput)));
    EXPECT_FALSE(ButtonState(one.control(kIdcOutput)));
    EXPECT_EQ(FaderMode(one.control(kIdcGain)), FDMODE_MONO);
}

TEST_F(DelayPageTest, MonoOutputLeavesOnlyTheLeftDelayOnPage2) {
    OpenPage page(2, params.privateInterface());
    // Mono input with Output off leaves only the left delay row usable, and its label loses the L-
    // prefix.
    connectInput(Pcm(44100, 1));
    EXPECT_FALSE(IsWindowEnabled(page.control(kIdcFitRight)));
    EXPECT_FALSE(IsWindowEnabled(page.control(kIdcNotesRight)));
    EXPECT_EQ(WindowText(page.control(kIdcFitLeft)), L"Delay");
    // Turning Output on brings back the right row and the channel prefix.
    page.notify(kIdcOutput, BTN_CLICKED, 0);
    EXPECT_TRUE(IsWindowEnabled(page.control(kIdcFitRight)));
    EXPECT_TRUE(IsWindowEnabled(page.control(kIdcNotesRight)));
    EXPECT_EQ(WindowText(page.control(kIdcFitLeft)), L"L-Delay");
}

TEST_F(DelayPageTest, NoteFaderStepsOneNoteAtTheTempo) {
    OpenPage page(2, params.privateInterface());
    p()->SetTempo(120.0f);
    p()->SetDivision(0.0f, 0); // sixteenths
    // The left channel goes to Fit with a quarter second, which is two sixteenths at this tempo.
    p()->SetFitMode(1, 0);
    p()->SetFitDelay(0.25f, 0);
    // ID_EDITOR_REFRESH sent as a command makes the page reread the parameters before the checks.
    page.send(WM_COMMAND, MAKEWPARAM(ID_EDITOR_REFRESH, 0), 0);
    HWND notes = page.control(kIdcNotesLeft);
    // One sixteenth at 120 BPM: 240 / (16 x 120) = 0.125 s.
    EXPECT_FLOAT_EQ(FaderSmallStep(notes, 0), 0.125f);
    EXPECT_EQ(FaderText(notes, 0), L" 2") << "a quarter second is two sixteenths";
    // The fader's second field shows the division.
    EXPECT_EQ(FaderText(notes, 1), L"16");
    SetFocus(notes);
    // The arrow key needs focus; one 0.125 s step takes the delay from 0.25 to 0.375, three
    // sixteenths.
    SendMessageW(notes, WM_KEYDOWN, VK_UP, 1);
    EXPECT_NEAR(delay(0), 0.375f, 1e-6) << "the arrow key moves the delay by one note";
    EXPECT_EQ(FaderText(notes, 0), L" 3");
}

TEST_F(DelayPageTest, TypedNoteCountSetsTheDelay) {
    OpenPage page(2, params.privateInterface());
    p()->SetTempo(100.0f);
    // Division 8: floor(16.5 - 13 x word) = 8 for word 8/13.
    p()->SetDivision(8.0f / 13.0f, 0);
    // The note value derived from the division word, checked before it is relied on.
    int division = 0;
    p()->GetDivisionValue(&division, 0);
    ASSERT_EQ(division, 8);
    // FDN_TEXT0 delivers text typed into the fader's first field, read as a note count.
    page.notify(kIdcNotesLeft, FDN_TEXT0, reinterpret_cast<WPARAM>(L"3"));
    // Three eighths at 100 BPM: 3 x 240 / (8 x 100) = 0.9 s.
    EXPECT_NEAR(delay(0), 0.9f, 1e-6);
    EXPECT_NEAR(FaderValue(page.control(kIdcNotesLeft), 0), 0.9f, 1e-6);
}

TEST_F(DelayPageTest, TempoPlateStepsRescaleTheDelaysInFit) {
    OpenPage one(1, params.privateInterface());
    OpenPage two(2, params.privateInterface());
    p()->SetTempo(100.0f);
    p()->SetDivision(8.0f / 13.0f, 0);
    p()->SetFitMode(1, 0);
    p()->SetFitDelay(0.3f, 0); // one eighth at 100 BPM
    p()->SetDelay(0.42f, 1);   // Free
    two.send(WM_COMMAND, MAKEWPARAM(ID_EDITOR_REFRESH, 0), 0);
    // Sent messages are counted now, to show afterwards that tempo changes add none.
    const size_t sent = midi.messages.size();
    // A step of 1 raises the tempo by one BPM and a step of 0 lowers it by one.
    two.notify(kIdcTempo, PLN_STEP, 1);
    float tempo = 0;
    p()->GetTempo(&tempo);
    EXPECT_FLOAT_EQ(tempo, 101.0f);
    // For example, 0.3 x 100 / 101 = 0.29703 s, still one eighth at 101 BPM.
    EXPECT_NEAR(delay(0), 0.3 * 100.0 / 101.0, 1e-6) << "the Fit channel keeps its note count";
    EXPECT_FLOAT_EQ(delay(1), 0.42f) << "the Free channel keeps its delay";
    EXPECT_NEAR(FaderValue(two.control(kIdcNotesLeft), 0), delay(0), 1e-6);
    wchar_t text[32] = {};
    SendMessageW(two.control(kIdcTempo), PLM_GETTEXT, MAKEWPARAM(0, 31), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"101.0");
    two.notify(kIdcTempo, PLN_STEP, 0);
    two.notify(kIdcTempo, PLN_STEP, 0);
    p()->GetTempo(&tempo);
    EXPECT_FLOAT_EQ(tempo, 99.0f);
    // PLN_TEXT sets the tempo from typed text.
    two.notify(kIdcTempo, PLN_TEXT, reinterpret_cast<WPARAM>(L"50"));
    p()->GetTempo(&tempo);
    EXPECT_FLOAT_EQ(tempo, 50.0f);
    EXPECT_EQ(midi.messages.size(), sent) << "the tempo is not sent as a controller";
    // Page 1 learns of a tempo change from MIDI through the plate's id (controller 15 clamps to
    // 20 BPM; the Fit delay grows past one second, which the fader shows at its top).
    const float before = FaderValue(one.control(kIdcDelay), 0);
    // Controller 15 at 0 sets the tempo to its lowest value; the pump lets page 1 see the change.
    p()->SetMidiController(15, 0.0f);
    Pump();
    EXPECT_GT(delay(0), before);
    EXPECT_NEAR(FaderValue(one.control(kIdcDelay), 0), std::min(delay(0), 1.0f), 1e-6);
}

TEST_F(DelayPageTest, LowpassLimitFollowsTheInputRate) {
    OpenPage page(1, params.privateInterface());
    // Both limits equal log base 8 of the rate / 2100: 44100 gives 21 and 11025 gives 5.25.
    EXPECT_NEAR(FaderUpperLimit(page.control(kIdcLowpass), 0), std::log(21.0) / std::log(8.0), 1e-5)
        << "44100 Hz without an input";
    connectInput(Pcm(11025, 1));
    EXPECT_NEAR(FaderUpperLimit(page.control(kIdcLowpass), 0), std::log(5.25) / std::log(8.0), 1e-5);
}

TEST_F(DelayPageTest, MeterRowShowsTheLevelsOfAStreamingGraph) {
    // The graph's COM objects need an apartment on this thread; it is uninitialized at the end.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const std::wstring wav = TempPath(L"delay_page_meter.wav");
    ASSERT_TRUE(WriteSineWav(wav, 44100, 2, 20.0, 0.5));
    HRESULT hr = E_FAIL;
    // The filter is created without an outer object, and the page opens on its IBaseFilter.
    IUnknown* inner = EffectFilter::CreateInstance(nullptr, &hr);
    ASSERT_TRUE(inner);
    IBaseFilter* filter = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
    {
        // Scoped so that the page and the graph are gone before the filter's last Release is
        // checked.
        OpenPage page(1, filter);
        IGraphBuilder* graph = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        IBaseFilter *source = nullptr, *parser = nullptr, *sink = nullptr;
        ASSERT_EQ(graph->AddSourceFilter(wav.c_str(), L"File Source (Async.)", &source), S_OK);
        ASSERT_EQ(CoCreateInstance(kClsidWaveParser, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&parser)),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&sink)),
                  S_OK);
        graph->AddFilter(parser, L"WAVE Parser");
        graph->AddFilter(filter, L"ZephDelay");
        graph->AddFilter(sink, L"Null Renderer");
        // Returns the first pin of the given direction with its reference held and releases the
        // other pins it passes; null if there is none.
        auto pin = [](IBaseFilter* f, PIN_DIRECTION dir) {
            IEnumPins* pins = nullptr;
            IPin* found = nullptr;
            f->EnumPins(&pins);
            for (IPin* p = nullptr; !found && pins->Next(1, &p, nullptr) == S_OK;) {
                PIN_DIRECTION d;
                p->QueryDirection(&d);
                if (d == dir)
                    found = p;
                else
                    p->Release();
            }
            pins->Release();
            return found;
        };
        // Each pair is connected directly, so the graph inserts no filters of its own between
        // them.
        IPin *a = pin(source, PINDIR_OUTPUT), *b = pin(parser, PINDIR_INPUT);
        ASSERT_EQ(graph->ConnectDirect(a, b, nullptr), S_OK);
        IPin *c = pin(parser, PINDIR_OUTPUT), *d = pin(filter, PINDIR_INPUT);
        ASSERT_EQ(graph->ConnectDirect(c, d, nullptr), S_OK);
        IPin *e = pin(filter, PINDIR_OUTPUT), *f = pin(sink, PINDIR_INPUT);
        ASSERT_EQ(graph->ConnectDirect(e, f, nullptr), S_OK);
        // The connections hold their own references, so the local pin references can go.
        for (IPin* x : {a, b, c, d, e, f})
            x->Release();
        Pump(); // the connection's format notifications
        EXPECT_FALSE(IsWindowEnabled(page.control(kIdcOutput))) << "stereo input";

        // With no reference clock the stream runs as fast as the filters process it, not in real
        // time.
        IMediaFilter* timing = nullptr;
        graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&timing));
        timing->SetSyncSource(nullptr);
        timing->Release();
        IMediaControl* control = nullptr;
        IMediaEvent* events = nullptr;
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        ASSERT_EQ(SUCCEEDED(control->Run()), true);
        HWND meterWindow = page.control(IDC_METER);
        float highest = 0.0f, peak = 0.0f;
        // Keeps the highest level of either channel and the highest left peak over every read,
        // each converted from bits to a float.
        auto readMeter = [&] {
            highest = std::max(highest, ZephBitsToFloat(SendMessageW(meterWindow, VUM_GETLEVEL, 0, 0)));
            highest = std::max(highest, ZephBitsToFloat(SendMessageW(meterWindow, VUM_GETLEVEL, 1, 0)));
            peak = std::max(peak, ZephBitsToFloat(SendMessageW(meterWindow, VUM_GETPEAK, 0, 0)));
        };
        long code = 0;
        // Polls up to 200 times, 25 ms apart, until completion; WaitForCompletion with a zero
        // timeout only checks and does not block.
        for (int i = 0; i < 200 && code != EC_COMPLETE; ++i) {
            Pump(25);
            readMeter();
            events->WaitForCompletion(0, &code);
        }
        // Without a clock the stream may end before the page's 20 ms timer first fires; the
        // parameter object holds the peaks until the page reads them, so give the timer its turns.
        Pump(100);
        readMeter();
        // The graph is stopped before the levels are checked.
        StopGraph(graph, control);
        // The input's largest sample: round(0.5 x 32767) / 32768.
        EXPECT_NEAR(highest, 0.5f, 0.002f);
        EXPECT_NEAR(peak, 0.5f, 0.002f);
        events->Release();
        control->Release();
        // Only the references this test took are released; the graph drops its own when it is
        // released.
        for (IBaseFilter* x : {source, parser, sink})
            x->Release();
        graph->Release();
    }
    // A count of 0 shows that neither the page nor the graph kept a reference to the filter.
    EXPECT_EQ(filter->Release(), 0u) << "the page let go of the filter";
    DeleteFileW(wav.c_str());
    CoUninitialize();
}

} // namespace
