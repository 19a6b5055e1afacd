#pragma once
// Live data of the simulated ECU: answers 0x61 + LID + record to the periodic reads 0x21 +
// LID of the twelve live records, built from the raw values of one sample as the ECU sends
// them (least significant byte first). The values come from a script, one call per answer;
// the default script is an engine idling warm and revving up and down, the lambda probes
// swinging rich and lean. Tests set their own script to know every decoded text. The ECU
// status 0x21 0xA7 is answered from six status bytes the tests and the commands set.
//
// Header only, so that the unit tests of the live-data model can use the same records
// without the simulator's frame layer.
#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace ecusim {

// One sample, raw: pressures in mbar, temperatures as the sensor's raw value (sqrt((T + 273)
// x 1024)), injection times in ECU ticks, lambda signals in mV.
struct ValoriLive
{
    int abilSensori = 0x01FF;   // every sensor fitted
    int tipoImpianto = 0;
    int statoCommutazione = 1;
    int statoAlimentazione = 70;
    int p1 = 1500;
    int map = 400;
    int acqua = 600;            // 78.6 C
    int gas = 580;              // 55.5 C
    int tps = 2600;             // 50 %
    int tpsConteggi = 500;      // the throttle sensor's reading, converter counts 0..1023
    int livello = 55;
    int tempoBenzina = 1000;
    int tempoGas = 900;
    int tempoRiferimento = 950;
    int giri = 800;
    int lambda1 = 450;
    int lambda2 = 460;
    int pressioneBenzina = 3200;
    int pressioneStimata = 3100;
    int batteria = 13;
    int alimentazioneSensori = 1024;
    int correzionePressione = 1024;
    int flagTransitori = 2;
    int portata = 320;
    // The light-mapping records 0xA8 and 0xA9: the installation bytes 161 (tipoImpianto), 163
    // (the low byte of abilSensori) and 164 (configSensori, bit 1 the MAP sensor), the fuel
    // state, the changeover switch's position (bit 0) and state (statoAlimentazione), the
    // time since the engine started and the four changeover thresholds as the ECU holds
    // them (records 203 temperature code, 204 delay, 217 pressure difference, 222 gas
    // temperature code; the simulated ECU takes them from its image).
    int configSensori = 0x22;
    int statoLight = 3;         // fuel state: 1 petrol, 3 gas
    int posizioneCommutatore = 1;
    int parolaLight = 0;        // the 0xA8 record's last word
    int tempoAvviamento = 120;
    int sogliaAcqua = 500;
    int ritardoCommutazione = 30;
    int sogliaDeltaP = 500;
    int sogliaGas = 520;
    // The RPM signal's pulses over 30 injections: 60, a signal of 2 pulses per engine cycle
    // (the catalogue's type "2"), which the RPM-signal calibration takes.
    int impulsi = 60;
    int iniettori = 4;
    // The transient screen's record 0xA3: the engine-speed and throttle derivatives (signed
    // words), the flow change (factor, 1024 = 0 %), the rpm-descent strategy state, the
    // cylinder count and the mask of the cylinders injecting.
    int derivataGiri = 0;
    int derivataPositiva = 0;
    int derivataNegativa = 0;
    int correzioneTransitori = 1024;
    int statoDiscesa = 0;
    int cilindri = 4;
    int mascheraCilindri = 0x0F;
    // The cold-start enleanment being applied (0xAB, factor).
    int smagrimento = 1024;
    // The self-adaptivity record 0xAA: the ECU's values M and Q (signed, 4 bytes each) and
    // the working point (row, petrol column, enrichment column); -1 follows the engine speed,
    // MAP and throttle of the sample.
    std::int32_t m = 0;
    std::int32_t q = 0;
    int rigaLavoro = -1;
    int colonnaBenzina = -1;
    int colonnaArricchimento = -1;
};

