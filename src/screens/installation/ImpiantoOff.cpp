#include "screens/installation/ImpiantoOff.h"
#include "screens/installation/T_Impianto.h"

#include "catalog/Catalogo.h"
#include "ecu/installazione/Installazione.h"
#include "files/FileTaratura.h"
#include "screens/installation/FiltroCaselle.h"
#include "screens/installation/Impianto.h"
#include "screens/installation/RicercheImpianto.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <cmath>

namespace screens {

namespace {
const QString Sezione = QStringLiteral("ImpiantoOff");
QString Testo(const QString &chiave) { return shell::LeggoTesto(Sezione, chiave); }
QString Segnalazioni(const char *chiave) { return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave)); }
int Messaggio(const QString &testo, int tasti, const char *titolo = "TITOLO_1")
{
    return shell::VisualizzoMessaggio(testo, tasti, Segnalazioni(titolo), 0);
}
bool Numerico(const QString &t) { return TestoNumerico(t); }
double Numero(const QString &t) { return shell::ConvertoTestoInNumero(t); }
auto &par() { return ecu::parametri(); }
bool KPW() { return shell::edizione().EdizioneKPW; }
constexpr platform::Colour Rosso = platform::Rgb(255, 0, 0);
constexpr platform::Colour Bianco = platform::Rgb(255, 255, 255);
} // namespace

