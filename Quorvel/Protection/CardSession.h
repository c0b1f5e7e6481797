#pragma once
// Neutral placeholder until card sessions are built: it never compares by itself and never imports.

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/CardReleaseStore.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "ingest/CardSafety.h"
#include "ingest/ImportCheck.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvel {

/// A cancel request shared between a session and the work it started;
/// guarded by its own lock because the import reads it on its thread.
class CancelFlag {
public:
    void cancel()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    bool isCancelled() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
};

class CardSession : public QObject {
    Q_OBJECT
public:
    CardSession(const MountedVolume& volume, const kelvast::CameraCard& card, LibraryStore& library)
        : volume(volume), card(card), library(&library)
    {
        identity.id = volume.uuid ? *volume.uuid : QStringLiteral("name:") + volume.name;
        identity.name = volume.name;
    }
    ~CardSession() override = default;

    MountedVolume volume;
    kelvast::CameraCard card;
    LibraryStore* library;
    CardIdentity identity;
    /// How each card file stands against the library.
    QList<kelvast::ImportCheckResult> results;
    /// The byte checks of card files against their library copies.
    kelvast::CardSafety::Contents contentChecks;
    qint64 checkedGeneration = -1;
    bool isImporting = false;
    bool wantsRelease = false;
    /// Share of the byte check done, while one runs.
    std::optional<double> verifyProgress;
    /// The running byte check, when there is one.
    std::shared_ptr<CancelFlag> verifyTask;
    /// The cancel flag of the running import, when there is one.
    std::shared_ptr<CancelFlag> importCancel;

    std::function<void()> onChecked;
    std::function<void()> onVerified;

    bool isChecked() const
    {
        return library->state() == LibraryStore::State::ready && checkedGeneration == library->generation();
    }
    void refresh() {}
    /// Takes the next step of the card flow once the user asked for the release.
    virtual void advanceFlow() {}
};

} // namespace quorvel
