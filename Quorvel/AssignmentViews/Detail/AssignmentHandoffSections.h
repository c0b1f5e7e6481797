#pragma once

// The hand-off and publishing sections of an assignment's page.
//
// "Übergeben" tells where the assignment stands between material and
// finished file, offers the export folder where none is chosen, shows the
// last answer of a hand-off started here, the finished versions in the
// export folder, a team's finished files and the checklist; its accessory
// opens the material in the editing program unless the page's next step
// already offers that.
//
// "Posten" ("Abgeben" where the usage mode shows clients) holds the last
// answer of planning in Edits, the post date, the caption with its copy
// button, the posted mark and the share link into a team project; its
// accessory plans the post in Edits unless the next step offers that.

#include "Quorvel/AssignmentViews/Detail/DetailGroup.h"
#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel {

class AssignmentExportsLine;
class ClampedText;
class FinishedFilesRow;
class LinkButton;
class OpenInEditorButton;
class OpenInEditsButton;
class PostDateRow;
class StepsList;
class TeamShareLink;

class HandoffSection : public DetailGroup {
    Q_OBJECT
public:
    HandoffSection(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);
    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }
    /// The last answer of a hand-off started here; none at first, then only
    /// ever replaced.
    const std::optional<QString>& message() const { return m_message; }

    /// The accessory; null while the next step is the editor hand-off.
    OpenInEditorButton* editorButton() const { return m_editor; }
    QLabel* statusLabel() const { return m_status; }
    /// "Export-Ordner wählen …"; shown by the choose-folder rule.
    LinkButton* exportFolderButton() const { return m_chooseFolder; }
    /// The line that shows `message`; hidden before the first answer.
    QLabel* messageLine() const { return m_messageLine; }
    AssignmentExportsLine* exportsLine() const { return m_exports; }
    /// A team's finished files; null for a personal assignment.
    FinishedFilesRow* finishedFiles() const { return m_finished; }
    StepsList* steps() const { return m_steps; }

private:
    void refresh();
    void setMessage(const QString& message);

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    std::optional<QString> m_message;
    OpenInEditorButton* m_editor = nullptr;
    QLabel* m_status = nullptr;
    LinkButton* m_chooseFolder = nullptr;
    QLabel* m_messageLine = nullptr;
    AssignmentExportsLine* m_exports = nullptr;
    FinishedFilesRow* m_finished = nullptr;
    StepsList* m_steps = nullptr;
};

class PublishSection : public DetailGroup {
    Q_OBJECT
public:
    /// `showCaption` asks the page to open the caption page in its document.
    PublishSection(const ContentPlanFaces& faces, AssignmentEntry entry, std::function<void()> showCaption,
                   QWidget* parent = nullptr);
    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }
    const std::function<void()>& showCaption() const { return m_showCaption; }
    /// The last answer of planning in Edits; none at first.
    const std::optional<QString>& message() const { return m_message; }
    /// The caption was copied and has not changed since.
    bool isCopied() const { return m_copied; }

    /// "Kopieren": the whole caption onto the clipboard as plain text.
    void copyCaption();

    /// The accessory; null while the next step is planning in Edits.
    OpenInEditsButton* editsButton() const { return m_edits; }
    QLabel* messageLine() const { return m_messageLine; }
    PostDateRow* postDate() const { return m_postDate; }
    ClampedText* captionPreview() const { return m_preview; }
    LinkButton* captionButton() const { return m_captionButton; }
    /// "Kopieren" / "Kopiert"; hidden for an empty caption.
    LinkButton* copyButton() const { return m_copy; }
    /// "Gepostet …"; shown for a posted assignment with its time.
    QWidget* postedMark() const { return m_posted; }
    QLabel* postedLabel() const { return m_postedText; }
    TeamShareLink* teamLink() const { return m_teamLink; }

private:
    void refresh();
    void refreshTitle();
    void refreshCopy();
    void setMessage(const QString& message);

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    std::function<void()> m_showCaption;
    std::optional<QString> m_message;
    bool m_copied = false;
    OpenInEditsButton* m_edits = nullptr;
    QLabel* m_messageLine = nullptr;
    PostDateRow* m_postDate = nullptr;
    ClampedText* m_preview = nullptr;
    LinkButton* m_captionButton = nullptr;
    LinkButton* m_copy = nullptr;
    QWidget* m_posted = nullptr;
    QLabel* m_postedText = nullptr;
    TeamShareLink* m_teamLink = nullptr;
};

} // namespace quorvel
