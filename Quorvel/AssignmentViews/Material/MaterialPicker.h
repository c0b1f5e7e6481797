#pragma once

// The sheet in which recordings of the library are chosen (`MaterialSheet`),
// and the one that adds them to the material of an existing assignment: the material browser over the adventures, with
// the assignment's material shown as already there, and a confirm button that counts the chosen files. Only references
// are stored; the files stay where they lie.
//
// Confirm closes the sheet at once; the adding goes on in a task on the
// application model, which outlives the sheet: first the material, then,
// only when the assignment had no adventure, the adventure shown in the
// browser as one undoable change.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "core/RelativePath.h"

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class QLabel;

namespace quorvel {

class LinkButton;
class MaterialBrowser;
class PrimaryButton;

/// The sheet both material choosers are written in: the title and its
/// detail line, the material browser, "Abbrechen" (also Escape) and the
/// confirm button that counts the chosen files (also Return, while
/// something is chosen). What confirm does is the subclass's.
class MaterialSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 860;
    static constexpr int sheetHeight = 620;
    static constexpr int browserHeight = 440;

    MaterialBrowser* browser() const { return m_browser; }
    QLabel* titleLabel() const { return m_title; }
    LinkButton* cancelButton() const { return m_cancel; }
    PrimaryButton* confirmButton() const { return m_confirm; }
    /// Does what the sheet is for and closes it; nothing while nothing is
    /// chosen.
    virtual void confirm() = 0;

protected:
    /// `existing`: the paths shown as already there.
    MaterialSheet(const ContentPlanFaces& faces, const QString& title, const QString& detail, QSet<QString> existing,
                  QWidget* parent = nullptr);
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshConfirm();

    QLabel* m_title = nullptr;
    MaterialBrowser* m_browser = nullptr;
    LinkButton* m_cancel = nullptr;
    PrimaryButton* m_confirm = nullptr;
};

class MaterialPicker : public MaterialSheet {
    Q_OBJECT
public:
    /// For the assignment as it is now; the browser opens on its adventure.
    MaterialPicker(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);

    const AssignmentEntry& entry() const { return m_entry; }
    /// The task of the last confirm (finished before any).
    const QFuture<void>& confirmed() const { return m_task; }

    /// The chosen paths that are valid library paths, in the order of the
    /// browser's recordings.
    QList<kelvast::RelativePath> chosenPaths() const;
    /// Starts the adding and closes the sheet; nothing while nothing is chosen.
    void confirm() override;

    /// The adding itself, on `model` as its context: the paths to the
    /// assignment's material, then, when `entry` had no adventure and
    /// `adventure` is set, the adventure ("<Abenteuer> ändern", undoable).
    /// Failures are the assignment service's status line.
    static QFuture<void> add(const ContentPlanFaces& faces, AssignmentEntry entry, QList<kelvast::RelativePath> paths,
                             std::optional<QString> adventure);

private:
    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    QFuture<void> m_task;
};

} // namespace quorvel
