#pragma once
// Filing the ECU's working image into the archive as a calibration set: the map member (a
// byte copy of "MAPPA.TMP", when there is one), the S-record member converted from
// "ORBMAPPA.TMP" and, in the KPW edition, the parameter member (a byte copy of it).
//
// Nothing of an old set changes until the whole new set is written: every new member goes
// into a temporary beside its target, and only when all of them are complete does the new set
// take the old one's place in one step (SostituiscoSet). A set replaced after the installer's
// Yes goes whole: no member of it stays beside the new set (the map member when there is no
// "MAPPA.TMP", the parameter member outside the KPW edition); a set replaced in the guided
// installation keeps the members the new set does not rewrite. A folder that cannot be made,
// a conversion, a copy or a move that fails leaves the old set as it was, and neither a
// temporary nor a folder the save made behind.
//
// Only whole working files are filed, checked before anything is made: "ORBMAPPA.TMP" of
// its 3123 records, "MAPPA.TMP" (when there is one) of its 848 records with its own checksum
// in line 1 (a damaged map member would be written back over the ECU's maps).
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/MappaImmagine.h"
#include "files/FileTaratura.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace files {

// The folder (relative to the program folder) and the name of an online save kept as the last
// ones, and written trimmed to [ULTIMI_PERCORSI] "SALVAONLINE" and "SALVAFILEONLINE".
void MemorizzoSalvaOnline(const QString &cartella, const QString &nome);
// The flash range the set's S-record image is written back into.
constexpr std::uint32_t InizioAreaInvio = 0xE0000;
constexpr std::uint32_t FineAreaInvio = 0xE3FF0;

// The members of a set at base (full path without extension) with the edition's extensions.
struct MembriOnline
{
    QString mappe, immagine, parametri;
    static MembriOnline Di(const QString &base);
};

enum class EsitoSalvataggioOnline {
    Salvato,
    CartellaNonCreata,    // the set's folder could not be made
    ConversioneFallita,   // "ORBMAPPA.TMP" missing, not whole or not convertible, or "MAPPA.TMP" not whole (danno)
    ScritturaFallita,     // a copy, or the replacement of an old member, failed
};

struct SalvataggioOnline
{
    EsitoSalvataggioOnline esito = EsitoSalvataggioOnline::CartellaNonCreata;
    bool mappaSalvata = false;   // the map member was written
    // ConversioneFallita: the working file missing or not whole and what is wrong with it, or
    // the whole parameter file whose records give no image (DannoSet::Tipo::ParametriNonConvertiti).
    std::optional<DannoSet> danno;
};

// Files the working image at base. sostituisco: the set there is replaced whole, the old
// members the new set does not rewrite removed with it (the overwrite the installer
// confirmed); otherwise only the members written are replaced.
SalvataggioOnline SalvoSetOnline(const QString &base, bool sostituisco);

// A member of a filed set the write-back refuses to send: the file and the check's outcome
// (told as ecu::images::TestoScarto tells it).
struct ScartoInvio
{
    QString file;
    ecu::images::EsitoControllo esito;
    // A map record no 16-bit word holds, though the map is otherwise whole.
    std::optional<ecu::images::RecordFuoriParola> fuoriParola;
};

// The check of a filed set before the write-back sends it, at its start and at every retry:
// the image at base + EstImmagine whole for the range of the write-back (ControlloImmagine)
// and, with conMappe, the map member whole with its own checksum and every record a word the
// map writes carry. nullopt when both may go; otherwise the first member refused and why.
// immagine (when given) takes the image as this check read it, what the write-back sends
// (empty when it is refused); mappa (when given) the map member as this check read it, what
// the write-back queues (not read when the set is refused or goes without its maps).
std::optional<ScartoInvio> ControlloSetDaInviare(const QString &base, bool conMappe,
                                                 ecu::images::FileInvio *immagine = nullptr,
                                                 ecu::images::MappaLetta *mappa = nullptr);
// A refusal of the check above in the installer's words, naming the member and the reason with
// its line ([SEGNALAZIONI] "FILE_NON_INVIATO", "RIGA_NON_PAROLA").
QString TestoScartoInvio(const ScartoInvio &scarto);

// Files the image the upload screen has just read: both working files must be there (the
// read ended whole); the set is written as SalvoSetOnline writes a confirmed overwrite (a
// parameter member left from before outside the KPW edition, which would not match the new
// image, goes with the old set), then both working files go. Any failure leaves the old set
// as it was and the working files in place.
SalvataggioOnline ArchivioImmagineLetta(const QString &base);

} // namespace files
