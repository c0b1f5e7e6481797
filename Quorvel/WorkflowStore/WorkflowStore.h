#pragma once

// What the adventure pages remember while the program runs (the stage, the
// summit, the day and the device each adventure shows, the aesthetic scores
// of photos), the post plans of the library's earlier workflow file, the
// export folder, and the operations several parts of the window share: the
// home time zone, the media files of an export folder and the verified
// copying of edited exports into an adventure's "bearbeitet" folder.

#include "Quorvel/WorkflowStore/WorkflowReadingsModel.h"
#include "files/VolumeCheck.h"
#include "library/TripDevices.h"
#include "workflow/PostPlan.h"
#include "workflow/WorkflowStage.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace quorvel {

/// What a copy of edited exports did, file by file.
struct EditedCopyCounts {
    /// Copied and verified.
    qint64 copied = 0;
    /// Could not be read or copied.
    qint64 failed = 0;
    /// Their identical content already lay in the target folder.
    qint64 alreadyThere = 0;
    /// Copied (or to be copied) under a conflict name, since another content held their name.
    qint64 underOtherName = 0;

    bool operator==(const EditedCopyCounts&) const = default;
};

/// Lives on the GUI thread. Every field but `file` tells its change; an
/// assignment of an equal value is stored silently. The per-adventure
/// entries and the scores live in memory only and outlast a change of the
/// library; the workflow file is only ever read. The pages read it through
/// `WorkflowReadingsModel`.
class WorkflowStore : public QObject, public WorkflowReadingsModel {
    Q_OBJECT
public:
    using ShownDevices = QHash<QString, kelvast::TripDevices::Pick>;
    using Aesthetics = QHash<QString, float>;

    /// Empty, with the export folder of the user defaults.
    explicit WorkflowStore(QObject* parent = nullptr);
    ~WorkflowStore() override;

    /// Reads the library's workflow file ("workflow" support file of the
    /// library folder) into `legacy`, unless that file is the one read last.
    /// A missing or damaged file gives empty post plans; the support-file
    /// reader tells the user of the damage and sets the file aside.
    virtual void load(const QString& library);

    /// The post plans of the earlier workflow file.
    const kelvast::WorkflowState& legacy() const { return m_legacy; }
    void setLegacy(const kelvast::WorkflowState& legacy);

    /// Adventure folder → the stage its page shows, as last chosen.
    const ShownStages& shownStage() const override { return m_shownStage; }
    void setShownStage(const ShownStages& shown) override;
    /// Sets one adventure's entry.
    void setShownStage(const QString& adventure, kelvast::WorkflowStage stage) override;

    /// Adventures whose page shows the summit.
    const QSet<QString>& summitShown() const override { return m_summitShown; }
    void setSummitShown(const QSet<QString>& shown) override;

    /// Adventure folder → the day its pages are narrowed to; the distant
    /// future stands for the recordings without capture date.
    const ShownDays& shownDay() const override { return m_shownDay; }
    void setShownDay(const ShownDays& shown) override;

    /// Adventure folder → the device its pages are narrowed to.
    const ShownDevices& shownDevice() const { return m_shownDevice; }
    void setShownDevice(const ShownDevices& shown);

    /// Library path text → overall aesthetic score of a photo.
    const Aesthetics& aesthetics() const override { return m_aesthetics; }
    void setAesthetics(const Aesthetics& aesthetics);
    /// Takes the scores in (a new score replaces the old one of its path)
    /// and always tells the change.
    void mergeAesthetics(const Aesthetics& scores) override;

    /// The workflow file read last.
    const std::optional<QString>& file() const { return m_file; }

    /// The folder editing programs export into ("exportFolder").
    const std::optional<QString>& exportFolder() const override { return m_exportFolder; }
    /// Stores the folder and writes "exportFolder" (its path, or no key for
    /// none), also when the value did not change.
    void setExportFolder(const std::optional<QString>& folder) override;

