#pragma once

// The two hand-off buttons of an assignment: `OpenInEditorButton` gives its
// material to the photo or video program ("In Lightroom öffnen", "In
// DaVinci öffnen"), and `OpenInEditsButton` plans the post in Edits ("In
// Edits planen"), first connecting to Edits where that is needed. Both are
// thin views over the one hand-off each (`openInEditor`, `PlanInEditsSheet`);
// the sentence a hand-off answers goes to `report`, for the view that shows
// the button. The work they start runs on the model and reaches the button
// only while it is still there.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace quorvel {

class EditsConnectSheet;
class PlanInEditsSheet;

class OpenInEditorButton : public QWidget {
    Q_OBJECT
public:
    using Report = std::function<void(const QString& message)>;
    /// Opens the items of the entry and answers with the sentence to show.
    using Opener = std::function<QFuture<QString>(const AssignmentEntry& entry, const QList<MediaItem>& items)>;

    /// `primary` draws the dark call to action, otherwise a text link.
    OpenInEditorButton(const ContentPlanFaces& faces, AssignmentEntry entry, bool primary, Report report,
                       QWidget* parent = nullptr);
    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }
    QAbstractButton* button() const { return m_button; }
    bool isPrimary() const { return m_primary; }
    /// A hand-off is under way; the button waits for its answer.
    bool isBusy() const { return m_busy; }
    /// Another way into the program (tests); empty restores `openInEditor`.
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    /// Hands the material over (the button's action); nothing while busy or
    /// without material.
    void handOff();

    /// "In Lightroom öffnen" or "In DaVinci öffnen" by the program the items
    /// go to.
    static QString title(const QList<MediaItem>& items, kelvast::tasks::AssignmentFormat format);

private:
    void refresh();

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    bool m_primary;
    Report m_report;
    Opener m_opener;
    bool m_busy = false;
    QAbstractButton* m_button;
};

class OpenInEditsButton : public QWidget {
    Q_OBJECT
public:
    using Report = std::function<void(const QString& message)>;
    /// Where Edits is installed; none when it is not.
    using EditsLocator = std::function<std::optional<QString>()>;

    OpenInEditsButton(const ContentPlanFaces& faces, AssignmentEntry entry, bool primary, Report report,
                      QWidget* parent = nullptr);
    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }
    QAbstractButton* button() const { return m_button; }
    bool isPrimary() const { return m_primary; }
    /// Replaces the look-up of the Edits application (tests); empty
    /// restores `editsAppURL`.
    void setEditsLocator(EditsLocator locator) { m_locator = std::move(locator); }

    /// The button's action: the planning sheet when the automation key is
    /// known or Edits is missing, otherwise the connect sheet first.
    void press();
    /// The connect sheet is open.
    bool isConnecting() const { return !m_connect.isNull(); }
    /// The planning sheet is open.
    bool isPlanning() const { return !m_sheet.isNull(); }
    /// The dialog that holds the connect sheet while it is open.
    QDialog* connectDialog() const { return m_connect; }
    EditsConnectSheet* connectSheet() const;
    PlanInEditsSheet* planSheet() const;
    /// Opens the planning sheet over the window for the assignment as it is
    /// now; the open sheet while one is open.
    PlanInEditsSheet* openSheet();

private:
    void refresh();
    void openConnect();

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    bool m_primary;
    Report m_report;
    EditsLocator m_locator;
    QAbstractButton* m_button;
    QPointer<PlanInEditsSheet> m_sheet;
    QPointer<QDialog> m_connect;
    QPointer<EditsConnectSheet> m_connectSheet;
};

} // namespace quorvel
