#include "Quorvel/Components/InspectorSection.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/HeadingLabel.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_inspectorsection {

constexpr int sectionSpacing = 8;
constexpr int cardPadding = 12;
constexpr double cardRadius = 12;

} // namespace detail_inspectorsection

InspectorSection::InspectorSection(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent)
{
    namespace detail = detail_inspectorsection;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(detail::sectionSpacing);
    m_title = new HeadingLabel(title, 11, this);
    column->addWidget(m_title);
    m_card = new SurfaceFrame(SurfaceEdge::none, detail::cardRadius, this);
    m_card->setFill(Palette::paper());
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_content = new QVBoxLayout(m_card);
    m_content->setContentsMargins(detail::cardPadding, detail::cardPadding, detail::cardPadding, detail::cardPadding);
    m_content->setSpacing(detail::sectionSpacing);
    column->addWidget(m_card);
    if (content)
        addContent(content);
}

void InspectorSection::addContent(QWidget* content)
{
    content->setParent(m_card);
    m_content->addWidget(content, 0, Qt::AlignLeft);
    // Rows and controls that can grow take the card's whole width.
    if (content->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag)
        m_content->setAlignment(content, {});
}

InfoRow::InfoRow(const QString& label, const QString& value, bool alert, QWidget* parent)
    : QWidget(parent), m_alert(alert)
{
    installPaintedAccessibility();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_label = makeLabel(label, Font::text(12), Palette::inkMuted(), this);
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(m_label, 0, Qt::AlignTop);
    // The spacer of at least 8 between them; the value takes the rest.
    row->addSpacing(8);
    m_value = makeLabel(value, Font::text(12, Font::Weight::medium), alert ? Palette::alert() : Palette::ink(), this);
    m_value->setWordWrap(true);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_value->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(m_value, 1, Qt::AlignTop);
    setAccessibleName(label);
    adoptPaintedAccessibility(this);
}

QString InfoRow::accessibleValue() const
{
    return m_value->text();
}

} // namespace quorvel
