#pragma once

// The prompts that ask for access while the application runs: a list with
// one row for every stored folder that exists but cannot be read and one row
// for every locked card, each with a button that asks for the grant. The
// requests, their refusals and what follows a grant belong to the model
// (`GrantRequests`); this list shows them and passes the clicks on.

#include "Quorvel/Components/LibraryReachLine.h"
#include "Quorvel/FolderAccess/AccessPlace.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class GrantPrompt;

class AccessRequests : public QWidget {
    Q_OBJECT
public:
    static constexpr int leadingInset = 62;
    static constexpr int maximumWidth = 762;
    static constexpr int rowSpacing = 8;
    static constexpr int partSpacing = 10;

    explicit AccessRequests(const LibraryPagesFaces& model, QWidget* parent = nullptr);

    /// The refusal shown under the rows; none at first.
    std::optional<QString> problem() const;

    /// The row texts as shown, folder rows first.
    QStringList rowTexts() const;

    /// Builds the rows again from the model.
    void rebuild();
    /// How often the rows were built from the model (tests check that only
    /// the changes this list shows rebuild it).
    int rebuildCount() const { return m_rebuilds; }

    /// The row text of a folder place.
    static QString folderText(kelvast::FirstStartPlan::Step step);
    /// "die Karte", "die SD-Karte „…“" or "die Karte „…“" for the volume name.
    static QString cardPhrase(const QString& name);
    /// "Quorvel darf " + the card phrase + " noch nicht lesen."
    static QString cardText(const QString& name);

protected:
    /// Shown again: the refusal and the count start fresh.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeRow(const QString& text, const QString& buttonTitle, std::function<void()> action);
    /// Shows the refusal below the rows, while there are rows.
    void showProblem();
    GrantPrompt* prompt() const;

    LibraryFacesPointer m_model;
    int m_rebuilds = 0;
    bool m_showingRows = false;
    QWidget* m_column;
    QVBoxLayout* m_rows;
    QList<QWidget*> m_shown;
    QLabel* m_problemLabel;
};

} // namespace quorvel
