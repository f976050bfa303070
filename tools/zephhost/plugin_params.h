// A pack plug-in's parameters as any client reaches them: by name, through the groups of its
// IEffectParams (the effect's own rows give their order and kinds, its client view each group's
// slots), so that a value typed as text is read by the plug-in's own Parse, as its
// editor's plate would read it, and shown by its own Format.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <cstdint>
#include <string>
#include <vector>

#include "param_mapping.h"
#include "plugin_descriptor.h"

namespace zephhost {

struct PluginParam {
    const ParamRow* row;
    int firstSlot;  // the group's Get
    int formatSlot; // continuous rows: Format (Parse is the next slot); else -1
};

// The groups of a pack plug-in's interface, in slot order; empty for a name the pack lacks.
std::vector<PluginParam> pluginParams(const PluginDescriptor& plugin);

// One plug-in filter's parameters through its IEffectParams.
class ParamAccess {
public:
    ParamAccess() = default;
    ~ParamAccess();
    ParamAccess(const ParamAccess&) = delete;
    ParamAccess& operator=(const ParamAccess&) = delete;

    // False with a sentence when the filter does not answer the plug-in's interface.
    bool open(IBaseFilter* filter, const PluginDescriptor& plugin, std::string* error);
    const std::vector<PluginParam>& params() const { return m_params; }
    // The parameter of that name (case-insensitive), or null.
    const PluginParam* find(const std::wstring& name) const;

    // Sets channel `channel` (-1: every channel) from a text: a number for a continuous row, read
    // by the plug-in's Parse; on/off (1/0) for a switch; an index for a choice. False with a
    // sentence for a text the row cannot take.
    bool set(const PluginParam& param, int channel, const std::string& text, std::string* error);
    // The display text of one channel's value: the plug-in's Format for a continuous row, on/off
    // for a switch, the index for a choice.
    std::string text(const PluginParam& param, int channel);
    // A continuous row's texts at the ends of its stored range, "LOW .. HIGH", through the
    // plug-in's Format (the program is put back after).
    std::string rangeText(const PluginParam& param);
    // The current program record, and a record put back as the current program.
    bool getProgram(std::vector<uint8_t>* program);
    bool setProgram(const std::vector<uint8_t>& program);

private:
    void* slot(int index) const { return (*reinterpret_cast<void* const* const*>(m_face))[index]; }

    IUnknown* m_face = nullptr;
    std::vector<PluginParam> m_params;
    uint32_t m_programBytes = 0;
};

} // namespace zephhost
