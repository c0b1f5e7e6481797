#pragma once
// The inspector's section "Verwendet in" for one library recording: a row
// for every assignment whose material holds it, then one for every manual
// collection that holds it, or a hint when there are none. A click on a row
// closes the large viewer if it is open and takes the main window to that
// assignment or collection. The rows follow the assignments and the
// collections as they change.

#include "Quorvel/Components/InspectorSection.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/OrganizeStores/RecordingUsesModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "core/RelativePath.h"
#include "tasks/Assignment.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class ClampedText;

/// One clickable line: symbol, title, spacer, trailing word.
class UsageRow : public QAbstractButton {
    Q_OBJECT
public:
    UsageRow(const QString& symbol, const QString& title, const QString& trailing, SidebarSelection target,
             QWidget* parent = nullptr);
    const SidebarSelection& target() const { return m_target; }
    const QString& symbol() const { return m_symbol; }
    QString title() const;
    QString trailing() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SidebarSelection m_target;
    QString m_symbol;
    ClampedText* m_title;
    QLabel* m_trailing;
};

class UsageSection : public InspectorSection {
    Q_OBJECT
public:
    /// Lists nothing without the recording uses.
    UsageSection(const LibraryPagesFaces& model, RecordingUsesModel* uses, kelvast::RelativePath path,
                 QWidget* parent = nullptr);

    /// The status word of an assignment's row ("Idee" … "Gepostet").
    static QString statusWord(kelvast::tasks::AssignmentStatus status);

    /// The rows, assignments first, then collections.
    const QList<UsageRow*>& rows() const { return m_rows; }
    /// The hint while nothing uses the recording; absent otherwise.
    QLabel* hint() const { return m_hint; }
    /// The rows as shown: "title | trailing word".
    QStringList rowTexts() const;

    /// Closes the viewer when it is open, then asks for the page of `target`.
    static void open(const LibraryPagesFaces& model, const SidebarSelection& target);

private:
    struct Line {
        QString symbol;
        QString title;
        QString trailing;
        SidebarSelection target;
        bool operator==(const Line&) const = default;
    };
    QList<Line> lines() const;
    void refresh();

    LibraryFacesPointer m_model;
    RecordingUsesPointer m_uses;
    kelvast::RelativePath m_path;
    QVBoxLayout* m_column;
    QList<UsageRow*> m_rows;
    QLabel* m_hint = nullptr;
    std::optional<QList<Line>> m_shown;
};

} // namespace quorvel
