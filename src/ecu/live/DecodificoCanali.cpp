/*
 * Decodes a live answer into the display texts of DatiTempoReale[0], following the channel
 * selection in stato(). Each slot either consumes bytes, converted and formatted by channel, or is
 * computed from slots decoded earlier in the same answer. Memoria links the two by recording where
 * each needed channel was written, and the computations read those texts back. Order in the
 * selection therefore matters: a computed channel must come after its inputs. The duty-cycle and
 * throttle-calibration formulas at the end can also be called on their own.
 */
#include "ecu/live/DecodificoCanali.h"

#include "ecu/Parametri.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <cmath>
#include <stdexcept>

namespace ecu {

namespace {

// Bits of the sensor-enable word: a clear bit marks the sensor absent.
namespace BitAbilSensori {
// These are bit numbers for a shift, not masks.
constexpr int TPS = 0;
constexpr int PressioneBenzina = 3;
constexpr int Lambda1 = 4;
constexpr int Lambda2 = 5;
constexpr int Acqua = 8;
} // namespace BitAbilSensori

// What one call of the decoder remembers: the slot in which each channel was decoded.
class Memoria
{
public:
    // Slot 0 is a valid slot, so -1 has to stand for "not decoded yet".
    Memoria() { slot_.fill(-1); }
    // If a channel is selected twice, the later slot replaces the earlier one.
    void Ricordo(int canale, int slot) { slot_.at(std::size_t(canale)) = slot; }
    bool Ricordato(int canale) const { return slot_.at(std::size_t(canale)) >= 0; }
    int Slot(int canale) const { return slot_.at(std::size_t(canale)); }

private:
    std::array<int, NumeroCanaliCatalogo> slot_{};
};

// Lists the channels that are looked up again later: inputs of the computed channels, sensor
// channels that may have to be hidden afterwards, and the sensor-enable word itself. A new
// computed channel needs its inputs added here, or it will show as missing.
bool CanaleRicordato(int canale)
{
    switch (canale) {
    case Canale::P1: case Canale::MAP: case Canale::TPS: case Canale::Lambda1:
    case Canale::Lambda2: case Canale::GIRI: case Canale::TONINJB: case Canale::TONINJG:
    case Canale::TONREF: case Canale::ABILSENS: case Canale::TEMPERATURAH2O:
    case Canale::PRESSBENZINA: case Canale::TIPO_IMP:
        return true;
    default:
        return false;
    }
}

// The sensor bit that hides a channel, or -1.
int BitSensore(int canale)
{
    switch (canale) {
    case Canale::TPS: return BitAbilSensori::TPS;
    case Canale::Lambda1: return BitAbilSensori::Lambda1;
    case Canale::Lambda2: return BitAbilSensori::Lambda2;
    case Canale::PRESSBENZSTIMATA:
    case Canale::PRESSBENZINA: return BitAbilSensori::PressioneBenzina;
    case Canale::TEMPERATURAH2O: return BitAbilSensori::Acqua;
    default: return -1;
    }
}

bool BitAcceso(double parola, int bit)
{
    // The word may have been read back from a text as a double, so it is rounded to an integer
    // before shifting. For 9, bit 3 is set and bit 2 is clear.
    const auto intero = static_cast<long long>(std::nearbyint(parola));
    return (intero >> bit & 1) != 0;
}

bool TKR()
{
    const shell::Edizione &ed = shell::edizione();
    return ed.EdizioneTKR || ed.EdizioneTKRHVP;
}

// The shown value of a byte-carrying channel, with its format.
struct Valore
{
    double numero;
    QString formato;
};

// Some channels replace the catalogue format with their own, which is why the format is returned
// together with the number.
Valore Converto(int canale, double v, const QString &formato)
{
    switch (canale) {
    case Canale::P1:
    case Canale::MAP:
    case Canale::Lambda1:
    case Canale::Lambda2:
        return {shell::ConvertoConSegno16(v), formato};
    case Canale::TEMPGAS:
    case Canale::TEMPERATURAH2O:
        return {shell::ConvertoGrezzoInTemperatura(v), formato};
    case Canale::TPS:
        return {shell::ConvertoTPSInPerc(v), formato};
    case Canale::TONINJB:
    case Canale::TONINJG:
    case Canale::TONREF:
        return {shell::ConvertoTickInMs(v), formato};
    // A raw 512 becomes 2500.
    case Canale::ALIMSENS:
        return {v * 5000.0 / 1024.0, formato};
    case Canale::QD:
        // In these editions a raw 80 is shown as 2.50; in the others the raw number keeps the
        // catalogue format.
        if (TKR() || shell::edizione().EdizioneV93M)
            return {v / 32.0, QStringLiteral("#0.00")};
        return {v, formato};
    case Canale::PRESSBENZSTIMATA:
    case Canale::PRESSBENZINA: {
        const double p = shell::ConvertoConSegno16(v);
        // The sign is applied before the scaling: in the TKR editions 35 becomes 3.5.
        return {TKR() ? p / 10.0 : p, formato};
    }
    case Canale::DELTAPTOT:
    case Canale::DELTAPORTATA:
        return {shell::ConvertoFattoreInPerc(v), formato};
    case Canale::TIPO_IMP:
        return {v, QStringLiteral("#0")};
    default:
        return {v, formato};
    }
}

// Works for one answer only: the memory starts empty and is not reset. It keeps a reference to the
// answer, which must outlive the object, and writes straight into the shared texts.
class Decodificatore
{
public:
    explicit Decodificatore(const QByteArray &risposta)
        : risposta_(risposta), dati_(stato().DatiTempoReale[0].Dato) {}