// A worked sample of the light-mapping records: on gas at 2000 rpm and 400 mbar, 1536 and 1600
// ticks, the three sensors of byte 163 fitted (0x38), the MAP sensor present; the switch on
// gas in state 70, coolant raw 584 (60.1 degrees) against 562 (35.4), 15 of 30 delay steps,
// P1 - MAP 1100 mbar against 500, gas raw 580 (55.5 degrees) against 509 (-20.0).
inline ValoriLive ValoriLight()
{
    ValoriLive v;
    v.abilSensori = 0x38;
    v.giri = 2000;
    v.map = 400;
    v.tempoBenzina = 1536;
    v.tempoGas = 1600;
    v.lambda1 = 450;
    v.statoAlimentazione = 70;
    v.acqua = 584;
    v.sogliaAcqua = 562;
    v.tempoAvviamento = 15;
    v.p1 = 1500;
    v.gas = 580;
    v.sogliaGas = 509;
    return v;
}

// The reading of a sensor calibrated from 100 to 900 converter counts that gives the throttle
// value (700 closed .. 4500 fully open).
inline int ConteggiTPS(int valoreTPS)
{
    return 100 + (valoreTPS - 700) * 800 / 3800;
}

// The default script: sample k of a run.
inline ValoriLive ValoriGenerati(int k)
{
    ValoriLive v;
    const int fase = k % 60;
    v.giri = 800 + (fase < 30 ? fase : 60 - fase) * 100;        // 800..3800 and back
    v.map = 300 + v.giri / 5;
    v.p1 = v.map + 1100;
    v.tps = 700 + (v.giri - 800) * 3800 / 3000 / 2;
    v.tpsConteggi = ConteggiTPS(v.tps);
    v.acqua = 560 + k % 60;
    v.lambda1 = (k % 2) ? 800 : 100;
    v.lambda2 = (k % 2) ? 120 : 780;
    v.tempoBenzina = 600 + v.map;
    v.tempoGas = v.tempoBenzina + 60;
    v.tempoRiferimento = v.tempoBenzina - 20;
    return v;
}

// The transient screen's items of sample k on top of a run: the derivatives follow the rpm
// sweep (rising for 30 samples, falling for 30), the transient state walks 0, 2, 3, 4, 5, the
// rpm-descent strategy 0, 4, 5, one cylinder of four in turn skips its injection and lambda 1
// swings between 100 and 900 mV over 16 samples.
inline ValoriLive ValoriTransitori(ValoriLive v, int k)
{
    const bool sale = k % 60 < 30;
    v.derivataGiri = sale ? 100 : -100;
    v.derivataPositiva = sale ? 60 : 0;
    v.derivataNegativa = sale ? 0 : -60;
    v.correzioneTransitori = sale ? 1126 : 922;
    constexpr int stati[] = {0, 2, 3, 4, 5};
    v.flagTransitori = stati[(k / 4) % 5];
    constexpr int discesa[] = {0, 4, 5};
    v.statoDiscesa = discesa[(k / 8) % 3];
    v.cilindri = 4;
    v.mascheraCilindri = 0x0F & ~(1 << (k % 4));
    const int fase = k % 16;
    v.lambda1 = 100 + (fase < 8 ? fase : 16 - fase) * 100;     // 100..900 mV and back
    return v;
}