ImpiantoOff::ImpiantoOff(QWidget *parent)
    : platform::Form(parent), Esci(this), TastoFile(this), TastoSalva(this), LabOP0(this),
      NomeFileSelezionato(this), BoxImpianto(this), BoxLimiti(this), BoxPInj(this),
      AvanzateImpianto(&BoxImpianto), AvanzateIniettore(&BoxImpianto), GPLMetano(&BoxImpianto), IniezioneDiretta(&BoxImpianto), TurboAsp(&BoxImpianto),
      VarodexSemi(&BoxImpianto), NCilindri(&BoxImpianto), ListaIniettori(&BoxImpianto), Pressostato(&BoxImpianto),
      ListaSensMAP(&BoxImpianto), ListaSensAcqua(&BoxImpianto), ListaCommutatori(&BoxImpianto),
      SegnaleTPS(&BoxImpianto), SegnaleLambda1(&BoxImpianto), SegnaleLambda2(&BoxImpianto),
      PressBenzina(&BoxImpianto), PWMPompa(&BoxImpianto), Cilindrata(&BoxImpianto), OKLimitiTasto(&BoxLimiti),
      AnnullaLimiti(&BoxLimiti), OkIniettoreTasto(&BoxPInj), AnnullaIniettore(&BoxPInj)
{
    using C = ControlloImpianto;
    liste_ = {{C::GPLMetano, &GPLMetano}, {C::IniezioneDiretta, &IniezioneDiretta}, {C::TurboAsp, &TurboAsp},
              {C::VarodexSemi, &VarodexSemi}, {C::NCilindri, &NCilindri}, {C::ListaIniettori, &ListaIniettori},
              {C::Pressostato, &Pressostato}, {C::ListaSensMAP, &ListaSensMAP}, {C::ListaSensAcqua, &ListaSensAcqua},
              {C::ListaCommutatori, &ListaCommutatori}, {C::SegnaleTPS, &SegnaleTPS},
              {C::SegnaleLambda1, &SegnaleLambda1}, {C::SegnaleLambda2, &SegnaleLambda2},
              {C::PressBenzina, &PressBenzina}, {C::PWMPompa, &PWMPompa}};
    shell::stato().ModoOffline = true;
    setCaption(Testo(QStringLiteral("CAPTION")));
    LabOP0.setCaption(Testo(QStringLiteral("LABOP.0")));
    const QString tasti = QStringLiteral("TASTI");
    Esci.setCaption(shell::LeggoTesto(tasti, QStringLiteral("ESCI")));
    AvanzateImpianto.setCaption(shell::LeggoTesto(tasti, QStringLiteral("AVANZATE")));
    AvanzateIniettore.setCaption(shell::LeggoTesto(tasti, QStringLiteral("AVANZATE1")));
    OKLimitiTasto.setCaption(shell::LeggoTesto(tasti, QStringLiteral("OK")));
    AnnullaLimiti.setCaption(shell::LeggoTesto(tasti, QStringLiteral("ANNULLA")));
    TastoSalva.setCaption(shell::LeggoTesto(tasti, QStringLiteral("SALVA")));
    TastoFile.setCaption(QStringLiteral("&FILE"));
    OkIniettoreTasto.setCaption(Testo(QStringLiteral("OKINIETTORE.CAPTION")));
    AnnullaIniettore.setCaption(Testo(QStringLiteral("ANNULLAINIETTORE.CAPTION")));
    BoxImpianto.setCaption(Testo(QStringLiteral("BOXIMPIANTO.CAPTION")));
    BoxLimiti.setCaption(Testo(QStringLiteral("BOXLIMITI.CAPTION")));
    BoxPInj.setCaption(Testo(QStringLiteral("BOXPINJ.CAPTION")));

    // Two-entry lists and the fuel list from the screen's section.
    auto riempio = [](platform::ComboBox &l, const QString &prefisso, std::initializer_list<int> voci) {
        l.Clear();
        for (int i : voci)
            l.AddItem(Testo(prefisso + QString::number(i)));
    };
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

    // Captions left of the lists, in the order of the labels.
    QWidget *righe[] = {&GPLMetano, &IniezioneDiretta, &TurboAsp, &VarodexSemi, &NCilindri, &Cilindrata,
                        &ListaIniettori, &Pressostato, &ListaSensMAP, &ListaSensAcqua, &ListaCommutatori,
                        &SegnaleTPS, &SegnaleLambda1, &SegnaleLambda2, &PressBenzina, &PWMPompa};
    int y = 24;
    for (int i = 0; i < 16; ++i) {
        if (i == 1) {           // direct injection shares the fuel row
            righe[i]->setGeometry(200, 24, 220, 22);
            continue;
        }
        const int etichetta = i < 1 ? 0 : i - 1;
        if (etichetta <= 14) {
            auto &l = LTarImpianto.Load(etichetta, &BoxImpianto);
            l.setCaption(Testo(QStringLiteral("LTARIMPIANTO.") + QString::number(etichetta)));
            l.setGeometry(10, y, 185, 22);
        }
        righe[i]->setGeometry(200, y, 220, 22);
        y += 26;
    }
    BoxImpianto.resize(440, y + 50);
    AvanzateImpianto.setGeometry(10, y + 10, 200, 26);
    AvanzateIniettore.setGeometry(220, y + 10, 200, 26);

    // Breakpoint box: three rows of 17, the intermediate ones shown in the KPW edition.
    const QString righeLim[] = {QStringLiteral("LABLG."), QStringLiteral("LABLM."), QStringLiteral("LABLT.")};
    platform::ControlArray<platform::TextBox> *lim[] = {&LimGiri, &LimMAP, &LimTPS};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 17; ++i) {
            auto &t = lim[r]->Load(i, &BoxLimiti);
            t.setMaxLength(LunghezzaLimite);
            t.setGeometry(10 + 44 * i, 30 + 50 * r, 42, 22);
            t.setToolTip(Testo(righeLim[r] + QString::number(i)));
        }
    BoxLimiti.resize(10 + 44 * 17 + 10, 230);
    OKLimitiTasto.setGeometry(10, 190, 100, 26);
    AnnullaLimiti.setGeometry(120, 190, 100, 26);
    BoxLimiti.setVisible(false);

    for (int i = 0; i < 21; ++i) {
        auto &t = ParInj.Load(i, &BoxPInj);
        t.setMaxLength(LunghezzaIniettore);
        t.setAlignment(Qt::AlignRight);
        t.setGeometry(10 + 170 * (i % 4) + 90, 30 + 28 * (i / 4), 70, 22);
        auto &l = LabInj.Load(i, &BoxPInj);
        l.setCaption(Testo(QStringLiteral("LABINJ.") + QString::number(i)));
        l.setGeometry(10 + 170 * (i % 4), 30 + 28 * (i / 4), 88, 22);
    }
    BoxPInj.resize(700, 260);
    OkIniettoreTasto.setGeometry(10, 220, 100, 26);
    AnnullaIniettore.setGeometry(120, 220, 100, 26);
    BoxPInj.setVisible(false);

    ImpostoGestori();
    files::fileOffline().clear();
    fileCaricato_ = false;
    resize(900, 700);
    Dispongo();
    BoxImpianto.setEnabled(false);
    TastoSalva.setEnabled(false);
}