    // The pages' readings: one adventure's entries and the changes.
    QObject* workflowReadingsObject() override { return this; }
    std::optional<kelvast::WorkflowStage> shownStageOf(const QString& adventure) const override;
    void connectShownStageChanges(QObject* context, std::function<void()> changed) override;
    std::optional<QDateTime> shownDayOf(const QString& adventure) const override;
    void setShownDayOf(const QString& adventure, const std::optional<QDateTime>& day) override;
    std::optional<kelvast::TripDevices::Pick> shownDeviceOf(const QString& adventure) const override;
    void setShownDeviceOf(const QString& adventure, const std::optional<kelvast::TripDevices::Pick>& device) override;
    void connectNarrowingChanges(QObject* context, std::function<void()> changed) override;
    void connectAestheticsChanges(QObject* context, std::function<void()> changed) override;
    void connectExportFolderChanges(QObject* context, std::function<void()> changed) override;

    /// The user's home zone: "homeTimeZone" when it names a zone ICU knows,
    /// else Europe/Berlin, else the system's zone. Callable from any thread.
    static QTimeZone homeTimeZone();
    /// The same rule for a stored text.
    static QTimeZone homeTimeZone(const std::optional<QString>& stored);
    /// "homeTimeZone" as stored; none when absent or of another type. On
    /// the GUI thread.
    static std::optional<QString> storedHomeTimeZone();
    /// Stores a zone's identifier under "homeTimeZone".
    static void setHomeTimeZone(const QString& identifier);
    /// Calls `changed` on each change of "homeTimeZone" while `context`
    /// lives.
    static QMetaObject::Connection connectHomeTimeZoneChanges(QObject* context, std::function<void()> changed);
    /// The hour a post date chosen without a time lands on: "homeHour" when
    /// it holds a whole number from 6 to 23, else 19 (also without the key).
    static int homeHour();
    /// The same rule for a stored value.
    static int homeHour(const std::optional<qint64>& stored);

    /// The photo and video files of an export folder: its direct entries,
    /// with a subfolder (not a link to one) standing for its own direct
    /// entries, in listing order, hidden names included; sidecars and other
    /// files dropped. Empty without a folder or when it cannot be listed.
    /// Reads the disk; callable from any thread.
    static QStringList mediaFiles(const std::optional<QString>& folder);

    /// Copies the files into "<library>/<adventure>/bearbeitet" on the pool,
    /// two at a time, every copy verified, nothing replaced: an identical
    /// file already there is used as it is, another content under the same
    /// name sends the copy to a conflict name. The library's disk is checked
    /// against the volume the library store recorded for it. Called on the
    /// GUI thread.
    static QFuture<EditedCopyCounts> copyEditedExports(const QStringList& files, const QString& adventure,
                                                       const QString& library);
    /// The same, blocking, into the chosen library folder. An adventure that
    /// is no plain path below the library (empty, absolute, "..", NUL), or a
    /// library folder that no longer lies on its volume, fails every file and
    /// creates nothing.
    static EditedCopyCounts copyEditedExportsNow(const QStringList& files, const QString& adventure,
                                                 const kelvast::ChosenFolder& library);

    /// "exportFolder" and "homeTimeZone".
    static QString exportFolderKey();
    static QString homeTimeZoneKey();
    /// "homeHour".
    static QString homeHourKey();

signals:
    /// "homeTimeZone" or "homeHour" changed.
    void homeChanged();
    void legacyChanged();
    void shownStageChanged();
    void summitShownChanged();
    void shownDayChanged();
    void shownDeviceChanged();
    void aestheticsChanged();
    void exportFolderChanged();

private:
    template <typename T> void assign(T& member, const T& value, void (WorkflowStore::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }

    kelvast::WorkflowState m_legacy;
    ShownStages m_shownStage;
    QSet<QString> m_summitShown;
    ShownDays m_shownDay;
    ShownDevices m_shownDevice;
    Aesthetics m_aesthetics;
    std::optional<QString> m_file;
    std::optional<QString> m_exportFolder;
};

} // namespace quorvel
