// Writes what the build takes from one plug-in's constants, as CMake commands on its standard
// output: compiled on the build machine with the effect's descriptor.cpp and its program header and
// run once at configure time (cmake/EffectDescriptor.cmake), so that the descriptor has one reader,
// the compiler. Compiled with
//   ZEPH_DESCRIPTOR   the descriptor's variable, k<Name>
//   ZEPH_NAME         the name the effect's CMakeLists gives, "<Name>"
//   ZEPH_PROGRAM      the program header, "<name>_program.h"
//   ZEPH_ROWS         the parameter rows in it, e.g. gate::kRows
// A name, page count or title the build cannot use ends it with exit code 1 and the reason on
// its error output; a misnamed descriptor or rows table stops the compile.
#include <cstdio>
#include <cstring>
#include <string>

#include "descriptor.h"
#include ZEPH_PROGRAM

namespace {

static_assert(sizeof(ZEPH_ROWS) / sizeof(ZEPH_ROWS[0]) > 0, "the effect has parameter rows");

// UTF-8 of a wide literal.
std::string utf8(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) {
        const unsigned long c = static_cast<unsigned long>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool lettersAndDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

int fail(const std::string& reason) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
}

} // namespace

int main() {
    const PluginDescriptor& d = ZEPH_DESCRIPTOR;
    // Names become resource strings and file names: letters and digits only.
    const std::string name = d.name ? utf8(d.name) : std::string();
    if (!lettersAndDigits(name)) return fail("the name must be letters and digits, not \"" + name + "\"");
    if (name != ZEPH_NAME) return fail("the descriptor names " + name + ", the CMakeLists " + ZEPH_NAME);
    if (d.pageCount != 1 && d.pageCount != 2)
        return fail("page count " + std::to_string(d.pageCount) + " is not 1 or 2");
    const std::string title = d.page2Title ? utf8(d.page2Title) : std::string();
    if (title.find_first_of("\"\\;$") != std::string::npos)
        return fail("the page-2 title \"" + title + "\" holds a quote, backslash, semicolon or $");
    if (d.pageCount == 2 && title.empty()) return fail("a two-page plug-in needs a page-2 title");
    if (!ParamRowsWellFormed(ZEPH_ROWS, d.programWords))
        return fail("the parameter rows do not fit the program of " + std::to_string(d.programWords) +
                    " words");
    std::printf("set(ZEPH_DESCRIPTOR_NAME \"%s\")\n", name.c_str());
    std::printf("set(ZEPH_DESCRIPTOR_PAGES %d)\n", d.pageCount);
    std::printf("set(ZEPH_DESCRIPTOR_PAGE2_TITLE \"%s\")\n", title.c_str());
    std::printf("set(ZEPH_DESCRIPTOR_PLATE_ID %d)\n", d.namePlateBitmapId);
    return 0;
}
