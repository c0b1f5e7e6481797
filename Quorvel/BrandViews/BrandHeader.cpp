/*
 * Shows one brand and turns edits into changes of the model without touching its own copy: a
 * rename or a new colour goes out through `brandChanges` as the brand's id and a function, and
 * shows once `setBrand` hands the changed brand back. A typed name first waits in the AutoSave,
 * which calls `saveName` after the pause. `saveName` reads the field and `m_brand` at the moment
 * it runs, so a waiting name has to be saved or cancelled before either is replaced.
 */
#include "Quorvel/BrandViews/BrandHeader.h"

#include "Quorvel/BrandService/BrandChangesModel.h"

#include "Quorvel/BrandViews/BrandMark.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/AutoSave.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::tasks::BrandProfile;

BrandSwatch::BrandSwatch(const QString& hex, const QString& name, QWidget* parent) : QAbstractButton(parent), m_hex(hex)
{
    setFixedSize(int(frame), int(frame));
    setCursor(Qt::PointingHandCursor);
    setToolTip(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::TabFocus);
    setCheckable(false);
}

// The order matters when a swatch becomes current: QAbstractButton ignores `setChecked` while it
// is not checkable. On the way back, `setCheckable(false)` already clears the checked state.
void BrandSwatch::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    // Assistive technologies read the current swatch as the selected one.
    setCheckable(current);
    setChecked(current);
    update();
}

void BrandSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(0, 0, frame, frame);
    QRectF dotRect(0, 0, dot, dot);
    // Centred, the dot runs from 3 to 17 in the frame of 20, which leaves room for the ring.
    dotRect.moveCenter(whole.center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(BrandMark::colour(m_hex));
    painter.drawEllipse(dotRect);
    if (m_current) {
        // Stroked inside its edge: the ring's outer edge is the frame's.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::ink(), ringWidth));
        // Half the pen's width: 1.5 / 2 = 0.75, so the ellipse runs from 0.75 to 19.25 and its
        // stroke reaches the frame's edge at 0 and 20 without being cut off.
        const double inset = ringWidth / 2;
        painter.drawEllipse(whole.adjusted(inset, inset, -inset, -inset));
    }
}

BrandHeader::BrandHeader(const ContentPlanFaces& faces, BrandProfile brand, QWidget* parent)
    : QWidget(parent), m_model(faces), m_brand(std::move(brand))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // `brand` has been moved from by now, so the mark gets the member.
    m_mark = new BrandMark(faces.library, m_brand, 40, this);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("brandName"));
    m_name->setFrame(false);
    m_name->setPlaceholderText(QStringLiteral("Name der Marke"));
    m_name->setAccessibleName(QStringLiteral("Name der Marke"));
    m_name->setFont(Font::text(19, Font::Weight::semibold));
    m_name->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(Palette::css(Palette::ink())));
    column->addWidget(m_name);

    auto* swatchRow = new QWidget(this);
    swatchRow->setObjectName(QStringLiteral("swatches"));
    swatchRow->setAccessibleName(QStringLiteral("Farbe der Marke"));
    auto* swatchLayout = new QHBoxLayout(swatchRow);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    swatchLayout->setSpacing(6);
    for (const QString& hex : swatchColours()) {
        auto* swatch = new BrandSwatch(hex, BrandService::colorName(hex), swatchRow);
        // The colour is captured by value, since the loop's reference is gone by the time of a
        // click.
        connect(swatch, &QAbstractButton::clicked, this, [this, hex] { chooseColour(hex); });
        swatchLayout->addWidget(swatch);
        m_swatches.append(swatch);
    }
    swatchLayout->addStretch();
    column->addWidget(swatchRow);
    row->addLayout(column, 1);

    m_menu = new BrandMenu(this);
    QAction* putAwayAction = m_menu->addAction(QStringLiteral("Marke weglegen"));
    BrandMenu::setDestructive(putAwayAction);
    putAwayAction->setObjectName(QStringLiteral("putAway"));
    connect(putAwayAction, &QAction::triggered, this, &BrandHeader::putAway);
    m_more = new ToolbarMenuButton(QStringLiteral("ellipsis"), QStringLiteral("Mehr"), m_menu, 28, this);
    m_more->setTint(Palette::accent());
    m_more->setToolTip(QStringLiteral("Weglegen: Die Marke verschwindet aus den Listen, ihre Datei bleibt."));
    m_more->setAccessibleName(QStringLiteral("Mehr"));
    row->addWidget(m_more, 0, Qt::AlignVCenter);

    m_autoSave = new AutoSave(
        m_name, [this] { saveName(); }, saveDelayMs);
    // `textEdited` comes from typing and not from `setText`, so showing a name does not by itself
    // start a save.
    connect(m_name, &QLineEdit::textEdited, m_autoSave, &AutoSave::touch);
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        // Ends the pause first, otherwise the same text would come up for saving a second time.
        m_autoSave->cancel();
        saveName();
    });
    // Comes after the AutoSave is made, because `showName` may start its pause.
    showName(m_brand.name);
    showColour();
}

