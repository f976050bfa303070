/*
 * Maps a plug-in's name to its parameter groups and drives those groups through raw vtable slots
 * of the plug-in's parameter interface. groupsOf walks a client view's entries, advancing a
 * running slot number by each entry's slot count and pairing each group entry with the next row;
 * pluginParams picks the generator by case-insensitive name. ParamAccess::open must run first: it
 * builds the group list, records the program size and takes the interface reference that every
 * later call goes through. Switch and choice rows are read at a group's first slot and written at
 * the one after it, while continuous rows are shown through Format and read back through Parse.
 */
#include "plugin_params.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "wav_file.h"

#include "built_plugin_views.h"
#include "param_slots.h"
#include "param_view.h"

namespace zephhost {
namespace {

// The groups of the client view `View` over the rows `Rows`, in slot order: each group's slots as
// the view's entries give them (the plot handles inside a group among them), Format and Parse the
// last two of a continuous group.
template <typename View, const auto& Rows> std::vector<PluginParam> groupsOf(InterfaceLayout layout) {
    std::vector<PluginParam> params;
    // Every entry, group or not, advances the slot number by its own size, so each later group
    // lands on its real position in the interface.
    int slot = FirstGroupSlot(layout);
    size_t row = 0;
    for (const ParamViewEntry& entry : View::kView) {
        // A view with more group entries than there are rows stops here, so Rows is never indexed
        // past its end.
        if (row == std::size(Rows)) break;
        const int slots = ViewPartSlots(entry, layout);
        if (ViewPartIsGroup(entry.part)) {
            const ParamRow& r = Rows[row++];
            // Format and Parse are a continuous group's last two slots, so Format sits at slot +
            // slots - 2: a group at slot 10 spanning 6 slots has Format at 14 and Parse at 15.
            // Other kinds get -1.
            params.push_back({&r, slot, r.kind == ParamKind::Continuous ? slot + slots - 2 : -1});
        }
        slot += slots;
    }
    return params;
}

// One table entry per built plug-in: its wide name and the function that lists its groups for a
// given layout.
struct PluginGroups {
    const wchar_t* name;
    std::vector<PluginParam> (*groups)(InterfaceLayout layout);
};

// L"" #Name turns the bare plug-in name into a wide string literal for lstrcmpiW.
#define ZEPH_GROUPS_OF(Name, Rows, View) PluginGroups{L"" #Name, &groupsOf<View, Rows>},
const PluginGroups kAllGroups[] = {ZEPH_BUILT_PLUGIN_VIEWS(ZEPH_GROUPS_OF)};
#undef ZEPH_GROUPS_OF

// Stores the message only when the caller gave a place for it, and returns false so callers can
// return the result directly.
bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Lowercases ASCII A-Z only; every other byte, including those of multi-byte UTF-8 text, passes
// through unchanged.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

using GetByte1 = HRESULT(STDMETHODCALLTYPE*)(void*, BYTE*);
using GetByte2 = HRESULT(STDMETHODCALLTYPE*)(void*, BYTE*, int);
using GetInt1 = HRESULT(STDMETHODCALLTYPE*)(void*, int*);
using GetInt2 = HRESULT(STDMETHODCALLTYPE*)(void*, int*, int);
using SetFloat1 = HRESULT(STDMETHODCALLTYPE*)(void*, float);
using SetFloat2 = HRESULT(STDMETHODCALLTYPE*)(void*, float, int);
using SetByte1 = HRESULT(STDMETHODCALLTYPE*)(void*, BYTE);
using SetByte2 = HRESULT(STDMETHODCALLTYPE*)(void*, BYTE, int);
using SetInt1 = HRESULT(STDMETHODCALLTYPE*)(void*, int);
using SetInt2 = HRESULT(STDMETHODCALLTYPE*)(void*, int, int);
using Format1 = HRESULT(STDMETHODCALLTYPE*)(void*, char*);
using Format2 = HRESULT(STDMETHODCALLTYPE*)(void*, char*, int);
using Parse1 = HRESULT(STDMETHODCALLTYPE*)(void*, const char*);
using Parse2 = HRESULT(STDMETHODCALLTYPE*)(void*, const char*, int);
using ProgramOp = HRESULT(STDMETHODCALLTYPE*)(void*, void*);

// The function type chosen by the caller must match the plug-in method at that vtable slot,
// argument for argument.
template <typename F> F as(void* p) {
    return reinterpret_cast<F>(p);
}

} // namespace

// Linear search with lstrcmpiW, so "Reverb" and "REVERB" pick the same entry; an unknown name
// gives an empty list, which open reports as failure.
std::vector<PluginParam> pluginParams(const PluginDescriptor& plugin) {
    for (const PluginGroups& effect : kAllGroups)
        if (lstrcmpiW(effect.name, plugin.name) == 0) return effect.groups(plugin.layout);
    return {};
}

ParamAccess::~ParamAccess() {
    if (m_face) m_face->Release();
}

// May be called again on the same object: the interface held from an earlier call is released
// before the new query.
bool ParamAccess::open(IBaseFilter* filter, const PluginDescriptor& plugin, std::string* error) {
    m_params = pluginParams(plugin);
    m_programBytes = plugin.programBytes();
    if (m_face) m_face->Release();
    m_face = nullptr;
    // An empty group list fails before QueryInterface is tried, so a plug-in with no entry is
    // never asked for its interface.
    if (m_params.empty() ||
        FAILED(filter->QueryInterface(plugin.paramsIid, reinterpret_cast<void**>(&m_face))) || !m_face) {
        // Cleared again because a failing QueryInterface may still have written to the pointer.
        m_face = nullptr;
        return fail(error, narrow(plugin.name) + " does not offer its parameters");
    }
    return true;
}

// Both sides are lowercased before comparing; with duplicate names the earlier group in slot order
// wins.
const PluginParam* ParamAccess::find(const std::wstring& name) const {
    const std::string wanted = lower(narrow(name));
    for (const PluginParam& p : m_params)
        if (lower(p.row->name) == wanted) return &p;
    return nullptr;
}

bool ParamAccess::set(const PluginParam& param, int channel, const std::string& text, std::string* error) {
    const ParamRow& row = *param.row;
    const int channels = row.channels;
    // Channel -1 covers 0..channels-1; any other value is used as both ends, so exactly that one
    // channel is written.
    const int first = channel < 0 ? 0 : channel, last = channel < 0 ? channels - 1 : channel;
    const std::string where = std::string(row.name) + ": ";
    if (row.kind == ParamKind::Continuous) {
        // The plug-in's Parse keeps the value when it finds no number: the host says so instead.
        double number = 0.0;
        // sscanf only checks that the text starts with a number; Parse still receives the whole
        // text, so "3 dB" reaches the plug-in as "3 dB".
        if (std::sscanf(text.c_str(), "%lf", &number) != 1)
            return fail(error, where + "\"" + text + "\" is not a number");
        for (int ch = first; ch <= last; ++ch) {
            // Rows with more than one channel use the method form that takes a channel index;
            // Parse is the slot right after Format.
            const HRESULT hr = channels > 1 ? as<Parse2>(slot(param.formatSlot + 1))(m_face, text.c_str(), ch)
                                            : as<Parse1>(slot(param.formatSlot + 1))(m_face, text.c_str());
            // Channels before the refused one keep the value already parsed into them.
            if (FAILED(hr)) return fail(error, where + "the plug-in refused \"" + text + "\"");
        }
        return true;
    }
    if (row.kind == ParamKind::Switch) {
        const std::string word = lower(text);
        BYTE on;
        // Words are compared after lowercasing, so "ON", "Yes" and "True" are accepted too.
        if (word == "on" || word == "1" || word == "yes" || word == "true")
            on = 1;
        else if (word == "off" || word == "0" || word == "no" || word == "false")
            on = 0;
        else
            return fail(error, where + "a switch takes on or off, not \"" + text + "\"");
        for (int ch = first; ch <= last; ++ch)
            channels > 1 ? as<SetByte2>(slot(param.firstSlot + 1))(m_face, on, ch)
                         : as<SetByte1>(slot(param.firstSlot + 1))(m_face, on);
        return true;
    }
    char* end = nullptr;
    // The empty check is needed because strtol on "" yields 0 with end at the terminator; *end
    // must be the terminator, so "2x" fails. With steps 4, "3" passes and "4" is refused.
    const long index = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || index < 0 || index >= row.steps)
        return fail(error, where + "a choice of " + std::to_string(row.steps) + " takes an index 0.." +
                               std::to_string(row.steps - 1) + ", not \"" + text + "\"");
    for (int ch = first; ch <= last; ++ch)
        channels > 1 ? as<SetInt2>(slot(param.firstSlot + 1))(m_face, int(index), ch)
                     : as<SetInt1>(slot(param.firstSlot + 1))(m_face, int(index));
    return true;
}

