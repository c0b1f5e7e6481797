/*
 * Runs a window-modal dialog for one reel: the video preview beside posting time, caption and a
 * list of problems, with buttons that hand the reel over and mark it as posted. Edits go into the
 * working copy held by the PostEditorSession, while the stored assignment is looked up again by
 * its id whenever it is needed. Changes of the session, the assignments, the brands and the export
 * folders all lead to refresh(), which brings the widgets in line. The actions go through run(),
 * which first saves caption and time and then acts, with m_working disabling the action buttons
 * meanwhile.
 */
#include "Quorvel/PostEditor/ReelSheet.h"

#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/ZonedDateTimeEdit.h"
#include "Quorvel/PostEditor/PostEditorInspector.h"
#include "Quorvel/PostEditor/PostEditorPages.h"
#include "Quorvel/PostEditor/PostEditorSession.h"
#include "Quorvel/PostEditor/PostEditorTabs.h"
#include "Quorvel/PostPrep/ReelHandoffModel.h"
#include "Quorvel/PostViews/ExportImage.h"
#include "Quorvel/PostViews/PostMarks.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "tasks/AssignmentFormat.h"
#include "tasks/ReelPlan.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel {

namespace detail_reelsheet {

using kelvast::tasks::Assignment;

// The name save() hands to changeAssignment() along with the change.
const QString reelChangeName = QStringLiteral("Reel ändern");

QLabel* reelLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    QLabel* label = makeLabel(text, font, colour, parent);
    // Titles, file names and problem texts are data. Left to detect the format itself, QLabel
    // would render text that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

/// The play mark: "play.fill" in paper colour on a black circle at 32 %.
class PlayMark : public QWidget {
public:
    explicit PlayMark(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(48, 48);
        // Mouse events pass through the mark to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(Palette::black(), 0.32));
        painter.drawEllipse(QRectF(rect()));
        Symbols::paintAt(painter, QRectF(rect()).center(), 18, QStringLiteral("play.fill"), Palette::paper());
    }
};

// Lets save() answer with a finished future when there is nothing to write, so its callers
// continue in the same way in both cases.
template <typename T> QFuture<T> readyReel(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

} // namespace detail_reelsheet

// --- ReelPreview -----------------------------------------------------------------

ReelPreview::ReelPreview(PostExportsModel* exports, QWidget* parent) : QWidget(parent), m_exports(exports)
{
    setObjectName(QStringLiteral("reelPreview"));
    setFixedSize(previewWidth, previewHeight);
    m_play = new detail_reelsheet::PlayMark(this);
    // Preview and mark both have fixed sizes, so the position is worked out once and needs no
    // resize handling.
    m_play->move((previewWidth - m_play->width()) / 2, (previewHeight - m_play->height()) / 2);
}

// Called on every refresh of the video column, so it works by difference: no video drops the
// image, another video is handed to the existing image, and the same video changes nothing.
void ReelPreview::setVideo(const std::optional<kelvast::tasks::ExportRef>& video)
{
    if (!video) {
        // Without m_image, paintEvent() draws the empty frame; update() asks for that repaint.
        if (m_image) {
            delete m_image;
            m_image = nullptr;
            update();
        }
        return;
    }
    if (m_image) {
        if (!(m_image->ref() == *video))
            m_image->setRef(*video);
        return;
    }
    m_image = new ExportImage(m_exports.data(), *video, previewPixel, this);
    m_image->setObjectName(QStringLiteral("reelPreviewImage"));
    m_image->setCornerRadius(12);
    m_image->setGeometry(rect());
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_image->show();
    // The image is newer than the play mark and would otherwise be stacked above it.
    m_play->raise();
}

void ReelPreview::paintEvent(QPaintEvent*)
{
    // The image fills the whole rectangle, so the placeholder is painted only while there is no
    // video.
    if (m_image)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(frame, Palette::well());
}

// --- ReelSheet -------------------------------------------------------------------

ReelSheet::ReelSheet(const ContentPlanFaces& faces, BrandsModel* brands, PostExportsModel* exports, const QUuid& id,
                     QWidget* parent)
    : QDialog(parent), m_model(faces), m_brands(brands), m_exports(exports), m_id(id),
      m_session(new PostEditorSession(PostEditorSession::storedIn(faces, id), this))
{
    setObjectName(QStringLiteral("reelSheet"));
    setWindowModality(Qt::WindowModal);
    Palette::fillWithPaper(this);
    // The stack must exist before any of the connections below can call refresh(), which switches
    // its pages.
    build();
    connect(m_session, &PostEditorSession::changed, this, &ReelSheet::refresh);
    if (faces.assignments)
        faces.assignments->connectEntryChanges(this, [this] { refresh(); });
    if (brands)
        brands->connectBrandChanges(this, [this] { refresh(); });
    if (exports)
        exports->connectFoldersChanges(this, [this] { refresh(); });
    // Built at its size before it first shows, so that it opens centred
    // over the window; showing loads the working copy again.
    m_session->load();
    refresh();
}

// Looks the reel up on each call instead of caching it. Empty when the model is gone or has no
// entry for the id any more.
std::optional<kelvast::tasks::Assignment> ReelSheet::stored() const
{
    if (!m_model)
        return std::nullopt;
    const std::optional<AssignmentEntry> entry = m_model.assignments()->entry(m_id);
    return entry ? std::optional<kelvast::tasks::Assignment>(entry->assignment) : std::nullopt;
}

// Goes by the brand of the stored reel, not of the working copy; empty as well when that brand is
// not found.
std::optional<kelvast::tasks::BrandProfile> ReelSheet::brand() const
{
    const std::optional<kelvast::tasks::Assignment> reel = stored();
    if (!reel || !m_brands)
        return std::nullopt;
    return m_brands->brand(reel->brandID);
}

// Decided by the stored status. A reel that no longer exists counts as not posted, so callers that
// need a reel must test stored() too.
bool ReelSheet::posted() const
{
    const std::optional<kelvast::tasks::Assignment> reel = stored();
    return reel && reel->status == kelvast::tasks::AssignmentStatus::posted;
}

std::optional<kelvast::tasks::ExportRef> ReelSheet::video() const
{
    const std::optional<kelvast::tasks::Assignment> reel = stored();
    return reel ? kelvast::tasks::ReelPlan::video(*reel) : std::nullopt;
}

// Checks the working copy, so the list follows the edits before they are saved. The result is also
// empty when there is no working copy or no model.
QStringList ReelSheet::problems() const
{
    const std::optional<kelvast::tasks::Assignment>& draft = m_session->draft();
    if (!draft || !m_model)
        return {};
    return m_model.reels()->reelProblems(*draft);
}

// The content page needs all three: a working copy, the stored reel and its brand. If one goes
// missing while the sheet is open, refresh() turns to the notice page.
bool ReelSheet::showsReel() const
{
    return m_session->draft() && stored() && brand();
}

QString ReelSheet::metaLine(const std::optional<double>& duration)
{
    QStringList parts{QStringLiteral("Reel"), QStringLiteral("9:16")};
    // A missing, zero, negative, NaN or infinite length is left out, which gives "Reel · 9:16".
    // 12.5 seconds are rounded to 13, and the cap of 1e15 keeps the cast within the range of
    // qint64.
    if (duration && *duration > 0 && std::isfinite(*duration)) {
        kelvast::tasks::AssignmentLength length;
        // std::round takes halves away from zero.
        length.seconds = static_cast<qint64>(std::round(std::min(*duration, 1e15)));
        parts.append(length.label());
    }
    return parts.join(QStringLiteral(" · "));
}

// The Instagram handle with "@" in front, or the brand's name when it has no handle.
QString ReelSheet::brandLine(const kelvast::tasks::BrandProfile& brand)
{
    if (const std::optional<QString> handle = brand.handle(kelvast::tasks::Platform::instagram))
        return QStringLiteral("@") + *handle;
    return brand.name;
}

// Date and time must use the same zone: 23:30 UTC is already the next day in Europe/Berlin.
QString ReelSheet::visibleSince(const QDateTime& postedAt, const QTimeZone& zone)
{
    return QStringLiteral("Sichtbar seit ")
        + kelvast::GermanFormat::dateWithSkeleton(postedAt, QStringLiteral("EEEEdMMMM"), zone) + QStringLiteral(", ")
        + GermanDate::time(postedAt, zone) + QStringLiteral(".");
}

QString ReelSheet::statusText() const
{
    // The message of the last action goes before the posting date. A message that is set but empty
    // counts too and leaves the status blank.
    if (m_message)
        return *m_message;
    const std::optional<kelvast::tasks::Assignment> reel = stored();
    const std::optional<kelvast::tasks::BrandProfile> shownBrand = brand();
    if (reel && reel->status == kelvast::tasks::AssignmentStatus::posted && reel->postedAt && shownBrand)
        return visibleSince(*reel->postedAt, shownBrand->timeZone());
    return QString();
}

// Opening and marking each exist twice, as a primary and as a secondary button, and m_opened
// decides which of the two is in use. Null before the content is built and once the reel is
// posted.
QAbstractButton* ReelSheet::openButton() const
{
    if (!m_content || posted())
        return nullptr;
    // The cast gives both branches a common type, which the conditional operator needs for two
    // different button classes.
    return m_opened ? static_cast<QAbstractButton*>(m_openSecondary) : m_openPrimary;
}

QAbstractButton* ReelSheet::markButton() const
{
    if (!m_content || posted())
        return nullptr;
    return m_opened ? static_cast<QAbstractButton*>(m_markPrimary) : m_markSecondary;
}

// The primary button of the current state: opening at first, marking once the reel has been handed
// over. keyPressEvent() clicks it on Return.
QAbstractButton* ReelSheet::defaultButton() const
{
    if (!m_content || posted())
        return nullptr;
    return m_opened ? static_cast<QAbstractButton*>(m_markPrimary) : m_openPrimary;
}

// The context object for whenFinished(): the model's object if there is one, else the sheet. The
// model's object may outlive the sheet, which is why continuations hold a QPointer to the sheet
// and test it first.
QObject* ReelSheet::context() const
{
    return m_model ? m_model.object() : const_cast<ReelSheet*>(this);
}

// --- Saving and the actions ------------------------------------------------------

QFuture<bool> ReelSheet::save()
{
    // A future holding false can simply mean that nothing had to be written: no working copy, a
    // reel that is gone or already posted, or no difference. Callers therefore don't treat it as a
    // reason to stop.
    const std::optional<kelvast::tasks::Assignment>& draft = m_session->draft();
    const std::optional<kelvast::tasks::Assignment> reel = stored();
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    if (!m_model || !changes || !draft || !reel || reel->status == kelvast::tasks::AssignmentStatus::posted)
        return detail_reelsheet::readyReel(false);
    // Only these two fields are edited here, so if both are equal no change is recorded.
    if (draft->caption == reel->caption && draft->postAt == reel->postAt)
        return detail_reelsheet::readyReel(false);
    // Copied out of the session, because draft refers to its working copy, which may change or go
    // before the change is applied.
    const QString caption = draft->caption;
    const std::optional<QDateTime> postAt = draft->postAt;
    // The change sets just caption and time on the assignment it is given. Writing back the whole
    // working copy would overwrite other fields that were changed elsewhere since it was loaded.
    return changes->changeAssignment(m_id, detail_reelsheet::reelChangeName,
                                     [caption, postAt](kelvast::tasks::Assignment& a, const QString&) {
                                         a.caption = caption;
                                         a.postAt = postAt;
                                     });
}

void ReelSheet::setWorking(bool working)
{
    // Only a real switch refreshes. Values the refresh should show, such as m_message and
    // m_opened, are set before this is called.
    if (m_working == working)
        return;
    m_working = working;
    refresh();
}

void ReelSheet::run(std::function<void(QPointer<ReelSheet> sheet)> action)
{
    // A second click or Return while an action is under way is dropped.
    if (m_working)
        return;
    setWorking(true);
    const QPointer<ReelSheet> sheet(this);
    // A failed save is the service's message; the action goes on with what
    // is stored.
    kelvast::whenFinished(context(), save(), [sheet, action = std::move(action)](const QFuture<bool>&) {
        // The action starts with a live sheet and may use it directly until it waits for something
        // itself. It must call setWorking(false) on every path, or the action buttons stay
        // disabled.
        if (sheet)
            action(sheet);
    });
}

void ReelSheet::copyText()
{
    run([](QPointer<ReelSheet> sheet) {
        // Copies from the working copy, so the clipboard gets the text on screen even if the save
        // did not go through.
        if (const std::optional<kelvast::tasks::Assignment>& draft = sheet->m_session->draft(); draft && sheet->m_model)
            sheet->m_model.reels()->copyReelText(*draft);
        sheet->m_message = QStringLiteral("Der Text ist kopiert.");
        sheet->setWorking(false);
        sheet->refresh();
    });
}

void ReelSheet::openInEdits()
{
    run([](QPointer<ReelSheet> sheet) {
        // Read only now, after the save, so that the reel handed over contains the caption and
        // time just written.
        const std::optional<kelvast::tasks::Assignment> reel = sheet->stored();
        if (!reel || !sheet->m_model) {
            // Nothing was handed over, so an older message must not remain as if it described this
            // attempt.
            sheet->m_message = std::nullopt;
            sheet->setWorking(false);
            sheet->refresh();
            return;
        }
        kelvast::whenFinished(sheet->context(), sheet->m_model.reels()->handOffReel(*reel),
                              [sheet](const QFuture<QString>& sentence) {
                                  // This is a second wait after the one in run(), and the sheet
                                  // may have been destroyed in between, so it is tested again.
                                  if (!sheet)
                                      return;
                                  // A cancelled future finishes without a result, and result() may
                                  // not be called on it then.
                                  sheet->m_message = sentence.resultCount() > 0 ? sentence.result() : QString();
                                  // Swaps the button pairs: marking becomes the primary button,
                                  // while opening stays available as the secondary one.
                                  sheet->m_opened = true;
                                  sheet->setWorking(false);
                                  sheet->refresh();
                              });
    });
}

void ReelSheet::markPosted()
{
    run([](QPointer<ReelSheet> sheet) {
        if (!sheet->m_model) {
            sheet->setWorking(false);
            return;
        }
        kelvast::whenFinished(sheet->context(), sheet->m_model.reels()->markReelVisible(sheet->m_id),
                              [sheet](const QFuture<bool>& marked) {
                                  if (!sheet)
                                      return;
                                  // Ends the working state before the outcome is looked at, so
                                  // that the buttons can be used again when marking did not
                                  // succeed.
                                  sheet->setWorking(false);
                                  // Only a confirmed mark closes the sheet; otherwise it stays
                                  // open for another try.
                                  if (marked.resultCount() > 0 && marked.result())
                                      sheet->accept();
                              });
    });
}

void ReelSheet::saveAndClose()
{
    // Does not go through run(), so closing also works while another action is still waiting. The
    // sheet closes when the save has finished, whatever its result.
    const QPointer<ReelSheet> sheet(this);
    kelvast::whenFinished(context(), save(), [sheet](const QFuture<bool>&) {
        if (sheet)
            sheet->accept();
    });
}

// --- Building and following the stores ---------------------------------------------

void ReelSheet::build()
{
    // Makes only the stack and its notice page. The content page follows in buildContent(), when
    // refresh() first has a reel to show.
    const GoneStack pages =
        makeGoneStack(*this, QStringLiteral("Diesen Reel gibt es nicht mehr."), QStringLiteral("reelSheetMissing"));
    m_stack = pages.stack;
    m_missing = pages.notice;
}

void ReelSheet::buildContent()
{
    // Runs once per sheet. Most texts start empty here and are filled by the refresh functions,
    // which expect all of these widgets to exist.
    m_content = new QWidget(m_stack);
    QVBoxLayout* column = makeSheetContent(m_content, QStringLiteral("reelSheetContent"));

    // Header.
    m_header = new QHBoxLayout;
    m_header->setContentsMargins(24, 16, 24, 16);
    m_header->setSpacing(12);
    m_title = detail_reelsheet::reelLabel({}, Font::text(19, 650.0), Palette::ink(), m_content);
    m_title->setObjectName(QStringLiteral("reelSheetTitle"));
    // An explicit minimum replaces the label's own size hint in the layout, so a long title gets
    // cut instead of forcing the sheet wider.
    m_title->setMinimumWidth(80);
    m_header->addWidget(m_title);
    // This stretch sits at index 1 until refreshHeader() inserts the state pill there, which puts
    // the pill right beside the title.
    m_header->addStretch();
    m_brand = detail_reelsheet::reelLabel({}, Font::text(12), Palette::inkMuted(), m_content);
    m_brand->setObjectName(QStringLiteral("reelSheetBrand"));
    m_header->addWidget(m_brand);
    column->addLayout(m_header);
    column->addWidget(editorDivider(m_content));

    // Body: the video column and the text column.
    auto* body = new QHBoxLayout;
    body->setContentsMargins(24, 24, 24, 24);
    body->setSpacing(24);
    auto* videoColumn = new QVBoxLayout;
    videoColumn->setSpacing(8);
    m_preview = new ReelPreview(m_exports.data(), m_content);
    videoColumn->addWidget(m_preview);
    m_videoFacts = new QWidget(m_content);
    m_videoFacts->setObjectName(QStringLiteral("reelSheetVideoFacts"));
    m_videoFacts->setFixedWidth(ReelPreview::previewWidth);
    auto* facts = new QVBoxLayout(m_videoFacts);
    facts->setContentsMargins(0, 0, 0, 0);
    facts->setSpacing(2);
    m_fileName = detail_reelsheet::reelLabel({}, Font::text(13, Font::Weight::medium), Palette::ink(), m_videoFacts);
    m_fileName->setObjectName(QStringLiteral("reelSheetFileName"));
    facts->addWidget(m_fileName);
    m_meta = detail_reelsheet::reelLabel(metaLine(std::nullopt), Font::figures(12), Palette::inkMuted(), m_videoFacts);
    m_meta->setObjectName(QStringLiteral("reelSheetMeta"));
    facts->addWidget(m_meta);
    videoColumn->addWidget(m_videoFacts);
    m_copy = new LinkButton(QStringLiteral("Text kopieren"), false, m_content);
    m_copy->setObjectName(QStringLiteral("reelSheetCopy"));
    m_copy->setToolTip(
        QStringLiteral("Legt Text, Hashtags und Ort in die Zwischenablage, so wie sie zu Instagram gehen."));
    connect(m_copy, &QAbstractButton::clicked, this, &ReelSheet::copyText);
    videoColumn->addWidget(m_copy, 0, Qt::AlignLeft);
    videoColumn->addStretch();
    body->addLayout(videoColumn);

    m_scroll = new QScrollArea(m_content);
    m_scroll->setObjectName(QStringLiteral("reelSheetTextScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* holder = new QWidget(m_scroll);
    Palette::fillWithPaper(holder);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_textColumn = new QWidget(holder);
    m_textColumn->setObjectName(QStringLiteral("reelSheetTextColumn"));
    m_textColumn->setMaximumWidth(560);
    auto* text = new QVBoxLayout(m_textColumn);
    // Room at the right for the scroll bar.
    text->setContentsMargins(0, 0, 12, 16);
    text->setSpacing(24);

    auto* time = new PostInspectorSection(QStringLiteral("Uhrzeit"), m_textColumn);
    // Only a starting value: refreshHeader() sets the brand's calendar. UTC steps in if the Berlin
    // calendar cannot be created.
    std::optional<kelvast::Calendar> calendar = kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    m_time = new ZonedDateTimeEdit(calendar.value_or(kelvast::Calendar::utc()), time);
    m_time->setObjectName(QStringLiteral("reelSheetTime"));
    m_time->setAccessibleName(QStringLiteral("Uhrzeit"));
    m_time->field()->setAccessibleName(QStringLiteral("Uhrzeit"));
    time->contentLayout()->addWidget(m_time, 0, Qt::AlignLeft);
    auto* note = new PostInspectorNote(QStringLiteral("Zur Uhrzeit meldet sich der ")
                                           + kelvast::PlatformWords::word(QStringLiteral("Mac"))
                                           + QStringLiteral(". Den Song wählst du in Edits, gepostet wird dort."),
                                       time);
    note->setObjectName(QStringLiteral("reelSheetTimeNote"));
    time->contentLayout()->addWidget(note);
    text->addWidget(time);
    // The working copy is changed as a copy and set back as a whole, which makes the session
    // report the change. Until the time is edited here, postAt stays empty although the field
    // shows the current time.
    connect(m_time, &ZonedDateTimeEdit::edited, this, [this](const QDateTime& instant) {
        std::optional<kelvast::tasks::Assignment> draft = m_session->draft();
        if (!draft || posted())
            return;
        draft->postAt = instant;
        m_session->setDraft(draft);
    });

    // Shares the session with the sheet, so caption edits reach the checks and the save without
    // further wiring.
    m_caption = new PostEditorTextTab(m_session, m_textColumn);
    text->addWidget(m_caption);

    auto* check = new PostInspectorSection(QStringLiteral("Prüfung"), m_textColumn);
    check->setObjectName(QStringLiteral("reelSheetCheck"));
    // Kept so that refreshChecks() can replace the rows under this heading.
    m_checks = check->contentLayout();
    text->addWidget(check);
    text->addStretch();
    // At most 560 wide, at the left; the rest stays empty.
    holderLayout->addWidget(m_textColumn);
    holderLayout->addStretch();
    m_scroll->setWidget(holder);
    body->addWidget(m_scroll, 1);
    column->addLayout(body, 1);
    column->addWidget(editorDivider(m_content));

    // Footer.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 16, 24, 16);
    footer->setSpacing(12);
    m_status = detail_reelsheet::reelLabel({}, Font::text(12), Palette::inkMuted(), m_content);
    m_status->setObjectName(QStringLiteral("reelSheetStatus"));
    m_status->setWordWrap(true);
    // Room for two lines of text, with 2 pixels to spare.
    m_status->setMaximumHeight(QFontMetrics(m_status->font()).lineSpacing() * 2 + 2);
    // With its width ignored, a long status takes the space left beside the buttons and wraps,
    // rather than widening the sheet.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    footer->addWidget(m_status, 1);
    m_close = new SecondaryButton(QStringLiteral("Schließen"), m_content);
    m_close->setObjectName(QStringLiteral("reelSheetClose"));
    // Escape has to act through this button, because QDialog's own handling would reject the
    // dialog without saving.
    m_close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_close, &QAbstractButton::clicked, this, &ReelSheet::saveAndClose);
    footer->addWidget(m_close);
    const QString openTitle = QStringLiteral("In Edits öffnen");
    const QString markTitle = QStringLiteral("Als gepostet markieren");
    m_markSecondary = new SecondaryButton(markTitle, m_content);
    m_markSecondary->setObjectName(QStringLiteral("reelSheetMark"));
    m_openPrimary = new PrimaryButton(openTitle, m_content);
    m_openPrimary->setObjectName(QStringLiteral("reelSheetOpen"));
    m_openPrimary->setToolTip(QStringLiteral("Legt den Text in die Zwischenablage und öffnet das Video in Edits."));
    m_openSecondary = new SecondaryButton(openTitle, m_content);
    m_openSecondary->setObjectName(QStringLiteral("reelSheetOpenAgain"));
    m_markPrimary = new PrimaryButton(markTitle, m_content);
    m_markPrimary->setObjectName(QStringLiteral("reelSheetMarkPrimary"));
    // The order keeps the primary button at the far right in both states, since only one pair is
    // visible at a time. The casts give the list a single element type.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(m_markSecondary), static_cast<QAbstractButton*>(m_openPrimary),
          static_cast<QAbstractButton*>(m_openSecondary), static_cast<QAbstractButton*>(m_markPrimary)})
        footer->addWidget(button);
    connect(m_markSecondary, &QAbstractButton::clicked, this, &ReelSheet::markPosted);
    connect(m_markPrimary, &QAbstractButton::clicked, this, &ReelSheet::markPosted);
    connect(m_openPrimary, &QAbstractButton::clicked, this, &ReelSheet::openInEdits);
    connect(m_openSecondary, &QAbstractButton::clicked, this, &ReelSheet::openInEdits);
    column->addLayout(footer);

