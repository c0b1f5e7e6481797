#include "Quorvel/SetupSteps/EditsConnectSheet.h"

#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/EditsBridge/EditsBridge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

EditsConnectSheet::EditsConnectSheet(EditsBridge* edits, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_edits(edits), m_dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("EditsConnectSheet"));
    setWindowTitle(QStringLiteral("Mit Edits verbinden"));
    setFixedWidth(520);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 20);
    stack->setSpacing(8);
    m_title = makeLabel(QStringLiteral("Mit Edits verbinden"), Font::text(19, 600), Palette::ink(), this);
    stack->addWidget(m_title);
    stack->addSpacing(16);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* close = new SecondaryButton(QStringLiteral("Schließen"), this);
    m_close = close;
    row->addWidget(close);
    stack->addLayout(row);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (m_dismiss)
            m_dismiss();
    });
}

} // namespace quorvel
