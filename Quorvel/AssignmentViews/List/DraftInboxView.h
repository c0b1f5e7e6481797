#pragma once

// The drafts inbox of the assignments page: the content ideas that wait for
// a decision, each as one row on which the user accepts it (it becomes an
// assignment in the idea stage and the window opens it), rejects it (it
// stays stored and can be brought back) or brings a rejected one back.
//
// `DraftInboxView` lists the open drafts (while its host shows them), the
// rejected ones on request, and the brand service's last notice, which it
// clears 8 seconds after it began to show it unless a newer notice replaced
// it. `DraftRow` is one draft. `DraftInboxBarItem` is the page-bar control:
// the number of waiting drafts, which opens and closes the inbox, and a menu
// to write a draft by hand (`NewDraftForm`, in a popover) or to search the
// archive. The views hold view state only; every change goes through the
// brand service, and the lists are derived from it on every change.

#include "Quorvel/BrandService/BrandDraftsModel.h"
#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "tasks/AssignmentFormat.h"
#include "tasks/Brand.h"
#include "tasks/ContentDraft.h"

#include "core/UsageMode.h"

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QGraphicsOpacityEffect;
class QLineEdit;
class QVBoxLayout;

namespace quorvel {

class ClampedText;
class LinkButton;
class PageBarButton;
class PlatformMark;
class Popover;
class PrimaryButton;
class SecondaryButton;
class ToolbarMenuButton;

/// The row actions. Each starts the brand service's work and returns at
/// once; the outcome is handled with the model as context, so it arrives
/// also when the row is gone.
namespace DraftActions {
/// Rejects the draft; the brand service words the outcome.
void reject(BrandDraftsModel& drafts, const QUuid& draftID);
/// Accepts the draft as a new assignment and asks the window to open it; a
/// refusal becomes the brand service's notice and nothing opens.
void accept(const ContentPlanFaces& faces, BrandDraftsModel& drafts, const QUuid& draftID);
/// Brings a rejected draft back into the inbox; a failure becomes the notice.
void restore(BrandDraftsModel& drafts, const QUuid& draftID);
} // namespace DraftActions

/// The material pictures of a row: up to three thumbnails overlapping by 10,
/// the first on top, or the format's placeholder when none resolves.
class DraftPictures : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 44;
    static constexpr int overlap = 10;
    static constexpr int requestedSide = 120;

    DraftPictures(QStringList files, kelvast::tasks::AssignmentFormat format, QWidget* parent = nullptr);
    /// The files shown, in order; empty when the placeholder shows.
    const QStringList& files() const { return m_files; }
    /// "photo", "square.stack", "film", "rectangle.portrait.on.rectangle.portrait",
    /// "play.rectangle", "mic", "photo.stack", "shippingbox".
    static QString placeholderSymbol(kelvast::tasks::AssignmentFormat format);
    QString shownSymbol() const { return placeholderSymbol(m_format); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_files;
    kelvast::tasks::AssignmentFormat m_format;
    QHash<QString, std::optional<QImage>> m_images;
    QHash<QString, bool> m_missing;
};

class DraftRow : public QWidget {
    Q_OBJECT
public:
    /// The brands and the drafts come from `faces`.
    DraftRow(const ContentPlanFaces& faces, kelvast::tasks::ContentDraft draft, QWidget* parent = nullptr);
    const kelvast::tasks::ContentDraft& draft() const { return m_draft; }
    /// Rebuilds the row when the draft or what it shows of the model changed.
    void setDraft(const kelvast::tasks::ContentDraft& draft);
    void refresh();

    /// The first three material paths that resolve in the library folder.
    static QStringList pictureFiles(const kelvast::tasks::ContentDraft& draft, const std::optional<QString>& library);
    /// The format label, the brand's name and the origin-and-reason texts
    /// other than the origin label, joined with " · ".
    static QString metaLine(const kelvast::tasks::ContentDraft& draft,
                            const std::optional<kelvast::tasks::BrandProfile>& brand);
    /// The body, else the reason.
    static QString tooltipOf(const kelvast::tasks::ContentDraft& draft);

