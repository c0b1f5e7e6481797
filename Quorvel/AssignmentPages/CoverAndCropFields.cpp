/*
 * Lets the user adopt, choose or remove an assignment's cover, with a crop field beside it when
 * the result has an aspect. CoverAndCropFields passes each new entry down to both fields. The
 * cover buttons never edit m_entry; they hand a change to the changes model, and the display
 * follows once setEntry() brings the new entry. While no cover is stored, a proposal is worked out
 * from the material, and for a video the prep model is asked for a suggestion, whose arrival leads
 * back to refresh().
 */
#include "Quorvel/AssignmentPages/CoverAndCropFields.h"

#include "Quorvel/AssignmentViews/Detail/BriefingCoverPreview.h"
#include "Quorvel/AssignmentViews/Detail/ChooseOtherMenu.h"
#include "Quorvel/AssignmentViews/Detail/CropField.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "core/MediaKind.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_coverandcropfields {

constexpr int pillInset = 4;
constexpr int lineSpacing = 12;
constexpr int bodySpacing = 10;

bool coverIsVideo(const kelvast::RelativePath& path)
{
    // Judged by the file name alone; a path without an extension is no video.
    const std::optional<QStringView> extension = path.fileExtensionView();
    return extension && kelvast::mediakind::fromFileExtension(*extension) == kelvast::MediaKind::video;
}

/// Keeps the "Vorschlag" pill at the top leading corner of the picture.
class PillPlacer : public QObject {
public:
    // Being a child of the preview, the placer lives as long as it does and needs no other owner.
    PillPlacer(BriefingCoverPreview* preview, QWidget* pill) : QObject(preview), m_preview(preview), m_pill(pill)
    {
        preview->installEventFilter(this);
        place();
    }
    void place()
    {
        // The pill is in no layout, so its size and position are set by hand. It must be a child
        // of the preview for the coordinates to fit.
        m_pill->resize(m_pill->sizeHint());
        m_pill->move(m_preview->pictureArea().topLeft() + QPoint(pillInset, pillInset));
        m_pill->raise();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_preview && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        // Returning false lets the preview handle the event itself as well.
        return false;
    }

private:
    BriefingCoverPreview* m_preview;
    QWidget* m_pill;
};

} // namespace detail_coverandcropfields

// ---- the cover field -------------------------------------------------------------------

CoverField::CoverField(const ContentPlanFaces& faces, PostPrepModel* prep, AssignmentEntry entry, QWidget* parent)
    : DetailGroup(QStringLiteral("Cover"), nullptr, nullptr, parent), m_model(faces), m_prep(prep),
      m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("coverField"));
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(detail_coverandcropfields::bodySpacing);
    m_preview = new BriefingCoverPreview(faces, kelvast::tasks::BriefingCover{}, m_body);
    column->addWidget(m_preview);
    m_pill = new StatusPill(QStringLiteral("Vorschlag"), StatusPill::Style::neutral, std::nullopt, false, m_preview);
    m_pill->setObjectName(QStringLiteral("proposalPill"));
    new detail_coverandcropfields::PillPlacer(m_preview, m_pill);

    auto* line = new QWidget(m_body);
    m_line = new QHBoxLayout(line);
    m_line->setContentsMargins(0, 0, 0, 0);
    m_line->setSpacing(detail_coverandcropfields::lineSpacing);
    m_adopt = new SecondaryButton(QStringLiteral("Vorschlag übernehmen"), line);
    m_adopt->setObjectName(QStringLiteral("adoptProposal"));
    connect(m_adopt, &QAbstractButton::clicked, this, &CoverField::adoptProposal);
    m_choose = new ChooseOtherMenu(line);
    m_choose->setChoose([this](const QString& path) { choose(path); });
    m_remove = new LinkButton(QStringLiteral("Entfernen"), false, line);
    m_remove->setObjectName(QStringLiteral("removeCover"));
    connect(m_remove, &QAbstractButton::clicked, this, &CoverField::removeCover);
    m_line->addWidget(m_adopt, 0, Qt::AlignVCenter);
    m_line->addWidget(m_choose, 0, Qt::AlignVCenter);
    m_line->addWidget(m_remove, 0, Qt::AlignVCenter);
    m_line->addStretch(1);
    column->addWidget(line);
    layout()->addWidget(m_body);

    if (prep)
        prep->connectCoverChanges(this, [this] { refresh(); });
    if (faces.plan) {
        faces.library->connectFolderChanges(this, [this] {
            // Forgets the last request, since otherwise requestSuggestion() would see the same
            // path and not ask again for the new folder.
            m_requested.reset();
            refresh();
        });
    }
    refresh();
}

