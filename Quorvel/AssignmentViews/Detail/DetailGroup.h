#pragma once

// The titled group the sections of an assignment's page are built from: a
// title line (16 pt semibold heading, a flexible space, an optional
// accessory such as a button at its trailing end) over the content, with a
// hairline across its top edge and 16 pt of room above the title.

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class DetailGroup : public QWidget {
    Q_OBJECT
public:
    static constexpr int topPadding = 16;
    static constexpr int spacing = 12;
    static constexpr double titleSize = 16;
    static constexpr double titleKerning = -0.2;

    /// `accessory` and `content` may be null; the group takes both over.
    DetailGroup(const QString& title, QWidget* accessory, QWidget* content, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QWidget* accessory() const { return m_accessory; }
    QWidget* content() const { return m_content; }
    /// Puts another accessory (or none) at the end of the title line.
    void setAccessory(QWidget* accessory);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QHBoxLayout* m_titleLine;
    QWidget* m_accessory = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace quorvel
