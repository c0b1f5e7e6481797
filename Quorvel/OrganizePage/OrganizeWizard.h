#pragma once

// The sheet that sets up the organizing of a drive in four steps: the
// introduction, the choice of the layout template, the overview of every
// planned action with its confirmation, and the result. It owns a run model
// of its own, keeps that model's plan in step with the chosen template
// (computed on a worker; a result that was overtaken by a newer choice, or
// that arrives after the sheet closed, is dropped), starts the run only
// after the confirmation, records the run in the organize history, carries
// the stored path references along the moves and builds the after-run
// guide.

#include "Quorvel/OrganizeRun/OrganizeRunModel.h"
#include "library/OrganizeCleanupPlan.h"
#include "library/OrganizeGuide.h"
#include "library/OrganizeRelocation.h"
#include "library/OrganizeScanner.h"
#include "library/OrganizeTemplate.h"

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QHBoxLayout;
class QVBoxLayout;
class QVariantAnimation;

namespace quorvel {

class ActivitySpinner;
class LinkButton;
class OrganizeWizardDone;
class OrganizeWizardIntro;
class OrganizeWizardOverview;
class OrganizeWizardTemplate;
class PrimaryButton;

/// The row of four capsules that shows the wizard's step; the current one
/// wide, it and those before it in ink.
class OrganizeStepIndicator : public QWidget {
    Q_OBJECT
public:
    struct Capsule {
        double width = 8;
        bool filled = false;
        bool operator==(const Capsule&) const = default;
    };
    static constexpr int count = 4;

    explicit OrganizeStepIndicator(int step, QWidget* parent = nullptr);
    /// The capsules for a step (0-based).
    static QList<Capsule> capsules(int step);
    /// "Schritt <n> von 4".
    static QString accessibleText(int step);

    int step() const { return m_step; }
    /// Moves to the step, with the standard spring (at once under reduce motion).
    void setStep(int step);
    /// The widths drawn right now.
    QList<double> shownWidths() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_step;
    double m_from;
    double m_position;
    QVariantAnimation* m_animation = nullptr;
};

/// Paper over a step that comes in, clearing as the step appears.
class StepVeil : public QWidget {
    Q_OBJECT
public:
    explicit StepVeil(QWidget* parent = nullptr);
    double strength() const { return m_strength; }
    void setStrength(double strength);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_strength = 1.0;
};

class OrganizeWizard : public QDialog {
    Q_OBJECT
public:
    using Action = kelvast::OrganizeCleanup::Action;
    using Survey = kelvast::OrganizeScanner::Survey;
    using TemplateID = kelvast::OrganizeTemplate::ID;

    /// The steps; the raw value is the position.
    enum class Step { intro = 0, template_ = 1, overview = 2, done = 3 };
    /// The step of a raw value; absent outside 0 to 3.
    static std::optional<Step> stepFromRaw(int raw);

    /// A computed plan and the organize score before it runs.
    struct Planned {
        kelvast::OrganizeCleanup::Plan plan;
        int score = 100;
    };
    /// Computes the plan and the start score; runs on a worker.
    using Planner =
        std::function<Planned(const Survey& survey, TemplateID templateId, const QStringList& protectedPaths,
                              const std::optional<QString>& library, const QList<Action>& notes)>;

    /// What the wizard uses of the application; tests give fakes.
    struct Services {
        /// Makes the wizard's run, which keeps the protocol of its runs.
        std::function<std::shared_ptr<OrganizeRunModel>()> newRun;
        /// The backup folder while the backup can be used; nothing otherwise.
        std::function<std::optional<QString>()> mirror;
        /// Whether OneDrive is connected.
        std::function<bool()> cloudConnected;
        /// The note actions for library folders that stay only in OneDrive.
        std::function<QFuture<QList<Action>>(const std::optional<QString>& library)> cloudNotes;
        Planner planner;
        /// Records a finished run with its start score in the history.
        std::function<void(const kelvast::OrganizeCleanup::Outcome& run, int score)> record;
        /// Carries the stored path references along a relocation.
        std::function<void(const kelvast::OrganizeRelocation& relocation)> followUp;
        /// The editing programs that run now.
        std::function<QStringList()> runningEditors;

        /// The organize engine's plan and the strategy's score.
        static Planned plan(const Survey& survey, TemplateID templateId, const QStringList& protectedPaths,
                            const std::optional<QString>& library, const QList<Action>& notes);
    };

