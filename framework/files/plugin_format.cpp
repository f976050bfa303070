// The program format of a plug-in, from its descriptor (the byte layouts themselves need none).
#include "files/program_format.h"

#include "plugin_descriptor.h"

ProgramFormat ProgramFormatOf(const PluginDescriptor& plugin) {
    ProgramFormat f;
    f.pluginId = FourCharWord(plugin.programId);
    f.programBytes = plugin.programBytes();
    f.fxpParamCount = static_cast<uint32_t>(plugin.fxpParamCount);
    f.paramsIid = plugin.paramsIid;
    return f;
}