    m_stack->addWidget(m_content);
}

void ReelSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance after minimising. Loading
    // again then would throw away edits that are not saved yet.
    if (event->spontaneous())
        return;
    // The working copy is the stored reel each time the sheet comes up.
    m_session->load();
    // Asked only for a reel that exists and is still to be posted.
    if (ContentPlanModel* model = m_model; model && stored() && !posted())
        model->requestNoticePermission();
    refresh();
    // With the focus on the page itself rather than in a text field, Return goes to the default
    // button straight away.
    if (m_content && m_stack->currentWidget() == m_content)
        m_content->setFocus(Qt::OtherFocusReason);
}

void ReelSheet::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries KeypadModifier and counts as well; Shift+Return, for
    // example, is left to QDialog.
    const bool isReturn = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier);
    // The hashtag field takes its own Return.
    if (isReturn && !qobject_cast<QLineEdit*>(focusWidget())) {
        // Null for a posted reel or the notice page. In that case, or if the button is disabled,
        // the key goes on to QDialog.
        QAbstractButton* button = defaultButton();
        if (button && button->isVisible() && button->isEnabled()) {
            button->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void ReelSheet::refresh()
{
    const bool shows = showsReel();
    // The content is built on first need and kept, even if the reel disappears later and the
    // notice page takes over.
    if (shows && !m_content)
        buildContent();
    QWidget* wanted = shows ? m_content : m_missing;
    // The window is resized only when the page changes, so a size the user has chosen survives
    // ordinary refreshes.
    const bool turned = m_stack->currentWidget() != wanted;
    if (turned)
        m_stack->setCurrentWidget(wanted);
    if (!shows) {
        if (turned) {
            // The content's minimum would keep the window large, so it has to be lifted before
            // shrinking to the notice.
            setMinimumSize(0, 0);
            // expandedTo() takes the larger value in each direction: a notice of 300 by 200 gives
            // 360 by 200.
            resize(m_missing->sizeHint().expandedTo(QSize(360, 160)));
        }
        return;
    }
    refreshHeader();
    refreshVideo();
    refreshChecks();
    refreshFooter();
    // Measured once the content holds its texts: empty labels that wrap ask
    // for a width no text needs.
    holdMinimum();
    if (turned)
        resize(QSize(idealWidth, idealHeight).expandedTo(minimumSize()).expandedTo(size()));
}

void ReelSheet::holdMinimum()
{
    // The notice page has no such minimum, so layout requests that arrive while it is showing are
    // ignored.
    if (!m_content || m_stack->currentWidget() != m_content)
        return;
    // Worked out afresh each time, so the minimum also shrinks again when check lines disappear,
    // but not below the fixed values.
    const QSize needed = QSize(minimumWidthValue, minimumHeightValue).expandedTo(layout()->minimumSize());
    if (needed != minimumSize())
        setMinimumSize(needed);
}

bool ReelSheet::event(QEvent* event)
{
    // The layout has taken the change when its request arrives here: a check
    // line or the status text that came later may need more room.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest)
        holdMinimum();
    return handled;
}

void ReelSheet::refreshHeader()
{
    const std::optional<kelvast::tasks::Assignment> reel = stored();
    const std::optional<kelvast::tasks::BrandProfile> shownBrand = brand();
    if (!reel || !shownBrand)
        return;
    m_title->setText(reel->title);
    // The pill is built from one state of the reel, so it is replaced when the stored reel differs
    // from the one it was made for, and otherwise left alone.
    if (!m_pill || m_pillReel != reel) {
        delete m_pill;
        m_pill = new PostStatePill(*reel, false, m_content);
        m_pill->setObjectName(QStringLiteral("reelSheetPill"));
        m_header->insertWidget(1, m_pill);
        m_pillReel = reel;
    }
    m_brand->setText(brandLine(*shownBrand));

    // The clock of the brand's zone; the time of the working copy, else now.
    if (m_timeZoneID != shownBrand->timeZoneID) {
        m_timeZoneID = shownBrand->timeZoneID;
        std::optional<kelvast::Calendar> calendar = kelvast::Calendar::create(shownBrand->timeZone());
        if (calendar)
            m_time->setCalendar(*calendar);
    }
    const std::optional<kelvast::tasks::Assignment>& draft = m_session->draft();
    m_time->setInstant(draft && draft->postAt ? *draft->postAt : QDateTime::currentDateTimeUtc());
    const bool isPosted = reel->status == kelvast::tasks::AssignmentStatus::posted;
    // Disabling the column also disables its children, so time and caption of a posted reel can't
    // be edited.
    m_textColumn->setEnabled(!isPosted);
}

void ReelSheet::refreshVideo()
{
    const std::optional<kelvast::tasks::ExportRef> shownVideo = video();
    m_preview->setVideo(shownVideo);
    m_videoFacts->setVisible(shownVideo.has_value());
    if (shownVideo) {
        const QString name = shownVideo->path.name();
        // The middle is cut so that the beginning and the extension of the file name stay
        // readable; the tooltip and the accessible name carry it in full.
        m_fileName->setText(
            QFontMetrics(m_fileName->font()).elidedText(name, Qt::ElideMiddle, ReelPreview::previewWidth));
        m_fileName->setToolTip(name);
        m_meta->setText(metaLine(m_duration));
        m_videoFacts->setAccessibleName(name + QStringLiteral(", ") + m_meta->text());
    }
    m_copy->setVisible(!posted());
    m_copy->setEnabled(!m_working);
    // The answer calls refreshVideo() again. That does not loop, because the video then equals
    // m_durationRef and loadDuration() returns at once.
    loadDuration(shownVideo);
}

void ReelSheet::loadDuration(const std::optional<kelvast::tasks::ExportRef>& shownVideo)
{
    if (shownVideo == m_durationRef || !m_model)
        return;
    // Noted before the answer arrives, so refreshes in the meantime don't ask for the same video
    // again.
    m_durationRef = shownVideo;
    if (!shownVideo)
        return;
    // If video A is asked for as 1 and video B as 2, a late answer for A finds 2 in the member and
    // is dropped.
    const quint64 generation = ++m_durationGeneration;
    const QPointer<ReelSheet> sheet(this);
    kelvast::whenFinished(context(), m_model.reels()->reelDuration(*shownVideo),
                          [sheet, generation](const QFuture<std::optional<double>>& found) {
                              // Only the newest video's length counts.
                              if (!sheet || sheet->m_durationGeneration != generation)
                                  return;
                              // Without a result the length stays unknown, and metaLine() leaves
                              // it out.
                              sheet->m_duration = found.resultCount() > 0 ? found.result() : std::nullopt;
                              if (sheet->m_content)
                                  sheet->refreshVideo();
                          });
}

void ReelSheet::refreshChecks()
{
    const QStringList found = problems();
    // The check runs on every refresh, also while typing, so the rows are rebuilt only when the
    // list has changed.
    if (m_shownProblems == found)
        return;
    m_shownProblems = found;
    // Deleting a row also takes it out of its layout. Both lists are cleared right after, as they
    // would otherwise hold dangling pointers.
    for (QWidget* row : std::as_const(m_checkRows))
        delete row;
    m_checkRows.clear();
    m_checkLines.clear();
    const auto addLine = [this](const QString& symbol, const QString& text, const QColor& colour) {
        auto* row = new QWidget(m_textColumn);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // Aligned to the top, so the symbol stays beside the first line when the text wraps.
        line->addWidget(new SymbolGlyph(symbol, 14, colour, QSize(18, 18), row), 0, Qt::AlignTop);
        QLabel* label = detail_reelsheet::reelLabel(text, Font::text(14), colour, row);
        label->setWordWrap(true);
        label->setObjectName(QStringLiteral("reelSheetCheckLine"));
        line->addWidget(label, 1);
        m_checks->addWidget(row);
        m_checkRows.append(row);
        m_checkLines.append(label);
    };
    // No problems give one confirming line; otherwise each problem gets its own row, in the order
    // it was reported.
    if (found.isEmpty())
        addLine(QStringLiteral("checkmark.circle"), QStringLiteral("Video, Text und Hashtags passen."),
                Palette::inkMuted());
    for (const QString& problem : found)
        addLine(QStringLiteral("exclamationmark.circle"), problem, Palette::alert());
}

void ReelSheet::refreshFooter()
{
    // The text column keeps the height it needs at its narrowest: the scroll
    // area scrolls it, never squeezes the caption editor.
    m_textColumn->setMinimumHeight(m_textColumn->layout()->sizeHint().height());
    m_status->setText(statusText());
    const bool open = !posted();
    // While the reel is open exactly one pair is visible, chosen by m_opened; once it is posted,
    // all four are hidden.
    m_markSecondary->setVisible(open && !m_opened);
    m_openPrimary->setVisible(open && !m_opened);
    m_openSecondary->setVisible(open && m_opened);
    m_markPrimary->setVisible(open && m_opened);
    m_markSecondary->setEnabled(!m_working);
    // Only the first opening waits for an empty problem list. Opening again and marking stay
    // possible with problems, as the reel may already have been posted.
    m_openPrimary->setEnabled(!m_working && problems().isEmpty());
    m_openSecondary->setEnabled(!m_working);
    m_markPrimary->setEnabled(!m_working);
}

} // namespace quorvel
