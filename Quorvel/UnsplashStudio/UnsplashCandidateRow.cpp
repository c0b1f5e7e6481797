/*
 * Shows one portfolio photo as a card with picture, checklist and editable text, and writes edits
 * back through the service. Checklist data flows from refresh, which fetches it, to
 * buildChecklist, which makes the line widgets, and updateChecklist, which sets their state. Text
 * takes another path: load fills the fields from the stored entry when the card appears, typed
 * copies them into members and starts the delayed save, and store compares those members with the
 * stored metadata before writing. The picture widget loads its image separately, on its first
 * show.
 */
#include "Quorvel/UnsplashStudio/UnsplashCandidateRow.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/AutoSave.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashViews/UnsplashTextFields.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace quorvel {

using kelvast::RelativePath;
using kelvast::unsplash::UnsplashChecklist;
using kelvast::unsplash::UnsplashPhotoMetadata;
using kelvast::unsplash::UnsplashPortfolioEntry;

namespace {

QLabel* candidateRowLabel(const QString& text, double size, Font::Weight weight, const QColor& colour, QWidget* parent)
{
    return makeLabel(text, Font::text(size, weight), colour, parent);
}

/// The shape of a checklist as the card lays it out: which points there
/// are, with which verdict and text, and which of them are questions.
bool candidateRowSameShape(const UnsplashChecklist& a, const UnsplashChecklist& b)
{
    // The verdict is part of this comparison on purpose: a line gets its spinner when it is built,
    // so a changed verdict has to lead to new lines.
    return a.items() == b.items() && a.questions() == b.questions();
}

} // namespace

// ---- UnsplashPortfolioPicture ----------------------------------------------------

UnsplashPortfolioPicture::UnsplashPortfolioPicture(const QString& file, double side, QSize shown, double radius,
                                                   QWidget* parent)
    : QWidget(parent), m_file(file), m_side(side), m_radius(radius)
{
    setFixedSize(shown);
}

void UnsplashPortfolioPicture::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // One request per widget, even if the result was a missing image; later shows reuse what
    // arrived.
    if (m_requested)
        return;
    m_requested = true;
    const QPointer<UnsplashPortfolioPicture> self(this);
    // The answer can come after the widget is gone, hence the guarded pointer. Until it comes,
    // m_image is empty and m_missing tells paintEvent whether a request has already failed.
    ThumbnailCache::shared().image(m_file, m_side, this, [self](std::optional<QImage> image) {
        if (!self)
            return;
        self->m_missing = !image.has_value();
        self->m_image = std::move(image);
        self->update();
    });
}

void UnsplashPortfolioPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    // The clip has to be set before the thumbnail is painted, since it is what rounds the corners.
    painter.setClipPath(roundedShape(area, m_radius));
    Thumbnail::paint(painter, area, m_image, m_missing, m_file, m_side);
}

// ---- UnsplashCandidateRow -------------------------------------------------------

