/*
 * Shows the selected page's settings in three tabs and writes the user's choices into the
 * session's working copy. Data runs in a circle: a control calls one of the choose or change
 * methods, which copies the session's post, alters the copy and hands it back with setPost; the
 * session's changed signal then runs refresh, which sets the controls from the post. While refresh
 * does so, m_filling is true, and the handlers that react to programmatic changes return early, so
 * showing a value is not mistaken for choosing it. The methods that edit the post do nothing while
 * the session is locked.
 */
#include "Quorvel/PostEditor/PostEditorInspector.h"

#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TileButtonStyle.h"
#include "Quorvel/PostEditor/PostEditorSession.h"
#include "Quorvel/PostEditor/PostEditorTabs.h"
#include "Quorvel/PostViews/PostPageCanvas.h"

#include "tasks/PostEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::PostAspect;
using kelvast::tasks::PostBackground;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;

namespace detail_posteditorinspector {

QLabel* note(const QString& text, QWidget* parent)
{
    return new PostInspectorNote(text, parent);
}

/// A titled section: its title, then its content, 8 apart.
QVBoxLayout* section(const QString& title, QWidget* parent, QVBoxLayout* into)
{
    // The block is added to the given layout, but its inner layout is returned, so what the caller
    // adds lands below the title.
    auto* block = new PostInspectorSection(title, parent);
    into->addWidget(block);
    return block->contentLayout();
}

/// A layout tile: the pictogram over its caption, on a rounded rectangle
/// that shows whether the layout is the page's.
class LayoutTile : public TileButton {
public:
    // The tile listens to its own toggled signal, so its look follows both a click and a
    // setChecked from refresh.
    LayoutTile(PostLayoutKind layout, QWidget* parent) : TileButton(8, parent), m_layout(layout)
    {
        setCheckable(true);
        setShowsFocusRing(false);
        contentLayout()->setContentsMargins(0, 8, 0, 8);
        contentLayout()->setSpacing(6);
        auto* pictogram = new PostLayoutPictogram(layout, 26, this);
        // Pictogram and caption cover much of the tile. Letting the mouse through makes a click on
        // them count as a click on the tile.
        pictogram->setAttribute(Qt::WA_TransparentForMouseEvents);
        contentLayout()->addWidget(pictogram, 0, Qt::AlignHCenter);
        m_caption = makeLabel(PostEditorInspector::layoutCaption(layout), Font::text(11), Palette::ink(), this);
        m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_caption->setAlignment(Qt::AlignHCenter);
        contentLayout()->addWidget(m_caption, 0, Qt::AlignHCenter);
        // An explicit minimum replaces the one derived from the content, so a long caption such as
        // "Nebeneinander" cannot force its column wider than the inspector allows.
        setMinimumWidth(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(kelvast::tasks::title(layout));
        setToolTip(PostEditorInspector::layoutHelp(layout));
        // The caption is a label with a palette of its own and has to be recoloured here, while
        // the frame is drawn in paintEvent and only needs a repaint.
        connect(this, &QAbstractButton::toggled, this, [this](bool on) {
            QPalette palette = m_caption->palette();
            palette.setColor(QPalette::WindowText, on ? Palette::accent() : Palette::ink());
            m_caption->setPalette(palette);
            update();
        });
    }
    PostLayoutKind layout() const { return m_layout; }
    QLabel* caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect());
        const bool on = isChecked();
        painter.fillPath(roundedShape(frame, 8), on ? Palette::accentTint() : Palette::paper());
        strokeInside(painter, frame, 8, on ? Palette::accent() : Palette::hairline(), on ? 1.5 : 1);
    }

private:
    PostLayoutKind m_layout;
    QLabel* m_caption;
};

QColor colour(PostBackground background)
{
    const std::array<int, 3> rgb = kelvast::tasks::rgb255(background);
    return QColor(rgb[0], rgb[1], rgb[2]);
}

} // namespace detail_posteditorinspector

