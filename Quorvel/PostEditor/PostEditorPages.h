#pragma once

// The post editor's page strip (select, reorder and remove pages, the slide
// counter, the ways out to split, merge and add) and the small sheets it
// leads to: the split sheet, the merge sheet and the export picker. The
// sheets only choose; they hand the choice back and close.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/PostViews/ExportImage.h"

#include "tasks/Assignment.h"
#include "tasks/Brand.h"
#include "tasks/ExportLedger.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QListWidget;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

struct ContentPlanFaces;
class PostExportsModel;
class LinkButton;
class PostEditorImages;
class PostEditorSession;
class PrimaryButton;

/// The slide limit of an Instagram carousel.
inline constexpr qint64 postSlideLimit = 10;

class PostEditorPages : public QWidget {
    Q_OBJECT
public:
    PostEditorPages(PostEditorSession* session, PostEditorImages* images, QWidget* parent = nullptr);

    /// Removes the pages at these positions unless locked or nothing would
    /// be left; keeps the selection a valid position.
    void removePages(const QList<qint64>& positions);
    /// Moves the pages at `sources` before `destination` (counted in the
    /// order before the move); the selected page stays selected.
    void movePages(const QList<qint64>& sources, qint64 destination);

    QListWidget* list() const { return m_list; }
    LinkButton* splitLink() const { return m_split; }
    LinkButton* mergeLink() const { return m_merge; }
    QToolButton* addButton() const { return m_add; }
    QLabel* counter() const { return m_counter; }
    /// Whether the context menu's "Seite entfernen" is offered enabled.
    bool canRemove() const;
    /// The row's accessibility label ("Seite 2, Raster 2 × 2").
    static QString rowLabel(qint64 position, kelvast::tasks::PostLayoutKind layout);
    /// The preview's slide width: narrower for a panorama over several slides.
    static double previewWidth(const kelvast::tasks::PostPage& page);

signals:
    void addRequested();
    void splitRequested();
    void mergeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void showMenu(const QPoint& at);
    void rowsDropped();

    QPointer<PostEditorSession> m_session;
    QPointer<PostEditorImages> m_images;
    LinkButton* m_split;
    LinkButton* m_merge;
    QListWidget* m_list;
    QToolButton* m_add;
    QLabel* m_counter;
    QList<kelvast::tasks::PostPage> m_shown;
    bool m_filling = false;
};

/// The shared frame of the editor's small sheets: a window-modal dialog of
/// fixed size, its content 24 points in, 16 between the parts, the title
/// on top.
class PostEditorSheet : public QDialog {
    Q_OBJECT
public:
    PostEditorSheet(const QString& title, QSize size, QWidget* parent);

protected:
    QVBoxLayout* column() const { return m_column; }
    /// Adds the sheet's closing row (trailing, "Abbrechen" on Escape
    /// rejects) under the content; the caller may add its own button after.
    QHBoxLayout* addButtonRow();

private:
    QVBoxLayout* m_column;
};

class PostSplitSheet : public PostEditorSheet {
    Q_OBJECT
public:
    using Split = std::function<void(const QSet<qint64>& pages)>;
    PostSplitSheet(const kelvast::tasks::Assignment& post, PostEditorImages* images, Split split,
                   QWidget* parent = nullptr);

    const QSet<qint64>& chosen() const { return m_chosen; }
    void toggle(qint64 position);
    PrimaryButton* confirmButton() const { return m_confirm; }
    QList<QAbstractButton*> cells() const { return m_cells; }
    /// "Als eigenen Post", or the number chosen and " als eigenen Post".
    static QString confirmTitle(qsizetype chosen);
    /// Some pages chosen, not all of them.
    static bool canSplit(qsizetype chosen, qsizetype pages);

private:
    void refresh();

    kelvast::tasks::Assignment m_post;
    Split m_split;
    QSet<qint64> m_chosen;
    QList<QAbstractButton*> m_cells;
    PrimaryButton* m_confirm;
};

class PostMergeSheet : public PostEditorSheet {
    Q_OBJECT
public:
    using Merge = std::function<void(const kelvast::tasks::Assignment& other)>;
    /// Where the sheet reads the service's entries and draws thumbnails.
    struct Source {
        std::function<QList<AssignmentEntry>()> entries;
        ExportPreviewSource previews;
        /// Calls `changed` on each change of the entries while `context` lives.
        std::function<void(QObject* context, std::function<void()> changed)> follow;
        static Source of(const ContentPlanFaces& faces, PostExportsModel* exports);
    };

