#pragma once

// The first step of the organize wizard: one sentence on what organizing
// does for the drive, the three numbered rows (check, move, watch), which
// appear one after the other, and the note on safety.

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class OrganizeWizardIntro : public QWidget {
    Q_OBJECT
public:
    /// The pause between two rows appearing.
    static constexpr int revealStepMs = 80;

    explicit OrganizeWizardIntro(std::optional<QString> drive, QWidget* parent = nullptr);

    /// "Quorvel bringt Rechner und „<drive>“ in eine Ordnung und hält sie."
    /// ("SSD" without quotation marks when there is no drive name).
    static QString leadSentence(const std::optional<QString>& drive);
    /// The rows: title and text.
    static const QList<std::pair<QString, QString>>& rows();
    static QString safetyNote();

    /// How many rows show (0 to 3).
    int shown() const { return m_shown; }
    /// How far row `index` (0-based) is revealed, 0 to 1.
    double rowReveal(int index) const;
    QLabel* lead() const { return m_lead; }
    QWidget* row(int index) const { return m_rows.value(index); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reveal();
    void showRows(int count);

    std::optional<QString> m_drive;
    int m_shown = 0;
    bool m_revealed = false;
    QLabel* m_lead = nullptr;
    QList<QWidget*> m_rows;
};

} // namespace quorvel
