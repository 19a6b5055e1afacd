#include "ecu/adaptivity/LetturaArricchim.h"

#include "ecu/Stato.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/DecodificoCanali.h"
#include "ecu/live/TestiLive.h"
#include "kline/Servizi.h"
#include "platform/forms/Units.h"
#include "shell/Conversioni.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ecu {

namespace {

namespace K = Canale;

constexpr int CanaleIY_TPS = 42;
constexpr double ScartoAmmesso = 10.0;
constexpr int SensorePressioneBenzina = 0x08;   // bit 3 of the sensors' enable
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

// A field's text right-aligned in its 8 characters; a longer one (a 32-bit value) kept whole.
QString Testo(double valore, const QString &formato)
{
    return ValoreADestra(FormattoNumero(valore, formato));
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

int Indice(const std::optional<double> &v)
{
    return v && *v < LatoMappa ? int(*v) : -1;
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

DatiArricchim DecodificoDatiArricchim(const Risposta &risposta, double tipoImpianto, int abilSensori)
{
    DatiArricchim d;
    auto &t = d.Testi;
    auto &f = d.Campi;
    const QString mancante = TestoMancante();
    Lettore l(risposta);
    // Field k from the next n bytes: its slot text, and the label's where one shows it.
    auto campo = [&](int k, int n, int dato, const QString &formato, auto conversione) -> std::optional<double> {
        const std::optional<std::uint32_t> v = l.Prendo(n);
        std::optional<double> x;
        if (v)
            x = conversione(double(*v));
        f[std::size_t(k)] = x ? Testo(*x, formato) : mancante;
        if (dato >= 0)
            t[std::size_t(dato)] = f[std::size_t(k)];
        return x;
    };
    const auto uguale = [](double x) { return x; };
    const auto ms = [](double x) { return shell::ConvertoTickInMs(x); };
    const auto temperatura = [](double x) { return shell::ConvertoGrezzoInTemperatura(x); };
    const QString centesimi = QStringLiteral("#0.00");

    const std::optional<double> giri = campo(0, 2, 4, Formato(K::GIRI), uguale);
    const std::optional<double> map = campo(1, 2, 5, Formato(K::MAP), uguale);
    campo(2, 2, 16, QStringLiteral("#0.0"), [](double x) { return x * 100 / 1024 - 100; });
    for (auto [k, dato, canale, indice] : {std::tuple{3, 2, K::IX, &d.Riga}, std::tuple{4, 3, K::IY, &d.ColonnaBenz},
                                           std::tuple{5, 14, CanaleIY_TPS, &d.ColonnaArr}}) {
        *indice = Indice(campo(k, 1, dato, Formato(canale), uguale));
    }
    campo(6, 2, 6, centesimi, ms);
    const std::optional<double> gas = campo(7, 2, 7, centesimi, ms);
    const std::optional<double> riferimento = campo(8, 2, 8, centesimi, ms);
    d.Lambda1 = campo(9, 2, -1, Formato(K::Lambda1), uguale);
    d.TestoLambda1 = f[9];
    campo(10, 2, -1, Formato(K::Lambda2), uguale);
    // The petrol pressure, in the live record only; without its sensor the slot is "-" filled
    // and the record goes on past its two bytes.
    campo(11, 2, -1, Formato(K::PRESSBENZINA), uguale);
    if (!(abilSensori & SensorePressioneBenzina))
        f[11] = mancante;
    campo(12, 2, 15, Formato(K::TPS), [](double x) { return shell::ConvertoTPSInPerc(x); });
    const std::optional<double> p1 = campo(13, 2, 9, Formato(K::P1), uguale);
    campo(14, 2, 11, Formato(K::TEMPGAS), temperatura);
    campo(15, 2, 12, Formato(K::TEMPERATURAH2O), temperatura);
    campo(16, 1, 13, Formato(K::STATOALIM), uguale);
    for (auto [k, dato, valore] : {std::tuple{17, 17, &d.M}, std::tuple{18, 18, &d.Q}}) {
        *valore = l.ConSegno32();
        f[std::size_t(k)] = *valore ? Testo(**valore, Formato(K::STATOALIM)) : mancante;
        t[std::size_t(dato)] = f[std::size_t(k)];
    }
    auto &record = stato().DatiTempoReale[0].Dato;
    std::copy(f.begin(), f.end(), record.begin());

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
    // The deviation of the gas time from the reference in percent, from both times as their
    // labels show them, written as the number it is (up to 15 significant digits, no fixed
    // decimals): 6.00 against 5.00 is 20, 4.50 against 5.00 is -10 and on green (within ten
    // percent). A reference shown as 0, or a time missing, gives none.
    const double riferimentoMostrato = riferimento ? shell::ConvertoTestoInNumero(t[8]) : 0.0;
    if (!riferimento || !gas || riferimentoMostrato == 0) {
        t[0] = mancante;
    } else {
        const double mostrato = shell::ConvertoTestoInNumero(t[7]);
        const double scarto = (mostrato - riferimentoMostrato) / riferimentoMostrato * 100;
        t[0] = QString::number(scarto, 'g', 15);
        d.ColoreScarto = std::abs(scarto) <= ScartoAmmesso ? platform::colour::Green : platform::colour::White;
    }
    t[10] = p1 && map ? Testo(*p1 - *map, Formato(K::DELTAP)) : mancante;
    return d;
}

} // namespace ecu