void CoverField::setEntry(const AssignmentEntry& entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    refresh();
}

std::optional<kelvast::RelativePath> CoverField::candidate(const QList<kelvast::RelativePath>& material)
{
    // The first video wins over anything before it: a photo followed by two clips gives the first
    // clip. Without a video the first item is taken, and empty material gives nothing.
    for (const kelvast::RelativePath& path : material)
        if (detail_coverandcropfields::coverIsVideo(path))
            return path;
    if (material.isEmpty())
        return std::nullopt;
    return material.first();
}

std::optional<kelvast::tasks::BriefingCover> CoverField::proposal(const kelvast::RelativePath& path) const
{
    if (detail_coverandcropfields::coverIsVideo(path) && m_model) {
        const std::optional<kelvast::CoverSuggestion> suggestion =
            m_prep ? m_prep->coverSuggestion(path.string()) : std::nullopt;
        if (suggestion)
            if (std::optional<kelvast::tasks::BriefingCover> cover =
                    kelvast::tasks::BriefingCover::fromSuggestion(*suggestion))
                return cover;
    }
    // Reached for a photo, and for a video without a usable suggestion. The result therefore
    // always holds a cover, at least the bare path.
    return kelvast::tasks::BriefingCover{path, std::nullopt};
}

std::optional<kelvast::tasks::BriefingCover> CoverField::shownCover() const
{
    // A stored cover takes precedence over any proposal.
    if (m_entry.assignment.briefing.cover)
        return m_entry.assignment.briefing.cover;
    if (const std::optional<kelvast::RelativePath> first = candidate(m_entry.assignment.material))
        return proposal(*first);
    return std::nullopt;
}

bool CoverField::showsProposal() const
{
    // Must agree with shownCover(): true exactly when that returns a proposal and not the stored
    // cover.
    return !m_entry.assignment.briefing.cover && candidate(m_entry.assignment.material).has_value();
}

void CoverField::refresh()
{
    const std::optional<kelvast::tasks::BriefingCover> shown = shownCover();
    m_body->setVisible(shown.has_value());
    if (shown)
        m_preview->setCover(*shown);
    // Also false when there is no cover and no material, but then the whole body is hidden and the
    // visible "Entfernen" does not show.
    const bool proposing = showsProposal();
    m_pill->setVisible(proposing);
    m_adopt->setVisible(proposing);
    m_remove->setVisible(!proposing);
    // With a cover the menu comes first, then "Entfernen"; else after the button.
    m_line->removeWidget(m_choose);
    // Hidden buttons keep their place in the row. With a proposal the order is adopt, menu,
    // remove; otherwise it is menu, adopt, remove, with adopt hidden.
    m_line->insertWidget(proposing ? 1 : 0, m_choose, 0, Qt::AlignVCenter);
    QStringList paths;
    for (const kelvast::RelativePath& path : m_entry.assignment.material)
        paths << path.string();
    m_choose->setPaths(paths);
    // A suggestion that arrives calls refresh() again; m_requested keeps that pass from asking a
    // second time.
    requestSuggestion();
}

void CoverField::requestSuggestion()
{
    // A stored cover does not stop the request, because the proposal is needed as soon as that
    // cover is removed.
    const std::optional<kelvast::RelativePath> first = candidate(m_entry.assignment.material);
    const std::optional<QString> key = first ? std::optional(first->string()) : std::nullopt;
    if (key == m_requested)
        return;
    if (!m_model || !first || !detail_coverandcropfields::coverIsVideo(*first)) {
        // There is nothing to ask for, but the key is noted so that later refreshes return at
        // once.
        m_requested = key;
        return;
    }
    const std::optional<QString> folder = m_model.library()->folder();
    if (!folder || folder->isEmpty())
        return; // asked again when a folder comes
    // Noted before the call, so that an answer arriving during suggestCover() finds the request
    // already marked.
    m_requested = key;
    for (const MediaItem& item : m_model.display()->materialItems(m_entry))
        if (item.id() == *key) {
            if (m_prep)
                m_prep->suggestCover(item, *folder);
            return;
        }
}

