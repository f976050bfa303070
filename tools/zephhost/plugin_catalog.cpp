/*
 * Finds plug-in filters through the system device enumerator's legacy filter category and sets
 * their programs, either a factory program chosen through IProgramList or an effect-program file.
 * A program file is first checked by parseProgramFile. Its program is then placed into a
 * persisted-state record, a 24-byte header followed by the program, which goes to the filter's
 * IPersistStream::Load. The header comes from the caller's known constants or, without them, from
 * the filter's own Save output, whose size then fixes how many program bytes the file must hold.
 */
#include "plugin_catalog.h"

#include <oaidl.h>
#include <ocidl.h>
#include <uuids.h>
#include <cstring>

#include "com_ref.h"
#include "wav_file.h"

namespace zephhost {

const IID kIidProgramList = {0x36A22460, 0x0CC9, 0x11D0, {0x85, 0x74, 0x00, 0xA0, 0xC9, 0x05, 0x39, 0x12}};

namespace {

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Returns an empty string unless the read succeeds and yields a non-null BSTR; VariantClear frees
// whatever the read put into the variant on every path.
std::wstring readBagString(IPropertyBag* bag, const wchar_t* name) {
    VARIANT value;
    VariantInit(&value);
    std::wstring text;
    if (SUCCEEDED(bag->Read(name, &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal)
        text = value.bstrVal;
    VariantClear(&value);
    return text;
}

// Little-endian 32-bit read that does not depend on alignment: bytes 01 00 00 00 give 1.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

// Eight upper-case hex digits, zero-padded: 1 becomes "0x00000001", 11 characters with the
// terminator, well inside the buffer.
std::string hresultText(HRESULT hr) {
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(hr));
    return code;
}

// Compares only Data4, the last eight bytes, so Data1 to Data3 may differ from one plug-in of the
// pack to another.
bool isPackClassId(const CLSID& clsid) {
    static const uint8_t kTail[8] = {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00};
    return std::memcmp(clsid.Data4, kTail, sizeof(kTail)) == 0;
}

// The list is cleared first, and every failure happens before the loop adds anything, so a failing
// call leaves it empty.
HRESULT registeredFilters(std::vector<RegisteredFilter>* filters) {
    filters->clear();
    ComRef<ICreateDevEnum> devices;
    HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                  devices.outVoid());
    if (FAILED(hr)) return hr;
    ComRef<IEnumMoniker> monikers;
    hr = devices->CreateClassEnumerator(CLSID_LegacyAmFilterCategory, monikers.out(), 0);
    if (hr != S_OK) return hr == S_FALSE ? S_OK : hr; // S_FALSE: the category is empty
    ComRef<IMoniker> moniker;
    // Each moniker's property bag supplies the friendly name and the class id as a string;
    // monikers whose bag cannot be bound are skipped.
    while (monikers->Next(1, moniker.out(), nullptr) == S_OK) {
        ComRef<IPropertyBag> bag;
        if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.outVoid()))) {
            RegisteredFilter filter;
            filter.name = readBagString(bag.get(), L"FriendlyName");
            const std::wstring clsid = readBagString(bag.get(), L"CLSID");
            // Entries without a name or with an unparseable CLSID string are dropped, so every
            // listed entry has both.
            if (!filter.name.empty() && SUCCEEDED(CLSIDFromString(clsid.c_str(), &filter.clsid)))
                filters->push_back(filter);
        }
    }
    return S_OK;
}

// Enumerates afresh on each call; the comparison ignores case, and when two registrations share a
// name the first one enumerated wins.
bool findRegisteredFilter(const std::wstring& name, RegisteredFilter* filter, std::string* error) {
    std::vector<RegisteredFilter> filters;
    const HRESULT hr = registeredFilters(&filters);
    if (FAILED(hr)) return fail(error, "cannot enumerate the registered filters (" + hresultText(hr) + ")");
    for (const RegisteredFilter& candidate : filters) {
        if (lstrcmpiW(candidate.name.c_str(), name.c_str()) == 0) {
            *filter = candidate;
            return true;
        }
    }
    return fail(error, "no plug-in named \"" + narrow(name) + "\" is registered (try --list)");
}

