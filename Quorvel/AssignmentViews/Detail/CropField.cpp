/*
 * Shows the crops an assignment's briefing holds, or a suggested one, and turns clicks into
 * assignment changes. refresh() picks the one state to show from m_entry and the service's known
 * proposals, while prepare() asks the service for the first photo's proposal, and only while the
 * field is visible. A photo picked in a menu waits in m_pendingChoice until resolveChoice() finds
 * its proposal and adopts the crop. Adopting and removing never edit m_entry: they go to the
 * changes model, and the field shows the result once setEntry() brings a new entry.
 */
#include "Quorvel/AssignmentViews/Detail/CropField.h"

#include "Quorvel/AssignmentViews/Detail/BriefingCropPreview.h"
#include "Quorvel/AssignmentViews/Detail/ChooseOtherMenu.h"
#include "Quorvel/AssignmentViews/Detail/DetailGroup.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "core/MediaKind.h"
#include "tasks/AssignmentDocument.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::RelativePath;
using kelvast::tasks::Assignment;
using kelvast::tasks::BriefingCrop;

namespace detail_cropfield {

/// The plain remove button over a chosen crop: the filled cross circle,
/// 16 px, inset by 4 on every side.
class CropRemoveButton : public QAbstractButton {
public:
    explicit CropRemoveButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("removeCrop"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(QStringLiteral("Ausschnitt entfernen"));
        setToolTip(QStringLiteral("Ausschnitt entfernen, das Original bleibt (")
                   + KeyCommands::keysText(KeyCommands::undo()) + QLatin1Char(')'));
        // With a 16 px symbol and an inset of 4 the button is 16 + 2 × 4 = 24 px square, so clicks
        // just beside the symbol count too.
        const int side = int(CropField::removeSymbolSize) + 2 * CropField::overlayInset;
        setFixedSize(side, side);
    }
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.6 : 1.0);
        const double s = CropField::removeSymbolSize;
        const QRectF symbol(CropField::overlayInset, CropField::overlayInset, s, s);
        // The cross is cut out of the disc; paper behind it keeps it legible
        // on a dark picture.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::paper());
        painter.drawEllipse(symbol.adjusted(2, 2, -2, -2));
        Symbols::paint(painter, symbol, QStringLiteral("xmark.circle.fill"), Palette::ink());
    }
};

} // namespace detail_cropfield