UnsplashCandidateRow::UnsplashCandidateRow(UnsplashStudioModel* model, UnsplashService* unsplash,
                                           UnsplashPortfolioEntry entry, QWidget* parent)
    : QWidget(parent), m_model(model), m_unsplash(unsplash), m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("UnsplashCandidateRow"));
    setAttribute(Qt::WA_StyledBackground, false);
    // As tall as its wrapped lines need at the width it is given.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->setAlignment(Qt::AlignTop);

    // The picture, only with a library folder.
    std::optional<QString> folder;
    if (m_model)
        folder = m_model->libraryFolder();
    // Without a folder, or when the path yields no file, m_picture stays null; arrange and
    // minimumSizeHint then leave out its width and the gap beside it.
    if (folder) {
        if (const std::optional<QString> file = m_entry.path.url(*folder)) {
            m_picture = new UnsplashPortfolioPicture(*file, 240, QSize(150, 100), 8, this);
            row->addWidget(m_picture, 0, Qt::AlignTop);
        }
    }

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    row->addLayout(column, 1);

    // The header line: name, "Geprüft", space, "Entfernen".
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    m_name = candidateRowLabel(m_entry.path.name(), 14, Font::Weight::semibold, Palette::ink(), this);
    header->addWidget(m_name);
    m_ready = new QWidget(this);
    auto* ready = new QHBoxLayout(m_ready);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(4);
    ready->addWidget(
        new SymbolGlyph(QStringLiteral("checkmark.circle.fill"), 12, Palette::ok(), QSize(14, 14), m_ready));
    ready->addWidget(candidateRowLabel(QStringLiteral("Geprüft"), 12, Font::Weight::semibold, Palette::ok(), m_ready));
    m_ready->setAccessibleName(QStringLiteral("Geprüft"));
    m_ready->hide();
    header->addWidget(m_ready);
    header->addStretch(1);
    m_remove = new LinkButton(QStringLiteral("Entfernen"), false, this);
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        // The text of a photo that leaves the portfolio is not kept.
        dropPendingSave();
        emit removeRequested(m_entry.path);
    });
    header->addWidget(m_remove);
    column->addLayout(header);

    // Checklist and text, side by side or one above the other.
    m_body = new QBoxLayout(QBoxLayout::LeftToRight);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(24);
    column->addLayout(m_body);

    m_checklistColumn = new QWidget(this);
    // The fixed width makes wrapping predictable and is the figure arrange counts with when it
    // decides whether both columns fit.
    m_checklistColumn->setFixedWidth(checklistWidth);
    m_checklistLayout = new QVBoxLayout(m_checklistColumn);
    m_checklistLayout->setContentsMargins(0, 0, 0, 0);
    m_checklistLayout->setSpacing(6);
    m_checklistLayout->setAlignment(Qt::AlignTop);
    m_checklistLayout->addWidget(candidateRowLabel(QStringLiteral("Prüfliste"), 12, Font::Weight::semibold,
                                                   Palette::inkMuted(), m_checklistColumn));
    // Each column in a row of its own with a stretch: the column is then
    // asked for its height at its own width (an aligned or narrower widget
    // would be asked at the width of the whole cell, and its wrapped lines
    // would not fit).
    auto* checkRow = new QHBoxLayout;
    checkRow->setContentsMargins(0, 0, 0, 0);
    checkRow->addWidget(m_checklistColumn);
    checkRow->addStretch(1);
    m_body->addLayout(checkRow, 0);

    m_textColumn = new QWidget(this);
    auto* text = new QVBoxLayout(m_textColumn);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(6);
    text->addWidget(candidateRowLabel(QStringLiteral("Text für Unsplash"), 12, Font::Weight::semibold,
                                      Palette::inkMuted(), m_textColumn));
    m_fields = new UnsplashTextFields(m_textColumn);
    text->addWidget(m_fields);
    text->addStretch(1);
    // The minimum is also part of the threshold in arrange, so both must use the same constant.
    m_textColumn->setMinimumWidth(textMinimumWidth);
    m_textColumn->setMaximumWidth(textMaximumWidth);
    auto* textRow = new QHBoxLayout;
    textRow->setContentsMargins(0, 0, 0, 0);
    textRow->addWidget(m_textColumn, 1);
    textRow->addStretch(0);
    m_body->addLayout(textRow, 1);
    m_body->addStretch(0);

    // Typing stores after a pause; hiding or going stores at once.
    m_autoSave = new AutoSave(
        this, [this] { store(); }, saveDelayMs);
    connect(m_fields, &UnsplashTextFields::descriptionChanged, this, &UnsplashCandidateRow::typed);
    connect(m_fields, &UnsplashTextFields::placeChanged, this, &UnsplashCandidateRow::typed);
    connect(m_fields, &UnsplashTextFields::tagsChanged, this, &UnsplashCandidateRow::typed);

    // Comes last because it fills the checklist column and switches m_ready, which must exist by
    // now. The text fields stay unfilled until the first showEvent calls load.
    refresh();
}

UnsplashCandidateRow::~UnsplashCandidateRow()
{
    // A save still waiting runs while every field is alive.
    delete m_autoSave;
    m_autoSave = nullptr;
}

