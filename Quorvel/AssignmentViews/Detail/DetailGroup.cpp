/*
 * Builds a titled section as a column of title line and content, and paints a hairline over it.
 * The constructor creates the title line first and then passes the accessory to setAccessory, the
 * same path a later exchange takes, so the line has to exist by then. The content is set once,
 * while the accessory can be replaced or removed later.
 */
#include "Quorvel/AssignmentViews/Detail/DetailGroup.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/HeadingLabel.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

DetailGroup::DetailGroup(const QString& title, QWidget* accessory, QWidget* content, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("detailGroup"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, topPadding, 0, 0);
    column->setSpacing(spacing);
    m_titleLine = new QHBoxLayout;
    m_titleLine->setContentsMargins(0, 0, 0, 0);
    m_title = new HeadingLabel(title, int(titleSize), this);
    QFont font = Font::text(titleSize, Font::Weight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, titleKerning);
    m_title->setFont(font);
    setLabelColour(m_title, Palette::ink());
    m_titleLine->addWidget(m_title, 0, Qt::AlignBaseline);
    m_titleLine->addStretch(1);
    column->addLayout(m_titleLine);
    setAccessory(accessory);
    if (content) {
        m_content = content;
        content->setParent(this);
        column->addWidget(content);
    }
}

void DetailGroup::setAccessory(QWidget* accessory)
{
    // Passing the current accessory again must stop here, or the code below would delete the very
    // widget it then adds. Null on null ends here too, as when the constructor gets no accessory.
    if (m_accessory == accessory)
        return;
    if (m_accessory) {
        m_titleLine->removeWidget(m_accessory);
        m_accessory->deleteLater();
        m_accessory = nullptr;
    }
    if (!accessory)
        return;
    m_accessory = accessory;
    accessory->setParent(this);
    m_titleLine->addWidget(accessory, 0, Qt::AlignBaseline);
    // setParent hides a widget, so an accessory added to a visible group needs this to appear.
    accessory->show();
}

void DetailGroup::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The hairline lies over the group's top edge.
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), Palette::hairline());
}

} // namespace quorvel