    PostMergeSheet(Source source, const kelvast::tasks::Assignment& post,
                   const std::optional<kelvast::tasks::BrandProfile>& brand, Merge merge, QWidget* parent = nullptr);

    /// The other editable solo posts of the same brand, earliest first.
    static QList<kelvast::tasks::Assignment> candidates(const QList<AssignmentEntry>& entries,
                                                        const kelvast::tasks::Assignment& post);
    /// By planned time, earliest first, undated last; stable.
    static QList<kelvast::tasks::Assignment> sortCandidates(QList<kelvast::tasks::Assignment> candidates);
    /// The row's detail line: time or "ohne Uhrzeit", the slide count, and
    /// the " · zusammen über 10" suffix when both together are too many.
    static QString detailLine(const kelvast::tasks::Assignment& post, const kelvast::tasks::Assignment& candidate,
                              const QTimeZone& zone);
    static bool fitsTogether(const kelvast::tasks::Assignment& post, const kelvast::tasks::Assignment& candidate);

    QList<QAbstractButton*> rows() const { return m_rows; }
    QLabel* emptyText() const { return m_empty; }

private:
    void refresh();

    Source m_source;
    kelvast::tasks::Assignment m_post;
    std::optional<kelvast::tasks::BrandProfile> m_brand;
    Merge m_merge;
    QVBoxLayout* m_list;
    QWidget* m_scroll;
    QLabel* m_empty;
    QList<QAbstractButton*> m_rows;
    QList<kelvast::tasks::Assignment> m_shown;
};

class PostExportPicker : public PostEditorSheet {
    Q_OBJECT
public:
    using Pick = std::function<void(const kelvast::tasks::ExportRef& ref)>;
    struct Source {
        std::function<kelvast::tasks::ExportLedger()> ledger;
        std::function<QList<AssignmentEntry>()> entries;
        ExportPreviewSource previews;
        /// Calls `changed` on each change of the ledger or the entries
        /// while `context` lives.
        std::function<void(QObject* context, std::function<void()> changed)> follow;
        static Source of(const ContentPlanFaces& faces, PostExportsModel* exports);
    };
    /// The most exports the picker shows.
    static constexpr qsizetype shownLimit = 120;

    PostExportPicker(Source source, const QString& title, Pick pick, QWidget* parent = nullptr);

    /// The first 120 exports that no post uses, in the ledger's offer order.
    static QList<kelvast::tasks::ExportLedger::Entry> exports(const kelvast::tasks::ExportLedger& ledger,
                                                              const QList<AssignmentEntry>& entries);

    QList<QAbstractButton*> cells() const { return m_cells; }
    QLabel* emptyText() const { return m_empty; }

private:
    void refresh();

    Source m_source;
    Pick m_pick;
    QWidget* m_scroll;
    QWidget* m_grid;
    QLabel* m_empty;
    QList<QAbstractButton*> m_cells;
    QList<kelvast::tasks::ExportLedger::Entry> m_shown;
    bool m_picked = false;
};

/// A hairline of the editor's sheets: 1 high, or 1 wide when `vertical`.
QFrame* editorDivider(QWidget* parent, bool vertical = false);

/// The page a post sheet shows when its post is gone: `sentence` and
/// "Schließen", which closes `sheet`. Its parts are named `name`, `name` +
/// "Text" and `name` + "Close".
QWidget* makeGoneNotice(QDialog& sheet, QWidget* parent, const QString& sentence, const QString& name);

/// A post sheet's pages: a stack filling `sheet`, showing its gone notice
/// (`makeGoneNotice`) until the content is built, and the sheet at the
/// notice's size.
struct GoneStack {
    QStackedWidget* stack = nullptr;
    QWidget* notice = nullptr;
};
GoneStack makeGoneStack(QDialog& sheet, const QString& sentence, const QString& name);

/// A post sheet's content page, named `name`: it takes the focus, is filled
/// with paper and holds a column without margins, which it answers.
QVBoxLayout* makeSheetContent(QWidget* content, const QString& name);

} // namespace quorvel
