#pragma once

// One glance snapshot file, read and written whole. Two files use it: the
// shared "glance.json" in the program's support folder, which the
// application writes and the widget program reads, and the plan copy
// ".kelvast/ueberblick.json" in the library, which the phone reads.
//
// The application and the widget program touch the shared file without a
// lock: every write replaces it in one step (a temporary file in the same
// folder renamed over it), so a reader sees the old or the new file whole.
// Reading never blocks on what lies at the name (a FIFO, a device) and reads
// at most `readCap` bytes: the library copy lies in a folder that other
// machines may sync.

#include "glance/GlanceSnapshot.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace kelvast {

struct GlanceStore {
    /// The largest file `read()` accepts; a larger one is unreadable.
    static constexpr qint64 readCap = 16 * 1024 * 1024;

    /// The folder that holds the file.
    QString directory;
    /// The file's name inside that folder.
    QString fileName;
    /// Whether `write` may create the folder above `directory` too. The
    /// library copy never does: its folder goes only into a library root that
    /// exists, so a library on an unplugged disk is not made anew on the
    /// system disk.
    bool createsParentFolders = true;

    bool operator==(const GlanceStore&) const = default;

    /// `fileName` inside `directory`.
    QString file() const;

    /// The plan copy of the library at `root`: ".kelvast/ueberblick.json".
    static GlanceStore library(const QString& root);

    /// The application-group identifier both programs were built with (the
    /// build setting KELVAST_APP_GROUP).
    static QString appGroupIdentifier();
    /// The shared store: "glance.json" in the program's support folder, when
    /// the build's application-group identifier is usable.
    static std::optional<GlanceStore> shared();
    /// The same rule for a given identifier and container folder: none when
    /// the identifier is empty or still holds an unexpanded "$(" setting, or
    /// there is no container.
    static std::optional<GlanceStore> shared(const QString& appGroup, const QString& container);

    /// The snapshot in the file. Missing when there is no regular file at the
    /// name (or it cannot be opened), unreadable above `readCap`; else what
    /// `GlanceSnapshot::read` says of its content. Never fails.
    GlanceSnapshot::Read read() const;
    /// Replaces the file with the snapshot. Throws GlanceEncodingError for a
    /// snapshot the JSON form cannot hold, PosixError when the folder cannot
    /// be made (for the library copy: also when the library root is missing)
    /// or the file cannot be written; the previous file then stays as it was.
    void write(const GlanceSnapshot& snapshot) const;
};

/// Writes one store's snapshots on a thread of its own, so that whoever
/// hands a snapshot over never waits for the disk (the replace flushes the
/// file and its folder). Snapshots handed over while a write runs are
/// coalesced: the latest wins, the ones before it are never written. Each
/// write is the store's own `write` (atomic, durable, 0600 file, 0700
/// folder). The writer's end writes what is still pending first, so a quit
/// does not lose the last snapshot.
class GlanceStoreWriter {
public:
    /// Called on the writing thread after each write with the write's
    /// number and whether the file now holds it.
    using Finished = std::function<void(quint64 number, bool written)>;
    /// Called on the writing thread right before each write.
    using Starting = std::function<void(const GlanceSnapshot& snapshot)>;

    explicit GlanceStoreWriter(GlanceStore store, Finished finished = {}, Starting starting = {});
    ~GlanceStoreWriter();
    GlanceStoreWriter(const GlanceStoreWriter&) = delete;
    GlanceStoreWriter& operator=(const GlanceStoreWriter&) = delete;

    const GlanceStore& store() const { return m_store; }
    /// Hands a snapshot over and returns its number (counting from 1). A
    /// snapshot still waiting is replaced; its number is never reported.
    quint64 post(GlanceSnapshot snapshot);
    /// Waits until every snapshot handed over so far is written or replaced.
    void flush();

private:
    void run();

    const GlanceStore m_store;
    const Finished m_finished;
    const Starting m_starting;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<GlanceSnapshot> m_pending;
    quint64 m_posted = 0;
    quint64 m_pendingNumber = 0;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kelvast
