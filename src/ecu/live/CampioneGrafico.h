#pragma once
// Closing a chart sample: the data and display ranges of the charted channels, the sample
// number and time, the ring of recent samples, the chart history (written to its file every
// 241 samples) and the recording buffer (written while recording, a ring otherwise).
#include "ecu/live/DatiLive.h"

#include <QString>

#include <array>

#include <functional>

namespace ecu {

constexpr auto NomeFileStorico = "DATI_GRAF.GRF";
constexpr auto NomeFileStoricoProva = "DATIPROVA_GRAF.GRF";
// The two chart histories: of the channel list and of the test message.
constexpr int StoricoCanali = 0;
constexpr int StoricoProva = 1;
// A history record: the sample number and time, the 30 texts (8 characters each, eight "*"
// for a value longer than that), CR LF.
// The time has three decimals while they fit in its 8 characters, fewer beyond (after some
// 2 h 46 min), so that it is never cut.
constexpr int LunghezzaCampoStorico = 8;
constexpr int LunghezzaRecordStorico = 258;
const char *NomeFileStoricoDi(int modo);

// A display range of whole-number steps around a data range: step = round-half-even of
// (d + 2 d margin / 100) / divisions + 1, span = step x divisions, upper = floor(span / 2 +
// (min + max) / 2 + 1), lower = upper - span. When the rule gives no whole step of at least 1
// (no division, a negative margin eating the span) or a span beyond 32 bits, the display
// range is kept as it is: a chart keeps its scale rather than the answer failing.
void CalcoloScalaGrafico(double minimo, double massimo, int percentuale, int tacche,
                         double &minimoScala, double &massimoScala);

// The range fields of a charted channel, catalogue or test-message alike: observed range,
// display range, margin and divisions.
struct IntervalloCanale
{
    double &minimoDati;
    double &massimoDati;
    double &minimoScala;
    double &massimoScala;
    int percentuale;
    int tacche;
};
IntervalloCanale IntervalloDi(CanaleCatalogo &canale);
IntervalloCanale IntervalloDi(CanaleProva &canale);

// The display range computed from the observed range with the scaling rule.
void CalcoloScala(const IntervalloCanale &intervallo);

// Walks a ring back from its newest slot (slot 0 is followed by the last one), each slot at
// most once; visita(slot) returns false to end the walk. An empty ring (newest -1) is not
// walked. The re-fits of the chart window and the redraw of a small chart walk this way.
template <class Visita>
void PercorroAnello(int numeroSlot, int recente, Visita visita)
{
    if (recente < 0)
        return;
    for (int n = 0, i = recente; n < numeroSlot; ++n, i = i == 0 ? numeroSlot - 1 : i - 1) {
        if (!visita(i))
            return;
    }
}

// One more value of a walk into an observed range: the first value (primo set, then
// cleared) sets both ends; each further one lowers the minimum when below it or else raises
// the maximum when above it.
void AccumuloDati(double &minimo, double &massimo, double valore, bool &primo);

// Small chart of a calibration screen, emptied as the screen does when it opens: no point
// (CampioneVideata and the ring index -1, every point empty) and the window at 0.
void AzzeroPuntiVideata();
// Small chart of a calibration screen: where its next point lies along the time axis, in
// sample periods (TempoAcqDati), as the charts' axis counts them: the first point (while
// CampioneVideata is -1) at 0, its time taken as the origin; a later one at its time measured
// on the clock from that origin, and at least one past the point before. So the axis labelled
// in seconds follows time whatever the poll's period, and a silence shows as a gap.
std::int32_t PosizioneVideata();
// Small chart of a calibration screen: the next point (CampioneVideata advanced to its
// PosizioneVideata, the ring index moved on, 0 after 110), returned for the caller to fill
// with its values.
PuntoGrafico &AvanzoPuntoVideata();
// The range update of a catalogue channel with a value of the current point: on the first
// point (CampioneVideata 0) the data range is the value and the display range is computed;
// later the data range widens and the display range is computed when the value reaches or
// passes one of its ends.
void AggiornoIntervalloCanale(int canale, double valore);

// The data range of a catalogue channel over the points of a small chart that lie in its
// window (walking back from the newest: an empty point is skipped, point 0 or a point before
// the window ends the walk), value 0 = Valore, 1 = Valore2; the display range is computed
// again only when the data range leaves it.
void AggiornoLimitiCanale(const std::array<PuntoGrafico, NumeroPuntiVideata> &punti, int recente, int canale, int quale);

// Closes one chart-screen sample from the texts of the live record: a slot without a channel
// shows "********", a text that is not a number "--------"; the numbers widen their channel's
// data range (and its display range when they reach an end of it), except the state channels
// 30, 31 and 33. Then the sample time and number advance and the sample enters the ring.
void AggiungoCampione();
// The same for the channels of the user-defined test message.
void AggiungoCampioneProva();

// Appends the history entries 0..IndiceStorico to the history file of the program folder as
// 258-byte ASCII records (the time with the locale's decimal separator) and empties the
// history. A file that cannot be written loses those samples and never fails the caller: the
// status line tells it once ([Grafici] "STORICONONSCRITTO"), again only after a flush that
// succeeded.
void SalvoStoricoGrafici();
void SalvoStoricoGraficiProva();

// Writers of the acquisition file, installed by the recording; without one the buffer is
// only emptied. Each appends buffer entries 0..IndiceRegistrazione and empties the buffer.
struct ScrittoriAcquisizione
{
    std::function<void()> ScrivoAcquisizione;
    std::function<void()> ScrivoAcquisizioneProva;
};
void ImpostoScrittoriAcquisizione(ScrittoriAcquisizione scrittori);
void ScrivoAcquisizione();
void ScrivoAcquisizioneProva();

// The sample period of the live data in ms (TempoAcqDati of the link parameters), installed
// by the link; 100 until then.
void ImpostoTempoAcqDati(std::function<int()> tempo);
int TempoAcqDati();

// Where the charts place a sample along their sample axis: its measured time in sample
// periods, counted from 1 as the sample numbers are. An even poll puts sample n at n; a
// silence on the line leaves its gap.
double PosizioneCampione(double tempo);

// What a closed sample takes of its source: the chart-screen channel list or the test message.
struct SorgenteCampione
{
    void (*aggiungo)();                  // AggiungoCampione or AggiungoCampioneProva
    void (*salvoStorico)();
    void (*scrivoAcquisizione)();
    bool (*inUso)(int slot);             // the slot carries a channel
    bool (*memorizzato)(int slot);       // the slot is recorded
    bool *nuoviDati;                     // NuoviDatiGrafici or NuoviDatiProva
};
const SorgenteCampione &SorgenteCanali();
const SorgenteCampione &SorgenteProva();

// Everything after the decoding of one chart answer: while the charts are frozen only the
// sample counter and time advance; otherwise the sample is closed, stamped into the live
// record and appended to the history. Then, frozen or not, the recording buffer.
void RegistroCampione(const SorgenteCampione &sorgente);

// A chart answer the ECU left unanswered: unless the charts are frozen, the live record's
// values absent ("--------"), shown so at the next display tick. The next sample charted, as
// after samples that went by frozen, is marked DopoInterruzione and has a record of absent
// values before it in the history, so that no chart joins it to the sample before the gap,
// live or redrawn. The recording is not touched: its samples carry their own times.
void SegnoSilenzio(const SorgenteCampione &sorgente);

} // namespace ecu
