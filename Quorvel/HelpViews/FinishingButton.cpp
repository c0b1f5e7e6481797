/*
 * Builds the finishing button's row and lets a content's key handler press that same button, so a
 * click and Return take one path to `onDone`.
 */
#include "Quorvel/HelpViews/FinishingButton.h"

#include "Quorvel/Design/Buttons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace quorvel {

PrimaryButton* addFinishingButton(QWidget* content, QVBoxLayout* column, const QString& title,
                                  std::function<void()> onDone)
{
    auto* button = new PrimaryButton(title, content);
    button->setObjectName(QStringLiteral("done"));
    // With `content` as the context, the connection ends when that widget is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, content, [onDone = std::move(onDone)] {
        if (onDone)
            onDone();
    });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(button);
    column->addLayout(row);
    return button;
}

bool pressDefaultButton(QKeyEvent* event, PrimaryButton* button)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // A disabled button ignores the click, yet the key still counts as handled.
    button->click();
    event->accept();
    return true;
}

} // namespace quorvel
