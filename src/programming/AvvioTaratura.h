#pragma once
// The factory start calibration the guided installation writes into the ECU before anything
// is calibrated: where the start files of a fuel, an ECU and a software lie, the software
// offered for the ECU by the products file, and the checks, in their fixed order, that turn
// the installer's choice into the files and the range of the programming run.
//
// Names that come from outside the program stay under their folder: the products section
// (from the ECU's hardware code) names a folder only when it is letters, digits, "-" and
// "_", and a products-file value names a file only as a plain file name.
//
// Nothing here shows a message: a refusal comes back as its language section and key, with
// the text the screen shows.
#include "ecu/images/ControlloDownload.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace programming {

// The kind of installation chosen: the fuel options LPG, METANO (CNG) and LIQUID, or the
// direct injection of the TKR models.
enum class Carburante { Nessuno, GPL, Metano, Liquid, IniezioneDiretta };

constexpr auto CartellaStartMaps = "START_MAPS";
constexpr auto NomeFileAvvio = "START";
// Bytes of a map image without comment lines whose writes go to the ECU: 848 records of 8.
constexpr qint64 LunghezzaMappaAvvio = 6784;
// Loader levels: from 6 the start calibration may be sent, from 14 without the warning.
constexpr int LivelloCaricatoreAvvio = 6;
constexpr int LivelloCaricatorePieno = 14;
// The engine state (status word 0) above which nothing is programmed.
constexpr int StatoMotoreMassimo = 1;
// The request code of the queued map writes and the ranges of the run.
constexpr int CodiceMappeAvvio = 848;
constexpr std::uint32_t InizioAreaAvvio = 0xE0000;
constexpr std::uint32_t FineAreaSoloParametri = 0xE3FF0;
constexpr std::uint32_t FineAreaConSoftware = 0xFBFF0;

// The products section of an ECU: the first 8 characters of its hardware code, trimmed; the
// blank-ECU section for a never-programmed ECU.
QString SezioneProdottoDa(const QString &codiceHardware);
// Whether a section may name a folder: letters, digits, "-" and "_" only, not empty.
bool SezioneValida(const QString &sezione);

// The loader level of the start calibration's checks: the number at the start of characters
// 8 to 11 of the loader identifier (leading blanks skipped), 0 when there is none.
int LivelloCaricatoreAvvioDa(const QString &versioneCaricatore);

// The products file (full path) and the software subfolder ("LIQUID\" or "") of a fuel.
QString FileProdottiDi(Carburante carburante);
QString SottocartellaSoftwareDi(Carburante carburante);
// The folder of the start calibration (full path, ending in the separator):
// START_MAPS\<LPG|CNG|LIQUID>\<section>\<key>\; LPG also for the direct injection.
QString CartellaAvvio(Carburante carburante, const QString &sezione, const QString &chiave);

// One software the products file offers: the file name and its products-file key.
struct VoceSoftware
{
    QString file;
    QString chiave;
};
// "VERSIONE_1", "VERSIONE_2"... of the section, in order, up to the first missing or empty.
std::vector<VoceSoftware> ElencoSW(const QString &fileProdotti, const QString &sezione);
// "STANDARD" of the section ("" when missing).
QString SoftwareStandardDi(const QString &fileProdotti, const QString &sezione);
// The full path of a software file of the fuel's subfolder, "" when the name is not a plain
// file name.
QString PercorsoSoftwareAvvio(Carburante carburante, const QString &nome);

// What the installer chose and what the ECU told.
struct SceltaTunnel
{
    Carburante carburante = Carburante::Nessuno;
    int livelloCaricatore = 0;
    QString sezione;            // SezioneProdotto
    QString software;           // SoftwareScelto
    QString chiave;             // ChiaveSoftware
    int statoMotore = 0;        // status word 0
    QString softwareEcu;        // the software the ECU runs now
};

// The run the checks prepared.
struct CorsaTunnel
{
    QString percorsoParametri;   // FILEULP.ULP
    QString percorsoSoftware;    // "" when the ECU already runs the target software
    bool invioSoftware = false;
    std::uint32_t inizio = InizioAreaAvvio;
    std::uint32_t fine = FineAreaSoloParametri;
    bool mappeDaScrivere = false;   // the start map's writes are in the write queue
    qint64 totaleDownload = 0;
    QString softwareDestinazione;
    // The software's check over its area: corto when its bytes end before the area does, and
    // the run starts only once the installer confirms it.
    ecu::images::EsitoControllo misuraSoftware;
    // What the run sends: FILEULP.ULP as it was written and checked, the software as its check
    // read it (empty when it does not go).
    ecu::images::FileInvio datiParametri;
    ecu::images::FileInvio datiSoftware;
};

struct EsitoTunnel
{
    QString sezione;             // language section and key of the refusal, "" when none
    QString chiave;
    QString testo;               // the text shown
    std::optional<CorsaTunnel> corsa;
    bool accettato() const { return corsa.has_value(); }
};

// The checks of the start, in their order; the first that fails ends them. Every file of the
// run is checked whole before anything is sent: the start image (its data covering the
// parameter area from 0xE0000 to its end record), the start map (848 sound records, its own
// checksum right) and the software when it goes (its bytes within its area); a damaged one is
// refused with [SEGNALAZIONI] "FILE_NON_INVIATO" naming the file and the reason. A software
// whose bytes end before its area is taken with misuraSoftware.corto: the screen asks. Along
// the way the start map's comment-free copy (in a private temporary) fills the write queue, and
// FILEULP.ULP is built in the software folder and must pass the download-file check.
EsitoTunnel ControlloTunnel(const SceltaTunnel &scelta);

} // namespace programming
