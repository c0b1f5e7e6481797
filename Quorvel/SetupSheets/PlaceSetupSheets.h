#pragma once

// The four small setup sheets of the places where Quorvel keeps
// recordings: the library folder, the backup disk, the OneDrive connection
// and the export folder. Each is a stepper sheet with one question and a
// summary ("Passt das so?"); what the user picks on the question is held
// as the sheet's pending choice, and nothing is stored before the finish
// button on the summary. Cancelling stores nothing.

#include "Quorvel/AppModel/SetupChoices.h"
#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/AppModel/SetupPlacesModel.h"
#include "Quorvel/SetupSteps/StepPanel.h"
#include "Quorvel/WorkCloud/OneDriveModel.h"
#include "core/Trail.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class BackupChoiceStep;
class ExportFolderStep;
class LibraryChoiceStep;
class OneDriveStep;
class StepperSheet;
class SummaryCard;

/// What the four sheets share: the stepper with its one-step trail, the
/// trail kept in step with the answer, and the way out.
class PlaceSetupSheet : public QWidget {
    Q_OBJECT
public:
    StepperSheet* stepper() const { return m_stepper; }
    const kelvast::StepTrail& trail() const { return m_trail; }
    /// The problem line shown now, or nothing.
    const std::optional<QString>& problem() const { return m_problem; }
    /// The step view on the question, the summary card on the summary.
    QWidget* body() const;
    SummaryCard* summaryCard() const;
    /// The finish button on the summary.
    void finish();
    void cancel();

protected:
    PlaceSetupSheet(const SetupFaces& faces, std::function<void()> dismiss, kelvast::StepTrail::Step step,
                    const QString& kicker, const QString& finishTitle, double height, StepEnvironment environment,
                    QWidget* parent);
    /// Builds the stepper; called by each sheet once its state is set.
    void build();
    void answer(bool answered);
    /// Back to the question (the summary's change action).
    void change();
    void setProblem(const std::optional<QString>& problem);
    void leave() const;
    virtual QWidget* question(QWidget* parent) = 0;
    virtual QWidget* summary(QWidget* parent) = 0;
    virtual void finishing() = 0;

    SetupPointer m_model;
    StepEnvironment m_environment;
    kelvast::StepTrail m_trail;

private:
    std::function<void()> m_dismiss;
    QString m_stepID;
    QString m_kicker;
    QString m_finishTitle;
    double m_height;
    std::optional<QString> m_problem;
    StepperSheet* m_stepper = nullptr;
};

class LibrarySetupSheet : public PlaceSetupSheet {
    Q_OBJECT
public:
    LibrarySetupSheet(const SetupFaces& faces, std::function<void()> dismiss, QWidget* parent = nullptr,
                      StepEnvironment environment = StepEnvironment::standard());
    const std::optional<PendingLibrary>& pending() const { return m_pending; }
    LibraryChoiceStep* step() const;

protected:
    QWidget* question(QWidget* parent) override;
    QWidget* summary(QWidget* parent) override;
    void finishing() override;

private:
    std::optional<PendingLibrary> m_pending;
};

class BackupSetupSheet : public PlaceSetupSheet {
    Q_OBJECT
public:
    /// `drivePath`: the disk offered as the backup ("useAsBackup").
    BackupSetupSheet(const SetupFaces& faces, std::function<void()> dismiss, std::optional<QString> drivePath,
                     QWidget* parent = nullptr, StepEnvironment environment = StepEnvironment::standard());
    const std::optional<QString>& drivePath() const { return m_drivePath; }
    const std::optional<PendingBackup>& pending() const { return m_pending; }
    BackupChoiceStep* step() const;

protected:
    QWidget* question(QWidget* parent) override;
    QWidget* summary(QWidget* parent) override;
    void finishing() override;

private:
    std::optional<QString> m_drivePath;
    std::optional<PendingBackup> m_pending;
};

class OneDriveSetupSheet : public PlaceSetupSheet {
    Q_OBJECT
public:
    OneDriveSetupSheet(const SetupFaces& faces, std::function<void()> dismiss, QWidget* parent = nullptr);
    /// The folder typed in the step.
    const std::optional<QString>& folder() const { return m_folder; }
    OneDriveStep* step() const;
    /// The folder the summary names: the typed one, else the one in use.
    QString shownFolder() const;

protected:
    QWidget* question(QWidget* parent) override;
    QWidget* summary(QWidget* parent) override;
    void finishing() override;
    void showEvent(QShowEvent* event) override;

private:
    void followConnection();
    OneDrivePointer m_oneDrive;
    std::optional<QString> m_folder;
};

class ExportFolderSheet : public PlaceSetupSheet {
    Q_OBJECT
public:
    ExportFolderSheet(const SetupFaces& faces, std::function<void()> dismiss, QWidget* parent = nullptr,
                      StepEnvironment environment = StepEnvironment::standard());
    const std::optional<QString>& pending() const { return m_pending; }
    ExportFolderStep* step() const;

protected:
    QWidget* question(QWidget* parent) override;
    QWidget* summary(QWidget* parent) override;
    void finishing() override;

private:
    std::optional<QString> m_pending;
};

} // namespace quorvel