// On success names holds one entry per program in index order; a failing GetProgramName returns
// its code and leaves the names read so far in place.
HRESULT factoryProgramNames(IBaseFilter* filter, std::vector<std::wstring>* names) {
    names->clear();
    ComRef<IProgramList> list;
    HRESULT hr = filter->QueryInterface(kIidProgramList, list.outVoid());
    if (FAILED(hr)) return hr;
    int count = 0;
    hr = list->GetProgramCount(&count);
    if (FAILED(hr)) return hr;
    // At most 1000 names are read, whatever count the plug-in reports; a zero or negative count
    // yields an empty list.
    for (int i = 0; i < count && i < 1000; ++i) {
        WCHAR name[80] = {};
        hr = list->GetProgramName(i, name, 80);
        if (FAILED(hr)) return hr;
        names->push_back(name);
    }
    return S_OK;
}

bool selectFactoryProgram(IBaseFilter* filter, const std::wstring& plugin, const std::wstring& program,
                          std::wstring* chosen, std::string* error) {
    std::vector<std::wstring> names;
    HRESULT hr = factoryProgramNames(filter, &names);
    if (FAILED(hr))
        return fail(error, narrow(plugin) + " offers no factory-program list (" + hresultText(hr) + ")");
    int index = -1;
    // All-digit text of at most six characters is an index, so "3" selects program 3; anything
    // else, including an empty string or a seventh digit, is looked up as a name.
    bool isNumber = !program.empty();
    for (wchar_t c : program)
        isNumber = isNumber && c >= L'0' && c <= L'9';
    if (isNumber && program.size() <= 6) {
        index = _wtoi(program.c_str());
        // Example: with five programs, "7" fails with the range "0..4".
        if (index >= int(names.size()))
            return fail(error, narrow(plugin) + " has no factory program " + narrow(program) + " (0.." +
                                   std::to_string(int(names.size()) - 1) + ")");
    } else {
        // The loop does not stop at a match, so when names repeat case-insensitively the last one
        // is chosen.
        for (size_t i = 0; i < names.size(); ++i)
            if (lstrcmpiW(names[i].c_str(), program.c_str()) == 0) index = int(i);
        if (index < 0)
            return fail(error, narrow(plugin) + " has no factory program named \"" + narrow(program) +
                                   "\" (try --list)");
    }
    ComRef<IProgramList> list;
    filter->QueryInterface(kIidProgramList, list.outVoid());
    hr = list->LoadFactoryProgram(index);
    if (FAILED(hr))
        return fail(error, narrow(plugin) + " refused factory program " + std::to_string(index) + " (" +
                               hresultText(hr) + ")");
    *chosen = names[size_t(index)];
    return true;
}

bool parseProgramFile(const uint8_t* data, size_t bytes, uint32_t programBytes, const char* expectedId,
                      ProgramFile* file, std::string* error) {
    // The 64-byte header must be present, and the two four-byte magics at offsets 0 and 8 must
    // match before any other field is read.
    if (bytes < 64 || std::memcmp(data, "CcnK", 4) != 0 || std::memcmp(data + 8, "FPCh", 4) != 0)
        return fail(error, "not an effect-program file");
    // The id at offset 16 is copied and made printable, each byte outside 0x20..0x7E becoming '?',
    // for use in messages; the comparison with expectedId uses the raw bytes.
    std::memcpy(file->pluginId, data + 16, 4);
    file->pluginId[4] = 0;
    for (int i = 0; i < 4; ++i)
        if (file->pluginId[i] < 0x20 || file->pluginId[i] > 0x7E) file->pluginId[i] = '?';
    if (expectedId && std::memcmp(data + 16, expectedId, 4) != 0)
        return fail(error, std::string("the effect program belongs to another plug-in (id \"") +
                               file->pluginId + "\", not \"" + expectedId + "\")");
    // The version word at offset 60 is read little-endian and must be exactly 1.
    if (le32(data + 60) != 1)
        return fail(error,
                    "the effect program has chunk version " + std::to_string(le32(data + 60)) + ", not 1");
    // Cannot wrap, since bytes is at least 64 here. Example: 100 bytes and programBytes 40 leave
    // 36, which fails with "36 of 40 bytes"; bytes after the program are ignored.
    if (bytes - 64 < programBytes)
        return fail(error, "the effect-program file ends before its program (" + std::to_string(bytes - 64) +
                               " of " + std::to_string(programBytes) + " bytes)");
    file->program.assign(data + 64, data + 64 + programBytes);
    return true;
}

