#pragma once
// What of a file may go to the ECU: the checks of the programming files, of each line as it
// would be sent (PreparoRigaDownload) and of each file as a whole, all reading their lines
// through RecordS19.h.
//
// Before a run erases anything every file of the run is read once and each of its lines made
// ready as it is sent (LeggoFileDownload); what that check read (FileInvio) is what the run
// sends, so a file changed, cut or removed meanwhile changes nothing that goes out. Before the
// erase a file from disk is also checked whole: a parameter image for its data covering the parameter area without
// gap or overlap and its end record (ControlloImmagine), a software for what certainly would
// not fit its area, a map file for its 848 records and its own checksum
// (ControlloMappaIntera); a refusal names the file and the reason (TestoScarto). A software
// that ends before its area is no refusal: it may be cut short, and the run asks before it
// erases anything (DomandaSoftwareCorto).
//
// The whole-file checks of S-record files read each line once, into its record: every line is
// found sound before the records are checked for their order and their area, so a damaged
// line is named ahead of a gap or an overlap on an earlier line.
#include "ecu/images/ConversioniDownload.h"
#include "ecu/images/RecordS19.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>
#include <optional>

namespace ecu::images {

// Bytes of data one TransferData request carries at most (0x36 and 126 bytes: 127).
constexpr int MassimoByteRiga = 126;

// How a data line is sent.
enum class FormaRiga {
    S19,            // an S-record line, sent as it stands (format 0x00)
    Esadecimale,    // a line of hexadecimal digits, byte for byte (format 0x05)
    Caricatore12,   // a scrambled S-record line of the level-12 loader (format 0x00)
};

// The three kinds of download file.
enum class TipoFileDownload {
    Parametri,      // S-record lines from the first (parameter image, FILEULP.ULP)
    Software,       // a name line, then hexadecimal lines (software, loader of level 14 and up)
    Caricatore12,   // a name line, then scrambled S-record lines (loader of level 12)
};

// The values number the reasons' texts ([SEGNALAZIONI] "MOTIVO_INVIO." + value).
enum class MotivoScarto {
    Nessuno = 0,
    FileIllegibile = 1,     // missing or unreadable
    SenzaDati = 2,          // empty, or no data line after the name line
    SenzaIntestazione = 3,  // the first line is blank or a record, not a name line
    NonEsadecimale = 4,     // a character of a hexadecimal line is not a digit
    TroppoLunga = 5,        // more than MassimoByteRiga bytes
    RecordErrato = 6,       // an S-record line (also unscrambled) fails ControlloRigaS19
    NonDecodificabile = 7,  // a loader line that cannot be unscrambled, or no scheme
    // A parameter image as a whole (ControlloImmagine).
    MezzaParola = 8,        // a data record of an odd number of data bytes
    Lacuna = 9,             // a data record starts past the end of the one before: records lost
    Sovrapposizione = 10,   // a data record starts before the end of the one before: records twice
    FuoriArea = 11,         // data outside the area the run writes
    SenzaFine = 12,         // no end record (S7, S8 or S9): the file is cut short
    DopoFine = 13,          // a record after the end record
    ImmagineCorta = 14,     // the data end (ultimoByte) before the parameter area does (fineArea)
    // A software as a whole (ControlloFileDownload with its area).
    SoftwareLungo = 15,     // its bytes go past the end of its area
    // A map file as a whole (ControlloMappaIntera).
    RecordMappa = 16,       // a line that is not six characters holding a whole number
    NumeroRecordMappa = 17, // not 848 records (conteggio: how many)
    ChecksumMappa = 18,     // the map checksum of its records differs from record 1
    // A parameter image as a whole, again.
    RecordS3 = 19,          // an S3 record: the images hold their data in S1 and S2 records
    ImmagineLunga = 20,     // the data, in order, go on past the end of the area (fineArea)
};
// The last reason of the list: the reasons' texts run from 1 to it.
constexpr MotivoScarto UltimoMotivoScarto = MotivoScarto::ImmagineLunga;

// The data bytes of one line, or why it may not be sent.
struct RigaPreparata
{
    QByteArray byte;
    MotivoScarto motivo = MotivoScarto::Nessuno;
    bool valida() const { return motivo == MotivoScarto::Nessuno; }
};

// A hexadecimal line may be empty (it goes out as 0x36 alone); an S-record line may not.
// Caricatore12 needs the scheme (nullptr: no scheme, nothing can be unscrambled).
RigaPreparata PreparoRigaDownload(QString riga, FormaRiga forma, const SchemaCaricatore *schema = nullptr);

struct EsitoControllo
{
    int riga = 0;           // the first line refused (from 1), 0 for the file as a whole
    MotivoScarto motivo = MotivoScarto::Nessuno;
    int conteggio = 0;      // NumeroRecordMappa: the records the file holds
    // ImmagineCorta and ImmagineLunga, and a software taken whose bytes end before its area (corto): the address
    // of its last data byte and the last address of the area.
    std::uint32_t ultimoByte = 0;
    std::uint32_t fineArea = 0;
    bool corto = false;
    bool valido() const { return motivo == MotivoScarto::Nessuno; }
};

// One line of a download file as the transfer sends it: its data bytes (a TransferData
// request's after 0x36) and what it counts in the progress bar: its characters and 2 for its
// end, with those of the lines read before it and not sent (the name line, the lines an
// S-record file passes over).
struct RigaInvio
{
    QByteArray byte;
    std::int32_t avanzamento = 0;
};

// A download file read once and checked whole: every line the transfer sends, in order, as the
// check made it ready (a level-12 loader's lines already unscrambled with the scheme of the
// check), and what the lines after the last one sent and the whole file count in the progress.
// The transfer sends this value; the file is not opened again, so a file rewritten, cut or
// removed after its check changes nothing that goes to the ECU. Empty when nothing was checked
// or the check refused the file.
struct FileInvio
{
    std::vector<RigaInvio> righe;
    std::int32_t coda = 0;
    std::int32_t lunghezza = 0;
    bool vuoto() const { return righe.empty(); }
};

// A download file's check with what it read: the verdict, the file to send when it is taken,
// and its first line as read (a software's name line; nothing when the file cannot be read or
// is empty), for the checks of the name line to read instead of the file.
struct DownloadControllato
{
    EsitoControllo esito;
    FileInvio file;
    std::optional<QString> primaRiga;
};

// The check every programming run makes of each of its files before the first erase: OK, or
// the first line that would not go out whole and sound. The level-12 loader is checked with
// the scheme of the settings file.
EsitoControllo ControlloFileDownload(const QString &percorso, TipoFileDownload tipo);
DownloadControllato LeggoFileDownload(const QString &percorso, TipoFileDownload tipo);
// The same check of lines in hand (a file the run has just written from records it holds):
// nothing is read.
DownloadControllato ControlloRigheDownload(const QStringList &righe, TipoFileDownload tipo);

// The same for a file sent into the area from inizio to fine. A software or a loader of
// hexadecimal lines (TipoFileDownload::Software): its lines carry no address and no checksum
// and go out byte after byte from inizio, so what its bytes say for certain is only that they
// go past fine (refused, SoftwareLungo) or hold nothing (SenzaDati). Bytes that end before the
// end of the area (before the byte ahead of fine) may be a file cut short or a software that
// needs no more: taken, with corto set and where they end. A level-12 loader
// (TipoFileDownload::Caricatore12): its records carry their addresses, so each record's data
// (S1 in the 64 KiB page of inizio) must lie within the area (FuoriArea) and on no byte an
// earlier record writes (Sovrapposizione: flash takes a byte once after its erase), and one
// record at least must hold data (SenzaDati); gaps between records, and an end record or none,
// are taken.
EsitoControllo ControlloFileDownload(const QString &percorso, TipoFileDownload tipo, std::uint32_t inizio,
                                     std::uint32_t fine);
DownloadControllato LeggoFileDownload(const QString &percorso, TipoFileDownload tipo, std::uint32_t inizio,
                                      std::uint32_t fine);

// The check of a parameter image from disk before a run erases anything, as it goes out:
// blank lines are skipped (the download skips them too), every other line is sound as
// ControlloFileDownload has it, and the data of the S1 and S2 records, each at its flash
// address (IndirizzoDati: S1 within the page of the parameter area), of whole words, follow
// one another without gap or overlap from inizio, cover the parameter area to its last word
// (0xE1865, the 3123 words every writer writes) and lie within inizio..fine (both included);
// there is no S3 record, and an end record (S7, S8 or S9) comes last. A file cut at a line
// end, with a line lost or doubled, or with its last data records lost, is refused at the
// line where it shows or, stopping short, with where its data end.
EsitoControllo ControlloImmagine(const QString &percorso, std::uint32_t inizio, std::uint32_t fine);

// The same check with the image read once into its records: the verdict and, for an image it
// takes, every record in the order of the file, for the steps after it (the code, the
// identifier, FILEULP.ULP) to read instead of the file, and the image as the transfer sends it
// (the save's write-back).
struct ImmagineControllata
{
    EsitoControllo esito;
    std::vector<RecordDelFile> record;   // empty unless esito is valid
    FileInvio invio;                     // empty unless esito is valid
};
ImmagineControllata LeggoImmagineControllata(const QString &percorso, std::uint32_t inizio, std::uint32_t fine);
// The extent of a parameter image, one rule for every path that takes one (the programming
// runs that send it, the save's write-back, the offline open, the update's parameter backup,
// the records of a parameter file made from an image): its data start at the
// parameter area, reach the area's last word and end within the area that a run sending the
// parameters alone programs.
constexpr std::uint32_t InizioImmagineParametri = 0xE0000;
constexpr std::uint32_t FineImmagineParametri = 0xE3FF0;
// The words of such an image, and so the records of the parameter file made from it.
constexpr int ParoleMinimeImmagine = 3123;
constexpr int ParoleMassimeImmagine = int((FineImmagineParametri - InizioImmagineParametri + 1) / 2);
enum class EstensioneImmagine { Corta, Lunga };
// Nothing when an image of that many words (a parameter file of that many records) is taken;
// otherwise whether it is too short or too long.
std::optional<EstensioneImmagine> ControlloEstensioneImmagine(int parole);
// ControlloImmagine over the extent of a parameter image.
EsitoControllo ControlloImmagineParametri(const QString &percorso);

// The check of a map file before any of it goes to the ECU: the file taken by LeggoMappa
// (848 records, comment lines and blank lines after the last record passed over and counted
// in the line numbers), and the
// map checksum of records 2..848 (ecu::SommaMappa) equal to record 1. A digit changed, a line
// lost or a file cut short is refused with the line or the count where it shows.
struct MappaLetta;
EsitoControllo ControlloMappaIntera(const QString &percorso);
EsitoControllo ControlloMappaIntera(const MappaLetta &mappa);

// True when record 23 agrees with the root the file was chosen under (not 0 under the
// edition's maps folder, 0 under any other root) and the file passes ControlloMappaIntera;
// ChecksumImmagine then holds the sum recomputed over its records (a type record that does
// not agree leaves it as it was). A missing or unreadable file gives false.
bool ControlloFileMappa(const QString &percorso, const QString &radice);
// The same of a map read whole (LeggoMappa): nothing is read.
bool ControlloFileMappa(const MappaLetta &mappa, const QString &radice);

// The refusal in the installer's words, naming the file and the reason: [SEGNALAZIONI]
// "FILE_NON_INVIATO" with the reason TestoMotivo.
QString TestoScarto(const QString &percorso, const EsitoControllo &esito);
// The reason alone: [SEGNALAZIONI] "MOTIVO_INVIO." + the reason's value, with its line, count
// or addresses.
QString TestoMotivo(const EsitoControllo &esito);
// The question before a run sends a software that ends before its area (EsitoControllo::corto):
// [SEGNALAZIONI] "SOFTWARE_CORTO" naming the file, where its data end and where the area ends.
QString DomandaSoftwareCorto(const QString &percorso, const EsitoControllo &esito);
// An address as the texts show it: "0xE1865".
QString IndirizzoMostrato(std::uint32_t indirizzo);

// The refusal in words for the log ("line 12: not hexadecimal").
QString DescrivoEsito(const EsitoControllo &esito);
const char *DescrivoMotivo(MotivoScarto motivo);

} // namespace ecu::images
