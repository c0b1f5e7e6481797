#pragma once

// The steps of a confined first start, one at a time: take over the earlier
// data folder or start fresh, take over the earlier settings, allow the
// library, backup and export folders; then a summary, and "Quorvel öffnen"
// hands over to the central model. The first-start screen shows this flow and
// calls it; the flow runs the take-over, checks the folders and writes the
// settings. Owned by the boot object, so a copy that is still running when
// the screen goes ends on the flow.

#include "Quorvel/FolderAccess/AccessPlace.h"
#include "Quorvel/FolderAccess/GrantPrompt.h"
#include "files/DataTakeover.h"
#include "files/FirstStartPlan.h"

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
    /// The step shown now; none on the summary.
    std::optional<Step> currentStep() const;
    qsizetype position() const { return m_position; }
    bool isAnswered(Step step) const { return m_answered.count(step) > 0; }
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
    /// Moves on when the step allows it; on the data step with "take over"
    /// chosen and nothing copied yet, starts the copy instead.
    void advance();
    void goBack();
    /// Asks for the earlier data folder when it cannot be read, then copies it.
    void startTakeover();
    /// Copies the earlier data folder on the thread pool; `takeoverFinished`
    /// follows.
    void runTakeover(const QString& folder);
    /// Takes over the settings that came with the copied data, once.
    void adoptCopiedSettings();
    /// Takes over the earlier preferences file.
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

signals:
    /// Anything the screen shows changed.
    void changed();
    /// A take-over ended (with or without success).
    void takeoverFinished();

private:
    struct TakeoverOutcome {
        std::optional<kelvast::DataTakeover::Report> report;
        bool notTheDataFolder = false;
        bool alreadyDone = false;
    };
    void applyOutcome(const TakeoverOutcome& outcome);

    AppBoot* m_boot;
    std::vector<Step> m_steps;
    QList<AccessPlace> m_places;
    qsizetype m_position = 0;
    std::set<Step> m_answered;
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
