#include "Quorvel/AssignmentViews/AssignmentWiring.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/Services/SidebarSelection.h"

#include <QVBoxLayout>

namespace quorvel {

AssignmentMessageLine::AssignmentMessageLine(AppModel* model, QWidget* parent) : QLabel(parent), m_model(model)
{
    setObjectName(QStringLiteral("AssignmentMessageLine"));
    setTextFormat(Qt::PlainText);
    setFont(Font::text(12));
    setLabelColour(this, Palette::inkMuted());
    m_clear.setSingleShot(true);
    m_clear.setInterval(showsMs);
    connect(&m_clear, &QTimer::timeout, this, [this] {
        if (m_model)
            m_model->assignments().setMessage(std::nullopt);
    });
    if (m_model)
        connect(&m_model->assignments(), &AssignmentService::messageChanged, this, &AssignmentMessageLine::follow);
    follow();
}

void AssignmentMessageLine::follow()
{
    const std::optional<QString> message = m_model ? m_model->assignments().message() : std::nullopt;
    setText(message.value_or(QString()));
    setVisible(message.has_value());
    if (message)
        m_clear.start();
    else
        m_clear.stop();
}

AdventureAssignmentsSection::AdventureAssignmentsSection(AppModel* model, QString adventureID,
                                                         std::optional<QString> title,
                                                         std::optional<std::set<AssignmentStatus>> statuses,
                                                         bool showsEmpty, QWidget* parent)
    : QWidget(parent), m_model(model), m_adventureID(std::move(adventureID)), m_title(std::move(title)),
      m_statuses(std::move(statuses)), m_showsEmpty(showsEmpty)
{
    setObjectName(QStringLiteral("AdventureAssignmentsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (m_title) {
        m_heading = makeLabel(*m_title, Font::text(15, Font::Weight::semibold), Palette::ink(), this);
        m_heading->setAccessibleName(*m_title);
        column->addWidget(m_heading);
    }
    m_list = new QWidget(this);
    auto* rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    column->addWidget(m_list);
    if (m_model)
        connect(&m_model->assignments(), &AssignmentService::entriesChanged, this,
                &AdventureAssignmentsSection::refresh);
    refresh();
}

QList<AssignmentEntry> AdventureAssignmentsSection::shownEntries() const
{
    QList<AssignmentEntry> shown;
    if (!m_model)
        return shown;
    for (const AssignmentEntry& entry : m_model->assignments().entries(m_adventureID))
        if (!m_statuses || m_statuses->count(entry.assignment.status))
            shown.append(entry);
    return shown;
}

void AdventureAssignmentsSection::refresh()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    const QList<AssignmentEntry> entries = shownEntries();
    QPointer<AppModel> model = m_model;
    for (const AssignmentEntry& entry : entries) {
        auto* row = new LinkButton(entry.assignment.title, false, m_list);
        row->setAccessibleName(entry.assignment.title);
        const QUuid id = entry.assignment.id;
        connect(row, &QAbstractButton::clicked, this, [model, id] {
            if (model)
                model->setRequestedSelection(SidebarSelection::assignment(id));
        });
        m_list->layout()->addWidget(row);
        m_rows.append(row);
    }
    m_list->setVisible(!entries.isEmpty());
    // Shown by its parent's layout; hidden here only while it has nothing to show.
    const bool shows = !entries.isEmpty() || (m_title && m_showsEmpty);
    if (!shows)
        hide();
    else if (isHidden() && parentWidget())
        show();
}

} // namespace quorvel
