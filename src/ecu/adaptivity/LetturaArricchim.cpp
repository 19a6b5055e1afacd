#include "ecu/adaptivity/LetturaArricchim.h"

#include "ecu/live/DatiLive.h"
#include "ecu/live/DecodificoCanali.h"
#include "ecu/live/TestiLive.h"
#include "kline/Servizi.h"
#include "platform/forms/Units.h"
#include "shell/Conversioni.h"

#include <cmath>
#include <tuple>

namespace ecu {

namespace {

namespace K = Canale;

constexpr int CanaleIY_TPS = 42;
constexpr double ScartoAmmesso = 10.0;
// The deviation of the gas time from the reference is shown in percent with one decimal.
const QString FormatoScarto = QStringLiteral("#0.0");
constexpr int LunghezzaDatiArricchim = 2 + 38;

QByteArray Lettura(std::uint8_t lid)
{
    return kline::RichiestaLettura(lid);
}

QString Formato(int canale)
{
    const QString &f = statoLive().CatalogoCanali[std::size_t(canale)].Formato;
    return f.isEmpty() ? QStringLiteral("#0") : f;
}

QString Testo(double valore, const QString &formato)
{
    return TestoADestra(FormattoNumero(valore, formato));
}

// Walks the record from position 3; an item whose bytes the answer does not hold is missing.
class Lettore
{
public:
    explicit Lettore(const Risposta &r) : r_(r) {}
    std::optional<std::uint32_t> Prendo(int n)
    {
        const int da = pos_;
        pos_ += n;
        if (da + n - 1 > r_.Lunghezza())
            return std::nullopt;
        return r_.SenzaSegno(da, n);
    }
    std::optional<double> ConSegno32()
    {
        const int da = pos_;
        pos_ += 4;
        if (da + 3 > r_.Lunghezza())
            return std::nullopt;
        return r_.ConSegno32(da);
    }

private:
    const Risposta &r_;
    int pos_ = 3;
};

int Indice(const std::optional<std::uint32_t> &v)
{
    return v && *v < std::uint32_t(LatoMappa) ? int(*v) : -1;
}

} // namespace

std::vector<VoceLista> ListaLettureArricchim()
{
    namespace C = CodiceLetturaArricchim;
    std::vector<VoceLista> voci{{Lettura(LidAssiArricchim), C::Assi}};
    for (int m : {0x10, 0x20, 0x30})
        for (int r = 0; r < LatoMappa; ++r)
            voci.push_back({Lettura(LidMappe) + char(m + r), C::Letture});
    voci.push_back({Lettura(LidMappe) + char(SottoIdAbilitazione), C::Letture});
    for (std::uint8_t lid : {0xC5, 0xD0, 0xBA})
        voci.push_back({Lettura(lid), C::Letture});
    return voci;
}

AssiArricchim DecodificoAssiArricchim(const Risposta &risposta)
{
    risposta.RichiedoLunghezzaEsatta(LunghezzaAssi);
    AssiArricchim a;
    auto asse = [&](int primo, std::array<QString, LatoMappa> &testi, bool tps) {
        for (int i = 0; i < LatoMappa; ++i) {
            double x = risposta.SenzaSegno(primo + 2 * i, 2);
            double y = risposta.SenzaSegno(primo + 2 * i + 2, 2);
            if (tps) {
                x = shell::ConvertoTPSInPerc(x);
                y = shell::ConvertoTPSInPerc(y);
            }
            testi[std::size_t(i)] = FormattoNumero(shell::Arrotondo((x + y) / 2, 0), QStringLiteral("#0"));
        }
    };
    asse(3, a.Giri, false);
    asse(3 + 34, a.MAP, false);
    asse(3 + 68, a.TPS, true);
    return a;
}

RigaArricchim DecodificoRigaArricchim(const Risposta &risposta, int sottoIdChiesto)
{
    RigaArricchim riga;
    riga.SottoId = sottoIdChiesto;
    const bool abilitazione = sottoIdChiesto == SottoIdAbilitazione;
    risposta.RichiedoLunghezzaEsatta(abilitazione ? LunghezzaAbilitazione : LunghezzaRigaMappa);
    if (risposta.Byte(3) != sottoIdChiesto || (!abilitazione && (sottoIdChiesto < 0x10 || sottoIdChiesto > 0x3F)))
        throw ErroreRisposta("map row answer for another row");
    if (abilitazione) {
        riga.Abilitazione = risposta.Byte(4);
        return riga;
    }
    for (int c = 0; c < LatoMappa; ++c)
        riga.Parole[std::size_t(c)] = std::uint16_t(risposta.SenzaSegno(4 + 2 * c, 2));
    return riga;
}

DatiArricchim DecodificoDatiArricchim(const Risposta &risposta, double tipoImpianto)
{
    DatiArricchim d;
    auto &t = d.Testi;
    const QString mancante = TestoMancante();
    Lettore l(risposta);
    auto campo = [&](int n, int dato, int canale, auto conversione) -> std::optional<double> {
        const std::optional<std::uint32_t> v = l.Prendo(n);
        std::optional<double> x;
        if (v)
            x = conversione(double(*v));
        if (dato >= 0)
            t[std::size_t(dato)] = x ? Testo(*x, canale >= 0 ? Formato(canale) : QStringLiteral("#0")) : mancante;
        return x;
    };
    const auto uguale = [](double x) { return x; };
    const auto ms = [](double x) { return shell::ConvertoTickInMs(x); };

    const std::optional<double> giri = campo(2, 4, K::GIRI, uguale);
    const std::optional<double> map = campo(2, 5, K::MAP, uguale);
    {
        const std::optional<std::uint32_t> v = l.Prendo(2);
        t[16] = v ? Testo(double(*v) * 100 / 1024 - 100, QStringLiteral("#0.0")) : mancante;
    }
    for (auto [dato, canale, indice] : {std::tuple{2, K::IX, &d.Riga}, std::tuple{3, K::IY, &d.ColonnaBenz},
                                        std::tuple{14, CanaleIY_TPS, &d.ColonnaArr}}) {
        const std::optional<std::uint32_t> v = l.Prendo(1);
        t[std::size_t(dato)] = v ? Testo(*v, Formato(canale)) : mancante;
        *indice = Indice(v);
    }
    const auto tempo = [&](int dato) {
        const std::optional<std::uint32_t> v = l.Prendo(2);
        std::optional<double> x;
        if (v)
            x = ms(*v);
        t[std::size_t(dato)] = x ? Testo(*x, QStringLiteral("#0.00")) : mancante;
        return x;
    };
    tempo(6);
    const std::optional<double> gas = tempo(7);
    const std::optional<double> riferimento = tempo(8);
    d.Lambda1 = campo(2, -1, K::Lambda1, uguale);
    d.TestoLambda1 = d.Lambda1 ? FormattoNumero(*d.Lambda1, Formato(K::Lambda1)) : mancante;
    campo(2, -1, K::Lambda2, uguale);
    l.Prendo(2);    // petrol pressure: the live record's only, not shown here
    campo(2, 15, K::TPS, [](double x) { return shell::ConvertoTPSInPerc(x); });
    const std::optional<double> p1 = campo(2, 9, K::P1, uguale);
    campo(2, 11, K::TEMPGAS, [](double x) { return shell::ConvertoGrezzoInTemperatura(x); });
    campo(2, 12, K::TEMPERATURAH2O, [](double x) { return shell::ConvertoGrezzoInTemperatura(x); });
    campo(1, 13, K::STATOALIM, uguale);
    for (auto [dato, valore] : {std::pair{17, &d.M}, std::pair{18, &d.Q}}) {
        *valore = l.ConSegno32();
        t[std::size_t(dato)] = *valore ? Testo(**valore, Formato(K::STATOALIM)) : mancante;
    }

    // An answer shorter than the record is no working point to trust: nothing is painted.
    if (risposta.Lunghezza() < LunghezzaDatiArricchim)
        d.Riga = d.ColonnaBenz = d.ColonnaArr = -1;

    // Derived values.
    if (giri && gas) {
        try {
            t[19] = Testo(CalcoloPortataGrezza(tipoImpianto, *gas, *giri), Formato(K::DCINJG));
        } catch (const std::exception &) {
            t[19] = mancante;
        }
    } else {
        t[19] = mancante;
    }
    // The deviation of the gas time from the reference in percent, one decimal as its label
    // says, from both times as their labels show them: 6.00 against 5.00 is 20.0, 4.50
    // against 5.00 is -10.0 and on green (the colour takes the deviation itself). A reference
    // shown as 0, or a time missing, gives none.
    const double riferimentoMostrato = riferimento ? shell::ConvertoTestoInNumero(t[8]) : 0.0;
    if (!riferimento || !gas || riferimentoMostrato == 0) {
        t[0] = mancante;
    } else {
        const double mostrato = shell::ConvertoTestoInNumero(t[7]);
        const double scarto = (mostrato - riferimentoMostrato) / riferimentoMostrato * 100;
        t[0] = FormattoNumero(scarto, FormatoScarto);
        d.ColoreScarto = std::abs(scarto) <= ScartoAmmesso ? platform::colour::Green : platform::colour::White;
    }
    t[10] = p1 && map ? Testo(*p1 - *map, Formato(K::DELTAP)) : mancante;
    return d;
}

} // namespace ecu
