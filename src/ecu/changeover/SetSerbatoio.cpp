/*
 * Moves the tank level set between the ECU, the parameter file and the screen, and checks it
 * before use. A point stores a single field, voltage for the empty and full ends and percent for
 * the levels between; the other field comes from the straight line through the two ends. Reads
 * therefore store the raw fields first, then set the end percents, then compute the level
 * voltages, and last make both copies equal. The file routines share one record table, and a save
 * marks the values as saved after the file has been written.
 */
#include "ecu/changeover/SetSerbatoio.h"

#include "ecu/Decodifica.h"
#include "ecu/FileLavoro.h"
#include "ecu/live/TestiLive.h"
#include "kline/Servizi.h"
#include "platform/forms/NumberFormat.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <cmath>

namespace ecu {

namespace S = ElementoSerbatoio;

namespace {

// The records of the set in the order the file routines take them, with their field.
struct RecordSerbatoio
{
    int numero;
    int punto;      // point whose stored field it is, or -1
    // Exactly one of punto and elemento is -1 in each row; Campo tests punto first.
    int elemento;   // element of ParametriSerbatoio, or -1
};

// Records 362 to 366 hold points 2 to 6 (number minus 360), whatever their place in the table,
// while the two ends sit in 367 and 368. When several values are out of range, the first row in
// this order is the one reported by a save.
constexpr RecordSerbatoio Records[] = {
    {367, PuntoVuoto, -1}, {368, PuntoPieno, -1}, {362, 2, -1},
    {366, 6, -1}, {363, 3, -1}, {364, 4, -1}, {365, 5, -1},
    {360, -1, S::TempoRiempimento}, {163, -1, S::CopiaAbilSensori},
    {164, -1, S::CopiaConfigSensori}, {161, -1, S::CopiaTipoImpianto},
};

// The stored field of a point: the voltage of points 0 and 1, the percent of the levels.
ParametroCentralina &CampoMemorizzato(PuntoSerbatoio &punto, int indice)
{
    // The field not returned here is derived, so the answer, the request and the file do not carry
    // it.
    return indice < PrimoLivello ? punto.Millivolt : punto.Percentuale;
}

const ParametroCentralina &CampoMemorizzato(const PuntoSerbatoio &punto, int indice)
{
    return indice < PrimoLivello ? punto.Millivolt : punto.Percentuale;
}

// The reference points into the p passed in, so a caller working on a copy leaves the live set
// alone.
ParametroCentralina &Campo(Parametri &p, const RecordSerbatoio &r)
{
    return r.punto >= 0 ? CampoMemorizzato(p.PuntiSerbatoio[std::size_t(r.punto)], r.punto)
                        : p.ParametriSerbatoio[std::size_t(r.elemento)];
}

// Depends on the order of the element constants: the one-byte copies must stay at CopiaAbilSensori
// or after it, and the filling time before it.
bool CopiaImpianto(int elemento)
{
    return elemento >= S::CopiaAbilSensori;
}

void Entrambi(ParametroCentralina &r, double v)
{
    r.Valore = v;
    r.ValoreSalvato = v;
}

// Any copia other than 1 selects the current value.
double Scelto(const ParametroCentralina &r, int copia)
{
    return copia == 1 ? r.ValoreSalvato : r.Valore;
}

// Must come before a cast to qint16, because converting a NaN or an out-of-range double to an
// integer is undefined.
bool EntraInParola(double v)
{
    return std::isfinite(v) && v >= -32768 && v <= 32767;
}

bool InByte(double v)
{
    return std::isfinite(v) && v >= 0 && v <= 255;
}

qint64 Intero(double v)
{
    return qint64(std::llround(v));
}

// What follows every read: the percents of points 0 and 1, the voltages of the levels, both
// copies equal.
void DopoLettura(Parametri &p, bool offline, bool tkr)
{
    // The end percents must be set before the levels are recalculated, since they fix the line,
    // and the saved copies must come last to take in the derived fields.
    ImpostoPercSerbatoio(p, p.ParametriSerbatoio[S::CopiaTipoImpianto].Valore, offline, tkr);
    RicalcoloMillivoltLivelli(p);
    SalvatoComeCorrente(p);
}

QString Intero0(double v)
{
    return platform::formatNumber(v, u"#0");
}

} // namespace

// With ends at 70 mV for 0 % and 1050 mV for 100 %, 20 % gives 70 + 980 * 20 / 100 = 266. The
// result is -1 when both ends have the same percent or the voltage does not fit a signed word.
// Percents beyond the ends are extrapolated.
qint16 CalcoloElettricoDaPerc(const Punti &punti, double percentuale)
{
    const double m0 = punti[PuntoVuoto].Millivolt.Valore, m1 = punti[PuntoPieno].Millivolt.Valore;
    const double e = punti[PuntoVuoto].Percentuale.Valore, f = punti[PuntoPieno].Percentuale.Valore;
    if (f == e)
        return -1;
    const double v = std::nearbyint(m0 + (m1 - m0) * (percentuale - e) / (f - e));
    return EntraInParola(v) ? qint16(v) : qint16(-1);
}

qint16 CalcoloElettricoDaPerc(double percentuale)
{
    return CalcoloElettricoDaPerc(parametri().PuntiSerbatoio, percentuale);
}

quint8 CalcoloPercDaElettrico(const Punti &punti, double millivolt)
{
    const double m0 = punti[PuntoVuoto].Millivolt.Valore, m1 = punti[PuntoPieno].Millivolt.Valore;
    const double e = punti[PuntoVuoto].Percentuale.Valore, f = punti[PuntoPieno].Percentuale.Valore;
    if (m1 == m0)
        return 0;
    const double v = std::nearbyint(e + (f - e) * (millivolt - m0) / (m1 - m0));
    return InByte(v) ? quint8(v) : quint8(0);
}

quint8 CalcoloPercDaElettrico(double millivolt)
{
    return CalcoloPercDaElettrico(parametri().PuntiSerbatoio, millivolt);
}

// Offline, bit 0x10 of the word takes the place of the edition. After that bit 0x04 wins over bit
// 0x01: 0x01 gives 100, while 0x05 and 0x00 give 80.
double PercentualePieno(double parolaImpianto, bool offline, bool edizioneTKR)
{
    const qint64 w = qint64(std::llrint(parolaImpianto));
    if (offline ? (w & 0x10) != 0 : edizioneTKR)
        return 80;
    if (w & 0x04)
        return 80;
    return (w & 0x01) ? 100 : 80;
}

// Changes only the current end percents; level voltages and saved copies stay as they were until
// the caller updates them.
void ImpostoPercSerbatoio(Parametri &p, double parolaImpianto, bool offline, bool edizioneTKR)
{
    p.PuntiSerbatoio[PuntoVuoto].Percentuale.Valore = 0;
    p.PuntiSerbatoio[PuntoPieno].Percentuale.Valore = PercentualePieno(parolaImpianto, offline, edizioneTKR);
}

bool EdizioneTKRSerbatoio()
{
    const auto &e = shell::edizione();
    return e.EdizioneTKR || e.EdizioneTKRHVP;
}

void ImpostoPercSerbatoio(double parolaImpianto)
{
    ImpostoPercSerbatoio(parametri(), parolaImpianto, shell::stato().ModoOffline, EdizioneTKRSerbatoio());
}

// The percents stay fixed and the voltages follow, so both ends must hold their final values
// first.
void RicalcoloMillivoltLivelli(Parametri &p)
{
    for (int i = PrimoLivello; i <= UltimoLivello; ++i) {
        auto &punto = p.PuntiSerbatoio[std::size_t(i)];
        punto.Millivolt.Valore = CalcoloElettricoDaPerc(p.PuntiSerbatoio, punto.Percentuale.Valore);
    }
}

// A new end voltage moves the voltage of every level, whereas a level edit touches that level
// alone. Saved copies are not changed, and an index outside the array throws from at().
void ImpostoPunto(Parametri &p, int punto, double valore, UnitaLivelli unita)
{
    auto &pt = p.PuntiSerbatoio.at(std::size_t(punto));
    if (punto < PrimoLivello) {
        pt.Millivolt.Valore = valore;
        RicalcoloMillivoltLivelli(p);
    } else if (unita == UnitaLivelli::Percentuale) {
        pt.Percentuale.Valore = valore;
        // An unchanged voltage must not be converted back, as rounding could shift the percent:
        // with ends at 0 and 50 mV for 0 and 100 %, 7 % gives 4 mV, which would return as 8 %.
        pt.Millivolt.Valore = CalcoloElettricoDaPerc(p.PuntiSerbatoio, valore);
    } else if (valore != pt.Millivolt.Valore) {
        pt.Millivolt.Valore = valore;
        pt.Percentuale.Valore = CalcoloPercDaElettrico(p.PuntiSerbatoio, valore);
    }
}

void SalvatoComeCorrente(Parametri &p)
{
    for (auto &punto : p.PuntiSerbatoio) {
        punto.Percentuale.ValoreSalvato = punto.Percentuale.Valore;
        punto.Millivolt.ValoreSalvato = punto.Millivolt.Valore;
    }
    for (auto &r : p.ParametriSerbatoio)
        r.ValoreSalvato = r.Valore;
}

void DecodificoSerbatoio(const Risposta &risposta, Parametri &p, bool offline, bool edizioneTKR)
{
    // Checked before the first field is stored, so an answer of the wrong length leaves the set
    // untouched.
    if (risposta.Lunghezza() != 2 + DatiSerbatoio)
        throw ErroreRisposta("wrong answer length for the tank set");
    LettoreRisposta lettore(risposta);
    for (int i = 0; i < NumeroPuntiSerbatoio; ++i) {
        auto &punto = p.PuntiSerbatoio[std::size_t(i)];
        Entrambi(CampoMemorizzato(punto, i), lettore.ConSegno(punto.Millivolt.NumByte));
    }
    for (auto &r : p.ParametriSerbatoio)
        Entrambi(r, r.NumByte == 2 ? lettore.ConSegno(r.NumByte) : lettore.SenzaSegno(r.NumByte));
    DopoLettura(p, offline, edizioneTKR);
}

// Throws as soon as one value does not fit, so no partial request is returned.
QByteArray PayloadSerbatoio(const Parametri &p, int copia)
{
    QByteArray b = kline::RichiestaScrittura(LidSerbatoio);
    auto aggiungo = [&b](double v, int numByte) {
        // Rounding precedes the range test so that the number tested is the one sent.
        v = shell::Arrotondo(v, 0);
        if (numByte == 2 ? !EntraInParola(v) : !InByte(v))
            throw ErroreValore("a tank value does not fit its field");
        b += shell::ConvertoNumeroInByte(numByte == 2 ? shell::ConvertoSenzaSegno16(v) : v, numByte, 0);
    };
    for (int i = 0; i < NumeroPuntiSerbatoio; ++i) {
        const auto &punto = p.PuntiSerbatoio[std::size_t(i)];
        aggiungo(Scelto(CampoMemorizzato(punto, i), copia), CampoMemorizzato(punto, i).NumByte);
    }
    // The answer is read into every element of ParametriSerbatoio, but the request stops at
    // CopiaConfigSensori.
    for (int e = S::TempoRiempimento; e <= S::CopiaConfigSensori; ++e) {
        const auto &r = p.ParametriSerbatoio[std::size_t(e)];
        aggiungo(Scelto(r, copia), r.NumByte);
    }
    return b;
}

bool LeggoParametriSerbatoio(const QString &percorso)
{
    // Read into a copy: a file that fails half-way leaves the set as it was.
    Parametri p = parametri();
    const bool letto = LeggoInFile(percorso, [&p](FileRecord &file) {
        for (const RecordSerbatoio &r : Records) {
            double v = file.ValoreRichiesto(r.numero);
            // Keeps the low byte of the word: 0x1234 becomes 0x34, that is 52.
            if (r.elemento >= 0 && CopiaImpianto(r.elemento))
                v = double(Intero(v) & 0xFF);
            Entrambi(Campo(p, r), v);
        }
    });
    if (!letto)
        return false;
    // Needs the plant type record already loaded, because that word decides the full percent.
    DopoLettura(p, shell::stato().ModoOffline, EdizioneTKRSerbatoio());
    // Only the two tank arrays are copied back, leaving the other parameters out of it.
    parametri().PuntiSerbatoio = p.PuntiSerbatoio;
    parametri().ParametriSerbatoio = p.ParametriSerbatoio;
    return true;
}

bool SalvoParametriSerbatoio(const QString &percorso)
{
    Parametri &p = parametri();
    // Every value is tested before the file is touched; the first that does not fit is recorded
    // and ends the save.
    for (const RecordSerbatoio &r : Records) {
        const double v = shell::Arrotondo(Campo(p, r).Valore, 0);
        const bool byte = r.elemento >= 0 && CopiaImpianto(r.elemento);
        if (byte ? !InByte(v) : !EntraInParola(v)) {
            RegistroFuoriCampo(percorso, r.numero, v, byte ? 1 : 2);
            return false;
        }
    }
    const bool salvato = SalvoInCopia(percorso, [&p](FileRecord &file) {
        for (const RecordSerbatoio &r : Records) {
            double v = shell::Arrotondo(Campo(p, r).Valore, 0);
            if (r.elemento >= 0 && CopiaImpianto(r.elemento)) {
                // The copy is the word's low byte; its high byte stays.
                const qint64 alto = Intero(file.ValoreRichiesto(r.numero)) & 0xFF00;
                // With 0x1234 in the record and a copy of 0x56, the word becomes 0x1256. A high
                // byte of 0x80 or more takes it past 32767, hence the conversion to signed.
                v = shell::ConvertoConSegno16(double((alto | Intero(v)) & 0xFFFF));
            }
            file.ScrivoValore(r.numero, v);
        }
    });
    if (!salvato)
        return false;
    SalvatoComeCorrente(p);
    shell::StatoShell &s = shell::stato();
    // Online, a save sets the changed mark, or clears it while the guided procedure is active;
    // offline the mark is left alone.
    if (!s.ModoOffline)
        s.ParametriModificati = !s.ProceduraGuidataAttiva;
    return true;
}

// The order must match the ColonnaSerbatoio indices, by which ApplicoValoriSerbatoio picks its
// values.
const std::array<const char *, ColonnaSerbatoio::Numero> ColonneSerbatoio = {
    "Liv_Min_Elettrico", "Liv_Min_Percentuale", "Liv_Max_Elettrico", "Liv_Max_Percentuale",
    "Liv_1", "Liv_2", "Liv_3", "Liv_4", "Liv_5", "Tempo",
};

ValoriSerbatoio PredefinitiSerbatoio(int carburante)
{
    if (carburante == CarburanteMetano)
        return {70, 0, 1050, 100, 20, 40, 60, 80, 100, 5000};
    // Used for any fuel code other than CarburanteMetano. The last level, 85 %, lies above the
    // full point at 80 %, so its voltage is extrapolated: 45 + 945 * 85 / 80 gives 1049.
    return {45, 0, 990, 80, 7, 26, 45, 63, 85, 0};
}

bool ValoriSerbatoioInParola(const ValoriSerbatoio &valori)
{
    for (double v : valori) {
        if (!EntraInParola(shell::Arrotondo(v, 0)))
            return false;
    }
    return true;
}

// Ends and level percents go in before the recalculation that depends on them. Only current values
// change, so the saved copies still show the earlier set.
void ApplicoValoriSerbatoio(Parametri &p, const ValoriSerbatoio &v)
{
    namespace C = ColonnaSerbatoio;
    auto &vuoto = p.PuntiSerbatoio[PuntoVuoto];
    auto &pieno = p.PuntiSerbatoio[PuntoPieno];
    vuoto.Millivolt.Valore = v[C::MillivoltVuoto];
    vuoto.Percentuale.Valore = v[C::PercentualeVuoto];
    pieno.Millivolt.Valore = v[C::MillivoltPieno];
    pieno.Percentuale.Valore = v[C::PercentualePieno];
    for (int i = PrimoLivello; i <= UltimoLivello; ++i)
        p.PuntiSerbatoio[std::size_t(i)].Percentuale.Valore = v[std::size_t(C::Livello1 + i - PrimoLivello)];
    p.ParametriSerbatoio[S::TempoRiempimento].Valore = v[C::Tempo];
    RicalcoloMillivoltLivelli(p);
}

// The TKR editions and bit 0x04 take precedence over bit 0x02: type 2 gives CarburanteMetano, type
// 6 CarburanteGPL.
int CarburanteDaPredefinire(const Parametri &p)
{
    const qint64 tipo = Intero(p.ParametriSerbatoio[S::CopiaTipoImpianto].Valore);
    if (EdizioneTKRSerbatoio() || (tipo & 0x04))
        return CarburanteGPL;
    return (tipo & 0x02) ? CarburanteMetano : CarburanteGPL;
}

void VisualizzoParametriSerbatoio(VistaSerbatoio &vista)
{
    const Parametri &p = parametri();
    for (int i = 0; i < NumeroPuntiSerbatoio; ++i) {
        const auto &punto = p.PuntiSerbatoio[std::size_t(i)];
        vista.MostroLivello(i, Intero0(CampoMemorizzato(punto, i).Valore));
    }
    // Bit 1 alone picks the sensor: values 2 and 3 give 1, values 0 and 1 give 0.
    const int sensore = int((Intero(p.ParametriSerbatoio[S::CopiaAbilSensori].Valore) >> 1) & 1);
    vista.ImpostoSensore(sensore, Intero0(p.ParametriSerbatoio[S::TempoRiempimento].Valore));
    vista.MostroSensoreETempo(shell::edizione().EdizioneKPW);
    vista.MostroPredefiniti(CarburanteDaPredefinire(p));
}

// The level texts are tested only for being numbers that fit a word; distance, order and the last
// percent are judged on punti, so the entries must be stored there before the call. The sensor and
// time results are worked out even when a level fails.
EsitoLivelli ControlloLivelli(const IngressiLivelli &in, const Punti &punti)
{
    EsitoLivelli esito;
    using Motivo = EsitoLivelli::Motivo;
    auto mv = [&punti](int i) { return punti[std::size_t(i)].Millivolt.Valore; };
    auto fallito = [&esito](int i, Motivo m, int confronto = -1) {
        esito.motivo = m;
        esito.confronto = confronto;
        return std::optional<int>(i);
    };
    auto livelli = [&]() -> std::optional<int> {
        for (int i = 0; i < NumeroPuntiSerbatoio; ++i) {
            const QString &t = in.testi[std::size_t(i)];
            if (!TestoNumerico(t) || !EntraInParola(shell::ConvertoTestoInNumero(t)))
                return fallito(i, Motivo::Numero);
        }
        const double ultimo = punti[UltimoLivello].Percentuale.Valore;
        if (ultimo < PercentualeUltimoMinima || ultimo > PercentualeUltimoMassima)
            return fallito(UltimoLivello, Motivo::Ultimo);
        // Full and empty too close first: with no clear direction between them, the order of
        // the levels in between means nothing yet.
        if (std::fabs(mv(PuntoPieno) - mv(PuntoVuoto)) < DistanzaMinimaMillivolt)
            return fallito(PuntoVuoto, Motivo::Distanza);
        if (mv(PuntoPieno) > mv(PuntoVuoto)) {
            for (int i = PrimoLivello; i < UltimoLivello; ++i) {
                if (!(mv(i) < mv(i + 1)))
                    return fallito(i, Motivo::Ordine, i + 1);
            }
        } else {
            // Here voltage falls as the tank fills, so each level must lie strictly below the one
            // before it. The scan starts at the last level, and the higher level of a bad pair is
            // the one marked; equal voltages fail too.
            for (int i = UltimoLivello; i > PrimoLivello; --i) {
                if (!(mv(i) < mv(i - 1)))
                    return fallito(i, Motivo::Ordine, i - 1);
            }
        }
        return std::nullopt;
    };
    esito.livello = livelli();
    // Online with the sensor box disabled, neither the choice nor the time is checked.
    if (!in.offline && !in.boxSensAbilitato)
        return esito;
    if (!in.sceltaSens[0] && !in.sceltaSens[1]) {
        esito.sensore = true;
        return esito;
    }
    // Offline the time is checked for either sensor, online only for the second one with kpw set.
    // Both 0 and TempoMassimo are accepted.
    if (in.offline || (in.kpw && in.sceltaSens[1])) {
        const double t = shell::ConvertoTestoInNumero(in.tempo);
        esito.tempo = !TestoNumerico(in.tempo) || t < 0 || t > TempoMassimo;
    }
    return esito;
}

} // namespace ecu
