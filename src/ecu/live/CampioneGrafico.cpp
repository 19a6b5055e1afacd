#include "ecu/live/CampioneGrafico.h"

#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"
#include "kline/Avvisi.h"
#include "platform/Clock.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace ecu {

namespace {

ScrittoriAcquisizione scrittori;
std::function<int()> tempoAcqDati;

constexpr int TempoAcqDatiPredefinito = 100;

std::int32_t Intero32(long long valore)
{
    if (valore < std::numeric_limits<std::int32_t>::min() || valore > std::numeric_limits<std::int32_t>::max())
        throw std::overflow_error("value beyond 32 bits");
    return std::int32_t(valore);
}

// Widens the data range with a value of a new sample; the display range is computed on the
// first sample and whenever the value reaches or passes one of its ends.
void AllargoIntervallo(const IntervalloCanale &r, double v, bool primoCampione)
{
    bool ricalcolo = false;
    if (primoCampione) {
        r.minimoDati = r.massimoDati = v;
        ricalcolo = true;
    } else if (v <= r.minimoDati) {
        r.minimoDati = v;
        ricalcolo = v <= r.minimoScala;
    } else if (v >= r.massimoDati) {
        r.massimoDati = v;
        ricalcolo = v >= r.massimoScala;
    }
    if (ricalcolo)
        CalcoloScala(r);
}

// The clock in whole milliseconds.
qint64 AdessoMs()
{
    const platform::Clock &c = platform::clock();
    return std::llround(double(c.counter()) * 1000.0 / double(c.counterFrequency()));
}

// TempoCampione of the sample being closed: the time measured since the first sample of the
// count (which takes 0), so that the times follow the answers as they came, lost ones and
// a slower poll included. Then the next number.
void AvanzoNumeroCampione()
{
    StatoLive &l = statoLive();
    const qint64 adesso = AdessoMs();
    if (l.NumeroCampione == 0)
        l.OrigineTempoCampioni = adesso;
    l.TempoCampione = double(adesso - l.OrigineTempoCampioni) / 1000.0;
    l.NumeroCampione = Intero32((long long)l.NumeroCampione + 1);
}

// The closed sample into the next slot of the ring (slot 0 after slot 620).
void EntroNellAnello(const std::array<QString, 30> &dato, bool (*inUso)(int))
{
    StatoLive &l = statoLive();
    l.IndiceCampioniRecenti = std::int16_t(l.IndiceCampioniRecenti >= NumeroCampioniRecenti - 1 ? 0 : l.IndiceCampioniRecenti + 1);
    CampioneLive &voce = l.CampioniRecenti[std::size_t(l.IndiceCampioniRecenti)];
    voce.Campione = l.NumeroCampione;
    voce.Tempo = l.TempoCampione;
    voce.DopoInterruzione = l.InterruzioneCampioni;
    for (int s = 0; s < NumeroSlotLive; ++s)
        voce.Dato[std::size_t(s)] = inUso(s) ? dato[std::size_t(s)] : TestoVuoto();
}

bool SlotCanaleInUso(int s)
{
    return stato().CanaliSelezionati.at(std::size_t(s)).Canale >= 0;
}

bool SlotCanaleMemorizzato(int s)
{
    return stato().CanaliSelezionati.at(std::size_t(s)).Flag == 1;
}

bool SlotProvaInUso(int s)
{
    return !statoLive().CanaliProva.at(std::size_t(s)).Nome.trimmed().isEmpty();
}

bool SlotProvaMemorizzato(int s)
{
    return statoLive().CanaliProva.at(std::size_t(s)).Memorizzato == 1;
}

// The sample of the live record appended to the history (written out first when full).
void AggiungoStorico(const SorgenteCampione &sorgente, const CampioneLive &campione)
{
    StatoLive &l = statoLive();
    if (l.IndiceStorico >= NumeroVociStorico - 1)
        sorgente.salvoStorico();
    ++l.IndiceStorico;
    CampioneLive &voce = l.StoricoGrafico.at(std::size_t(l.IndiceStorico));
    voce.Campione = campione.Campione;
    voce.Tempo = campione.Tempo;
    for (int s = 0; s < NumeroSlotLive; ++s)
        voce.Dato[std::size_t(s)] = sorgente.inUso(s) ? campione.Dato[std::size_t(s)] : TestoVuoto();
}

// Closes the sample of the live record: a slot without a channel shows "********", a slot
// with a range takes part in it when its text is a number and shows "--------" otherwise.
template <class IntervalloDi>
void ChiudoCampione(bool (*inUso)(int), IntervalloDi intervalloDi)
{
    auto &dato = stato().DatiTempoReale[0].Dato;
    const bool primo = statoLive().NumeroCampione == 0;
    for (int s = 0; s < NumeroSlotLive; ++s) {
        QString &testo = dato[std::size_t(s)];
        if (!inUso(s)) {
            testo = TestoSenzaCanale();
            continue;
        }
        const std::optional<IntervalloCanale> intervallo = intervalloDi(s);
        if (!intervallo)
            continue;
        if (TestoNumerico(testo))
            AllargoIntervallo(*intervallo, shell::ConvertoTestoInNumero(testo), primo);
        else
            testo = TestoMancante();
    }
    AvanzoNumeroCampione();
    EntroNellAnello(dato, inUso);
}

// One field of a history record as ASCII: anything else becomes "?", so that every record
// keeps its 258 bytes whatever a text holds.
QByteArray CampoStorico(const QString &testo)
{
    QByteArray campo = TestoADestra(testo).toLatin1();
    for (char &c : campo)
        if (static_cast<unsigned char>(c) > 0x7E || static_cast<unsigned char>(c) < 0x20)
            c = '?';
    return campo;
}

// The time of a history record in its field: as many of three decimals as fit.
QString TempoStorico(double tempo)
{
    QString testo;
    for (const char *formato : {"#0.000", "#0.00", "#0.0", "#0"}) {
        testo = FormattoNumero(tempo, QString::fromLatin1(formato));
        if (testo.size() <= LunghezzaCampoStorico)
            break;
    }
    return testo;
}

// A flush that fails drops the samples in memory: the charts and the recording go on, and
// later redraws lack those samples. The status line says so once until a flush succeeds.
void SalvoStorico(int modo)
{
    StatoLive &l = statoLive();
    if (l.IndiceStorico < 0)
        return;
    QString separatore(shell::stato().SeparatoreDecimale);
    QByteArray testo;
    testo.reserve((l.IndiceStorico + 1) * LunghezzaRecordStorico);
    for (int i = 0; i <= l.IndiceStorico; ++i) {
        const CampioneLive &voce = l.StoricoGrafico.at(std::size_t(i));
        testo += CampoStorico(FormattoNumero(voce.Campione, QStringLiteral("#0")));
        testo += CampoStorico(TempoStorico(voce.Tempo).replace(u'.', separatore));
        // A value too long for its field is marked so rather than cut into another number: a
        // redraw leaves it out.
        for (const QString &dato : voce.Dato)
            testo += CampoStorico(TestoInCampo(dato));
        testo += "\r\n";
    }
    l.IndiceStorico = -1;
    QFile file(shell::PercorsoProgramma(QString::fromLatin1(NomeFileStoricoDi(modo))));
    const bool scritto = file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(testo) == testo.size()
                         && file.flush();
    bool &segnalato = l.StoricoNonScritto.at(std::size_t(modo));
    if (scritto) {
        segnalato = false;
        return;
    }
    if (!segnalato)
        emit kline::avvisi().segnalazione1(shell::LeggoTesto(QStringLiteral("Grafici"), QStringLiteral("STORICONONSCRITTO")));
    segnalato = true;
}

void SvuotoBuffer()
{
    statoLive().IndiceRegistrazione = -1;
}

} // namespace

