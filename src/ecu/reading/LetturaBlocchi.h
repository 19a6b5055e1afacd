#pragma once
// Block reads of the ECU image into the working files: the parameter area (LID 0xF0, 50 words
// a request) into the parameter file, the map area (LID 0xB7, 16 bytes a request) and the 48
// map rows (LID 0xBC) into the map file. Five operations run the same reads under their own
// request codes: the reading screen (240/241), the map read-back after the installation
// start (847/848), the image upload (900/901), the backup before a software update
// (1000/1010) and the software update's read-back at its end (1110/1111), which its screen
// compares with the backup before the backup folder goes. While a read runs, sending stays held and each arm asks the next block itself;
// the request code stays the operation's code from the first answer to the last.
//
// An answer is appended only when it carries exactly what was asked (the words of the
// request, 16 bytes, the row asked with 32 data bytes); any other answer takes the handlers'
// failure path (the link rebuilds and the read starts over), so a file never holds a shifted
// record. The next block or row follows from the request we sent.
#include "ecu/Richieste.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace ecu {

namespace CodiceLettura {
constexpr int OrbParametri = 240;
constexpr int OrbMappe = 241;
constexpr int BandaOrbFine = 249;          // 240..249: a failure closes the reading screen
constexpr int TunnelParametri = 847;
constexpr int TunnelMappe = 848;
constexpr int UploadParametri = 900;
constexpr int UploadMappe = 901;
constexpr int BackupParametri = 1000;
constexpr int BackupMappe = 1010;
constexpr int AccessoAggiornamento = 1020;
constexpr int VerificaParametri = 1110;
constexpr int VerificaMappe = 1111;
} // namespace CodiceLettura

constexpr std::uint8_t LidMemoriaParametri = 0xF0;
constexpr std::uint8_t LidMemoriaMappe = 0xB7;
constexpr std::uint8_t LidMappe = 0xBC;
constexpr int ParoleBloccoParametri = 50;
constexpr int PassoParametri = 100;        // bytes
constexpr int PassoMappe = 16;             // bytes
constexpr int BlocchiParametri = 63;
constexpr int PassiMappe = 57;             // 10 map blocks and 47 of the 48 rows
constexpr int TimeOutBlocco = 2000;        // ms
constexpr int IntervalloAvvio = 100;       // ms, the send interval a start sets (see AvvioAppena)

// The operation a request code belongs to.
enum class Operazione { Nessuna, LeggoOrb, InizioTunnel, UpLoad, ProgUPG };
Operazione OperazioneDi(int codice);

// Globals of the running read and of the software update it may be part of.
struct StatoLettura
{
    std::int32_t InizioArea = 0;
    std::int32_t FineArea = 0;
    std::int32_t IndirizzoCorrente = 0;
    int BloccoMappa = -1;                  // row last asked: block 0x10/0x20/0x30, row 0..15
    int RigaMappa = -1;
    int ValoreBarra = 0;                   // progress of the operation's bar
    int MassimoBarra = 0;
    std::int32_t ContatoreAvanzamento = 0;
    std::int32_t TotaleDownload = 0;
    std::int32_t TotaleTrasferimento = 0;
    bool BackupParametriFallito = false;   // the update's backups ended in a time-out
    bool BackupMappeFallito = false;
    bool RileggoBackupMappe = false;       // the installer chose the ECU over a kept map backup
    QString MatricolaAggiornata;           // names the backup folder of the update
    QString NumeroIdent38;                 // identity copies the update keeps for its run
    QString NumeroIdent48;
    QString SoftwareAggiornamento;         // the ECU's software identifier at the update's start
    QString MatricolaIdentificata;         // serial number of the identification

    void reset() { *this = StatoLettura(); }
};
StatoLettura &statoLettura();

// What the reads need of the link besides ServiziRichieste. The link's own implementation is
// used unless a test installs another (ecu/Prove.h).
class CanaleBlocchi
{
public:
    virtual ~CanaleBlocchi() = default;
    // Framed, traced and written at once; TimeOutReq enabled with its interval as it is.
    // Throws when the payload cannot be framed.
    virtual void Invio(const QByteArray &payload) = 0;
    // The write queue holds the request alone (entry 0, the entry after it ends the list) and
    // it becomes the pending request, sent by the send timer after intervalloMs.
    virtual void AvvioDifferito(const QByteArray &payload, int codice, int timeOutMs, int intervalloMs) = 0;
    // As AvvioDifferito, the request sent at once when the line is free (else as soon as the
    // request in flight is answered and the pause is over) rather than after the interval,
    // which the timer keeps.
    virtual void AvvioAppena(const QByteArray &payload, int codice, int timeOutMs, int intervalloMs)
    {
        AvvioDifferito(payload, codice, timeOutMs, intervalloMs);
    }
    // The list stopped: position -1 and its entry 0's code -1.
    virtual void FermoLista(Lista lista) = 0;
    // Request code and time-out of entry 0 of the write queue.
    virtual int CodiceCoda0() const = 0;
    virtual int TimeOutCoda0() const = 0;
    virtual void ImpostoIntervalloTimeOut(int ms) = 0;
};
CanaleBlocchi &canaleBlocchi();

