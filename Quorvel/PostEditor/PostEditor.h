#pragma once

// The sheet in which one photo or carousel post is edited page by page: a
// header with the title, the post's state and its Instagram link, the page
// strip, the stage of the selected page and the inspector over one editor
// session, and a footer with the status line and the actions that change
// the stored post (save, release, withdraw; split and merge through their
// sheets). Every edit changes only the session's working copy; the stored
// post changes only through these actions, which write through the
// assignment and publishing services. While the sheet is open the stored
// post may change on its own (the publishing status loop): header, lock and
// footer follow it, and the working copy is replaced when an action ends.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/ExportWatch/PostExportsModel.h"
#include "Quorvel/PublishService/PostPublishingModel.h"

#include "publish/PublishRecords.h"
#include "tasks/Assignment.h"
#include "tasks/Brand.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QStackedWidget;

namespace quorvel {

class LinkButton;
class PostEditorImages;
class PostEditorInspector;
class PostEditorPages;
class PostEditorSession;
class PostEditorStage;
class PostStatePill;
class PrimaryButton;
class SecondaryButton;

class PostEditor : public QDialog {
    Q_OBJECT
public:
    /// What the editor reads and calls of the model's services. `of(model)`
    /// reaches the real ones; a test may put its own in place of some.
    struct Services {
        std::function<std::optional<AssignmentEntry>(const QUuid&)> entry;
        std::function<QFuture<kelvast::tasks::Assignment>(QUuid, AssignmentService::Change)> update;
        std::function<QFuture<void>(kelvast::tasks::Assignment, AssignmentScope)> create;
        std::function<QFuture<AssignmentScope>(QUuid)> remove;
        /// The assignment service's status line.
        std::function<void(const std::optional<QString>&)> setMessage;
        std::function<std::optional<kelvast::tasks::BrandProfile>(const std::optional<QUuid>&)> brand;
        std::function<std::optional<kelvast::publish::PublishAccess>()> access;
        std::function<bool()> signedIn;
        std::function<QFuture<std::optional<QString>>(QUuid)> release;
        std::function<QFuture<std::optional<QString>>(QUuid)> withdraw;
        std::function<std::optional<QString>(const kelvast::tasks::ExportRef&)> url;
        std::function<QDateTime()> now;
        static Services of(const ContentPlanFaces& faces, BrandsModel* brands, PostPublishingModel* publishing,
                           PostExportsModel* exports);
    };

    /// How an action ended: its text (none on success), and whether the
    /// working copy is kept because nothing of it was stored.
    struct Outcome {
        std::optional<QString> text;
        bool keepsDraft = false;
    };
    using Done = std::function<void(const Outcome&)>;
    using Action = std::function<void(Done)>;

    /// The status line as the footer shows it.
    struct Status {
        enum class Tone { error, muted };
        std::optional<QString> text;
        Tone tone = Tone::muted;
        /// Every problem, one per line, when the text is the first of them.
        QString tooltip;
        bool operator==(const Status&) const = default;
    };
    /// Which of the footer's three button sets shows.
    enum class ActionSet { withdraw, none, edit };

    PostEditor(const ContentPlanFaces& faces, BrandsModel* brands, PostPublishingModel* publishing,
               PostExportsModel* exports, const QUuid& id, QWidget* parent = nullptr);
    PostEditor(const ContentPlanFaces& faces, BrandsModel* brands, PostPublishingModel* publishing,
               PostExportsModel* exports, const QUuid& id, Services services, QWidget* parent = nullptr);

    // --- Derived from the stores, read again on every call -------------------

    std::optional<kelvast::tasks::Assignment> stored() const;
    /// The stored post's brand; none without one or when it is gone.
    std::optional<kelvast::tasks::BrandProfile> brand() const;
    bool locked() const;
    /// The problems of the prepared working copy (not a team post, now).
    QStringList problems() const;
    /// Every page without the user tags whose name is empty.
    static kelvast::tasks::Assignment prepared(kelvast::tasks::Assignment post);
    /// The prepared working copy differs from the stored post.
    bool hasChanges() const;
    Status status() const;
    ActionSet actionSet() const;
    /// The first problem, with " (+n)" for the n further ones.
    static QString problemLine(const QStringList& problems);

    // --- The actions -----------------------------------------------------------

    /// Starts an action; when it ends, shows its text and, unless it kept
    /// the working copy, reloads the working copy from the store.
    void perform(Action action);
    Action save();
    Action saveAndRelease();
    Action withdraw();
    Action split(const QSet<qint64>& pages);
    Action merge(const kelvast::tasks::Assignment& other);

    /// The stores changed: header, lock and footer follow.
    void storesChanged();

    bool working() const { return m_working; }
    const std::optional<QString>& error() const { return m_error; }
    const QUuid& postID() const { return m_id; }

    PostEditorSession* session() const { return m_session; }
    PostEditorImages* images() const { return m_images; }
    /// Null until the editor's content first shows.
    PostEditorPages* pages() const { return m_pages; }
    PostEditorInspector* inspector() const { return m_inspector; }
    PostEditorStage* stage() const { return m_stage; }
    /// The notice instead of the editor.
    QWidget* notice() const { return m_notice; }
    /// The editor's content (header, columns, footer).
    QWidget* content() const { return m_content; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* brandLine() const { return m_brandLine; }
    PostStatePill* statePill() const { return m_pill; }
    LinkButton* instagramLink() const { return m_link; }
    QLabel* statusLabel() const { return m_status; }
    SecondaryButton* closeButton() const { return m_close; }
    SecondaryButton* withdrawButton() const { return m_withdraw; }
    SecondaryButton* saveButton() const { return m_save; }
    PrimaryButton* releaseButton() const { return m_release; }
    /// The sheet open right now, if any.
    QDialog* openSheet() const { return m_sheet; }

    /// The release's permalink when it may be opened (http or https).
    static std::optional<QUrl> openablePermalink(const std::optional<kelvast::tasks::Assignment>& post);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void buildContent();
    void load();
    void loadImages();
    void followSession();
    void refresh();
    void refreshHeader();
    void refreshFooter();
    void finishAction(const Outcome& outcome);
    void showSheet(QDialog* sheet, const std::function<void()>& closed);
    void openLink();
    QObject* context() const;

    ContentPlanFacesPointer m_model;
    PostExportsPointer m_exports;
    QUuid m_id;
    Services m_services;
    PostEditorSession* m_session = nullptr;
    PostEditorImages* m_images = nullptr;
    bool m_loaded = false;
    std::optional<QList<kelvast::tasks::PostPage>> m_loadedPages;
    bool m_working = false;
    int m_running = 0;
    std::optional<QString> m_error;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_notice = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_header = nullptr;
    PostStatePill* m_pill = nullptr;
    std::optional<kelvast::tasks::Assignment> m_pillPost;
    LinkButton* m_link = nullptr;
    QLabel* m_brandLine = nullptr;
    PostEditorPages* m_pages = nullptr;
    PostEditorStage* m_stage = nullptr;
    QWidget* m_noStage = nullptr;
    PostEditorInspector* m_inspector = nullptr;
    QLabel* m_status = nullptr;
    SecondaryButton* m_close = nullptr;
    SecondaryButton* m_withdraw = nullptr;
    SecondaryButton* m_save = nullptr;
    PrimaryButton* m_release = nullptr;
    QPointer<QDialog> m_sheet;
};

} // namespace quorvel
