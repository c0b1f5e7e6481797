#pragma once

// The undo step of a change that carries its own inverse: each undo or
// redo writes the change it holds (through the service that owns the
// record) and keeps the other for the next turn, after the undo feedback.
// The write is started, not awaited: its outcome is the subclass's to report.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/ModelCommand.h"

#include <QUuid>

#include <utility>

namespace quorvel {

template <typename Change> class ChangeStep : public ModelCommand {
public:
    ChangeStep(AppModel& model, const QString& actionName, QUuid id, Change apply, Change revert)
        : ModelCommand(model, actionName), m_id(id), m_apply(std::move(apply)), m_revert(std::move(revert))
    {}

protected:
    /// Starts writing `change` to the record with the id.
    virtual void write(AppModel& model, const QUuid& id, const Change& change) = 0;
    void revert() final { flip(); }
    void reapply() final { flip(); }

private:
    void flip()
    {
        const Change now = m_revert;
        std::swap(m_apply, m_revert);
        if (!m_model)
            return;
        m_model->showUndoFeedback(text());
        write(*m_model, m_id, now);
    }

    QUuid m_id;
    Change m_apply;
    Change m_revert;
};

} // namespace quorvel