// The throttle self-learning as an installer runs it, t seconds after its start: the engine
// idling at 800 rpm for 16 s, the sensor at 100 counts with a jitter of up to 2 counts above
// it; then three full-throttle presses of 4 s each (1 s up to 900 counts and 3000 rpm, 1 s
// held, 1 s back, 1 s at idle); then idle. The supply state says idling (1) throughout. The
// inverted twin's sensor falls as the pedal is pressed: idle 900 (jitter below it), presses
// down to 100. Before the run (t below 0) the engine idles. With rumore counts of play the
// pedal comes back from the first press on that many counts short of the idle it left (the
// sensor's reading lower, the inverted one's higher).
inline ValoriLive ValoriApprendimentoTPS(ValoriLive v, double t, bool invertito, int rumore = 0)
{
    t = t < 0 ? 0 : t;
    constexpr double Minimo = 16;
    constexpr double Pressione = 4;
    constexpr int Accelerate = 3;
    constexpr int Riposo = 100;
    constexpr int Pieno = 900;
    v.statoAlimentazione = 1;
    v.giri = 800;
    const int jitter = int(t * 4) % 3;
    int conteggi = Riposo + jitter;
    const double p = t - Minimo;
    // The pedal released again once it has been pressed: its rest short by the play.
    const int rilasciato = p >= 2 ? Riposo - rumore : Riposo;
    if (p >= 0 && p < Accelerate * Pressione) {
        const double f = p - Pressione * int(p / Pressione);
        const double a = f < 1 ? f : f < 2 ? 1 : f < 3 ? 3 - f : 0;
        conteggi = rilasciato + int((Pieno - rilasciato) * a + 0.5);
        v.giri = 800 + int(2200 * a);
    } else if (p >= 0) {
        conteggi = rilasciato + jitter;
    }
    v.tpsConteggi = invertito ? 1000 - conteggi : conteggi;
    return v;
}

// A throttle sensor with rumore counts of noise, live sample k: its reading that many counts
// above its value on one sample and below it on the next, within 0..1023.
inline ValoriLive RumoreTPS(ValoriLive v, int rumore, int k)
{
    const int c = v.tpsConteggi + (k % 2 ? rumore : -rumore);
    v.tpsConteggi = c < 0 ? 0 : c > 1023 ? 1023 : c;
    return v;
}

// The lambda threshold self-learning as an installer runs it: the engine held at a speed,
// both probes' signals swinging between two levels (the low one the first half of each
// period, the high one the second half); for a while from a chosen moment the speed leaves
// the learning's 2000..4000 rpm window. The supply state says the engine is ready (1)
// throughout.
struct CorsaLambda
{
    int giri = 3000;
    int basso = 100;        // mV
    int alto = 800;
    double periodo = 1.0;   // s
    double uscita = -1;     // s after the start the speed leaves the window; -1 never
    double durata = 0;      // s it stays out
    int giriFuori = 1500;
};

// Sample t seconds after the start of the run.
inline ValoriLive ValoriCorsaLambda(ValoriLive v, const CorsaLambda &c, double t)
{
    t = t < 0 ? 0 : t;
    v.statoAlimentazione = 1;
    v.giri = c.uscita >= 0 && t >= c.uscita && t < c.uscita + c.durata ? c.giriFuori : c.giri;
    const double fase = c.periodo > 0 ? t / c.periodo - double(static_cast<long long>(t / c.periodo)) : 0;
    v.lambda1 = v.lambda2 = fase < 0.5 ? c.basso : c.alto;
    return v;
}

class DatiLive
{
public:
    std::function<ValoriLive(int campione)> copione = ValoriGenerati;
    bool conPressioneStimata = false;   // the TKR models' 0xA1 carries 2 more bytes
    int campione = 0;                   // answers given so far
    // Test message 0xEF: the value at an address (0..0x3FFF) in sample k, or nothing for the
    // sample's own values; and the data bytes an answer keeps (-1: all of them).
    std::function<std::optional<std::uint32_t>(int indirizzo, int campione)> valoreProva;
    int byteProva = -1;
    // The status bytes of 0x61 0xA7, status words 0..5 in their order: word 0 the engine state
    // (0 off, 1 idling, 2 running), bit 0 of word 1 the settings locked, word 5 one bit per
    // injector. At start the engine runs and nothing is locked.
    std::array<std::uint8_t, 6> statoCentralina{2, 0, 0, 0, 0, 0};

    static bool LidLive(std::uint8_t lid)
    {
        switch (lid) {
        case 0x37: case 0x38: case 0xA1: case 0xA3: case 0xA4: case 0xA6:
        case 0xA8: case 0xA9: case 0xAA: case 0xAB: case 0xC7: case 0xEF:
            return true;
        default:
            return false;
        }
    }