// The screen showing an operation: each screen registers itself while it is loaded. Without
// one, the stand-in below keeps the reads going (the reading screen's map read starts by
// itself) and ends them without a display.
class VideataLettura
{
public:
    virtual ~VideataLettura() = default;
    virtual void Avanzamento(int /*valore*/, int /*massimo*/) {}
    // Status text of the screen (Segnalazione or Segnalazione1).
    virtual void Messaggio(const QString & /*testo*/) {}
    // The software update's read given up: a screen that words the failure its own way does
    // so here; the others show testo, the plain failure, as a Messaggio.
    virtual void AggiornamentoFallito(const QString &testo) { Messaggio(testo); }
    // The progress bar disabled and hidden (software update).
    virtual void NascondoBarra() {}
    virtual void Abilito() {}
    // End of the parameter area (reading screen: reloaded for the map area).
    virtual void FineParametri();
    // End of the whole read, after the checksum (reading screen: the chosen screen opens;
    // installation start: the next guided step; upload: its filing timer starts; software
    // update: its backup ends, or its read-back is compared with the backup).
    virtual void FineMappe(int codice);
    // The software update's backup stopped: the parameter area read back blank (erased), so
    // there is no calibration to save; no backup was written or touched.
    virtual void BackupVuoto() {}
};
void ImpostoVideataLettura(Operazione operazione, VideataLettura *videata);
VideataLettura &videataLettura(Operazione operazione);

// How the end of the reading screen's read opens the screen chosen in the menu (tuning
// group: the online screen of OpzioneScelta; diagnostics: the fault-memory screen). The menu
// plugs it in; without it the stand-in only writes a log line.
void ImpostoAperturaScelta(std::function<void(int gruppo, int opzione)> apertura);
void AproVideataScelta();

// The conversion of the backed-up parameter file into the software-update image (0 success).
// Without it the backup ends with its failure message.
void ImpostoConversioneImmagine(std::function<int(const QString &parametri, const QString &base)> conversione);

// The first requests.
QByteArray RichiestaParametri(std::uint32_t indirizzo, int parole);
QByteArray RichiestaBloccoMappe(std::uint32_t indirizzo);
QByteArray RichiestaRigaMappa(int sottoIdentificatore);

// Starters. A parameter-area read: the target file deleted, the area set, the first request
// 0x21 0xF0 00 00 0E 32 written at once under the code. A map-area read: the map file deleted,
// ChecksumImmagine 0, InizioArea 0x960 and 0x21 0xB7 60 09 10 written under the code.
void AvvioLetturaParametri(int codice);
void AvvioLetturaMappe(int codice);

// The image upload's parameter-area read as its screen shows it: the bar at 0 of 63 and the
// status text [UpLoad] "SEGNALAZIONE1.5" with the image extension.
void MostroLetturaParametriUpLoad();
// The image upload's start without a command write before it (model 93): the working
// parameter file deleted, the area set, the bar and text shown, and the first request
// 0x21 0xF0 00 00 0E 32 under 900 handed to the send timer (100 ms) as entry 0 of the write
// queue.
void AvvioDifferitoUpLoad();

// The load of the reading screen for ModoLettura 1 (parameter area) or 2 (map area): flags,
// target file deleted, bar range, first request handed to the send timer, which sends it as
// soon as the line allows (AvvioAppena): the screen comes up while it is on the wire. Returns
// the language key of its status text ("" for any other mode: nothing starts).
QString CaricoLetturaOrb(int modoLettura);

// The software-update backup (ProgUPG's condition timer): the two backup files deleted, then
// the parameter area under 1000. A read whose every word is 0xFFFF (erased flash) is no
// calibration: it stops the update before any backup file is touched (BackupVuoto).
void AvvioBackupAggiornamento();
// Whether every record of a parameter file read from the ECU is the word 0xFFFF: the area is
// erased. False for a file that cannot be read, holds no record, or holds a line the one
// reader of the record files refuses as a parameter file read line by line (a blank line
// where a record was lost, a line holding no number).
bool ParametriCancellati(const QString &fileParametri);

// The software update's read-back after its last reset: the parameter area under 1110 into
// TEMP's parameter file, then, when a map backup of the run is in its folder, the map area
// under 1111 into TEMP's map file; both read as the backup was (no field cleared), and the
// end told to the screen with FineMappe(1110) or FineMappe(1111).
void AvvioVerificaAggiornamento();

// The target files of an operation's reads.
QString FileParametriDi(int codice);
QString FileMappeDi(int codice);

// The backup folder of the software update, "\TEMP\<serial>\" under the program folder, and
// the base of its files; empty when the serial is not a plain name (letters, digits, "_",
// "-" after trimming).
bool MatricolaValida(const QString &matricola);
QString BaseBackup(const QString &matricola);

// The arms F0, B7 and BC of the parameter-set interpreter (added to BracciLettura()).
void RegistroBracciBlocchi();

// A failure of the link while a reading screen is open (late or negative answer in 240..249,
// link dropped): the screen enabled, the write queue stopped, the screen closed, and a notice
// that the read was interrupted and why. DatiLetti and MappeLette keep their values (the
// reading screen's load has cleared them), so the next choice reads both areas again.
void InterrompoLetturaOrb(const QString &motivo);
// The reading screen's close, as the failure path asks for it (set by the screen).
void ImpostoChiusuraLeggoOrb(std::function<void()> chiusura);

// Everything the program needs but the reading screen: the arms, the link's channel, the band
// of negative answers and the close on a dropped link. The screen registers itself
// (RegistroLeggoOrb).
void PreparoLettura();

} // namespace ecu
