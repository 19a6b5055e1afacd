/*
 * Edits the tank calibration of a file set by moving values between the boxes and the shared
 * ecu::parametri(), where Valore is the edited copy and ValoreSalvato the one it is compared with.
 * Leggo fills both from the file and decides whether the set is valid; the focus handlers store
 * what is typed, and Scrivo passes the values back to a file set. The base class drives the cycle
 * through the overrides, so PrendoCasellaAttiva exists to bring in an edit whose box still has the
 * focus. The unit in UnitaLivelli decides which column of TestiLivelli a level box falls back to.
 */
#include "screens/changeover/SerbatoioOff.h"

#include "ecu/Parametri.h"
#include "files/FileTaratura.h"
#include "files/StatoFile.h"
#include "screens/Disposizione.h"
#include "screens/FiltroCaselle.h"
#include "screens/changeover/LivelliSerbatoio.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

namespace screens {

namespace {

using ecu::UnitaLivelli;

constexpr int TopTelaio = 800;

QString NomeVideata()
{
    return QStringLiteral("SerbatoioOff");
}

// The column of TestiLivelli a point's box shows: mV for points 0 and 1 and for the levels
// shown in mV, percent otherwise.
int Colonna(int punto, UnitaLivelli unita)
{
    // The condition covers both tests before the choice is made. Level 4 gives column 1 in percent
    // and column 0 in mV, while point 1 gives 0 in either unit.
    return punto < ecu::PrimoLivello || unita == UnitaLivelli::Millivolt ? 0 : 1;
}

} // namespace

SerbatoioOff::SerbatoioOff(QWidget *parent) : VideataOffline(NomeVideata(), parent), TelaioSerbatoio(*this, NomeVideata(), false)
{
    CreoControlli();
    ImpostoGestori();
    const platform::Colour sfondo = shell::edizione().ColoreSfondo;
    ColoroSfondo(*this, shell::ColoreQt(sfondo));
    ColoroTelaio(sfondo);
    Resize = [this] { Disposizione(); };
    resize(1000, 700);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    setCaption(Testo("CAPTION"));
    LabOP(0).setCaption(Testo("LABOP.0"));
    ImpostoTestiTelaio();
    InitSerbatoio();
    // Set before AbilitoSet, which picks the unit button from it: at opening that is UniTar(0).
    UnitaLivelli = UnitaLivelli::Percentuale;
    // With the name empty, the Click of UniTar does nothing.
    files::fileOffline().clear();
    AbilitoSet(false);
    TastoSalva.setEnabled(false);
    Disposizione();
}

QString SerbatoioOff::Testo(const char *chiave) const
{
    return shell::LeggoTesto(NomeVideata(), QString::fromLatin1(chiave));
}

void SerbatoioOff::CreoControlli()
{
    LabOP.Load(0, this);
    DuePunti.Load(1, this).setCaption(QStringLiteral(": "));
    PreparoNomeFile();
}

void SerbatoioOff::ImpostoGestori()
{
    Livello.forEach([this](int i, platform::TextBox &t) {
        // Trimmed so that editing starts without the padding of an aligned number.
        t.GotFocus = [&t] { t.setText(t.Text().trimmed()); };
        t.LostFocus = [this, i] { LivelloLostFocus(i); };
    });
    DatoTempo.GotFocus = [this] { DatoTempo.setText(DatoTempo.Text().trimmed()); };
    DatoTempo.LostFocus = [this] { TempoLostFocus(); };
    UniTar.connect(&platform::CommandButton::Click, [this](int i) {
        if (!files::fileOffline().trimmed().isEmpty())
            CambioUnita(i);
    });
    Predefiniti.connect(&platform::CommandButton::Click, [this](int k) { ApplicoPredefiniti(k); });
    SceltaSens.connect(&platform::OptionButton::Click, [this](int i) { ImpostoTipoSensore(i); });
}

void SerbatoioOff::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoNomeFile(LabOP(0), DuePunti(1), w, {.etichetta = 900, .duePunti = 200});
    CentroTelaio(w, TopTelaio);
    DisponoTastiFile(w, h);
    // Takes the current top of Esci, so it runs last, after the other layout calls.
    DisponoUniTar(Esci.Top());
}

void SerbatoioOff::InitSerbatoio()
{
    // Current and saved copies are cleared together, so ControlloCambiamenti finds no difference
    // afterwards.
    ecu::Parametri &p = ecu::parametri();
    for (auto &punto : p.PuntiSerbatoio) {
        for (ecu::ParametroCentralina *r : {&punto.Percentuale, &punto.Millivolt}) {
            r->Valore = 0;
            r->ValoreSalvato = 0;
        }
    }
    for (auto &r : p.ParametriSerbatoio) {
        r.Valore = 0;
        r.ValoreSalvato = 0;
    }
}

bool SerbatoioOff::ControlloCambiamenti()
{
    // The comparison is exact, with no tolerance. The percents of points 0 and 1 are left out: a
    // difference there alone is no change.
    const ecu::Parametri &p = ecu::parametri();
    for (int i = 0; i < ecu::NumeroPuntiSerbatoio; ++i) {
        const auto &punto = p.PuntiSerbatoio[std::size_t(i)];
        if (punto.Millivolt.Valore != punto.Millivolt.ValoreSalvato)
            return true;
        // A threshold edit that rounds to the same voltage is a change all the same.
        if (i >= ecu::PrimoLivello && punto.Percentuale.Valore != punto.Percentuale.ValoreSalvato)
            return true;
    }
    // Reached only when the seven points match; one differing value is enough.
    for (const auto &r : p.ParametriSerbatoio) {
        if (r.Valore != r.ValoreSalvato)
            return true;
    }
    return false;
}

