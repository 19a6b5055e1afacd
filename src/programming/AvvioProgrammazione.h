#pragma once
// What the programming screen checks when the installer starts the programming of the ECU
// or of its loader, and what it hands over to the run: the files chosen are checked against
// one another, against the part of the archive they come from and against the connected ECU;
// the parameter download file "FILEULP.ULP" and the queue of map writes are prepared; the
// globals of the download are set. Nothing here touches a control: the screen shows the
// refusal and moves the focus as the result says.
//
// Every file the run is to send is checked whole before the first request, so a damaged file
// is refused before the ECU is touched, with [SEGNALAZIONI] "FILE_NON_INVIATO" naming it and
// the reason: the parameter image (its data covering the parameter area to the end record), the
// map file (its 848 records and its own checksum) and the software (its bytes within the
// flash). A software whose bytes end before the flash does is not refused: it may be cut
// short, and the screen asks before the run starts (EsitoAvvio::MisuraSoftware). The
// comment-free copy of the chosen map file is made in a private temporary folder and removed
// once its writes are queued.
#include "ecu/images/ControlloDownload.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace programming {

constexpr int CodiceAvvioProgrammazione = 100;   // 0x27 0x01 of the ECU programming
constexpr int CodiceAvvioCaricatore = 160;       // 0x27 0x01 of the loader programming
constexpr int CodiceMappeProgrammazione = 158;   // the queued map writes
constexpr int TimeOutAvvio = 2000;
constexpr int IntervalloAvvio = 100;
constexpr std::uint32_t FineParametri = 0xE3FF0; // the range of the parameters alone
constexpr int LunghezzaCopiaMappa = 6784;        // 848 records of 8 characters

// The control the refusal gives the focus to.
enum class FuocoAvvio { Nessuno, ListaMappature, ListaOVQ, Albero, Avanzate };

// What is chosen on the screen.
struct SceltaAvvio
{
    bool parametri = false;    // P_Software
    bool mappe = false;        // P_Mappatura
    bool software = false;     // ProgCentralina
    QString NomeOVQ, NomeMappature, NomeOVQSw;
    QString CartellaScelta, RadiceScelta, SottocartellaSoftware;
};

struct EsitoAvvio
{
    QString chiave;            // [SEGNALAZIONI] key of the refusal; "" when every check passed
    QString messaggio;         // the refusal as shown, the markers replaced
    FuocoAvvio fuoco = FuocoAvvio::Nessuno;
    bool abilitoAvanzate = false;
    QString CodiceCentralina;  // the hardware code the software was checked against
    // The software's check over the flash: corto when its bytes end before the flash does, and
    // the run may start only once the installer confirms it (else AnnulloCorsa).
    ecu::images::EsitoControllo MisuraSoftware;

    bool valido() const { return chiave.isEmpty(); }
};

// A refusal text of [SEGNALAZIONI] as the language file writes it, its place markers filled
// with the values, "Fxx" and "Axx" replaced by the edition's extensions.
QString MessaggioAvvio(const QString &chiave, const QStringList &valori = {});

// The checks a to r and the pre-run file checks, in their order, for a choice with at least
// one box checked; on success PercorsoParametri (FILEULP.ULP), PercorsoSoftware, InvioSoftware,
// MappeDaScrivere (the queue in CodaMessaggi under 158), InizioArea and FineArea are set.
// abilito(false) / abilito(true) frame the writing of FILEULP.ULP.
EsitoAvvio ControlloAvvio(const SceltaAvvio &scelta, const std::function<void(bool)> &abilito = {});

// The start of a checked run: TotaleDownload, the counters, and 0x27 0x01 under the code.
void AvvioCorsa(int codice);
// A checked run given up before its start: the files of the download and the queued map
// writes let go.
void AnnulloCorsa();

// The loader programming's file: the pre-run check of CARICATORE\<base>.S19 within the loader
// area. Taken, PercorsoSoftware holds it, the loader range is set and the read flags are
// cleared; its check goes with it, corto when its bytes end before the area does (the run may
// start only once the installer confirms it, else AnnulloCorsa). Refused: none chosen, the
// file gone, or the file and what is wrong with it (a file that cannot be read among them).
enum class RifiutoCaricatore { Nessuno, NessunoScelto, FileMancante, FileScartato };
struct PreparazioneCaricatore
{
    RifiutoCaricatore rifiuto = RifiutoCaricatore::Nessuno;
    QString file;                 // CARICATORE\<base>.S19, "" when none is chosen
    ecu::images::EsitoControllo controllo;     // the check of the file: why it is refused, or its measure

    bool valido() const { return rifiuto == RifiutoCaricatore::Nessuno; }
};
PreparazioneCaricatore PreparoCaricatore(const QString &base);
// A refusal in the installer's words: "SEGNALAZIONE_40", "SEGNALAZIONE_41" naming the file (both
// in capitals, the file's name as it is), or the file and its reason (TestoScarto).
QString TestoRifiutoCaricatore(const PreparazioneCaricatore &preparazione);

} // namespace programming
