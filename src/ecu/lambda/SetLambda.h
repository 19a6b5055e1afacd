#pragma once
// The lambda-probe settings and the lambda-signal deformation maps as the ECU carries them.
//
// Probe settings, LID 0xBA, one message a probe p (0 or 1): read 0x21 0xBA p; the answer
// (0x61) and the write (0x3B) carry the same 15 bytes, positions from 1 at the service byte:
//   3 p, 4 AbilSensoriLambda (copy of installation word 163), 5 ConfigSensoriLambda (164),
//   6 SegnaleGiriLambda (162), 7 ConfigSonda of p, then LambdaMin, LambdaMax, SogliaLL and
//   SogliaLH of p as signed 16-bit words, least significant byte first.
// Deformation axes: 0x21 0xB8 (MAP) and 0x21 0xB9 (engine speed) answer 16 signed words,
// breakpoints 0..15; breakpoint 16 is not carried and keeps its value.
// Deformation rows: 0x21 0xB5 s answers 0x61 0xB5 s and the 16 cells of the row, signed
// words; 0x3B 0xB5 s + 16 words writes it. s = row + 16 map + 64 probe (map 0 MappaAnt,
// 1 MappaRit).
// Live record of the deformation screen: 0x21 0xA5 p answers 19 bytes: 3 unused bytes, the
// probe number (6), its configuration word (7), then engine speed, MAP, the cell indexes IX
// and IY, the input probe signal (signed) and the deformed signal, in words from 8.
//
// Every answer is checked whole before anything is stored: a short, long or misaddressed
// answer throws ErroreRisposta, which the handlers turn into their failure path (the link
// rebuilds and the screen's list is read again whole).
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"
#include "ecu/live/PassoGraficoVideata.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace ecu {

constexpr std::uint8_t LidSondaLambda = 0xBA;
constexpr std::uint8_t LidAsseMAPDeformazione = 0xB8;
constexpr std::uint8_t LidAsseGiriDeformazione = 0xB9;
constexpr std::uint8_t LidDeformazione = 0xB5;
constexpr std::uint8_t LidDatiDeformazione = 0xA5;

constexpr int LunghezzaSondaLambda = 15;
constexpr int LunghezzaAsseDeformazione = 34;
constexpr int LunghezzaRigaDeformazione = 35;
constexpr int LunghezzaDatiDeformazione = 19;
constexpr int NumeroSonde = 2;
constexpr int LatoMappaDeformazione = 16;

// Request codes of the lambda screens.
namespace CodiceLambda {
constexpr int LetturaAssi = 230;            // deformation screen: the two axis reads
constexpr int LetturaDeformazione = 231;    // its probe-settings and row reads
constexpr int RigaModificata = 235;         // a row written after an edit
constexpr int AbilitazioneDeformazione = 236;   // the probe settings after the enable box
constexpr int UscitaDeformazione = 237;     // the writes of its exit
constexpr int LetturaLambda = 250;          // lambda screen: its two start reads
constexpr int OpzioneLambda = 251;          // the write after an option change
constexpr int UscitaLambda = 252;           // the write of its exit
constexpr int LetturaTranRil = 300;         // the transient screen's start reads
} // namespace CodiceLambda

// The two maps of a probe, as their row selectors number them.
enum class MappaSonda { Ant = 0, Rit = 1 };

constexpr int SelettoreRiga(int sonda, MappaSonda mappa, int riga)
{
    return riga + 16 * int(mappa) + 64 * sonda;
}

// A request of a screen's start list: its payload and request code.
struct VoceLista
{
    QByteArray messaggio;
    int codice;
};
// The deformation screen's 68 start reads: the MAP and engine-speed axes (230), then for
// each probe its settings and its 32 rows, MappaAnt then MappaRit (231).
std::vector<VoceLista> LetturaDeformazione();
// The lambda screen's two start reads, one a probe (250).
std::vector<VoceLista> LetturaLambda();

// Run state of the deformation screen beside its records.
struct StatoDeformazione
{
    int SondaDeformazione = 0;      // the probe whose maps are shown and whose live data polled
    int BloccoMappa = -1;           // the row being decoded: its selector's block, -1 none
    int RigaMappa = -1;             // and its row

    void reset() { *this = StatoDeformazione(); }
};

StatoDeformazione &statoDeformazione();

MappaDeformazione &MappaDi(Parametri &p, int sonda, MappaSonda mappa);
const MappaDeformazione &MappaDi(const Parametri &p, int sonda, MappaSonda mappa);

// True when the value, rounded half up, is a 16-bit word read either way (-32768..65535):
// a cell of 40000 goes out as 0x9C40 and comes back as -25536, nothing wraps.
bool EntraNellaParola(double valore);

// Probe settings: the answer into Valore and ValoreSalvato of NumeroSonda, the three
// installation copies and the probe's five fields. Throws ErroreRisposta, storing nothing,
// unless the answer is 15 bytes long with probe 0 or 1.
void DecodificoSondaLambda(const Risposta &risposta, Parametri &p);

// The write 0x3B 0xBA of probe p from copy 0 (Valore) or 1 (ValoreSalvato), each value
// rounded half up. Throws ErroreValore, building nothing, when a byte field is outside 0..255
// or a level outside a signed word.
QByteArray PayloadSondaLambda(const Parametri &p, int sonda, int copia);

// An axis answer into breakpoints 0..15 (Valore and ValoreSalvato). Throws ErroreRisposta,
// storing nothing, unless it is 34 bytes long.
void DecodificoAsseDeformazione(const Risposta &risposta, std::array<ParametroCentralina, 17> &asse);

