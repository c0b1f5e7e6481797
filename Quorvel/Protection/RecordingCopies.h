#pragma once

// Where the copies of one recording lie, read from the protection, the
// library and OneDrive. Built by the central model over them, which outlive
// it; bound to the GUI thread.

#include "Quorvel/Protection/RecordingCopiesModel.h"

#include <QObject>

namespace kelvast {
class OneDriveService;
} // namespace kelvast

namespace quorvel {

class LibraryStore;
class Protection;

class RecordingCopies : public QObject, public RecordingCopiesModel {
    Q_OBJECT
public:
    RecordingCopies(Protection& protection, LibraryStore& library, kelvast::OneDriveService& oneDrive);

    QObject* recordingCopiesObject() override { return this; }
    Copies copiesOf(const std::optional<kelvast::RelativePath>& path) override;
    void connectCopiesChanges(QObject* context, std::function<void()> changed) override;

private:
    Protection& m_protection;
    LibraryStore& m_library;
    kelvast::OneDriveService& m_oneDrive;
};

} // namespace quorvel