void ImpiantoOff::ImpostoGestori()
{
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
    dueVoci(SegnaleTPS, p.AbilSensori, 0, false);
    dueVoci(SegnaleLambda1, p.AbilSensori, 4, false);
    dueVoci(SegnaleLambda2, p.AbilSensori, 5, false);
    dueVoci(Pressostato, p.AbilSensori, 7, true);
    dueVoci(PWMPompa, p.AbilSensori, 2, true);
    TurboAsp.Click = [this] {
        if (!TurboAsp.Enabled() || TurboAsp.ListIndex() < 0)
            return;
        if (TurboAsp.ListIndex() <= 1)
            Bit(par().TipoImpianto, 0, TurboAsp.ListIndex() == 1);
        PrendoCoefficientiP1(par().TipoImpianto.Valore);
        PrendoLimitiDefault(par().TipoImpianto.Valore);
    };
    PressBenzina.Click = [this] {
        if (!PressBenzina.Enabled() || PressBenzina.ListIndex() < 0 || PressBenzina.ListIndex() > 1)
            return;
        Bit(par().AbilSensori, 3, PressBenzina.ListIndex() == 1);
        if (PressBenzina.ListIndex() == 0) {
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
        if (shell::edizione().EdizioneV93M)
            voce += 1;     // two entries: 1 and 2
        auto &c = par().ConfigSensori;
        if (voce == 0) {
            Bit(c, 1, false);
            return;
        }
        if (voce != 1 && voce != 2)
            return;
        Bit(c, 1, true);
        Bit(c, 5, voce == 2);
        PrendoCoefficientiMAP(c.Valore, par().TipoImpianto.Valore);
    };
    ListaIniettori.Click = [this] {
        if (ListaIniettori.Enabled() && ListaIniettori.ListIndex() >= 0)
            PrendoParametriIniettore(par().TipoImpianto.Valore, ListaIniettori.Text());
    };
    NCilindri.Click = [this] {
        if (!NCilindri.Enabled() || NCilindri.ListIndex() < 0)
            return;
        par().NumeroCilindri.Valore = Numero(NCilindri.Text());
        NCilindri.setBackColor(Bianco);
    };
    ListaCommutatori.Click = [this] {
        if (!ListaCommutatori.Enabled() || ListaCommutatori.ListIndex() < 0)
            return;
        // The low four bits are the installation's own; the switch type fills the rest.
        const auto basso = std::llround(par().TipoCommutatore.Valore) & 0x0F;
        par().TipoCommutatore.Valore = double(basso | ListaCommutatori.ItemData(ListaCommutatori.ListIndex()));
    };
    Cilindrata.GotFocus = [this] { Cilindrata.setText(Cilindrata.Text().trimmed()); };
    Cilindrata.KeyPress = [this](int &k) { FiltroCasellaNumerica(Cilindrata, k, SegnoMeno::Mai, false); };
    Cilindrata.LostFocus = [this] {
        if (!Numerico(Cilindrata.Text()))
            return;
        par().CilindrataMotore.Valore = Numero(Cilindrata.Text());
        Cilindrata.setText(platform::formatNumber(par().CilindrataMotore.Valore, u"#0"));
        Cilindrata.setBackColor(Bianco);
    };
    for (auto &[c, l] : liste_) {
        l->KeyPress = [](int &tasto) {
            if (tasto == 13)
                tasto = 9;
        };
    }
    ImpostoGestoriCaselle();
    Esci.Click = [this] { EsciClick(); };
    TastoFile.Click = [this] { TastoFileClick(); };
    TastoSalva.Click = [this] { TastoSalvaClick(); };
    AvanzateImpianto.Click = [this] { AproLimiti(); };
    AvanzateIniettore.Click = [this] { AproIniettore(); };
    OKLimitiTasto.Click = [this] { OKLimiti(); };
    AnnullaLimiti.Click = [this] { StatoAbilVideata(true, 0); };
    OkIniettoreTasto.Click = [this] { OkIniettore(); };
    AnnullaIniettore.Click = [this] { StatoAbilVideata(true, 1); };
    setKeyPreview(true);
    // Esc presses ESCI when it is enabled; with a box open (ESCI disabled) it does nothing,
    // and never reaches the box under the focus.
    KeyDown = [this](int &tasto, int shift) {
        if (tasto != 27 || shift != 0)
            return;
        tasto = 0;
        if (Esci.Enabled())
            EsciClick();
    };
    Resize = [this] { Dispongo(); };
}

void ImpiantoOff::MostroPressostato(bool visibile)
{
    // The pressure switch exists on liquid-injection installations only.
    if (LTarImpianto.contains(EtichettaPressostato))
        LTarImpianto(EtichettaPressostato).setVisible(visibile);
    Pressostato.setVisible(visibile);
    Pressostato.setEnabled(visibile);
}

void ImpiantoOff::RicaricoPerCarburante()
{
    ImpostoVoci(ControlloImpianto::ListaIniettori, CaricoIniettori(par().TipoImpianto.Valore));
    PrendoCoefficientiP1(par().TipoImpianto.Valore);
}

QString ImpiantoOff::TestoIniettore(int campo, double valore) const
{
    const QString sep(shell::stato().SeparatoreDecimale);
    const char16_t *formato = u"#0";
    if (campo == 17 || campo == 18 || campo == 20)
        formato = u"#0.0";
    else if ((campo == 0 || campo == 1) && !shell::edizione().modello93())
        formato = u"#0.000";
    return AllineatoA(platform::formatNumber(valore, formato, sep), LunghezzaIniettore);
}

void ImpiantoOff::CalcoloLimiti(int riga)
{
    // The same geometric fill as the online screen, on this editor's row.
    platform::ControlArray<platform::TextBox> *lim[] = {&LimGiri, &LimMAP, &LimTPS};
    const double q[] = {RapportoLimitiGiri, RapportoLimitiPressione, RapportoLimitiPressione};
    screens::CalcoloLimiti(*lim[riga], q[riga]);
}

void ImpiantoOff::ImpostoGestoriCaselle()
{
    platform::ControlArray<platform::TextBox> *lim[] = {&LimGiri, &LimMAP, &LimTPS};
    for (int riga = 0; riga < 3; ++riga)
        for (int i = 0; i < 17; ++i) {
            platform::TextBox *t = &(*lim[riga])(i);
            const SegnoMeno meno = riga == 2 ? SegnoMeno::UnoSolo : SegnoMeno::Mai;
            t->GotFocus = [t] { t->setText(t->Text().trimmed()); };
            t->KeyPress = [t, meno](int &k) { FiltroCasellaNumerica(*t, k, meno, false); };
            t->LostFocus = [this, t, riga, i] {
                if (!Numerico(t->Text()))
                    return;
                t->setText(AllineatoA(platform::formatNumber(Numero(t->Text()), u"#0"), LunghezzaLimite));
                t->setBackColor(Bianco);
                // Outside the KPW edition the middle boxes are hidden and follow the ends; in
                // the KPW edition they are typed by hand and leaving an end keeps them.
                if ((i == 0 || i == 16) && !KPW())
                    CalcoloLimiti(riga);
            };
        }
    for (int i = 0; i < 21; ++i) {
        platform::TextBox *t = &ParInj(i);
        const bool decimali = i == 17 || i == 18 || i == 20;
        t->GotFocus = [t] {
            if (!t->Locked())
                t->setText(t->Text().trimmed());
        };
        t->KeyPress = [t, decimali](int &k) { FiltroCasellaNumerica(*t, k, SegnoMeno::CasellaVuota, decimali); };
        t->LostFocus = [this, t, i] {
            if (t->Locked() || !Numerico(t->Text()))
                return;
            t->setBackColor(Bianco);
            t->setText(TestoIniettore(i, Numero(t->Text())));
        };
    }
}

void ImpiantoOff::Bit(ecu::ParametroCentralina &p, int bit, bool acceso)
{
    auto v = static_cast<long long>(std::llround(p.Valore));
    v = acceso ? (v | (1LL << bit)) : (v & ~(1LL << bit));
    p.Valore = double(v);
}

void ImpiantoOff::Dispongo()
{
    // Only places controls: what is enabled follows whether a set is loaded.
    const int w = width(), h = height();
    Esci.setGeometry(w / 2 - 55, h - 40, 110, 28);
    TastoFile.setGeometry(w / 2 - 55 - 132, h - 40, 110, 28);
    TastoSalva.setGeometry(w / 2 - 55 + 132, h - 40, 110, 28);
    TastoSalva.setVisible(KPW());
    LabOP0.setGeometry(10, 8, 120, 22);
    NomeFileSelezionato.setGeometry(130, 8, std::max(50, int(w * 0.99) - 130), 22);
    BoxImpianto.move(std::max(0, (w - BoxImpianto.width()) / 2), 36);
    BoxLimiti.move(std::max(0, (w - BoxLimiti.width()) / 2), 120);
    BoxPInj.move(std::max(0, (w - BoxPInj.width()) / 2), 120);
}

platform::ComboBox *ImpiantoOff::Lista(ControlloImpianto c) const
{
    auto it = liste_.find(c);
    return it == liste_.end() ? nullptr : it->second;
}

QStringList ImpiantoOff::Voci(ControlloImpianto lista) const
{
    QStringList v;
    if (auto *l = Lista(lista))
        for (int i = 0; i < l->ListCount(); ++i)
            v << l->List(i);
    return v;
}

QList<int> ImpiantoOff::DatiVoci(ControlloImpianto lista) const
{
    QList<int> d;
    if (auto *l = Lista(lista))
        for (int i = 0; i < l->ListCount(); ++i)
            d << l->ItemData(i);
    return d;
}

void ImpiantoOff::ImpostoVoci(ControlloImpianto lista, const QStringList &voci)
{
    if (auto *l = Lista(lista)) {
        l->Clear();
        for (const QString &v : voci)
            l->AddItem(v);
    }
}

void ImpiantoOff::Seleziono(ControlloImpianto lista, int posizione)
{
    if (auto *l = Lista(lista))
        if (posizione < l->ListCount())
            l->setListIndex(posizione);
}

void ImpiantoOff::ImpostoTesto(ControlloImpianto casella, const QString &testo)
{
    if (casella == ControlloImpianto::Cilindrata)
        Cilindrata.setText(testo);
}

void ImpiantoOff::Abilito(ControlloImpianto controllo, bool abilitato)
{
    if (controllo == ControlloImpianto::Cilindrata)
        Cilindrata.setEnabled(abilitato);
    else if (auto *l = Lista(controllo))
        l->setEnabled(abilitato);
}

void ImpiantoOff::Mostro(ControlloImpianto controllo, bool visibile)
{
    if (controllo == ControlloImpianto::EtichettaPWM && LTarImpianto.contains(14))
        LTarImpianto(14).setVisible(visibile);
    else if (auto *l = Lista(controllo))
        l->setVisible(visibile);
}

void ImpiantoOff::Blocco(ControlloImpianto lista)
{
    if (auto *l = Lista(lista))
        l->setLocked(true);
}

void ImpiantoOff::StatoAbilVideata(bool abilita, int box)
{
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
    TastoSalva.setEnabled(abilita && fileCaricato_ && KPW());
    PressBenzina.setEnabled(abilita && KPW());
    PWMPompa.setEnabled(abilita && KPW());
    if (box == 0)
        BoxLimiti.setVisible(!abilita), BoxLimiti.setEnabled(!abilita);
    if (box == 1)
        BoxPInj.setVisible(!abilita), BoxPInj.setEnabled(!abilita);
}

void ImpiantoOff::AproLimiti()
{
    const std::array<ecu::ParametroCentralina, 17> *righe[] = {&par().LimitiGiri, &par().LimitiMAP, &par().LimitiTPS};
    platform::ControlArray<platform::TextBox> *lim[] = {&LimGiri, &LimMAP, &LimTPS};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 17; ++i) {
            auto &t = (*lim[r])(i);
            t.setText(AllineatoA(platform::formatNumber((*righe[r])[std::size_t(i)].Valore, u"#0"), LunghezzaLimite));
            t.setBackColor(Bianco);
            t.setVisible(KPW() || i == 0 || i == 16);
        }
    StatoAbilVideata(false, 0);
}