    void Eseguo()
    {
        const auto &selezione = stato().CanaliSelezionati;
        int p = 3;
        for (int s = 0; s < NumeroSlotLive; ++s) {
            const int c = selezione[std::size_t(s)].Canale;
            // The first negative channel ends the selection, and the slots from there on keep
            // their old texts.
            if (c < 0)
                return;
            p += Slot(s, c, p);
        }
    }

private:
    // Decodes slot s holding channel c at position p; returns the bytes it took.
    int Slot(int s, int c, int p)
    {
        // The computed channels come first and return 0: they have no bytes in the answer, so the
        // next slot starts at the same position.
        switch (c) {
        case Canale::DELTAP: Scrivo(s, DifferenzaPressione()); return 0;
        case Canale::DCINJB: Scrivo(s, DutyCycle(Canale::TONINJB, c)); return 0;
        case Canale::DCINJG: Scrivo(s, DutyCycle(Canale::TONINJG, c)); return 0;
        case Canale::ScartoTempoIniezione: Scrivo(s, ScartoIniezione()); return 0;
        case Canale::Parola32:
        case Canale::Parola32ConSegno: {
            // A word cut short by the answer's end is the number of the bytes it holds; one
            // with none of its bytes is missing.
            if (p > risposta_.size()) {
                Scrivo(s, TestoMancante());
                // The full width is returned even when bytes are missing, so the slots after this
                // one also fall past the end.
                return 4;
            }
            double v = Numero(p, 4);
            if (c == Canale::Parola32ConSegno)
                v = shell::ConvertoConSegno32(v);
            Scrivo(s, ValoreADestra(FormattoNumero(v, QStringLiteral("#0"))));
            return 4;
        }
        default:
            break;
        }

        const CanaleCatalogo &voce = statoLive().CatalogoCanali.at(std::size_t(c));
        const int w = voce.NumByte;
        // Positions count from 1: two bytes at position 3 need an answer of 4 bytes. A channel cut
        // off here is not remembered, so values computed from it show as missing too.
        if (p + w - 1 > risposta_.size()) {
            Scrivo(s, TestoMancante());
            return w;
        }
        const double grezzo = Numero(p, w);
        const Valore v = Converto(c, grezzo, voce.Formato);
        QString testo = ValoreADestra(FormattoNumero(v.numero, v.formato));
        const int bit = BitSensore(c);
        if (bit >= 0 && SensoreAssente(bit))
            testo = TestoMancante();
        Scrivo(s, testo);
        if (CanaleRicordato(c))
            memoria_.Ricordo(c, s);
        // Sensor channels may stand on either side of this word. Those already written are
        // corrected now; those still to come test their bit through SensoreAssente.
        if (c == Canale::ABILSENS)
            ControlloSensoriPrecedenti(v.numero);
        return w;
    }

    double Numero(int p, int w) const
    {
        // Turns the position counted from 1 into a byte offset. mid returns fewer bytes when the
        // answer ends early.
        return shell::ConvertoByteInNumero(risposta_.mid(p - 1, w));
    }

    void Scrivo(int s, const QString &testo) { dati_.at(std::size_t(s)) = testo; }

    const QString &Testo(int canale) const
    {
        // The channel must have been remembered: otherwise its slot is -1, which becomes a huge
        // index and makes at() throw.
        return dati_.at(std::size_t(memoria_.Slot(canale)));
    }

    // Computations start from the displayed text, so they carry the rounding of the channel's
    // format and not the full raw precision.
    double NumeroDi(int canale) const { return shell::ConvertoTestoInNumero(Testo(canale)); }

    // A sensor channel decoded after the sensor-enable word tests its bit itself.
    bool SensoreAssente(int bit) const
    {
        // Until the sensor-enable word has been decoded, no sensor counts as absent.
        return memoria_.Ricordato(Canale::ABILSENS) && !BitAcceso(NumeroDi(Canale::ABILSENS), bit);
    }

