/*
 * Edits an installation set held in a parameter file and a map file. Leggo loads the set into the
 * shared ecu::parametri(), fills the lists that depend on the hardware and has the frame show the
 * stored values. The Click handlers write the installer's choices straight back into those
 * parameters, as single bits or through catalogue lookups, and Scrivo saves them to the set's
 * files. Most handlers ignore a disabled list, which separates showing a stored value from
 * choosing a new one.
 */
#include "screens/installation/ImpiantoOff.h"

#include "catalog/Catalogo.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/FileLavoro.h"
#include "ecu/installation/Installazione.h"
#include "files/FileTaratura.h"
#include "files/StatoFile.h"
#include "kline/Identificazione.h"
#include "screens/installation/Impianto.h"
#include "screens/installation/RicercheImpianto.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <cmath>

namespace screens {

namespace {
const QString Sezione = QStringLiteral("ImpiantoOff");
QString Testo(const QString &chiave) { return shell::LeggoTesto(Sezione, chiave); }
double Numero(const QString &t) { return shell::ConvertoTestoInNumero(t); }
auto &par() { return ecu::parametri(); }
bool KPW() { return shell::edizione().EdizioneKPW; }
// Every cylinder count the ECUs are made for.
const QStringList TuttiICilindri = {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                    QStringLiteral("6"), QStringLiteral("8")};
} // namespace

ImpiantoOff::ImpiantoOff(QWidget *parent)
    : VideataOffline(QStringLiteral("ImpiantoOff"), parent), TelaioImpianto(*this, false), LabOP0(this)
{
    setCaption(Testo(QStringLiteral("CAPTION")));
    LabOP0.setCaption(Testo(QStringLiteral("LABOP.0")));
    ImpostoTestiTelaio(Sezione);

    // Two-entry lists and the fuel list from the screen's section.
    auto riempio = [](platform::ComboBox &l, const QString &prefisso, std::initializer_list<int> voci) {
        // The handlers work from an entry's position, not its text, so the entries must be added
        // in this order.
        l.Clear();
        for (int i : voci)
            l.AddItem(Testo(prefisso + QString::number(i)));
    };
    // The third entry, position 2, is the one that brings up the pressure-switch row.
    if (KPW())
        riempio(GPLMetano, QStringLiteral("GPLMETANO."), {0, 1, 2});
    else
        riempio(GPLMetano, QStringLiteral("GPLMETANO."), {0, 1});
    riempio(IniezioneDiretta, QStringLiteral("INIEZIONEDIRETTA."), {0});
    riempio(TurboAsp, QStringLiteral("TURBOASP."), {0, 1});
    riempio(VarodexSemi, QStringLiteral("VARODEXSEMI."), {0, 1});
    riempio(Pressostato, QStringLiteral("PRESSOSTATO."), {0, 1});
    riempio(ListaSensAcqua, QStringLiteral("ACQUA."), {0, 1});
    riempio(SegnaleTPS, QStringLiteral("TPS."), {0, 1});
    riempio(SegnaleLambda1, QStringLiteral("LAMBDA."), {0, 1});
    riempio(SegnaleLambda2, QStringLiteral("LAMBDA."), {0, 1});
    riempio(PressBenzina, QStringLiteral("PRESSBENZ."), {0, 1});
    riempio(PWMPompa, QStringLiteral("PWMPOMPA."), {0, 1});

    // The handlers are attached after the lists are filled, so filling them cannot write into the
    // parameters.
    ImpostoGestori();
    OrdinoTabulazione({&TastoFile, &Esci, &TastoSalva});
    files::fileOffline().clear();
    resize(900, 700);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    Dispongo();
    // Nothing can be edited or saved until Leggo has accepted a set.
    BoxImpianto.setEnabled(false);
    TastoSalva.setEnabled(false);
}

// Field 20 can be edited in every edition; 12, 13, 15, 18 and 19 only in KPW. Any other field,
// such as 14, is read-only everywhere.
bool ImpiantoOff::CampoIniettoreModificabile(int campo) const
{
    if (campo == 20)
        return true;
    return KPW() && (campo == 12 || campo == 13 || campo == 15 || campo == 18 || campo == 19);
}

void ImpiantoOff::ImpostoGestori()
{
    // Builds the handler for a list whose two entries stand for one bit: entry 0 clears it and
    // entry 1 sets it. The handler keeps references to the list and the parameter, so both must
    // outlive it.
    auto dueVoci = [this](platform::ComboBox &l, ecu::ParametroCentralina &p, int bit, bool serveSelezione) {
        l.Click = [this, &l, &p, bit, serveSelezione] {
            if (!l.Enabled() || (serveSelezione && l.ListIndex() < 0) || l.ListIndex() > 1 || l.ListIndex() < 0)
                return;
            Bit(p, bit, l.ListIndex() == 1);
        };
    };
    auto &p = par();
    // The fuel and direct-injection lists: the display routine selects the stored kind with
    // the list disabled, which only shows or hides the pressure-switch row and keeps bit 4
    // right; an installer's choice (list enabled) also reloads the fuel's injectors and the
    // gas-pressure conditioning.
    GPLMetano.Click = [this] {
        if (GPLMetano.ListIndex() < 0)
            return;
        MostroPressostato(GPLMetano.ListIndex() == 2);
        Bit(par().TipoImpianto, 4, false);
        if (GPLMetano.Enabled())
            RicaricoPerCarburante();
    };
    IniezioneDiretta.Click = [this] {
        if (IniezioneDiretta.ListIndex() < 0)
            return;
        MostroPressostato(false);
        if (IniezioneDiretta.Enabled())
            RicaricoPerCarburante();
    };
    dueVoci(VarodexSemi, p.TipoImpianto, 3, false);
    // Each list owns one bit of AbilSensori: 0, 2, 4, 5 and 7 here, and 3 for PressBenzina below.
    // A new list must take a bit that is still free.
    dueVoci(SegnaleTPS, p.AbilSensori, 0, false);
    dueVoci(SegnaleLambda1, p.AbilSensori, 4, false);
    dueVoci(SegnaleLambda2, p.AbilSensori, 5, false);
    dueVoci(Pressostato, p.AbilSensori, 7, true);
    dueVoci(PWMPompa, p.AbilSensori, 2, true);
    TurboAsp.Click = [this] {
        if (!TurboAsp.Enabled() || TurboAsp.ListIndex() < 0)
            return;
        // The bit is written first because the two lookups that follow receive the installation
        // type as their key.
        if (TurboAsp.ListIndex() <= 1)
            Bit(par().TipoImpianto, 0, TurboAsp.ListIndex() == 1);
        PrendoCoefficientiP1(par().TipoImpianto.Valore);
        PrendoLimitiDefault(par().TipoImpianto.Valore);
        SegnaloCatalogo();
    };
    PressBenzina.Click = [this] {
        if (!PressBenzina.Enabled() || PressBenzina.ListIndex() < 0 || PressBenzina.ListIndex() > 1)
            return;
        Bit(par().AbilSensori, 3, PressBenzina.ListIndex() == 1);
        if (PressBenzina.ListIndex() == 0) {
            // The order matters: selecting entry 0 while the list is still enabled lets its own
            // handler clear bit 2, and that handler ignores a disabled list.
            PWMPompa.setListIndex(0);
            PWMPompa.setEnabled(false);
        } else {
            PWMPompa.setEnabled(true);
        }
    };
    ListaSensAcqua.Click = [this] {
        if (ListaSensAcqua.Locked() || !ListaSensAcqua.Enabled() || ListaSensAcqua.ListIndex() < 0 || ListaSensAcqua.ListIndex() > 1)
            return;
        Bit(par().ConfigSensori, 4, ListaSensAcqua.ListIndex() == 1);
    };
    ListaSensMAP.Click = [this] {
        if (ListaSensMAP.Locked() || !ListaSensMAP.Enabled())
            return;
        int voce = ListaSensMAP.ListIndex();
        // The V93M list lacks entry 0, so its first position means 1. Leggo fills the list to
        // match.
        if (shell::edizione().EdizioneV93M)
            voce += 1;     // two entries: 1 and 2
        auto &c = par().ConfigSensori;
        // Entry 0 clears bit 1 and leaves bit 5 alone. Entry 1 sets bit 1 and clears bit 5; entry
        // 2 sets both. Starting from 0, the value becomes 2 or 34.
        if (voce == 0) {
            Bit(c, 1, false);
            return;
        }
        if (voce != 1 && voce != 2)
            return;
        Bit(c, 1, true);
        Bit(c, 5, voce == 2);
        // Called after both bits are set, as the coefficients are looked up from the new value.
        PrendoCoefficientiMAP(c.Valore, par().TipoImpianto.Valore);
        SegnaloCatalogo();
    };
    ListaIniettori.Click = [this] {
        if (ListaIniettori.Enabled() && ListaIniettori.ListIndex() >= 0) {
            PrendoParametriIniettore(par().TipoImpianto.Valore, ListaIniettori.Text());
            SegnaloCatalogo();
        }
    };
    NCilindri.Click = [this] {
        if (!NCilindri.Enabled() || NCilindri.ListIndex() < 0)
            return;
        // The number is read from the text, not the position, because the entries vary with the
        // hardware: "6" may stand at different places.
        par().NumeroCilindri.Valore = Numero(NCilindri.Text());
        NCilindri.setBackColor(platform::colour::White);
    };
    ListaCommutatori.Click = [this] {
        if (!ListaCommutatori.Enabled() || ListaCommutatori.ListIndex() < 0)
            return;
        // The low four bits are the installation's own; the switch type fills the rest.
        const auto basso = std::llround(par().TipoCommutatore.Valore) & 0x0F;
        // A stored 0x23 keeps its 3, and a switch type of 0x40 makes it 0x43.
        par().TipoCommutatore.Valore = double(basso | ListaCommutatori.ItemData(ListaCommutatori.ListIndex()));
    };
    AvanzateImpianto.Click = [this] { AproLimiti(); };
    AvanzateIniettore.Click = [this] { AproIniettori(); };
    // With a box open ESCI is disabled, and Esc does nothing.
    Resize = [this] { Dispongo(); };
}

void ImpiantoOff::MostroPressostato(bool visibile)
{
    // The pressure switch exists on liquid-injection installations only.
    const int e = EtichettaDi(ControlloImpianto::Pressostato);
    for (QWidget *w : std::initializer_list<QWidget *>{&LTarImpianto(e), &DuePunti(IndiceDuePunti(e)), &Pressostato}) {
        w->setVisible(visibile);
        w->setEnabled(visibile);
    }
}

// The injector list and the coefficients are both looked up by TipoImpianto, so any change to it
// must come before this call.
void ImpiantoOff::RicaricoPerCarburante()
{
    ImpostoVoci(ControlloImpianto::ListaIniettori, CaricoIniettori(par().TipoImpianto.Valore));
    PrendoCoefficientiP1(par().TipoImpianto.Valore);
    SegnaloCatalogo();
}

// Parameters are stored as doubles, so the value is rounded to an integer, changed in one bit and
// stored back with the others untouched. From 5, setting bit 1 gives 7 and clearing bit 0 gives 4.
void ImpiantoOff::Bit(ecu::ParametroCentralina &p, int bit, bool acceso)
{
    auto v = static_cast<long long>(std::llround(p.Valore));
    v = acceso ? (v | (1LL << bit)) : (v & ~(1LL << bit));
    p.Valore = double(v);
}

void ImpiantoOff::Dispongo()
{
    // Only places controls: what is enabled follows whether a set is loaded.
    const int w = width();
    DisponoTastiFile(ScaleWidth(), ScaleHeight());
    LabOP0.setGeometry(10, 8, 120, 22);
    NomeFileSelezionato.setGeometry(130, 8, std::max(50, int(w * 0.99) - 130), 22);
    DispongoTelaio();
    // The frame is laid out first because the box is centred by its width: 700 in a window of 900
    // starts at 100. The message line is then placed beneath it.
    BoxImpianto.move(std::max(0, (w - BoxImpianto.width()) / 2), 36);
    Segnalazione.setGeometry(BoxImpianto.x(), BoxImpianto.y() + BoxImpianto.height() + 4, BoxImpianto.width(), 40);
}

// With abilita false the screen is locked and the box named by the number is shown; with true the
// box is hidden and the screen comes back. Using one flag for both keeps them opposite.
void ImpiantoOff::StatoAbilVideata(bool abilita, int box)
{
    // These lists can be hidden by the fuel choice, and a hidden one must not be enabled again
    // here.
    for (auto *l : {&GPLMetano, &IniezioneDiretta, &Pressostato})
        if (l->Visible())
            l->setEnabled(abilita);
    for (auto *l : {&TurboAsp, &VarodexSemi, &NCilindri, &ListaIniettori, &ListaSensMAP, &ListaSensAcqua,
                    &ListaCommutatori, &SegnaleTPS, &SegnaleLambda1, &SegnaleLambda2})
        l->setEnabled(abilita);
    Cilindrata.setEnabled(abilita);
    AvanzateImpianto.setEnabled(abilita);
    AvanzateIniettore.setEnabled(abilita);
    Esci.setEnabled(abilita);
    // FILE stays usable in every edition: without it a set could not be opened at all.
    TastoFile.setEnabled(abilita);
    // Unlocking the screen is not enough for saving: a valid set must be loaded and the edition
    // must be KPW.
    TastoSalva.setEnabled(abilita && SetValido() && KPW());
    // The petrol-pressure and PWM-pump choices come back by the display routine's rules,
    // whatever control was touched last.
    const AbilitazionePressione regole = AbilitazionePressioneBenzina(codiceHardware_);
    PressBenzina.setEnabled(abilita && regole.pressBenzina);
    PWMPompa.setEnabled(abilita && regole.pwmPompa);
    if (box == BoxNumeroLimiti)
        BoxLimiti.setVisible(!abilita), BoxLimiti.setEnabled(!abilita);
    if (box == BoxNumeroIniettori)
        BoxPInj.setVisible(!abilita), BoxPInj.setEnabled(!abilita);
}

void ImpiantoOff::CaricoNumeroCilindri(const QString &codiceHardware)
{
    QStringList voci = CaricoCilindri(codiceHardware);
    // Hardware without its own list of cylinder counts is offered all of them, so a choice stays
    // possible.
    if (voci.isEmpty())
        voci = TuttiICilindri;
    ImpostoVoci(ControlloImpianto::NCilindri, voci);
}

QString ImpiantoOff::TestoRifiuto() const
{
    return Testo(QStringLiteral("SEGNALAZIONE.2"));
}

// Loads a set and then shows it, or reports why it was refused. The hardware code comes first: if
// it is empty, the parameters are not read at all.
void ImpiantoOff::Leggo(const QString &percorso)
{
    const files::FileTaratura set = files::FileTaratura::Aperto(percorso);
    const QString software = LeggoSoftwareImmagine(set.Parametri());
    // The fault-code table is built again for the set's software (characters 6 to 8 of its
    // identifier), so that the screens opened after this one find it as that software has it.
    diagnostics::InitCodiciDiagnostica(kline::VersioneSoftwareDa(software));
    avvisoDatabase_.Segnalo();
    const QString hardware = LeggoCodiceHardware(set.Parametri(), software);
    bool valido = false;
    if (!hardware.isEmpty())
        valido = PrendoDatiFileImpianto(set.Parametri(), set.Mappe());
    else
        NCilindri.Clear();
    NomeFileSelezionato.setCaption(percorso);
    if (valido) {
        // Kept for StatoAbilVideata, which works out the petrol-pressure rules again from it
        // whenever the screen is unlocked.
        codiceHardware_ = hardware;
        CaricoNumeroCilindri(hardware);
        const Elenco commutatori = CaricoCommutatori();
        ListaCommutatori.Clear();
        for (int i = 0; i < commutatori.voci.size(); ++i) {
            ListaCommutatori.AddItem(commutatori.voci[i]);
            // The item data carries the bits that the list's handler later merges into
            // TipoCommutatore.
            ListaCommutatori.setItemData(i, commutatori.dati.value(i));
        }
        ListaSensMAP.Clear();
        const bool v93m = shell::edizione().EdizioneV93M;
        // V93M starts at entry 1, which is why the handler adds one to the position.
        for (int i = v93m ? 1 : 0; i <= 2; ++i)
            ListaSensMAP.AddItem(Testo(QStringLiteral("MAP.") + QString::number(i)));
        // The frame is shown after the lists are filled, since a stored value can be selected only
        // among entries already there.
        VisualizzoTelaio(hardware);
        Cilindrata.setText(platform::formatNumber(par().CilindrataMotore.Valore, u"#0"));
    } else {
        Segnalo(Testo(QStringLiteral("SEGNALAZIONE.0")) + u'\n' + MotivoNonLetto(percorso, set.copiaParametri));
    }
    ImpostoSetValido(valido);
    AbilitoTastiFile();
    BoxImpianto.setEnabled(valido);
    Dispongo();
    if (valido && isVisible())
        platform::focusFirstControl(this);
}

void ImpiantoOff::NessunSet()
{
    BoxImpianto.setEnabled(false);
    TastoSalva.setEnabled(false);
    ImpostoSetValido(false);
    // With the box disabled nothing else holds the keyboard: FILE takes it, so that the
    // installer can pick a set again, or leave, without the mouse.
    if (isVisible())
        TastoFile.setFocus();
}

void ImpiantoOff::ControlloFallito()
{
    // The check marked the field; the box names it and its range.
    const QString motivo = UltimoErrore();
    // The reason goes on a second line, which is left out when there is none.
    Segnalo(Testo(QStringLiteral("SEGNALAZIONE.0")) + (motivo.isEmpty() ? QString() : u'\n' + motivo));
}

bool ImpiantoOff::Cambiamenti() const
{
    return ControlloCambiamentiImpianto();
}

bool ImpiantoOff::Scrivo(const files::FileTaratura &set)
{
    return SalvoParametriImpianto(set.Parametri(), set.Mappe());
}

// The copies are taken when this is called, so it must run before Scrivo. Calling the returned
// function puts back the base screen's copies and then the whole installation state.
std::function<void()> ImpiantoOff::ConservoCopie()
{
    // The writer makes the saved copies (and the ticks it wrote) equal to the values; a save
    // that fails afterwards gives them back, so the edits stay pending.
    return [parametri = VideataOffline::ConservoCopie(), installazione = ecu::installazione()] {
        parametri();
        ecu::installazione() = installazione;
    };
}

void ImpiantoOff::SalvataggioFallito()
{
    Segnalo(shell::ConMotivoFile(Testo(QStringLiteral("SEGNALAZIONE.1"))));
}

void ImpiantoOff::Chiudo()
{
    catalog::ChiudoDBSensori();
}

// Registers a way to build the screen, not the screen itself, so the constructor runs only when
// the shell asks for this name. The unique_ptr passes ownership to the shell.
void RegistroImpiantoOff()
{
    shell::RegistroVideata(QStringLiteral("ImpiantoOff"),
                           [](QWidget *parent) { return std::make_unique<ImpiantoOff>(parent); });
}

} // namespace screens