// ---------------------------------------------------------------------------
// Sections and notes

PostInspectorSection::PostInspectorSection(const QString& title, QWidget* parent) : QWidget(parent)
{
    // Two nested layouts: the outer one holds the title and the inner one, and only the inner one
    // is filled by callers. The title therefore stays on top whatever is added later.
    setObjectName(QStringLiteral("inspectorSectionBlock"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    m_title = makeLabel(title, Font::text(11, Font::Weight::semibold), Palette::inkMuted(), this);
    m_title->setObjectName(QStringLiteral("inspectorSection"));
    stack->addWidget(m_title);
    m_layout = new QVBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    stack->addLayout(m_layout);
}

void PostInspectorSection::setTitle(const QString& title)
{
    m_title->setText(title);
}

PostInspectorNote::PostInspectorNote(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("inspectorNote"));
    setFont(Font::text(12));
    setLabelColour(this, Palette::inkFaint());
    // Plain text shows the note literally, so characters that look like markup are not
    // interpreted.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

// ---------------------------------------------------------------------------
// The switch and the swatch

PostInspectorSwitch::PostInspectorSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setFont(Font::text(12));
    setCursor(Qt::PointingHandCursor);
    // The button paints itself, so the text serves both as the drawn label and as the name given
    // to assistive tools.
    setAccessibleName(text);
}

QSize PostInspectorSwitch::sizeHint() const
{
    // Label, a gap of 8 and a track of 32. These numbers must match those in paintEvent, or the
    // track is cut off or leaves a gap: a label 90 wide gives 130 by 20.
    return QSize(fontMetrics().horizontalAdvance(text()) + 8 + 32, 20);
}

void PostInspectorSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so label, track and knob fade together. This is the look while
    // refresh has disabled the content of a locked post.
    if (!isEnabled())
        painter.setOpacity(0.45);
    painter.setPen(Palette::ink());
    painter.setFont(font());
    const int textWidth = fontMetrics().horizontalAdvance(text());
    painter.drawText(QRect(0, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // Centred vertically: at the hinted height of 20 the track of 18 starts at 1.
    const QRectF track(textWidth + 8, (height() - 18) / 2.0, 32, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Palette::accent() : Palette::hairline());
    painter.drawRoundedRect(track, 9, 9);
    const double knob = 14;
    // The knob keeps 2 from the track's edge on either side. With a label 90 wide the track runs
    // from 98 to 130, so the knob starts at 100 when off and at 114 when on. This relies on
    // QRectF, whose right() is left plus width; QRect's would be one less.
    const double x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    painter.setBrush(Palette::white());
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

PostBackgroundSwatch::PostBackgroundSwatch(PostBackground background, QWidget* parent)
    : QAbstractButton(parent), m_background(background)
{
    setCheckable(true);
    // The title is both the caption drawn under the circle and the accessible name.
    setText(kelvast::tasks::title(background));
    setAccessibleName(text());
    setFont(Font::text(11));
    setCursor(Qt::PointingHandCursor);
}

QSize PostBackgroundSwatch::sizeHint() const
{
    // The circle's 32, a gap of 4 and one line of text. paintEvent starts the caption at 36
    // accordingly. The width follows the wider of circle and caption.
    return QSize(std::max(32, fontMetrics().horizontalAdvance(text())), 32 + 4 + fontMetrics().height());
}

void PostBackgroundSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the circle over a wider caption: at a width of 60 it starts at 14.
    const double left = (width() - 32) / 2.0;
    const QRectF ring(left, 0, 32, 32);
    // The colour fills a circle of 26 and leaves 3 around it for the selection ring, so selecting
    // a swatch does not shift or resize it.
    const QRectF circle = ring.adjusted(3, 3, -3, -3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(detail_posteditorinspector::colour(m_background));
    painter.drawEllipse(circle);
    painter.setBrush(Qt::NoBrush);
    // The outline keeps a light background colour visible against a light panel. Moving it in by
    // half the pen's width keeps the stroke inside the circle.
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (isChecked()) {
        painter.setPen(QPen(Palette::accent(), 2));
        // Moved in by half of the pen's 2, the ring covers the outermost 2 and leaves a gap of 1
        // to the coloured circle.
        painter.drawEllipse(ring.adjusted(1, 1, -1, -1));
    }
    painter.setFont(font());
    painter.setPen(isChecked() ? Palette::accent() : Palette::inkMuted());
    painter.drawText(QRectF(0, 36, width(), height() - 36), Qt::AlignHCenter | Qt::AlignTop, text());
}

// ---------------------------------------------------------------------------
// The inspector

PostEditorInspector::PostEditorInspector(PostEditorSession* session,
                                         const std::optional<kelvast::tasks::BrandProfile>& brand, QWidget* parent)
    : QWidget(parent), m_session(session), m_brand(brand)
{
    setObjectName(QStringLiteral("postEditorInspector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QStringList tabTitles;
    // The titles, the widgets added to m_pages below and the numeric values of PostEditorTab must
    // run in the same order, because a plain index is cast to the enum and back. A new tab has to
    // be added in all three places.
    for (PostEditorTab tab : {PostEditorTab::image, PostEditorTab::text, PostEditorTab::more})
        tabTitles.append(title(tab));
    m_tabs = new ViewSegment(tabTitles, 0, this);
    m_tabs->setObjectName(QStringLiteral("inspectorTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Reiter"));
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(16, 16, 16, 16);
    tabRow->addWidget(m_tabs);
    column->addLayout(tabRow);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which lets the notes wrap; with the horizontal bar
    // off, anything wider would be out of reach.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget(m_scroll);
    m_content->setObjectName(QStringLiteral("inspectorContent"));
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(16, 0, 16, 16);
    m_pages = new QStackedWidget(m_content);
    m_pages->addWidget(imageTab());
    m_pages->addWidget(new PostEditorTextTab(session, m_pages));
    m_pages->addWidget(new PostEditorMoreTab(session, brand, m_pages));
    content->addWidget(m_pages);
    content->addStretch();
    m_scroll->setWidget(m_content);
    column->addWidget(m_scroll, 1);

    connect(m_tabs, &SelectionControl::selectionChanged, this, [this](int index) {
        // refresh also sets the selection. Without the flag that would be written back to the
        // session as if the user had changed tabs.
        if (m_filling || !m_session)
            return;
        m_session->setTab(static_cast<PostEditorTab>(index));
    });
    if (m_session)
        connect(m_session, &PostEditorSession::changed, this, &PostEditorInspector::refresh);
    // Fills the controls for the first time. It has to come after all tabs are built, since it
    // touches the controls that imageTab creates.
    refresh();
}

// Builds the tab in two parts: the settings for the whole post, and m_pageSections, which refresh
// hides as a whole when no page is selected. It creates the controls empty and leaves their values
// to refresh.
QWidget* PostEditorInspector::imageTab()
{
    using namespace detail_posteditorinspector;
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("inspectorImageTab"));
    auto* stack = new QVBoxLayout(tab);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);

    QVBoxLayout* format = section(QStringLiteral("Format"), tab, stack);
    QStringList aspects;
    for (PostAspect aspect : kelvast::tasks::allPostAspects)
        aspects.append(kelvast::tasks::title(aspect));
    m_aspect = new ViewSegment(aspects, 0, tab);
    m_aspect->setObjectName(QStringLiteral("inspectorAspect"));
    m_aspect->setAccessibleName(QStringLiteral("Format"));
    format->addWidget(m_aspect, 0, Qt::AlignLeft);
    format->addWidget(
        note(QStringLiteral("Gilt für alle Seiten. Instagram zeigt ein Karussell im Format der ersten Seite."), tab));
    connect(m_aspect, &SelectionControl::selectionChanged, this, [this](int index) {
        // The segment's index is a position in allPostAspects, the list its titles were made from.
        // The range check also covers a segment without a selection.
        if (!m_filling && index >= 0 && index < int(kelvast::tasks::allPostAspects.size()))
            chooseAspect(kelvast::tasks::allPostAspects[index]);
    });

    auto* apply = new QVBoxLayout;
    apply->setSpacing(8);
    m_allPages = new PostInspectorSwitch(QStringLiteral("Für alle Seiten"), tab);
    m_allPages->setObjectName(QStringLiteral("inspectorAllPages"));
    apply->addWidget(m_allPages, 0, Qt::AlignLeft);
    m_allPagesNote = note({}, tab);
    m_allPagesNote->setObjectName(QStringLiteral("inspectorAllPagesNote"));
    apply->addWidget(m_allPagesNote);
    stack->addLayout(apply);
    // The switch changes no page by itself. It sets a flag in the session that chooseLayout and
    // changePages read at the next edit.
    connect(m_allPages, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_filling && m_session)
            m_session->setApplyToAll(on);
    });

    m_pageSections = new QWidget(tab);
    m_pageSections->setObjectName(QStringLiteral("inspectorPageSections"));
    auto* sections = new QVBoxLayout(m_pageSections);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(24);
    stack->addWidget(m_pageSections);

    QVBoxLayout* layout = section(QStringLiteral("Layout"), m_pageSections, sections);
    auto* tiles = new QGridLayout;
    tiles->setHorizontalSpacing(8);
    tiles->setVerticalSpacing(8);
    for (qsizetype i = 0; i < qsizetype(kelvast::tasks::allPostLayoutKinds.size()); ++i) {
        const PostLayoutKind kind = kelvast::tasks::allPostLayoutKinds[i];
        auto* tile = new LayoutTile(kind, m_pageSections);
        tile->setObjectName(QStringLiteral("layoutTile"));
        // Three tiles to a row: index 4 lands in row 1, column 1, both counted from zero.
        tiles->addWidget(tile, int(i / 3), int(i % 3));
        // Reacts to clicked, which setChecked does not send, so refresh can set the tiles without
        // the m_filling check. A checkable button flips itself when clicked, so clicking the
        // current layout would clear its mark; the refresh after the choice restores it from the
        // post, also when the choice was refused because the post is locked.
        connect(tile, &QAbstractButton::clicked, this, [this, kind] {
            chooseLayout(kind);
            refresh();
        });
        m_tiles.append(tile);
        m_tileCaptions.append(tile->caption());
    }
    // Equal stretch gives the three columns the same width, whatever their captions need.
    for (int c = 0; c < 3; ++c)
        tiles->setColumnStretch(c, 1);
    layout->addLayout(tiles);

    m_spanRow = new QWidget(m_pageSections);
    m_spanRow->setObjectName(QStringLiteral("inspectorSpanRow"));
    auto* spanLine = new QHBoxLayout(m_spanRow);
    spanLine->setContentsMargins(0, 0, 0, 0);
    spanLine->setSpacing(8);
    spanLine->addWidget(makeLabel(QStringLiteral("Über"), Font::text(12), Palette::ink(), m_spanRow));
    m_span = new ViewSegment({QStringLiteral("2 Seiten"), QStringLiteral("3 Seiten")}, 0, m_spanRow);
    m_span->setObjectName(QStringLiteral("inspectorSpan"));
    m_span->setAccessibleName(QStringLiteral("Über"));
    spanLine->addWidget(m_span);
    spanLine->addStretch();
    layout->addWidget(m_spanRow);
    connect(m_span, &SelectionControl::selectionChanged, this, [this](int index) {
        if (!m_filling)
            chooseSpan(index == 1 ? 3 : 2);
    });

    m_freeRow = new QWidget(m_pageSections);
    m_freeRow->setObjectName(QStringLiteral("inspectorFreeRow"));
    auto* freeLine = new QHBoxLayout(m_freeRow);
    freeLine->setContentsMargins(0, 0, 0, 0);
    m_freeNote = note({}, m_freeRow);
    m_freeNote->setObjectName(QStringLiteral("inspectorFreeNote"));
    freeLine->addWidget(m_freeNote);
    freeLine->addStretch();
    m_chooseImage = new LinkButton(QStringLiteral("Bild wählen …"), false, m_freeRow);
    m_chooseImage->setObjectName(QStringLiteral("inspectorChooseImage"));
    freeLine->addWidget(m_chooseImage);
    layout->addWidget(m_freeRow);
    connect(m_chooseImage, &QAbstractButton::clicked, this, &PostEditorInspector::addImageRequested);

    QVBoxLayout* background = section(QStringLiteral("Hintergrund"), m_pageSections, sections);
    auto* swatches = new QHBoxLayout;
    swatches->setSpacing(12);
    for (PostBackground kind : kelvast::tasks::allPostBackgrounds) {
        auto* swatch = new PostBackgroundSwatch(kind, m_pageSections);
        swatch->setObjectName(QStringLiteral("backgroundSwatch"));
        // As with the layout tiles, the refresh afterwards puts back the mark that a click on the
        // current background has just cleared.
        connect(swatch, &QAbstractButton::clicked, this, [this, kind] {
            chooseBackground(kind);
            refresh();
        });
        swatches->addWidget(swatch, 0, Qt::AlignVCenter);
        m_swatches.append(swatch);
    }
    swatches->addStretch();
    background->addLayout(swatches);

    QVBoxLayout* margin = section(QStringLiteral("Rand"), m_pageSections, sections);
    auto* marginLine = new QHBoxLayout;
    marginLine->setSpacing(12);
    m_margin = new QSlider(Qt::Horizontal, m_pageSections);
    m_margin->setObjectName(QStringLiteral("inspectorMargin"));
    m_margin->setAccessibleName(QStringLiteral("Rand"));
    // The slider counts whole percent while the page keeps a fraction: moveMargin divides by 100
    // and refresh multiplies again.
    m_margin->setRange(0, 15);
    m_margin->setSingleStep(1);
    m_margin->setPageStep(1);
    marginLine->addWidget(m_margin, 1);
    QFont figures = Font::text(12);
    m_marginLabel = makeLabel({}, figures, Palette::inkMuted(), m_pageSections);
    m_marginLabel->setObjectName(QStringLiteral("inspectorMarginLabel"));
    // A fixed width keeps the slider from changing its length when the text grows from "9 %" to
    // "10 %".
    m_marginLabel->setFixedWidth(36);
    m_marginLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    marginLine->addWidget(m_marginLabel);
    margin->addLayout(marginLine);
    margin->addWidget(
        note(QStringLiteral("In Prozent der Breite, auch der Abstand zwischen Bildern."), m_pageSections));
    // Connected after setRange, so setting up the slider cannot reach the post. Values arrive
    // while the handle is being dragged, so the working copy follows the movement.
    connect(m_margin, &QSlider::valueChanged, this, [this](int value) {
        if (!m_filling)
            moveMargin(value);
    });
    return tab;
}

QString PostEditorInspector::marginText(double margin)
{
    // Rounded, because a fraction times 100 is rarely a whole number: 0.064 becomes 6.4 and reads
    // "6 %".
    return QString::number(qint64(std::round(margin * 100))) + QStringLiteral(" %");
}

std::optional<QString> PostEditorInspector::freePlacesNote(const PostPage& page)
{
    // A page may hold more images than its layout has places. The difference is then negative and,
    // like zero, gives no note. With four places and one image it is 3.
    const qint64 free = kelvast::tasks::imageCount(page.layout) - page.items.size();
    if (free <= 0)
        return std::nullopt;
    if (free == 1)
        return QStringLiteral("Ein Platz ist noch frei.");
    return QString::number(free) + QStringLiteral(" Plätze sind noch frei.");
}

QString PostEditorInspector::applyNote(bool applyToAll, qint64 selection)
{
    if (applyToAll)
        return QStringLiteral("Layout, Hintergrund und Rand gelten für alle Seiten. Seiten mit mehreren Bildern "
                              "behalten ihr Layout.");
    // The selection counts from zero and the note from one: selection 0 reads "Seite 1."
    return QStringLiteral("Gilt nur für Seite ") + QString::number(selection + 1) + QLatin1Char('.');
}

QString PostEditorInspector::layoutHelp(PostLayoutKind layout)
{
    // There is no default case, so a compiler can warn when a new layout has no text here. The
    // return after the switch covers values outside the enum.
    switch (layout) {
    case PostLayoutKind::fill:
        return QStringLiteral("Das Bild füllt die Seite.");
    case PostLayoutKind::framed:
        return QStringLiteral("Das ganze Bild auf farbigem Grund, z. B. 16:9 auf Weiß in 4:5.");
    case PostLayoutKind::stacked:
        return QStringLiteral("Zwei Bilder übereinander.");
    case PostLayoutKind::sideBySide:
        return QStringLiteral("Zwei Bilder nebeneinander.");
    case PostLayoutKind::grid:
        return QStringLiteral("Vier Bilder im Raster.");
    case PostLayoutKind::panorama:
        return QStringLiteral("Ein Breitbild läuft nahtlos über zwei oder drei Seiten.");
    }
    return {};
}

// The short form that fits under a pictogram; the tile's accessible name uses the layout's own
// title instead.
QString PostEditorInspector::layoutCaption(PostLayoutKind layout)
{
    switch (layout) {
    case PostLayoutKind::fill:
        return QStringLiteral("Füllen");
    case PostLayoutKind::framed:
        return QStringLiteral("Mit Rand");
    case PostLayoutKind::stacked:
        return QStringLiteral("Zwei");
    case PostLayoutKind::sideBySide:
        return QStringLiteral("Nebeneinander");
    case PostLayoutKind::grid:
        return QStringLiteral("Raster");
    case PostLayoutKind::panorama:
        return QStringLiteral("Panorama");
    }
    return {};
}

void PostEditorInspector::chooseAspect(PostAspect aspect)
{
    if (!m_session || m_session->locked())
        return;
    Assignment post = m_session->post();
    // A post may have no options yet. They are then created with just the aspect set; existing
    // options keep their other values.
    if (!post.postOptions)
        post.postOptions = kelvast::tasks::PostOptions(std::nullopt, {}, aspect);
    else
        post.postOptions->aspect = aspect;
    m_session->setPost(post);
}

void PostEditorInspector::chooseLayout(PostLayoutKind layout)
{
    if (!m_session || m_session->locked())
        return;
    Assignment post = m_session->post();
    const qint64 selection = m_session->selection();
    if (selection < 0 || selection >= post.postPages.size())
        return;
    // The layouts that can be applied to all pages at once. Both the new layout and the selected
    // page's current one must be among them: with the switch on, "Mit Rand" chosen on a filled
    // page goes through setLayoutForAll, but chosen on a grid page it changes that page alone, and
    // so does choosing the grid.
    const auto single = [](PostLayoutKind kind) {
        return kind == PostLayoutKind::fill || kind == PostLayoutKind::framed;
    };
    if (m_session->applyToAll() && single(layout) && single(post.postPages.at(selection).layout))
        post.postPages = kelvast::tasks::PostEdit::setLayoutForAll(layout, post.postPages);
    else
        post.postPages = kelvast::tasks::PostEdit::setLayout(layout, selection, post.postPages);
    // Runs on the copy before setPost, so the session receives pages and format together and shows
    // no state in between.
    post.fitPostFormat();
    m_session->setPost(post);
}

void PostEditorInspector::chooseSpan(qint64 span)
{
    if (!m_session || m_session->locked())
        return;
    Assignment post = m_session->post();
    const qint64 selection = m_session->selection();
    if (selection < 0 || selection >= post.postPages.size())
        return;
    // Anything above 2 counts as 3 and the rest as 2, so a span outside the two offered cannot get
    // into the page.
    post.postPages[selection].setSpan(span > 2 ? 3 : 2);
    post.fitPostFormat();
    m_session->setPost(post);
}

// The shared path for settings that pages have in common. The change is applied to a copy of the
// post, which goes back in one setPost, however many pages were altered.
void PostEditorInspector::changePages(const std::function<void(PostPage&)>& change)
{
    if (!m_session || m_session->locked())
        return;
    Assignment post = m_session->post();
    const qint64 selection = m_session->selection();
    // With the switch on, the selection is not consulted, so the change also works when no valid
    // page is selected. Otherwise a selection out of range leaves the post untouched.
    if (m_session->applyToAll()) {
        for (PostPage& page : post.postPages)
            change(page);
    } else {
        if (selection < 0 || selection >= post.postPages.size())
            return;
        change(post.postPages[selection]);
    }
    m_session->setPost(post);
}

void PostEditorInspector::chooseBackground(PostBackground background)
{
    changePages([background](PostPage& page) { page.background = background; });
}

void PostEditorInspector::moveMargin(double value)
{
    // The parameter is a double on purpose: with an integer, 7 / 100 would be 0 instead of 0.07.
    // The clamp holds the margin to the page's own limits, whatever the slider's range is.
    const double margin = std::clamp(value / 100, PostPage::minMargin, PostPage::maxMargin);
    changePages([margin](PostPage& page) { page.setMargin(margin); });
}

void PostEditorInspector::refresh()
{
    if (!m_session)
        return;
    // Between here and the reset at the end there must be no return, or the flag stays set and the
    // controls stop reaching the session.
    m_filling = true;
    const Assignment post = m_session->post();
    const qint64 selection = m_session->selection();
    const int tab = int(m_session->tab());
    m_tabs->setSelection(tab);
    m_pages->setCurrentIndex(tab);
    // Only the content is disabled. The tab strip lies outside it, so a locked post can still be
    // looked through tab by tab.
    m_content->setEnabled(!m_session->locked());

    const PostAspect aspect = post.postAspect();
    for (qsizetype i = 0; i < qsizetype(kelvast::tasks::allPostAspects.size()); ++i)
        if (kelvast::tasks::allPostAspects[i] == aspect)
            m_aspect->setSelection(int(i));
    m_allPages->setChecked(m_session->applyToAll());
    m_allPagesNote->setText(applyNote(m_session->applyToAll(), selection));

    // The selection may point past the last page, for example when there are no pages, so it is
    // checked before it is used as an index.
    const std::optional<PostPage> page = selection >= 0 && selection < post.postPages.size()
        ? std::optional(post.postPages.at(selection))
        : std::nullopt;
    m_pageSections->setVisible(page.has_value());
    if (page) {
        // The list holds plain buttons, but imageTab appends nothing except LayoutTile objects,
        // which is what makes the cast valid. Other kinds of button must not be added to it.
        for (QAbstractButton* tile : m_tiles)
            tile->setChecked(static_cast<detail_posteditorinspector::LayoutTile*>(tile)->layout() == page->layout);
        m_spanRow->setVisible(page->layout == PostLayoutKind::panorama);
        m_span->setSelection(page->span() > 2 ? 1 : 0);
        const std::optional<QString> free = freePlacesNote(*page);
        m_freeRow->setVisible(free.has_value());
        m_freeNote->setText(free.value_or(QString()));
        for (PostBackgroundSwatch* swatch : m_swatches)
            swatch->setChecked(swatch->background() == page->background);
        // The slider may round: a margin of 0.064 shows as 6. Without m_filling the resulting
        // valueChanged would store 0.06, and with the switch on it would do so on all pages, just
        // because a page was shown.
        m_margin->setValue(int(std::round(page->margin() * 100)));
        m_marginLabel->setText(marginText(page->margin()));
    }
    m_filling = false;
}

} // namespace quorvel
