// The host's command line: the sox-like positional form, options, and every malformed form.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "command_line.h"
#include "progress_text.h"
#include "wav_file.h"

using namespace zephhost;

namespace {

// The copy of the arguments gets "zephhost" in front, so parseCommandLine sees an argv whose first
// entry is the program name, as main would pass it; the caller's list is left as it was.
bool parseArgs(std::vector<const wchar_t*> args, HostOptions* options, std::string* error) {
    args.insert(args.begin(), L"zephhost");
    return parseCommandLine(int(args.size()), args.data(), options, error);
}

// The parse in one line: "inputs > output | step; step ..." with each step as
// "Plugin(program) -f FILE --set NAME=VALUE --save-fxp FILE".
std::string describe(const HostOptions& o) {
    // The text is built wide and narrowed at the end. For the SaveOnly case there are no inputs
    // and no output, so "> " + "" + " |" gives the two spaces in ">  | ZephDelay(Echos) ...".
    std::wstring text;
    for (const std::wstring& in : o.inputs)
        text += in + L" ";
    // With many files the folder is printed with a trailing slash, so "-o out" reads "> out/";
    // otherwise the single output path is printed.
    text += L"> " + (o.manyFiles() ? o.outputFolder + L"/" : o.output) + L" |";
    for (const ChainStep& step : o.chain) {
        text += L" " + step.plugin;
        // The brackets follow programGiven, not the text, so an empty program given on purpose
        // still prints as "Plugin()", while no program prints the bare name.
        if (step.programGiven) text += L"(" + step.program + L")";
        if (!step.fxpPath.empty()) text += L" -f " + step.fxpPath;
        for (const ParamSetting& set : step.settings)
            text += L" --set " + set.name + L"=" + set.value;
        if (!step.saveFxpPath.empty()) text += L" --save-fxp " + step.saveFxpPath;
        // Every step ends with ";", including the last, so a chain of two reads "ZephDelay;
        // ZephReverb(Plate);".
        text += L";";
    }
    // Each wchar_t is converted to a char one by one, which keeps the plain ASCII names these
    // cases use.
    return std::string(text.begin(), text.end());
}

} // namespace

