// The setup script once a section has been read: every line taken as a file or registration
// entry (a name joined to the target folders), as the program folder below the chosen one
// (ProgDir) and as the uninstall script's name (RemoveIni).
#include "script_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<wchar_t> text = fuzz::sectionText(data, size);
    const auto entries = fuzz::checkedEntries(text);
    for (size_t i = 0; i < entries.size() && i < fuzz::kEntriesChecked; ++i) {
        const auto& entry = entries[i];
        for (const auto& folder : fuzz::joinFolders())
            fuzz::checkJoin(folder, entry.name);
        if (entry.valueValid)
            FUZZ_CHECK(script::isHandled(entry.value, script::setupSelection(true, true)) ==
                       ((entry.value & 7u) != 0));

        const std::wstring& progDir = entry.valueText;
        if (script::isRelativeFolder(progDir)) {
            // Only plain names between single backslashes: below the folder it is joined to.
            FUZZ_CHECK(!script::isAbsolutePath(progDir) && progDir.front() != L'\\' &&
                       progDir.back() != L'\\');
            size_t start = 0;
            for (;;) {
                const size_t end = progDir.find(L'\\', start);
                const std::wstring level =
                    progDir.substr(start, end == std::wstring::npos ? end : end - start);
                FUZZ_CHECK(script::isPlainFileName(level) && level != L"." && level != L"..");
                if (end == std::wstring::npos) break;
                start = end + 1;
            }
            const std::wstring below = L"C:\\Program Files\\" + progDir;
            FUZZ_CHECK(script::rootOf(below) == L"C:\\");
        }
        const bool removeIniPlain = script::isPlainFileName(progDir);
        if (removeIniPlain)
            FUZZ_CHECK(script::fileNameOf(progDir) == progDir && script::folderOf(progDir).empty());
    }
    return 0;
}