    // The answer to a request payload 0x21 + live LID [+ ...] or to the ECU status 0x21 0xA7;
    // nothing for any other request.
    std::optional<QByteArray> Rispondo(const QByteArray &richiesta)
    {
        if (auto stato = RispondoStato(richiesta))
            return stato;
        if (richiesta.size() < 2 || std::uint8_t(richiesta[0]) != 0x21 || !LidLive(std::uint8_t(richiesta[1])))
            return std::nullopt;
        const auto lid = std::uint8_t(richiesta[1]);
        const int k = campione++;
        const ValoriLive v = copione(k);
        QByteArray d(1, char(0x61));
        d += char(lid);
        switch (lid) {
        case 0x37: Parola(d, v.livello); break;
        case 0x38: Parole(d, {v.tpsConteggi, v.giri}); break;
        case 0xA1: Grafici(d, v); break;
        case 0xA3: Transitori(d, v); break;
        case 0xA4: Giri(d, v); break;
        // The installation record's two status bytes are the ECU status's: the engine state
        // and the settings lock.
        case 0xA6: Byte(d, {statoCentralina[0], statoCentralina[1] & 1});
                   Parole(d, {v.p1, v.map, v.acqua, v.pressioneBenzina, 0});
                   break;
        case 0xA8: Byte(d, {v.tipoImpianto, v.abilSensori & 0xFF, v.configSensori, v.statoLight});
                   Parole(d, {v.giri, v.map, v.tempoBenzina, v.tempoGas, v.lambda1, v.lambda2, v.pressioneBenzina,
                              v.parolaLight});
                   break;
        case 0xA9: Byte(d, {v.statoLight, v.posizioneCommutatore, v.statoAlimentazione});
                   Parole(d, {v.acqua, v.sogliaAcqua, v.tempoAvviamento, v.ritardoCommutazione, v.p1 - v.map,
                              v.sogliaDeltaP, v.gas, v.sogliaGas});
                   break;
        case 0xAA: Arricchimento(d, v); break;
        case 0xAB: Parole(d, {v.smagrimento, v.acqua, v.tempoBenzina, v.tempoGas}); break;
        case 0xC7: Parole(d, {v.map, v.pressioneBenzina, v.giri}); Byte(d, {v.statoAlimentazione, v.statoCommutazione, 0}); break;
        case 0xEF: MessaggioProva(d, richiesta, v, k); break;
        }
        return d;
    }

    // The answer to the ECU status 0x21 0xA7 the screens poll beside their live record: its six
    // status bytes; nothing for any other request.
    std::optional<QByteArray> RispondoStato(const QByteArray &richiesta) const
    {
        if (richiesta != QByteArray("\x21\xA7", 2))
            return std::nullopt;
        QByteArray d("\x61\xA7", 2);
        for (std::uint8_t b : statoCentralina)
            d += char(b);
        return d;
    }

private:
    static void Byte(QByteArray &d, std::initializer_list<int> valori)
    {
        for (int x : valori)
            d += char(x & 0xFF);
    }
    static void Parola(QByteArray &d, int x) { Byte(d, {x, x >> 8}); }
    static void Parole(QByteArray &d, std::initializer_list<int> valori)
    {
        for (int x : valori)
            Parola(d, x);
    }

    // The chart screen's channel list: 38 bytes, 40 with the estimated petrol pressure.
    void Grafici(QByteArray &d, const ValoriLive &v) const
    {
        Parola(d, v.abilSensori);
        Byte(d, {v.tipoImpianto, v.statoCommutazione, v.statoAlimentazione});
        Parole(d, {v.p1, v.map, v.acqua, v.gas, v.tps, v.livello, v.tempoBenzina, v.tempoGas, v.giri,
                   v.lambda1, v.lambda2, v.pressioneBenzina, v.batteria, v.alimentazioneSensori,
                   v.correzionePressione});
        Byte(d, {v.flagTransitori});
        Parola(d, v.portata);
        if (conPressioneStimata)
            Parola(d, v.pressioneStimata);
    }

