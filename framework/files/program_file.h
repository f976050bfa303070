// Effect-program files (.fxp): open and save one program from the editor. User-interface thread.
// Every failure is told to the user in a message box (caption "Dateifehler", through the
// replaceable ShowMessageBox) and leaves both program slots as they were.
#pragma once

#include <windows.h>

#include "files/program_format.h"
#include "files/program_target.h"

// Reads the file at `path` (ANSI) into a local copy, checks it and applies it to the current
// slot through target.applyProgram, then notifies the editors.
//   S_OK; E_ACCESSDENIED when the file cannot be opened; E_FAIL when it is not this plug-in's
//   program (wrong magic, another plug-in's id, chunk version not 1, shorter than the program);
//   E_POINTER for a null path; the failure of applyProgram.
// Bytes after the program are ignored, and so are the byte size and parameter count fields.
HRESULT LoadProgramFile(const ProgramFormat& format, ProgramTarget& target, const char* path);

// Writes the current slot to `path` (created or truncated). No flag changes.
//   S_OK; E_ACCESSDENIED when the file cannot be created; E_FAIL when a write or the close
//   fails (the partial file is removed); E_POINTER for a null path.
HRESULT SaveProgramFile(const ProgramFormat& format, ProgramTarget& target, const char* path);

// The user-visible texts (German, shown exactly like this).
extern const wchar_t kFileErrorCaption[]; // "Dateifehler"
extern const wchar_t kCannotOpenText[];   // "Konnte Datei nicht öffnen"
extern const wchar_t kCannotCreateText[]; // "Konnte Datei nicht anlegen"
extern const wchar_t kNotAProgramText[];  // "Datei ist kein gültiges Effekt-Program !"
extern const wchar_t kOtherPluginText[];  // "Effekt-Program gehört zu einem anderen Plug-In !"
extern const wchar_t kWrongVersionText[]; // "Effekt-Program hat falsche Version !"