    /// What the presenter hands in.
    struct Inputs {
        std::shared_ptr<const Survey> survey;
        /// Display name of the drive organized.
        std::optional<QString> drive;
        TemplateID recommended = TemplateID::ssd;
        /// The chosen template; a new choice is told by `templateIDChanged`.
        TemplateID templateID = TemplateID::ssd;
        QStringList protectedPaths;
        std::optional<QString> library;
        /// The write access for the run's places.
        OrganizeRunModel::Access access;
        /// Run when the user leaves the result step.
        std::function<void()> onFinished;
        Step start = Step::intro;
    };

    /// How often the running editing programs are read while the overview shows.
    static constexpr int editorPollMs = 2000;
    static constexpr int sheetWidth = 860;
    static constexpr int sheetHeight = 720;

    OrganizeWizard(Inputs inputs, Services services, QWidget* parent = nullptr);
    ~OrganizeWizard() override;

    // ---- state -----------------------------------------------------------------
    Step step() const { return m_step; }
    OrganizeRunModel& model() const { return *m_model; }
    bool isConfirmed() const { return m_confirmed; }
    void setConfirmed(bool confirmed);
    TemplateID templateID() const { return m_inputs.templateID; }
    /// A new template choice: told to the presenter, and the plan is made anew.
    void setTemplateID(TemplateID id);

    // ---- derived ---------------------------------------------------------------
    /// The library folder's name when it lies strictly inside a surveyed
    /// drive or folder (never on this computer's own place).
    static std::optional<QString> libraryName(const std::optional<QString>& library,
                                              const QList<kelvast::OrganizePlace>& places);
    std::optional<QString> libraryName() const;
    /// The catalog names for the guide: those of the plan's catalog targets
    /// (sorted, once each), then the survey's catalogs in the catalog area.
    static QStringList catalogNames(const std::optional<kelvast::OrganizeCleanup::Plan>& plan,
                                    const QList<kelvast::OrganizeCatalog>& catalogs);
    /// Whether a run moved anything: true without a result.
    static bool moved(const std::optional<kelvast::OrganizeRun::Result>& result);
    kelvast::OrganizeGuide makeGuide() const;
    /// The title for a step and the run model's state.
    static QString title(Step step, bool running, bool hasResult, const std::optional<QString>& drive);
    /// Whether the start button may be pressed now (reads the editing programs).
    bool canStartNow() const;

    // ---- actions ---------------------------------------------------------------
    /// Shows a step, cross-fading the step view.
    void go(Step to);
    /// Starts the run (the destructive button's action).
    void startRun();
    /// Carries the path references back after the result step took the run back.
    void followUndo();
    /// Leaves the result step: `onFinished`, then the sheet closes.
    void finish();
    /// Closes the sheet without `onFinished`; the plan goes with it.
    void cancel();
    /// How many plans were stored since the sheet opened.
    int storedPlans() const { return m_storedPlans; }

    // ---- parts, for tests -------------------------------------------------------
    QLabel* titleLabel() const { return m_title; }
    OrganizeStepIndicator* stepIndicator() const { return m_indicator; }
    QWidget* stepView() const { return m_view; }
    OrganizeWizardIntro* intro() const;
    OrganizeWizardOverview* overview() const;
    OrganizeWizardTemplate* templateStep() const;
    OrganizeWizardDone* doneStep() const;
    /// The visible buttons of the row, left to right, by their titles.
    QStringList buttonTitles() const;
    PrimaryButton* startButton() const { return m_start; }
    QAbstractButton* button(const QString& title) const;
    /// Whether a step is still coming in.
    bool isFading() const { return !m_veil.isNull(); }
    /// Whether Escape closes the sheet now.
    bool escapeCloses() const;

signals:
    void templateIDChanged(kelvast::OrganizeTemplate::ID id);
    void stepChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

public slots:
    void reject() override;

private:
    void prepare();
    void replan();
    void store(const Planned& planned);
    void present(Step step, bool animated);
    void refreshHeader();
    void refreshButtons();
    void defaultAction();

    Inputs m_inputs;
    Services m_services;
    std::shared_ptr<OrganizeRunModel> m_model;
    Step m_step = Step::intro;
    bool m_confirmed = false;
    bool m_prepared = false;
    bool m_closed = false;
    quint64 m_request = 0;
    int m_storedPlans = 0;

    QLabel* m_title = nullptr;
    OrganizeStepIndicator* m_indicator = nullptr;
    QVBoxLayout* m_viewSlot = nullptr;
    QPointer<QWidget> m_view;
    QPointer<StepVeil> m_veil;
    QVariantAnimation* m_fade = nullptr;
    LinkButton* m_back = nullptr;
    LinkButton* m_cancel = nullptr;
    PrimaryButton* m_next = nullptr;
    PrimaryButton* m_start = nullptr;
    PrimaryButton* m_monitor = nullptr;
    QWidget* m_running = nullptr;
    QTimer m_editorPoll;
};

} // namespace quorvel
