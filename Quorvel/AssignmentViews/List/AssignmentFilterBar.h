#pragma once

// The filter pills at the top of the assignments page. For every criterion
// that is set, one pill with its value whose menu changes or clears it; a
// "Filter" pill offering, in submenus, every criterion not set yet; and the
// link "Zurücksetzen". The bar owns nothing: the filter, the "mine" switch
// and the team project belong to the page, which hands them in with the
// board of its scope (`setState`) and takes every change back through the
// three request signals. The bar also applies a change to its own copy at
// once, so it reads the same before the page answers.
//
// What the menus offer (adventures, people and their counts) comes from the
// scope board; names come from the library, the team projects, the brands
// and the assignment service, and the bar redraws when any of them change.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "tasks/AssignmentBoard.h"
#include "tasks/AssignmentFilter.h"

#include <QToolButton>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

namespace quorvel {

class BrandsModel;
class ContentPlanModel;
class FlowLayout;
class LinkButton;

/// One pill of the bar: a flat painted button that pops up its menu. A
/// value pill shows a set criterion (tinted, with a chevron); the "Filter"
/// pill carries its symbol on paper.
class FilterPill : public QToolButton {
    Q_OBJECT
public:
    enum class Kind { value, filter };
    static constexpr int height = 26;

    FilterPill(Kind kind, const QString& text, QWidget* parent = nullptr);
    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    QString m_text;
};

class AssignmentFilterBar : public QWidget {
    Q_OBJECT
public:
    /// The brands come from `faces`.
    AssignmentFilterBar(const ContentPlanFaces& faces, QWidget* parent = nullptr);

    /// The page's three values and the board of its scope, before filtering.
    void setState(const kelvast::tasks::AssignmentFilter& filter, bool mine, const std::optional<QUuid>& project,
                  const kelvast::tasks::AssignmentBoard& scopeBoard);
    const kelvast::tasks::AssignmentFilter& filter() const { return m_filter; }
    bool mine() const { return m_mine; }
    const std::optional<QUuid>& project() const { return m_project; }
    const kelvast::tasks::AssignmentBoard& scopeBoard() const { return m_board; }

    /// How the bar names an address: "Du" where it is the user's own in a
    /// scope (the personal one first, then the team projects in connection
    /// order), else the first display name a project's members give it,
    /// else the address itself.
    QString personLabel(const QString& address) const;

    /// The pills shown, in order, the "Filter" pill last.
    QList<FilterPill*> pills() const { return m_pills; }
    FilterPill* filterPill() const { return m_filterPill; }
    /// The reset link; hidden while nothing is set.
    LinkButton* resetLink() const { return m_reset; }
    /// Clears the filter (the search too), then "mine", then the project.
    void reset();

signals:
    void filterRequested(const kelvast::tasks::AssignmentFilter& filter);
    void mineRequested(bool mine);
    void projectRequested(const std::optional<QUuid>& project);

private:
    void rebuild();
    /// The entries of one criterion, shared by its submenu of "Filter" and,
    /// after the clearing entry, its value pill.
    void addProjectEntries(QMenu& menu);
    void addAdventureEntries(QMenu& menu);
    void addPersonEntries(QMenu& menu);
    void addWorkEntries(QMenu& menu);
    void addBrandEntries(QMenu& menu);
    void addPlatformEntries(QMenu& menu);
    void addFormatEntries(QMenu& menu);
    void addStatusEntries(QMenu& menu);
    FilterPill* addValuePill(const QString& text, const QString& clearing, const std::function<void()>& clear,
                             void (AssignmentFilterBar::*entries)(QMenu&));

    void setFilter(const kelvast::tasks::AssignmentFilter& filter);
    void setMine(bool mine);
    void setProject(const std::optional<QUuid>& project);
    /// The filter with one change made.
    template <typename Change> void change(Change&& change)
    {
        kelvast::tasks::AssignmentFilter changed = m_filter;
        change(changed);
        setFilter(changed);
    }

    QString adventureText(const QString& id) const;

    ContentPlanFacesPointer m_model;
    BrandsModel* m_brands;
    kelvast::tasks::AssignmentFilter m_filter;
    bool m_mine = false;
    std::optional<QUuid> m_project;
    kelvast::tasks::AssignmentBoard m_board;

    FlowLayout* m_flow = nullptr;
    QList<FilterPill*> m_pills;
    FilterPill* m_filterPill = nullptr;
    LinkButton* m_reset = nullptr;
};

} // namespace quorvel
