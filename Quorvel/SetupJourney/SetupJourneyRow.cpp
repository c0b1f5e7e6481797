#include "Quorvel/SetupJourney/SetupJourneyRow.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_setupjourneyrow {

/// The row is one accessible group that keeps its parts.
QAccessibleInterface* rowAccessible(const QString& key, QObject* object)
{
    if (key == QLatin1String("quorvel::SetupJourneyRow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace detail_setupjourneyrow

std::optional<SetupJourneyRow::Content> SetupJourneyRow::contentOf(const SetupJourneyModel& model)
{
    // Hidden for good: the journey need not be read.
    if (model.setupLineHidden())
        return std::nullopt;
    return contentOf(model.setupJourney(), false);
}

std::optional<SetupJourneyRow::Content> SetupJourneyRow::contentOf(const kelvast::SetupJourney& journey, bool hidden)
{
    if (hidden)
        return std::nullopt;
    const std::optional<QString> line = journey.todayLine();
    if (!line)
        return std::nullopt;
    return Content{*line, journey.todayDetail()};
}

SetupJourneyRow::SetupJourneyRow(SetupJourneyModel* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_symbolSpace(new QSpacerItem(20, 0, QSizePolicy::Fixed, QSizePolicy::Minimum)),
      m_line(makeLabel(QString(), Font::text(14, Font::Weight::medium), Palette::ink(), this)),
      m_detail(new ClampedText(QString(), Font::text(12), Palette::inkMuted(), 1, this)),
      m_hide(new LinkButton(QStringLiteral("Ausblenden"), false, this)),
      m_continue(new SecondaryButton(QStringLiteral("Weiter einrichten …"), this))
{
    static const bool accessible = [] {
        QAccessible::installFactory(detail_setupjourneyrow::rowAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("setupJourneyRow"));
    setAccessibleName(QStringLiteral("Einrichtung"));
    setMinimumHeight(minimumRowHeight);
    setMaximumWidth(maximumRowWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    m_line->setObjectName(QStringLiteral("line"));
    m_detail->setObjectName(QStringLiteral("detail"));
    m_hide->setObjectName(QStringLiteral("hide"));
    m_hide->setToolTip(QStringLiteral("Die Einrichtung geht weiter unter Hilfe › Einrichtung …"));
    m_continue->setObjectName(QStringLiteral("continue"));

    // 1 pixel of hairline and 2 of space above and below the content.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(12);
    // The symbol is painted by the row into a space that keeps its place,
    // so it stays out of the accessibility tree.
    // Qt adds no layout spacing next to a space item: the gaps are written out.
    row->addItem(m_symbolSpace);
    row->addSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_line);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    // At least 16 between the texts and the buttons, besides the spacing on either side.
    row->addSpacing(12 + 16 + 12);
    row->addWidget(m_hide, 0, Qt::AlignVCenter);
    row->addWidget(m_continue, 0, Qt::AlignVCenter);

    if (model) {
        connect(m_hide, &QAbstractButton::clicked, model->setupJourneyObject(),
                [model] { model->setSetupLineHidden(true); });
        connect(m_continue, &QAbstractButton::clicked, model->setupJourneyObject(), [model] { model->showSetup(); });
        model->connectJourneyChanges(this, [this] { schedule(); });
    }
    m_content = model ? contentOf(*model) : std::nullopt;
    apply();
    if (!m_content)
        hide();
}

QRect SetupJourneyRow::symbolRect() const
{
    return m_symbolSpace->geometry();
}

void SetupJourneyRow::refresh()
{
    m_pending = false;
    m_content = m_model ? contentOf(*m_model) : std::nullopt;
    apply();
    setVisible(m_content.has_value());
}

void SetupJourneyRow::schedule()
{
    // Several stores may change in one turn of the event loop: read once.
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_pending)
            refresh();
    });
}

void SetupJourneyRow::apply()
{
    const QString line = m_content ? m_content->line : QString();
    const QString detail = m_content ? m_content->detail.value_or(QString()) : QString();
    m_line->setText(line);
    m_detail->setText(detail);
    m_detail->setAccessibleName(detail);
    m_detail->setVisible(!detail.isEmpty());
}

void SetupJourneyRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, width(), 1), Palette::hairline());
    painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::hairline());
    const QRect box = symbolRect();
    Symbols::paintAt(painter, QRectF(box).center(), 14, symbolName(), Palette::inkMuted());
}

} // namespace quorvel
