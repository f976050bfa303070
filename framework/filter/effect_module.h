// The module level of a plug-in, driven by its descriptor: the class-factory template table
// (filter, page 1, page 2 for two-page plug-ins) and the filter's registration record. The four
// exports and DllMain that use them are compiled into each plug-in from module_exports.cpp.
#pragma once

#include "platform/dshow/dshow_base.h"

// g_Templates of this plug-in: 2 or 3 rows, built once from PluginConstants().
const CFactoryTemplate* EffectModuleTemplates(int* count);
// The filter-mapper record: the plug-in's name, merit MERIT_UNLIKELY, pins "Input" and
// "Output" of major type audio, any subtype.
const AMOVIESETUP_FILTER* EffectFilterSetup();
