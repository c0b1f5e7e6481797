#pragma once

// What the assignment views show of an assignment, read over the
// assignment service, the library and the window's selection; the central
// model builds it over its own services, which outlive it. Bound to the GUI
// thread.

#include "Quorvel/Assignments/AssignmentDisplayModel.h"

#include <QObject>

namespace quorvel {

class AssignmentService;
class LibraryStore;
class WindowState;

class AssignmentDisplay : public QObject, public AssignmentDisplayModel {
    Q_OBJECT
public:
    /// What it reads; each outlives it.
    struct Sources {
        const AssignmentService& assignments;
        const LibraryStore& library;
        /// For the selection the sidebar shows.
        const WindowState& window;
    };

    explicit AssignmentDisplay(Sources sources, QObject* parent = nullptr);

    QObject* assignmentDisplayObject() override { return this; }
    std::optional<QString> coverURL(const kelvast::tasks::Assignment& assignment) const override;
    QString adventureTitle(const QString& adventureID) const override;
    QString personName(const std::optional<QString>& address) const override;
    QList<MediaItem> materialItems(const AssignmentEntry& entry) const override;
    std::optional<kelvast::tasks::AssignmentDocument::NextAction>
    nextAction(const AssignmentEntry& entry) const override;
    kelvast::tasks::AssignmentDocument::NextActionFacts nextActionFacts(const AssignmentEntry& entry) const override;
    std::optional<QString> adventureID(const QList<kelvast::RelativePath>& paths) const override;
    std::optional<QString> currentAdventurePath() const override;

private:
    Sources m_sources;
};

} // namespace quorvel
