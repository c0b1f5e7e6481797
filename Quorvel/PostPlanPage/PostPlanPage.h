#pragma once

// The "Postplan" page: the Instagram post plan of one brand, as a week of
// day columns, the profile grid or the list of the next 14 days. Above the
// mode views sit the header (plan summary, posting status, brand picker and
// the one next step), the red message lines and the banner of new exports;
// the page bar gets the week stepper ("woche") and the mode switch
// ("ansicht"). The page is built anew on every visit: only the mode is kept
// (in the defaults under "postPlanView").
//
// The post editor and the reel sheet are presented by the shell through the
// opener it hands in; the page only sets its open post and follows the
// sheet's closing.

#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/ExportWatch/PostExportsModel.h"
#include "Quorvel/PostViews/PostWeekView.h"
#include "Quorvel/PublishService/InstagramConnectionModel.h"
#include "Quorvel/PublishService/PostPublishingModel.h"
#include "publish/PublishRecords.h"
#include "tasks/Assignment.h"
#include "tasks/Brand.h"
#include "tasks/PostWeek.h"

#include <QDateTime>
#include <QDialog>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QDialog;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class CompactHeader;
class EmptyState;
class NewExportsBanner;
class PostDaysList;
class PostGridView;
class PostWeekNavigator;
class PostWeekView;
class PrimaryButton;
class ViewSegment;

/// The three ways the plan is shown, in the order of the mode switch.
enum class PostPlanMode { week, grid, list };

namespace PostPlanModes {
/// "week", "grid", "list".
QString toString(PostPlanMode mode);
std::optional<PostPlanMode> fromString(const QString& text);
/// "Woche", "Raster", "Liste".
QString label(PostPlanMode mode);
/// Every mode in switch order.
QList<PostPlanMode> all();
/// The mode the brands keep; `week` when none or an unknown value is
/// stored.
PostPlanMode stored(const BrandsModel& brands);
void store(BrandsModel& brands, PostPlanMode mode);
/// The defaults key of the mode.
inline QString key()
{
    return BrandService::postPlanViewKey();
}
} // namespace PostPlanModes

/// The post whose sheet is open.
struct PostEditorID {
    QUuid id;
    bool operator==(const PostEditorID&) const = default;
};

struct PostPlanFacts;

/// What the page asks of the publishing side, as functions (the page's own
/// services by default; tests put in their fakes).
struct PostPlanPublishing {
    /// The export watch's start of posting.
    std::function<void(const QDateTime& at)> startPosting;
    std::function<QFuture<void>()> refreshAccess;
    std::function<std::optional<kelvast::publish::PublishAccess>()> access;
    /// Brings the job states of every connected brand onto the posts.
    std::function<QFuture<void>()> syncJobStates;
    std::function<QFuture<void>()> resumeUploads;
    std::function<QFuture<QStringList>(const QList<QUuid>& ids)> releasePosts;

    /// Over the watched exports and the publishing of posts.
    static PostPlanPublishing of(PostExportsModel* exports, PostPublishingModel* publishing);
};

