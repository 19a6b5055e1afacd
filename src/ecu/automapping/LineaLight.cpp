/*
 * Converts the light set between its forms: the blocks exchanged with the ECU, the pairs of 16-bit
 * records of the working files, and the doubles held in ParametriLight. Reading walks one table of
 * fields in wire order. Writing goes through ValoriDaScrivere, which rounds and bounds the chosen
 * copy of the set before PayloadParametriLight lays out the bytes. No state is kept here: the
 * functions work on the set passed in or on the one from parametri(), and a few look at the
 * edition or the screen in front.
 */
#include "ecu/automapping/LineaLight.h"

#include "ecu/Decodifica.h"
#include "ecu/ErroreValore.h"
#include "ecu/FileLavoro.h"
#include "kline/Servizi.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <algorithm>
#include <cmath>

namespace ecu {

namespace {

constexpr double DueAlla16 = 65536.0;
constexpr double DueAlla32 = 4294967296.0;

// The signed 16-bit form of a half 0..65535.
double MezzaConSegno(double mezza)
{
    // 32767 stays as it is, 32768 becomes -32768 and 65535 becomes -1.
    return mezza > 32767.0 ? mezza - DueAlla16 : mezza;
}

// A record's half as 0..65535 (a negative half plus 65536; anything wider cut to 16 bits).
double MezzaSenzaSegno(double mezza)
{
    return double(ValoreInParola(mezza));
}

double Finito(double v, const char *campo)
{
    // A NaN compares false with both bounds, so the range check in NelCampo and the clamp in
    // Tenuto would let it through without this test.
    if (!std::isfinite(v))
        throw ErroreValore(std::string("light line: ") + campo + " is not a number");
    return v;
}

// Brings an outlying value to the nearer bound without an error, where NelCampo refuses it.
double Tenuto(double v, double minimo, double massimo)
{
    return std::clamp(v, minimo, massimo);
}

// A field of record n rounded half up, held within minimo..massimo: ErroreValore naming the
// record and the range otherwise.
double NelCampo(double v, int record, const char *campo, double minimo, double massimo)
{
    // The range is tested after the rounding: for a byte 255.4 fits as 255, while 255.5 becomes
    // 256 and is refused.
    const double r = shell::Arrotondo(Finito(v, campo), 0);
    if (r < minimo || r > massimo)
        throw ErroreValore(record, v, minimo, massimo);
    return r;
}

// A 16-bit field of record n; -32768..65535 fits (a negative value goes as its two's
// complement).
double Parola(double v, int record, const char *campo)
{
    return NelCampo(v, record, campo, -32768.0, 65535.0);
}

double Byte(double v, int record, const char *campo)
{
    return NelCampo(v, record, campo, 0.0, 255.0);
}

double CopiaScelta(const ParametroCentralina &r, bool correnti)
{
    return correnti ? r.Valore : r.ValoreSalvato;
}

// The fields of the read answer in their order, with their widths (the slots' NumByte).
struct CampoLettura
{
    int slot;
    int numByte;
    bool sempreSalvato;     // ValoreSalvato follows whatever the screen in front
};

// The rows must stay in wire order, because the decoder takes the fields one after the other;
// their widths add up to the 18 data bytes.
constexpr CampoLettura Lettura[] = {
    {SlotLight::M, 4, false},           {SlotLight::Q, 4, false},
    {SlotLight::TonMin, 2, false},      {SlotLight::Cilindrata, 2, false},
    {SlotLight::Cilindri, 2, false},    {SlotLight::Correzione, 2, true},
    {SlotLight::AbilSensori, 1, true},  {SlotLight::ConfigSensori, 1, true},
};

} // namespace

MezzeParole DivisoInMezze(double valore)
{
    const double n = std::nearbyint(valore);     // halves to even in the default rounding mode
    // floor, unlike truncation, keeps the low half within 0..65535 for negative values: -100000
    // gives floor(-1.53) = -2, so the low half is -100000 + 131072 = 31072.
    const double bassa = n - std::floor(n / DueAlla16) * DueAlla16;
    double alta = std::nearbyint((n - bassa) / DueAlla16);
    // Wraps the high half into 0..65535, the range MezzaConSegno expects: -2 becomes 65534 here
    // and -2 again in the result.
    alta -= std::floor(alta / DueAlla16) * DueAlla16;
    return {MezzaConSegno(alta), MezzaConSegno(bassa)};
}

// Undoes DivisoInMezze for an M in range: the halves 0 and -25536 give 0 x 65536 + 40000 = 40000.
double UniscoM(double alta, double bassa)
{
    const double a = MezzaSenzaSegno(alta);
    if (a >= 32768.0)
        return MassimoM;
    return a * DueAlla16 + MezzaSenzaSegno(bassa);
}

double UniscoQ(double alta, double bassa)
{
    // The high half is cut to 16 bits before it gets its sign, so a record holding 65534 reads
    // like one holding -2: with a low half of 31072 both give -100000.
    return MezzaConSegno(MezzaSenzaSegno(alta)) * DueAlla16 + MezzaSenzaSegno(bassa);
}

void DecodificoParametriLight(const Risposta &risposta, Parametri &p, bool mantengoSalvati)
{
    risposta.RichiedoLunghezzaEsatta(LunghezzaLetturaLight);
    LettoreRisposta lettore(risposta);
    for (const CampoLettura &c : Lettura) {
        ParametroCentralina &r = p.ParametriLight[std::size_t(c.slot)];
        double v = lettore.ConSegno(c.numByte);
        // With M at 0 the line would give Q for any TON.
        if (c.slot == SlotLight::M && v == 0.0)
            v = 1.0;
        // The slot keeps a percentage, so its value must not be handed to PayloadCorrezioneLight,
        // which takes the factor itself.
        if (c.slot == SlotLight::Correzione)
            v = shell::ConvertoFattoreInPerc(v);
        r.Valore = v;
        if (c.sempreSalvato || !mantengoSalvati)
            r.ValoreSalvato = v;
    }
}

bool MantengoSalvatiLight()
{
    const shell::StatoShell &s = shell::stato();
    return s.VideataAttiva == shell::CodiceVideata::ModiLight && s.VideataModificata[9];
}

ValoriLight ValoriDaScrivere(const Parametri &p, bool correnti)
{
    auto valore = [&](int slot) { return CopiaScelta(p.ParametriLight[std::size_t(slot)], correnti); };
    ValoriLight v;
    // M and Q are moved to their bounds, so an M of -5 goes out as 0; the four values after them
    // throw when they do not fit.
    v.M = Tenuto(std::nearbyint(Finito(valore(SlotLight::M), "M")), 0.0, MassimoM);
    v.Q = Tenuto(std::nearbyint(Finito(valore(SlotLight::Q), "Q")), MinimoQ, MassimoQ);
    v.TonMin = Parola(valore(SlotLight::TonMin), RecordLight::TonMin, "TON min");
    v.Cilindrata = Parola(valore(SlotLight::Cilindrata), RecordLight::Cilindrata, "displacement");
    v.AbilSensori = Byte(valore(SlotLight::AbilSensori), RecordLight::AbilSensori, "copy of 163");
    v.ConfigSensori = Byte(valore(SlotLight::ConfigSensori), RecordLight::ConfigSensori, "copy of 164");
    return v;
}

ParametroCentralina &ParametroLight(int slot)
{
    return parametri().ParametriLight.at(std::size_t(slot));
}

QByteArray PayloadParametriLight(const Parametri &p, bool correnti)
{
    const ValoriLight v = ValoriDaScrivere(p, correnti);
    QByteArray b = kline::RichiestaScrittura(LidLight);
    b += shell::ConvertoNumeroInByte(ConvertoSenzaSegno32(v.M), 4, 0);
    // A negative Q goes as its two's complement: -100 becomes 4294967196 before it is cut into 4
    // bytes.
    b += shell::ConvertoNumeroInByte(ConvertoSenzaSegno32(v.Q), 4, 0);
    b += shell::ConvertoNumeroInByte(shell::ConvertoSenzaSegno16(v.TonMin), 2, 0);
    b += shell::ConvertoNumeroInByte(shell::ConvertoSenzaSegno16(v.Cilindrata), 2, 0);
    b += shell::ConvertoNumeroInByte(v.AbilSensori, 1, 0);
    b += shell::ConvertoNumeroInByte(v.ConfigSensori, 1, 0);
    return b;
}

double FattoreTenuto(double fattore)
{
    // A factor of 0.4 rounds to 0 and is then raised to 1, so a zero factor is not sent.
    return Tenuto(shell::Arrotondo(Finito(fattore, "correction factor"), 0), FattoreMinimo, FattoreMassimo);
}

QByteArray PayloadCorrezioneLight(double fattore)
{
    QByteArray b = kline::RichiestaScrittura(LidCorrezioneLight);
    b += shell::ConvertoNumeroInByte(FattoreTenuto(fattore), 2, 0);
    return b;
}

double CalcoloQD(double ton, double m, double q)
{
    // The exponent belongs to the edition, so the same M and Q describe another line under another
    // exponent.
    return ton * m / std::pow(2.0, shell::edizione().EsponenteLight) + q;
}

double CalcoloQDCorrente(double ton)
{
    const auto &l = parametri().ParametriLight;
    return CalcoloQD(ton, l[SlotLight::M].Valore, l[SlotLight::Q].Valore);
}

double ConvertoSenzaSegno32(double valore)
{
    // The sum is exact, since a double holds whole numbers up to 2^53.
    return valore < 0.0 ? valore + DueAlla32 : valore;
}

} // namespace ecu