/// One chosen crop: its preview with the remove button over the picture's
/// top-trailing corner.
struct CropField::Entry : public QWidget {
    // The preview and the button must both exist before place() runs, since it uses them without a
    // check. The picture's width is known only after loading, so place() runs again on loaded().
    Entry(const ContentPlanFaces& faces, const BriefingCrop& crop, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("chosenCrop"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        preview = new BriefingCropPreview(faces, crop, previewHeight, this);
        remove = new detail_cropfield::CropRemoveButton(this);
        QObject::connect(preview, &BriefingCropPreview::loaded, this, [this] { place(); });
        place();
    }
    void setCrop(const BriefingCrop& crop)
    {
        preview->setCrop(crop);
        place();
    }
    void place()
    {
        preview->setGeometry(QRect(QPoint(0, 0), preview->sizeHint()));
        const QRectF picture = preview->pictureRect();
        // The corner is the picture's, not the widget's, because a long caption can make the
        // preview wider than its picture. At height 90 the placeholder is 135 wide and the 24 px
        // button sits at x = 111; a loaded picture half as wide as high moves it to 45 − 24 = 21.
        remove->move(int(std::floor(picture.right())) - remove->width(), 0);
        remove->raise();
        updateGeometry();
    }
    QSize sizeHint() const override { return preview->sizeHint(); }

    BriefingCropPreview* preview;
    QAbstractButton* remove;
};

CropField::CropField(const ContentPlanFaces& faces, PostPrepModel* prep, AssignmentEntry entry, QString aspect,
                     QWidget* parent)
    : QWidget(parent), m_model(faces), m_prep(prep), m_entry(std::move(entry)), m_aspect(std::move(aspect))
{
    setObjectName(QStringLiteral("CropField"));
    // The widgets come first: refresh() and the callbacks below use them without null checks.
    build();
    if (prep) {
        // refresh() runs first so a new proposal for the first photo is drawn, then a waiting
        // choice is tried. The false says that the search may still be running, so a missing
        // proposal keeps the choice waiting.
        prep->connectProposalChanges(this, [this] {
            refresh();
            resolveChoice(false);
        });
        prep->connectSearchChanges(this, [this] { resolveChoice(true); });
    }
    if (faces.plan) {
        faces.library->connectFolderChanges(this, [this] {
            refresh();
            prepare();
        });
    }
    refresh();
}

// ---- the rules ---------------------------------------------------------------------------

QList<RelativePath> CropField::materialPhotos(const Assignment& assignment)
{
    QList<RelativePath> photos;
    for (const RelativePath& stored : assignment.material) {
        // Stored paths are parsed again under the strict rules, and one that fails is skipped, not
        // reported. The order is kept, as refresh() and prepare() both take the first photo as the
        // one to suggest for.
        const std::optional<RelativePath> path = RelativePath::strict(stored.string());
        if (!path)
            continue;
        const std::optional<QStringView> extension = path->fileExtensionView();
        if (extension && kelvast::mediakind::fromFileExtension(*extension) == kelvast::MediaKind::photo)
            photos.append(*path);
    }
    return photos;
}

std::optional<BriefingCrop> CropField::suggestionFor(const std::optional<kelvast::CropProposal>& proposal,
                                                     const RelativePath& photo, const QString& aspect)
{
    if (!proposal)
        return std::nullopt;
    const std::optional<kelvast::CropSuggestion> crop = proposal->crop(aspect);
    if (!crop)
        return std::nullopt;
    return BriefingCrop::fromSuggestion(photo.string(), *crop);
}

void CropField::adoptCrop(Assignment& assignment, const BriefingCrop& crop)
{
    // Through the clamping constructor once more, so whatever is stored lies
    // inside the picture.
    const BriefingCrop adopted(crop.path(), crop.aspect(), crop.rect());
    QList<BriefingCrop>& crops = assignment.briefing.crops;
    // Path and aspect together identify a crop here, the rectangle does not. With a 4:5 and a 9:16
    // crop of one photo stored, adopting another 4:5 drops the old 4:5, keeps the 9:16 and puts
    // the new one last.
    crops.removeIf([&adopted](const BriefingCrop& existing) {
        return existing.path() == adopted.path() && existing.aspect() == adopted.aspect();
    });
    crops.append(adopted);
    if (!assignment.briefing.safeZoneProfile)
        assignment.briefing.safeZoneProfile = kelvast::tasks::AssignmentDocument::safeZone(assignment.format);
}

void CropField::removeCrop(Assignment& assignment, const BriefingCrop& crop)
{
    // Goes by the equality of BriefingCrop, not just by path and aspect as adoptCrop() does;
    // without a match the list stays as it is.
    assignment.briefing.crops.removeAll(crop);
}

// ---- the actions -------------------------------------------------------------------------

void CropField::adopt(const BriefingCrop& crop)
{
    // The closure takes its own copy of the crop: the reference may point into m_suggestion, which
    // a refresh() during the change would reset. Without a changes model nothing happens.
    if (AssignmentChangesModel* changes = m_model.assignmentChanges())
        changes->changeAssignment(m_entry.id(), QStringLiteral("Ausschnitt übernehmen"),
                                  [crop](Assignment& assignment, const QString&) { adoptCrop(assignment, crop); });
}

void CropField::remove(const BriefingCrop& crop)
{
    if (AssignmentChangesModel* changes = m_model.assignmentChanges())
        changes->changeAssignment(m_entry.id(), QStringLiteral("Ausschnitt entfernen"),
                                  [crop](Assignment& assignment, const QString&) { removeCrop(assignment, crop); });
}

void CropField::choose(const QString& path)
{
    // On the next turn: the menu that delivered the choice may still be
    // inside its own signal, and the field may rebuild while it acts.
    const QPointer<CropField> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, path] {
            if (self)
                self->chooseNow(path);
        },
        Qt::QueuedConnection);
}

