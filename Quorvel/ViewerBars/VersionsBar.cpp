/*
 * Shows a photo's family as a row of clickable pictures with two text lines each. setFamily()
 * builds the entries only when the family differs, then relabel() gives each entry its texts and
 * current mark, and runs again whenever the index reports a change. An entry requests its picture
 * by itself on first show. A click moves no mark in the strip: relabel() undoes its toggle, the
 * open callback gets the member, and the mark moves when setFamily() arrives with another current
 * item.
 */
#include "Quorvel/ViewerBars/VersionsBar.h"

#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>

namespace quorvel {

namespace detail_versionsbar {

QFont programFont()
{
    return Font::text(11, Font::Weight::semibold);
}

QFont nameFont()
{
    return Font::text(11);
}

// Gives nothing without a model, for an item without a key, or when the key makes no path;
// entryText() then falls back to its general words.
std::optional<kelvast::EditedVersion> recordOf(const EditedVersionsModel* edited, const MediaItem& member)
{
    const std::optional<QString> key = member.ratingKey();
    if (!edited || !key)
        return std::nullopt;
    const std::optional<kelvast::RelativePath> path = kelvast::RelativePath::make(*key);
    return path ? edited->index().record(*path) : std::nullopt;
}

} // namespace detail_versionsbar

// ---- VersionEntry ----------------------------------------------------------------

VersionEntry::VersionEntry(const MediaItem& member, QWidget* parent) : QAbstractButton(parent), m_member(member)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VersionEntry::setText(const VersionEntryText& text)
{
    m_text = text;
    setAccessibleName(text.accessibleName);
    setToolTip(text.tooltip);
    update();
}

// The frame is painted from m_current, not from the checked state, which a click on a checkable
// button toggles on its own. Both are set here so that they agree again.
void VersionEntry::setCurrent(bool current)
{
    m_current = current;
    setChecked(current);
    update();
}

// Must match the line positions in paintEvent(): picture, gap of 4, program line, gap of 4, name
// line. With both fonts 14 high that is 64 + 4 + 14 + 4 + 14 = 100.
QSize VersionEntry::sizeHint() const
{
    const int program = QFontMetrics(detail_versionsbar::programFont()).height();
    const int name = QFontMetrics(detail_versionsbar::nameFont()).height();
    return {width, pictureHeight + 4 + program + 4 + name};
}

void VersionEntry::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    // The picture is requested once, on the first show; later shows return here, also after a
    // failed load, which leaves m_missing set.
    if (std::exchange(m_requested, true))
        return;
    ThumbnailCache::shared().image(m_member.url(), pictureSide, this, [this](std::optional<QImage> image) {
        m_image = std::move(image);
        m_missing = !m_image.has_value();
        update();
    });
}

void VersionEntry::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture(0, 0, width, pictureHeight);
    const QPainterPath shape = roundedShape(picture, 4);
    painter.save();
    painter.setClipPath(shape);
    Thumbnail::paint(painter, picture, m_image, m_missing, m_member.url(), pictureSide);
    painter.restore();
    if (m_current) {
        // 2 wide, inside the edge.
        painter.setPen(QPen(Palette::ink(), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path: with the path 1 inside the edge, the stroke covers 0 to 2.
        // Radius 3 there keeps the outer edge at the picture's 4.
        painter.drawPath(roundedShape(picture.adjusted(1, 1, -1, -1), 3));
    }

    const QFont programFont = detail_versionsbar::programFont();
    const QFont nameFont = detail_versionsbar::nameFont();
    const int programHeight = QFontMetrics(programFont).height();
    const int nameHeight = QFontMetrics(nameFont).height();
    const QRect programLine(0, pictureHeight + 4, width, programHeight);
    // QRect::bottom() is top + height - 1, hence the + 1: a 14 high program line starting at 68
    // has its bottom() at 81, and the name starts at 86.
    const QRect nameLine(0, programLine.bottom() + 1 + 4, width, nameHeight);
    painter.setFont(programFont);
    painter.setPen(Palette::ink());
    painter.drawText(programLine, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(programFont).elidedText(m_text.program, Qt::ElideRight, width));
    painter.setFont(nameFont);
    painter.setPen(Palette::inkMuted());
    painter.drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(m_member.name(), Qt::ElideMiddle, width));
}

// ---- VersionsBar -----------------------------------------------------------------

VersionsBar::VersionsBar(EditedVersionsModel* edited, QWidget* parent)
    : QScrollArea(parent), m_edited(edited), m_row(new QWidget), m_layout(new QHBoxLayout(m_row))
{
    setObjectName(QStringLiteral("VersionsBar"));
    setAccessibleName(QStringLiteral("Fassungen"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    m_layout->setContentsMargins(0, 4, 0, 4);
    m_layout->setSpacing(10);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    // setWidget() takes ownership of the row, which was made without a parent, and turns its
    // background fill on, so the fill can be switched off only after this call.
    setWidget(m_row);
    // The strip lies on the viewer's paper (the scroll area fills its widget).
    viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    if (m_edited)
        m_edited->connectIndexChanges(this, [this] { relabel(); });
}

// Position 0 is the original, so the family must list it first. A version without a record reads
// "bearbeitet" and is announced as "Fassung, a.jpg". A known confidence decides the tooltip even
// at position 0.
VersionEntryText VersionsBar::entryText(qsizetype position, const MediaItem& member,
                                        const std::optional<kelvast::EditedVersion>& record)
{
    VersionEntryText text;
    const QString verdict = record ? record->verdict.label() : QString();
    if (position == 0)
        text.program = QStringLiteral("Original");
    else
        text.program = record ? verdict : QStringLiteral("bearbeitet");
    const QString word = position == 0 ? QStringLiteral("Original") : (record ? verdict : QStringLiteral("Fassung"));
    text.accessibleName = word + QStringLiteral(", ") + member.name();
    if (record && record->confidence)
        text.tooltip = QStringLiteral("Zuordnung ")
            + (*record->confidence == kelvast::MatchConfidence::certain ? QStringLiteral("sicher")
                                                                        : QStringLiteral("wahrscheinlich"));
    else if (position == 0)
        text.tooltip = QStringLiteral("Das Original");
    return text;
}

void VersionsBar::setFamily(const QList<MediaItem>& family, const MediaItem& current)
{
    // The index's own changes relabel through `indexChanged`.
    if (family == m_family && current == m_current)
        return;
    m_current = current;
    // A new current item alone keeps the entries and their loaded pictures; only another family
    // replaces them.
    if (family != m_family) {
        m_family = family;
        qDeleteAll(m_entries);
        m_entries.clear();
        for (const MediaItem& member : family) {
            auto* entry = new VersionEntry(member, m_row);
            connect(entry, &QAbstractButton::clicked, this, [this, member] {
                relabel(); // the frame stays the viewer's to move
                if (open)
                    open(member);
            });
            m_layout->addWidget(entry);
            m_entries.append(entry);
        }
    }
    relabel();
    const int height = m_row->sizeHint().height();
    setFixedHeight(height);
}

void VersionsBar::relabel()
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        VersionEntry* entry = m_entries.at(i);
        entry->setText(entryText(i, entry->member(), detail_versionsbar::recordOf(m_edited, entry->member())));
        entry->setCurrent(entry->member().id() == m_current.id());
    }
}

} // namespace quorvel
