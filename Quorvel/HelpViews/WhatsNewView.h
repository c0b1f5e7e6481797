#pragma once

// What is new in this version: the logo and "Neu in Quorvel" with the
// version, seven short entries and "Weiter". Shown only when the user asks
// for it; nothing is read or stored about having seen it.

#include "Quorvel/Design/PaintedAccessibility.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace quorvel {

class PrimaryButton;

struct WhatsNewItem {
    QString title;
    QString text;
    /// The name of the entry's symbol.
    QString symbol;

    bool operator==(const WhatsNewItem&) const = default;
};

/// One entry: the symbol in a column of its own, the title and the text
/// below it; read as one element.
class WhatsNewRow : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    WhatsNewRow(const WhatsNewItem& item, QWidget* parent = nullptr);
    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
};

class WhatsNewView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 520;
    static constexpr int padding = 36;

    WhatsNewView(std::function<void()> onDone, QList<WhatsNewItem> items, QWidget* parent = nullptr);

    /// The seven entries the help sheet shows, in their order.
    static QList<WhatsNewItem> standardItems();
    /// "Neu in Quorvel " and the version.
    static QString headingText();

    const QList<WhatsNewItem>& items() const { return m_items; }
    QLabel* heading() const { return m_heading; }
    PrimaryButton* doneButton() const { return m_done; }
    QList<WhatsNewRow*> rows() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onDone;
    QList<WhatsNewItem> m_items;
    QLabel* m_heading = nullptr;
    PrimaryButton* m_done = nullptr;
};

} // namespace quorvel