void CropField::chooseNow(const QString& path)
{
    const std::optional<RelativePath> photo = RelativePath::strict(path);
    if (!photo || !m_model)
        return;
    // Stored before the request, so that a change the service reports during the call already
    // finds the choice. An earlier choice still waiting is replaced and will not be adopted.
    m_pendingChoice = *photo;
    if (!requestProposal(*photo)) {
        m_pendingChoice.reset();
        return;
    }
    // A proposal already known (or found in the store at once) decides now;
    // otherwise the service's change or the end of its search does.
    resolveChoice(true);
}

// Settles the waiting choice in one of three ways: adopt it, forget it or keep waiting.
// searchEnded only permits forgetting; without a proposal the choice is dropped only if the
// service is also no longer searching this photo, because the search signal may concern another
// one.
void CropField::resolveChoice(bool searchEnded)
{
    if (!m_pendingChoice || !m_model || !m_prep)
        return;
    const RelativePath photo = *m_pendingChoice;
    const std::optional<kelvast::CropProposal> proposal = m_prep->cropProposal(photo.string());
    if (!proposal) {
        // Still searching: wait for its result. A search that ended without
        // one leaves everything as it is.
        if (searchEnded && !m_prep->searchesCrops(photo.string()))
            m_pendingChoice.reset();
        return;
    }
    // Cleared before adopt(), so a call that comes back here during the change finds nothing to
    // adopt a second time. A proposal that lacks the aspect ends the choice too, with no change
    // made.
    m_pendingChoice.reset();
    if (const std::optional<BriefingCrop> crop = suggestionFor(proposal, photo, m_aspect))
        adopt(*crop);
}

// Returns whether the service was asked, not whether a proposal exists. It fails without a library
// folder or service, or when the photo is not among the assignment's material items.
bool CropField::requestProposal(const RelativePath& photo)
{
    const std::optional<QString> folder = m_model.library()->folder();
    if (!folder || folder->isEmpty())
        return false;
    const QList<MediaItem> items = m_model.display()->materialItems(m_entry);
    const auto item = std::find_if(items.cbegin(), items.cend(),
                                   [&photo](const MediaItem& candidate) { return candidate.id() == photo.string(); });
    if (item == items.cend())
        return false;
    if (!m_prep)
        return false;
    m_prep->proposeCrops(*item, *folder);
    return true;
}

// ---- the proposal of the first photo -----------------------------------------------------

void CropField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    prepare();
}

void CropField::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A start still queued is dropped; a search already running belongs to
    // the service, whose change redraws whatever shows then.
    ++m_requestRun;
    // Forgetting the key makes the next show ask again, even for the same folder and photo.
    m_prepared.reset();
}

void CropField::prepare()
{
    if (!m_model || !isVisible())
        return;
    const QList<RelativePath> photos = materialPhotos(m_entry.assignment);
    const std::optional<QString> folder = m_model.library()->folder();
    // Only the first photo counts: adding a photo behind it leaves the key equal and asks nothing,
    // while a new first photo or folder asks again. Without photos the second part is empty.
    const std::pair<QString, QString> key{folder.value_or(QString()),
                                          photos.isEmpty() ? QString() : photos.first().string()};
    if (m_prepared == key)
        return;
    m_prepared = key;
    // Counted up even when there is no photo, so a start still queued for the former one is
    // dropped. If two starts are queued as runs 4 and 5, the counter stands at 5 and only the
    // second asks.
    const quint64 run = ++m_requestRun;
    if (photos.isEmpty())
        return;
    const RelativePath first = photos.first();
    const QPointer<CropField> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, run, first] {
            if (self && self->m_requestRun == run && self->m_model)
                self->requestProposal(first);
        },
        Qt::QueuedConnection);
}

// ---- the view ----------------------------------------------------------------------------

