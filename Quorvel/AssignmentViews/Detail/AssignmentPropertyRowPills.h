#pragma once

// The self-contained pills of the property row: status, platform, campaign
// project, adventure, assignee and client. Each reads the assignment and the
// model when it is refreshed; each choice starts one undoable change.

#include "Quorvel/AssignmentViews/Detail/AssignmentPropertyRow.h"

#include "team/TeamProject.h"

#include <QAbstractButton>
#include <QLineEdit>

class QLabel;

namespace quorvel {

class MemberAvatar;
class SuggestionChips;

/// "Stand": the status in the profile's words, a green dot (grey once
/// posted); the status rows in a menu.
class StatusPropertyPill : public AssignmentPill {
    Q_OBJECT
public:
    StatusPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);
    static PillFace faceOf(const kelvast::tasks::Assignment& assignment, const kelvast::ModeProfile& profile);

protected:
    PillFace makeFace() const override { return faceOf(entry().assignment, profile()); }
};

/// "Plattform": the platform with the aspect and time limit of the format;
/// the fitting platforms first, then the others by family, then "Ohne".
class PlatformPropertyPill : public AssignmentPill {
    Q_OBJECT
public:
    PlatformPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);
    static PillFace faceOf(const kelvast::tasks::Assignment& assignment);
    static QString value(const kelvast::tasks::Assignment& assignment);

protected:
    PillFace makeFace() const override { return faceOf(entry().assignment); }

private:
    void fill(QMenu& menu);
};

/// "Projekt": the project's path; the outline of the campaign projects.
class ProjectPropertyPill : public AssignmentPill {
    Q_OBJECT
public:
    ProjectPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);
    /// Three spaces per level, then the name.
    static QString outlineTitle(const QString& name, int depth);

protected:
    PillFace makeFace() const override;

private:
    void fill(QMenu& menu);
};

/// The profile's word for an adventure: its title (else its stored folder);
/// the adventures in the sidebar's order.
class AdventurePropertyPill : public AssignmentPill {
    Q_OBJECT
public:
    AdventurePropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);

protected:
    PillFace makeFace() const override;

private:
    void fill(QMenu& menu);
};

/// One member in the person popover: avatar, name and, for the assignee, a
/// check mark on a tinted ground.
class MemberChoiceRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int rowWidth = 240;
    MemberChoiceRow(const kelvast::team::TeamMember& member, bool isCurrent, QWidget* parent = nullptr);
    const kelvast::team::TeamMember& member() const { return m_member; }
    bool isCurrent() const { return m_current; }
    QLabel* nameLabel() const { return m_name; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kelvast::team::TeamMember m_member;
    bool m_current;
    QLabel* m_name;
};

/// "Wer": the assignee's name; the scope's members in a popover.
class PersonPropertyPill : public AssignmentPill {
    Q_OBJECT
public:
    PersonPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);
    /// The rows of the open popover.
    QList<MemberChoiceRow*> memberRows() const;
    /// "Ohne" of the open popover; null when it offers none.
    QAbstractButton* noneButton() const;

protected:
    PillFace makeFace() const override;

private:
    QWidget* build(QWidget* parent, std::function<void()> close);
};

/// "Kunde": the client's name; a field and the known names in a popover.
class ClientPropertyPill : public AssignmentPill {
    Q_OBJECT
public:
    static constexpr int shownSuggestions = 6;
    ClientPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);
    static PillFace faceOf(const kelvast::tasks::Assignment& assignment);
    /// The field of the open popover, else null.
    QLineEdit* field() const { return m_field; }
    /// The suggestions of the open popover, else null.
    SuggestionChips* chips() const { return m_chips; }

protected:
    PillFace makeFace() const override { return faceOf(entry().assignment); }

private:
    QWidget* build(QWidget* parent, std::function<void()> close);
    QPointer<QLineEdit> m_field;
    QPointer<SuggestionChips> m_chips;
};

} // namespace quorvel
