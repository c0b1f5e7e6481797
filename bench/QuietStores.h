#pragma once

// The library store and the volume monitor of a benchmark's model: the
// library holds what the benchmark gives it and never scans or asks for
// access; the monitor sees no volumes.

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"

namespace kelvast::bench {

class QuietLibrary : public quorvel::LibraryStore {
public:
    void open(const QString& folder) { setFolder(folder); }
    /// The folder with these files and adventures, as the first generation.
    void open(const QString& folder, QList<LibraryFile> files, QList<Trip> trips)
    {
        setFolder(folder);
        setFiles(std::move(files));
        setTrips(std::move(trips));
        setGeneration(1);
    }
    void refresh() override {}
    void recheckAccess() override {}
};

class QuietMonitor : public quorvel::VolumeMonitor {
public:
    QuietMonitor() : VolumeMonitor(Scan{}) {}
    void rescan() override {}
};

} // namespace kelvast::bench