// ---- the boxes -------------------------------------------------------------------------------

void SerbatoioOff::LivelloLostFocus(int i)
{
    platform::TextBox &t = Livello(i);
    // Text that is no number stores nothing: the parameters stay as they were and only the box is
    // put back.
    if (!TestoNumerico(t.Text())) {
        t.setText(TestiLivelli[std::size_t(i)][std::size_t(Colonna(i, UnitaLivelli))]);
        return;
    }
    // Must come before the texts are renewed, because they are built from the values it stores and
    // recomputes.
    AccettoLivello(i);
    const ecu::Parametri &p = ecu::parametri();
    // Renews both columns of a level from the stored values, so a later unit switch still finds a
    // text for the other unit.
    auto rinnovo = [this, &p](int punto) {
        const auto &pt = p.PuntiSerbatoio[std::size_t(punto)];
        TestiLivelli[std::size_t(punto)] = {TestoLivello(pt.Millivolt.Valore, Livello(punto).MaxLength()),
                                            TestoLivello(pt.Percentuale.Valore, Livello(punto).MaxLength())};
    };
    if (i >= ecu::PrimoLivello) {
        rinnovo(i);
        return;
    }
    // Points 0 and 1 use column 0 alone. Their voltages set the scale of the levels, so the texts
    // of all the levels are renewed after them.
    TestiLivelli[std::size_t(i)][0] = t.Text();
    for (int livello = ecu::PrimoLivello; livello <= ecu::UltimoLivello; ++livello)
        rinnovo(livello);
}

void SerbatoioOff::TempoLostFocus()
{
    // No range is checked here: the time is stored as converted and judged when ControlloDati
    // runs.
    const double v = shell::ConvertoTestoInNumero(DatoTempo.Text());
    DatoTempo.setText(TestoLivello(v, 0));
    DatoTempo.setBackColor(platform::colour::White);
    ecu::parametri().ParametriSerbatoio[ecu::ElementoSerbatoio::TempoRiempimento].Valore = v;
}

void SerbatoioOff::PrendoCasellaAttiva()
{
    // A box that still has the focus has not run its LostFocus. Running the same handler here puts
    // its text in the parameters before they are used.
    Livello.forEach([this](int i, platform::TextBox &t) {
        if (t.hasFocus())
            LivelloLostFocus(i);
    });
    if (DatoTempo.hasFocus())
        TempoLostFocus();
}

void SerbatoioOff::AbilitoSet(bool aperto)
{
    BoxSerbatoio.setEnabled(aperto);
    // Acts on one unit button only, index 1 in mV and 0 in percent; the other keeps its state.
    UniTar(UnitaLivelli == UnitaLivelli::Millivolt ? 1 : 0).setEnabled(aperto);
}

// ---- the file cycle --------------------------------------------------------------------------

bool SerbatoioOff::ControlloDati()
{
    return ControlloLivelli(true);
}

void SerbatoioOff::ControlloFallito()
{
    // The check has told what is wrong already.
}

bool SerbatoioOff::Cambiamenti() const
{
    // Without a valid set the values in memory belong to no open file, so their differences do not
    // count.
    return SetValido() && ControlloCambiamenti();
}

QString SerbatoioOff::TestoRifiuto() const
{
    return Testo("SEGNALAZIONE.1");
}

void SerbatoioOff::Leggo(const QString &percorso)
{
    const files::FileTaratura set = files::FileTaratura::Aperto(percorso);
    // The result of the read is kept as the validity of the set, which Cambiamenti and the
    // enabling below depend on.
    ImpostoSetValido(ecu::LeggoParametriSerbatoio(set.Parametri()));
    if (SetValido()) {
        ecu::VisualizzoParametriSerbatoio(*this);
        if (UnitaLivelli == UnitaLivelli::Millivolt)
            MostroUnita();
        // The file name is shown only after a good read; a refused file leaves the previous
        // caption.
        NomeFileSelezionato.setCaption(percorso);
    } else {
        // Told with the rules its values must keep, then the file and why.
        Segnalo(TestoRifiuto() + u'\n' + MotivoNonLetto(percorso, set.copiaParametri));
    }
    // Done after a refusal too, so that another file can be chosen or the screen left, while the
    // set itself stays disabled.
    TastoFile.setEnabled(true);
    AbilitoSet(SetValido());
    AbilitoTastiFile();
    Esci.setEnabled(true);
}

void SerbatoioOff::NessunSet()
{
    ImpostoSetValido(false);
    AbilitoSet(false);
    AbilitoTastiFile();
    Esci.setEnabled(true);
}

bool SerbatoioOff::Scrivo(const files::FileTaratura &set)
{
    return ecu::SalvoParametriSerbatoio(set.Parametri());
}

std::function<void()> SerbatoioOff::ConservoCopie()
{
    const ecu::Parametri &p = ecu::parametri();
    // The function returned owns its copies, so it can run after this call has ended. It puts back
    // current and saved values together, undoing whatever changed either of them in between.
    return [punti = p.PuntiSerbatoio, altri = p.ParametriSerbatoio] {
        ecu::parametri().PuntiSerbatoio = punti;
        ecu::parametri().ParametriSerbatoio = altri;
    };
}

void SerbatoioOff::SalvataggioFallito()
{
    Segnalo(shell::ConMotivoFile(Testo("SEGNALAZIONE.2")));
}

void RegistroSerbatoioOff()
{
    // Registers a maker, not a screen: every call builds a new editor.
    shell::RegistroVideata(NomeVideata(), [](QWidget *parent) { return std::make_unique<SerbatoioOff>(parent); });
}

} // namespace screens