void UnsplashCandidateRow::setEntry(const UnsplashPortfolioEntry& entry)
{
    // An unchanged entry costs nothing. A changed one updates the checklist but leaves the text
    // fields alone, so text being typed is not overwritten.
    if (entry == m_entry)
        return;
    m_entry = entry;
    refresh();
}

bool UnsplashCandidateRow::isMeasuring() const
{
    return m_unsplash && m_unsplash->measuring().contains(m_entry.path);
}

void UnsplashCandidateRow::refresh()
{
    if (!m_unsplash)
        return;
    UnsplashChecklist list = m_unsplash->checklist(m_entry.path);
    const bool measuring = isMeasuring();
    // Has to be worked out before the new list is moved into m_checklist. If just the measuring
    // state or the confirmed checks differ, the existing lines are kept and updated in place.
    const bool rebuild = !m_checklist || !candidateRowSameShape(*m_checklist, list);
    m_checklist = std::move(list);
    m_measuring = measuring;
    if (rebuild)
        buildChecklist();
    updateChecklist();
}

void UnsplashCandidateRow::buildChecklist()
{
    // Called with m_checklist set. Hidden lines no longer take room in the layout, and deferred
    // deletion matters because a click on one of these checkboxes can lead back here while the box
    // is still emitting. The heading is not in m_lines and stays.
    for (const ChecklistLine& line : std::as_const(m_lines)) {
        line.line->hide();
        line.line->deleteLater();
    }
    m_lines.clear();
    QStringList questionIDs;
    for (const auto& question : m_checklist->questions())
        questionIDs.append(question.id);
    for (const auto& item : m_checklist->items()) {
        ChecklistLine line;
        line.id = item.id;
        // An item whose id is also among the questions is answered by the user and gets a
        // checkbox; the others show a verdict mark.
        if (questionIDs.contains(item.id)) {
            // A checkbox with its text beside it, wrapped to the column; a
            // click on the text switches it as well.
            line.line = new QWidget(m_checklistColumn);
            auto* row = new QHBoxLayout(line.line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            line.box = new QCheckBox(line.line);
            // The box carries no text of its own, so its name has to be given for screen readers.
            line.box->setAccessibleName(item.text);
            row->addWidget(line.box, 0, Qt::AlignTop);
            auto* label = candidateRowLabel(item.text, 12, Font::Weight::regular, Palette::ink(), line.line);
            label->setWordWrap(true);
            label->installEventFilter(this);
            // This property is how eventFilter finds the box that belongs to a clicked label.
            label->setProperty("checklistBox", QVariant::fromValue<QObject*>(line.box));
            row->addWidget(label, 1);
            // Copied, because item refers into m_checklist, which the next refresh replaces while
            // this connection lives on.
            const QString id = item.id;
            // clicked is emitted for the user's click and for click() called by eventFilter, but
            // not for setChecked, so showing a stored answer does not write it again.
            connect(line.box, &QCheckBox::clicked, this, [this, id](bool on) {
                if (m_unsplash)
                    m_unsplash->setCheck(id, on, m_entry.path);
            });
        } else {
            line.line = new QWidget(m_checklistColumn);
            auto* row = new QHBoxLayout(line.line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            auto* mark = new QWidget(line.line);
            mark->setFixedSize(14, 14);
            auto* stack = new QHBoxLayout(mark);
            stack->setContentsMargins(0, 0, 0, 0);
            line.glyph = new SymbolGlyph(QString(), 12, Palette::inkMuted(), QSize(14, 14), mark);
            stack->addWidget(line.glyph);
            // Other verdicts leave the spinner null, which updateChecklist and markOf test for.
            if (item.verdict == UnsplashChecklist::Verdict::pending) {
                line.spinner = new ActivitySpinner(12, mark);
                stack->addWidget(line.spinner);
            }
            line.mark = mark;
            row->addWidget(mark, 0, Qt::AlignTop);
            auto* label = candidateRowLabel(item.text, 12, Font::Weight::regular, Palette::ink(), line.line);
            label->setWordWrap(true);
            row->addWidget(label, 1);
        }
        m_checklistLayout->addWidget(line.line);
        // A child added to a parent that is already on screen starts hidden, so lines made by a
        // later rebuild need this call.
        line.line->show();
        m_lines.append(line);
    }
}

void UnsplashCandidateRow::updateChecklist()
{
    const QList<UnsplashChecklist::Item>& items = m_checklist->items();
    for (const ChecklistLine& line : std::as_const(m_lines)) {
        const auto item = std::find_if(items.begin(), items.end(), [&](const UnsplashChecklist::Item& candidate) {
            return candidate.id == line.id;
        });
        if (item == items.end())
            continue;
        if (line.box) {
            // The tick comes from the entry's confirmed checks, not from the item's verdict;
            // signals are blocked so that setting it looks like no change by the user.
            const QSignalBlocker quiet(line.box);
            line.box->setChecked(m_entry.confirmedChecks.contains(line.id));
            continue;
        }
        switch (item->verdict) {
        case UnsplashChecklist::Verdict::ok:
            line.glyph->set(QStringLiteral("checkmark.circle.fill"), Palette::ok());
            break;
        case UnsplashChecklist::Verdict::warning:
            line.glyph->set(QStringLiteral("exclamationmark.circle"), Palette::inkMuted());
            break;
        case UnsplashChecklist::Verdict::blocked:
            line.glyph->set(QStringLiteral("xmark.circle.fill"), Palette::alert());
            break;
        case UnsplashChecklist::Verdict::pending:
            line.glyph->set(QStringLiteral("clock"), Palette::inkMuted());
            break;
        }
        // Glyph and spinner share one mark and exclude each other. A pending line shows the
        // spinner while the photo is being measured and the clock otherwise.
        const bool spinning = line.spinner && m_measuring;
        if (line.spinner)
            line.spinner->setVisible(spinning);
        line.glyph->setVisible(!spinning);
    }
    // Depends on the confirmed checks as well as the checklist, so it is worked out on each
    // update, even when no line was rebuilt.
    m_ready->setVisible(m_checklist->isReady(m_entry.confirmedChecks));
}

bool UnsplashCandidateRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Objects without the property give a null box and fall through to the base class. For a
        // left click on a label the event ends here, after the box has been clicked in its place.
        if (auto* box = qobject_cast<QCheckBox*>(watched->property("checklistBox").value<QObject*>());
            box && mouse->button() == Qt::LeftButton) {
            box->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Null for an unknown id and also for a line that shows a verdict instead of a box.
QCheckBox* UnsplashCandidateRow::checkBox(const QString& id) const
{
    for (const ChecklistLine& line : m_lines)
        if (line.id == id)
            return line.box;
    return nullptr;
}

QString UnsplashCandidateRow::markOf(const QString& id) const
{
    for (const ChecklistLine& line : m_lines) {
        if (line.id != id || line.box)
            continue;
        // isHidden asks for the spinner's own state; isVisible would also be false while the card
        // itself is not on screen. Questions and unknown ids give an empty string.
        if (line.spinner && !line.spinner->isHidden())
            return QStringLiteral("progress");
        return line.glyph->name();
    }
    return {};
}

UnsplashPhotoMetadata UnsplashCandidateRow::rebuilt(const QString& description, const QString& place,
                                                    const QString& tags)
{
    UnsplashPhotoMetadata made;
    made.description = description;
    // An empty place leaves locationName unset, the reverse of load, which shows an unset place as
    // empty text.
    if (!place.isEmpty())
        made.locationName = place;
    // Splitting drops pieces of zero length only: "sea, ,sky" gives "sea", " " and "sky", and the
    // blank piece is left to cleanTags.
    made.tags = UnsplashPhotoMetadata::cleanTags(tags.split(QLatin1Char(','), Qt::SkipEmptyParts));
    return made;
}

void UnsplashCandidateRow::load()
{
    // The stored entry as it is now: the page may not have passed on the
    // last change yet.
    if (m_unsplash) {
        // If the portfolio no longer has the path, the entry held so far is shown.
        if (const std::optional<UnsplashPortfolioEntry> current = m_unsplash->portfolio().entry(m_entry.path))
            m_entry = *current;
    }
    m_description = descriptionText(m_entry.metadata);
    m_place = m_entry.metadata.locationName.value_or(QString());
    // Joined with commas because rebuilt splits at them; the two have to agree on the separator.
    m_tags = m_entry.metadata.tags.join(QStringLiteral(", "));
    m_fields->setDescription(m_description);
    m_fields->setPlace(m_place);
    m_fields->setTags(m_tags);
}

void UnsplashCandidateRow::store()
{
    if (!m_unsplash)
        return;
    // Storing a text for a photo that was taken out of the portfolio would
    // mark it again.
    const std::optional<UnsplashPortfolioEntry> current = m_unsplash->portfolio().entry(m_entry.path);
    if (!current)
        return;
    // Built from the member copies rather than the fields, then compared with the stored metadata,
    // so a save that changes nothing does not reach the service.
    const UnsplashPhotoMetadata made = rebuilt(m_description, m_place, m_tags);
    if (made == current->metadata)
        return;
    m_unsplash->setMetadata(made, m_entry.path);
}

void UnsplashCandidateRow::typed()
{
    // All three are copied whichever field changed, so the delayed store works on one consistent
    // set of texts.
    m_description = m_fields->description();
    m_place = m_fields->place();
    m_tags = m_fields->tags();
    m_autoSave->touch();
}

void UnsplashCandidateRow::dropPendingSave()
{
    // Drops the waiting save but not the copied texts; a later edit can start a new one. The
    // pointer is null once the destructor has deleted the object.
    if (m_autoSave)
        m_autoSave->cancel();
}

void UnsplashCandidateRow::flushPendingSave()
{
    // Runs a waiting save now instead of after the delay; the list calls this for its built cards
    // from flushSaves.
    if (m_autoSave)
        m_autoSave->flush();
}

void UnsplashCandidateRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Loading then would replace text still waiting to be stored.
    if (event->spontaneous())
        return;
    // Each appearance starts from what is stored, stores the text as the
    // fields rebuild it, and has the pixel size read.
    load();
    // Follows load so that it compares the text just read: it writes only where rebuilding changes
    // the metadata, such as tags that cleanTags alters.
    store();
    if (m_unsplash)
        m_unsplash->measure({m_entry.path});
}

void UnsplashCandidateRow::arrange(int width)
{
    // Takes off the row's two margins of 16 and, with a picture, its width of 150 plus the gap of
    // 16: a card 900 wide leaves 900 - 32 - 166 = 702 for both columns.
    const int available = width - 32 - (m_picture ? m_picture->width() + 16 : 0);
    const bool stacked = available < checklistWidth + 24 + textMinimumWidth;
    // Returning while the arrangement stays the same keeps a resize from asking for new geometry,
    // which could bring on another resize.
    if (stacked == m_stacked)
        return;
    m_stacked = stacked;
    m_body->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_body->setSpacing(stacked ? 16 : 24);
    // Stacking changes the height the card needs; the request reaches the list as a LayoutRequest,
    // and it measures and places the cards again.
    updateGeometry();
}

QSize UnsplashCandidateRow::minimumSizeHint() const
{
    const int picture = m_picture ? m_picture->width() + 16 : 0;
    // The columns can stack, so the wider one sets the minimum, not their sum. With a picture that
    // is 32 + 166 = 198 plus the larger of the two constants.
    return {32 + picture + std::max(checklistWidth, textMinimumWidth), QWidget::minimumSizeHint().height()};
}

void UnsplashCandidateRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Uses the width from the event, so the columns are arranged for the size just given.
    arrange(event->size().width());
}

void UnsplashCandidateRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card draws its own rounded background here, since styled backgrounds are switched off in
    // the constructor.
    painter.fillPath(roundedShape(QRectF(rect()), 16), Palette::well());
}

} // namespace quorvel
