#include "Quorvel/SetupSheets/AccountSheets.h"

#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

AccountSheetFrame::AccountSheetFrame(const QString& title, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_dismiss(std::move(dismiss))
{
    setWindowTitle(title);
    setFixedWidth(520);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 20);
    stack->setSpacing(8);
    m_title = makeLabel(title, Font::text(19, 600), Palette::ink(), this);
    stack->addWidget(m_title);
    m_content = new QVBoxLayout;
    m_content->setSpacing(6);
    stack->addLayout(m_content);
    stack->addSpacing(16);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(12);
    m_buttons->addStretch();
    auto* close = new SecondaryButton(QStringLiteral("Schließen"), this);
    m_close = close;
    m_buttons->addWidget(close);
    stack->addLayout(m_buttons);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (m_dismiss)
            m_dismiss();
    });
}

void AccountSheetFrame::addContent(QWidget* widget)
{
    m_content->addWidget(widget);
}

void AccountSheetFrame::addAction(QAbstractButton* button)
{
    m_buttons->addWidget(button);
}

WorkTargetSheet::WorkTargetSheet(std::function<void()> dismiss, QWidget* parent)
    : AccountSheetFrame(QStringLiteral("Ziel der Arbeit"), std::move(dismiss), parent)
{
    setObjectName(QStringLiteral("WorkTargetSheet"));
}

} // namespace quorvel