void ImpiantoOff::AproIniettore()
{
    const QString sep(shell::stato().SeparatoreDecimale);
    const bool convertiti = !shell::edizione().modello93();
    for (int i = 0; i < 21; ++i) {
        const auto &f = par().ParametriIniettore[std::size_t(i)];
        auto &t = ParInj(i);
        if (convertiti && (i == 0 || i == 1)) {
            // AlphaInjG in its 1/65536 units, QInjG from ECU ticks to ms.
            const double v = i == 0 ? f.Valore / 65536.0 : f.Valore * shell::edizione().TickCentralina / 1000.0;
            t.setText(AllineatoA(platform::formatNumber(v, u"#0.000", sep), LunghezzaIniettore));
            t.setToolTip(QString());
        } else {
            const QString formato = f.Formato.isEmpty() ? QStringLiteral("#0") : f.Formato;
            t.setText(AllineatoA(platform::formatNumber(f.Valore, formato, sep), LunghezzaIniettore));
            t.setToolTip(platform::formatNumber(f.Minimo, formato, sep) + QStringLiteral("...")
                         + platform::formatNumber(f.Massimo, formato, sep));
        }
        t.setBackColor(Bianco);
        const bool kpwCampo = i == 12 || i == 13 || i == 15 || i == 18 || i == 19;
        t.setEnabled(i == 20 || (KPW() && kpwCampo));
        // AlphaInjG always, SUVbat_m1 and SpeedUpMax outside the KPW edition: shown, never typed.
        t.setLocked(i == 0 || ((i == 13 || i == 15) && !KPW()));
    }
    StatoAbilVideata(false, 1);
}