// A row answer into the row of the map its selector names (Valore and ValoreSalvato), the
// selector's block and row left in the state. Throws ErroreRisposta, storing nothing, unless
// the answer is 35 bytes long and carries the selector asked; a selector of blocks 0x80 or
// 0x90 (a third probe) throws after the state is set; any other block but 0x00, 0x10, 0x40
// and 0x50 stores nothing.
void DecodificoRigaDeformazione(const Risposta &risposta, Parametri &p, StatoDeformazione &stato,
                                int selettoreChiesto);

// The row write 0x3B 0xB5 s + its 16 cells of copy 0 (Valore) or 1 (ValoreSalvato), each
// rounded half up. Throws ErroreValore, building nothing, when a cell is not a 16-bit word
// (EntraNellaParola), and std::out_of_range for a selector of no row of the two probes.
QByteArray PayloadRigaDeformazione(const Parametri &p, int selettore, int copia);

// The live record of the deformation screen. Throws ErroreRisposta unless it is 19 bytes.
struct DatiDeformazione
{
    int sonda = 0;
    int config = 0;
    double giri = 0, map = 0, ix = 0, iy = 0;
    double ingresso = 0;    // LAMBDAIN, signed
    double uscita = 0;      // EMISONDA, unsigned
};
DatiDeformazione DecodificoDatiDeformazione(const Risposta &risposta);

// The grids of the deformation screens: the two maps and their four header grids.
enum class GrigliaDeformazione { MappaAnt, MappaRit, VettMAPA, VettMAPR, VettGiriA, VettGiriR };

// What the deformation screens show, named as both screens name their controls. Setting a
// control from here never sends anything: the screen's handlers act only on the installer's
// own changes.
class VistaDeformazione
{
public:
    virtual ~VistaDeformazione() = default;

    // Check box AbilDef: its value, and enabled.
    virtual void ImpostoAbilDef(bool spuntato) = 0;
    virtual void AbilitoAbilDef(bool abilitato) = 0;
    // Probe option button SondaInMem(k): selected or cleared, and enabled. The offline screen
    // has none and does nothing.
    virtual void ImpostoSondaInMem(int k, bool selezionato) = 0;
    virtual void AbilitoSondaInMem(int k, bool abilitato) = 0;
    // Tab control Cartelle: enabled, the tab shown, a tab's enabled state.
    virtual void AbilitoCartelle(bool abilitato) = 0;
    virtual void MostroCartella(int scheda) = 0;
    virtual void AbilitoCartella(int scheda, bool abilitata) = 0;
    // A grid cell's text; every cell of a grid emptied; the current row or column (Row, Col).
    virtual void ImpostoCella(GrigliaDeformazione griglia, int riga, int colonna, const QString &testo) = 0;
    virtual void SvuotoGriglia(GrigliaDeformazione griglia) = 0;
    virtual void SelezionoRiga(GrigliaDeformazione griglia, int riga) = 0;
    virtual void SelezionoColonna(GrigliaDeformazione griglia, int colonna) = 0;
    // Label DatoAnt(i), 0..3.
    virtual void ImpostoDatoAnt(int indice, const QString &testo) = 0;
    // Chart 0 (Grafico, input signal) or 1 (Grafico1, deformed signal): its tooltip and the
    // chart itself (nullptr when the screen has none).
    virtual void ImpostoSuggerimento(int grafico, const QString &testo) = 0;
    virtual VistaGraficoVideata *Grafico(int grafico) = 0;
};

// The online deformation screen registers its view while it is in front; the live record then
// updates it.
void ImpostoVistaDeformazione(VistaDeformazione *vista);
VistaDeformazione *vistaDeformazione();

// The tabs by a probe's configuration word: bit 2 (deformation on) enables Cartelle as
// abilitabile, and then bit 0 (first map unused) shows tab 1 and disables tab 0, bit 0 clear
// enables tab 0; bit 2 clear disables Cartelle and leaves the tabs.
void RegoloCartelle(VistaDeformazione &vista, double parola, bool abilitabile);

// The five arms:
//  0xBA  the answer time-out stopped and the set stored whatever the screen; then on the
//        lambda screen with 250 its write queue goes on, and at its end the probe to show is
//        chosen (0; guided: the first fitted by the installation word 163), the screen's
//        display and, guided, EnableTaratura; on the deformation screen with 231 its start
//        list goes on to its end (display, row state cleared); on the self-adaptivity screen
//        with any code its start list goes on, ending with the state-map tooltip; on the
//        transient screen with 300 its list goes on to the closing and the screen's own step;
//        anything else restarts the answer time-out at 200 ms, the values kept.
//  0xB8, 0xB9  with 230 the axis stored and the start list goes on (display at its end);
//        other codes are not this arm's.
//  0xB5  with 231 the row stored (checked against the request in flight) and the start list
//        goes on, row state cleared at its end; with 235 or 237 the acknowledgement of a row
//        write, the write queue goes on (both lists closed at its end, 237 closes the screen);
//        other codes are not this arm's.
//  0xA5  on the deformation screen: the status line, then for the probe shown its word (tabs
//        when it changed), the captions, the operating point on the header grids (IX and IY
//        within 0..15), the tooltips and one sample of the two small charts; sending allowed.
//        On another screen the answer time-out restarts at 200 ms.
void RegistroBracciLambda(RegistroBracci &registro);

} // namespace ecu
