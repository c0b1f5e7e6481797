#include "ingest/PhoneFlow.h"

#include "core/GermanFormat.h"

namespace kelvast {

namespace detail_phoneflow {

QString fileCount(qint64 n)
{
    return GermanFormat::counted(n, QStringLiteral("Datei"), QStringLiteral("Dateien"));
}

} // namespace detail_phoneflow

PhoneFlow::Step PhoneFlow::next(const State& s)
{
    using C = Step::Case;
    if (s.isCopying)
        return Step::of(s.canRate ? C::rate : C::wait);
    if (s.isUploading)
        return Step::of(C::uploading);
    switch (s.library) {
    case Library::notChosen:
        return Step::of(C::chooseLibrary);
    case Library::offline:
        return Step::of(C::findLibrary);
    case Library::reading:
        return Step::of(C::wait);
    case Library::unreadable:
        return Step::of(C::readLibraryAgain);
    case Library::ready:
        break;
    }
    if (s.canResume)
        return Step::of(C::resume);
    if (!s.hasCard)
        return Step::of(C::chooseCard);
    if (!s.isCompared)
        return Step::of(C::wait);
    if (s.newFiles > 0)
        return Step::secure(s.newFiles);
    if (s.isReleased)
        return Step::of(C::free);
    if (s.cloud == Cloud::signedOut)
        return Step::of(C::connectOneDrive);
    if (s.cloud == Cloud::signingIn)
        return Step::of(C::wait);
    if (s.isCloudBusy)
        return Step::of(C::wait);
    if (!s.missingInCloud)
        return Step::of(C::upload);
    if (*s.missingInCloud > 0)
        return Step::of(s.mayUpload ? C::upload : C::waitForWiFi);
    return Step::of(C::recheck);
}

QString PhoneFlow::headline(const State& s)
{
    using C = Step::Case;
    const Step step = next(s);
    switch (step.which) {
    case C::chooseLibrary:
        return QStringLiteral("Wähl die Bibliothek auf deiner SSD.");
    case C::findLibrary:
        return QStringLiteral("Steck die SSD mit der Bibliothek an.");
    case C::readLibraryAgain:
        return QStringLiteral("Die SSD ließ sich nicht ganz lesen.");
    case C::wait:
        if (s.isCopying)
            return QStringLiteral("Sichere die Karte …");
        if (s.library == Library::reading)
            return QStringLiteral("Ich lese die Bibliothek …");
        if (!s.isCompared)
            return QStringLiteral("Ich vergleiche Karte und Bibliothek …");
        if (s.cloud == Cloud::signingIn)
            return QStringLiteral("Anmeldung läuft …");
        return QStringLiteral("Ich vergleiche mit OneDrive …");
    case C::resume:
        return QStringLiteral("Sichern angehalten.");
    case C::chooseCard:
        return QStringLiteral("Steck die Karte an.");
    case C::secure:
        if (step.newFiles == 1)
            return QStringLiteral("Auf der Karte ist 1 Datei neu.");
        return QStringLiteral("Auf der Karte sind ") + GermanFormat::number(step.newFiles)
            + QStringLiteral(" Dateien neu.");
    case C::rate:
        return QStringLiteral("Sichere die Karte …");
    case C::connectOneDrive:
    case C::upload:
    case C::waitForWiFi:
    case C::recheck:
        return QStringLiteral("Die Karte ist noch nicht frei.");
    case C::uploading:
        return QStringLiteral("Lade nach OneDrive hoch …");
    case C::free:
        return QStringLiteral("Die Karte ist frei.");
    }
    return {};
}

Trail PhoneFlow::trail(const State& s)
{
    using M = Trail::MarkState;
    Trail t;
    t.summit = QStringLiteral("frei");
    if (s.isReleased) {
        t.marks = {{QStringLiteral("SD-Karte"), M::done},
                   {QStringLiteral("Bibliothek"), M::done},
                   {QStringLiteral("OneDrive"), M::done}};
        return t;
    }
    M card = M::open;
    M library = M::open;
    if (s.hasCard && (s.isCompared || s.isCopying)) {
        card = M::done;
        library = (s.newFiles > 0 || s.isCopying) ? M::single : M::done;
    }
    t.marks = {{QStringLiteral("SD-Karte"), card},
               {QStringLiteral("Bibliothek"), library},
               {QStringLiteral("OneDrive"), M::open}};
    return t;
}

std::optional<qsizetype> PhoneFlow::signpost(const State& s)
{
    if (s.library != Library::ready)
        return 1;
    return trail(s).next();
}

PhoneNotice PhoneNotice::secured(qint64 checked, qint64 notSecured, bool onlyWithOneDrive)
{
    PhoneNotice n;
    n.which = Case::secured;
    n.checked = checked;
    n.notSecured = notSecured;
    n.onlyWithOneDrive = onlyWithOneDrive;
    return n;
}

PhoneNotice PhoneNotice::interrupted(qint64 done, qint64 total, bool cardOrDriveMissing)
{
    PhoneNotice n;
    n.which = Case::interrupted;
    n.done = done;
    n.total = total;
    n.cardOrDriveMissing = cardOrDriveMissing;
    return n;
}

PhoneNotice PhoneNotice::cardFree(const QString& name, qint64 files)
{
    PhoneNotice n;
    n.which = Case::cardFree;
    n.cardName = name;
    n.files = files;
    return n;
}

PhoneNotice PhoneNotice::uploadStuck(qint64 missing, UploadStop stop)
{
    PhoneNotice n;
    n.which = Case::uploadStuck;
    n.missing = missing;
    n.stop = stop;
    return n;
}

QString PhoneNotice::identifier() const
{
    switch (which) {
    case Case::secured:
    case Case::interrupted:
        return QStringLiteral("kelvast.sichern");
    case Case::cardFree:
        return QStringLiteral("kelvast.frei");
    case Case::uploadStuck:
        return QStringLiteral("kelvast.upload");
    }
    return {};
}

QString PhoneNotice::title() const
{
    using detail_phoneflow::fileCount;
    switch (which) {
    case Case::secured:
        return notSecured <= 0 ? QStringLiteral("Die Karte ist gesichert.")
                               : fileCount(notSecured) + QStringLiteral(" nicht gesichert.");
    case Case::interrupted:
        return QStringLiteral("Sichern angehalten.");
    case Case::cardFree:
        return cardName + QStringLiteral(" ist frei.");
    case Case::uploadStuck:
        return QStringLiteral("Der Upload wartet.");
    }
    return {};
}

QString PhoneNotice::body() const
{
    using detail_phoneflow::fileCount;
    switch (which) {
    case Case::secured:
        if (notSecured > 0)
            return QStringLiteral("Der Rest ist geprüft. Öffne Quorvel und sichere noch einmal.");
        return fileCount(checked) + QStringLiteral(" geprüft in der Bibliothek.")
            + (onlyWithOneDrive ? QStringLiteral(" Frei ist sie erst mit OneDrive.") : QString());
    case Case::interrupted:
        return QStringLiteral("Bei ") + GermanFormat::number(done) + QStringLiteral(" von ")
            + GermanFormat::number(total) + QLatin1Char('.')
            + (cardOrDriveMissing ? QStringLiteral(" Karte oder SSD fehlt. Steck sie wieder an.")
                                  : QStringLiteral(" Öffne Quorvel, dann geht es weiter."));
    case Case::cardFree:
        return fileCount(files)
            + QStringLiteral(" geprüft in Bibliothek und OneDrive. Formatieren tust du in der Kamera.");
    case Case::uploadStuck: {
        QString text = fileCount(missing) + QLatin1Char(' ')
            + (missing == 1 ? QStringLiteral("fehlt") : QStringLiteral("fehlen"))
            + QStringLiteral(" noch in OneDrive.");
        switch (stop) {
        case UploadStop::waitingForWiFi:
            text += QStringLiteral(" Im WLAN geht es weiter.");
            break;
        case UploadStop::driveMissing:
            text += QStringLiteral(" Steck die SSD wieder an.");
            break;
        case UploadStop::interrupted:
            text += QStringLiteral(" Öffne Quorvel, dann geht es weiter.");
            break;
        }
        return text;
    }
    }
    return {};
}

QString PhoneNotice::permissionQuestion()
{
    return QStringLiteral("Soll Quorvel Bescheid sagen, wenn die Karte gesichert ist?");
}

size_t qHash(const PhoneFlow::State& s, size_t seed)
{
    size_t h = qHashMulti(seed, int(s.library), s.hasCard, s.isCompared, s.newFiles, s.isCopying, s.canRate,
                          s.canResume, int(s.cloud));
    return qHashMulti(h, s.missingInCloud.has_value(), s.missingInCloud.value_or(0), s.isCloudBusy, s.isUploading,
                      s.mayUpload, s.isReleased);
}

size_t qHash(const PhoneFlow::Step& s, size_t seed)
{
    return qHashMulti(seed, int(s.which), s.newFiles);
}

size_t qHash(const PhoneNotice& n, size_t seed)
{
    size_t h = qHashMulti(seed, int(n.which), n.checked, n.notSecured, n.onlyWithOneDrive, n.done, n.total);
    return qHashMulti(h, n.cardOrDriveMissing, n.cardName, n.files, n.missing, int(n.stop));
}

} // namespace kelvast