void ImpiantoOff::Segno(QWidget &w)
{
    platform::beep();
    w.setFocus();
    if (auto *t = dynamic_cast<platform::TextBox *>(&w))
        t->setBackColor(Rosso);
    else if (auto *c = dynamic_cast<platform::ComboBox *>(&w))
        c->setBackColor(Rosso);
}

void ImpiantoOff::OkIniettore()
{
    for (int i = 0; i < 21; ++i) {
        auto &t = ParInj(i);
        if (!t.Enabled() || t.Locked())
            continue;
        const auto &f = par().ParametriIniettore[std::size_t(i)];
        const double v = Numero(t.Text());
        if (!Numerico(t.Text()) || v < f.Minimo || v > f.Massimo) {
            Segno(t);
            return;
        }
    }
    for (int i = 2; i < 21; ++i)
        par().ParametriIniettore[std::size_t(i)].Valore = Numero(ParInj(i).Text());
    const auto &pi = par().ParametriIniettore;
    platform::setQuietly(ListaIniettori, [&] {
        ListaIniettori.setListIndex(CercoIniettore(par().TipoImpianto.Valore, pi[0].Valore, pi[1].Valore, Voci(ControlloImpianto::ListaIniettori)));
    });
    StatoAbilVideata(true, 1);
    ListaIniettori.setFocus();
}

