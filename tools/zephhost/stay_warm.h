// Keeps the prefix warm between runs of the main job. Wine ends the desktop process
// (explorer.exe /desktop) about two seconds after its last client, and the wineserver with its
// services three seconds after its last process; the system's graph manager and filter enumerator
// need the desktop (the video libraries they load open it), and starting it and the server again
// costs a short file's run more than its audio. A keeper, a process of the host's own, holds the
// desktop, and so the server, until no run has begun or ended for its time.
//
// scripts/run.sh starts the keeper, with its standard handles on /dev/null and no other file open,
// before the run's host, and waits until it holds the desktop: the Wine server, the session's
// services and the desktop process inherit the open files of the program that first needs them,
// and started by a run they would hold its output and the caller's pipes open as long as the
// keeper lives.
#pragma once

namespace zephhost {

// At a run's start and end: restarts the running keeper's time (nothing without one).
void touchKeeper();

// The keeper itself: holds the desktop until `seconds` pass without a run; a second keeper ends
// at once, once the desktop is up. Either writes one line to `readyPath` (when given: the
// caller's FIFO): "held" once it holds the desktop, "another" when another keeper runs, "none"
// when there is no desktop. Returns the exit code.
int runKeeper(double seconds, const wchar_t* readyPath);

} // namespace zephhost
