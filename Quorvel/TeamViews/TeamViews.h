#pragma once

// How team work shows where the user plans assignments: a member's avatar,
// the head of one team project (its place, its people, "Mitglied
// hinzufügen …"), the project's team posts that no assignment carries, the
// team posts assigned to the user across all projects, and the step button
// of the team post sheet.
//
// The views read the team service and the assignment service through the
// model and rebuild their lists when those signal a change, never while
// painting. A row's click and "Mitglied hinzufügen …" ask the team service
// for the sheet, which the window's sheet table shows.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "team/TeamConnection.h"
#include "team/TeamPost.h"
#include "team/TeamProject.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class SecondaryButton;
class ButtonChrome;
class SymbolGlyph;
class TeamService;

namespace TeamViewColours {
QColor ink();
QColor secondary();
QColor card();
QColor warning();
QColor fresh();
QColor avatarGround();
QColor avatarEmpty();
} // namespace TeamViewColours

/// A member's initials in a circle: "–" without a member. The tooltip and
/// the accessible name are the member's name, else the "niemand" texts.
class MemberAvatar : public QWidget {
    Q_OBJECT
public:
    MemberAvatar(const std::optional<kelvast::team::TeamMember>& member, double size, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    double diameter() const { return m_size; }
    /// A ring of `width` in `colour` drawn inside the edge (the strip's).
    void setRing(const QColor& colour, double width);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hasMember;
    double m_size;
    QString m_text;
    QColor m_ring;
    double m_ringWidth = 0;
};

/// The action button of the team post sheet: the primary style for the step
/// that moves the post on, the secondary one otherwise.
namespace StepButton {
ButtonChrome* make(const QString& title, bool isNext, std::function<void()> action, QWidget* parent = nullptr);
}

/// The pure rules behind the sections, shared with their benchmark.
namespace TeamPostLists {
/// The team post ids that any assignment carries (every scope, archived
/// ones included).
QSet<QUuid> carried(const QList<AssignmentEntry>& entries);
/// The project's posts that no assignment carries and that are not yet
/// published, in their stored order.
QList<kelvast::team::TeamPost> projectPosts(const QList<kelvast::team::TeamPost>& posts, const QSet<QUuid>& carried);
/// The posts of `posts` newly assigned to `me` since `seen`.
QSet<QUuid> fresh(const QList<kelvast::team::TeamPost>& posts, const std::optional<QString>& me, const QDateTime& seen);
} // namespace TeamPostLists

/// The head of one team project. Each time it is shown and whenever the
/// connection changes it marks the project as seen, then refreshes it; a
/// refresh that ends after the strip was hidden or switched to another
/// connection changes nothing.
class ProjectStrip : public QWidget {
    Q_OBJECT
public:
    /// The most avatars shown.
    static constexpr int shownAvatars = 6;

    ProjectStrip(const ContentPlanFaces& faces, const kelvast::team::TeamConnection& connection,
                 QWidget* parent = nullptr);

    const kelvast::team::TeamConnection& connection() const { return m_connection; }
    void setConnection(const kelvast::team::TeamConnection& connection);

    SymbolGlyph* icon() const { return m_icon; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* placeLabel() const { return m_place; }
    const QList<MemberAvatar*>& avatars() const { return m_avatars; }
    SecondaryButton* addButton() const { return m_add; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void look();
    void follow();

    ContentPlanFacesPointer m_model;
    kelvast::team::TeamConnection m_connection;
    SymbolGlyph* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_place = nullptr;
    QWidget* m_people = nullptr;
    QList<MemberAvatar*> m_avatars;
    SecondaryButton* m_add = nullptr;
    /// Counts appearances and connection changes: a refresh that ends in
    /// another generation is not this strip's any more.
    int m_generation = 0;
};

/// "Team-Posts ohne Auftrag" of one project; absent while it has none.
class ProjectPostsSection : public QWidget {
    Q_OBJECT
public:
    ProjectPostsSection(const ContentPlanFaces& faces, const kelvast::team::TeamConnection& connection,
                        QWidget* parent = nullptr);
    const QList<kelvast::team::TeamPost>& shown() const { return m_shown; }
    const QList<QWidget*>& rows() const { return m_rows; }

private:
    void follow();

    ContentPlanFacesPointer m_model;
    kelvast::team::TeamConnection m_connection;
    QVBoxLayout* m_column = nullptr;
    QList<kelvast::team::TeamPost> m_shown;
    QList<QWidget*> m_rows;
};

/// "Team-Posts für dich" across all projects; absent while it has none.
class MyTeamPostsSection : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit MyTeamPostsSection(const ContentPlanFaces& faces, QWidget* parent = nullptr, Clock now = {});

    using Pair = std::pair<kelvast::team::TeamConnection, kelvast::team::TeamPost>;
    const QList<Pair>& shown() const { return m_shown; }
    const QList<QWidget*>& cards() const { return m_cards; }
    /// The post ids marked "neu".
    const QSet<QUuid>& marked() const { return m_fresh; }

private:
    void follow();

    ContentPlanFacesPointer m_model;
    Clock m_now;
    QVBoxLayout* m_column = nullptr;
    QList<Pair> m_shown;
    QSet<QUuid> m_fresh;
    QList<QWidget*> m_cards;
};

} // namespace quorvel
