#pragma once

// The steps of a confined first start, one at a time: take over the earlier
// data folder or start fresh, take over the earlier settings, allow the
// library, backup and export folders; then a summary, and "Quorvel öffnen"
// hands over to the central model. The first-start screen shows this flow and
// calls it; the flow runs the take-over, checks the folders and writes the
// settings. Owned by the boot object, so a copy that is still running when
// the screen goes ends on the flow.
//
// The flow owns the trail of the steps and is its one setter: every move the
// screen proposes (its buttons, arrow keys, a click on a mark) goes through
// `setTrail`, which holds the data step while a chosen take-over has not run
// yet and starts it instead.

#include "Quorvel/FolderAccess/AccessPlace.h"
#include "Quorvel/FolderAccess/GrantPrompt.h"
#include "core/Trail.h"
#include "files/DataTakeover.h"
#include "files/FirstStartPlan.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace quorvel {

class AppBoot;

class FirstStartFlow : public QObject {
    Q_OBJECT
public:
    using Step = kelvast::FirstStartPlan::Step;
    enum class DataChoice { takeOver, fresh };

    /// The pending steps of `boot`, the stored folder places as they are now.
    explicit FirstStartFlow(AppBoot& boot);

    const std::vector<Step>& steps() const { return m_steps; }
    const QList<AccessPlace>& places() const { return m_places; }
    /// Position and answered steps; the summit is "Fertig".
    const kelvast::StepTrail& trail() const { return m_trail; }
    /// The advance guard: a move forward from the data step while "take
    /// over" is chosen and nothing was copied yet is not stored and starts
    /// the take-over instead; every other trail is stored.
    void setTrail(const kelvast::StepTrail& trail);
    /// The step shown now; none on the summary.
    std::optional<Step> currentStep() const;
    qsizetype position() const { return m_trail.position; }
    bool isAnswered(Step step) const;
    /// Only the data step must be answered before moving on.
    static bool isOptional(Step step) { return step != Step::data; }
    const std::optional<DataChoice>& choice() const { return m_choice; }
    bool settingsImported() const { return m_settingsImported; }
    bool settingsMissing() const { return m_settingsMissing; }
    const std::set<Step>& granted() const { return m_granted; }
    const std::optional<kelvast::DataTakeover::Report>& report() const { return m_report; }
    bool isBusy() const { return m_busy; }
    /// What stands under the page: a refusal or a problem of the last action.
    const std::optional<QString>& problem() const { return m_prompt.problem(); }

    /// The title of the forward button: "Weiter", "Überspringen" or, on the
    /// summary, "Quorvel öffnen".
    QString advanceTitle() const;
    /// Whether the forward button does something now.
    bool canAdvance() const;
    /// The rows of the summary (label, value).
    QList<std::pair<QString, QString>> summaryRows() const;

    void choose(DataChoice choice);
    /// Moves on when the step allows it, through the advance guard.
    void advance();
    /// One step back; never held.
    void goBack();
    /// Asks for the earlier data folder when it cannot be read, then copies it.
    void startTakeover();
    /// Copies the earlier data folder on the thread pool; `takeoverFinished`
    /// follows on the boot object's thread.
    void runTakeover(const QString& folder);
    /// Takes over the settings that came with the copied data, once.
    void adoptCopiedSettings();
    /// Takes over the earlier preferences file; asks for it with the file
    /// panel when it cannot be read.
    void importSettings();
    bool importSettingsFile(const QString& file);
    /// Asks for the folder of a place.
    void grant(const AccessPlace& place);
    /// Marks every place that can be read now as granted.
    void refreshGranted();
    /// Stores a declined take-over and builds the model.
    void finish();

    /// Another folder access (tests); the shared one by default.
    void setFolderAccess(FolderAccess* access) { m_prompt.setFolderAccess(access); }
    /// Where the data goes (tests); the support folder by default.
    void setDestination(const QString& folder) { m_destination = folder; }
    /// Whether the earlier application still runs (tests steer it).
    std::function<bool()> otherInstanceRunning;

    /// The mark of a step, which is also its summary title.
    static QString mark(Step step);
    /// The question heading a step's page.
    static QString question(Step step);
    /// The trail step of a step: its raw value as id, mark, question and
    /// whether it may be skipped.
    static kelvast::StepTrail::Step trailStep(Step step);

signals:
    /// Anything the screen shows changed.
    void changed();
    /// A take-over ended (with or without success).
    void takeoverFinished();

private:
    void applyOutcome(const QFuture<kelvast::DataTakeover::Report>& done);
    void answer(Step step, bool answered);

    AppBoot* m_boot;
    std::vector<Step> m_steps;
    QList<AccessPlace> m_places;
    kelvast::StepTrail m_trail;
    std::optional<DataChoice> m_choice;
    bool m_settingsImported = false;
    bool m_settingsMissing = false;
    std::set<Step> m_granted;
    std::optional<kelvast::DataTakeover::Report> m_report;
    bool m_busy = false;
    GrantPrompt m_prompt;
    QString m_destination;
};

} // namespace quorvel
