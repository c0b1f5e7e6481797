#pragma once

// The head of an assignment's page: the breadcrumb ("Aufträge", the live
// campaign project, the format and, in a team, the team's name), the title
// the user renames in place, the control for the next step, and below them
// the note the step reported, with the quiet library access button while
// the library folder needs a grant.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/Components/LibraryAccessButton.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class Breadcrumb;
class NextStepButton;

/// The title field: grows downwards with its text, and Return commits
/// instead of starting a new line.
class AssignmentTitleField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr double size = 30;
    static constexpr double kerning = -0.8;

    explicit AssignmentTitleField(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void returnPressed();
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
    int m_height = 0;
};

class AssignmentHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr int titleSpacing = 24;
    static constexpr int noteSpacing = 10;

    AssignmentHeader(const ContentPlanFaces& faces, AssignmentEntry entry, std::function<void()> addMaterial,
                     QWidget* parent = nullptr);
    /// Takes the assignment as it is now: the breadcrumb, and the title
    /// while the field has no focus.
    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }

    /// Commits the edited title: trimmed of white space and line breaks; an
    /// empty text puts the stored title back; an unchanged one writes
    /// nothing; otherwise "Titel ändern". The field keeps the text as typed.
    void commitTitle();

    AssignmentTitleField* titleField() const { return m_title; }
    NextStepButton* nextStep() const { return m_next; }
    Breadcrumb* breadcrumb() const { return m_crumbs; }
    /// The links and the current part of the breadcrumb as shown.
    QStringList breadcrumbTitles() const;
    /// The note the next step reported; none before the first report and
    /// after a grant.
    const std::optional<QString>& note() const { return m_note; }
    QLabel* noteLabel() const { return m_noteLabel; }
    /// Only while a note is shown and the library needs a grant.
    LibraryAccessButton* accessButton() const { return m_access; }
    /// Where the access button asks for the library folder's grant.
    void setLibraryAccess(LibraryAccessButton::Source source);

private:
    void refreshCrumbs();
    void refreshNote();
    void setNote(const std::optional<QString>& note);

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    QVBoxLayout* m_column;
    Breadcrumb* m_crumbs = nullptr;
    QStringList m_crumbTitles;
    std::optional<QUuid> m_crumbProject;
    AssignmentTitleField* m_title;
    NextStepButton* m_next;
    QWidget* m_noteRow;
    QLabel* m_noteLabel;
    LibraryAccessButton* m_access = nullptr;
    LibraryAccessButton::Source m_libraryAccess;
    std::optional<QString> m_note;
};

} // namespace quorvel
