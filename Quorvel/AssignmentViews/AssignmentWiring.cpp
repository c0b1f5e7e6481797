#include "Quorvel/AssignmentViews/AssignmentWiring.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"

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

} // namespace quorvel
