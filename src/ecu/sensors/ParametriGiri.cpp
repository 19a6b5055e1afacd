/*
 * Converts the RPM-signal set between the numbers the user sees and the words the ECU and the
 * parameter file carry. DecodificoGiri stores an answer and keeps its period in StatoGiri; on the
 * way back ValoriEcuGiri converts one copy, GiriInCampo tests it and PayloadGiri lays it out as
 * bytes. RegistroBracciGiri ties the decoder to the screen in front through the shared parametri()
 * and statoGiri(). PeriodoDaScrivere can return an original period only after a read or a save has
 * stored one.
 */
#include "ecu/sensors/ParametriGiri.h"

#include "ecu/Decodifica.h"
#include "ecu/Richieste.h"
#include "ecu/Videata.h"
#include "kline/Servizi.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ecu {

namespace {

namespace C = CampoGiri;

constexpr std::int32_t PeriodoSenzaGiri = 3692;
constexpr int PassoWinDPFuori = 7;
constexpr int EsponenteFuori = 3;
const QString Tre = QStringLiteral("#0.000");
const QString Intero = QStringLiteral("#0");

StatoGiri giriCorrente;

// Rounded before its bits are tested: a byte held as 7.9999 counts as 8, where truncation would
// lose bit 3.
int Tipo(double tipoImpianto)
{
    return int(std::llround(tipoImpianto));
}

double PercentualeWinDP(double passo)
{
    return (passo < 0 || passo > 8 ? PassoWinDPFuori : passo) * 12.5;
}

double Scelto(const ParametroEsteso &r, int copia)
{
    return copia == 1 ? r.ValoreSalvato : r.Valore;
}

} // namespace

StatoGiri &statoGiri()
{
    return giriCorrente;
}

int VoceUguale(std::span<const VoceFissa> voci, double valore)
{
    int trovata = -1;
    for (std::size_t i = 0; i < voci.size(); ++i) {
        if (voci[i].valore == valore)
            trovata = int(i);
    }
    return trovata;
}

int VarodexSemi(double tipoImpianto)
{
    return (Tipo(tipoImpianto) >> 3) & 1;
}

// With a tick of 4, 6000 rpm give 20000 microseconds and 5000 ticks, or 2500 when bit 3 makes the
// divisor 2.
std::int32_t ConvertoGiriInPeriodo(double giri, int tipoImpianto)
{
    const double periodo = std::floor(120.0 / giri * 1e6 / shell::edizione().TickCentralina
                                      / (1 + ((tipoImpianto >> 3) & 1)) + 0.5);
    // 0 rpm divides to infinity. The test has to precede the cast, since converting a double
    // outside the int32 range is undefined behaviour.
    if (!std::isfinite(periodo) || periodo > double(std::numeric_limits<std::int32_t>::max())
        || periodo < double(std::numeric_limits<std::int32_t>::min()))
        return PeriodoSenzaGiri;
    return std::int32_t(periodo);
}

std::int32_t ConvertoGiriInPeriodo(double giri)
{
    return ConvertoGiriInPeriodo(giri, Tipo(parametri().ParametriGiri[C::TipoImpianto].Valore));
}

double DividoPerMille(double x)
{
    return x / 1000.0;
}

int EsponenteSicurezza(double percentuale)
{
    // The negated comparison also catches NaN.
    if (!(percentuale > 0))
        return 5;
    // 30 % gives log2(3.33) = 1.74, rounded to 2, so it is sent as 25 %; 200 % gives -1, which the
    // clamp raises to 0.
    const double n = std::floor(std::log(100.0 / percentuale) / std::log(2.0) + 0.5);
    return int(std::clamp(n, 0.0, 5.0));
}

double GiriDaFile(int campo, double v, int tipoImpianto)
{
    switch (campo) {
    case C::PercWinDP: return PercentualeWinDP(v);
    case C::TOnMinCutOff: return AttraversoFormato(shell::ConvertoTickInMs(v), Tre);
    case C::PercWinTON: return AttraversoFormato(v / 1.28, Tre);
    case C::GiriMaxAttendibilita: return AttraversoFormato(shell::ConvertoPeriodoInGiri(v, tipoImpianto), Intero);
    case C::PercSafetyTOn: return 100.0 / std::pow(2.0, v < 1 || v > 4 ? EsponenteFuori : v);
    default: return v;
    }
}

std::int32_t PeriodoDaScrivere(const StatoGiri &s, double giri, int tipoImpianto)
{
    // With a tick of 4 and no Varodex option, a period of 10001 shows as 3000 rpm, which would
    // convert back to 10000; the kept period gives 10001 again. Exact equality works because giri
    // is the same double that was stored in Valore.
    const auto &letto = s.PeriodoLetto;
    if (letto.periodo && letto.giri == giri && letto.varodexSemi == VarodexSemi(tipoImpianto))
        return *letto.periodo;
    return ConvertoGiriInPeriodo(giri, tipoImpianto);
}

std::array<double, NumeroCampiGiri> ValoriEcuGiri(const Parametri &p, const StatoGiri &s, int copia)
{
    const auto &g = p.ParametriGiri;
    // Taken from the same copy as the rpm, so saved values are converted with the saved Varodex
    // option and not with one just changed.
    const int tipo = Tipo(Scelto(g[C::TipoImpianto], copia));
    std::array<double, NumeroCampiGiri> v{};
    for (int campo = 0; campo < NumeroCampiGiri; ++campo) {
        const double x = Scelto(g[std::size_t(campo)], copia);
        double ecu = x;
        switch (campo) {
        case C::PercWinDP: ecu = x / 12.5; break;
        case C::TOnMinCutOff: ecu = shell::ConvertoMsInTick(x); break;
        case C::PercWinTON: ecu = x * 1.28; break;
        case C::GiriMaxAttendibilita: ecu = PeriodoDaScrivere(s, x, tipo); break;
        case C::PercSafetyTOn: ecu = EsponenteSicurezza(x); break;
        default: break;
        }
        v[std::size_t(campo)] = shell::Arrotondo(ecu, 0);
    }
    return v;
}

