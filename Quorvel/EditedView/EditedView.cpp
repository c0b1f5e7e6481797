#include "Quorvel/EditedView/EditedView.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/FlowLayout.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Motion.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PlayBadge.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/Thumbnail.h"
#include "core/GermanFormat.h"
#include "core/MediaKind.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QSet>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace quorvel {

namespace detail_editedview {

/// A small spinning arc while the store builds; still under reduce motion.
class SmallSpinner : public QWidget {
public:
    explicit SmallSpinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        m_turn.setStartValue(0.0);
        m_turn.setEndValue(360.0);
        m_turn.setDuration(900);
        m_turn.setLoopCount(-1);
        QObject::connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
        if (!ReduceMotion::isOn())
            m_turn.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(Palette::hairline(), 2));
        painter.drawEllipse(box);
        painter.setPen(QPen(Palette::inkMuted(), 2, Qt::SolidLine, Qt::RoundCap));
        const double angle = m_turn.currentValue().toDouble();
        painter.drawArc(box, int(-angle * 16), 100 * 16);
    }

private:
    QVariantAnimation m_turn;
};

/// A file name on one line, shortened in the middle when it is too wide.
QLabel* nameLabel(const QString& name, QWidget* parent)
{
    const QFont font = Font::text(12, Font::Weight::semibold);
    auto* label = makeLabel(QFontMetrics(font).elidedText(name, Qt::ElideMiddle, editedview::MediaTile::width), font,
                            Palette::ink(), parent);
    label->setFixedWidth(editedview::MediaTile::width);
    return label;
}

bool isVideoPath(const kelvast::RelativePath& path)
{
    const std::optional<QString> extension = path.fileExtension();
    return extension && kelvast::mediakind::fromFileExtension(*extension) == kelvast::MediaKind::video;
}

/// The file's paper-coloured stand-in when there is no library folder.
class PaperPlaceholder : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, Palette::paper());
    }
};

QSet<kelvast::RelativePath> filesOf(const kelvast::Trip& trip)
{
    QSet<kelvast::RelativePath> files;
    for (const QList<kelvast::LibraryFile>* list : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *list)
            files.insert(file.path);
    return files;
}

} // namespace detail_editedview

// ---- MediaTile ------------------------------------------------------------------

namespace editedview {

MediaTile::MediaTile(AppModel& model, const kelvast::Trip& trip, const kelvast::RelativePath& path,
                     const QList<kelvast::RelativePath>& family, QWidget* parent)
    : TileButton(8, parent), m_model(&model), m_trip(trip), m_path(path), m_family(family)
{
    setFixedSize(width, height);
    contentLayout()->setContentsMargins(0, 0, 0, 0);
    QWidget* picture = nullptr;
    const std::optional<QString> folder = model.library().folder();
    const std::optional<QString> url = folder ? path.url(*folder) : std::nullopt;
    if (url) {
        m_thumbnail = new Thumbnail(*url, 360, this);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(0, 0, width, height), 8, 8);
        m_thumbnail->setMask(QRegion(corners.toFillPolygon().toPolygon()));
        picture = m_thumbnail;
    } else {
        picture = new detail_editedview::PaperPlaceholder(this);
    }
    picture->setFixedSize(width, height);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    contentLayout()->addWidget(picture);
    if (detail_editedview::isVideoPath(path)) {
        m_badge = new PlayBadge(PlayBadge::Size::regular, this);
        // 7 points from the bottom-leading corner to the symbol.
        const int room = (m_badge->width() - int(PlayBadge::symbolSize(PlayBadge::Size::regular))) / 2;
        m_badge->move(7 - room, height - 7 - m_badge->height() + room);
        m_badge->raise();
    }
    setAccessibleName(path.name());
    setAccessibleDescription(QStringLiteral("Öffnet die Großansicht mit allen Fassungen"));
    connect(this, &QAbstractButton::clicked, this, &MediaTile::open);
}

void MediaTile::open()
{
    if (!m_model)
        return;
    const QList<MediaItem> items = m_model->mediaItems(m_family, m_trip);
    if (items.isEmpty())
        return;
    const auto found = std::find_if(items.cbegin(), items.cend(),
                                    [this](const MediaItem& item) { return item.id == m_path.string(); });
    if (found == items.cend())
        return;
    m_model->setViewer(ViewerState{items, qsizetype(found - items.cbegin())});
}

} // namespace editedview

