#pragma once
// Globals of a programming run that the download handlers read and the programming screens
// fill before the first RequestDownload: the files of the run, the software update's files,
// each with what its check read of it (the transfer sends that, never the file from disk), and
// the download file open between the answer that opens it and the one that finds its end.
// The flash range and the progress counters of the run (InizioArea, FineArea,
// ContatoreAvanzamento, TotaleDownload, TotaleTrasferimento) live in statoLettura(), beside
// the block reads that share them.
//
// One struct reached through one accessor; the start-up resets it (AzzeroStatoProgrammazione
// is registered among the start-up initialisations by the programming group), tests reset it
// between cases.
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/images/RecordS19.h"
#include "kline/Identificazione.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ecu {

// An ECU as the marks of an erase know it: the hardware code, serial number and code it
// answered the identification with, or nothing for an ECU whose identity was not received.
// Every ECU without an identity is the one unknown ECU.
using IdentitaEcu = std::optional<kline::IdentitaMemorizzata>;

// The areas (AreaFlash bits) of one ECU that are not whole.
struct MarcaEcu
{
    IdentitaEcu ecu;
    std::uint8_t aree = 0;
};

// The files a run sends, each through its own RequestDownload.
enum class FileDellaCorsa { Parametri, Software, Caricatore12, Caricatore14, FileULP, SoftwareStandard };

// The download file being sent: which of the run's files, the next of its lines, and whether a
// handler failure has closed it.
struct FileInInvio
{
    FileDellaCorsa file = FileDellaCorsa::Parametri;
    std::size_t prossima = 0;
    bool chiuso = false;
};

struct StatoProgrammazione
{
    // The open download file, one at most; none when none ("-1"). A handler failure closes
    // the file but keeps it here (still marked open) until the time-out path lets it go.
    std::optional<FileInInvio> FileProgrammazione;

    // The parameter S-record file of the run (an image file, or FILEULP.ULP) and the
    // software or loader file sent after it ("" when the run sends no software).
    QString PercorsoParametri;
    QString PercorsoSoftware;
    bool InvioSoftware = false;          // the run includes a software file (status texts)

    // The software update's download files: the loader of level 12, the loader of the
    // highest level from 14, the ECU's standard software and its identifier.
    QString PercorsoCaricatore12;
    QString PercorsoCaricatore14;
    QString PercorsoSoftwareStandard;
    QString SoftwareULP;

    // What the check of each file read, as the transfer sends it (Dati): the parameter file,
    // the software or loader, the update's loaders, its FILEULP.ULP (made at the calibration
    // stage from the parameter backup) and its standard software. Set by the check that takes
    // the file; empty when no check took one.
    images::FileInvio DatiParametri;
    images::FileInvio DatiSoftware;
    images::FileInvio DatiCaricatore12;
    images::FileInvio DatiCaricatore14;
    images::FileInvio DatiFileULP;
    images::FileInvio DatiSoftwareStandard;
    images::FileInvio &Dati(FileDellaCorsa file);
    // The software update's parameter backup as the last check of its backups read it
    // (programming::ControlloBackup): FILEULP.ULP is made from its records. Its records are
    // empty when the backup was not there or not whole (esito says which).
    images::ImmagineControllata BackupParametri;
    // Its map backup as the same check read it: the map restore queues it. Not read
    // (letta() false) when the backup was not there or not whole.
    images::MappaLetta BackupMappe;

    // A map image queued in the write queue before the run started: sent after the block
    // clearing (the part A and B writes of PreparoInvioMappa).
    bool MappeDaScrivere = false;
    // The address of the clearing write in flight (LID 0xB7 space, 0x0E80..0x0ED8).
    std::int32_t IndirizzoAzzeramento = 0;

    // The areas of the flash (AreaFlash bits) a run's erase may have emptied and no run has
    // written back since, kept per ECU: marked when the erase is sent, taken off again when
    // the ECU refuses that erase (nothing was erased), and cleared area by area by the check
    // of a transfer over them. An erase left unanswered keeps its areas: the ECU may have
    // erased. One entry per ECU with areas marked, in the order they were first marked;
    // changed only through the functions below.
    std::vector<MarcaEcu> MarcheEcu;
    // The areas marked in any ECU of the session.
    std::uint8_t AreeNonIntegre = 0;
    // The erase in flight: its request code, the ECU it was sent to and the areas it marked
    // that were whole before it (what its refusal takes off); code -1 when none is.
    int CodiceCancellazione = -1;
    std::uint8_t AreeCancellazione = 0;
    IdentitaEcu EcuCancellazione;
    // Some ECU met in this session holds no whole calibration: some area of it is erased and
    // not written back, whichever way a run was left meanwhile. Every way out of a run reads
    // it and tells the installer; the main window's status line follows it.
    bool EcuNonIntegra = false;

    bool FileAperto() const { return FileProgrammazione.has_value(); }
    // The parameter and software files of the run let go: their paths and what their checks
    // read, so no value outlives the choice it was read for.
    void LascioFileCorsa();
    void reset();
};

StatoProgrammazione &statoProgrammazione();

// Closes the download file when one is marked open and lets it go (FileProgrammazione -1):
// what the time-out path of every programming band does.
void ChiudoFileProgrammazione();

// The areas of the flash as the runs erase and write them: the parameters, the loader and the
// software after it.
enum class AreaFlash : std::uint8_t { Parametri = 1, Caricatore = 2, Software = 4 };
// The areas a range of the flash (first and last address) reaches into, as AreaFlash bits.
std::uint8_t AreeDi(std::uint32_t inizio, std::uint32_t fine);

// The ECU's calibration as the runs leave it, kept per ECU (the one check of kline's
// AltraCentralina tells two ECUs apart). The ECU a mark belongs to is the one connected when
// the erase is sent or the transfer checked. The unknown ECU keeps its own marks: a write
// into it takes nothing off a known ECU's mark, nor a write into a known ECU off its own;
// the check of a transfer while no identity is received takes them off, since every
// connection identifies the ECU and such a check belongs to the run that erased it. The
// observer is told of every change of which ECUs hold no whole calibration (EcuNonIntegra
// with it), a reset included.
// The ECU connected as the marks know it: its identity once received, the unknown ECU before.
IdentitaEcu EcuCollegata();
// The areas of that ECU that are not whole (0: its calibration is whole as far as this
// session knows).
std::uint8_t AreeNonIntegreDi(const IdentitaEcu &ecu);
// An erase of the range sent under codice to the ECU connected: its areas are not whole from
// now on.
void SegnoCancellazione(std::uint32_t inizio, std::uint32_t fine, int codice);
// The ECU refused the erase sent under codice: the areas that erase marked in the ECU it was
// sent to are whole again.
void CancellazioneRifiutata(int codice);
// The ECU connected checked what a transfer wrote over the range: its areas are whole again.
void SegnoAreaScritta(std::uint32_t inizio, std::uint32_t fine);
// The one observer of that state (the main window's status line); an empty function lets it go.
void OsservoEcuNonIntegra(std::function<void()> osservatore);
// The words of that state, for every way out of a run and for the status line: the ECU
// connected (while no identity is received, the one identified last) as [SEGNALAZIONI]
// "SEGNALAZIONE_86", every other ECU marked named by its serial number with "SEGNALAZIONE_87"
// ("-" for one without); empty while every ECU is whole.
QString TestoEcuNonIntegra();
// Every way out of a run (the save screen's, the programming and update screens', the switch
// to offline, the program's end) tells it with this box while the state is set; nothing
// otherwise.
void AvvisoEcuNonIntegra();

} // namespace ecu
