/*
 * Runs the undo steps with one of the model's flags raised and tells the user what was undone or
 * repeated. The stack calls undo() or redo(), which raise the flag and enter the step's own code;
 * a SwapCommand swaps its image and shows the toast while the flag is still up.
 */
#include "Quorvel/AppModel/ModelCommand.h"

#include "Quorvel/AppModel/AppModel.h"

#include <QThread>

#include <utility>

namespace quorvel {

namespace detail_modelcommand {

/// Sets one of the model's flags for the length of a step.
class FlagScope {
public:
    FlagScope(AppModel* model, bool AppModel::*flag) : m_model(model), m_flag(flag)
    {
        // Keeps the earlier value, so a nested scope does not lower the flag too soon.
        if (m_model)
            m_before = std::exchange(m_model->*m_flag, true);
    }
    ~FlagScope()
    {
        if (m_model)
            m_model->*m_flag = m_before;
    }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    QPointer<AppModel> m_model;
    bool AppModel::*m_flag;
    bool m_before = false;
};

} // namespace detail_modelcommand

ModelCommand::ModelCommand(AppModel& model, const QString& actionName) : m_model(&model)
{
    setText(actionName);
}

void ModelCommand::undo()
{
    Q_ASSERT(!m_model || QThread::currentThread() == m_model->thread());
    const detail_modelcommand::FlagScope scope(m_model, &AppModel::m_undoing);
    revert();
}

void ModelCommand::redo()
{
    if (!std::exchange(m_pushed, true))
        return;
    Q_ASSERT(!m_model || QThread::currentThread() == m_model->thread());
    const detail_modelcommand::FlagScope scope(m_model, &AppModel::m_redoing);
    reapply();
}

void SwapCommand::swapAndTell()
{
    if (!m_model)
        return;
    swap(*m_model);
    // Tested again because swap() runs the step's own code, after which the weak pointer may be
    // null.
    if (m_model)
        tell(*m_model);
}

void SwapCommand::tell(AppModel& model)
{
    model.showUndoFeedback(text());
}

void AppModel::showUndoFeedback(const QString& actionName)
{
    // Reads the flag, so it has to run inside undo(). Without an undo stack it says "Widerrufen"
    // either way.
    if (!m_undoManager || m_undoing)
        showToast(QStringLiteral("Widerrufen: ") + actionName, QStringLiteral("arrow.uturn.backward"), false);
    else
        showToast(QStringLiteral("Wiederholt: ") + actionName, QStringLiteral("arrow.uturn.forward"), false);
}

bool AppModel::registerUndo(std::unique_ptr<QUndoCommand> command)
{
    if (!m_undoManager || !command)
        return false;
    // The stack takes ownership here; on the false path the command is destroyed instead.
    m_undoManager->push(command.release());
    return true;
}

} // namespace quorvel