std::string ParamAccess::text(const PluginParam& param, int channel) {
    const ParamRow& row = *param.row;
    const bool many = row.channels > 1;
    if (row.kind == ParamKind::Continuous) {
        // Twice the text size the plug-in is expected to write, and the last byte is forced to 0
        // below, so the copy into t stays bounded.
        char buffer[kParamTextChars * 2] = {};
        many ? as<Format2>(slot(param.formatSlot))(m_face, buffer, channel)
             : as<Format1>(slot(param.formatSlot))(m_face, buffer);
        buffer[sizeof(buffer) - 1] = 0;
        std::string t = buffer;
        // Leading spaces in the plug-in's text are stripped, so a Format result of "  -6.0" is
        // shown as "-6.0".
        while (!t.empty() && t.front() == ' ')
            t.erase(t.begin());
        return t;
    }
    if (row.kind == ParamKind::Switch) {
        BYTE on = 0;
        many ? as<GetByte2>(slot(param.firstSlot))(m_face, &on, channel)
             : as<GetByte1>(slot(param.firstSlot))(m_face, &on);
        return on ? "on" : "off";
    }
    // A choice is read as an int and shown as its decimal index.
    int index = 0;
    many ? as<GetInt2>(slot(param.firstSlot))(m_face, &index, channel)
         : as<GetInt1>(slot(param.firstSlot))(m_face, &index);
    return std::to_string(index);
}