void CalcoloScalaGrafico(double minimo, double massimo, int percentuale, int tacche,
                         double &minimoScala, double &massimoScala)
{
    if (tacche < 1)
        return;
    const double d = massimo - minimo;
    double t = d / 100.0;
    t = percentuale * t;
    t = 2.0 * t + d;
    t = t / tacche + 1.0;
    const double passo = std::nearbyint(t);   // halves to even
    // NaN fails the first test as well.
    if (!(passo >= 1.0) || passo * tacche > std::numeric_limits<std::int32_t>::max())
        return;
    const double ampiezza = passo * tacche;
    const double alto = std::floor(ampiezza / 2.0 + (minimo + massimo) / 2.0 + 1.0);
    if (!std::isfinite(alto))
        return;
    massimoScala = alto;
    minimoScala = alto - ampiezza;
}

IntervalloCanale IntervalloDi(CanaleCatalogo &k)
{
    return {k.MinimoDati, k.MassimoDati, k.MinimoScala, k.MassimoScala, k.Percentuale, k.Tacche};
}

IntervalloCanale IntervalloDi(CanaleProva &k)
{
    return {k.MinimoDati, k.MassimoDati, k.MinimoVisualizzato, k.MassimoVisualizzato, k.Percentuale, k.Tacche};
}

