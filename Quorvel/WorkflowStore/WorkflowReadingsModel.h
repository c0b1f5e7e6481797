#pragma once

// What the pages read and change of the workflow state kept while the
// program runs: the stage each adventure's page shows, the day and the
// device its pages are narrowed to, the photos' aesthetic scores and the
// export folder, each with the changes. `WorkflowStore` implements it.

#include "core/ModelPointer.h"
#include "library/TripDevices.h"
#include "workflow/WorkflowStage.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class WorkflowReadingsModel {
public:
    using ShownStages = QHash<QString, kelvast::WorkflowStage>;
    using ShownDays = QHash<QString, QDateTime>;

    /// The object behind the surface, held weakly by the views.
    virtual QObject* workflowReadingsObject() = 0;

    /// Adventure folder → the stage its page shows, as last chosen.
    virtual const ShownStages& shownStage() const = 0;
    virtual void setShownStage(const ShownStages& shown) = 0;
    /// Adventures whose page shows the summit.
    virtual const QSet<QString>& summitShown() const = 0;
    virtual void setSummitShown(const QSet<QString>& shown) = 0;
    /// Adventure folder → the day its pages are narrowed to; the distant
    /// future stands for the recordings without capture date.
    virtual const ShownDays& shownDay() const = 0;
    virtual void setShownDay(const ShownDays& shown) = 0;

    /// The stage the adventure's page shows, as last chosen; none before a choice.
    virtual std::optional<kelvast::WorkflowStage> shownStageOf(const QString& adventure) const = 0;
    /// Keeps the stage the adventure's page shows.
    virtual void setShownStage(const QString& adventure, kelvast::WorkflowStage stage) = 0;
    /// Calls `changed` on each change of the shown stages or of the
    /// adventures showing the summit while `context` lives.
    virtual void connectShownStageChanges(QObject* context, std::function<void()> changed) = 0;

    /// The day the adventure's pages are narrowed to (the distant future
    /// for the recordings without capture date); none for all days.
    virtual std::optional<QDateTime> shownDayOf(const QString& adventure) const = 0;
    /// Narrows the adventure's pages to the day, or shows all days for none.
    virtual void setShownDayOf(const QString& adventure, const std::optional<QDateTime>& day) = 0;
    /// The device the adventure's pages are narrowed to; none for all devices.
    virtual std::optional<kelvast::TripDevices::Pick> shownDeviceOf(const QString& adventure) const = 0;
    /// Narrows the adventure's pages to the device, or shows all for none.
    virtual void setShownDeviceOf(const QString& adventure,
                                  const std::optional<kelvast::TripDevices::Pick>& device) = 0;
    /// Calls `changed` on each change of the shown days or devices while
    /// `context` lives.
    virtual void connectNarrowingChanges(QObject* context, std::function<void()> changed) = 0;

    /// Library path text → overall aesthetic score of a photo.
    virtual const QHash<QString, float>& aesthetics() const = 0;
    /// Takes the scores in (a new score replaces the old one of its path)
    /// and always tells the change.
    virtual void mergeAesthetics(const QHash<QString, float>& scores) = 0;
    /// Calls `changed` on each change of the scores while `context` lives.
    virtual void connectAestheticsChanges(QObject* context, std::function<void()> changed) = 0;

    /// The folder editing programs export into; none when not chosen.
    virtual const std::optional<QString>& exportFolder() const = 0;
    /// Keeps the export folder in the user defaults (none removes it).
    virtual void setExportFolder(const std::optional<QString>& folder) = 0;
    /// Calls `changed` on each change of the export folder while `context`
    /// lives.
    virtual void connectExportFolderChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~WorkflowReadingsModel() = default;
};

/// A pointer to the workflow readings that reads null once they are gone.
using WorkflowReadingsPointer =
    kelvast::ModelPointer<WorkflowReadingsModel, &WorkflowReadingsModel::workflowReadingsObject>;

} // namespace quorvel