// Positional words after input and output alternate between plug-in names and programs. A known
// plug-in name, in any case ("zephreverb"), starts a new step, and another word is that step's
// program. So "ZephDelay ZephReverb 1" is two steps, the second with program 1.
TEST(CommandLine, ReadsChainsSettingsAndManyFiles) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> args;
        HostAction action;
        const char* parsed;
    };
    // The cases also pin down where options land. Options before the first plug-in belong to it.
    // With -p the chain comes from options, so a word like "ZephDelay.wav" stays an input. After
    // "--", a plug-in's name is read as a file.
    const Case cases[] = {
        {"chain of two with programs",
         {L"in.wav", L"out.wav", L"ZephCompressor", L"Light Comp", L"ZephReverb", L"Plate"},
         HostAction::Run,
         "in.wav > out.wav | ZephCompressor(Light Comp); ZephReverb(Plate);"},
        {"chain, second without a program",
         {L"in.wav", L"out.wav", L"ZephDelay", L"Echos", L"zephreverb"},
         HostAction::Run,
         "in.wav > out.wav | ZephDelay(Echos); zephreverb;"},
        {"chain, first without a program",
         {L"in.wav", L"out.wav", L"ZephDelay", L"ZephReverb", L"1"},
         HostAction::Run,
         "in.wav > out.wav | ZephDelay; ZephReverb(1);"},
        {"an -f for each plug-in",
         {L"in.wav", L"out.wav", L"ZephDelay", L"-f", L"a.fxp", L"ZephChorus", L"-f", L"b.fxp"},
         HostAction::Run,
         "in.wav > out.wav | ZephDelay -f a.fxp; ZephChorus -f b.fxp;"},
        {"options before the first plug-in are its own",
         {L"-f", L"a.fxp", L"--set", L"Mix=20", L"in.wav", L"out.wav", L"ZephDelay", L"ZephReverb"},
         HostAction::Run,
         "in.wav > out.wav | ZephDelay -f a.fxp --set Mix=20; ZephReverb;"},
        {"a chain with -p, programs with -P",
         {L"-p", L"ZephDelay", L"-P", L"Echos", L"-p", L"Other Filter", L"-P", L"2", L"in.wav", L"out.wav"},
         HostAction::Run,
         "in.wav > out.wav | ZephDelay(Echos); Other Filter(2);"},
        {"--set repeated, applied to the plug-in it follows",
         {L"in.wav", L"out.wav", L"ZephDelay", L"Echos", L"--set", L"Delay=300 ms", L"--set", L"Gain[1]=-3",
          L"ZephReverb", L"--set", L"Mix=10"},
         HostAction::Run,
         "in.wav > out.wav | ZephDelay(Echos) --set Delay=300 ms --set Gain[1]=-3; ZephReverb --set Mix=10;"},
        {"a value with an equals sign",
         {L"in.wav", L"out.wav", L"ZephDelay", L"--set", L"Mix=a=b"},
         HostAction::Run,
         "in.wav > out.wav | ZephDelay --set Mix=a=b;"},
        {"--save-fxp with files",
         {L"in.wav", L"out.wav", L"ZephDelay", L"Echos", L"--save-fxp", L"my.fxp"},
         HostAction::Run,
         "in.wav > out.wav | ZephDelay(Echos) --save-fxp my.fxp;"},
        {"--save-fxp without files",
         {L"--save-fxp", L"my.fxp", L"ZephDelay", L"Echos", L"--set", L"Delay=300"},
         HostAction::SaveOnly,
         ">  | ZephDelay(Echos) --set Delay=300 --save-fxp my.fxp;"},
        {"many files",
         {L"-o", L"out", L"a.wav", L"b.wav", L"c.wav", L"ZephDelay", L"Echos"},
         HostAction::Run,
         "a.wav b.wav c.wav > out/ | ZephDelay(Echos);"},
        {"many files, a chain",
         {L"a.wav", L"b.wav", L"ZephDelay", L"ZephReverb", L"Plate", L"-o", L"out"},
         HostAction::Run,
         "a.wav b.wav > out/ | ZephDelay; ZephReverb(Plate);"},
        {"many files, plug-in by -p",
         {L"-o", L"out", L"-p", L"ZephDelay", L"ZephDelay.wav", L"b.wav"},
         HostAction::Run,
         "ZephDelay.wav b.wav > out/ | ZephDelay;"},
        {"many files, one input",
         {L"-o", L"out", L"a.wav", L"none"},
         HostAction::Run,
         "a.wav > out/ | none;"},
        {"a file named like a plug-in after --",
         {L"--", L"ZephDelay", L"out.wav", L"ZephDelay"},
         HostAction::Run,
         "ZephDelay > out.wav | ZephDelay;"},
    };
    // ASSERT on the parse ends the whole test at the first case that is refused; the action and
    // the description are EXPECTs, so every case still reports.
    for (const Case& c : cases) {
        HostOptions options;
        std::string error;
        ASSERT_TRUE(parseArgs(c.args, &options, &error)) << "case " << c.name << ": " << error;
        EXPECT_EQ(int(options.action), int(c.action)) << "case " << c.name;
        EXPECT_EQ(describe(options), c.parsed) << "case " << c.name;
    }
    // --params takes exactly one plug-in name and no files, and sets the Params action.
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parseArgs({L"--params", L"ZephDelay"}, &options, &error)) << error;
    EXPECT_EQ(int(options.action), int(HostAction::Params));
    EXPECT_EQ(options.paramsPlugin, L"ZephDelay");
    // Each --shown-* option gives the name to show in messages for a real path. The k-th
    // --shown-input goes with the k-th input, even when the shown names come after the inputs.
    ASSERT_TRUE(parseArgs({L"-o",
                           L"Z:\\o",
                           L"--shown-output-folder",
                           L"o",
                           L"Z:\\a.wav",
                           L"Z:\\b.wav",
                           L"--shown-input",
                           L"a.wav",
                           L"--shown-input",
                           L"b.wav",
                           L"ZephDelay",
                           L"-f",
                           L"Z:\\x.fxp",
                           L"ZephReverb",
                           L"-f",
                           L"Z:\\y.fxp",
                           L"--shown-fxp",
                           L"x.fxp",
                           L"--shown-fxp",
                           L"y.fxp"},
                          &options, &error))
        << error;
    // inputName(1) gives the shown "b.wav", not the real "Z:\\b.wav".
    EXPECT_EQ(options.inputName(1), L"b.wav");
    EXPECT_EQ(options.outputFolderShown, L"o");
    ASSERT_EQ(options.chain.size(), 2u);
    EXPECT_EQ(options.chain[1].fxpShown, L"y.fxp") << "the k-th --shown-fxp names the k-th -f";
}

