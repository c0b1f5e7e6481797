#pragma once

// The third step of the organize wizard: everything the run will do, before
// it starts. A card with the figures of the chosen work and its notes, one
// section per run part (its check box, its sentence, its list of actions,
// each of which can be taken out), the warning about editing programs that
// still run, and the confirmation without which the wizard does not start.
// While the run goes and after it, the same step shows the score, the
// action being carried out and a mark per part.
//
// The step holds only which list is open and the confirmation it reports to
// the wizard; everything else it reads from the run model and writes back
// there (the chosen parts and the actions taken out).

#include "Quorvel/OrganizeRun/OrganizeRunModel.h"
#include "library/OrganizePlace.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class OrganizeStateMark;
class ScoreRing;
class MiddleElidedText;

namespace detail_organizewizardoverview {
class OverviewSection;
}

class OrganizeWizardOverview : public QWidget {
    Q_OBJECT
public:
    using Part = kelvast::OrganizeRun::Part;
    using State = kelvast::OrganizeRun::State;
    using Action = kelvast::OrganizeCleanup::Action;
    /// Answers the editing programs that run now (read at every call).
    using Editors = std::function<QStringList()>;

    /// The most actions a part's list shows.
    static constexpr qsizetype listLimit = 300;
    /// The strength of a section whose part is not chosen or has no work.
    static constexpr double dimmed = 0.55;

    /// The figures of the plan card, from the actions the run will perform.
    struct Figures {
        qint64 moves = 0;
        qint64 trash = 0;
        qint64 trashBytes = 0;
        qint64 copies = 0;
        bool operator==(const Figures&) const = default;
    };

    /// What the step shows.
    enum class Look {
        /// No plan yet: "Rechnet …".
        calculating,
        /// The plan before the run.
        plan,
        /// A run goes or has ended.
        run,
    };

    OrganizeWizardOverview(OrganizeRunModel& model, QList<kelvast::OrganizePlace> places, std::optional<QString> drive,
                           bool confirmed, Editors editors, QWidget* parent = nullptr);
    ~OrganizeWizardOverview() override;

    // ---- the texts -------------------------------------------------------------
    /// The grey sentence under a part's title.
    static QString partDetail(Part part, const std::optional<State>& state, const OrganizeRunModel& model,
                              const std::optional<QString>& drive);
    QString partDetail(Part part, const std::optional<State>& state) const;
    static Figures figures(const OrganizeRunModel& model);
    /// The label of the moves figure.
    static QString movesLabel(qint64 count);
    /// The card's one line in place of three figures of 0: nothing is left
    /// to do ("Alles liegt schon an seinem Platz …"), or nothing of what
    /// there is to do is chosen ("Nichts gewählt …"); none while a figure
    /// counts anything.
    static std::optional<QString> nothingLine(const OrganizeRunModel& model);
    /// The notes of the plan card, in order.
    static QStringList notes(const OrganizeRunModel& model);
    /// "Erst <names> beenden, sonst …"; empty without names.
    static QString editorWarning(const QStringList& names);
    /// The line under a list longer than the limit; empty when it is not.
    static QString moreLine(qsizetype count);

    // ---- state ----------------------------------------------------------------
    Look look() const { return m_look; }
    bool isConfirmed() const { return m_confirmed; }
    void setConfirmed(bool confirmed);
    const std::optional<Part>& openPart() const { return m_open; }
    /// Opens the part's list, or closes it when it is the open one.
    void toggleList(Part part);
    /// Reads the running editing programs again and shows the warning.
    void refreshEditors();
    /// The names the warning gave at its last reading.
    const QStringList& editors() const { return m_editorNames; }

    // ---- parts, for the wizard's tests and for reading aloud ------------------
    QCheckBox* confirmation() const { return m_confirmation; }
    QLabel* warning() const { return m_warning; }
    QWidget* planCard() const { return m_card; }
    QWidget* runHeader() const { return m_runHeader; }
    QWidget* calculating() const { return m_calculating; }
    /// The figures and notes of the card as shown; empty without a card.
    QStringList cardTexts() const;
    /// The part's check box; null while a state mark shows instead.
    QCheckBox* partBox(Part part) const;
    OrganizeStateMark* stateMark(Part part) const;
    /// The "Liste" button; null where the part has none.
    QAbstractButton* listButton(Part part) const;
    QLabel* detailLabel(Part part) const;
    double sectionOpacity(Part part) const;
    bool hasAccentBar(Part part) const;
    /// The check boxes of the open list, in plan order.
    QList<QCheckBox*> actionBoxes() const;
    /// The line under the open list; null when it has none.
    QLabel* moreLabel() const;
    /// The current action line of the run header; null without one.
    MiddleElidedText* currentLine() const { return m_current; }
    ScoreRing* scoreRing() const { return m_ring; }

signals:
    void confirmedChanged(bool confirmed);

private:
    friend class detail_organizewizardoverview::OverviewSection;

    Look lookOf() const;
    void rebuild();
    void refresh();
    void buildHeader();
    void buildSections();
    void refreshCard();
    void refreshRun();
    void refreshWarning();
    std::optional<kelvast::OrganizePlace> placeOf(const Action& action) const;

    OrganizeRunModel& m_model;
    QList<kelvast::OrganizePlace> m_places;
    std::optional<QString> m_drive;
    bool m_confirmed = false;
    Editors m_editorsOf;
    QStringList m_editorNames;
    std::optional<Part> m_open;
    Look m_look = Look::calculating;

    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_headerSlot = nullptr;
    QVBoxLayout* m_bodySlot = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_warning = nullptr;
    QCheckBox* m_confirmation = nullptr;

    QPointer<QWidget> m_card;
    QList<QLabel*> m_figureNumbers;
    QList<QLabel*> m_figureLabels;
    QList<QWidget*> m_figures;
    QWidget* m_copiesFigure = nullptr;
    QLabel* m_nothing = nullptr;
    QVBoxLayout* m_notes = nullptr;
    QStringList m_shownNotes;

    QPointer<QWidget> m_runHeader;
    ScoreRing* m_ring = nullptr;
    MiddleElidedText* m_current = nullptr;
    QVBoxLayout* m_runText = nullptr;

    QPointer<QWidget> m_calculating;
    QPointer<QScrollArea> m_scroll;
    QMap<Part, detail_organizewizardoverview::OverviewSection*> m_sections;
};

} // namespace quorvel
