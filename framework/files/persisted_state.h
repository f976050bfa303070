// The filter's persisted state: what a host stores with its graph through IPersistStream (the
// filter's IPersistStream forwards Load, Save, GetSizeMax and IsDirty here). Slot A is saved
// whichever slot is current; a load goes into the current slot. Any thread the host
// calls from; the parameter lock is taken only inside the target's copy and apply.
#pragma once

#include <windows.h>
#include <objidl.h>

#include "files/program_format.h"
#include "files/program_target.h"

// S_OK when the dirty flag is set, S_FALSE otherwise.
HRESULT PersistIsDirty(ProgramTarget& target);

// Reads exactly 24 + P bytes. The stream's failure is returned as it is; a short read, a wrong
// size, interface id or version gives E_FAIL. Nothing is applied unless everything arrived; on
// success the program goes through target.applyProgram and the editors are notified.
HRESULT PersistLoad(const ProgramFormat& format, ProgramTarget& target, IStream* stream);

// Writes header and slot A (24 + P bytes); a stream failure or a short write is returned (short:
// STG_E_MEDIUMFULL) and leaves the dirty flag alone; clearDirty clears it after a full write.
HRESULT PersistSave(const ProgramFormat& format, ProgramTarget& target, IStream* stream, BOOL clearDirty);

// 24 + P.
HRESULT PersistGetSizeMax(const ProgramFormat& format, ULARGE_INTEGER* size);