// A name may end in "[N]" with N a non-negative decimal number. Without brackets, the channel
// comes back as -1. An empty base, empty brackets, a letter, a missing "]" or a minus sign are all
// refused.
TEST(CommandLine, SplitsParameterNamesAndChannels) {
    struct Case {
        const wchar_t* name;
        bool ok;
        const wchar_t* base;
        int channel;
    } cases[] = {
        {L"Delay", true, L"Delay", -1}, {L"Gain[1]", true, L"Gain", 1}, {L"Band[10]", true, L"Band", 10},
        {L"", false, L"", -1},          {L"[1]", false, L"", -1},       {L"Gain[]", false, L"", -1},
        {L"Gain[x]", false, L"", -1},   {L"Gain[1", false, L"", -1},    {L"Gain[-1]", false, L"", -1},
    };
    for (const Case& c : cases) {
        std::wstring base;
        // -7 is neither a valid channel nor the -1 of "no channel", so a successful split that
        // never writes the channel cannot match the expected value by chance.
        int channel = -7;
        const bool ok = splitParamName(c.name, &base, &channel);
        EXPECT_EQ(ok, c.ok) << "case " << std::string(c.name, c.name + std::wcslen(c.name));
        // Base and channel are compared only when both the call and the case say success; after a
        // refusal their contents are not checked.
        if (ok && c.ok) {
            EXPECT_EQ(base, c.base);
            EXPECT_EQ(channel, c.channel);
        }
    }
}

// Time left comes from the rate so far. At 15 s of 60 s after 2 s, the rate is 7.5 s of audio a
// second, so the remaining 45 s take 6 s. At 30 of 600 after 10 s, 570 s at 3 per second is 190 s,
// shown as "3:10". After only 0.5 s no time is shown. Past the total the line says "(tail)", and a
// total of 0 gives 0% with no division.
TEST(CommandLine, ProgressGivesShareAndTimeLeft) {
    struct Case {
        double position, total, elapsed;
        const char* text;
    } cases[] = {
        {0.0, 60.0, 0.0, "    0.0 s / 60.0 s    0%"},
        {15.0, 60.0, 0.5, "   15.0 s / 60.0 s   25%"}, // no rate yet
        {15.0, 60.0, 2.0, "   15.0 s / 60.0 s   25%, 6 s left"},
        {30.0, 600.0, 10.0, "   30.0 s / 600.0 s    5%, 3:10 left"},
        {60.0, 60.0, 4.0, "   60.0 s / 60.0 s  100%, 0 s left"},
        {61.5, 60.0, 4.0, "   61.5 s / 60.0 s (tail)"},
        {0.0, 0.0, 3.0, "    0.0 s / 0.0 s    0%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progressText(c.position, c.total, c.elapsed), c.text)
            << "case " << c.position << " of " << c.total << " after " << c.elapsed;
}

// Each Run case yields exactly one step, and the step's program and -f file are compared as empty
// strings when absent.
TEST(CommandLine, AcceptsPositionalAndOptionForms) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> args;
        HostAction action;
        const wchar_t* plugin;
        const wchar_t* program;
        const wchar_t* fxp;
    };
    const Case cases[] = {
        {"positional",
         {L"in.wav", L"out.wav", L"ZephDelay", L"Echos"},
         HostAction::Run,
         L"ZephDelay",
         L"Echos",
         L""},
        {"no program", {L"in.wav", L"out.wav", L"ZephDelay"}, HostAction::Run, L"ZephDelay", L"", L""},
        {"options",
         {L"-p", L"ZephDelay", L"--program", L"3", L"in.wav", L"out.wav"},
         HostAction::Run,
         L"ZephDelay",
         L"3",
         L""},
        {"fxp",
         {L"in.wav", L"out.wav", L"ZephDelay", L"--fxp", L"my.fxp"},
         HostAction::Run,
         L"ZephDelay",
         L"",
         L"my.fxp"},
        {"none", {L"in.wav", L"out.wav", L"none"}, HostAction::Run, L"none", L"", L""},
        {"dash names",
         {L"--", L"-in.wav", L"out.wav", L"ZephDelay"},
         HostAction::Run,
         L"ZephDelay",
         L"",
         L""},
        {"list", {L"--list"}, HostAction::List, L"", L"", L""},
        {"help wins", {L"in.wav", L"--help"}, HostAction::Help, L"", L"", L""},
        {"demo", {L"--make-demo", L"demo.wav", L"--seconds", L"2.5"}, HostAction::MakeDemo, L"", L"", L""},
    };
    for (const Case& c : cases) {
        HostOptions options;
        std::string error;
        ASSERT_TRUE(parseArgs(c.args, &options, &error)) << "case " << c.name << ": " << error;
        EXPECT_EQ(int(options.action), int(c.action)) << "case " << c.name;
        // Actions other than Run build no chain worth checking, so those cases stop at the action.
        if (c.action != HostAction::Run) continue;
        ASSERT_EQ(options.chain.size(), 1u) << "case " << c.name;
        EXPECT_EQ(options.chain[0].plugin, c.plugin) << "case " << c.name;
        EXPECT_EQ(options.chain[0].program, c.program) << "case " << c.name;
        EXPECT_EQ(options.chain[0].fxpPath, c.fxp) << "case " << c.name;
        EXPECT_FALSE(options.output.empty()) << "case " << c.name;
    }
    HostOptions demo;
    std::string error;
    // --seconds is read as a double and kept with the demo path.
    ASSERT_TRUE(parseArgs({L"--make-demo", L"d.wav", L"--seconds", L"2.5"}, &demo, &error));
    EXPECT_EQ(demo.demoPath, L"d.wav");
    EXPECT_DOUBLE_EQ(demo.demoSeconds, 2.5);
    HostOptions forced;
    // --source, -q and --stream-time can come before the files. With them out of the way, "a.wav
    // b.wav none" is input, output and the none plug-in, so only one input is left.
    ASSERT_TRUE(parseArgs({L"--source", L"own", L"-q", L"--stream-time", L"a.wav", L"b.wav", L"none"},
                          &forced, &error));
    EXPECT_EQ(int(forced.source), int(SourceChoice::Own));
    EXPECT_TRUE(forced.quiet);
    EXPECT_TRUE(forced.streamTime);
    ASSERT_EQ(forced.inputs.size(), 1u);
    EXPECT_EQ(forced.inputs[0], L"a.wav");
}

