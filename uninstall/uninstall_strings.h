// String-table ids of the uninstaller (uninstall_strings.rc).
#pragma once

namespace uninstall_text {
// The ids fall into groups: load and script errors from 999 to 1003, texts and questions of the
// run from 2000 to 2009, and button captions at 3005 and 3006.
enum : unsigned {
    kError = 1,
    kNoScriptGiven = 999,
    kScriptNotFound = 1000,
    kInvalidScript = 1001,
    kScriptEntryError = 1002,
    kVstFolderError = 1003,
    kQuestion = 2000,
    kIncomplete = 2001,
    kComplete = 2002,
    kUnregistering = 2003,
    kUnregisterError = 2004,
    kDeleting = 2005,
    kDeleteError = 2006,
    kCleaningRegistry = 2007,
    kCommonFileQuestion = 2008,
    kCommonFileCaption = 2009,
    kYesButton = 3005,
    kNoButton = 3006,
};
} // namespace uninstall_text
