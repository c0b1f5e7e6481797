/*
 * Finds the edited versions of an assignment's material, shows them as a headline with labels and
 * a row of tiles, and opens the viewer on a clicked tile. Everything visible comes from one
 * refresh, run at construction, on a new entry and when the edited index or the library folder
 * changes. It derives the versions anew, sets the texts and rebuilds the tiles only if versions or
 * folder differ from the last run. The widget hides itself while there is nothing to show. A click
 * carries only the version's path; adventure, family and items are looked up in the model at that
 * moment.
 */
#include "Quorvel/AssignmentViews/Material/MaterialVersionsLine.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TileButtonStyle.h"
#include "Quorvel/LibraryStore/LibraryItemsModel.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"
#include "core/GermanFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::EditedVersion;
using kelvast::RelativePath;

namespace detail_materialversionsline {

constexpr int rowSpacing = 8;
constexpr int headlineSpacing = 8;
constexpr int tileSpacing = 4;

/// A version's thumbnail, clipped to the tile's rounded corners.
class VersionThumbnail : public Thumbnail {
public:
    VersionThumbnail(const QString& path, QWidget* parent)
        : Thumbnail(path, MaterialVersionsLine::thumbnailSide, thumbnailLoader(), parent), m_file(path)
    {
        // Lets the press through to the TileButton this picture lies in, which does the clicking.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        const double radius = MaterialVersionsLine::tileRadius;
        clip.addRoundedRect(QRectF(rect()), radius, radius);
        // Set before painting, so the picture and whatever is drawn for a missing one get the same
        // rounded corners.
        painter.setClipPath(clip);
        paint(painter, QRectF(rect()), image(), isMissing(), m_file, MaterialVersionsLine::thumbnailSide);
    }

private:
    QString m_file;
};

} // namespace detail_materialversionsline

