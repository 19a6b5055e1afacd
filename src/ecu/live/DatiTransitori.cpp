/*
 * Decodes the two answers of the transient screen and offers the key and engine-speed lookups that
 * go with them. The first answer is walked with the selection held in stato(), which must
 * therefore already match the answer's layout. Recognised values go into the returned structure,
 * and the texts of three of them also into the shared live record. The second answer has fixed
 * positions and needs no selection. The lookups work from their arguments alone.
 */
#include "ecu/live/DatiTransitori.h"

#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"

#include <algorithm>
#include <stdexcept>

namespace ecu {

namespace {

// A mask, the value of bit 4, to be tested with & and not used as a shift count.
constexpr int BitLambda1 = 0x10;
constexpr double LimiteDerivata = 1000;
constexpr int MassimoCilindri = 8;

// Tested before the catalogue is consulted, so these ids get width 1 without a lookup there.
bool UnByte(int canale)
{
    return canale == Canale::STATOALIM || canale == CanaleStatoDiscesa || canale == CodiceNumeroCilindri
           || canale == CodiceMascheraCilindri;
}

// The field at p of n bytes, when the answer carries it whole.
std::optional<double> Campo(const Risposta &r, int p, int n)
{
    // Positions count from 1, so a two-byte field at 3 needs a length of 4 or more.
    if (p + n - 1 > r.Lunghezza())
        return std::nullopt;
    return double(r.SenzaSegno(p, n));
}

std::optional<double> ConSegno(std::optional<double> v)
{
    if (!v)
        return v;
    return shell::ConvertoConSegno16(*v);
}

// Limits a value to the range and passes a missing one through: 1500 becomes 1000, -1200 becomes
// -1000.
std::optional<double> Tenuto(std::optional<double> v)
{
    if (!v)
        return v;
    return std::clamp(*v, -LimiteDerivata, LimiteDerivata);
}

QString Formato(int canale)
{
    const QString &f = statoLive().CatalogoCanali[std::size_t(canale)].Formato;
    return f.isEmpty() ? QStringLiteral("#0") : f;
}

QString Testo(std::optional<double> v, int canale, bool aSinistra)
{
    if (!v)
        return TestoMancante();
    const QString t = FormattoNumero(*v, Formato(canale));
    return aSinistra ? TestoASinistra(t) : TestoADestra(t);
}

} // namespace

std::array<CanaleSelezionato, NumeroSlotLive> SelezioneTransitori()
{
    using namespace Canale;
    // The order is the byte layout the decoder walks. CodiceMascheraCilindri must directly follow
    // CodiceNumeroCilindri, whose case reads the byte after its own.
    constexpr int canali[] = {GIRI, MAP, TPS, RPMFH, 18, 19, 20, 21, 22, FLAGTRANS, 23, 24, Lambda1, Lambda2,
                              PRESSBENZINA, CanaleStatoDiscesa, CodiceNumeroCilindri, CodiceMascheraCilindri, STATOALIM};
    std::array<CanaleSelezionato, NumeroSlotLive> s{};
    for (std::size_t k = 0; k < std::size(canali); ++k)
        s[k] = {canali[k], 1, 0};
    return s;
}

DatiTransitori DecodificoDatiTransitori(const Risposta &risposta, int abilSensori, bool filmModel)
{
    const auto &selezione = stato().CanaliSelezionati;
    const auto &catalogo = statoLive().CatalogoCanali;
    auto &dato = stato().DatiTempoReale[0].Dato;
    DatiTransitori d;
    int p = 3;
    for (int k = 0; k < NumeroSlotLive; ++k) {
        const int c = selezione[std::size_t(k)].Canale;
        if (c < 0)
            break;
        int larghezza = 1;
        if (!UnByte(c)) {
            // A channel outside the catalogue has no width: the walk cannot go on past it.
            if (c >= NumeroCanaliCatalogo)
                break;
            larghezza = catalogo[std::size_t(c)].NumByte;
        }
        const std::optional<double> v = Campo(risposta, p, larghezza);
        switch (c) {
        case Canale::TPS: {
            std::optional<double> perc;
            if (v)
                perc = shell::ConvertoTPSInPerc(*v);
            // Metto runs even without a value, so a channel that was met but cut off (visto true,
            // valore empty) differs from one that was not selected.
            d.tps.Metto(perc);
            d.testoTPS = dato[std::size_t(k)] = Testo(perc, c, false);
            break;
        }
        case Canale::Lambda1:
            // With the bit clear, neither the field nor the slot's text is touched, but the
            // position still moves on below.
            if (abilSensori & BitLambda1) {
                d.lambda1.Metto(ConSegno(v));
                d.testoLambda1 = dato[std::size_t(k)] = Testo(d.lambda1.valore, c, true);
            }
            break;
        case Canale::GIRI:
            d.giri.Metto(v);
            d.testoGiri = dato[std::size_t(k)] = Testo(v, c, false);
            break;
        case Canale::RPMFH: d.rpmfh.Metto(ConSegno(v)); break;
        case 18:
            if (filmModel) {
                const std::optional<double> s = ConSegno(v);
                // A signed 512 gives 512 x 100 / 1024 = 50 percent.
                d.tpsfhpos.Metto(s ? std::optional<double>(*s * 100.0 / 1024.0) : std::nullopt);
            } else {
                d.tpsfhpos.Metto(Tenuto(ConSegno(v)));
            }
            break;
        case 19: d.tpsfhneg.Metto(Tenuto(ConSegno(v))); break;
        case 20: {
            const std::optional<double> s = ConSegno(v);
            d.correzione.Metto(s ? std::optional<double>(shell::ConvertoFattoreInPerc(*s)) : std::nullopt);
            break;
        }
        case Canale::STATOALIM:
            d.statoAlimentazione.Metto(v ? std::optional<int>(int(*v)) : std::nullopt);
            break;
        case Canale::FLAGTRANS:
            d.statoTransitorio.Metto(v ? std::optional<int>(int(*v)) : std::nullopt);
            break;
        case CanaleStatoDiscesa:
            d.statoDiscesa.Metto(v ? std::optional<int>(int(*v)) : std::nullopt);
            break;
        case CodiceNumeroCilindri: {
            // Looks one byte ahead without consuming it. The mask's own entry then reaches the
            // default case, which only steps over that byte.
            const std::optional<double> maschera = Campo(risposta, p + 1, 1);
            if (v && maschera) {
                const int n = int(*v);
                // A count of 9 is stored as 0, while the mask is kept as received.
                d.cilindri.Metto(Cilindri{n >= 1 && n <= MassimoCilindri ? n : 0, int(*maschera)});
            } else {
                d.cilindri.Metto(std::nullopt);
            }
            break;
        }
        default:
            break;
        }
        // Done for missing and ignored channels too, otherwise each later channel would be read
        // from the wrong place.
        p += larghezza;
    }
    return d;
}

DatiTransitori2 DecodificoDatiTransitori2(const Risposta &risposta)
{
    DatiTransitori2 d;
    // Each field is tested by itself, so an answer of length 6 fills the first two and leaves both
    // injection times empty.
    if (auto v = Campo(risposta, 3, 2))
        d.smagrimento = shell::ConvertoFattoreInPerc(shell::ConvertoConSegno16(*v));
    if (auto v = Campo(risposta, 5, 2))
        d.acqua = shell::ConvertoGrezzoInTemperatura(*v);
    if (auto v = Campo(risposta, 7, 2))
        d.tempoBenzina = shell::ConvertoTickInMs(*v);
    if (auto v = Campo(risposta, 9, 2))
        d.tempoGas = shell::ConvertoTickInMs(*v);
    return d;
}

QString ChiaveStatoTransitorio(int stato)
{
    // State 1 is not among the known ones and gives "STATOT.99".
    const bool noto = stato == 0 || (stato >= 2 && stato <= 5);
    return QStringLiteral("STATOT.") + QString::number(noto ? stato : 99);
}

QString ChiaveStatoDiscesa(int stato)
{
    const bool noto = stato == 0 || stato == 4 || stato == 5;
    return QStringLiteral("STATO.") + QString::number(noto ? stato : 99);
}

QString ChiaveRitornoMinimo(int s)
{
    return (s == 16 || s == 17 || s == 70 || s == 71) ? QStringLiteral("STATO.4") : QStringLiteral("STATO.0");
}

QString ChiaveRitornoRilascio(int s)
{
    return (s == 18 || s == 73) ? QStringLiteral("STATO.4") : QStringLiteral("STATO.0");
}

std::optional<SezioneGiri> CercoSezioneGiri(const std::array<std::int32_t, 17> &b, double giri)
{
    if (giri < b[0] || giri > b[16])
        return std::nullopt;
    for (int j = 0; j < 16; ++j) {
        const double basso = b[std::size_t(j)], alto = b[std::size_t(j + 1)];
        // Both ends are included and the first match wins, so a speed equal to an inner breakpoint
        // belongs to the section below it, with fraction 1. Requiring basso < alto skips
        // zero-width sections and keeps the division valid. Between 1000 and 2000, a speed of 1500
        // gives 0.5.
        if (basso < alto && basso <= giri && giri <= alto)
            return SezioneGiri{j, (giri - basso) / (alto - basso)};
    }
    return std::nullopt;
}

double CalcoloPosizioneGiri(const std::array<std::int32_t, 17> &b, double larghezza, int sezioni, int indice,
                            double giri)
{
    // Must come before the division by sezioni.
    if (sezioni == 0)
        throw std::invalid_argument("CalcoloPosizioneGiri: no sections");
    // Section 15 is the last one, since its upper end is b[16].
    if (indice < 0 || indice > 15)
        throw std::out_of_range("CalcoloPosizioneGiri: section outside the breakpoints");
    const double passo = larghezza / sezioni;
    const double base = indice > 0 ? indice * passo : 0.0;
    const double basso = b[std::size_t(indice)], alto = b[std::size_t(indice + 1)];
    if (alto == basso)
        return base;
    // With width 320 and 16 sections the step is 20; halfway through section 2 gives 40 + 10 = 50.
    // The speed is not limited to the section, so one outside it lands outside the column.
    return base + passo * (giri - basso) / (alto - basso);
}

} // namespace ecu