    bool isHovering() const { return m_hovering; }
    /// One of the choice buttons has keyboard focus.
    bool hasChoiceFocus() const { return m_choiceFocus; }
    /// Hovered or a choice focused: the choices show instead of the origin.
    bool isActive() const { return m_hovering || m_choiceFocus; }
    /// The opacity the origin label and the choices go to (1 or 0).
    double originOpacity() const { return isActive() ? 0.0 : 1.0; }
    double choicesOpacity() const { return isActive() ? 1.0 : 0.0; }

    DraftPictures* pictures() const { return m_pictures; }
    ClampedText* titleText() const { return m_title; }
    ClampedText* metaText() const { return m_meta; }
    /// Null without a hook.
    ClampedText* hookText() const { return m_hook; }
    /// Null without a platform.
    PlatformMark* platformMark() const { return m_mark; }
    /// Open drafts only; null otherwise.
    QLabel* originLabel() const { return m_origin; }
    LinkButton* rejectButton() const { return m_reject; }
    SecondaryButton* acceptButton() const { return m_accept; }
    /// Rejected drafts only; null otherwise.
    LinkButton* restoreButton() const { return m_restore; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void setActiveParts(bool hovering, bool choiceFocus);

    ContentPlanFacesPointer m_model;
    BrandsPointer m_brands;
    BrandDraftsPointer m_drafts;
    kelvast::tasks::ContentDraft m_draft;
    std::optional<QString> m_shownBrand;
    QStringList m_shownFiles;
    bool m_hovering = false;
    bool m_choiceFocus = false;
    DraftPictures* m_pictures = nullptr;
    ClampedText* m_title = nullptr;
    ClampedText* m_meta = nullptr;
    ClampedText* m_hook = nullptr;
    PlatformMark* m_mark = nullptr;
    QLabel* m_origin = nullptr;
    QWidget* m_choices = nullptr;
    QGraphicsOpacityEffect* m_originFade = nullptr;
    QGraphicsOpacityEffect* m_choicesFade = nullptr;
    LinkButton* m_reject = nullptr;
    SecondaryButton* m_accept = nullptr;
    LinkButton* m_restore = nullptr;
};

/// The brand service's notice on one line. It clears the notice `delay`
/// after the line began to show it, on the boot clock (the wait goes on
/// while the computer sleeps), unless a newer notice replaced it; when the
/// line goes away while its notice is still the current one, it clears it at
/// once. The check and the clearing run on the GUI thread, so a newer notice
/// is never cleared.
class DraftMessageLine : public QLabel {
    Q_OBJECT
public:
    static constexpr int defaultDelayMs = 8000;

    explicit DraftMessageLine(BrandDraftsModel* drafts, QWidget* parent = nullptr);
    ~DraftMessageLine() override;
    void setDelay(int ms) { m_delayMs = ms; }
    /// The notice whose clearing is pending; none when nothing waits.
    const std::optional<QString>& pending() const { return m_pending; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    void start(const QString& text);
    void tick();
    /// Ends the pending wait: the notice goes if it is still the same text.
    void finish();

    BrandDraftsPointer m_drafts;
    int m_delayMs = defaultDelayMs;
    std::optional<QString> m_pending;
    double m_startedAt = 0;
    QTimer m_timer;
};

class DraftInboxView : public QWidget {
    Q_OBJECT
public:
    /// The brands and the drafts come from `faces`.
    DraftInboxView(const ContentPlanFaces& faces, bool showsOpen, QWidget* parent = nullptr);

    bool showsOpen() const { return m_showsOpen; }
    void setShowsOpen(bool shows);
    /// Shows the inbox, unfolding it with the toggle animation, or hides it.
    void reveal(bool shown);
    bool showsRejected() const { return m_showsRejected; }
    /// Flips `showsRejected` (the button's action), with the toggle animation.
    void toggleRejected();

    /// The rows listed now, in order.
    QList<DraftRow*> openRows() const;
    QList<DraftRow*> rejectedRows() const;
    /// "Abgelehnt (n)" / "Abgelehnt ausblenden"; hidden without rejected drafts.
    LinkButton* rejectedButton() const { return m_rejectedButton; }
    /// The stack of rejected rows (at opacity 0.8).
    QWidget* rejectedList() const { return m_rejectedList; }
    /// The opacity the rejected rows are drawn at once shown.
    static constexpr double rejectedOpacity = 0.8;
    DraftMessageLine* messageLine() const { return m_message; }
    /// Passed on to the message line (tests shorten the 8 seconds).
    void setNoticeDelay(int ms);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    /// Shows exactly these drafts in the stack, reusing rows by id.
    void fill(QWidget* list, QList<DraftRow*>& rows, const QList<kelvast::tasks::ContentDraft>& drafts);

