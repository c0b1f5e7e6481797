#pragma once

// The column of a settings pane: titled sections 28 apart, each a stack of
// rows (at least 44 high, 8 above and below, a hairline along the top of
// every row but the first) with an optional header and footer. Everything
// inside is set in the text face at 14 in ink unless a row says otherwise.

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

/// The frame of one row in a section.
class SettingsRowFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumHeight = 44;
    static constexpr int padding = 8;
    SettingsRowFrame(QWidget* row, bool first, QWidget* parent = nullptr);
    QWidget* row() const { return m_row; }
    bool drawsHairline() const { return !m_first; }
    /// For a section whose rows above come and go: whether this row is the
    /// top one now (without the hairline).
    void setFirst(bool first);

protected:
    void paintEvent(QPaintEvent* event) override;
    /// The frame follows its row being hidden and shown again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_row;
    bool m_first;
};

class SettingsSection : public QWidget {
    Q_OBJECT
public:
    SettingsSection(const std::optional<QString>& header, const std::optional<QString>& footer,
                    QWidget* parent = nullptr);
    /// Adds a row below the others; returns the row.
    QWidget* addRow(QWidget* row);
    template <typename Row> Row* add(Row* row)
    {
        addRow(row);
        return row;
    }
    /// Adds a widget that frames rows of its own (a list that follows a
    /// store), below the others; returns it.
    QWidget* addBlock(QWidget* block);
    const QList<SettingsRowFrame*>& rowFrames() const { return m_frames; }
    /// Null without one.
    QLabel* headerLabel() const { return m_header; }
    QLabel* footerLabel() const { return m_footer; }

private:
    QVBoxLayout* m_rows;
    QList<SettingsRowFrame*> m_frames;
    QLabel* m_header = nullptr;
    QLabel* m_footer = nullptr;
};

class SettingsSections : public QWidget {
    Q_OBJECT
public:
    static constexpr int sectionSpacing = 28;
    explicit SettingsSections(QWidget* parent = nullptr);
    SettingsSection* addSection(const std::optional<QString>& header = std::nullopt,
                                const std::optional<QString>& footer = std::nullopt);
    /// Adds a section that builds its own rows (or none while it has nothing
    /// to show), below the others; returns it.
    QWidget* addSectionWidget(QWidget* section);
    const QList<SettingsSection*>& sections() const { return m_sections; }

private:
    QVBoxLayout* m_column;
    QList<SettingsSection*> m_sections;
};

} // namespace quorvel
