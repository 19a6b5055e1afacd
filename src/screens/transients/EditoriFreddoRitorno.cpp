#include "screens/transients/EditoriFreddoRitorno.h"

#include "ecu/Parametri.h"
#include "ecu/live/TestiLive.h"
#include "screens/AvvisoLimiti.h"
#include "screens/FiltroCaselle.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QScopedValueRollback>

#include <cmath>
#include <utility>

namespace screens {

namespace {

using ecu::ParametroEsteso;

const QString FormatoFreddo = QStringLiteral("#0.0");
// The offline editor takes the longest time on petrol from 4 s.
constexpr double MinimoPermanenzaBenzinaOffline = 4;

double Numero(const platform::TextBox &box)
{
    return shell::ConvertoTestoInNumero(box.Text());
}

// A value in the box, in its format, right-aligned as the display routine shows it.
void Mostro(platform::TextBox &box, double v, const QString &formato)
{
    box.setText(AllineatoA(ecu::FormattoNumero(v, formato.isEmpty() ? QStringLiteral("#0") : formato),
                           box.MaxLength()));
}

} // namespace

EditoriFreddoRitorno::EditoriFreddoRitorno(TelaioTranRil &t, Servizi servizi) : t_(t), servizi_(std::move(servizi))
{
    ImpostoFreddo();
    ImpostoRitorno();
}

// ---- cold start ---------------------------------------------------------------------------------

void EditoriFreddoRitorno::ImpostoFreddo()
{
    t_.DatoFreddo.forEach([this](int i, platform::TextBox &box) {
        box.GotFocus = [this, i, &box] {
            const QString testo = box.Text().trimmed();
            if (testo.isEmpty())
                return;
            box.setText(testo);
            precedenteFreddo_[std::size_t(i)] = shell::ConvertoTestoInNumero(testo);
        };
        box.KeyPress = [this, i, &box](int &tasto) {
            if (tasto == ' ' && !box.Text().trimmed().isEmpty())
                precedenteFreddo_[std::size_t(i)] = Numero(box);
            FiltroCasellaNumerica(box, tasto, SegnoMeno::UnoSolo, true);
        };
        box.LostFocus = [this, i] { FreddoLasciato(i); };
    });
}

void EditoriFreddoRitorno::FreddoLasciato(int i)
{
    platform::TextBox &box = t_.DatoFreddo(i);
    auto &freddo = ecu::parametri().DatiFreddo;
    const std::size_t k = std::size_t(i);
    // The screen disabled while a write waits takes the focus: not a leaving of the installer's.
    if (!box.isEnabled())
        return;
    const bool vuota = box.Text().trimmed().isEmpty();
    if (vuota) {
        // Emptied and left: the value it held comes back, the record is untouched.
        Mostro(box, precedenteFreddo_[k], FormatoFreddo);
    } else {
        Mostro(box, Numero(box), FormatoFreddo);
        freddo.Valore[k] = Numero(box);
    }
    // A box left while this routine or a check moves the focus keeps only its text and value,
    // and the mark the check gave it.
    if (lasciando_ || controllo_)
        return;
    if (!vuota)
        box.setBackColor(platform::colour::White);
    if (!vuota && !servizi_.MandoDatiFreddo)
        return;
    if (!vuota && freddo.Valore[k] == freddo.ValoreFile[k])
        return;
    const QScopedValueRollback<bool> inCorso(lasciando_, true);
    const bool buono = ControlloDatiFreddo();
    if (!buono)
        box.setFocus(Qt::OtherFocusReason);
    else if (!vuota && servizi_.MandoDatiFreddo)
        servizi_.MandoDatiFreddo();
}

bool EditoriFreddoRitorno::ControlloDatiFreddo()
{
    if (controllo_)
        return false;
    const QScopedValueRollback<bool> inCorso(controllo_, true);
    for (int i = 0; i < 3; ++i) {
        platform::TextBox &box = t_.DatoFreddo(i);
        const double v = Numero(box);
        const auto [basso, alto] = i == 0 ? std::pair{-100.0, 100.0} : std::pair{-40.0, 125.0};
        const bool numero = TestoNumerico(box.Text());
        const bool entro = numero && v >= basso && v <= alto;
        const bool ordine = i != 1 || v < Numero(t_.DatoFreddo(2));
        if (entro && ordine) {
            box.setBackColor(platform::colour::White);
            continue;
        }
        platform::beep();
        box.setBackColor(platform::colour::Red);
        t_.Cartelle.setTab(TelaioTranRil::SchedaFreddo);
        auto nome = [this](int k) { return t_.LabFreddo(k).Caption().trimmed(); };
        if (entro) {
            // The lower temperature at or above the upper one.
            t_.DicoRifiuto(shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FUORIORDINE"),
                               {t_.CampoInCartella(TelaioTranRil::SchedaFreddo, nome(2)), nome(1),
                                    t_.DatoFreddo(2).Text().trimmed(), box.Text().trimmed()}));
        } else {
            const QString unita = t_.MisFreddo(i).Caption().trimmed();
            t_.DicoRifiuto(TestoFuoriLimitiCampo(t_.CampoInCartella(TelaioTranRil::SchedaFreddo, nome(i)), box.Text(),
                                                 ecu::FormattoNumero(basso, FormatoFreddo),
                                                 ecu::FormattoNumero(alto, FormatoFreddo)
                                                     + (unita.isEmpty() ? QString() : QStringLiteral(" ") + unita)));
        }
        box.setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// ---- changeover to petrol -----------------------------------------------------------------------

void EditoriFreddoRitorno::ImpostoRitorno()
{
    t_.DatoRComm.forEach([this](int i, platform::TextBox &box) {
        box.GotFocus = [&box] { box.setText(box.Text().trimmed()); };
        box.KeyPress = [i, &box](int &tasto) {
            FiltroCasellaNumerica(box, tasto, i == 5 || i == 8 ? SegnoMeno::UnoSolo : SegnoMeno::Mai, false);
        };
        box.LostFocus = [this, i] { RitornoLasciato(i); };
    });
}

void EditoriFreddoRitorno::RitornoLasciato(int i)
{
    platform::TextBox &box = t_.DatoRComm(i);
    // Left empty: the box stays so and the record keeps its value. A focus taken by the
    // screen's disabling is no leaving.
    if (!box.isEnabled() || box.Text().trimmed().isEmpty())
        return;
    auto &r = ecu::parametri().DatiRitorno;
    box.setBackColor(platform::colour::White);
    Mostro(box, Numero(box), r[std::size_t(i)].Formato);
    r[std::size_t(i)].Valore = Numero(box);
    // The two idle thresholds stay in order: the other one follows the one typed.
    if (i == 0 && r[0].Valore > r[1].Valore) {
        r[1].Valore = r[0].Valore;
        Mostro(t_.DatoRComm(1), r[1].Valore, r[1].Formato);
    } else if (i == 1 && r[1].Valore < r[0].Valore) {
        r[0].Valore = r[1].Valore;
        Mostro(t_.DatoRComm(0), r[0].Valore, r[0].Formato);
    }
    if (!servizi_.MandoDatiRitorno || r[std::size_t(i)].Valore == r[std::size_t(i)].ValoreFile)
        return;
    if (ControlloDatiRitorno() && servizi_.MandoDatiRitorno)
        servizi_.MandoDatiRitorno();
}

bool EditoriFreddoRitorno::ControlloDatiRitorno()
{
    if (controllo_)
        return false;
    const QScopedValueRollback<bool> inCorso(controllo_, true);
    const auto &p = ecu::parametri();
    const bool online = t_.Online();
    const bool kpw = shell::edizione().EdizioneKPW;
    const bool tps = std::llround(p.AbilSensoriTranRil.Valore) & 1;
    // Offline nothing is checked without the throttle sensor.
    if (!online && !tps)
        return true;
    for (int i = 0; i < 12; ++i) {
        // Rows 8..11 exist in the KPW edition only: elsewhere their boxes are hidden (item 8
        // at its maximum -1 shows empty) and are not checked at all.
        if (i >= 8 && !kpw)
            continue;
        platform::TextBox &box = t_.DatoRComm(i);
        const ParametroEsteso &r = p.DatiRitorno[std::size_t(i)];
        const double v = Numero(box);
        // Online the highest throttle takes its limits only with the throttle sensor fitted.
        const bool limiti = i < 11 || tps || !online;
        // Offline the longest time on petrol takes 4 .. 6500; online its record's limits.
        const double minimo = i == 2 && !online ? MinimoPermanenzaBenzinaOffline : r.Minimo;
        const bool numero = TestoNumerico(box.Text());
        const bool entro = numero && (!limiti || (v >= minimo && v <= r.Massimo));
        // Online the petrol-to-gas speed may not lie below the gas-to-petrol one; offline the
        // boxes keep that order as they are typed and the check holds the ranges alone.
        const bool ordine = i != 1 || !online || v >= Numero(t_.DatoRComm(0));
        if (entro && ordine)
            continue;
        platform::beep();
        box.setBackColor(platform::colour::Red);
        t_.Cartelle.setTab(TelaioTranRil::SchedaRitorno);
        auto nome = [this](int k) { return t_.LabComm(k).Caption().trimmed(); };
        const QString campo = t_.CampoInCartella(TelaioTranRil::SchedaRitorno, nome(i));
        if (entro) {
            // The petrol-to-gas speed below the gas-to-petrol one.
            t_.DicoRifiuto(shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("NONSOTTO"),
                               {campo, nome(0), box.Text().trimmed(), t_.DatoRComm(0).Text().trimmed()}));
        } else if (!limiti) {
            t_.DicoRifiuto(shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("NUMERO_CAMPO"), {campo}));
        } else {
            const QString formato = r.Formato.isEmpty() ? QStringLiteral("#0") : r.Formato;
            const QString unita = t_.UnitaRitorno(i);
            t_.DicoRifiuto(TestoFuoriLimitiCampo(campo, box.Text(), ecu::FormattoNumero(minimo, formato),
                                                 ecu::FormattoNumero(r.Massimo, formato)
                                                     + (unita.isEmpty() ? QString() : QStringLiteral(" ") + unita)));
        }
        box.setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

} // namespace screens
