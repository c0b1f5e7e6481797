/*
 * Stacks the contents of a settings pane: a column of sections over a trailing stretch, and in
 * each section a header, the rows and a footer. A row handed to addRow() is wrapped in a frame
 * that carries its padding, minimum height and hairline and that hides or shows itself with the
 * row. Whether the hairline is drawn is settled when the row is added, from what already stands in
 * the section, so the order of the calls shapes the look.
 */
#include "Quorvel/SettingsChrome/SettingsSections.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

// isHidden() is also true for a widget that was never shown, so the frame starts hidden only when
// the row carries the explicit show/hide attribute as well.
SettingsRowFrame::SettingsRowFrame(QWidget* row, bool first, QWidget* parent)
    : QWidget(parent), m_row(row), m_first(first)
{
    setObjectName(QStringLiteral("settingsRowFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, padding, 0, padding);
    layout->setSpacing(0);
    m_row->setParent(this);
    layout->addWidget(m_row, 0, Qt::AlignVCenter);
    setMinimumHeight(minimumHeight);
    // A row that is not offered (hidden by itself) takes no room either.
    if (m_row->testAttribute(Qt::WA_WState_ExplicitShowHide) && m_row->isHidden())
        hide();
    m_row->installEventFilter(this);
}

void SettingsRowFrame::setFirst(bool first)
{
    if (first == m_first)
        return;
    m_first = first;
    update();
}

bool SettingsRowFrame::eventFilter(QObject* watched, QEvent* event)
{
    // These two events report the row's own show() and hide(), even below a hidden frame. A plain
    // Show event would not reach the row there, and the frame could not come back.
    if (watched == m_row && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        setVisible(!m_row->isHidden());
    return QWidget::eventFilter(watched, event);
}

void SettingsRowFrame::paintEvent(QPaintEvent*)
{
    if (m_first)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), Palette::hairline());
}

SettingsSection::SettingsSection(const std::optional<QString>& header, const std::optional<QString>& footer,
                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsSection"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    if (header) {
        m_header = makeLabel(*header, Font::text(19, Font::Weight::semibold), Palette::ink(), this);
        m_header->setAccessibleDescription(QStringLiteral("Überschrift"));
        m_header->setContentsMargins(0, 0, 0, 4);
        stack->addWidget(m_header);
    }
    // A layout of its own keeps rows added later between header and footer, and keeps the header
    // out of the count that addRow() uses.
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    stack->addLayout(m_rows);
    if (footer) {
        m_footer = makeLabel(*footer, Font::text(12), Palette::inkMuted(), this);
        m_footer->setWordWrap(true);
        m_footer->setContentsMargins(0, 4, 0, 0);
        stack->addWidget(m_footer);
    }
}

QWidget* SettingsSection::addRow(QWidget* row)
{
    // A block of rows above (an account, the targets) counts as a row before.
    auto* frame = new SettingsRowFrame(row, m_rows->count() == 0, this);
    m_rows->addWidget(frame);
    m_frames.append(frame);
    return row;
}

QWidget* SettingsSection::addBlock(QWidget* block)
{
    block->setParent(this);
    // Without a frame the block is missing from rowFrames(), but it counts in m_rows, so a row
    // added after it draws a hairline.
    m_rows->addWidget(block);
    return block;
}

SettingsSections::SettingsSections(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsSections"));
    setFont(Font::text(14));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Palette::ink());
    palette.setColor(QPalette::Text, Palette::ink());
    setPalette(palette);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(sectionSpacing);
    // Sections keep their height; the room below stays empty.
    m_column->addStretch(1);
}

SettingsSection* SettingsSections::addSection(const std::optional<QString>& header,
                                              const std::optional<QString>& footer)
{
    auto* section = new SettingsSection(header, footer, this);
    // The stretch is the last item: with two sections count() is 3, the new section goes in at 2
    // and the stretch moves to 3.
    m_column->insertWidget(m_column->count() - 1, section);
    m_sections.append(section);
    return section;
}

QWidget* SettingsSections::addSectionWidget(QWidget* section)
{
    section->setParent(this);
    m_column->insertWidget(m_column->count() - 1, section);
    return section;
}

} // namespace quorvel