    // The transient screen's list: rpm, MAP, TPS, derivatives and thresholds, flags, probes,
    // petrol pressure, descent state, cylinder count and mask, supply state (33 bytes).
    static void Transitori(QByteArray &d, const ValoriLive &v)
    {
        Parole(d, {v.giri, v.map, v.tps, v.derivataGiri, v.derivataPositiva, v.derivataNegativa,
                   v.correzioneTransitori, 50, 50});
        Byte(d, {v.flagTransitori});
        Parole(d, {0, 0, v.lambda1, v.lambda2, v.pressioneBenzina});
        Byte(d, {v.statoDiscesa, v.cilindri, v.mascheraCilindri, v.statoAlimentazione});
    }

    // rpm, pulse count, injector count, eight injection times (21 data bytes).
    static void Giri(QByteArray &d, const ValoriLive &v)
    {
        Parole(d, {v.giri, v.impulsi});
        Byte(d, {v.iniettori});
        for (int i = 0; i < 8; ++i)
            Parola(d, i < v.iniettori ? v.tempoBenzina + 10 * i : 0);
    }

    // The self-adaptivity record (38 bytes).
    static void Arricchimento(QByteArray &d, const ValoriLive &v)
    {
        Parole(d, {v.giri, v.map, 1024});
        const auto indice = [](int dato, int derivato) { return dato >= 0 ? dato : derivato; };
        Byte(d, {indice(v.rigaLavoro, std::min(v.giri / 500, 15)), indice(v.colonnaBenzina, std::min(v.map / 100, 15)),
                 indice(v.colonnaArricchimento, (v.tps / 300) % 16)});
        Parole(d, {v.tempoBenzina, v.tempoGas, v.tempoRiferimento, v.lambda1, v.lambda2, v.pressioneBenzina,
                   v.tps, v.p1, v.gas, v.acqua});
        Byte(d, {v.statoAlimentazione});
        for (std::int32_t x : {v.m, v.q})
            Parole(d, {int(std::uint32_t(x) & 0xFFFF), int(std::uint32_t(x) >> 16)});
    }

    // One value per 16-bit word of the request, least significant byte first: bits 14-15
    // give its size (01: 1 byte, 10: 2, 11: 4, 00: 3, the width without a code of its own),
    // bits 0-13 its address. An address
    // the script gives takes the script's value; the others the engine speed, MAP, P1 and
    // water of the sample, in turn. A short answer keeps only the first byteProva data bytes.
    void MessaggioProva(QByteArray &d, const QByteArray &richiesta, const ValoriLive &v, int k) const
    {
        const int valori[] = {v.giri, v.map, v.p1, v.acqua};
        QByteArray dati;
        for (int i = 2, n = 0; i + 1 < richiesta.size(); i += 2, ++n) {
            const int parola = std::uint8_t(richiesta[i]) | std::uint8_t(richiesta[i + 1]) << 8;
            const int codice = parola >> 14;
            constexpr int dimensioni[] = {3, 1, 2, 4};
            const int dimensione = dimensioni[codice];
            std::optional<std::uint32_t> x;
            if (valoreProva)
                x = valoreProva(parola & 0x3FFF, k);
            const std::uint32_t valore = x ? *x : std::uint32_t(valori[n % 4]);
            for (int b = 0; b < dimensione; ++b)
                dati += char((valore >> (8 * b)) & 0xFF);
        }
        d += byteProva >= 0 ? dati.left(byteProva) : dati;
    }
};

// Installs the live records on service 0x21 of a simulated ECU; every other 0x21 request
// goes to the service given (or gets no answer without one).
template <class Ecu, class Servizio>
void InstalloDatiLive(Ecu &ecu, DatiLive &dati, Servizio altri)
{
    ecu.aggiungoServizio(0x21, [&dati, altri](Ecu &e, const QByteArray &richiesta) -> std::optional<QByteArray> {
        if (auto risposta = dati.Rispondo(richiesta))
            return risposta;
        if (altri)
            return altri(e, richiesta);
        return std::nullopt;
    });
}

} // namespace ecusim