MaterialVersionsLine::MaterialVersionsLine(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : QWidget(parent), m_model(faces), m_entry(std::move(entry))
{
    using namespace detail_materialversionsline;
    setObjectName(QStringLiteral("MaterialVersionsLine"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowSpacing);

    auto* headlineRow = new QHBoxLayout;
    headlineRow->setContentsMargins(0, 0, 0, 0);
    headlineRow->setSpacing(headlineSpacing);
    auto* symbol = new SymbolGlyph(QStringLiteral("wand.and.stars"), textSize, Palette::ink(), QSize(16, 16), this);
    symbol->setObjectName(QStringLiteral("versionsSymbol"));
    headlineRow->addWidget(symbol, 0, Qt::AlignVCenter);
    m_headline = makeLabel(QString(), Font::text(textSize, Font::Weight::semibold), Palette::ink(), this);
    m_headline->setObjectName(QStringLiteral("versionsHeadline"));
    headlineRow->addWidget(m_headline, 0, Qt::AlignVCenter);
    m_programs = makeLabel(QString(), Font::text(textSize), Palette::inkMuted(), this);
    m_programs->setObjectName(QStringLiteral("versionsPrograms"));
    headlineRow->addWidget(m_programs, 0, Qt::AlignVCenter);
    headlineRow->addStretch(1);
    column->addLayout(headlineRow);

    m_tileRow = new QWidget(this);
    m_tileRow->setObjectName(QStringLiteral("versionTiles"));
    m_tileLayout = new QHBoxLayout(m_tileRow);
    m_tileLayout->setContentsMargins(0, 0, 0, 0);
    m_tileLayout->setSpacing(tileSpacing);
    m_more = makeLabel(QString(), Font::text(textSize, Font::Weight::semibold), Palette::ink(), m_tileRow);
    m_more->setObjectName(QStringLiteral("moreVersions"));
    m_more->setAlignment(Qt::AlignCenter);
    m_more->setFixedSize(moreSide, moreSide);
    m_more->setStyleSheet(QStringLiteral("QLabel#moreVersions { background: %1; border-radius: %2px; }")
                              .arg(Palette::css(Palette::well()))
                              .arg(int(tileRadius)));
    // The count label and the stretch go in first and stay; refresh() inserts the tiles at
    // positions from 0 up, which pushes both to the right.
    m_tileLayout->addWidget(m_more, 0, Qt::AlignVCenter);
    m_tileLayout->addStretch(1);
    column->addWidget(m_tileRow);

    // The library is only touched when there is a plan; without one no changes are watched. The
    // refresh after this block sets the first state and needs the labels and the tile row made
    // above.
    if (ContentPlanModel* model = faces.plan) {
        model->connectEditedChanges(this, [this] { refresh(); });
        faces.library->connectFolderChanges(this, [this] { refresh(); });
    }
    refresh();
}

// Cheap for an entry that leads to the same versions, since refresh() then keeps the tiles.
void MaterialVersionsLine::setEntry(const AssignmentEntry& entry)
{
    m_entry = entry;
    refresh();
}

// Collects the versions original by original and sorts them by path. For the material B, A, B it
// takes those of B, then those of A, and passes over the second B, so no original contributes
// twice. An original without versions adds an empty list. The sort is stable: versions with equal
// paths keep the order of the material.
QList<EditedVersion> MaterialVersionsLine::versionsOf(const kelvast::EditedVersionIndex& index,
                                                      const QList<RelativePath>& material)
{
    const QHash<RelativePath, QList<EditedVersion>> byOriginal = index.versions(material);
    QList<EditedVersion> joined;
    // Each original once, however often the material names it.
    QSet<RelativePath> seen;
    for (const RelativePath& path : material) {
        if (seen.contains(path))
            continue;
        seen.insert(path);
        joined.append(byOriginal.value(path));
    }
    std::stable_sort(joined.begin(), joined.end(),
                     [](const EditedVersion& a, const EditedVersion& b) { return a.path < b.path; });
    return joined;
}

QString MaterialVersionsLine::headlineText(qsizetype count)
{
    if (count <= 0)
        return {};
    return kelvast::EditedVersionIndex::versionsLabel(count) + QStringLiteral(" zum Material");
}

// Names each label once, in the order of first appearance: versions labelled X, Y, X give "X · Y".
// The order therefore follows the sorted versions.
QString MaterialVersionsLine::programsText(const QList<EditedVersion>& versions)
{
    QStringList labels;
    for (const EditedVersion& version : versions) {
        const QString label = version.verdict.label();
        if (!labels.contains(label))
            labels.append(label);
    }
    return labels.join(QStringLiteral(" · "));
}

void MaterialVersionsLine::refresh()
{
    if (!m_model) {
        hide();
        return;
    }
    const QList<EditedVersion> versions = versionsOf(m_model->editedIndex(), m_entry.assignment.material);
    const std::optional<QString> folder = m_model.library()->folder();
    // An empty folder text is treated like no folder, so no tile is built from it.
    const std::optional<QString> tileFolder = folder && !folder->isEmpty() ? folder : std::nullopt;
    // Has to be worked out before the fields below are overwritten. m_built keeps the first run
    // from matching fields that merely hold their defaults.
    const bool sameTiles = m_built && versions == m_versions && tileFolder == m_tileFolder;
    m_versions = versions;
    m_tileFolder = tileFolder;
    m_built = true;
    if (m_versions.isEmpty()) {
        // Does not return: the count label and the old tiles still have to be cleared below, or
        // they would show up again with the next versions.
        hide();
    } else {
        m_headline->setText(headlineText(m_versions.size()));
        m_programs->setText(programsText(m_versions));
        setVisible(true);
    }

    // Negative or 0 while all versions fit, which empties and hides the label; three versions more
    // than tileLimit give "+3".
    const qsizetype beyond = m_versions.size() - tileLimit;
    m_more->setText(beyond > 0 ? QStringLiteral("+") + kelvast::GermanFormat::number(beyond) : QString());
    m_more->setAccessibleName(m_more->text());
    m_more->setVisible(beyond > 0);
    // The texts above are set on each run, but equal tiles stay, which keeps their loaded pictures
    // and a focus one of them may have.
    if (sameTiles)
        return;

    // The tiles go after the current event: a click of theirs may be running.
    for (TileButton* tile : std::as_const(m_tiles)) {
        // Taken out of the layout and hidden at once, because the old tiles live on until the
        // event loop deletes them and would otherwise stand beside the new ones.
        m_tileLayout->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    // Without a folder no file can be named, so the row stays without tiles while the headline
    // still counts the versions.
    if (!tileFolder)
        return;
    qsizetype position = 0;
    for (const EditedVersion& version : std::as_const(m_versions)) {
        if (position == tileLimit)
            break;
        // Absent when the path gives no file in the folder. The version keeps its tile all the
        // same, with an empty file text for the thumbnail, so the positions still match
        // m_versions.
        const std::optional<QString> file = version.path.url(*tileFolder);
        auto* tile = new TileButton(tileRadius, m_tileRow);
        tile->setObjectName(QStringLiteral("versionTile"));
        tile->setShowsFocusRing(false);
        tile->setFixedSize(tileWidth, tileHeight);
        tile->setCursor(Qt::PointingHandCursor);
        const QString name = version.path.name();
        const QString label = version.verdict.label();
        tile->setToolTip(name + QStringLiteral(" · ") + label);
        tile->setAccessibleName(label + QStringLiteral(", ") + name);
        tile->setAccessibleDescription(QStringLiteral("Öffnet die Großansicht mit Original und Fassungen"));
        tile->contentLayout()->addWidget(
            new detail_materialversionsline::VersionThumbnail(file.value_or(QString()), tile));
        // A copy for the click handler: version refers into m_versions, which the next refresh
        // replaces.
        const RelativePath path = version.path;
        connect(tile, &QAbstractButton::clicked, this, [this, path] { open(path); });
        m_tileLayout->insertWidget(int(position), tile, 0, Qt::AlignVCenter);
        m_tiles.append(tile);
        ++position;
    }
}

// Returns true only when the viewer was set. Each lookup that fails returns false before the
// window is touched, so an open viewer stays as it was.
bool MaterialVersionsLine::open(const RelativePath& path)
{
    if (!m_model || !m_model.window())
        return false;
    const QList<kelvast::Trip>& trips = m_model.library()->trips();
    // Takes the first adventure whose facts contain the version's own path, not that of its
    // original.
    const auto trip = std::find_if(trips.cbegin(), trips.cend(),
                                   [&path](const kelvast::Trip& candidate) { return candidate.facts.contains(path); });
    if (trip == trips.cend())
        return false;
    const QList<RelativePath> family = m_model->editedIndex().family(path);
    const QList<MediaItem> items = m_model.items()->mediaItems(family, *trip);
    // The position is counted in the items and not in the family, since the items are the list the
    // viewer receives: a match on the third item gives 2. Without a match there is no valid
    // position to open on.
    const auto clicked = std::find_if(items.cbegin(), items.cend(),
                                      [&path](const MediaItem& item) { return item.id() == path.string(); });
    if (clicked == items.cend())
        return false;
    m_model.window()->setViewer(ViewerState{items, qsizetype(clicked - items.cbegin())});
    return true;
}

} // namespace quorvel
