#pragma once

// The sheet in which one reel is prepared and handed to Edits: a header
// with the title, the reel's state and the brand's handle; the video as a
// 9:16 preview with its file name and length; the posting time on the
// brand's clock, the caption with its hashtags and the check against
// Instagram's rules; and a footer that copies the text, opens the video in
// Edits and marks the reel as posted. Edits of the time and the caption
// live in the sheet's working copy until an action or "Schließen" saves
// them; closing the window otherwise drops them.
//
// Before the first hand-off from this sheet "In Edits öffnen" is the primary
// button (bound to Return, held back by rule problems); after it, "Als
// gepostet markieren" is. A posted reel is shown read-only.

#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/ExportWatch/PostExportsModel.h"
#include "tasks/Assignment.h"
#include "tasks/Brand.h"
#include "tasks/PostPage.h"

#include <QDateTime>
#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace quorvel {

class ExportImage;
class LinkButton;
class PostEditorSession;
class PostEditorTextTab;
class PostStatePill;
class PrimaryButton;
class SecondaryButton;
class ZonedDateTimeEdit;

/// The 9:16 preview of the reel's video: its picture in a rounded frame, or
/// the light fill without a video, with the play mark over its centre.
class ReelPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int previewWidth = 252;
    static constexpr int previewHeight = 448;
    /// The preview is rendered at this longest side.
    static constexpr int previewPixel = 640;

    explicit ReelPreview(PostExportsModel* exports, QWidget* parent = nullptr);
    /// Shows the video's picture; none shows the plain fill.
    void setVideo(const std::optional<kelvast::tasks::ExportRef>& video);
    /// Null while there is no video.
    ExportImage* image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PostExportsPointer m_exports;
    ExportImage* m_image = nullptr;
    QWidget* m_play = nullptr;
};

class ReelSheet : public QDialog {
    Q_OBJECT
public:
    ReelSheet(const ContentPlanFaces& faces, BrandsModel* brands, PostExportsModel* exports, const QUuid& id,
              QWidget* parent = nullptr);

    static constexpr int minimumWidthValue = 780;
    static constexpr int minimumHeightValue = 640;
    static constexpr int idealWidth = 820;
    static constexpr int idealHeight = 680;

    // --- Worked out from the stores on every call ------------------------------

    /// The reel as the assignment service holds it now.
    std::optional<kelvast::tasks::Assignment> stored() const;
    /// The stored reel's brand; none without one or when it is gone.
    std::optional<kelvast::tasks::BrandProfile> brand() const;
    bool posted() const;
    std::optional<kelvast::tasks::ExportRef> video() const;
    /// The rule problems of the working copy; none without one.
    QStringList problems() const;
    /// Whether the full layout shows (reel, brand and working copy exist).
    bool showsReel() const;

    /// "Reel · 9:16", with " · 42 s" or " · 1:05 min" for a known length
    /// above 0 (whole seconds, halves away from zero).
    static QString metaLine(const std::optional<double>& duration);
    /// "@handle" on Instagram, else the brand's name.
    static QString brandLine(const kelvast::tasks::BrandProfile& brand);
    /// "Sichtbar seit Montag, 3. März, 14:05." in the zone.
    static QString visibleSince(const QDateTime& postedAt, const QTimeZone& zone);
    /// The footer's status line: the last action's sentence, else for a
    /// posted reel since when it is visible, else empty.
    QString statusText() const;

    // --- The actions (each saves first) -----------------------------------------

    void copyText();
    void openInEdits();
    void markPosted();
    /// Saves, then closes the sheet.
    void saveAndClose();
    /// Saves caption and time when they differ from the stored reel (not for
    /// a posted reel); the future tells whether something was written.
    QFuture<bool> save();

    // --- State -----------------------------------------------------------------

    PostEditorSession* session() const { return m_session; }
    const std::optional<QString>& message() const { return m_message; }
    bool opened() const { return m_opened; }
    bool working() const { return m_working; }
    const std::optional<double>& duration() const { return m_duration; }
    const QUuid& reelID() const { return m_id; }

    // --- Parts (null until the full layout is first shown) ----------------------

    QWidget* missingView() const { return m_missing; }
    QWidget* content() const { return m_content; }
    QLabel* titleLabel() const { return m_title; }
    PostStatePill* statePill() const { return m_pill; }
    QLabel* brandLabel() const { return m_brand; }
    ReelPreview* preview() const { return m_preview; }
    QLabel* fileNameLabel() const { return m_fileName; }
    QLabel* metaLabel() const { return m_meta; }
    LinkButton* copyButton() const { return m_copy; }
    QWidget* textColumn() const { return m_textColumn; }
    ZonedDateTimeEdit* timeEdit() const { return m_time; }
    PostEditorTextTab* captionEditor() const { return m_caption; }
    /// The lines under "Prüfung", in order.
    const QList<QLabel*>& checkLines() const { return m_checkLines; }
    QLabel* statusLabel() const { return m_status; }
    SecondaryButton* closeButton() const { return m_close; }
    /// "In Edits öffnen" and "Als gepostet markieren" as they show now: each
    /// in its primary or secondary form; null for a posted reel.
    QAbstractButton* openButton() const;
    QAbstractButton* markButton() const;
    /// The button that Return presses now; null without one.
    QAbstractButton* defaultButton() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();
    void buildContent();
    void refresh();
    /// Never smaller than the shown content's layout needs, so nothing overlaps.
    void holdMinimum();
    void refreshHeader();
    void refreshVideo();
    void refreshChecks();
    void refreshFooter();
    void loadDuration(const std::optional<kelvast::tasks::ExportRef>& video);
    /// Runs an action: `working` while it lasts, after a save.
    void run(std::function<void(QPointer<ReelSheet> sheet)> action);
    void setWorking(bool working);
    QObject* context() const;

    ContentPlanFacesPointer m_model;
    BrandsPointer m_brands;
    PostExportsPointer m_exports;
    QUuid m_id;
    PostEditorSession* m_session = nullptr;
    std::optional<QString> m_message;
    bool m_opened = false;
    bool m_working = false;
    std::optional<double> m_duration;
    std::optional<kelvast::tasks::ExportRef> m_durationRef;
    quint64 m_durationGeneration = 0;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_missing = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_header = nullptr;
    PostStatePill* m_pill = nullptr;
    std::optional<kelvast::tasks::Assignment> m_pillReel;
    QLabel* m_brand = nullptr;
    ReelPreview* m_preview = nullptr;
    QWidget* m_videoFacts = nullptr;
    QLabel* m_fileName = nullptr;
    QLabel* m_meta = nullptr;
    LinkButton* m_copy = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_textColumn = nullptr;
    ZonedDateTimeEdit* m_time = nullptr;
    std::optional<QString> m_timeZoneID;
    PostEditorTextTab* m_caption = nullptr;
    QVBoxLayout* m_checks = nullptr;
    QList<QWidget*> m_checkRows;
    QList<QLabel*> m_checkLines;
    std::optional<QStringList> m_shownProblems;
    QLabel* m_status = nullptr;
    SecondaryButton* m_close = nullptr;
    SecondaryButton* m_markSecondary = nullptr;
    PrimaryButton* m_openPrimary = nullptr;
    SecondaryButton* m_openSecondary = nullptr;
    PrimaryButton* m_markPrimary = nullptr;
};

} // namespace quorvel