void CalcoloScala(const IntervalloCanale &r)
{
    CalcoloScalaGrafico(r.minimoDati, r.massimoDati, r.percentuale, r.tacche, r.minimoScala, r.massimoScala);
}

void AccumuloDati(double &minimo, double &massimo, double valore, bool &primo)
{
    if (primo) {
        minimo = massimo = valore;
        primo = false;
    } else if (valore < minimo) {
        minimo = valore;
    } else if (valore > massimo) {
        massimo = valore;
    }
}

void AzzeroPuntiVideata()
{
    StatoLive &l = statoLive();
    l.CampioneVideata = -1;
    l.OrigineTempoVideata = -1;
    l.IndiceCampioniRecenti = -1;
    for (PuntoGrafico &p : l.CampioniVideata)
        p.Campione = -1;
    l.InizioFinestra = 0;
}

std::int32_t PosizioneVideata()
{
    StatoLive &l = statoLive();
    const qint64 adesso = AdessoMs();
    if (l.CampioneVideata < 0) {
        l.OrigineTempoVideata = adesso;
        return 0;
    }
    const int periodo = TempoAcqDati() > 0 ? TempoAcqDati() : TempoAcqDatiPredefinito;
    // A chart whose points were counted without their time goes on from the last one.
    if (l.OrigineTempoVideata < 0)
        l.OrigineTempoVideata = adesso - qint64(l.CampioneVideata) * periodo;
    const long long trascorsi = std::max<long long>(0, adesso - l.OrigineTempoVideata);
    return Intero32(std::max((trascorsi + periodo / 2) / periodo, (long long)l.CampioneVideata + 1));
}

PuntoGrafico &AvanzoPuntoVideata()
{
    StatoLive &l = statoLive();
    l.CampioneVideata = PosizioneVideata();
    l.IndiceCampioniRecenti = std::int16_t(l.IndiceCampioniRecenti >= NumeroPuntiVideata - 1 ? 0 : l.IndiceCampioniRecenti + 1);
    PuntoGrafico &punto = l.CampioniVideata[std::size_t(l.IndiceCampioniRecenti)];
    punto.Campione = l.CampioneVideata;
    return punto;
}

void AggiornoIntervalloCanale(int canale, double valore)
{
    AllargoIntervallo(IntervalloDi(statoLive().CatalogoCanali.at(std::size_t(canale))), valore,
                      statoLive().CampioneVideata == 0);
}

void AggiornoLimitiCanale(const std::array<PuntoGrafico, NumeroPuntiVideata> &punti, int recente, int canale, int quale)
{
    StatoLive &l = statoLive();
    CanaleCatalogo &k = l.CatalogoCanali.at(std::size_t(canale));
    bool primo = true;
    PercorroAnello(NumeroPuntiVideata, recente, [&](int i) {
        const PuntoGrafico &punto = punti.at(std::size_t(i));
        if (punto.Campione < 0)
            return true;
        // Point 0 always lies before a window that has moved.
        if (punto.Campione == 0 || punto.Campione < l.InizioFinestra)
            return false;
        AccumuloDati(k.MinimoDati, k.MassimoDati, quale == 0 ? punto.Valore : punto.Valore2, primo);
        return true;
    });
    if (recente >= 0 && (k.MinimoDati < k.MinimoScala || k.MassimoDati > k.MassimoScala))
        CalcoloScala(IntervalloDi(k));
}

void AggiungoCampione()
{
    ChiudoCampione(SlotCanaleInUso, [](int s) -> std::optional<IntervalloCanale> {
        const int c = stato().CanaliSelezionati[std::size_t(s)].Canale;
        // The state words are not charted; ids outside the catalogue carry no range.
        if (c == Canale::STATOCOM || c == Canale::STATOALIM || c == Canale::STATOAUTOMAPPA || c >= NumeroCanaliCatalogo)
            return std::nullopt;
        return IntervalloDi(statoLive().CatalogoCanali[std::size_t(c)]);
    });
}

void AggiungoCampioneProva()
{
    ChiudoCampione(SlotProvaInUso, [](int s) -> std::optional<IntervalloCanale> {
        return IntervalloDi(statoLive().CanaliProva[std::size_t(s)]);
    });
}

