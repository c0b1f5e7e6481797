#include "core/PosixError.h"

#include <cstring>

namespace kelvast {

namespace detail_posixerror {

struct ErrnoText {
    int code;
    const char* text;
};

// The common codes in the user's words.
constexpr ErrnoText kErrnoTexts[] = {
    {EPERM, "Das ist nicht erlaubt."},
    {ENOENT, "Die Datei oder der Ordner ist nicht vorhanden."},
    {EIO, "Beim Lesen oder Schreiben ist ein Fehler des Datenträgers aufgetreten."},
    {ENXIO, "Das Gerät ist nicht erreichbar."},
    {EBADF, "Die Datei ist nicht geöffnet."},
    {ENOMEM, "Es ist nicht genug Arbeitsspeicher frei."},
    {EACCES, "Keine Berechtigung für diesen Zugriff."},
    {EBUSY, "Die Datei oder das Gerät wird gerade benutzt."},
    {EEXIST, "Am Ziel liegt schon eine Datei mit diesem Namen."},
    {EXDEV, "Das geht nicht über die Grenze eines Datenträgers hinweg."},
    {ENODEV, "Das Gerät ist nicht vorhanden."},
    {ENOTDIR, "Ein Teil des Pfads ist kein Ordner."},
    {EISDIR, "Das ist ein Ordner, keine Datei."},
    {EINVAL, "Der Datenträger hat den Aufruf abgelehnt."},
    {ENFILE, "Im System sind zu viele Dateien geöffnet."},
    {EMFILE, "Quorvel hat zu viele Dateien geöffnet."},
    {ETXTBSY, "Die Datei wird gerade benutzt."},
    {EFBIG, "Die Datei ist zu groß für diesen Datenträger."},
    {ENOSPC, "Auf dem Datenträger ist kein Platz mehr frei."},
    {ESPIPE, "In dieser Datei kann nicht gesprungen werden."},
    {EROFS, "Der Datenträger ist schreibgeschützt."},
    {EMLINK, "Zu viele Verweise auf diese Datei."},
    {ENAMETOOLONG, "Der Dateiname ist zu lang."},
    {ENOTEMPTY, "Der Ordner ist nicht leer."},
    {ELOOP, "Zu viele symbolische Links hintereinander."},
    {ENOTSUP, "Der Datenträger unterstützt das nicht."},
    {ENOSYS, "Das System unterstützt das nicht."},
    {ETIMEDOUT, "Der Datenträger hat nicht rechtzeitig geantwortet."},
    {EDQUOT, "Dein Speicherkontingent auf dem Datenträger ist aufgebraucht."},
    {ESTALE, "Die Datei auf dem Netzlaufwerk ist nicht mehr gültig."},
    {ENOMEDIUM, "Im Laufwerk ist kein Datenträger."},
    {EMEDIUMTYPE, "Das ist keine gewöhnliche Datei."},
    {ENOTUNIQ,
     "Der Ordner gehört einem anderen Benutzer oder andere dürfen darin schreiben. Quorvel legt dort "
     "keine privaten Dateien ab."},
    {EAGAIN, "Die Datei ist gerade gesperrt. Versuch es gleich noch einmal."},
    {EINTR, "Der Vorgang wurde unterbrochen."},
    {ECANCELED, "Der Vorgang wurde abgebrochen."},
};

} // namespace detail_posixerror

PosixError::PosixError(int code) : m_code(posix::normalisedErrno(code))
{}

QString PosixError::message() const
{
    return posix::germanText(m_code);
}

namespace posix {

int normalisedErrno(int code)
{
    if (code <= 0)
        return EIO;
    return ::strerrorname_np(code) ? code : EIO;
}

QString germanText(int code)
{
    for (const auto& entry : detail_posixerror::kErrnoTexts) {
        if (entry.code == code)
            return QString::fromUtf8(entry.text);
    }
    return QStringLiteral("Fehler %1").arg(code);
}

void throwError(int code)
{
    throw PosixError(code);
}

} // namespace posix
} // namespace kelvast
