#pragma once

// The first-start screen of a confined run: walks the pending first-start
// steps of the boot object one page at a time (take over the earlier data
// folder or start fresh, take over the earlier settings, allow the library,
// backup and export folders), ends on a summary and hands over to the
// central model with "Quorvel öffnen".

#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "files/DataTakeover.h"
#include "files/FirstStartPlan.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class PrimaryButton;
class SecondaryButton;

class FirstStartView : public QWidget {
    Q_OBJECT
public:
    using Step = kelvast::FirstStartPlan::Step;
    enum class DataChoice { takeOver, fresh };

    explicit FirstStartView(AppBoot* boot, QWidget* parent = nullptr);

    const std::vector<Step>& steps() const { return m_steps; }
    const QList<AccessPlace>& places() const { return m_places; }
    /// The step shown now; none on the summary.
    std::optional<Step> currentStep() const;
    qsizetype position() const { return m_position; }
    bool isAnswered(Step step) const { return m_answered.count(step) > 0; }
    const std::optional<DataChoice>& choice() const { return m_choice; }
    bool settingsImported() const { return m_settingsImported; }
    bool settingsMissing() const { return m_settingsMissing; }
    const std::set<Step>& granted() const { return m_granted; }
    const std::optional<kelvast::DataTakeover::Report>& report() const { return m_report; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& problem() const { return m_problem; }

    /// The title of the forward button: "Weiter", "Überspringen" or, on the
    /// summary, "Quorvel öffnen".
    QString advanceTitle() const;
    /// The rows of the summary (label, value).
    QList<std::pair<QString, QString>> summaryRows() const;

    void choose(DataChoice choice);
    /// Moves on when the step allows it; on the data step with "take over"
    /// chosen and nothing copied yet, starts the copy instead.
    void advance();
    void goBack();
    void startTakeover();
    void runTakeover(const QString& folder);
    void adoptCopiedSettings();
    void importSettings();
    bool importSettingsFile(const QString& file);
    void grant(const AccessPlace& place);
    void refreshGranted();
    /// Stores a declined take-over and builds the model.
    void finish();

    /// Another folder access (tests); the shared one by default.
    void setFolderAccess(FolderAccess* access) { m_access = access; }
    /// Where the data goes (tests); the support folder by default.
    void setDestination(const QString& folder) { m_destination = folder; }
    /// Whether the earlier application still runs (tests steer it).
    std::function<bool()> otherInstanceRunning;

    /// The question of a step.
    static QString question(Step step);
    /// The mark of a step, which is also its summary title.
    static QString mark(Step step);

signals:
    /// A take-over ended (with or without success).
    void takeoverFinished();

private:
    struct TakeoverOutcome {
        std::optional<kelvast::DataTakeover::Report> report;
        bool notTheDataFolder = false;
        bool alreadyDone = false;
    };
    bool isOptional(Step step) const { return step != Step::data; }
    void applyOutcome(const TakeoverOutcome& outcome);
    void rebuild();
    QWidget* makePage(Step step);
    QWidget* makeSummary();
    FolderAccess& access() const { return m_access ? *m_access : FolderAccess::shared(); }

    QPointer<AppBoot> m_boot;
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
    std::optional<QString> m_problem;
    FolderAccess* m_access = nullptr;
    QString m_destination;

    QLabel* m_heading;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QLabel* m_problemLabel;
    SecondaryButton* m_back;
    PrimaryButton* m_advance;
};

} // namespace quorvel