BrandHeader::~BrandHeader()
{
    // The helper saves a waiting name when it goes; it must do so while the
    // field and the brand it was typed for are still here.
    delete m_autoSave;
    m_autoSave = nullptr;
}

// Upper case gives each colour one spelling, which `showColour` needs because it compares texts.
QStringList BrandHeader::swatchColours()
{
    QStringList colours;
    for (const auto& [hex, name] : BrandService::palette())
        colours.append(hex.toUpper());
    return colours;
}

// Moves both ends inwards over blanks: "\t Nord " has 7 characters, start stops at 2 and end at 6,
// which gives "Nord". For text of blanks alone start meets end and the result is empty. Other
// white space, such as a no-break space, stays.
QString BrandHeader::trimmed(const QString& text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

void BrandHeader::setBrand(const BrandProfile& brand)
{
    if (brand.id != m_brand.id) {
        // A name still waiting for its pause belongs to the brand it was
        // typed for: save it there now, never to the brand shown next.
        if (m_autoSave->isPending())
            m_autoSave->flush();
        m_brand = brand;
        m_mark->setBrand(brand);
        showName(brand.name);
        showColour();
        return;
    }
    // Compared before the old name is overwritten in the next line.
    const bool renamed = brand.name != m_brand.name;
    m_brand = brand;
    m_mark->setBrand(brand);
    // When the header's own save comes back, the trimmed field already matches and is left alone,
    // with its cursor and a blank just typed. A name changed elsewhere wins over a waiting one. If
    // another part of the brand changed, such as its colour, the typed text stays.
    if (renamed && trimmed(m_name->text()) != brand.name) {
        m_autoSave->cancel();
        showName(brand.name);
    }
    showColour();
}

void BrandHeader::showName(const QString& name)
{
    m_name->setText(name);
    // Shows a long name from its beginning, as `setText` leaves the cursor at the end.
    m_name->setCursorPosition(0);
    // A stored name with blanks at its ends is saved trimmed after the pause.
    if (trimmed(name) != name && !trimmed(name).isEmpty())
        m_autoSave->touch();
}

// Marks the swatch whose text equals the stored one exactly. A colour chosen here is found again
// because `chooseColour` stores the swatch's own text. Without a stored colour no swatch is
// current.
void BrandHeader::showColour()
{
    for (BrandSwatch* swatch : m_swatches)
        swatch->setCurrent(m_brand.colorHex && *m_brand.colorHex == swatch->hex());
}

// Leaves `m_brand` as it is; the new name arrives through `setBrand`. An empty field is not saved,
// so clearing it keeps the stored name.
void BrandHeader::saveName()
{
    const QString candidate = trimmed(m_name->text());
    if (!m_model || candidate.isEmpty() || candidate == m_brand.name)
        return;
    m_model.brandChanges()->changeBrand(m_brand.id, QStringLiteral("Marke umbenennen"),
                                        [candidate](BrandProfile& b) { b.name = candidate; });
}

void BrandHeader::chooseColour(const QString& hex)
{
    if (m_model)
        m_model.brandChanges()->changeBrand(m_brand.id, QStringLiteral("Farbe ändern"),
                                            [hex](BrandProfile& b) { b.colorHex = hex; });
}

void BrandHeader::putAway()
{
    if (m_model)
        m_model.brandChanges()->putAwayBrand(m_brand.id);
}

} // namespace quorvel