    // At the sensor-enable slot: hides the sensor channels decoded before it.
    void ControlloSensoriPrecedenti(double parola)
    {
        for (int canale : {Canale::TPS, Canale::Lambda1, Canale::Lambda2, Canale::PRESSBENZINA,
                           Canale::TEMPERATURAH2O}) {
            if (memoria_.Ricordato(canale) && !BitAcceso(parola, BitSensore(canale)))
                Scrivo(memoria_.Slot(canale), TestoMancante());
        }
    }

    // True when every input channel was decoded earlier in this answer.
    bool Ingressi(std::initializer_list<int> canali) const
    {
        for (int c : canali) {
            if (!memoria_.Ricordato(c))
                return false;
        }
        return true;
    }

    // True when the texts of the inputs are all numbers.
    bool Numerici(std::initializer_list<int> canali) const
    {
        for (int c : canali) {
            if (!TestoNumerico(Testo(c)))
                return false;
        }
        return true;
    }

    QString DifferenzaPressione() const
    {
        // An input not decoded earlier gives the missing text, while one that was decoded but is
        // not a number gives the empty text. The order matters, because Numerici looks up slots
        // that must exist. The other computed channels follow the same pattern.
        if (!Ingressi({Canale::P1, Canale::MAP}))
            return TestoMancante();
        if (!Numerici({Canale::P1, Canale::MAP}))
            return TestoVuoto();
        return ValoreADestra(FormattoNumero(NumeroDi(Canale::P1) - NumeroDi(Canale::MAP), QStringLiteral("#0")));
    }

    QString DutyCycle(int tempo, int canale) const
    {
        if (!Ingressi({tempo, Canale::GIRI, Canale::TIPO_IMP}))
            return TestoMancante();
        if (!Numerici({tempo, Canale::GIRI, Canale::TIPO_IMP}))
            return TestoVuoto();
        // May throw on a result that is not finite, which ends the decoding of the whole answer.
        const double dc = CalcoloPortataGrezza(NumeroDi(Canale::TIPO_IMP), NumeroDi(tempo), NumeroDi(Canale::GIRI));
        return ValoreADestra(FormattoNumero(dc, statoLive().CatalogoCanali.at(std::size_t(canale)).Formato));
    }

    QString ScartoIniezione() const
    {
        if (!Ingressi({Canale::TONINJB, Canale::TONREF}))
            return TestoMancante();
        if (!Numerici({Canale::TONINJB, Canale::TONREF}))
            return TestoVuoto();
        const double a = NumeroDi(Canale::TONINJB);
        const double b = NumeroDi(Canale::TONREF);
        // Testing b avoids a division by zero, and a zero time on either side gives 0 instead of a
        // deviation. With a = 5.5 and b = 5 the result is 10.0.
        const double scarto = (a == 0.0 || b == 0.0) ? 0.0 : (a - b) * 100.0 / b;
        return ValoreADestra(FormattoNumero(scarto, QStringLiteral("#0.0")));
    }

    const QByteArray &risposta_;
    std::array<QString, 30> &dati_;
    Memoria memoria_;
};

} // namespace

void DecodificoCanali(const QByteArray &risposta, int /*identificatore*/)
{
    // Exceptions stop here and the caller gets no sign of them. Texts written before the failure
    // stay in place, so the record can hold a mix of new and old slots.
    try {
        Decodificatore(risposta).Eseguo();
    } catch (const std::exception &) {
        // A channel that cannot be decoded ends the decoding; the slots after it keep their texts.
    }
}

double CalcoloPortataGrezza(double opzione, double a, double b)
{
    // Bit 3 of opzione halves the divisor from 1200 to 600. With a = 5 and b = 3000 the result is
    // 12.5 when it is clear and 25 when it is set.
    const int k = BitAcceso(opzione, 3) ? 1 : 0;
    const double risultato = a * b / (1200.0 / (1 + k));
    if (!std::isfinite(risultato))
        throw std::overflow_error("duty cycle out of range");
    return risultato;
}

double ConvertoElettricoInTPS(double x, double offset, double amplificazione, double costante)
{
    // Both divisions round down, and the order of the steps affects the result. With x = 100,
    // offset 80, amplification 1024 and constant 4, the inner value is 720, and 724 / 8 = 90.5
    // gives 90.
    const double interno = std::floor(amplificazione * (8.0 * x - offset) / 1024.0);
    const double risultato = std::floor((costante + interno) / 8.0);
    if (!std::isfinite(risultato))
        throw std::overflow_error("throttle value out of range");
    return risultato;
}

double ConvertoElettricoInTPS(double x)
{
    // The calibration is read at each call, so a change in parametri() takes effect on the next
    // conversion.
    const Parametri &p = parametri();
    return ConvertoElettricoInTPS(x, p.OffsetTPS.Valore, p.AmplTPS.Valore, p.CostanteTPS.Valore);
}

} // namespace ecu