void ImpiantoOff::OKLimiti()
{
    platform::ControlArray<platform::TextBox> *lim[] = {&LimGiri, &LimMAP, &LimTPS};
    if (KPW()) {
        for (auto *r : lim)
            for (int i = 0; i < 17; ++i)
                if (!Numerico((*r)(i).Text())) {
                    (*r)(i).setFocus();
                    (*r)(i).setBackColor(Rosso);
                    return;
                }
    } else {
        for (auto *r : lim)
            for (int i : {0, 16})
                if (!Numerico((*r)(i).Text())) {
                    Segno((*r)(i));
                    return;
                }
        for (int r = 0; r < 3; ++r)
            CalcoloLimiti(r);
    }
    std::array<ecu::ParametroCentralina, 17> *righe[] = {&par().LimitiGiri, &par().LimitiMAP, &par().LimitiTPS};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 17; ++i)
            (*righe[r])[std::size_t(i)].Valore = Numero((*lim[r])(i).Text());
    StatoAbilVideata(true, 0);
}

bool ImpiantoOff::ControlloDati()
{
    auto &p = par();
    if (!KPW() && ListaIniettori.ListIndex() < 0) {
        platform::beep();
        ListaIniettori.setFocus();
        return false;
    }
    const auto &c = p.CilindrataMotore;
    if (c.Valore < c.Minimo || c.Valore > c.Massimo) {
        Segno(Cilindrata);
        return false;
    }
    auto crescente = [&](const std::array<ecu::ParametroCentralina, 17> &riga, platform::ControlArray<platform::TextBox> &caselle) {
        for (int i = 0; i < 16; ++i)
            if (!(riga[std::size_t(i)].Valore < riga[std::size_t(i) + 1].Valore)) {
                AproLimiti();
                Segno(caselle(i == 0 || KPW() ? i : 0));
                return false;
            }
        return true;
    };
    if (!crescente(p.LimitiGiri, LimGiri) || !crescente(p.LimitiMAP, LimMAP))
        return false;
    if ((std::llround(p.TipoImpianto.Valore) & 1) && !(p.LimitiMAP[16].Valore > 1000)) {
        AproLimiti();
        Segno(LimMAP(16));
        return false;
    }
    for (int i : {0, 16}) {
        const auto &t = p.LimitiTPS[std::size_t(i)];
        if (t.Valore < t.Minimo || t.Valore > t.Massimo) {
            AproLimiti();
            Segno(LimTPS(i));
            return false;
        }
    }
    if (!crescente(p.LimitiTPS, LimTPS))
        return false;
    for (int i : {12, 15, 18, 19, 20}) {
        if (i == 15 && !KPW())
            continue;
        const auto &f = p.ParametriIniettore[std::size_t(i)];
        if (f.Valore < f.Minimo || f.Valore > f.Massimo) {
            AproIniettore();
            Segno(ParInj(i));
            return false;
        }
    }
    return true;
}

