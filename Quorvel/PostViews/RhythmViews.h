#pragma once

// A brand's posting rhythm: the editor of its goals per week (in total and
// per format) and its theme pillars, and the short list of sentences that
// say what this week's plans still lack or which pillar has been quiet.
//
// The editor shows the brand it is handed. Every change goes through the
// model as one undoable step on the brand as stored at that moment; the
// screen that hosts the editor hands in the saved brand afterwards, and a
// change that was not saved leaves the editor showing the brand as it was.

#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/PaintedAccessibility.h"

#include "tasks/AssignmentFormat.h"
#include "tasks/Brand.h"

#include "core/Calendar.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

namespace kelvast {
struct ModeProfile;
}

namespace quorvel {

class CampaignSectionHeader;
class FlowLayout;
class LinkButton;

class RhythmEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumPerWeek = 14;

    RhythmEditor(const ContentPlanFaces& faces, kelvast::tasks::BrandProfile brand, QWidget* parent = nullptr);

    /// The formats that get a goal row, in the profile's format order:
    /// photo, carousel, reel, story and YouTube only.
    static QList<kelvast::tasks::AssignmentFormat> rowFormats(const kelvast::ModeProfile& profile);
    /// "Posts pro Woche" for the total, else "davon " and the plural noun.
    static QString rowLabel(const std::optional<kelvast::tasks::AssignmentFormat>& format);
    /// The goals with the goal of `format` set to `perWeek`: every goal of
    /// that format removed, a new one appended when `perWeek` > 0, and the
    /// goal without format moved first (the others keep their order).
    static QList<kelvast::tasks::RhythmGoal> withGoal(QList<kelvast::tasks::RhythmGoal> goals,
                                                      const std::optional<kelvast::tasks::AssignmentFormat>& format,
                                                      qint64 perWeek);
    /// `perWeek` of the goal of `format`; 0 without one.
    static qint64 perWeek(const QList<kelvast::tasks::RhythmGoal>& goals,
                          const std::optional<kelvast::tasks::AssignmentFormat>& format);
    /// The text trimmed of spaces and tabs at both ends; line breaks stay.
    static QString trimmedName(const QString& text);
    /// The pillars with `name` appended, unless one equals it ignoring case.
    static QStringList withPillar(QStringList pillars, const QString& name);

    const kelvast::tasks::BrandProfile& brand() const { return m_brand; }
    /// Shows the brand as handed in (after every save, by the host).
    void setBrand(const kelvast::tasks::BrandProfile& brand);

    /// Sets the goal of one format (none: all posts); 0 removes it. One
    /// undoable step "Rhythmus ändern"; true once saved.
    QFuture<bool> setGoal(const std::optional<kelvast::tasks::AssignmentFormat>& format, qint64 perWeek);
    /// Adds the typed name (see `withPillar`) as the step "Säule hinzufügen"
    /// and empties the field at once; a blank name does nothing and keeps
    /// the field's text.
    QFuture<bool> addPillar();
    /// Removes every pillar spelled exactly so, with its toast and undo.
    QFuture<void> removePillar(const QString& name);

    QString newPillar() const;
    void setNewPillar(const QString& text);

    /// The goal rows' formats as shown (the total first, as none).
    const QList<std::optional<kelvast::tasks::AssignmentFormat>>& rows() const { return m_rowFormats; }
    QSpinBox* stepper(const std::optional<kelvast::tasks::AssignmentFormat>& format) const;
    QList<QLabel*> rowLabels() const { return m_rowLabels; }
    CampaignSectionHeader* pillarHeader() const { return m_pillarHeader; }
    /// One chip per pillar, in stored order.
    const QList<QWidget*>& chips() const { return m_chips; }
    /// The remove button of the chip at `index`.
    QWidget* removeButton(qsizetype index) const;
    QLineEdit* pillarField() const { return m_field; }
    LinkButton* addButton() const { return m_add; }
    /// Shown only without pillars.
    QLabel* hint() const { return m_hint; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    void showGoals();
    void rebuildPillars();
    void updateAddButton();
    /// Starts a change once the editor's earlier changes have finished, so
    /// the brand service writes them in the order they were made.
    QFuture<bool> enqueue(std::function<QFuture<bool>()> start);
    void runNext();

    struct Queued {
        std::function<QFuture<bool>()> start;
        std::shared_ptr<QPromise<bool>> promise;
    };
    QList<Queued> m_queue;

    ContentPlanFacesPointer m_model;
    kelvast::tasks::BrandProfile m_brand;
    QVBoxLayout* m_goals;
    QList<std::optional<kelvast::tasks::AssignmentFormat>> m_rowFormats;
    QList<QSpinBox*> m_steppers;
    QList<QLabel*> m_rowLabels;
    QList<QWidget*> m_rowWidgets;
    CampaignSectionHeader* m_pillarHeader;
    QWidget* m_flowHost;
    FlowLayout* m_flow;
    QList<QWidget*> m_chips;
    QWidget* m_capsule;
    QLineEdit* m_field;
    LinkButton* m_add;
    QLabel* m_hint;
};

/// Brand by brand, what this week's plan still lacks or which pillars have
/// been quiet for four weeks: one line each with the metronome, read as one
/// element; empty (and without height) when there is nothing to say.
class RhythmGapLines : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    /// A line takes at most so many rows; the last one ends with "…" where cut.
    static constexpr int gapLineLimit = 3;

    RhythmGapLines(AssignmentReadingsModel* assignments, BrandsModel* brands, QWidget* parent = nullptr, Clock now = {},
                   std::optional<kelvast::Calendar> calendar = std::nullopt);

    /// The lines for the active brands and the assignments of every scope;
    /// none without the assignments or without the brands.
    static QStringList lines(const AssignmentReadingsModel* assignments, const BrandsModel* brands,
                             const QDateTime& now, const kelvast::Calendar& calendar);

    const QStringList& shownLines() const { return m_lines; }
    /// Reads the lines again.
    void refresh();

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

private:
    AssignmentReadingsPointer m_assignments;
    BrandsPointer m_brands;
    Clock m_now;
    std::optional<kelvast::Calendar> m_calendar;
    QStringList m_lines;
    QVBoxLayout* m_column;
};

} // namespace quorvel