    ContentPlanFacesPointer m_model;
    BrandsPointer m_brands;
    BrandDraftsPointer m_drafts;
    bool m_showsOpen;
    bool m_showsRejected = false;
    QWidget* m_openList = nullptr;
    QList<DraftRow*> m_openRows;
    LinkButton* m_rejectedButton = nullptr;
    QWidget* m_rejectedList = nullptr;
    QGraphicsOpacityEffect* m_rejectedFade = nullptr;
    QList<DraftRow*> m_rejectedRows;
    DraftMessageLine* m_message = nullptr;
    QVariantAnimation m_unfold;
};

/// Writing a draft by hand: a title and a format.
class NewDraftForm : public QWidget {
    Q_OBJECT
public:
    /// `dismiss` closes the popover; `didAdd` runs once the brand service
    /// has handled the draft (also when it could not store it).
    NewDraftForm(const ContentPlanFaces& faces, BrandsModel* brands, BrandDraftsModel* drafts,
                 std::function<void()> dismiss, std::function<void()> didAdd, QWidget* parent = nullptr);

    /// The formats offered: the usage profile's order, then the others.
    static QList<kelvast::tasks::AssignmentFormat> offeredFormats(const kelvast::ModeProfile& profile);
    /// The draft `add` hands over: the trimmed title, the format, the first
    /// active brand and its platform for the format (else the first
    /// suggested one), origin "manual". None for a title that trims empty.
    static std::optional<kelvast::tasks::ContentDraft> draftFor(const QString& title,
                                                                kelvast::tasks::AssignmentFormat format,
                                                                const QList<kelvast::tasks::BrandProfile>& activeBrands,
                                                                const QUuid& id, const QDateTime& now);

    QLineEdit* titleField() const { return m_title; }
    QComboBox* formatBox() const { return m_format; }
    PrimaryButton* addButton() const { return m_add; }
    kelvast::tasks::AssignmentFormat format() const;
    /// The add action of the button and of Return in the field.
    void add();

private:
    void refreshButton();

    ContentPlanFacesPointer m_model;
    BrandsPointer m_brands;
    BrandDraftsPointer m_drafts;
    std::function<void()> m_dismiss;
    std::function<void()> m_didAdd;
    QLineEdit* m_title = nullptr;
    QComboBox* m_format = nullptr;
    PrimaryButton* m_add = nullptr;
};

/// The page-bar control of the inbox. `isOpen` belongs to the host (the
/// stored setting "draftInboxOpen"): the host sets it, and the button asks
/// for the flipped value through `isOpenRequested`.
class DraftInboxBarItem : public QWidget {
    Q_OBJECT
public:
    /// The stored setting of the assignments page: whether the inbox's open
    /// drafts show.
    static const QString openKey;

    DraftInboxBarItem(const ContentPlanFaces& faces, BrandsModel* brands, BrandDraftsModel* drafts,
                      QWidget* parent = nullptr);

    bool isOpen() const { return m_isOpen; }
    void setIsOpen(bool open);
    /// The waiting (open) drafts.
    qint64 count() const;
    /// "tray.full" while open with drafts waiting, else "tray".
    QString symbol() const;
    /// The count in German digits; empty at 0.
    QString countText() const { return countText(count()); }
    static QString countText(qint64 count);

    PageBarButton* inboxButton() const { return m_inbox; }
    ToolbarMenuButton* addMenuButton() const { return m_add; }
    /// The new-draft popover while it is open; null otherwise.
    Popover* popover() const { return m_popover; }
    NewDraftForm* form() const;
    /// "Neuer Entwurf …": opens the form under the plus.
    void openForm();
    /// "Archiv-Schätze suchen".
    void searchArchive();

signals:
    /// The button asks the host to open or close the inbox.
    void isOpenRequested(bool open);

private:
    void refresh();

    ContentPlanFacesPointer m_model;
    BrandsPointer m_brands;
    BrandDraftsPointer m_drafts;
    bool m_isOpen = false;
    PageBarButton* m_inbox = nullptr;
    ToolbarMenuButton* m_add = nullptr;
    QPointer<Popover> m_popover;
};

} // namespace quorvel
