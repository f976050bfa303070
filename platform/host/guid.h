// The GUID record for the build machine's own programs that read a plug-in's constants (the
// descriptor writer, cmake/EffectDescriptor.cmake): the fields of the Windows record; the
// programs never pass one to an API.
#pragma once

struct GUID {
    unsigned long Data1;
    unsigned short Data2;
    unsigned short Data3;
    unsigned char Data4[8];
};
