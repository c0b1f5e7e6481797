#pragma once

// Where the copies of one recording lie and how many places hold each,
// read from the protection, the library and OneDrive. Built by the central model over them, which outlive
// it; bound to the GUI thread.

#include "Quorvel/Protection/CopyCountsModel.h"
#include "Quorvel/Protection/RecordingCopiesModel.h"

#include <QObject>

namespace kelvast {
class OneDriveService;
} // namespace kelvast

namespace quorvel {

class LibraryStore;
class Protection;

class RecordingCopies : public QObject, public RecordingCopiesModel, public CopyCountsModel {
    Q_OBJECT
public:
    RecordingCopies(Protection& protection, LibraryStore& library, kelvast::OneDriveService& oneDrive);

    QObject* recordingCopiesObject() override { return this; }
    Copies copiesOf(const std::optional<kelvast::RelativePath>& path) override;
    void connectCopiesChanges(QObject* context, std::function<void()> changed) override;

    QObject* copyCountsObject() override { return this; }
    std::optional<qint64> copyCount(const kelvast::RelativePath& path) const override;
    bool copiesCompared() const override;
    void connectCopyCountChanges(QObject* context, std::function<void()> changed) override;

private:
    Protection& m_protection;
    LibraryStore& m_library;
    kelvast::OneDriveService& m_oneDrive;
};

} // namespace quorvel
