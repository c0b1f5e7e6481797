#pragma once

// The hand-off and publishing sections of an assignment's page. For now the
// hand-off section "Übergeben" holds the assignment's finished files, the
// answer of its last editor hand-off, the team line and the button that
// plans the post in Edits, with the editor button as its accessory unless
// the page's next step already offers it; the publishing section keeps what
// it is given and shows nothing yet.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/AssignmentViews/DetailGroup.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel {

class AppModel;
class FinishedFilesRow;
class OpenInEditorButton;
class OpenInEditsButton;
class TeamShareLink;

class HandoffSection : public DetailGroup {
    Q_OBJECT
public:
    HandoffSection(AppModel* model, AssignmentEntry entry, QWidget* parent = nullptr);
    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }
    /// The answer of the last hand-off started here; none at first.
    const std::optional<QString>& message() const { return m_message; }

    /// The accessory; null while the next step is the editor hand-off.
    OpenInEditorButton* editorButton() const { return m_editor; }
    /// The line that shows `message`; hidden before the first answer.
    QLabel* messageLine() const { return m_messageLine; }
    FinishedFilesRow* finishedFiles() const { return m_finished; }
    TeamShareLink* teamLink() const { return m_teamLink; }
    /// "In Edits planen …"; its answer becomes a toast.
    OpenInEditsButton* editsButton() const { return m_edits; }

private:
    void refresh();
    void setMessage(const QString& message);

    QPointer<AppModel> m_model;
    AssignmentEntry m_entry;
    std::optional<QString> m_message;
    OpenInEditorButton* m_editor = nullptr;
    QLabel* m_messageLine = nullptr;
    FinishedFilesRow* m_finished = nullptr;
    TeamShareLink* m_teamLink = nullptr;
    OpenInEditsButton* m_edits = nullptr;
};

class PublishSection : public QWidget {
    Q_OBJECT
public:
    /// `showCaption` asks the page to open the caption page in its document.
    PublishSection(AppModel* model, AssignmentEntry entry, std::function<void()> showCaption,
                   QWidget* parent = nullptr);
    void setEntry(const AssignmentEntry& entry) { m_entry = entry; }
    const AssignmentEntry& entry() const { return m_entry; }
    const std::function<void()>& showCaption() const { return m_showCaption; }
    const std::optional<QString>& message() const { return m_message; }
    bool isCopied() const { return m_copied; }

private:
    QPointer<AppModel> m_model;
    AssignmentEntry m_entry;
    std::function<void()> m_showCaption;
    std::optional<QString> m_message;
    bool m_copied = false;
};

} // namespace quorvel
