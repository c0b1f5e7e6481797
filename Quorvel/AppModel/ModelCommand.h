#pragma once

// The base of the model's undo steps on the window's `QUndoStack`. A step is
// pushed after its change is made, so the push's own redo() does nothing.
// Every later undo() and redo() runs with the model's undoing or redoing
// flag set, which the actions read that must not register a second step
// while a step runs. A step reaches the model through a weak pointer and
// carries the values it puts back, never references into live data.

#include <QPointer>
#include <QString>
#include <QUndoCommand>

namespace quorvel {

class AppModel;

class ModelCommand : public QUndoCommand {
public:
    /// `actionName` is the German name the Edit menu and the feedback show.
    ModelCommand(AppModel& model, const QString& actionName);

    void undo() final;
    void redo() final;

protected:
    /// Puts the state before the change back.
    virtual void revert() = 0;
    /// Makes the change again.
    virtual void reapply() = 0;

    QPointer<AppModel> m_model;

private:
    bool m_pushed = false;
};

/// A step that holds one image and swaps it in: undo puts the before-image
/// back and keeps what it replaced, redo puts that back in turn, so redo is
/// never code of its own. Each swap ends with the undo feedback.
class SwapCommand : public ModelCommand {
public:
    using ModelCommand::ModelCommand;

protected:
    /// Applies the held image and keeps its inverse in its place.
    virtual void swap(AppModel& model) = 0;
    /// The confirmation after a swap: the undo feedback with the action name.
    virtual void tell(AppModel& model);
    void revert() final { swapAndTell(); }
    void reapply() final { swapAndTell(); }

private:
    void swapAndTell();
};

} // namespace quorvel
