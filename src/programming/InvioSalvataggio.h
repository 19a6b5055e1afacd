#pragma once
// The write-back of a set the save screen has filed: the run under the request codes 600 to
// 699 that writes the set back into the connected ECU (security access, tester identity,
// programming date, the clearing of the map memory, the queued map writes, the erase, the
// download of the parameter image, its check and the ECU's reset), and the refusal that
// resets the ECU without writing anything. The answer handlers of the programming group
// carry the run from one request to the next; this run starts it, meets its lost and refused
// answers and its reconnections, and decides what is sent next, when it stops and how it
// ends.
//
// The screen that starts the run watches it: every step it takes is told as an AvvisoInvio,
// at the moment it is taken, and the screen shows it in words and asks the questions. The run
// reads the screen only through UscitaInvio, at its end.
#include "ecu/programming/StatoProgrammazione.h"
#include "files/SalvataggioOnline.h"
#include "kline/Identificazione.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace programming {

// The request codes of the run: the band its lost and refused answers come back under.
constexpr int PrimoCodiceSalvataggio = 600;
constexpr int UltimoCodiceSalvataggio = 699;

// The phases of the write-back, from the choice of the set to the end.
enum class FaseInvio { Scelta, Attesa, Corsa, Rifiuto, Fine };

// A step of the run as its screen is told of it.
struct AvvisoInvio
{
    enum class Tipo {
        MotoreAcceso,       // the ECU does not allow the run yet (model 93, engine state 2 or more): the wait goes on
        Partenza,           // the ECU allows it: the wait is over, the run's way out shown, both lines emptied
        ChiaveMancante,     // no security-access key: nothing sent, the choice back
        SetScartato,        // a member of the set is not whole (scarto): nothing sent, the choice back
        MappaRifiutata,     // the map member cannot be queued: nothing sent, the choice back
        Accesso,            // the security access handed to the link: the run goes
        Ripartenza,         // the link back at the access: the run starts over, shown again
        AltraCentralina,    // another ECU answered at the reconnection (altra): nothing written into it, the choice back
        RispostaPersa,      // an answer of the band was lost: the run's line and bar emptied
        Riconnessione,      // the lost answer was the reconnection after the reset: the end follows
        CorsaInterrotta,    // the lost answer stopped the run (mappe: at the map writes): the choice back
        AccessoNegato,      // the ECU refused the security access each time: the choice back whole
        Rifiutata,          // the ECU refused a request (passo, motivo): the choice back, the ECU reset
        RifiutoAvviato,     // the refusal's request handed to the link
        RifiutoRipetuto,    // the refusal's request lost (or refused: negativa) once more: it goes again
        RifiutoAbbandonato, // the refusal's request gone out as often as it may (motivo): the choice back
        Ricollegato,        // a reconnection outside the run: the archive may have changed
        FineOffline,        // the end with the switch to offline (menu code 90)
        FineGuidata,        // the end inside the guided installation
        Fine,               // the end back to the menu group gruppo; rifiutato: after a refusal
    };
    Tipo tipo = Tipo::Partenza;
    std::optional<files::ScartoInvio> scarto;   // SetScartato: the member refused and why
    // AltraCentralina: how the ECU that answered differs from the one the run began with, and
    // whether that one (not the ECU that answered) holds no whole calibration (an erase of an
    // earlier run not written back).
    std::optional<kline::CentralinaDiversa> altra;
    bool nonIntegra = false;
    // SetScartato, MappaRifiutata: met as the run started over after a reconnection.
    bool ripresa = false;
    bool mappe = false;      // CorsaInterrotta: the lost answer was a map write's
    bool negativa = false;   // RifiutoRipetuto: the ECU refused the request (not lost)
    bool rifiutato = false;  // Fine: the end of a refusal, not of a save
    int passo = 0;           // Rifiutata: the step of the run ([SALVAORB] "PASSO." + the number)
    int gruppo = 0;          // Fine: the main-menu group the end opens
    QString motivo;          // Rifiutata, RifiutoAbbandonato: the link's reason
};

// Where the screen leaves to once the run has ended: its menu code (90 the switch to offline),
// the tuning option that follows (trimmed, "" for none) and whether it was opened by the
// guided installation.
struct UscitaInvio
{
    int codiceMenu = 0;
    QString opzione;
    bool guidata = false;
};

// The sets a save would file and write back as if the working files held what the ECU holds of
// them, while they may not (shell::StatoShell::InsiemiIncerti), by their names: those whose ECU
// values are not known (a write given up without an answer, not read back) and those whose
// change the ECU took and the working files could not keep. Before the save screen files or
// sends anything it names them and asks, No by default; Yes files and writes the working
// files' values knowingly, and a write-back that ends puts them into the ECU (the list then
// empty).
struct IncertiSalvataggio
{
    QStringList ignoti;
    QStringList nonTenuti;
    bool vuoto() const { return ignoti.isEmpty() && nonTenuti.isEmpty(); }
};
IncertiSalvataggio IncertiDaConfermare();

// The step of the run a request code belongs to, as the installer knows it (0 the security
// access ... 9 the check, 10 the ECU's restart).
int PassoInvio(int codice);

class InvioSalvataggio
{
public:
    InvioSalvataggio(std::function<void(const AvvisoInvio &)> avviso, std::function<UscitaInvio()> uscita);

    FaseInvio FaseCorrente() const { return fase_; }
    // From the date's confirmation on (the clearing writes change the ECU) the run may not be
    // left until it ends.
    bool UscitaBloccata() const;
    // Whether the ECU lets the installer refuse the save (model 93: the engine state below 2).
    bool RifiutoConsentito() const;

    // The set filed at files::stato().PercorsoFileSalvato (mappaSalvata: with its map member)
    // waits for the ECU.
    void SeInvio(bool mappaSalvata);
    // The screen's start tick while the run waits: nothing while the link is down, the wait
    // told while the ECU does not allow it, otherwise the start.
    void AvvioInvio();
    // The band's lost answer, negative answer and the link back (any code while the screen
    // is in front).
    void TimeOutInvio(int codice);
    void RinunciaInvio(int codice);
    void RipresaInvio(int codice);
    // The refusal: the ECU reset without anything written (0x11 0x01 on model 93, 0x3B 0xCE
    // 0x00 elsewhere), the end once the link is back.
    void Rifiuto();
    // The run left by the installer before its writes: the choice again, the write queue
    // dropped, the keep-alive alone.
    void Interrompo();
    // The request list off, the keep-alive alone in the periodic list.
    void SoloMantenimento();

private:
    // The refusal's request lost or refused once more: true when it has gone out as often as
    // it may, the refusal then given up with the reason (the choice back).
    bool FineRifiuto(const QString &motivo);
    // The end once the link is back after the reset (code 626), by the menu code.
    void FineInvio();
    void Avviso(AvvisoInvio::Tipo tipo);
    void Avviso(const AvvisoInvio &avviso);

    std::function<void(const AvvisoInvio &)> avviso_;
    std::function<UscitaInvio()> uscita_;
    FaseInvio fase_ = FaseInvio::Scelta;
    bool mappaSalvata_ = false;
    // The ECU the run writes into, as the marks of an erase know it.
    ecu::IdentitaEcu ecuCorsa_;
    int inviiRifiuto_ = 0;   // the refusal's request lost or refused so far
};

// Registers the run's link steps: the lost answers of the band, the reconnections while the
// save screen is in front and the band's negative answers go to the run corsa gives (none
// when it gives nullptr).
void RegistroInvioSalvataggio(std::function<InvioSalvataggio *()> corsa);

} // namespace programming
