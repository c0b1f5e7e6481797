/*
 * Builds a scrolling dialog with one row per entry of GlanceWidgets::all(): a live preview, texts,
 * a family box and an add button. The constructor makes the rows and records their pointers in
 * m_rows, which all later work goes through. setRead turns a read into the shared m_entry and
 * refreshes each row from it; a new family choice refreshes its own row from that same entry.
 * Adding a widget is left to whoever listens to addRequested.
 */
#include "KelvastWidgets/WidgetGallery.h"

#include "KelvastWidgets/Palette.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvast {

namespace detail_widgetgallery {

// The palette is copied, changed and set back, so only the text colour departs from the inherited
// one. The label has no parent until a layout takes it in.
QLabel* label(const QString& text, const TextStyle& style, const QColor& colour)
{
    auto* label = new QLabel(text);
    label->setFont(GlanceText::font(style));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace detail_widgetgallery

WidgetGallery::WidgetGallery(Calendar calendar, QWidget* parent)
    : QDialog(parent), m_calendar(std::move(calendar)), m_entry{QDateTime::currentDateTimeUtc(), {}}
{
    using detail_widgetgallery::label;
    setWindowTitle(QStringLiteral("Widgets"));
    setModal(false);

    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(20, 20, 20, 20);
    rows->setSpacing(24);
    rows->addWidget(label(QStringLiteral("Widgets"), textStyle(22, QFont::Bold, true), WidgetPalette::ink()));

    for (const GlanceWidgetInfo& info : GlanceWidgets::all()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(20);
        // The preview starts in the first family, which is also the one the combo box selects when
        // its first item goes in. Each widget therefore needs at least one family.
        auto* preview = new GlanceWidgetFrame(info.kind, info.families.first(), m_calendar);
        auto* previewHolder = new QWidget;
        // A fixed column as wide as the large family keeps the texts in place when a smaller
        // family is chosen.
        previewHolder->setFixedWidth(familySize(WidgetFamily::large).width());
        preview->setParent(previewHolder);
        preview->setFixedSize(familySize(info.families.first()));

        auto* text = new QVBoxLayout;
        text->setSpacing(6);
        text->addWidget(label(info.displayName, textStyle(17, QFont::DemiBold), WidgetPalette::ink()));
        text->addWidget(label(info.description, textStyle(13, QFont::Normal), WidgetPalette::inkSoft()));
        auto* families = new QComboBox;
        // The family travels as an int in the item data; refresh and the add button cast it back,
        // so the order of the items is free.
        for (WidgetFamily family : info.families)
            families->addItem(GlanceWidgets::familyTitle(family), int(family));
        families->setAccessibleName(QStringLiteral("Größe"));
        auto* add = new QPushButton(QStringLiteral("Hinzufügen"));
        auto* controls = new QHBoxLayout;
        controls->addWidget(families);
        controls->addWidget(add);
        controls->addStretch();
        text->addLayout(controls);
        text->addStretch();

        row->addWidget(previewHolder, 0, Qt::AlignTop);
        row->addLayout(text, 1);
        rows->addLayout(row);

        // The lambdas capture the row by value: it holds only a kind and pointers, and a reference
        // into m_rows could dangle when the list grows.
        const Row entry{info.kind, preview, families, add};
        m_rows.append(entry);
        connect(families, &QComboBox::currentIndexChanged, this, [this, entry] { refresh(entry); });
        connect(add, &QPushButton::clicked, this,
                [this, entry] { emit addRequested(entry.kind, WidgetFamily(entry.families->currentData().toInt())); });
    }
    rows->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    resize(760, 720);

    // Comes last because it walks m_rows; until then m_entry holds only a default read.
    setRead(GlanceSnapshot::Read::missing(), QDateTime::currentDateTimeUtc());
}

void WidgetGallery::setRead(const GlanceSnapshot::Read& read, const QDateTime& now)
{
    m_entry = GlanceProvider::snapshotEntry(read, now, true);
    for (const Row& row : m_rows)
        refresh(row);
}

void WidgetGallery::refresh(const Row& row)
{
    const auto family = WidgetFamily(row.families->currentData().toInt());
    row.preview->setFamily(family);
    row.preview->setFixedSize(familySize(family));
    // The preview sits in its holder without a layout, so the holder's height has to follow by
    // hand for the row to fit the family.
    row.preview->parentWidget()->setFixedHeight(familySize(family).height());
    row.preview->setEntry(m_entry);
}

const GlanceWidgetFrame* WidgetGallery::preview(GlanceWidgetKind kind) const
{
    for (const Row& row : m_rows)
        if (row.kind == kind)
            return row.preview;
    return nullptr;
}

// Changing the index of the returned box in code refreshes the preview just as a user's choice
// does. Null when no row has this kind.
QComboBox* WidgetGallery::familyChoice(GlanceWidgetKind kind) const
{
    for (const Row& row : m_rows)
        if (row.kind == kind)
            return row.families;
    return nullptr;
}

QPushButton* WidgetGallery::addButton(GlanceWidgetKind kind) const
{
    for (const Row& row : m_rows)
        if (row.kind == kind)
            return row.add;
    return nullptr;
}

} // namespace kelvast
