// The host's command line: the sox-like positional form, options, and every malformed form.
#include <gtest/gtest.h>

#include <vector>

#include "command_line.h"
#include "wav_file.h"

using namespace zephhost;

namespace {

bool parseArgs(std::vector<const wchar_t*> args, HostOptions* options, std::string* error) {
    args.insert(args.begin(), L"zephhost");
    return parseCommandLine(int(args.size()), args.data(), options, error);
}

} // namespace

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
        if (c.action != HostAction::Run) continue;
        EXPECT_EQ(options.plugin, c.plugin) << "case " << c.name;
        EXPECT_EQ(options.program, c.program) << "case " << c.name;
        EXPECT_EQ(options.fxpPath, c.fxp) << "case " << c.name;
        EXPECT_FALSE(options.output.empty()) << "case " << c.name;
    }
    HostOptions demo;
    std::string error;
    ASSERT_TRUE(parseArgs({L"--make-demo", L"d.wav", L"--seconds", L"2.5"}, &demo, &error));
    EXPECT_EQ(demo.demoPath, L"d.wav");
    EXPECT_DOUBLE_EQ(demo.demoSeconds, 2.5);
    HostOptions forced;
    ASSERT_TRUE(parseArgs({L"--source", L"own", L"-q", L"--stream-time", L"a.wav", L"b.wav", L"none"},
                          &forced, &error));
    EXPECT_EQ(int(forced.source), int(SourceChoice::Own));
    EXPECT_TRUE(forced.quiet);
    EXPECT_TRUE(forced.streamTime);
    EXPECT_EQ(forced.input, L"a.wav");
}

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
    };
    for (const Case& c : cases) {
        HostOptions options;
        std::string error;
        EXPECT_FALSE(parseArgs(c.args, &options, &error)) << "case " << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "case " << c.name << ": " << error;
    }
}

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
        EXPECT_EQ(options.programGiven, c.programGiven) << "case " << c.name;
    }
    HostOptions options;
    std::string error;
    EXPECT_FALSE(parseArgs({L"a", L"b", L"none", L""}, &options, &error))
        << "case empty program without plug-in";
    ASSERT_TRUE(parseArgs({L"--shown-input", L"in.wav", L"Z:\\t\\in.wav", L"Z:\\t\\out.wav", L"none",
                           L"--shown-output", L"out.wav", L"--shown-fxp", L"p.fxp"},
                          &options, &error))
        << error;
    EXPECT_EQ(options.input, L"Z:\\t\\in.wav");
    EXPECT_EQ(options.inputShown, L"in.wav");
    EXPECT_EQ(options.outputShown, L"out.wav");
    EXPECT_EQ(options.fxpShown, L"p.fxp");
}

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
    ASSERT_TRUE(parseArgs({L"a.wav", L"b.wav", L"none"}, &options, &error)) << error;
    EXPECT_FALSE(options.inPlace);
}

TEST(CommandLine, TellsProgramIndexesFromNames) {
    int index = -1;
    EXPECT_TRUE(parseProgramIndex(L"0", &index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(parseProgramIndex(L"12", &index));
    EXPECT_EQ(index, 12);
    for (const wchar_t* name : {L"", L"Echos", L"-1", L"1a", L"9999999"})
        EXPECT_FALSE(parseProgramIndex(name, &index)) << "case " << name;
}
