#pragma once

// Assignment views that other pages embed.
//
// `AssignmentMessageLine`: the assignment service's latest status sentence
// as one line, cleared six seconds after it appeared (a newer sentence
// starts the six seconds again). Hidden while there is none.
//
// `AdventureAssignmentsSection`: the assignments tied to one adventure (by
// its folder), optionally only those in some statuses, as a titled block or
// as the bare list. For now each row is the assignment's title, which opens
// the assignment's page; a titled block without assignments shows only its
// heading, and only when `showsEmpty`.

#include "Quorvel/Assignments/AssignmentEntry.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>
#include <set>

namespace quorvel {

class AppModel;
class LinkButton;

class AssignmentMessageLine : public QLabel {
    Q_OBJECT
public:
    /// How long a sentence stays.
    static constexpr int showsMs = 6000;

    explicit AssignmentMessageLine(AppModel* model, QWidget* parent = nullptr);

private:
    void follow();

    QPointer<AppModel> m_model;
    QTimer m_clear;
};

class AdventureAssignmentsSection : public QWidget {
    Q_OBJECT
public:
    /// `statuses` absent: every status.
    AdventureAssignmentsSection(AppModel* model, QString adventureID, std::optional<QString> title,
                                std::optional<std::set<AssignmentStatus>> statuses, bool showsEmpty,
                                QWidget* parent = nullptr);
    const QString& adventureID() const { return m_adventureID; }
    const std::optional<QString>& title() const { return m_title; }
    const std::optional<std::set<AssignmentStatus>>& statuses() const { return m_statuses; }
    bool showsEmpty() const { return m_showsEmpty; }

    /// The assignments the section lists now, in board order.
    QList<AssignmentEntry> shownEntries() const;
    /// The heading; null without a title.
    QLabel* heading() const { return m_heading; }
    /// One row per listed assignment.
    QList<LinkButton*> rows() const { return m_rows; }

private:
    void refresh();

    QPointer<AppModel> m_model;
    QString m_adventureID;
    std::optional<QString> m_title;
    std::optional<std::set<AssignmentStatus>> m_statuses;
    bool m_showsEmpty;
    QLabel* m_heading = nullptr;
    QWidget* m_list = nullptr;
    QList<LinkButton*> m_rows;
};

} // namespace quorvel