const char *NomeFileStoricoDi(int modo)
{
    return modo == StoricoProva ? NomeFileStoricoProva : NomeFileStorico;
}

void SalvoStoricoGrafici()
{
    SalvoStorico(StoricoCanali);
}

void SalvoStoricoGraficiProva()
{
    SalvoStorico(StoricoProva);
}

void ImpostoScrittoriAcquisizione(ScrittoriAcquisizione nuovi)
{
    scrittori = std::move(nuovi);
}

void ScrivoAcquisizione()
{
    if (scrittori.ScrivoAcquisizione)
        scrittori.ScrivoAcquisizione();
    else
        SvuotoBuffer();
}

void ScrivoAcquisizioneProva()
{
    if (scrittori.ScrivoAcquisizioneProva)
        scrittori.ScrivoAcquisizioneProva();
    else
        SvuotoBuffer();
}

void ImpostoTempoAcqDati(std::function<int()> tempo)
{
    tempoAcqDati = std::move(tempo);
}

int TempoAcqDati()
{
    return tempoAcqDati ? tempoAcqDati() : TempoAcqDatiPredefinito;
}

double PosizioneCampione(double tempo)
{
    // On whole milliseconds, so that an even poll gives whole positions.
    const int periodo = TempoAcqDati();
    return 1.0 + double(std::llround(tempo * 1000.0)) / (periodo > 0 ? periodo : TempoAcqDatiPredefinito);
}

const SorgenteCampione &SorgenteCanali()
{
    static const SorgenteCampione s{AggiungoCampione, SalvoStoricoGrafici, ScrivoAcquisizione,
                                    SlotCanaleInUso, SlotCanaleMemorizzato, &statoLive().NuoviDatiGrafici};
    return s;
}

const SorgenteCampione &SorgenteProva()
{
    static const SorgenteCampione s{AggiungoCampioneProva, SalvoStoricoGraficiProva, ScrivoAcquisizioneProva,
                                    SlotProvaInUso, SlotProvaMemorizzato, &statoLive().NuoviDatiProva};
    return s;
}

void SegnoSilenzio(const SorgenteCampione &sorgente)
{
    StatoLive &l = statoLive();
    l.InterruzioneCampioni = true;
    if (l.GraficoBloccato)
        return;
    CampioneLive &campione = stato().DatiTempoReale[0];
    for (int s = 0; s < NumeroSlotLive; ++s) {
        if (sorgente.inUso(s))
            campione.Dato[std::size_t(s)] = TestoMancante();
    }
    *sorgente.nuoviDati = true;
}

void RegistroCampione(const SorgenteCampione &sorgente)
{
    StatoLive &l = statoLive();
    CampioneLive &campione = stato().DatiTempoReale[0];

    if (l.GraficoBloccato) {
        AvanzoNumeroCampione();
        l.InterruzioneCampioni = true;
    } else {
        sorgente.aggiungo();
        campione.Campione = l.NumeroCampione;
        campione.Tempo = l.TempoCampione;
        if (std::exchange(l.InterruzioneCampioni, false)) {
            // The gap in the history: a record of absent values where the sample lies.
            CampioneLive vuoto = campione;
            vuoto.Dato.fill(TestoMancante());
            AggiungoStorico(sorgente, vuoto);
        }
        AggiungoStorico(sorgente, campione);
        *sorgente.nuoviDati = true;
    }

    // The buffer keeps the latest samples while not recording: a recording started later
    // writes them first, as the samples before its start.
    if (l.IndiceRegistrazione >= NumeroVociStorico - 1) {
        if (l.StatoRegistrazione == Registrazione::InCorso)
            sorgente.scrivoAcquisizione();
        else
            l.IndiceRegistrazione = -1;
    }
    ++l.IndiceRegistrazione;
    CampioneLive &voce = l.BufferRegistrazione.at(std::size_t(l.IndiceRegistrazione));
    voce = CampioneLive();
    voce.Dato.fill(TestoVuoto());
    voce.Campione = l.NumeroCampione;
    voce.Tempo = l.TempoCampione;
    std::size_t t = 0;
    for (int s = 0; s < NumeroSlotLive; ++s) {
        if (sorgente.inUso(s) && sorgente.memorizzato(s))
            voce.Dato[t++] = campione.Dato[std::size_t(s)];
    }
}

} // namespace ecu
