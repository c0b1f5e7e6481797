#pragma once

// Assignment views that other pages embed. None owns data: they read the
// assignment service, change it only by setting its draft or clearing its
// message, and navigate by setting the requested selection.
//
// `AssignmentMessageLine`: the service's latest status sentence as one
// line. Six seconds after a sentence first shows it is cleared, but only
// while it is still the current sentence, so an older sentence's wait never
// removes a newer one. Leaving the screen ends the wait at once.
//
// `AdventureAssignmentsSection`: the assignments tied to one adventure (by
// its folder), optionally only those in some statuses, as a titled block
// (heading, rows or an empty state) or as the bare card of rows.
//
// `AdoptIntoAssignmentMenu`: a link-like menu beside a cover or crop
// suggestion that hands the chosen assignment to the page's adopt action,
// or opens the new-assignment sheet with the page's draft.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"

#include "core/RelativePath.h"

#include <QAbstractButton>
#include <QFuture>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <set>

class QMenu;

namespace quorvel {

class DueLabel;
class FocusRing;
class SecondaryButton;
class SectionHeader;
class StatusPill;

class AssignmentMessageLine : public QLabel {
    Q_OBJECT
public:
    /// How long a sentence stays.
    static constexpr int showsMs = 6000;

    explicit AssignmentMessageLine(const ContentPlanFaces& faces, QWidget* parent = nullptr, int showsForMs = showsMs);
    /// The wait a sentence gets.
    int showsFor() const { return m_clear.interval(); }
    /// The sentence the running wait belongs to; none while none runs.
    std::optional<QString> waitingFor() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    void arm();
    void clearIfStill();

    ContentPlanFacesPointer m_model;
    QTimer m_clear;
    QString m_startedFor;
};

/// One assignment of an adventure: a chrome-less button over the whole line
/// that opens the assignment's page.
class AdventureAssignmentRow : public QAbstractButton {
    Q_OBJECT
public:
    AdventureAssignmentRow(const ContentPlanFaces& faces, const AssignmentEntry& entry, QWidget* parent = nullptr);
    const AssignmentEntry& entry() const { return m_entry; }
    /// Person phrase (team scopes), format summary and material count,
    /// joined by " · ".
    QString subtitle() const { return m_subtitle; }
    /// The format's symbol ("photo", "film", …).
    QString symbol() const;
    StatusPill* progressPill() const { return m_progress; }
    StatusPill* statusPill() const { return m_status; }
    DueLabel* dueLabel() const { return m_due; }

    static QString subtitleFor(const AssignmentReadingsModel& assignments, const AssignmentEntry& entry);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    AssignmentEntry m_entry;
    FocusRing* m_ring = nullptr;
    QString m_subtitle;
    StatusPill* m_progress = nullptr;
    StatusPill* m_status = nullptr;
    DueLabel* m_due = nullptr;
};

class AdventureAssignmentsSection : public QWidget {
    Q_OBJECT
public:
    /// `statuses` absent: every status; an empty set keeps none.
    AdventureAssignmentsSection(const ContentPlanFaces& faces, QString adventureID, std::optional<QString> title,
                                std::optional<std::set<AssignmentStatus>> statuses, bool showsEmpty,
                                QWidget* parent = nullptr);
    const QString& adventureID() const { return m_adventureID; }
    const std::optional<QString>& title() const { return m_title; }
    const std::optional<std::set<AssignmentStatus>>& statuses() const { return m_statuses; }
    bool showsEmpty() const { return m_showsEmpty; }

    /// The assignments the section lists now, in board order.
    QList<AssignmentEntry> shownEntries() const;
    /// Whether the section shows anything at all.
    bool showsSomething() const { return m_shows; }
    /// The heading; null without a title or while nothing shows.
    SectionHeader* header() const { return m_header; }
    /// The header's "Auftrag anlegen"; null while nothing is listed.
    LinkButton* headerLink() const { return m_headerLink; }
    /// "Noch kein Auftrag." with its button; null unless it shows.
    QWidget* emptyState() const { return m_empty; }
    /// One row per listed assignment.
    QList<AdventureAssignmentRow*> rows() const { return m_rows; }

    /// Sets a fresh draft for a new assignment of this adventure.
    void startAssignment();

private:
    void refresh();

    ContentPlanFacesPointer m_model;
    QString m_adventureID;
    std::optional<QString> m_title;
    std::optional<std::set<AssignmentStatus>> m_statuses;
    bool m_showsEmpty;
    bool m_shows = false;
    QWidget* m_content = nullptr;
    SectionHeader* m_header = nullptr;
    LinkButton* m_headerLink = nullptr;
    QWidget* m_empty = nullptr;
    QList<AdventureAssignmentRow*> m_rows;
};

class AdoptIntoAssignmentMenu : public LinkButton {
    Q_OBJECT
public:
    /// The page's adopt action for the chosen assignment.
    using Adopt = std::function<QFuture<void>(QUuid)>;
    static constexpr int maximumCandidates = 15;

    AdoptIntoAssignmentMenu(const ContentPlanFaces& faces, kelvast::RelativePath path, Adopt adopt,
                            AssignmentDraft draft, QWidget* parent = nullptr);

    /// "Ausschnitt zu Auftrag hinzufügen" with a crop, else "Cover zu
    /// Auftrag hinzufügen" with a cover, else "Zu Auftrag hinzufügen".
    static QString face(const AssignmentDraft& draft);
    /// Fills `menu` with the candidates of this moment, the divider and
    /// "Neuer Auftrag damit …".
    void fill(QMenu& menu);

private:
    void open();

    ContentPlanFacesPointer m_model;
    kelvast::RelativePath m_path;
    Adopt m_adopt;
    AssignmentDraft m_draft;
};

} // namespace quorvel
