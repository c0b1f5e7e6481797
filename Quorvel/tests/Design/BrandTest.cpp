/*
 * Checks the shared design pieces, from colour and font values through button looks to layouts and
 * entrances. Looks and sizes are compared as computed values; painting is checked by sampling
 * single pixels of an image, and behaviour by sending events to live widgets and reading what they
 * report. The ReduceMotion flag is shared by the whole process, so tests that turn it on turn it
 * off again at their end, or later ones would see reduced durations and scales. Focus, deferred
 * deletion and fades need the event loop, so those tests wait on a condition.
 */
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/AutoSave.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/TileButtonStyle.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {

// Two tokens may hold the same colour and still be separate objects: canvas equals paper in value
// while their addresses differ. Taking the addresses also requires the accessors to return
// references to lasting objects, not temporaries.
TEST(BrandPaletteTest, TokensHaveTheirValuesAndEqualPairsStayApart)
{
    EXPECT_EQ(Palette::paper().name(), QStringLiteral("#fcffff"));
    EXPECT_EQ(Palette::accent().name(), QStringLiteral("#0377a1"));
    EXPECT_EQ(Palette::alert().name(), QStringLiteral("#b3261e"));
    EXPECT_EQ(Palette::inkFaint().name(), QStringLiteral("#8a8d8f"));
    EXPECT_EQ(Palette::canvas(), Palette::paper());
    EXPECT_EQ(Palette::inkStrong(), Palette::ink());
    EXPECT_NE(&Palette::canvas(), &Palette::paper());
    EXPECT_NE(&Palette::inkStrong(), &Palette::ink());
    EXPECT_DOUBLE_EQ(Palette::paper().alphaF(), 1.0);
    EXPECT_NEAR(Palette::withOpacity(Palette::ink(), 0.05).alphaF(), 0.05, 0.005);
}

TEST(BrandFontTest, WeightAxisValues)
{
    struct Case {
        Font::Weight weight;
        double axis;
    };
    // Thin sits at 250, above ultraLight at 200, so the table cannot be replaced by even steps of
    // 100.
    const Case cases[] = {{Font::Weight::thin, 250},    {Font::Weight::ultraLight, 200}, {Font::Weight::light, 300},
                          {Font::Weight::regular, 400}, {Font::Weight::medium, 500},     {Font::Weight::semibold, 600},
                          {Font::Weight::bold, 700},    {Font::Weight::heavy, 800},      {Font::Weight::black, 900}};
    for (const Case& c : cases)
        EXPECT_EQ(Font::axisValue(c.weight), c.axis);
    EXPECT_EQ(Font::styleName(600), QStringLiteral("SemiBold"));
    // 650 lies halfway between SemiBold at 600 and Bold at 700 and goes to the heavier name, which
    // fixes the rounding direction for axis values in between.
    EXPECT_EQ(Font::styleName(650), QStringLiteral("Bold"));
    EXPECT_EQ(Font::styleName(400), QStringLiteral("Regular"));
}

// QFont reports a pixel size of -1 when its size was set in points, so these checks prove that the
// size is set in pixels, for a family that does not exist as well as for the text face.
TEST(BrandFontTest, SizesArePixelsWithOrWithoutTheFontFiles)
{
    const QFont missing = Font::variable(QStringLiteral("No Such Family"), 13, 600);
    EXPECT_EQ(missing.pixelSize(), 13);
    testing::registerTestFonts();
    const QFont text = Font::text(14, Font::Weight::semibold);
    EXPECT_EQ(text.pixelSize(), 14);
    // Family and style are compared only where the font was found, because QFontInfo describes the
    // font actually matched and would name a substitute otherwise. Without the font the test still
    // covers the sizes.
    if (QFontDatabase::families().contains(Font::hankenGrotesk)) {
        EXPECT_EQ(QFontInfo(text).family(), Font::hankenGrotesk);
        EXPECT_EQ(QFontInfo(text).styleName(), QStringLiteral("SemiBold"));
    }
}

TEST(BrandFontTest, AnEmojiInATextDrawsInColourInEveryFace)
{
    testing::registerTestFonts();
    ASSERT_TRUE(QFontDatabase::families().contains(Font::colourEmoji)) << "the colour emoji font is installed";
    const struct {
        const char* face;
        QFont font;
    } cases[]{
        {"text", Font::text(13)},
        {"text semibold", Font::text(22, Font::Weight::semibold)},
        {"figures", Font::figures(12)},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.face);
        // The emoji family has to come second, behind the face's own family, so that letters keep
        // their face and characters it lacks fall through. value(1) yields an empty string for a
        // shorter list, so a missing fallback fails the check instead of reading past the end.
        EXPECT_EQ(entry.font.families().value(1), Font::colourEmoji);
        // A label as a page shows a name; the grinning face is yellow, an
        // empty box would be grey.
        QLabel label(QStringLiteral("Alpen \U0001F600"));
        label.setFont(entry.font);
        label.adjustSize();
        const QImage picture = label.grab().toImage();
        // Counts strongly saturated pixels: on the scale from 0 to 255 grey has a saturation of 0,
        // while the yellow of a colour glyph lies above 120.
        int colourful = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                colourful += picture.pixelColor(x, y).hsvSaturation() > 120 ? 1 : 0;
        EXPECT_GT(colourful, 4);
    }
}

