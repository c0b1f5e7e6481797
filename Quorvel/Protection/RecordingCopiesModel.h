#pragma once

// Where the copies of one recording lie, as the protection's last comparison
// holds them: its fingerprint and verified places, the library, the backup
// disk and OneDrive with what each holds. `RecordingCopies` implements it
// over the protection, the library and OneDrive; the model builds one and
// hands it to the inspector's copies section.

#include "core/ModelPointer.h"
#include "core/QuickXorHash.h"
#include "core/RelativePath.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class RecordingCopiesModel {
public:
    /// What the stores hold now for one recording.
    struct Copies {
        /// The recording's fingerprint in the library inventory.
        std::optional<kelvast::Fingerprint> fingerprint;
        /// The number of verified places of the path.
        std::optional<qint64> copies;
        std::optional<QString> libraryFolder;
        bool libraryOffline = false;
        std::optional<QString> backupFolder;
        bool backupAvailable = false;
        std::optional<QSet<kelvast::Fingerprint>> backupContents;
        bool oneDriveConnected = false;
        std::optional<QSet<kelvast::Fingerprint>> oneDriveContents;
    };

    /// The object behind the surface, held weakly by the views.
    virtual QObject* recordingCopiesObject() = 0;
    /// The copies of the recording at `path`; without one only the places.
    virtual Copies copiesOf(const std::optional<kelvast::RelativePath>& path) = 0;
    /// Calls `changed` on each change of a comparison, the backup disk,
    /// OneDrive's state or the library's folder and state while `context`
    /// lives.
    virtual void connectCopiesChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~RecordingCopiesModel() = default;
};

/// A pointer to the recording copies that reads null once they are gone.
using RecordingCopiesPointer =
    kelvast::ModelPointer<RecordingCopiesModel, &RecordingCopiesModel::recordingCopiesObject>;

} // namespace quorvel
