#pragma once

// The assistant's tools around brands and content drafts: reading the
// brands, one brand with its knowledge and the notes of an adventure;
// proposing drafts into the inbox, listing, reading and refining them, and
// accepting one as an assignment of the idea stage, which waits for the
// user's consent in the window.
//
// Everything a user wrote (brand lines and knowledge, adventure notes,
// drafts) reaches the assistant fenced with the call's answer tag, as data
// blocks or inline spans. All tools run on the GUI thread and wait only
// while the brand service reads or writes.

#include "Quorvel/AutomationService/AutomationArguments.h"
#include "Quorvel/AutomationService/AutomationService.h"

#include "core/KelvastError.h"
#include "tasks/Brand.h"
#include "tasks/ContentDraft.h"

#include <QFuture>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace quorvel {

class BrandService;

namespace AutomationBrands {

/// The tools of the group, in the order a name is compared with them.
const QStringList& toolNames();
/// The brand and draft group of the dispatch: none for a name that is none
/// of its tools.
AutomationService::GroupHandler group();
/// The answer of one of the group's tools; none for any other name.
QFuture<std::optional<QString>> handleBrandTool(const AutomationService::CallContext& context,
                                                AutomationService& service, AutomationModel& model);

// ---- look-ups ------------------------------------------------------------------

/// The brand "brand" names (any brand by id, an active one by name; letter
/// case and blanks around it ignored). Fails with TeamUIError.
kelvast::tasks::BrandProfile resolveBrand(const AutomationArguments& arguments, AutomationModel& model);
/// The draft "draft" names (by id, else an open one by title, else any by
/// title). Fails with TeamUIError.
kelvast::tasks::ContentDraft resolveDraft(const AutomationArguments& arguments, AutomationModel& model);

// ---- reading ---------------------------------------------------------------------

/// Every active brand in one line, after reading the brands again.
QFuture<QString> listBrands(AutomationService& service, AutomationModel& model, const QString& tag);
/// The lines of `listBrands` as they are now, without reading again.
QString brandList(AutomationModel& model, const QDateTime& now, const QString& tag);
/// The brand's line: name, accounts, rhythm, pillars, its sentence of the
/// rhythm report and its id, joined by " · ".
QString brandLine(const kelvast::tasks::BrandProfile& brand, const QStringList& report);
QString getBrand(const AutomationArguments& arguments, AutomationModel& model, const QString& tag);
QString getAdventureNotes(const AutomationArguments& arguments, AutomationModel& model, const QString& tag);

// ---- drafts ----------------------------------------------------------------------

QFuture<QString> proposeDrafts(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                               const QString& tag);
QFuture<QString> listDrafts(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                            const QString& tag);
QString getDraft(const AutomationArguments& arguments, AutomationModel& model, const QString& tag);
QFuture<QString> updateDraft(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                             const QString& tag);
/// Proposes the acceptance in the window; the answer says that it waits.
QFuture<QString> acceptDraftRequest(const AutomationArguments& arguments, AutomationService& service,
                                    AutomationModel& model, const QString& tag);
/// Makes the draft an assignment of the idea stage and words the result.
/// Fails with "Der Entwurf ist nicht mehr offen." when the draft is no
/// longer open or the brand service is gone.
QFuture<QString> acceptDraft(kelvast::tasks::ContentDraft draft, QPointer<BrandService> brands, QString tag);

/// The confirmation of accepting the draft; its action is `acceptDraft`.
AutomationService::Confirmation acceptConfirmation(const kelvast::tasks::ContentDraft& draft,
                                                   QPointer<BrandService> brands);
/// The format's word in the accept confirmation ("Reel", "YouTube-Video" …).
QString formatWord(kelvast::tasks::AssignmentFormat format);

/// The assistant's sentence for a refinement whose key holds a value of
/// the wrong JSON type ("„hook“ muss Text sein.").
QString wrongTypeSentence(const kelvast::DecodingError& error);

} // namespace AutomationBrands

} // namespace quorvel