TEST(BrandSurfaceTest, EdgeLiesInsideAndShadowOnlyWhenRaised)
{
    QImage none(60, 40, QImage::Format_ARGB32);
    QImage outlined(60, 40, QImage::Format_ARGB32);
    QImage raised(60, 40, QImage::Format_ARGB32);
    const std::pair<QImage*, SurfaceEdge> cases[] = {
        {&none, SurfaceEdge::none}, {&outlined, SurfaceEdge::outlined}, {&raised, SurfaceEdge::raised}};
    for (const auto& [image, edge] : cases) {
        image->fill(Qt::transparent);
        QPainter painter(image);
        // The shape covers columns 10 to 49 and rows 10 to 29. With radius 12 the left corners end
        // at column 22 and the right ones begin at 38, so column 30 samples a straight part of the
        // edge. Row 9 is just above the shape, and row 31 lies below it.
        paintSurface(painter, QRectF(10, 10, 40, 20), edge, 12, Palette::paper());
    }
    // The edge: hairline at the top middle inside the shape, nothing outside it.
    EXPECT_TRUE(testing::nearColour(outlined.pixelColor(30, 10), Palette::hairline(), 10));
    EXPECT_EQ(outlined.pixelColor(30, 9).alpha(), 0);
    EXPECT_TRUE(testing::nearColour(none.pixelColor(30, 10), Palette::paper(), 2));
    // Shadow below a raised surface only.
    EXPECT_GT(raised.pixelColor(30, 31).alpha(), 0);
    EXPECT_EQ(outlined.pixelColor(30, 31).alpha(), 0);
}

TEST(BrandSurfaceTest, ControlsUnderTheEdgeStillGetClicks)
{
    SurfaceFrame frame(SurfaceEdge::raised, 12);
    auto* layout = new QHBoxLayout(&frame);
    // Zero margins let the button fill the frame up to its border, so the click two pixels from
    // the left lands where the frame's edge is. An edge that took mouse events would keep the
    // count at 0.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(QStringLiteral("Los"), &frame);
    layout->addWidget(button);
    frame.resize(120, 40);
    frame.show();
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(2, button->height() / 2));
    EXPECT_EQ(clicked.count(), 1);
    testing::saveGrab(&frame, QStringLiteral("surface-raised"));
}

TEST(BrandButtonTest, LooksFollowTheTables)
{
    // Pressed beats hovered.
    EXPECT_NEAR(PrimaryButtonStyle::look(true, true).fill.alphaF(), 0.78, 0.01);
    EXPECT_NEAR(PrimaryButtonStyle::look(true, false).fill.alphaF(), 0.9, 0.01);
    EXPECT_NEAR(PrimaryButtonStyle::look(false, false).fill.alphaF(), 1.0, 0.01);
    EXPECT_EQ(PrimaryButtonStyle::look(false, false).label, Palette::paper());
    EXPECT_EQ(SecondaryButtonStyle::look(false, true).fill, Palette::rule());
    EXPECT_EQ(SecondaryButtonStyle::look(true, false).fill, Palette::well());
    EXPECT_EQ(SecondaryButtonStyle::look(false, false).outline, Palette::hairline());
    EXPECT_NEAR(SecondaryButtonStyle::look(true, false).outline.alphaF(), 0.35, 0.01);
    // Pressed and selected split the look between them: the fill follows the press, while the
    // label keeps the tint of the selection. Selected without a press fills with accentTint, as
    // the toolbar button test shows.
    const ButtonLook selectedPressed = ToolbarIconButtonStyle::look(false, true, true, Palette::magenta());
    EXPECT_EQ(selectedPressed.fill, Palette::rule());
    EXPECT_EQ(selectedPressed.label, Palette::magenta());
    EXPECT_EQ(ToolbarIconButtonStyle::look(false, false, false, Palette::accent()).fill.alpha(), 0);
    EXPECT_EQ(ToolbarIconButtonStyle::look(true, false, false, Palette::accent()).label, Palette::ink());
    EXPECT_EQ(ToolbarIconButtonStyle::look(false, false, false, Palette::accent()).label, Palette::inkMuted());
}