void CoverField::adoptProposal()
{
    const std::optional<kelvast::RelativePath> first = candidate(m_entry.assignment.material);
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    if (!changes || !first)
        return;
    // Worked out at the click, so it holds the latest suggestion. The lambda captures it by value
    // and does not depend on this field when it runs.
    const std::optional<kelvast::tasks::BriefingCover> cover = proposal(*first);
    changes->changeAssignment(
        m_entry.id(), QStringLiteral("Cover übernehmen"),
        [cover](kelvast::tasks::Assignment& assignment, const QString&) { assignment.briefing.cover = cover; });
}

void CoverField::choose(const QString& path)
{
    // A path that makes no valid RelativePath is ignored.
    const std::optional<kelvast::RelativePath> relative = kelvast::RelativePath::make(path);
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    if (!changes || !relative)
        return;
    // A chosen video also gets its suggestion if the prep model has one; otherwise the bare path
    // is stored.
    const std::optional<kelvast::tasks::BriefingCover> cover = proposal(*relative);
    changes->changeAssignment(
        m_entry.id(), QStringLiteral("Cover ändern"),
        [cover](kelvast::tasks::Assignment& assignment, const QString&) { assignment.briefing.cover = cover; });
}

void CoverField::removeCover()
{
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    if (!changes)
        return;
    // Once the entry comes back without a cover, the field shows the proposal and its pill again,
    // as long as there is material.
    changes->changeAssignment(
        m_entry.id(), QStringLiteral("Cover entfernen"),
        [](kelvast::tasks::Assignment& assignment, const QString&) { assignment.briefing.cover.reset(); });
}

// ---- both fields -----------------------------------------------------------------------

CoverAndCropFields::CoverAndCropFields(const ContentPlanFaces& faces, PostPrepModel* prep, AssignmentEntry entry,
                                       QWidget* parent)
    : QWidget(parent), m_model(faces), m_prep(prep), m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("coverAndCropFields"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(spacing);
    // Only the cover field is built here; refresh() creates the crop field when there is an aspect
    // for it.
    m_cover = new CoverField(faces, prep, m_entry, this);
    m_row->addWidget(m_cover, 1, Qt::AlignTop);
    refresh();
}

void CoverAndCropFields::setEntry(const AssignmentEntry& entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    refresh();
}

bool CoverAndCropFields::isEmpty() const
{
    // A delivery hides both fields even if it has material.
    return m_entry.assignment.format == kelvast::tasks::AssignmentFormat::delivery
        || m_entry.assignment.material.isEmpty();
}

std::optional<QString> CoverAndCropFields::cropAspect() const
{
    // A hidden row has no aspect, so refresh() drops the crop field as well.
    if (isEmpty())
        return std::nullopt;
    return m_entry.assignment.resultAspect();
}

void CoverAndCropFields::refresh()
{
    setVisible(!isEmpty());
    m_cover->setEntry(m_entry);
    const std::optional<QString> aspect = cropAspect();
    // The crop field exists exactly while there is an aspect: gaining one creates it, a change
    // from one to another keeps it, and losing it deletes it.
    if (aspect && !m_crop) {
        m_crop = new CropField(m_model.faces(), m_prep.data(), m_entry, *aspect, this);
        m_row->addWidget(m_crop, 1, Qt::AlignTop);
    } else if (!aspect && m_crop) {
        // Deleting also takes it out of the row; the null is what the next refresh tests.
        delete m_crop;
        m_crop = nullptr;
    }
    if (m_crop) {
        m_crop->setEntry(m_entry);
        // The aspect is present here, because the branches above leave no crop field without one.
        m_crop->setAspect(*aspect);
    }
}

} // namespace quorvel
