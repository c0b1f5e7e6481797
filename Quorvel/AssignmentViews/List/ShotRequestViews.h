#pragma once

// The open shot wishes below the assignments ("Für den nächsten Drehtag")
// and one wish in one line: its place, who asked (in a team), how many new
// recordings of its adventure could fulfil it, and its one action, fulfil
// or open again. Both only read; every change goes through the assignment
// service, and the rows follow when it publishes the changed wish.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include "tasks/AssignmentBoard.h"
#include "tasks/ShotRequest.h"

#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class CampaignSectionHeader;
class LinkButton;

class ShotRequestRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumRowHeight = 40;

    ShotRequestRow(const ContentPlanFaces& faces, const kelvast::tasks::ShotRequest& request,
                   const kelvast::tasks::AssignmentBoard& board, QWidget* parent = nullptr);

    const kelvast::tasks::ShotRequest& request() const { return m_request; }
    /// The recordings that may fulfil an open wish; none for a fulfilled one.
    const QList<kelvast::RelativePath>& suggestions() const { return m_suggestions; }
    /// Place, who asked (team scopes only) and the new recordings, joined by
    /// " · "; empty when there is none of them.
    QString subtitle() const { return m_subtitle; }
    /// "checkmark.circle.fill" for a fulfilled wish, else "camera".
    QString symbol() const;
    LinkButton* action() const { return m_action; }

    /// The subtitle of a wish in its scope with its suggestions.
    static QString subtitleFor(const AssignmentReadingsModel& assignments, const kelvast::tasks::ShotRequest& request,
                               const AssignmentScope& scope, qsizetype suggestions);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void act();

    ContentPlanFaces m_faces;
    kelvast::tasks::ShotRequest m_request;
    QList<kelvast::RelativePath> m_suggestions;
    QString m_subtitle;
    LinkButton* m_action = nullptr;
};

/// The open wishes of the page's board; draws nothing while there is none.
class OpenShotRequests : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumWidth = 960;

    explicit OpenShotRequests(const ContentPlanFaces& faces, QWidget* parent = nullptr);
    const kelvast::tasks::AssignmentBoard& board() const { return m_board; }
    void setBoard(const kelvast::tasks::AssignmentBoard& board);
    CampaignSectionHeader* header() const { return m_header; }
    QList<ShotRequestRow*> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    ContentPlanFaces m_faces;
    kelvast::tasks::AssignmentBoard m_board;
    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QWidget* m_rowsBox = nullptr;
    CampaignSectionHeader* m_header = nullptr;
    QList<ShotRequestRow*> m_rows;
};

} // namespace quorvel