class PostPlanPage : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    /// Presents the sheet of a post over `window` (window-modal, deleting
    /// itself when closed) and gives it; the shell picks the reel sheet or
    /// the post editor.
    using SheetOpener =
        std::function<QDialog*(const ContentPlanFaces& faces, BrandsModel* brands, PostPublishingModel* publishing,
                               PostExportsModel* exports, const PostEditorID& post, QWidget* window)>;

    /// What the header's action button offers.
    struct Action {
        enum class Kind { none, signIn, connect, release };
        Kind kind = Kind::none;
        QString label;
        bool enabled = false;
        QString help;
        bool operator==(const Action&) const = default;
    };

    /// Widest content in week mode and in the other two modes.
    static constexpr int weekWidth = 1280;
    static constexpr int narrowWidth = 960;

    PostPlanPage(const ContentPlanFaces& faces, BrandsModel* brands, PostPublishingModel* posting,
                 InstagramConnectionModel* instagram, PostExportsModel* exports, SheetOpener opener = {},
                 Clock now = {}, QWidget* parent = nullptr);
    /// With the publishing side given.
    PostPlanPage(const ContentPlanFaces& faces, BrandsModel* brands, PostPublishingModel* posting,
                 InstagramConnectionModel* instagram, PostExportsModel* exports, SheetOpener opener, Clock now,
                 PostPlanPublishing publishing, QWidget* parent = nullptr);
    ~PostPlanPage() override;

    // --- State -------------------------------------------------------------

    PostPlanMode mode() const { return m_mode; }
    /// Stores the mode and shows its view.
    void setMode(PostPlanMode mode);
    /// The user's explicit brand choice; never cleared by the page.
    const std::optional<QUuid>& brandID() const { return m_brandID; }
    void setBrandID(const std::optional<QUuid>& id);
    const std::optional<QUuid>& openPost() const { return m_openPost; }
    /// Opens the sheet of the post (none closes it).
    void setOpenPost(const std::optional<QUuid>& id);
    bool showsNew() const { return m_showsNew; }
    void setShowsNew(bool shows);
    bool isReleasing() const { return m_releasing; }
    const QStringList& problems() const { return m_problems; }
    qint64 weekOffset() const { return m_weekOffset; }
    void setWeekOffset(qint64 offset);
    QDateTime now() const;

    // --- Derived values ----------------------------------------------------

    /// The explicit choice while active, else the first active brand with
    /// an Instagram handle, else the first active brand.
    std::optional<kelvast::tasks::BrandProfile> brand() const;
    /// What the header is computed from, read now.
    PostPlanFacts facts() const;
    QList<kelvast::tasks::Assignment> allPosts() const;
    QList<kelvast::tasks::Assignment> weekPosts() const;
    QList<kelvast::tasks::PostDays::Day> listDays() const;
    QString planSummary() const;
    QString postingStatus() const;
    std::optional<kelvast::publish::PublishAccess::Connection> liveConnection() const;
    QList<kelvast::tasks::Assignment> releaseCandidates() const;
    Action action() const;
    /// The service's message, then the problems of the last release.
    QStringList messageLines() const;

    /// Releases the candidates of this moment (the release button).
    void releaseReady();

    // --- Parts -------------------------------------------------------------

    CompactHeader* header() const { return m_header; }
    /// Shown only with two or more active brands; null until a second
    /// brand was first active.
    QComboBox* brandPicker() const { return m_picker; }
    PrimaryButton* actionButton() const { return m_actionButton; }
    /// The labels of the message lines (empty when none shows).
    QList<QLabel*> messageLabels() const;
    QWidget* messageBox() const { return m_messages; }
    NewExportsBanner* banner() const { return m_banner; }
    /// Null while there is an active brand.
    EmptyState* noBrand() const { return m_noBrand; }
    /// The mode view shown; null for the others and without a brand.
    PostWeekView* week() const { return m_week; }
    PostDaysList* list() const { return m_list; }
    PostGridView* grid() const { return m_grid; }
    /// The page bar items: the week holder (the stepper inside it only in
    /// week mode with a brand) and the mode switch.
    QWidget* weekItem() const { return m_weekItem; }
    PostWeekNavigator* navigator() const { return m_navigator; }
    ViewSegment* viewSwitch() const { return m_switch; }
    /// The content column (its maximum width follows the mode).
    QWidget* column() const { return m_column; }
    /// The open sheet; null while none is open.
    QDialog* sheet() const { return m_sheet; }
    /// How often the preparation of the publishing side completed.
    int preparations() const { return m_preparations; }

signals:
    void openPostChanged();
    void releasingChanged();
    void problemsChanged();
    void modeChanged();
    /// The preparation on showing has run to its end.
    void prepared();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void refreshHeader();
    void refreshMessages();
    void refreshModeView(bool animated);
    void refreshPicker();
    void prepareOnAppear();
    /// What the page's waits for the publishing run on: the publishing, which
    /// outlives the page, else the model.
    QObject* publishingContext() const;
    void openRequestedPost();
    void presentSheet();
    template <typename View> void followOpenPost(View* view);

    ContentPlanFacesPointer m_model;
    BrandsPointer m_brands;
    PostPublishingPointer m_posting;
    InstagramConnectionPointer m_instagram;
    PostExportsPointer m_exports;
    SheetOpener m_opener;
    PostPlanPublishing m_publishing;
    Clock m_now;
    PostPlanMode m_mode = PostPlanMode::week;
    std::optional<QUuid> m_brandID;
    std::optional<QUuid> m_openPost;
    bool m_showsNew = false;
    bool m_releasing = false;
    QStringList m_problems;
    qint64 m_weekOffset = 0;

    /// Raised on every hide: a preparation of an older showing stops.
    quint64 m_generation = 0;
    int m_preparations = 0;
    /// The brand and mode the mode view was built for.
    std::optional<QUuid> m_viewBrand;
    std::optional<PostPlanMode> m_viewMode;
    bool m_viewBuilt = false;

    QWidget* m_column = nullptr;
    QVBoxLayout* m_stack = nullptr;
    CompactHeader* m_header = nullptr;
    QComboBox* m_picker = nullptr;
    QHBoxLayout* m_trailingRow = nullptr;
    PrimaryButton* m_actionButton = nullptr;
    QWidget* m_messages = nullptr;
    QVBoxLayout* m_messageColumn = nullptr;
    NewExportsBanner* m_banner = nullptr;
    QWidget* m_modeHolder = nullptr;
    QVBoxLayout* m_modeLayout = nullptr;
    EmptyState* m_noBrand = nullptr;
    PostWeekView* m_week = nullptr;
    PostDaysList* m_list = nullptr;
    PostGridView* m_grid = nullptr;
    QPointer<QWidget> m_weekItem;
    QPointer<PostWeekNavigator> m_navigator;
    QPointer<ViewSegment> m_switch;
    QPointer<QDialog> m_sheet;
    std::optional<QUuid> m_sheetPost;
};

} // namespace quorvel
