/*
 * Switches the diagnosis of single fault codes on and off in the calibration image and gives a
 * newly enabled code its default calibration. The sensor functions for TPS, lambda and engine
 * speed hand their wanted and saved flags to SalvoDiagnosiCodice, which decides whether the change
 * is allowed, sets the enable bit and calls ScrivoPredefiniti when the code goes from off to on.
 * Defaults come from the shared tables in stato(). The enable bits in the image also tell
 * ControlloUsoAggiuntivo which additional parameters other codes are using.
 */
#include "diagnostics/ModuloDiagnostica.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Conversioni.h"
#include "diagnostics/Numerazione.h"
#include "diagnostics/ParametriAggiuntivi.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/Parametri.h"
#include "kline/StatoLink.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <cmath>

namespace diagnostics {

namespace {

constexpr int CodiceTPS = IndiceCodice("P1120");
constexpr int CodiceGiri = IndiceCodice("P1335");
// Indexed by probe number: 0 is P1130, 1 is P1150.
constexpr int CodiciSonde[2] = {IndiceCodice("P1130"), IndiceCodice("P1150")};
constexpr int RecordTipoImpianto = 161;

qint64 Parola(ecu::FileRecord &immagine, int record)
{
    return qint64(std::llround(immagine.ValoreRichiesto(record)));
}

// A value into its record, refused when it is no 16-bit ECU word (signed, or unsigned as the
// enable and option words are held).
void Scrivo(ecu::FileRecord &immagine, int record, double valore)
{
    const double v = std::round(valore);
    // Written as a negated test so that NaN, which fails both comparisons, is refused too.
    // Rounding comes first: 65535.4 is accepted as 65535, 65535.5 becomes 65536 and is refused.
    if (!(v >= -32768.0 && v <= 65535.0))
        throw ecu::ErroreValore(record, valore, -32768, 65535);
    immagine.ScrivoValore(record, v);
}

void ImpostoBit(ecu::FileRecord &immagine, int record, int bit, bool acceso)
{
    // The other bits of the word belong to other codes and must survive: switching bit 3 on turns
    // 0x0005 into 0x000D, and off turns it back.
    const qint64 maschera = qint64(1) << bit;
    const qint64 parola = Parola(immagine, record);
    Scrivo(immagine, record, double(acceso ? parola | maschera : parola & ~maschera));
}

bool BitAcceso(ecu::FileRecord &immagine, int record, int bit)
{
    return (Parola(immagine, record) >> bit) & 1;
}

double ValoreCaratteristica(const CodiceDiagnosi &codice, int k, int c)
{
    const double v = codice.Caratteristiche[std::size_t(c)].Valore;
    // The table's conversion limits are in millivolts and go to the ECU as points for every code;
    // the physical limits are converted for the TPS code only.
    switch (c) {
    case Caratteristica::MinConvmV:
    case Caratteristica::MaxConvmV:
        return ConvertoMvInPunti(v);
    case Caratteristica::MinFis:
    case Caratteristica::MaxFis:
        return k == CodiceTPS ? shell::ConvertoPercInTPS(v) : v;
    default:
        return v;
    }
}

// The code's calibration as a code switched on from a sensor screen starts with.
void ScrivoPredefiniti(ecu::FileRecord &immagine, int k)
{
    const StatoDiagnostica &d = stato();
    const CodiceDiagnosi &codice = d.TabellaDiagnosi.at(std::size_t(k));
    using namespace Caratteristica;
    for (int c : {N1, Q1, N2, Q2, MinConvmV, MaxConvmV, MinFis, MaxFis})
        Scrivo(immagine, RecordCaratteristica(c, k), ValoreCaratteristica(codice, k, c));
    // One bit number serves all three option words, each in its own record.
    const int bit = BitCodice(k);
    ImpostoBit(immagine, RecordOpzione(Opzione::Switch_Gasoline, k), bit, codice.Switch_Gasoline.Predefinita);
    ImpostoBit(immagine, RecordOpzione(Opzione::Buzzer, k), bit, codice.Buzzer.Attiva == 1);
    ImpostoBit(immagine, RecordOpzione(Opzione::Spia_Check, k), bit, codice.Spia_Check.Attiva == 1);

    const int carburante = PrendoIndiceCarburante(immagine.ValoreRichiesto(RecordTipoImpianto));
    for (const std::int16_t a : codice.P_Agg) {
        // The validity test comes first because the number is used as an index below. A parameter
        // that another enabled code uses keeps its present value.
        if (!AggiuntivoValido(a) || !ControlloUsoAggiuntivo(a, k, immagine))
            continue;
        const ParametroAggiuntivo &par = d.ParametriAggiuntivi[std::size_t(a)];
        Scrivo(immagine, RecordAggiuntivo(a), AggiuntivoInEcu(a, par.Predefinito[std::size_t(carburante)]));
    }
}

bool Uno(int flag)
{
    return flag == 1;
}

} // namespace

void SalvoDiagnosiCodice(ecu::FileRecord &immagine, int k, bool flag, bool &salvata)
{
    const CodiceDiagnosi &codice = stato().TabellaDiagnosi.at(std::size_t(k));
    const int record = RecordAbilitazione(k), bit = BitCodice(k);
    if (!shell::stato().ModoOffline) {
        const bool eseguibile = CodiceSupportato(k) && kline::stato().IdentificazioneECU.FlagIdentita;
        // Online, a code that cannot run is forced off even when asked on. A code that can run but
        // is not foreseen keeps its bit. Both return with the saved flag unchanged; offline, none
        // of these checks apply.
        if (!eseguibile)
            ImpostoBit(immagine, record, bit, false);
        if (!eseguibile || !codice.Previsto)
            return;
    }
    ImpostoBit(immagine, record, bit, flag);
    // Defaults are written only on the change from off to on, so saving an already enabled code
    // again keeps its adjusted calibration.
    if (flag && !salvata)
        ScrivoPredefiniti(immagine, k);
    // Set last: if a default is refused by an exception, the flag stays off and the next save
    // writes the defaults again.
    salvata = flag;
}

void SalvoDiagnosiTPS(ecu::FileRecord &immagine, int &diagnosiTPS, int &diagnosiTPSSalvata)
{
    // The flags are integers here, so the saved one passes through a bool and comes back as 0 or
    // 1.
    bool salvata = Uno(diagnosiTPSSalvata);
    SalvoDiagnosiCodice(immagine, CodiceTPS, Uno(diagnosiTPS), salvata);
    diagnosiTPSSalvata = salvata ? 1 : 0;
}

void SalvoDiagnosiLambda(ecu::FileRecord &immagine, int sonda)
{
    ecu::ParametriSonda &s = ecu::parametri().SondaLambda.at(std::size_t(sonda));
    // Both flags belong to the shared probe parameters, so the saved one is updated in place.
    SalvoDiagnosiCodice(immagine, CodiciSonde[sonda], s.Diagnosi, s.DiagnosiSalvata);
}

void SalvoDiagnosiGiri(ecu::FileRecord &immagine, int &diagnosiGiri, int &diagnosiGiriSalvata)
{
    bool salvata = Uno(diagnosiGiriSalvata);
    SalvoDiagnosiCodice(immagine, CodiceGiri, Uno(diagnosiGiri), salvata);
    diagnosiGiriSalvata = salvata ? 1 : 0;
}

bool ControlloUsoAggiuntivo(int parametro, int escluso, ecu::FileRecord &immagine)
{
    const auto &tabella = stato().TabellaDiagnosi;
    for (int n = 0; n < NumeroCodici; ++n) {
        if (n == escluso)
            continue;
        for (const std::int16_t a : tabella[std::size_t(n)].P_Agg) {
            // Listing the parameter is not enough; the other code must also be enabled. If two
            // codes share parameter 7 and one is on, switching on the other finds it in use.
            if (a == parametro && BitAcceso(immagine, RecordAbilitazione(n), BitCodice(n)))
                return false;
        }
    }
    return true;
}

} // namespace diagnostics