// Each refusal is matched by a piece of its message found anywhere in the error, so the message
// can say more around it.
TEST(CommandLine, RefusesMalformedFormsWithOneSentence) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> args;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing", {}, "give an input and an output"},
        {"one file", {L"in.wav"}, "give an input and an output"},
        {"no plug-in", {L"in.wav", L"out.wav"}, "name a plug-in"},
        {"too many", {L"a", L"b", L"c", L"d", L"e"}, "too many arguments"},
        {"unknown option", {L"--frobnicate", L"a", L"b", L"c"}, "unknown option --frobnicate"},
        {"missing value", {L"a", L"b", L"c", L"--fxp"}, "option --fxp needs a value"},
        {"plugin twice", {L"-p", L"X", L"a", L"b", L"ZephDelay"}, "plug-in is given twice"},
        {"program twice", {L"-P", L"1", L"a", L"b", L"ZephDelay", L"2"}, "program is given twice"},
        {"program and fxp", {L"a", L"b", L"ZephDelay", L"1", L"-f", L"x.fxp"}, "not both"},
        {"program without plug-in", {L"a", L"b", L"none", L"Echos"}, "needs a plug-in"},
        {"list with files", {L"--list", L"a"}, "--list takes no files"},
        {"bad seconds", {L"--make-demo", L"d.wav", L"--seconds", L"-1"}, "--seconds"},
        {"bad source", {L"--source", L"gst", L"a", L"b", L"none"}, "--source"},
        {"chain word not a plug-in", {L"a", L"b", L"ZephDelay", L"Echos", L"Echos2"}, "too many arguments"},
        {"none in a chain", {L"a", L"b", L"ZephDelay", L"none"}, "none stands alone"},
        {"--set without a value", {L"a", L"b", L"ZephDelay", L"--set", L"Delay"}, "--set takes NAME=VALUE"},
        {"--set without a name", {L"a", L"b", L"ZephDelay", L"--set", L"=3"}, "--set takes NAME=VALUE"},
        {"--set with a bad index",
         {L"a", L"b", L"ZephDelay", L"--set", L"Gain[L]=3"},
         "--set takes NAME=VALUE"},
        {"--set without a plug-in", {L"a", L"b", L"none", L"--set", L"Mix=1"}, "--set needs a plug-in"},
        {"second -f for one plug-in", {L"a", L"b", L"ZephDelay", L"-f", L"x", L"-f", L"y"}, "given twice"},
        {"second program option",
         {L"a", L"b", L"ZephDelay", L"-P", L"1", L"-P", L"2"},
         "program is given twice"},
        {"second --save-fxp for one plug-in",
         {L"a", L"b", L"ZephDelay", L"--save-fxp", L"x", L"--save-fxp", L"y"},
         "given twice"},
        {"many files without inputs", {L"-o", L"out", L"ZephDelay"}, "give the input files"},
        {"many files, empty folder", {L"-o", L"", L"a.wav", L"ZephDelay"}, "-o needs a folder"},
        {"--params with files", {L"--params", L"ZephDelay", L"a.wav"}, "--params takes only"},
        {"--save-fxp for none", {L"--save-fxp", L"x.fxp", L"a", L"b", L"none"}, "a program needs a plug-in"},
    };
    for (const Case& c : cases) {
        HostOptions options;
        std::string error;
        // The parse must return false; what is left in options after a refusal is not looked at.
        EXPECT_FALSE(parseArgs(c.args, &options, &error)) << "case " << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "case " << c.name << ": " << error;
    }
}

