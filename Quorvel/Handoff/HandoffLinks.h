#pragma once

// The hand-off's model over the stores it reads, the Edits bridge and the
// toast it announces with; the central model builds it over its own
// services, which outlive it. It recognises the export folder's files itself
// and answers the assignment page's hand-off.

#include "Quorvel/Handoff/AssignmentHandoffModel.h"
#include "Quorvel/Handoff/HandoffModel.h"

#include <QObject>
#include <QString>

#include <functional>

namespace quorvel {

class HandoffLinks : public QObject, public HandoffModel, public AssignmentHandoffModel {
    Q_OBJECT
public:
    struct Links {
        const WorkflowStore& workflow;
        LibraryStore& library;
        AssignmentService& assignments;
        EditsBridge& editsBridge;
        /// Shows a toast that offers no undo.
        std::function<void(const QString& text, const QString& symbol)> showToast;
    };

    explicit HandoffLinks(Links links, QObject* parent = nullptr);

    const WorkflowStore& workflow() const override { return m_links.workflow; }
    LibraryStore& library() override { return m_links.library; }
    AssignmentService& assignments() override { return m_links.assignments; }
    bool libraryNeedsAccess() const override;
    EditsBridge& editsBridge() override { return m_links.editsBridge; }
    /// Matches the export folder's files to every assignment and tells in a
    /// toast how many it recognised; silent when none.
    void recognizeExports() override;

    QObject* assignmentHandoffObject() override { return this; }
    QStringList handoffFiles(const AssignmentEntry& entry) override;
    QFuture<QString> openMaterialInEditor(const AssignmentEntry& entry, const QList<MediaItem>& items) override;
    QFuture<QString> handOffToEdits(const QStringList& files, const QString& title,
                                    const std::optional<QString>& caption) override;
    void rereadLibrary() override;

private:
    Links m_links;
};

} // namespace quorvel
