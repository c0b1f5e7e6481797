#pragma once

// The Markdown pages of one assignment on its detail page: one tab per page
// (the briefing, the assignment's own pages, the caption), the menu that adds
// a page of a standard kind or one with a name of the user's own, and the
// current page read as blocks, ticked in place or edited as plain Markdown.
//
// The view stores nothing: it shows the entry its page hands in, and every
// change (a text, a new page, a removed page) is one undoable change of the
// assignment through the application model. Typing is saved after a pause,
// and at once when the user switches the page or the assignment, or the
// view goes away, always into the assignment and page it was typed for.
// Work it starts runs on with the model as its context and reaches the view
// afterwards only while it still exists.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/Components/MarkdownPageView.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/PaintedAccessibility.h"

#include "tasks/AssignmentPage.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QToolButton>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QVariantAnimation;
class QVBoxLayout;

namespace quorvel {

class LinkButton;
class Popover;
class PrimaryButton;

/// The tabs of the pages, painted in one row: each tab its title, a
/// "done/total" badge or a dot, and the 2-high line under the current one,
/// which slides to a tab chosen by a request. Read by assistive technologies
/// as one page tab per page, "Seite " and the title, the current one selected.
class PageTabRow : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    struct Tab {
        QUuid id;
        QString title;
        /// "done/total" when the page holds checklist items, else empty.
        QString badge;
        /// Every checklist item is ticked.
        bool allDone = false;
        /// The empty page's dot (never on the current tab).
        bool dot = false;
        bool current = false;
        /// An added page, which its context menu removes.
        bool removable = false;

        bool operator==(const Tab&) const = default;
    };
    static constexpr double tabHeight = 38;
    static constexpr double tabSpacing = 18;

    explicit PageTabRow(QWidget* parent = nullptr);
    const QList<Tab>& tabs() const { return m_tabs; }
    /// Shows the tabs; the line jumps to the current one, or slides there
    /// with the design system's quick spring when `animated`.
    void setTabs(const QList<Tab>& tabs, bool animated);
    QRectF tabRect(qsizetype index) const;
    /// Where the line under the current tab stands now.
    QRectF underline() const { return m_underline; }
    /// The badge's colour: ink once every item is ticked, else secondary.
    static QColor badgeColour(const Tab& tab);
    /// "Seite „…“ entfernen" for an added page; none for the built-in ones.
    std::unique_ptr<QMenu> makeContextMenu(qsizetype index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QList<PaintedElement> accessibleElements() const override;
    void pressAccessibleElement(qsizetype index) override;
    QAccessible::Role accessibleRole() const override { return QAccessible::PageTabList; }

signals:
    void chosen(const QUuid& id);
    void removeRequested(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    qsizetype tabAt(const QPointF& point) const;
    QRectF currentLine() const;
    void layoutTabs();

    QList<Tab> m_tabs;
    QList<QRectF> m_rects;
    QRectF m_underline;
    QVariantAnimation* m_slide = nullptr;
};

/// The add menu's button: the symbol "plus" and "Seite" in the accent
/// colour, opening its menu at once, without an indicator.
class AddPageButton : public QToolButton {
    Q_OBJECT
public:
    explicit AddPageButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class AssignmentDocumentView : public QWidget {
    Q_OBJECT
public:
    using PageKind = kelvast::tasks::PageKind;
    using AssignmentPage = kelvast::tasks::AssignmentPage;

    static constexpr int saveDelayMs = 800;
    static constexpr double editorMinHeight = 200;
    static constexpr int nameFieldWidth = 240;

    AssignmentDocumentView(const ContentPlanFaces& faces, const AssignmentEntry& entry, QWidget* parent = nullptr,
                           int saveDelay = saveDelayMs);
    ~AssignmentDocumentView() override;

    /// The page's entry as it is now; another assignment shows its first page,
    /// not in the editor, after saving typing not yet saved.
    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }
    /// The detail page's request to show the page of a kind. Served when the
    /// value changes while the view is shown and the assignment has such a
    /// page: that page is chosen and `requestServed` tells the page to clear
    /// its value. A request for a kind without a page stays as it is.
    void setRequestedPage(std::optional<PageKind> kind);

    /// The id the user chose; none before the view was first shown.
    const std::optional<QUuid>& selected() const { return m_selected; }
    /// The chosen page, else the first one; none without pages.
    std::optional<AssignmentPage> currentPage() const;
    bool isEditing() const;

    /// A tab: shows that page (not in the editor).
    void select(const QUuid& id);
    /// "Bearbeiten", a double click on the page, or the invitation.
    void startEditing();
    /// Adds a page of the kind (a named one for `custom`); the new page is
    /// chosen afterwards, in the editor when it starts empty.
    void addPage(PageKind kind, const std::optional<QString>& title = std::nullopt);
    /// "Eigene Seite …": opens the naming popover.
    void openNaming();
    /// "Anlegen" or Return in the name field.
    void createNamedPage();
    /// The context-menu item of an added page's tab.
    void removePage(const QUuid& id);
    /// A click on the checklist item of the current page at that line.
    void toggle(qint64 line);

    PageTabRow* tabRow() const { return m_tabs; }
    LinkButton* editButton() const { return m_edit; }
    AddPageButton* addButton() const { return m_add; }
    QMenu* addMenu() const { return m_menu; }
    /// The page area: the editor, the rendered page or the invitation.
    MarkdownPageView* pageView() const { return m_page; }
    /// The naming popover while it is open.
    Popover* namingPopover() const { return m_naming; }
    QLineEdit* nameField() const { return m_nameField; }
    PrimaryButton* createButton() const { return m_create; }
    /// What the name field holds (kept when the popover is dismissed).
    const QString& newTitle() const { return m_newTitle; }

signals:
    /// The request was served; the page sets its value back to none.
    void requestServed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void choose(const std::optional<QUuid>& id, bool animated);
    void adopt(const AssignmentEntry& entry);
    void refresh(bool animated = false);
    void rebuildMenu();
    void showPage(const std::optional<AssignmentPage>& page);
    void updateCreateButton();

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    int m_saveDelay;
    std::optional<QUuid> m_selected;
    std::optional<PageKind> m_requested;
    QString m_newTitle;

    PageTabRow* m_tabs = nullptr;
    LinkButton* m_edit = nullptr;
    AddPageButton* m_add = nullptr;
    QMenu* m_menu = nullptr;
    QVBoxLayout* m_area = nullptr;
    QWidget* m_areaBox = nullptr;
    QPointer<MarkdownPageView> m_page;
    /// The assignment and page the page area shows.
    QUuid m_pageAssignment;
    QUuid m_pageID;
    QPointer<Popover> m_naming;
    QPointer<QLineEdit> m_nameField;
    QPointer<PrimaryButton> m_create;
};

} // namespace quorvel
