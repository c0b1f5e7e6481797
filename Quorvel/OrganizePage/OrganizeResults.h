#pragma once

// The result page of the read-only organize survey: from one finished survey
// it works out the organize strategy, the junk categories and the folder
// proposals for the chosen layout template, and shows them in four tabs
// ("Wo liegt was", "Datenmüll", "Ordner", "Anleitung"). The page changes
// nothing by itself: choosing a template, creating the template's empty
// folders and copying the checklist leave it through its host's callbacks,
// and the magnifier buttons only show files in the file manager.
//
// The derived values are worked out again whenever the survey, the template
// or the protected paths change, on a pool thread (a large survey takes
// longer than a frame); the newest request wins and its values are taken
// back on the GUI thread. Painting never computes anything.

#include "library/OrganizeJunk.h"
#include "library/OrganizeLayout.h"
#include "library/OrganizePlace.h"
#include "library/OrganizePlanner.h"
#include "library/OrganizeScanner.h"
#include "library/OrganizeStrategy.h"
#include "library/OrganizeTemplate.h"

#include <QHashFunctions>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QVBoxLayout;

namespace quorvel {

class FoldersTab;
class GuideSection;
class JunkTab;
class SpreadTab;
class UnderlineTabs;

/// The four tabs of the results page, in this order.
enum class OrganizeTab { spread, junk, folders, guide };

/// The raw values "spread", "junk", "folders", "guide".
QString toString(OrganizeTab tab);
inline size_t qHash(OrganizeTab tab, size_t seed = 0) noexcept
{
    return ::qHash(int(tab), seed);
}

namespace organizetab {
/// Exactly the raw values; absent for any other text.
std::optional<OrganizeTab> fromString(const QString& rawValue);
/// Every tab in declaration order.
const QList<OrganizeTab>& all();
} // namespace organizetab

/// How the page's magnifier buttons show a file: selected in the file
/// manager (its D-Bus `ShowItems`, else the folder that holds it). Tests put
/// a function of their own in its place.
namespace OrganizeReveal {
using Function = std::function<void(const QStringList& paths)>;
/// Shows the paths through the current function.
void show(const QStringList& paths);
/// Replaces the function; an empty one restores the file manager.
void setFunction(Function function);
/// "Im Dateimanager zeigen": the help and accessible text of the buttons,
/// with the platform's word for the file manager.
QString buttonText();
/// `root` with the relative `path` appended; `root` itself for an empty path.
QString join(const QString& root, const QString& path);
} // namespace OrganizeReveal

class OrganizeResults : public QWidget {
    Q_OBJECT
public:
    using Survey = kelvast::OrganizeScanner::Survey;
    using TemplateID = kelvast::OrganizeTemplate::ID;
    /// Per surveyed place, in survey order, its proposals.
    using ProposalPairs = QList<std::pair<kelvast::OrganizePlace, QList<kelvast::OrganizeProposal>>>;

    /// What the page works out from its fields.
    struct Derived {
        kelvast::OrganizeStrategy strategy;
        /// On the strategy's primary drive, "/" without one.
        kelvast::OrganizeLayout layout{kelvast::OrganizeTemplate::ID::kelvast};
        QList<kelvast::OrganizeJunk::Category> categories;
        ProposalPairs proposals;
        /// The categories' bytes summed.
        qint64 junkTotal = 0;
        /// Proposals over all places that do not fit.
        int openCount = 0;
        bool operator==(const Derived&) const = default;
    };

    /// The derived values of one survey under one template. The strategy is
    /// built with the survey's library inventory and catalogs, as the flow,
    /// the watcher and the wizard build it, so the page's score and
    /// checklist are theirs. Pure; safe on any thread.
    static Derived derive(const Survey& survey, TemplateID templateId, const QStringList& protectedPaths,
                          const std::optional<QString>& library);
    /// The title of a tab: "Datenmüll · <bytes>" from 1 byte of junk,
    /// "Ordner · <n>" from one open proposal, else the plain titles.
    static QString tabTitle(OrganizeTab tab, qint64 junkBytes, int open);
    /// The Markdown checklist of the derived values under `layout`.
    static QString checklist(const Derived& derived, const kelvast::OrganizeTemplate& layout);

    /// The nine fields. `onCreateStructure` may be empty: the page then
    /// offers no "Leere Ordner anlegen …" (a host that cannot create them).
    OrganizeResults(std::shared_ptr<const Survey> survey, kelvast::OrganizeTemplate layout, TemplateID templateID,
                    OrganizeTab tab, std::function<void(TemplateID)> onChooseTemplate,
                    std::function<void(const std::optional<QString>&)> onCreateStructure,
                    std::function<void(const QString&)> onCopy, QStringList protectedPaths,
                    std::optional<QString> library, QWidget* parent = nullptr);
    ~OrganizeResults() override;

    const Survey& survey() const { return *m_survey; }
    const kelvast::OrganizeTemplate& layoutTemplate() const { return m_template; }
    TemplateID templateID() const { return m_templateID; }
    OrganizeTab tab() const { return m_tab; }
    const QStringList& protectedPaths() const { return m_protected; }
    const std::optional<QString>& library() const { return m_library; }

    void setSurvey(std::shared_ptr<const Survey> survey);
    void setTemplate(const kelvast::OrganizeTemplate& layout);
    /// The template binding: set by the host, written by the folders tab.
    void setTemplateID(TemplateID id);
    /// The tab binding.
    void setTab(OrganizeTab tab);
    void setProtectedPaths(const QStringList& paths);
    void setLibrary(const std::optional<QString>& library);

    /// The values worked out for the current fields; absent until the first
    /// computation has come back.
    const std::optional<Derived>& derived() const { return m_derived; }
    /// The derived values belong to the current fields.
    bool isCurrent() const { return m_derived.has_value() && m_shownGeneration == m_generation; }

    /// "Als Checkliste kopieren": hands the checklist to `onCopy` (once the
    /// values of the current fields are there).
    void copyChecklist();
    /// "Leere Ordner anlegen …": the strategy's primary drive to `onCreateStructure`.
    void createStructure();

    UnderlineTabs* tabBar() const { return m_tabs; }
    /// The tab shown now (only one exists at a time); null until the first
    /// computation has come back.
    QWidget* shownTab() const { return m_shown; }
    SpreadTab* spreadTab() const;
    JunkTab* junkTab() const;
    FoldersTab* foldersTab() const;
    GuideSection* guideSection() const;

signals:
    void templateIDChanged(kelvast::OrganizeTemplate::ID id);
    void tabChanged(quorvel::OrganizeTab tab);
    /// New derived values were taken over.
    void derivedChanged();

private:
    void recompute();
    void take(Derived derived, quint64 generation);
    /// Builds the selected tab anew (the folders tab starts filtered).
    void buildTab();
    void refreshTitles();
    void runPending();

    std::shared_ptr<const Survey> m_survey;
    kelvast::OrganizeTemplate m_template;
    TemplateID m_templateID;
    OrganizeTab m_tab;
    std::function<void(TemplateID)> m_onChooseTemplate;
    std::function<void(const std::optional<QString>&)> m_onCreateStructure;
    std::function<void(const QString&)> m_onCopy;
    QStringList m_protected;
    std::optional<QString> m_library;

    std::optional<Derived> m_derived;
    quint64 m_generation = 0;
    quint64 m_shownGeneration = 0;
    bool m_copyPending = false;
    bool m_createPending = false;

    UnderlineTabs* m_tabs = nullptr;
    QVBoxLayout* m_body = nullptr;
    QPointer<QWidget> m_shown;
};

} // namespace quorvel