// programGiven is true for an empty program, positional or from -P, and for "0"; it is false only
// when no program word or option appears.
TEST(CommandLine, AnEmptyProgramIsGivenAndNamesAreKeptForMessages) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> args;
        bool programGiven;
    } cases[] = {
        {"no program", {L"a", L"b", L"ZephDelay"}, false},
        {"empty positional program", {L"a", L"b", L"ZephDelay", L""}, true},
        {"empty program option", {L"a", L"b", L"ZephDelay", L"-P", L""}, true},
        {"program 0", {L"a", L"b", L"ZephDelay", L"0"}, true},
    };
    for (const Case& c : cases) {
        HostOptions options;
        std::string error;
        ASSERT_TRUE(parseArgs(c.args, &options, &error)) << "case " << c.name << ": " << error;
        ASSERT_EQ(options.chain.size(), 1u) << "case " << c.name;
        EXPECT_EQ(options.chain[0].programGiven, c.programGiven) << "case " << c.name;
    }
    HostOptions options;
    std::string error;
    // An empty program after "none" is refused like a named one, so "none" never takes a program,
    // even an empty one.
    EXPECT_FALSE(parseArgs({L"a", L"b", L"none", L""}, &options, &error))
        << "case empty program without plug-in";
    // --shown-input may come before the input it names, and --shown-output and --shown-fxp after
    // the output and the -f they name.
    ASSERT_TRUE(parseArgs({L"--shown-input", L"in.wav", L"Z:\\t\\in.wav", L"Z:\\t\\out.wav", L"ZephDelay",
                           L"-f", L"Z:\\t\\p.fxp", L"--shown-output", L"out.wav", L"--shown-fxp", L"p.fxp"},
                          &options, &error))
        << error;
    // The real path is kept for opening the file, while inputName gives the shown name for
    // messages.
    EXPECT_EQ(options.inputs.at(0), L"Z:\\t\\in.wav");
    EXPECT_EQ(options.inputName(0), L"in.wav");
    EXPECT_EQ(options.outputShown, L"out.wav");
    EXPECT_EQ(options.chain.at(0).fxpShown, L"p.fxp");
}

// The check ignores case and wants the name to end in a dot followed by exactly "wav". So ".wav"
// counts, while "wav", "x.wave", "x_wav" and "x.wav.part12" do not.
TEST(CommandLine, TellsWavNamesFromOthers) {
    struct Case {
        const wchar_t* name;
        bool wav;
    } cases[] = {
        {L"out.wav", true}, {L"OUT.WAV", true}, {L"a.b.Wav", true}, {L".wav", true},
        {L"x.flac", false}, {L"x.mp3", false},  {L"wav", false},    {L"x.wav.part12", false},
        {L"x.wave", false}, {L"", false},       {L"x_wav", false},  {L"x.wa", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasWavExtension(c.name), c.wav) << "case " << narrow(c.name);
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parseArgs({L"--in-place", L"a.wav", L"b.wav", L"none"}, &options, &error)) << error;
    EXPECT_TRUE(options.inPlace);
    // The same options object is reused, so this expects the parse to set inPlace to false rather
    // than keep the true from the call before.
    ASSERT_TRUE(parseArgs({L"a.wav", L"b.wav", L"none"}, &options, &error)) << error;
    EXPECT_FALSE(options.inPlace);
}

// Only plain decimal digits make an index. Names, a sign, trailing letters, the empty string and
// "9999999" are refused, so those words are left to be read as program names.
TEST(CommandLine, TellsProgramIndexesFromNames) {
    int index = -1;
    EXPECT_TRUE(parseProgramIndex(L"0", &index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(parseProgramIndex(L"12", &index));
    EXPECT_EQ(index, 12);
    for (const wchar_t* name : {L"", L"Echos", L"-1", L"1a", L"9999999"})
        EXPECT_FALSE(parseProgramIndex(name, &index)) << "case " << name;
}