// Being hovered and showing it are separate. After setEnabled(false) the button still counts as
// hovered, but showsHover turns false and the fill has its resting alpha of 1.0, not the 0.9 of
// hover. The dimming is reported as opacity 0.4 and leaves the fill's alpha alone.
TEST(BrandButtonTest, DisabledPrimaryIgnoresHoverAndDims)
{
    PrimaryButton button(QStringLiteral("Sichern"));
    button.show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.showsHover());
    button.setEnabled(false);
    EXPECT_TRUE(button.isHovering());
    EXPECT_FALSE(button.showsHover());
    EXPECT_NEAR(button.currentLook().fill.alphaF(), 1.0, 0.01);
    EXPECT_DOUBLE_EQ(button.opacity(), 0.4);
    EXPECT_EQ(button.sizeHint().height(), 40);
}

TEST(BrandButtonTest, PressScalesUnlessMotionIsReduced)
{
    PrimaryButton button(QStringLiteral("Weiter"));
    button.show();
    button.setDown(true);
    EXPECT_DOUBLE_EQ(button.scale(), 0.97);
    ReduceMotion::setOn(true);
    // The button is still held down here. The scale goes from 0.97 to 1.0 as soon as the flag is
    // on, and just the movement is dropped, because the pressed fill of 0.78 stays.
    EXPECT_DOUBLE_EQ(button.scale(), 1.0);
    EXPECT_NEAR(button.currentLook().fill.alphaF(), 0.78, 0.01);
    ReduceMotion::setOn(false);
}