// Reads the current program, writes the row's stored minimum and then maximum into channel 0
// through the group's setter, formats each with text, then writes the program back. Only
// continuous rows whose program can be read get a result; every other case gives an empty string.
std::string ParamAccess::rangeText(const PluginParam& param) {
    const ParamRow& row = *param.row;
    std::vector<uint8_t> saved;
    if (row.kind != ParamKind::Continuous || !getProgram(&saved)) return std::string();
    std::string ends[2];
    const float stored[2] = {row.minValue, row.maxValue};
    for (int i = 0; i < 2; ++i) {
        row.channels > 1 ? as<SetFloat2>(slot(param.firstSlot + 1))(m_face, stored[i], 0)
                         : as<SetFloat1>(slot(param.firstSlot + 1))(m_face, stored[i]);
        ends[i] = text(param, 0);
    }
    setProgram(saved);
    return ends[0] + " .. " + ends[1];
}

// The record is sized to the plug-in's program size and zero-filled before vtable slot 3 writes
// into it.
bool ParamAccess::getProgram(std::vector<uint8_t>* program) {
    program->assign(m_programBytes, 0);
    return SUCCEEDED(as<ProgramOp>(slot(3))(m_face, program->data()));
}

bool ParamAccess::setProgram(const std::vector<uint8_t>& program) {
    // A record of any other size is refused before the plug-in's slot 4 is called.
    if (program.size() != m_programBytes) return false;
    return SUCCEEDED(as<ProgramOp>(slot(4))(m_face, const_cast<uint8_t*>(program.data())));
}

} // namespace zephhost
