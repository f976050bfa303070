// What the file, persistence and program-list operations need from a parameter object. The
// parameter object implements it in a few lines over its slots, lock and factory table.
#pragma once

#include <windows.h>

class ProgramTarget {
public:
    virtual ~ProgramTarget() = default;

    // Copies the current slot, or slot A whichever slot is current, into `dest` (programBytes)
    // under the parameter lock. Any thread; takes the lock briefly.
    virtual void copyCurrentProgram(void* dest) = 0;
    virtual void copySlotA(void* dest) = 0;
    // Applies a complete program to the current slot (SetProgram): every word clamped as its
    // setter would, changed and dirty set, no editor notified. `source` is never the live slot.
    virtual HRESULT applyProgram(const void* source) = 0;
    // Tells every registered editor to refresh everything (NotifyEditors(0)); posts, never sends.
    virtual void notifyEditors() = 0;

    // Dirty flag of persistence: set by every change, cleared by a persisted save that asks so.
    virtual bool isDirty() = 0;
    virtual void clearDirty() = 0;

    // Factory table: count, the name of entry `index` (up to 64 ANSI characters, terminated or
    // not) and its program (programBytes). Only called with 0 <= index < count.
    virtual int factoryProgramCount() = 0;
    virtual const char* factoryProgramName(int index) = 0;
    virtual const void* factoryProgram(int index) = 0;
};
