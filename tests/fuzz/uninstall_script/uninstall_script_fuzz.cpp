// The uninstall script once a section has been read: the removal entries (mask, mode, the name
// joined to its folder), the Product flags, the key paths removed, and every line taken as an
// uninstall entry, which must name an absolute script path and read back from what the setup
// writes for it.
#include "script_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<wchar_t> text = fuzz::sectionText(data, size);
    const std::vector<forms::IniLine> lines = forms::splitSectionLines(text.data(), text.size());
    const auto entries = fuzz::checkedEntries(text);
    for (size_t i = 0; i < entries.size() && i < fuzz::kEntriesChecked; ++i) {
        const auto& entry = entries[i];
        for (const auto& folder : fuzz::joinFolders())
            fuzz::checkJoin(folder, entry.name);
        FUZZ_CHECK(script::removalMode(entry.value) < 16);

        long long value = 0;
        const bool integer = forms::parseInteger(entry.valueText, &value);
        FUZZ_CHECK(script::flagFromText(entry.valueText) == (!integer || value != 0));

        // A key path of RemoveMachineKeys / RemoveUserKeys is the whole line again.
        const std::wstring keyPath =
            lines[i].hasValue ? lines[i].name + L"=" + lines[i].value : lines[i].name;
        FUZZ_CHECK(lines[i].hasValue || keyPath == entry.name);

        for (const std::wstring& candidate : {keyPath, entry.valueText}) {
            std::wstring scriptPath = L"unchanged";
            if (!script::parseUninstallString(candidate, &scriptPath)) {
                FUZZ_CHECK(scriptPath == L"unchanged");
                continue;
            }
            FUZZ_CHECK(script::isAbsolutePath(scriptPath) && scriptPath.find(L'"') == std::wstring::npos);
            FUZZ_CHECK(script::isPlainFileName(script::fileNameOf(scriptPath)));
            std::wstring again;
            FUZZ_CHECK(script::parseUninstallString(script::makeUninstallString(scriptPath), &again));
            FUZZ_CHECK(again == scriptPath);
        }
    }
    return 0;
}
