// What one installation run changed, in order, so that a stopped run takes all of it back:
// folders made, files copied (a replaced file is kept aside until the run ends), shared-use counts
// raised, plug-ins registered, registry keys made and values written. Used on the user-interface
// thread by the run alone.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace setup {

class InstallJournal {
public:
    InstallJournal() = default;
    ~InstallJournal(); // lets go of the copies kept aside (as keep() does)
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;

    void folderCreated(const std::wstring& folder);
    // Before the run writes `path` (a copy over it, a profile write into it): a file that exists
    // is copied aside once, to be put back; one that does not is deleted again. False when the
    // copy aside failed: the file must then stay as it is (the error is GetLastError's).
    bool fileWillChange(const std::wstring& path);
    // Whether fileWillChange found `path` missing: the run made the file.
    bool madeByRun(const std::wstring& path) const;
    void countRaised(HKEY machineRoot, const std::wstring& path);
    // `undo` takes a registration back (Regsvr32 /u); run before the files go.
    void registered(std::function<void()> undo);
    // Creates `path` below `root` with the right to set values, noting every level it made.
    LONG createKey(HKEY root, const std::wstring& path, HKEY* key);
    // Writes a string value, noting the value it replaced (or that there was none).
    LONG setString(HKEY root, const std::wstring& keyPath, const std::wstring& name,
                   const std::wstring& text);
    // `undo` restores something the run changed otherwise (a registry value read before).
    void changed(std::function<void()> undo);

    // A replaced file that the roll-back could not put back (held by another program, say): its
    // earlier content stays in `keptAs`, which keep() leaves in place.
    struct NotRestored {
        std::wstring path, keptAs;
    };
    // Takes back everything noted, newest first; the journal is empty afterwards. Returns the
    // replaced files it could not put back.
    std::vector<NotRestored> rollBack();
    // The run stands: the copies kept aside are deleted; the journal is empty afterwards.
    void keep();

private:
    std::wstring asideFolder();

    std::vector<std::function<void()>> m_undo;
    std::vector<std::wstring> m_aside; // copies kept aside, deleted by keep()
    std::vector<NotRestored> m_notRestored;
    std::vector<std::wstring> m_seen, m_made;
    std::wstring m_asideFolder;
};

} // namespace setup
