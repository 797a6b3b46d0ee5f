#pragma once
// The save lock: two Quazzle windows started on one folder are two processes, and each save
// looks at its file and then writes it. Held from the look to the write, the lock keeps another
// window's save from coming in between.

// A lock on the working folder itself, held while the object lives. Within one process it is
// taken once: a lock taken while this process holds it already just counts, so a save inside
// another save never waits for itself. It waits for a save of another process to end. A folder
// that will not open, or a file system without locks, leaves the save unlocked: it goes on as it
// would have without the lock.
class TSaveLock {
public:
    TSaveLock();
    ~TSaveLock();
    TSaveLock(const TSaveLock&) = delete;
    TSaveLock& operator=(const TSaveLock&) = delete;

    // Whether this process holds the lock on the folder.
    static bool Held();
};
