#pragma once
// The writes of the self-adaptivity maps (service 0x3B, local identifier 0xBC), the enable
// boxes of both screens, the undo of the last change and the confirmations of the writes.
//
// The writes (ecu/adaptivity/MappeArricchim.h) go through the write queue CodaMessaggi.
// Every cell goes out as its word unless the installer changed it (Arricchimento.h). While a
// procedure fills the queue the answer time-out is held off and then given back its state.
#include "screens/adaptivity/VistaArricchim.h"

#include "ecu/Parametri.h"
#include "ecu/adaptivity/MappeArricchim.h"
#include "kline/Richieste.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace screens {

using ecu::CodiceRiga;
using ecu::LidMappe;
using ecu::PayloadAbilitazione;
using ecu::PayloadRiga;
using ecu::SottoIdAbilitazione;
using ecu::SottoIdRiga;
namespace CodiceArricchim = ecu::CodiceArricchim;

// The enable byte of the two enable records as they now are.
std::uint8_t ByteAbilitazioneCorrente();

// Fills CodaMessaggi from a position on, with the answer time-out held off from its start to
// Avvio or Svuoto (or its end), then given back its state.
class CodaArricchim
{
public:
    explicit CodaArricchim(int inizio);
    ~CodaArricchim();
    CodaArricchim(const CodaArricchim &) = delete;
    CodaArricchim &operator=(const CodaArricchim &) = delete;

    // The write at the current position, which then advances; past the queue's last entry
    // throws std::out_of_range.
    void Accodo(const QByteArray &payload, int codice);
    int Posizione() const { return posizione_; }
    int Scritture() const { return posizione_ - inizio_; }
    // The end mark at the current position.
    void Termino();
    // The time-out state back, position 0 and entry 0 handed to the link (100 ms).
    void Avvio();
    // The queue cleared (position -1, entry 0's code -1), the time-out state back.
    void Svuoto();

private:
    void Restituisco();
    int inizio_;
    int posizione_;
    std::optional<kline::SospendoTimeOut> timeOut_;
};

// The answer time-out switch of the write queue's services (serviziCoda), for
// kline::SospendoTimeOut: what an online edit holds off while it rewrites the grids.
kline::InterruttoreTimeOut &timeOutCoda();

// A grid row back to the words the ECU holds (cells without a known word kept).
void RigaDaEcu(VistaArricchim &vista, MappaArricchim mappa, int riga);
// The installer told that a change did not reach the ECU ([Arricchim] "NONSCRITTO").
void AvvisoNonScritto();

// MandoMappe with CosaMando 0 (the only value its callers pass): the 16 enrichment rows (codM),
// the 16 petrol rows (codM + 1), the 16 state rows (codM + 2) of the grids and the enable byte
// (codM + 3) from position inizio, the queue ended; started when devoMandare, also with the
// link down (the send timer connects first). The callers pass (0, 0, true, 206).
void MandoMappe(VistaArricchim &vista, int inizio, int cosaMando, bool devoMandare, int codM);

// MandoRigheModificate: the rows of the tab in front that the last change touched. Enrichment:
// the rows whose words differ from those the ECU holds. Petrol with a direction: the edited
// cell (RigaGriglia, ColonnaGriglia) into MappaBenzina, the propagation over the grid, the
// edited row and the rows the propagation changed in visit order. With the link down nothing
// is sent: the touched rows go back to the ECU's words and the second status line says so
// ([Arricchim] "NONSCRITTO"). Then DirezioneModifica 0, no edit cell, TabMappe enabled.
void MandoRigheModificate(VistaArricchim &vista);

// The petrol propagation after an accepted petrol change, on both screens: the petrol undo
// copy := MappaBenzina; on the petrol tab, with a direction and an edit cell, the edited cell
// into MappaBenzina, the propagation over the grid (PropagoModifica), each cell it changed
// into the grid and MappaBenzina. The rows to write: the edited one, then each changed one
// in visit order (none off the petrol tab).
std::vector<int> PropagoBenzina(VistaArricchim &vista);
// PropagoModificaBenz (offline): PropagoBenzina, then no direction, no edit cell and TabMappe
// enabled.
void PropagoModificaBenz(VistaArricchim &vista);

// The undo procedures: one undo plane back into its grid (and for petrol into MappaBenzina)
// and its 16 rows queued; the enables back to their previous values with the boxes, tabs and
// grids following them, and the enable byte queued.
void Modifico_MappaArr(VistaArricchim &vista, CodaArricchim &coda);
void Modifico_MappaBenz(VistaArricchim &vista, CodaArricchim &coda);
void Modifico_MappaStato(VistaArricchim &vista, CodaArricchim &coda);
void Modifico_AbilTab_MB(VistaArricchim &vista, CodaArricchim &coda);

// What switching the self-adaptivity and loading predefined maps need of the installation:
// SegnaleGiri 1 and the throttle sensor fitted (bit 0 of AbilSensori); the refusal
// [SEGNALAZIONI] "SEGNALAZIONE_71" ("TITOLO_1", OK).
bool SensoriPerAbilitazione();
void AvvisoSensoriMancanti();

// Clicks on the enable boxes, online and offline (ModoOffline): ignored while the box is
// disabled or shows its record's value; refused with [SEGNALAZIONI] "SEGNALAZIONE_71" (also
// when switching off) unless SegnaleGiri is 1 and the throttle sensor is fitted (bit 0 of
// AbilSensori), the box back as it was. Online with the link down the box goes back too,
// with the "NONSCRITTO" notice; otherwise the enable byte is written at once.
void ClickAbilTab(VistaArricchim &vista);
void ClickAbilMB(VistaArricchim &vista);
// Enter on AbilTab moves the focus on as a Tab would: true when the key is Enter (13).
bool InvioComeTab(int tasto);

// The undo of the last change (online; offline it does nothing): predefined maps, else an
// enable change, else the map of the last cell change; its queue started even with the link
// down.
void ClickAnnullaUltima(VistaArricchim &vista);

// The tooltip of the state grid: KPW "MAPPASTATO.TOOLTIPTEXT"; otherwise "...TEXT2" when the
// probe flag is 0 and bit 0 of the probe configuration is set, else "...TEXT1"; in the
// section named after the screen.
QString LeggoTestoStatoMappa(int sonda, double configSonda, const QString &videata);
QString LeggoTestoStatoMappa(const ecu::Parametri &p, const QString &videata);

// The confirmation arm of 0x7B 0xBC for the codes 206 to 209: the words confirmed are those
// the ECU now holds; the next write of the queue; at its end the undo and last-written planes
// brought forward (row queues), the undo button, the screen given back, and after 209 the
// screen closed when ChiusuraDopoInvio is set (through the screen's Chiudo). Registered with
// ecu::BracciScrittura() (at start; tests again after ecu::AzzeroBracci()).
void RegistroBracciArricchim();

} // namespace screens