// ---- VersionTile ----------------------------------------------------------------

VersionTile::VersionTile(AppModel& model, const kelvast::Trip& trip, const kelvast::EditedVersion& version,
                         const QList<kelvast::RelativePath>& family, QWidget* parent)
    : QWidget(parent), m_version(version)
{
    setFixedWidth(editedview::MediaTile::width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_tile = new editedview::MediaTile(model, trip, version.path, family, this);
    column->addWidget(m_tile);
    column->addWidget(detail_editedview::nameLabel(version.path.name(), this));
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    m_pill = new StatusPill(version.verdict.label(), StatusPill::Style::neutral, std::nullopt, false, this);
    line->addWidget(m_pill, 0, Qt::AlignVCenter);
    if (version.confidence == kelvast::MatchConfidence::likely) {
        m_likely = makeLabel(QStringLiteral("wahrscheinlich"), Font::text(11), Palette::inkMuted(), this);
        line->addWidget(m_likely, 0, Qt::AlignVCenter);
    }
    line->addStretch(1);
    column->addLayout(line);
    setToolTip(version.path.string());
}

// ---- PairRow --------------------------------------------------------------------

PairRow::PairRow(AppModel& model, const kelvast::Trip& trip, const kelvast::RelativePath& original,
                 const QList<kelvast::EditedVersion>& versions, QWidget* parent)
    : QWidget(parent), m_original(original)
{
    QList<kelvast::RelativePath> family{original};
    for (const kelvast::EditedVersion& version : versions)
        family.append(version.path);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(18);

    auto* originalColumn = new QWidget(this);
    originalColumn->setFixedWidth(editedview::MediaTile::width);
    auto* column = new QVBoxLayout(originalColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_tile = new editedview::MediaTile(model, trip, original, family, originalColumn);
    column->addWidget(m_tile);
    column->addWidget(detail_editedview::nameLabel(original.name(), originalColumn));
    const QString count = kelvast::EditedVersionIndex::versionsLabel(versions.size());
    m_count = makeLabel(count, Font::text(12), Palette::inkMuted(), originalColumn);
    column->addWidget(m_count);
    column->addStretch(1);
    row->addWidget(originalColumn, 0, Qt::AlignTop);

    auto* hairline = new QWidget(this);
    hairline->setObjectName(QStringLiteral("hairline"));
    hairline->setFixedWidth(1);
    hairline->setAutoFillBackground(true);
    QPalette colours = hairline->palette();
    colours.setColor(QPalette::Window, Palette::hairline());
    hairline->setPalette(colours);
    auto* hairlineBox = new QVBoxLayout;
    hairlineBox->setContentsMargins(0, 8, 0, 8);
    hairlineBox->addWidget(hairline);
    row->addLayout(hairlineBox);

    auto* flowHolder = new QWidget(this);
    auto* flow = new FlowLayout(flowHolder, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const kelvast::EditedVersion& version : versions) {
        auto* tile = new VersionTile(model, trip, version, family, flowHolder);
        flow->addWidget(tile);
        m_versions.append(tile);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    flowHolder->setSizePolicy(policy);
    row->addWidget(flowHolder, 1, Qt::AlignTop);
    row->addStretch(0);

    // One element for screen readers: "DSC01234.ARW, 2 Fassungen".
    setAccessibleName(original.name() + QStringLiteral(", ") + count);
}

void PairRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(shape, Palette::well());
}

// ---- EditedPairsView ------------------------------------------------------------

EditedPairsView::EditedPairsView(AppModel& model, kelvast::Trip trip, QWidget* parent)
    : QWidget(parent), m_model(&model), m_trip(std::move(trip)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(24);
    EditedStore& store = model.edited();
    connect(&store, &EditedStore::indexChanged, this, &EditedPairsView::refresh);
    connect(&store, &EditedStore::progressChanged, this, &EditedPairsView::refresh);
    connect(&model.library(), &LibraryStore::folderChanged, this, &EditedPairsView::refresh);
    refresh();
}

QString EditedPairsView::progressText(int done, int total)
{
    return QStringLiteral("Ich sehe nach, was bearbeitet ist … ") + kelvast::GermanFormat::number(done)
        + QStringLiteral(" von ") + kelvast::GermanFormat::number(total);
}

EditedPairsView::Shape EditedPairsView::currentShape() const
{
    Shape shape;
    const EditedStore& store = m_model->edited();
    const kelvast::EditedVersionIndex& index = store.index();
    const QSet<kelvast::RelativePath> files = detail_editedview::filesOf(m_trip);
    QList<kelvast::RelativePath> originals = index.originalsWithVersions();
    std::sort(originals.begin(), originals.end());
    for (const kelvast::RelativePath& original : originals) {
        if (!files.contains(original))
            continue;
        QList<kelvast::EditedVersion> versions = index.versions(original);
        std::sort(versions.begin(), versions.end(),
                  [](const kelvast::EditedVersion& a, const kelvast::EditedVersion& b) { return a.path < b.path; });
        shape.pairs.append({original, versions});
    }
    QList<kelvast::EditedVersion> unmatched = index.unmatched();
    std::sort(unmatched.begin(), unmatched.end(),
              [](const kelvast::EditedVersion& a, const kelvast::EditedVersion& b) { return a.path < b.path; });
    for (const kelvast::EditedVersion& version : unmatched)
        if (files.contains(version.path))
            shape.unmatched.append(version);
    shape.building = store.progress().has_value();
    shape.folder = m_model->library().folder();
    return shape;
}

void EditedPairsView::refresh()
{
    if (!m_model)
        return;
    const Shape shape = currentShape();
    if (m_shape != shape)
        rebuild(shape);
    if (const auto progress = m_model->edited().progress(); progress && m_progressLabel)
        m_progressLabel->setText(progressText(progress->first, progress->second));
}

void EditedPairsView::rebuild(const Shape& shape)
{
    m_shape = shape;
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        delete item;
    }
    m_progressRow = nullptr;
    m_progressLabel = nullptr;
    m_empty = nullptr;
    m_rows.clear();
    m_unmatchedHeader = nullptr;
    m_unmatched.clear();

    if (shape.building) {
        m_progressRow = new QWidget(this);
        auto* line = new QHBoxLayout(m_progressRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new detail_editedview::SmallSpinner(m_progressRow), 0, Qt::AlignVCenter);
        m_progressLabel = makeLabel(QString(), Font::text(13), Palette::inkMuted(), m_progressRow);
        line->addWidget(m_progressLabel, 0, Qt::AlignVCenter);
        line->addStretch(1);
        m_layout->addWidget(m_progressRow);
    } else if (shape.pairs.isEmpty() && shape.unmatched.isEmpty()) {
        m_empty = new EmptyState(QStringLiteral("Hier ist noch nichts bearbeitet."),
                                 QStringLiteral("Fassungen aus Lightroom, Capture One, DaVinci, Final Cut, Edits oder "
                                                "CapCut erkennt Quorvel an ihren Metadaten und legt sie neben ihr "
                                                "Original. Die Dateien bleiben, wo sie sind."),
                                 std::nullopt, nullptr, this);
        m_layout->addWidget(m_empty);
    }

    for (const auto& [original, versions] : shape.pairs) {
        auto* row = new PairRow(*m_model, m_trip, original, versions, this);
        m_layout->addWidget(row);
        m_rows.append(row);
    }

    if (!shape.unmatched.isEmpty()) {
        auto* section = new QWidget(this);
        auto* stack = new QVBoxLayout(section);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(16);
        m_unmatchedHeader = new SectionHeader(QStringLiteral("Ohne Original"),
                                              QStringLiteral("Bearbeitet, aber Quorvel hat kein Original dazu gefunden."),
                                              nullptr, section);
        stack->addWidget(m_unmatchedHeader);
        auto* flowHolder = new QWidget(section);
        auto* flow = new FlowLayout(flowHolder, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const kelvast::EditedVersion& version : shape.unmatched) {
            auto* tile = new VersionTile(*m_model, m_trip, version, {version.path}, flowHolder);
            flow->addWidget(tile);
            m_unmatched.append(tile);
        }
        stack->addWidget(flowHolder);
        m_layout->addWidget(section);
    }
    m_layout->addStretch(1);
}

} // namespace quorvel