TEST(BrandButtonTest, SecondaryGrowsWithItsLabelAndClicksRun)
{
    SecondaryButton shortButton(QStringLiteral("Ok"));
    SecondaryButton longButton(QStringLiteral("Alle Aufnahmen dieser Reise noch einmal prüfen"));
    EXPECT_GT(longButton.sizeHint().width(), shortButton.sizeHint().width() + 200);
    EXPECT_EQ(longButton.sizeHint().height(), 34);
    QSignalSpy clicked(&longButton, &QAbstractButton::clicked);
    longButton.show();
    QTest::mouseClick(&longButton, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    testing::saveGrab(&longButton, QStringLiteral("button-secondary"));
    PrimaryButton primary(QStringLiteral("Jetzt sichern"));
    testing::saveGrab(&primary, QStringLiteral("button-primary"));
}

TEST(BrandButtonTest, LinkColoursAndTileFocusRing)
{
    LinkButton link(QStringLiteral("Entfernen"), true);
    EXPECT_EQ(link.labelColour(), Palette::alert());
    link.setDown(true);
    EXPECT_EQ(link.labelColour().rgb(), Palette::alert().rgb());
    EXPECT_NEAR(link.labelColour().alphaF(), 0.6, 0.01);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    LinkButton plain(QStringLiteral("Mehr"));
    EXPECT_EQ(plain.labelColour(), Palette::accent());

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* tile = new TileButton(12);
    tile->contentLayout()->addWidget(new QPushButton(QStringLiteral("Karte")));
    auto* other = new QPushButton(QStringLiteral("Anderes"));
    layout->addWidget(tile);
    layout->addWidget(other);
    window.show();
    // A widget has focus only while its window is active, so the focus checks cannot start before
    // the activation has gone through.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    EXPECT_FALSE(tile->showsFocusRing());
    tile->setFocus();
    EXPECT_TRUE(tile->showsFocusRing());
    // The shared ring, drawn by an overlay in the tile's parent.
    ASSERT_TRUE(tile->focusRing());
    EXPECT_TRUE(tile->focusRing()->isFocused());
    EXPECT_TRUE(tile->focusRing()->isVisible());
    EXPECT_EQ(tile->focusRing()->parentWidget(), &window);
    // The tile's radius of 12 plus the ring's distance of 3.
    EXPECT_DOUBLE_EQ(tile->focusRing()->ringRadius(), 15.0);
    tile->setDown(true);
    EXPECT_DOUBLE_EQ(tile->contentOpacity(), 0.8);
    tile->setDown(false);
    testing::saveGrab(&window, QStringLiteral("tile-focused"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus(Qt::TabFocusReason);
    // The ring object survives the loss of focus and is merely hidden, so focusRing() can still be
    // followed in the next lines.
    EXPECT_FALSE(tile->showsFocusRing());
    EXPECT_FALSE(tile->focusRing()->isFocused());
    EXPECT_FALSE(tile->focusRing()->isVisible());
}

TEST(BrandToolbarButtonTest, SelectedIconTakesTheTint)
{
    ToolbarIconButton button(QStringLiteral("sun.horizon"), QStringLiteral("Heute"), 32);
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Heute"));
    EXPECT_EQ(button.size(), QSize(32, 32));
    button.setSelected(true);
    EXPECT_EQ(button.currentLook().label, Palette::accent());
    EXPECT_EQ(button.currentLook().fill, Palette::accentTint());
    const QImage image = testing::saveGrab(&button, QStringLiteral("button-toolbar-selected"));
    EXPECT_TRUE(testing::nearColour(image.pixelColor(2, 16), Palette::accentTint(), 4));
}

TEST(BrandMotionTest, ReducedMotionReplacesSprings)
{
    EXPECT_EQ(Motion::pick(Motion::quick).durationMs, Motion::quick.durationMs());
    QSignalSpy changed(&ReduceMotion::instance(), &ReduceMotion::changed);
    ReduceMotion::setOn(true);
    EXPECT_EQ(changed.count(), 1);
    // Without the flag smooth runs for about 558 ms, so 200 shows that the spring is replaced, not
    // shortened in proportion.
    EXPECT_EQ(Motion::pick(Motion::smooth).durationMs, 200);
    EXPECT_EQ(Motion::pick(Motion::smooth).curve, Motion::reduced().curve);
    ReduceMotion::setOn(false);
}

TEST(BrandSymbolsTest, KnownNamesDrawInTheirColour)
{
    for (const char* name :
         {"sun.horizon", "chevron.compact.right", "film", "photo", "checkmark.circle.fill", "wand.and.stars",
          "folder.badge.plus", "trash", "arrow.right.circle", "arrow.uturn.backward", "arrow.uturn.forward"})
        EXPECT_TRUE(Symbols::has(QString::fromLatin1(name))) << name;
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Symbols::paint(painter, QRectF(0, 0, 24, 24), QStringLiteral("checkmark.circle.fill"), Palette::accent());
    painter.end();
    EXPECT_TRUE(testing::nearColour(image.pixelColor(4, 12), Palette::accent(), 8));
}

TEST(BrandHelpersTest, FlowLayoutWrapsAndAutoSaveFlushesOnHide)
{
    QWidget box;
    auto* flow = new FlowLayout(&box, 8);
    for (int i = 0; i < 5; ++i) {
        auto* child = new QWidget;
        child->setFixedSize(50, 20);
        flow->addWidget(child);
    }
    // A fourth child would need 4 × 50 + 3 × 8 = 224, more than the 200 offered, so it starts a
    // second row.
    EXPECT_EQ(flow->heightForWidth(200), 20 + 8 + 20); // three fit in 174, two go below
    EXPECT_EQ(flow->heightForWidth(400), 20);
    box.resize(200, 60);
    box.show();
    EXPECT_EQ(flow->itemAt(3)->geometry().topLeft(), QPoint(0, 28));

    int saves = 0;
    QWidget editor;
    editor.show();
    // The delay of 10000 ms is far longer than the test should take, so the saves counted below
    // come from the hide and the deletion, not from the timer. Two touches before the hide make
    // one save.
    auto* autosave = new AutoSave(
        &editor, [&] { ++saves; }, 10000);
    autosave->touch();
    autosave->touch();
    EXPECT_EQ(saves, 0);
    editor.hide();
    EXPECT_EQ(saves, 1);
    autosave->touch();
    // Deleting with a touch pending must still save, or the last edit would be lost.
    delete autosave;
    EXPECT_EQ(saves, 2);
}

TEST(BrandHelpersTest, FlowLayoutBreaksRowsByTheOfferedWidth)
{
    using Row = FlowLayout::Row;
    const auto sizes = [](const QList<int>& widths, const QList<int>& heights) {
        QList<QSize> made;
        for (qsizetype i = 0; i < widths.size(); ++i)
            made.append(QSize(widths[i], heights.value(i, 20)));
        return made;
    };
    // A Row holds child indices, top, width and height. In the first case 60 + 8 + 40 = 108
    // exceeds 100, so children 1 and 2 go below at y = 24 + 8 = 32 with width 40 + 8 + 30 = 78.
    // The fit takes the offered width where there is one, otherwise the row's own 146. An
    // over-wide child stays in a row that is still empty, since wrapping would leave a blank row
    // behind. No children give one empty row, not an empty list.
    const struct {
        const char* what;
        QList<QSize> children;
        std::optional<int> width;
        QList<Row> rows;
        QSize fits;
    } cases[] = {
        {"108 > 100 wraps, 78 fits",
         sizes({60, 40, 30}, {24, 20, 30}),
         100,
         {{{0}, 0, 60, 24}, {{1, 2}, 24 + 8, 78, 30}},
         {100, 24 + 8 + 30}},
        {"a row exactly full still takes the child", sizes({46, 46}, {}), 100, {{{0, 1}, 0, 100, 20}}, {100, 20}},
        {"one over-wide child stays in the first row", sizes({150}, {}), 100, {{{0}, 0, 150, 20}}, {100, 20}},
        {"an over-wide child after another starts its own row",
         sizes({30, 150, 10}, {}),
         100,
         {{{0}, 0, 30, 20}, {{1}, 28, 150, 20}, {{2}, 56, 10, 20}},
         {100, 76}},
        {"no width: one row", sizes({60, 40, 30}, {24, 20, 30}), std::nullopt, {{{0, 1, 2}, 0, 146, 30}}, {146, 30}},
        {"no children", {}, std::nullopt, {{}}, {0, 0}},
        {"no children in a width", {}, 100, {{}}, {100, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlowLayout::rows(c.children, c.width, 8), c.rows) << c.what;
        EXPECT_EQ(FlowLayout::sizeThatFits(c.children, c.width, 8), c.fits) << c.what;
    }

    // The layout measures and places its widgets by the same rows, top-aligned
    // at their ideal sizes.
    QWidget box;
    auto* flow = new FlowLayout(&box, 8);
    const QList<QSize> children = sizes({60, 40, 30}, {24, 20, 30});
    for (const QSize& size : children) {
        auto* child = new QWidget;
        child->setFixedSize(size);
        flow->addWidget(child);
    }
    EXPECT_EQ(flow->heightForWidth(100), 62);
    // A negative width counts as no width: one row, as high as its tallest child.
    EXPECT_EQ(flow->heightForWidth(-1), 30);
    EXPECT_EQ(flow->sizeHint(), QSize(146, 30));
    // Places the items directly, without showing the box. Child 2 starts at x = 40 + 8 = 48, and
    // child 1 keeps its own height of 20 beside the 30 of its neighbour.
    flow->setGeometry(QRect(0, 0, 100, 62));
    EXPECT_EQ(flow->itemAt(0)->geometry(), QRect(0, 0, 60, 24));
    EXPECT_EQ(flow->itemAt(1)->geometry(), QRect(0, 32, 40, 20));
    EXPECT_EQ(flow->itemAt(2)->geometry(), QRect(48, 32, 30, 30));

    // A chip wider than its row gets the row's width and shows its title cut.
    QWidget chips;
    auto* chipFlow = new FlowLayout(&chips, 8);
    const QString name = QStringLiteral("aus ") + QString(120, QLatin1Char('W'));
    auto* chip = new QuickChip(name, false);
    chipFlow->addWidget(chip);
    chipFlow->addWidget(new QuickChip(QStringLiteral("aus Island"), false));
    EXPECT_EQ(chipFlow->minimumSize().width(), QuickChip::leastWidth);
    chipFlow->setGeometry(QRect(0, 0, 300, chipFlow->heightForWidth(300)));
    EXPECT_EQ(chip->geometry(), QRect(0, 0, 300, 30));
    const QString shown = QuickChipStyle::shownTitle(name, QString(), chip->font(), chip->width());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("aus W"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // The shown title plus 24 must stay within the chip's 300; the extra half pixel allows for
    // fractional advances.
    EXPECT_LE(QFontMetricsF(chip->font()).horizontalAdvance(shown) + 24, 300.5);
    EXPECT_EQ(QuickChipStyle::shownTitle(QStringLiteral("aus Island"), QString(), chip->font(), 300),
              QStringLiteral("aus Island"));
}

TEST(BrandHelpersTest, EmptyLayoutTakesEveryItemAndTreatsTheWidgetsAsAsked)
{
    struct Case {
        HeldWidgets widgets;
        bool goneAtOnce; // deleted before emptyLayout returns
        bool goneLater; // deleted once the deferred deletions have run
        bool keptParent; // still a child of the box right after emptying
        bool keptVisible; // still shown right after emptying
    };
    // Kept leaves parent and visibility alone. deletedLater hides the widgets but leaves them in
    // the box until the deletion runs, while releasedLater takes them out of the box at once and
    // deletes them afterwards.
    const Case cases[] = {
        {HeldWidgets::kept, false, false, true, true},
        {HeldWidgets::deleted, true, true, false, false},
        {HeldWidgets::deletedLater, false, true, true, false},
        {HeldWidgets::releasedLater, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.widgets));
        QWidget box;
        auto* column = new QVBoxLayout(&box);
        auto* top = new QLabel(QStringLiteral("oben"), &box);
        column->addWidget(top);
        column->addSpacing(12);
        // A nested row two levels deep: its widgets count as the layout's.
        auto* row = new QHBoxLayout;
        auto* inner = new QVBoxLayout;
        auto* deep = new QLabel(QStringLiteral("tief"), &box);
        column->addLayout(row);
        row->addLayout(inner);
        inner->addWidget(deep);
        column->addStretch(1);
        // Guarded pointers, because the nested layouts are destroyed during the emptying in each
        // of the four modes, and a raw pointer could not tell.
        const QPointer<QHBoxLayout> rowAlive(row);
        const QPointer<QVBoxLayout> innerAlive(inner);
        // Shown first, since isVisible() is false for a child of a hidden window and the
        // keptVisible column would then prove nothing.
        box.show();
        QPointer<QLabel> shown[] = {top, deep};

        emptyLayout(column, c.widgets);

        // The spacing, the nested row and the stretch are items as well, so four items have to go,
        // not just the label.
        EXPECT_EQ(column->count(), 0);
        EXPECT_TRUE(rowAlive.isNull());
        EXPECT_TRUE(innerAlive.isNull());
        for (const QPointer<QLabel>& label : shown) {
            EXPECT_EQ(label.isNull(), c.goneAtOnce);
            if (!label)
                continue;
            EXPECT_EQ(label->parentWidget() == &box, c.keptParent);
            EXPECT_EQ(label->isVisible(), c.keptVisible);
        }
        if (c.goneLater) {
            // Deferred deletions run from the event loop, which qWaitFor keeps turning.
            EXPECT_TRUE(QTest::qWaitFor([&] { return shown[0].isNull() && shown[1].isNull(); },
                                        kelvast::testing::defaultWaitMs));
        } else {
            // Kept widgets are the caller's: they are still there for it.
            EXPECT_FALSE(shown[0].isNull());
            EXPECT_FALSE(shown[1].isNull());
        }
        // Refilled, the layout holds only what is added anew.
        column->addWidget(new QLabel(QStringLiteral("neu"), &box));
        EXPECT_EQ(column->count(), 1);
    }
}

TEST(BrandAppearTest, StaggeredRowsFadeAndRiseIntoPlace)
{
    QWidget row;
    auto* appear = new StaggeredAppear(&row, 12);
    // Each index adds 40 ms: 8 × 40 = 320, where 12 unclamped would give 480.
    EXPECT_EQ(appear->delayMs(), 320); // index clamped to 8
    row.show();
    // The effect is in place by the time show() returns, with opacity 0 and an offset of 6, so the
    // row is not seen in its final place before its entrance.
    auto* effect = qobject_cast<FadeShiftEffect*>(row.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(effect->offset(), 6.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.graphicsEffect() == nullptr; }, kelvast::testing::defaultWaitMs));

    ReduceMotion::setOn(true);
    QWidget calm;
    // Under the flag the row still gets its effect but does not move: the offset is 0 from the
    // start.
    new StaggeredAppear(&calm, 3);
    calm.show();
    auto* calmEffect = qobject_cast<FadeShiftEffect*>(calm.graphicsEffect());
    ASSERT_NE(calmEffect, nullptr);
    EXPECT_DOUBLE_EQ(calmEffect->offset(), 0.0);
    ReduceMotion::setOn(false);
}

} // namespace quorvel