void ImpiantoOff::TastoFileClick()
{
    ciclo_.File();
}

void ImpiantoOff::Leggo(const QString &percorso)
{
    const files::FileTaratura set = files::FileTaratura::DaPercorso(percorso);
    const QString software = LeggoSoftwareImmagine(set.Parametri());
    const QString hardware = LeggoCodiceHardware(set.Parametri(), software);
    bool valido = false;
    if (!hardware.isEmpty())
        valido = PrendoDatiFileImpianto(set.Parametri(), set.Mappe());
    else
        NCilindri.Clear();
    NomeFileSelezionato.setCaption(percorso);
    if (valido) {
        ImpostoVoci(ControlloImpianto::NCilindri, CaricoCilindri(hardware));
        const Elenco commutatori = CaricoCommutatori();
        ListaCommutatori.Clear();
        for (int i = 0; i < commutatori.voci.size(); ++i) {
            ListaCommutatori.AddItem(commutatori.voci[i]);
            ListaCommutatori.setItemData(i, commutatori.dati.value(i));
        }
        ListaSensMAP.Clear();
        const bool v93m = shell::edizione().EdizioneV93M;
        for (int i = v93m ? 1 : 0; i <= 2; ++i)
            ListaSensMAP.AddItem(Testo(QStringLiteral("MAP.") + QString::number(i)));
        VisualizzoDatiImpianto(*this, hardware);
        Cilindrata.setText(platform::formatNumber(par().CilindrataMotore.Valore, u"#0"));
    } else {
        Messaggio(Testo(QStringLiteral("SEGNALAZIONE.0")), shell::Tasti::IconaInformazione);
    }
    fileCaricato_ = valido;
    TastoFile.setEnabled(true);
    BoxImpianto.setEnabled(valido);
    TastoSalva.setEnabled(valido && KPW());
}

