#pragma once
// Neutral placeholder until card sessions are built: it never compares by itself and never imports.

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/CardReleaseStore.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"

#include <QObject>

#include <functional>

namespace quorvel {

class CardSession : public QObject {
    Q_OBJECT
public:
    CardSession(const MountedVolume& volume, LibraryStore& library) : volume(volume), library(&library)
    {
        identity.id = volume.uuid ? *volume.uuid : QStringLiteral("name:") + volume.name;
        identity.name = volume.name;
    }

    MountedVolume volume;
    LibraryStore* library;
    CardIdentity identity;
    /// Recordings on the card.
    qint64 recordingCount = 0;
    /// Recordings that the comparison found missing from the library.
    qint64 missingCount = 0;
    qint64 checkedGeneration = -1;
    bool isImporting = false;
    bool wantsRelease = false;
    /// What the comparison and the content checks say about releasing the card.
    ReleaseCheck releaseCheck = ReleaseCheck::pending;

    std::function<void()> onChecked;
    std::function<void()> onVerified;

    bool isChecked() const
    {
        return library->state() == LibraryStore::State::ready && checkedGeneration == library->generation();
    }
    void refresh() {}
};

} // namespace quorvel
