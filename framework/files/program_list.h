// The program list a host reads through the filter's IProgramList: count the factory programs,
// read their names, load one into the current slot. A program chosen here refreshes the open
// editors, as every other load does.
#pragma once

#include <windows.h>

#include "files/program_target.h"

// The number of factory programs; E_POINTER for a null destination.
HRESULT ProgramListCount(ProgramTarget& target, int* count);
// Name of factory program `index` (converted from the ANSI code page) into `name`, which has room
// for `length` characters, terminator included; a longer name is cut and terminated. E_INVALIDARG
// for an index outside 0..count-1 or a length below 1; E_POINTER for no buffer.
HRESULT ProgramListName(ProgramTarget& target, int index, WCHAR* name, int length);
// SetProgram with that factory program into the current slot, and its result; on success every
// registered editor is told to refresh. E_INVALIDARG for an index outside 0..count-1.
HRESULT ProgramListLoad(ProgramTarget& target, int index);