void ImpiantoOff::NessunSet()
{
    BoxImpianto.setEnabled(false);
    TastoSalva.setEnabled(false);
    fileCaricato_ = false;
}

void ImpiantoOff::ControlloFallito()
{
    Messaggio(Testo(QStringLiteral("SEGNALAZIONE.0")), shell::Tasti::IconaInformazione);
}

bool ImpiantoOff::Cambiamenti() const
{
    return ControlloCambiamentiImpianto();
}

bool ImpiantoOff::Scrivo(const files::FileTaratura &set)
{
    return SalvoParametriImpianto(set.Parametri(), set.Mappe());
}

std::function<void()> ImpiantoOff::ConservoCopie()
{
    // The writer makes the saved copies (and the ticks it wrote) equal to the values; a save
    // that fails afterwards gives them back, so the edits stay pending.
    return [parametri = ecu::parametri(), installazione = ecu::installazione()] {
        ecu::parametri() = parametri;
        ecu::installazione() = installazione;
    };
}

QString ImpiantoOff::PercorsoMostrato() const
{
    return NomeFileSelezionato.Caption();
}

void ImpiantoOff::MostroPercorso(const QString &percorso)
{
    NomeFileSelezionato.setCaption(percorso);
}

void ImpiantoOff::SalvataggioFallito()
{
    Messaggio(shell::ConMotivoFile(Testo(QStringLiteral("SEGNALAZIONE.1"))), shell::Tasti::IconaInformazione);
}

bool ImpiantoOff::TastoSalvaClick()
{
    return ciclo_.Salva();
}

bool ImpiantoOff::EsciClick()
{
    if (!ciclo_.Esci())
        return false;   // the edits stay until saved or dropped
    catalog::ChiudoDBSensori();
    shell::stato().ModoOffline = true;
    close();
    if (auto *menu = shell::CaricoMenu())
        menu->show();
    return true;
}

void RegistroImpiantoOff()
{
    shell::RegistroVideata(QStringLiteral("ImpiantoOff"),
                           [](QWidget *parent) { return std::make_unique<ImpiantoOff>(parent); });
}

} // namespace screens