bool GiriInCampo(const Parametri &p, const StatoGiri &s, int copia)
{
    const auto v = ValoriEcuGiri(p, s, copia);
    for (int campo = 0; campo < NumeroCampiGiri; ++campo) {
        // The period is computed in 32 bits but travels in a signed 16-bit field: with a tick of
        // 4, 900 rpm need 33333 ticks, above 32767, and the copy is refused.
        if (!EntraNelCampo(v[std::size_t(campo)], NumByteGiri(campo)))
            return false;
    }
    return true;
}

QByteArray PayloadGiri(const Parametri &p, const StatoGiri &s, int copia)
{
    QByteArray b = kline::RichiestaScrittura(LidGiri);
    // Scelto takes Valore for every number but 1, so without this test a copia of 2 would send the
    // current values.
    if (copia != 0 && copia != 1)
        return b;
    if (!GiriInCampo(p, s, copia))
        throw ErroreValore("an RPM-signal value does not fit its field");
    const auto v = ValoriEcuGiri(p, s, copia);
    for (int campo = 0; campo < NumeroCampiGiri; ++campo) {
        const int n = NumByteGiri(campo);
        const double x = v[std::size_t(campo)];
        b += shell::ConvertoNumeroInByte(n == 2 ? shell::ConvertoSenzaSegno16(x) : x, n, 0);
    }
    return b;
}

VociGiri DecodificoGiri(const Risposta &risposta, Parametri &p, StatoGiri &s, bool guidata)
{
    if (risposta.Lunghezza() != LunghezzaGiri)
        throw ErroreRisposta("wrong answer length for the RPM-signal set");
    auto &g = p.ParametriGiri;
    LettoreRisposta lettore(risposta);
    VociGiri voci;
    // Field order matters: TipoImpianto, field 0, is stored before the period, field 9, is
    // converted with it. The reader advances through the bytes, so each field is read even when
    // its value is then dropped.
    for (int campo = 0; campo < NumeroCampiGiri; ++campo) {
        auto &r = g[std::size_t(campo)];
        const int n = NumByteGiri(campo);
        const double grezzo = campo <= C::ConfigSensori ? double(lettore.SenzaSegno(n)) : lettore.ConSegno(n);
        double v = grezzo;
        switch (campo) {
        case C::SegnaleGiri:
            if (guidata)
                v = r.Valore;
            break;
        case C::PercWinDP:
            v = PercentualeWinDP(grezzo);
            voci.PercWinDP = std::max(0, VoceUguale(VociPercWinDP, v));
            break;
        case C::PercWinTON:
            // A raw 16 gives 12.5, item 2; a raw 5 gives 3.90625, which no item holds, and selects
            // item 0.
            voci.PercWinTON = std::max(0, VoceUguale(VociPercWinTON, grezzo / 1.28));
            v = GiriDaFile(campo, grezzo, 0);
            break;
        case C::GiriMaxAttendibilita: {
            const int tipo = Tipo(g[C::TipoImpianto].Valore);
            v = GiriDaFile(campo, grezzo, tipo);
            s.PeriodoLetto = {std::int32_t(grezzo), v, VarodexSemi(tipo)};
            break;
        }
        case C::PercSafetyTOn:
            if (grezzo < 0 || grezzo >= double(VociPercSafTON.size()))
                continue;   // no item of the list: the field stays as it was
            voci.PercSafTON = int(grezzo);
            v = VociPercSafTON[std::size_t(grezzo)].valore;
            break;
        default:
            v = GiriDaFile(campo, grezzo, 0);
            break;
        }
        Memorizzo(r, v, Salvato | File);
    }
    return voci;
}

void RegistroBracciGiri(RegistroBracci &registro)
{
    FormaBraccio forma;
    forma.videata = shell::CodiceVideata::T_Giri;
    forma.codici = {CodiceLetturaGiri};
    forma.riarmoSeRifiutata = true;
    forma.memorizzoPrimaDelTest = true;
    forma.lista = Lista::SequenzaMessaggi;
    forma.decodifico = [](const Risposta &r) {
        const VociGiri voci = DecodificoGiri(r, parametri(), statoGiri(), shell::stato().ProceduraGuidataAttiva);
        videataInFronte().SelezionoVociGiri(voci);
    };
    forma.accettata = [] {
        videataInFronte().CaricoSegnaliGiri();
        videataInFronte().AbilitoControlliGiri();
    };
    forma.fine = [] {
        // During the guided installation the decoder has kept Valore, so this tests the source
        // held before the answer, not the byte just read.
        const double sorgente = parametri().ParametriGiri[C::SegnaleGiri].Valore;
        if (shell::stato().ProceduraGuidataAttiva && (sorgente == 1 || sorgente == 2))
            videataInFronte().VisualizzoSegnaleGiri(0);
    };
    registro.Registro(LidGiri, CreoBraccio(std::move(forma)));
}

std::optional<SceltaGiri> SceltaMancanteGiri(bool sorgenteScelta, bool iniezioneScelta)
{
    // With both choices missing the result is Sorgente; Iniezione is reported only once the source
    // is chosen.
    if (!sorgenteScelta)
        return SceltaGiri::Sorgente;
    if (!iniezioneScelta)
        return SceltaGiri::Iniezione;
    return std::nullopt;
}

} // namespace ecu