void CropField::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("cropContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_group = new DetailGroup(QStringLiteral("Ausschnitt ") + m_aspect, nullptr, content, this);
    outer->addWidget(m_group);

    const QPointer<CropField> self(this);
    const ChooseOtherMenu::Choose onChosen = [self](const QString& path) {
        if (self)
            self->choose(path);
    };

    // Chosen crops: a row that scrolls sideways, then the menu.
    m_chosenPage = new QWidget(content);
    m_chosenPage->setObjectName(QStringLiteral("chosenCrops"));
    auto* chosen = new QVBoxLayout(m_chosenPage);
    chosen->setContentsMargins(0, 0, 0, 0);
    chosen->setSpacing(itemSpacing);
    m_scroll = new QScrollArea(m_chosenPage);
    m_scroll->setObjectName(QStringLiteral("chosenCropsRow"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps its own width and scrolls instead of being squeezed into the view. The
    // vertical bar can stay off because placeRow() makes the area high enough.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(itemSpacing);
    m_rowLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_scroll->setWidget(m_row);
    chosen->addWidget(m_scroll);
    m_chosenMenu = new ChooseOtherMenu(m_chosenPage);
    m_chosenMenu->setChoose(onChosen);
    chosen->addWidget(m_chosenMenu, 0, Qt::AlignLeading);
    column->addWidget(m_chosenPage);

    // The suggestion: the preview with its pill, beside it the two actions.
    m_suggestionPage = new QWidget(content);
    m_suggestionPage->setObjectName(QStringLiteral("cropSuggestion"));
    auto* suggestion = new QHBoxLayout(m_suggestionPage);
    suggestion->setContentsMargins(0, 0, 0, 0);
    suggestion->setSpacing(itemSpacing);
    m_suggestionPreview = new BriefingCropPreview(m_model.faces(), BriefingCrop(), previewHeight, m_suggestionPage);
    // A child of the preview outside any layout, so its size and position are set by hand and it
    // lies over the picture.
    m_pill = new StatusPill(QStringLiteral("Vorschlag"), StatusPill::Style::neutral, std::nullopt, false,
                            m_suggestionPreview);
    m_pill->setObjectName(QStringLiteral("suggestionPill"));
    m_pill->adjustSize();
    m_pill->move(overlayInset, overlayInset);
    suggestion->addWidget(m_suggestionPreview, 0, Qt::AlignVCenter);
    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(itemSpacing);
    m_adoptButton = new SecondaryButton(QStringLiteral("Vorschlag übernehmen"), m_suggestionPage);
    m_adoptButton->setObjectName(QStringLiteral("adoptCrop"));
    connect(m_adoptButton, &QAbstractButton::clicked, this, [this] {
        if (m_suggestion)
            adopt(*m_suggestion);
    });
    actions->addWidget(m_adoptButton, 0, Qt::AlignLeading);
    m_suggestionMenu = new ChooseOtherMenu(m_suggestionPage);
    m_suggestionMenu->setChoose(onChosen);
    actions->addWidget(m_suggestionMenu, 0, Qt::AlignLeading);
    suggestion->addLayout(actions);
    suggestion->setAlignment(actions, Qt::AlignVCenter);
    suggestion->addStretch(1);
    column->addWidget(m_suggestionPage);

    // Waiting for the proposal.
    m_busy = new ActivitySpinner(16, content);
    m_busy->setObjectName(QStringLiteral("cropWaiting"));
    m_busy->setAccessibleName(QStringLiteral("Ausschnitt wird vorbereitet"));
    column->addWidget(m_busy, 0, Qt::AlignLeading);

    // No photo in the material.
    m_noPhoto = makeLabel(QStringLiteral("Für einen Ausschnitt braucht es ein Foto im Material."),
                          Font::text(noPhotoSize), Palette::inkMuted(), content);
    m_noPhoto->setObjectName(QStringLiteral("cropNoPhoto"));
    m_noPhoto->setWordWrap(true);
    column->addWidget(m_noPhoto);
}

void CropField::setEntry(const AssignmentEntry& entry)
{
    m_entry = entry;
    refresh();
    prepare();
}

void CropField::setAspect(const QString& aspect)
{
    if (aspect == m_aspect)
        return;
    m_aspect = aspect;
    m_group->titleLabel()->setText(QStringLiteral("Ausschnitt ") + m_aspect);
    // No prepare() here: a proposal is asked for per photo, and suggestionFor() picks the aspect
    // out of it.
    refresh();
}

void CropField::refresh()
{
    const Assignment& assignment = m_entry.assignment;
    const QList<RelativePath> photos = materialPhotos(assignment);
    QStringList paths;
    for (const RelativePath& photo : photos)
        paths.append(photo.string());

    // Cleared first, so m_suggestion holds a value exactly while the suggestion is shown and the
    // adopt button has nothing left over to act on.
    m_suggestion.reset();
    if (!assignment.briefing.crops.isEmpty()) {
        m_shown = Shown::chosenCrops;
    } else if (photos.isEmpty()) {
        m_shown = Shown::noPhoto;
    } else {
        if (m_prep)
            m_suggestion = suggestionFor(m_prep->cropProposal(photos.first().string()), photos.first(), m_aspect);
        m_shown = m_suggestion ? Shown::suggestion : Shown::waiting;
    }

    refreshChosen(m_shown == Shown::chosenCrops ? assignment.briefing.crops : QList<BriefingCrop>());
    m_chosenMenu->setPaths(paths);
    m_suggestionMenu->setPaths(paths);
    if (m_suggestion) {
        m_suggestionPreview->setCrop(*m_suggestion);
        m_pill->raise();
    }
    m_chosenPage->setVisible(m_shown == Shown::chosenCrops);
    // Crops may outlive the photos of the material; then there is nothing to offer. Being inside
    // the chosen page, the menu still appears only with it.
    m_chosenMenu->setVisible(!paths.isEmpty());
    m_suggestionPage->setVisible(m_shown == Shown::suggestion);
    m_busy->setVisible(m_shown == Shown::waiting);
    m_noPhoto->setVisible(m_shown == Shown::noPhoto);
}

void CropField::refreshChosen(const QList<BriefingCrop>& crops)
{
    // The entries are kept and given their new crop, so a preview loads its
    // picture again only when its photo changed; surplus entries go after
    // the current event (a click of theirs may be running).
    while (m_entries.size() > crops.size()) {
        // Widgets are matched to crops by position. Of three entries a, b, c, removing a takes the
        // last widget away and gives the other two b and c.
        Entry* gone = m_entries.takeLast();
        m_rowLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    for (qsizetype i = 0; i < crops.size(); ++i) {
        if (i < m_entries.size()) {
            m_entries[i]->setCrop(crops[i]);
            continue;
        }
        auto* made = new Entry(m_model.faces(), crops[i], m_row);
        const QPointer<Entry> entry(made);
        connect(made->remove, &QAbstractButton::clicked, this, [this, entry] {
            // Asks the preview for its crop at the click, since an entry kept by refreshChosen()
            // may show another crop than it was made with.
            if (entry)
                remove(entry->preview->crop());
        });
        // The entry connected its own place() to loaded() first, and Qt calls slots in the order
        // they were connected, so the entry has its new size before the row is measured.
        connect(made->preview, &BriefingCropPreview::loaded, this, [this] { placeRow(); });
        m_rowLayout->addWidget(made, 0, Qt::AlignTop);
        m_entries.append(made);
    }
    placeRow();
}

void CropField::placeRow()
{
    // Applies pending layout changes at once; otherwise the sizes read below could still be the
    // old ones.
    m_rowLayout->activate();
    m_row->adjustSize();
    // Room for the scroll bar is added only when the row is too wide. Three entries of 135 px with
    // two gaps of 12 make 429, so a 400 px view needs it and a 450 px view does not.
    const int bar =
        m_row->width() > m_scroll->viewport()->width() ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    m_scroll->setFixedHeight(m_row->sizeHint().height() + bar);
}

QList<BriefingCropPreview*> CropField::chosenPreviews() const
{
    QList<BriefingCropPreview*> previews;
    for (const Entry* entry : m_entries)
        previews.append(entry->preview);
    return previews;
}

// Same order as chosenPreviews(), so button i removes the crop of preview i.
QList<QAbstractButton*> CropField::removeButtons() const
{
    QList<QAbstractButton*> buttons;
    for (const Entry* entry : m_entries)
        buttons.append(entry->remove);
    return buttons;
}

ChooseOtherMenu* CropField::chooseMenu() const
{
    switch (m_shown) {
    case Shown::chosenCrops:
        // The check is needed only here: a suggestion implies at least one photo, while chosen
        // crops can stand without one.
        return m_chosenMenu->paths().isEmpty() ? nullptr : m_chosenMenu;
    case Shown::suggestion:
        return m_suggestionMenu;
    case Shown::waiting:
    case Shown::noPhoto:
        break;
    }
    return nullptr;
}

} // namespace quorvel