bool loadProgramFile(IBaseFilter* filter, const std::wstring& plugin, const std::wstring& path,
                     const std::string& shownPath, const ProgramFileTarget* known, std::string* error) {
    const std::string where = shownPath + ": ";
    FileByteSource source;
    std::string readError;
    if (!source.open(path.c_str(), &readError)) return fail(error, where + readError);
    // Files over 1 << 20 = 1048576 bytes are refused before reading; an empty file skips the read
    // and then fails the 64-byte check in parseProgramFile.
    if (source.size() > 1 << 20) return fail(error, where + "not an effect-program file (too large)");
    std::vector<uint8_t> bytes(size_t(source.size()));
    if (!bytes.empty() && !source.readAt(0, bytes.data(), bytes.size(), &readError))
        return fail(error, where + readError);

    ComRef<IPersistStream> persist;
    HRESULT hr = filter->QueryInterface(IID_IPersistStream, persist.outVoid());
    if (FAILED(hr))
        return fail(error, narrow(plugin) + " cannot take a program from a file (no IPersistStream)");

    std::vector<uint8_t> state;
    if (known) {
        // Example: programBytes 100 gives a 124-byte record whose first word is 124; its program
        // area stays zero until the file's bytes are copied in.
        state.assign(24 + known->programBytes, 0);
        const uint32_t total = 24 + known->programBytes, version = 1;
        std::memcpy(state.data(), &total, 4);
        std::memcpy(state.data() + 4, &known->paramsIid, 16);
        std::memcpy(state.data() + 20, &version, 4);
    } else {
        // The filter's own persisted state gives the record's header.
        ComRef<IStream> own;
        hr = CreateStreamOnHGlobal(nullptr, TRUE, own.out());
        if (SUCCEEDED(hr)) hr = persist->Save(own.get(), FALSE);
        HGLOBAL memory = nullptr;
        if (SUCCEEDED(hr)) hr = GetHGlobalFromStream(own.get(), &memory);
        if (FAILED(hr))
            return fail(error, narrow(plugin) + " could not save its state (" + hresultText(hr) + ")");
        // GlobalSize can exceed what Save wrote, so the buffer is trimmed to the record's own size
        // word once that word is checked to lie between 24 and the buffer length.
        const SIZE_T size = GlobalSize(memory);
        const void* p = GlobalLock(memory);
        if (p) state.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
        GlobalUnlock(memory);
        if (state.size() < 24 || le32(state.data()) < 24 || le32(state.data()) > state.size())
            return fail(error, narrow(plugin) + " saved a state the host does not understand");
        state.resize(le32(state.data()));
    }
    const uint32_t programBytes = uint32_t(state.size() - 24);
    ProgramFile file;
    if (!parseProgramFile(bytes.data(), bytes.size(), programBytes, known ? known->pluginId : nullptr, &file,
                          &readError))
        return fail(error, where + readError);

    // Only the program area is replaced; the header, built above or saved by the filter, is kept.
    std::memcpy(state.data() + 24, file.program.data(), programBytes);
    ComRef<IStream> stream;
    hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.out());
    ULONG written = 0;
    if (SUCCEEDED(hr)) hr = stream->Write(state.data(), ULONG(state.size()), &written);
    LARGE_INTEGER zero{};
    // Write leaves the position at the end; rewinding lets Load read the record from its first
    // byte.
    if (SUCCEEDED(hr)) hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr)) hr = persist->Load(stream.get());
    if (FAILED(hr))
        return fail(error, where + narrow(plugin) + " refused the program (" + hresultText(hr) + ")");
    return true;
}

} // namespace zephhost
