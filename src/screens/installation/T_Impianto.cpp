#include "screens/installation/T_Impianto.h"

#include "catalog/Catalogo.h"
#include "ecu/installation/StatoGuidato.h"
#include "ecu/live/DatiLive.h"
#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/Stato.h"
#include "ecu/installation/Installazione.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/Paths.h"
#include "screens/Disposizione.h"
#include "screens/FiltroCaselle.h"
#include "screens/installation/Impianto.h"
#include "screens/installation/RicercheImpianto.h"
#include "screens/installation/ScrittureImpianto.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/PulsantiGuidati.h"
#include "shell/SequenzaGuidata.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QApplication>
#include <QDir>

#include <cmath>
#include <utility>

namespace screens {

using platform::ComboBox;
using platform::Label;
using platform::TextBox;
using C = ControlloImpianto;

namespace {

constexpr std::uint8_t LidComandoCommutatore = 0xCE;

QString TestoImpianto(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("T_Impianto"), QString::fromLatin1(chiave));
}

QString TestoImpianto(const char *prefisso, int i)
{
    return shell::LeggoTesto(QStringLiteral("T_Impianto"), QString::fromLatin1(prefisso) + QString::number(i));
}

QString TestoTasto(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave));
}

QString TestoSegnalazioni(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

// The guided installation's lock with the engine off, and what it allows.
QString TestoBlocco()
{
    return shell::LeggoTesto(QStringLiteral("SALVAORB"), QStringLiteral("SEGNALAZIONE1.2"));
}

bool ModelloTKR()
{
    const auto &e = shell::edizione();
    return e.EdizioneTKR || e.EdizioneTKRHVP;
}

// Petrol-pressure sensor and PWM pump may be set in the TKR models, or in the KPW edition
// from ECU software 19 on.
bool PressioneBenzinaGestita()
{
    return ModelloTKR() || (shell::edizione().EdizioneKPW && kline::stato().VersioneSoftware >= 19);
}

bool BitImpianto(double valore, int bit)
{
    return (qint64(std::llround(valore)) >> bit) & 1;
}

void ImpostoBit(ecu::ParametroCentralina &r, int bit, bool acceso)
{
    qint64 v = qint64(std::llround(r.Valore));
    v = acceso ? (v | (qint64(1) << bit)) : (v & ~(qint64(1) << bit));
    r.Valore = double(v);
}

QString FileParametri() { return ecu::FileParametri::PercorsoLavoro(); }
QString FileMappe() { return ecu::FileMappe::PercorsoLavoro(); }

QString CodiceHardware8()
{
    return kline::stato().IdentificazioneECU.CodiceHardware.left(8);
}
// The installation set's values: where the installer changed one (it differs from its
// saved copy), the re-read value is replaced by it.
template <class F>
void PerOgniValore(ecu::Parametri &p, const ecu::Parametri &q, F f)
{
    for (const VoceImpianto &v : VociImpianto())
        f(p.*v.record, q.*v.record);
    for (std::size_t i = 0; i < p.LimitiGiri.size(); ++i) {
        f(p.LimitiGiri[i], q.LimitiGiri[i]);
        f(p.LimitiMAP[i], q.LimitiMAP[i]);
        f(p.LimitiTPS[i], q.LimitiTPS[i]);
    }
    for (std::size_t i = 0; i < p.ParametriIniettore.size(); ++i)
        f(p.ParametriIniettore[i], q.ParametriIniettore[i]);
}

// The three sets the screen writes, each shown again by the display routine when put back.
std::vector<InsiemeScritto> InsiemiImpianto(const std::function<void()> &mostro)
{
    const auto insieme = [&mostro](std::uint8_t lid, std::function<std::vector<ecu::ParametroCentralina *>()> records) {
        const QByteArray chiave = kline::RichiestaScrittura(lid);
        return InsiemeDiRecord<ecu::ParametroCentralina>(chiave, kline::NomeInsieme(chiave), std::move(records), mostro);
    };
    return {
        insieme(ecu::LidLimiti,
                [] {
                    auto &p = ecu::parametri();
                    std::vector<ecu::ParametroCentralina *> r;
                    for (auto *gruppo : {&p.LimitiGiri, &p.LimitiMAP, &p.LimitiTPS})
                        for (auto &record : *gruppo)
                            r.push_back(&record);
                    return r;
                }),
        insieme(ecu::LidImpianto,
                [] {
                    std::vector<ecu::ParametroCentralina *> r;
                    for (const VoceImpianto &v : VociImpianto())
                        r.push_back(&(ecu::parametri().*v.record));
                    return r;
                }),
        insieme(ecu::LidIniettori,
                [] {
                    std::vector<ecu::ParametroCentralina *> r;
                    for (auto &record : ecu::parametri().ParametriIniettore)
                        r.push_back(&record);
                    return r;
                }),
    };
}
} // namespace

T_Impianto *T_ImpiantoAperto()
{
    return AperturaVideata<T_Impianto>::Aperta();
}

T_Impianto::T_Impianto(QWidget *parent)
    : platform::Form(parent), TelaioImpianto(*this, true),
      scritture_(*this, CodiceT_Impianto, InsiemiImpianto([this] {
                     // The values put back are shown as they are: the box that has the
                     // keyboard gives it up without taking its text into the record first.
                     const platform::FocusMuted muto;
                     VisualizzoTelaio(CodiceHardware8());
                     Disposizione();
                 }))
{
    setObjectName(QStringLiteral("T_Impianto"));
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    // Closed by the shell, or by the main window that asks its screens first: the latter
    // goes through the screen's own exit, which stays open when it has something to say.
    Unload = [this](bool &annulla) {
        RichiedoUscita();
        annulla = shell::stato().VideataAttiva == CodiceT_Impianto;
        if (!annulla)
            catalog::ChiudoDBSensori();
    };
    Apertura();
}

T_Impianto::~T_Impianto() = default;

void T_Impianto::CreoControlli()
{
    BoxTarature.setParent(&BoxImpianto);
    BoxTarature.setAutoFillBackground(true);
    BoxTarature.hide();
    BoxTarature.setEnabled(false);
    for (int i = 0; i < 4; ++i) {
        Indicazioni.Load(i, this);
        DuePunti.Load(i, this).setCaption(QStringLiteral(":"));
        StatiMacchina.Load(i, this);
    }
    for (auto *b : {&Esci, &EsciTar, &AvantiTar, &IndietroTar})
        b->setParent(this);
    TastoTarature.setParent(&BoxImpianto);

    // Sensor values box.
    for (int i = 0; i < 5; ++i) {
        LTarature.Load(i, &BoxTarature).Move(150, 350 + i * 340, 3200, 280);
        Label &d = DatoTar.Load(i, &BoxTarature);
        d.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        d.Move(3450, 350 + i * 340, 1000, 280);
    }
    TastoOKTar.setParent(&BoxTarature);
    TastoOKTar.Move(1500, 350 + 5 * 340 + 60, 1500, 400);
    BoxTarature.Move(0, 0, 4700, 350 + 6 * 340 + 300);

    OrdinoTabulazione({&TastoOKTar, &IndietroTar, &Esci, &EsciTar, &AvantiTar});
    guidati_ = std::make_unique<shell::PulsantiGuidati>(*this, AvantiTar, IndietroTar, EsciTar, &Esci);
    guidati_->Uscita = [this] { return Uscita(); };
}

void T_Impianto::ImpostoGestori()
{
    auto &p = ecu::parametri();
    GPLMetano.Click = [this, &p] {
        // The stored fuel is shown (the list is locked): the pressure-switch row follows it.
        if (GPLMetano.ListIndex() < 0)
            return;
        const bool liquido = GPLMetano.ListIndex() == 2;
        LTarImpianto(9).setVisible(liquido);
        DuePunti(IndiceDuePunti(9)).setVisible(liquido);
        Pressostato.setVisible(liquido);
        Pressostato.setEnabled(liquido);
        ImpostoBit(p.TipoImpianto, 4, false);
    };
    IniezioneDiretta.Click = [this, &p] {
        if (IniezioneDiretta.ListIndex() < 0)
            return;
        LTarImpianto(9).setVisible(false);
        DuePunti(IndiceDuePunti(9)).setVisible(false);
        Pressostato.setVisible(false);
        Pressostato.setEnabled(false);
        ImpostoBit(p.TipoImpianto, 4, true);
        ImpostoBit(p.TipoImpianto, 2, false);
        ImpostoBit(p.TipoImpianto, 1, false);
    };
    TurboAsp.Click = [this, &p] {
        if (!TurboAsp.Enabled() || TurboAsp.ListIndex() < 0)
            return;
        ImpostoBit(p.TipoImpianto, 0, TurboAsp.ListIndex() == 1);
        PrendoCoefficientiP1(p.TipoImpianto.Valore);
        PrendoLimitiDefault(p.TipoImpianto.Valore);
        SegnaloCatalogo();
    };
    VarodexSemi.Click = [this, &p] {
        if (VarodexSemi.Enabled() && VarodexSemi.ListIndex() >= 0)
            ImpostoBit(p.TipoImpianto, 3, VarodexSemi.ListIndex() == 1);
    };
    NCilindri.Click = [this, &p] {
        if (!NCilindri.Enabled() || NCilindri.ListIndex() < 0)
            return;
        p.NumeroCilindri.Valore = shell::ConvertoTestoInNumero(NCilindri.Text());
        NCilindri.setBackColor(platform::colour::White);
    };
    ListaIniettori.Click = [this, &p] {
        if (ListaIniettori.Enabled() && ListaIniettori.ListIndex() >= 0) {
            PrendoParametriIniettore(p.TipoImpianto.Valore, ListaIniettori.Text());
            SegnaloCatalogo();
        }
    };
    ListaSensMAP.Click = [this, &p] {
        if (!ListaSensMAP.Enabled() || ListaSensMAP.ListIndex() < 0)
            return;
        int voce = ListaSensMAP.ListIndex();
        if (shell::edizione().EdizioneV93M)
            ++voce;   // the list holds items 1 and 2
        if (voce == 0) {
            ImpostoBit(p.ConfigSensori, 1, false);
            return;
        }
        ImpostoBit(p.ConfigSensori, 1, true);
        ImpostoBit(p.ConfigSensori, 5, voce == 2);
        PrendoCoefficientiMAP(p.ConfigSensori.Valore, p.TipoImpianto.Valore);
        SegnaloCatalogo();
    };
    ListaSensAcqua.Click = [this, &p] {
        if (ListaSensAcqua.Enabled() && !ListaSensAcqua.Locked() && ListaSensAcqua.ListIndex() >= 0)
            ImpostoBit(p.ConfigSensori, 4, ListaSensAcqua.ListIndex() == 1);
    };
    ListaCommutatori.Click = [this, &p] {
        if (!ListaCommutatori.Enabled() || ListaCommutatori.ListIndex() < 0)
            return;
        const qint64 basso = qint64(std::llround(p.TipoCommutatore.Valore)) & 0x0F;
        p.TipoCommutatore.Valore = double(basso | ListaCommutatori.ItemData(ListaCommutatori.ListIndex()));
    };
    ListaGiri.Click = [this, &p] {
        if (ListaGiri.Enabled() && ListaGiri.ListIndex() >= 0)
            p.SegnaleGiri.Valore = ListaGiri.ListIndex();
    };
    const std::pair<ComboBox *, int> bitSensori[] = {{&SegnaleTPS, 0}, {&SegnaleLambda1, 4}, {&SegnaleLambda2, 5},
                                                     {&Pressostato, 7}, {&PWMPompa, 2}};
    for (auto [lista, bit] : bitSensori) {
        ComboBox *l = lista;
        const int b = bit;
        l->Click = [l, b, &p] {
            if (l->Enabled() && l->ListIndex() >= 0)
                ImpostoBit(p.AbilSensori, b, l->ListIndex() == 1);
        };
    }
    PressBenzina.Click = [this, &p] {
        if (!PressBenzina.Enabled() || PressBenzina.ListIndex() < 0)
            return;
        if (PressBenzina.ListIndex() == 0) {
            ImpostoBit(p.AbilSensori, 3, false);
            if (PWMPompa.ListCount() > 0)
                PWMPompa.setListIndex(0);
            PWMPompa.setEnabled(false);
        } else {
            ImpostoBit(p.AbilSensori, 3, true);
            PWMPompa.setEnabled(PWMPompa.Visible());
        }
    };

    AvanzateImpianto.Click = [this] { AproLimiti(); };
    AvanzateIniettore.Click = [this] { AproIniettori(); };
    TastoTarature.Click = [this] {
        BoxTarature.Move(BoxImpianto.Width() - BoxTarature.Width() - 50,
                         BoxImpianto.Height() / 2 - BoxTarature.Height() / 2);
        StatoAbilVideata(false, BoxNumeroTarature);
        BoxTarature.raise();
        TastoOKTar.setFocus();
    };
    Esci.Click = [this] { Uscita(); };
    AvantiTar.Click = [this] { guidati_->Avanti(); };
    IndietroTar.Click = [this] { guidati_->Indietro(); };
    EsciTar.Click = [this] { guidati_->Esci(); };

    TastoOKTar.Click = [this] {
        StatoAbilVideata(true, BoxNumeroTarature);
        TastoTarature.setFocus();
    };
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (maiuscole != 0)
            return;
        if (tasto == 27) {
            tasto = 0;
            RichiedoUscita();
        } else if ((tasto == 33 || tasto == 34) && shell::stato().ProceduraGuidataAttiva) {
            const bool avanti = tasto == 33;
            tasto = 0;
            if (avanti && AvantiTar.Enabled())
                AvantiTar.Click();
            else if (!avanti && IndietroTar.Enabled())
                IndietroTar.Click();
        }
    };
}

void T_Impianto::ImpostoMenuTesti()
{
    const auto &e = shell::edizione();
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    if (guidata) {
        // The fitted sensors, and so the steps, are chosen here: until this step is left the
        // count is the most the run may take.
        shell::stato().NumeroPassi = shell::ContoPassiMassimo();
        shell::stato().PassiMassimi = true;
    }
    setCaption(guidata ? shell::SostituiscoPasso(TestoImpianto("CAPTION.1")) : TestoImpianto("CAPTION.0"));
    for (int i : Indicazioni.indexes())
        Indicazioni(i).setCaption(shell::LeggoTesto(QStringLiteral("INDICAZIONI"),
                                                    QStringLiteral("INDICAZIONI.") + QString::number(i)));
    shell::VisualizzoIndicazioneMotore(1, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(0, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(0, StatiMacchina(3));

    AvantiTar.setCaption(TestoTasto("AVANTI"));
    IndietroTar.setCaption(TestoTasto("INDIETRO"));
    Esci.setCaption(TestoTasto("ESCI"));
    EsciTar.setCaption(TestoTasto("ESCI"));
    TastoTarature.setCaption(TestoTasto("TARATURE"));
    TastoOKTar.setCaption(TestoTasto("OK"));
    ImpostoTestiTelaio(QStringLiteral("T_Impianto"));

    auto riempio = [](ComboBox &l, const char *prefisso, std::initializer_list<int> voci) {
        l.Clear();
        for (int i : voci)
            l.AddItem(TestoImpianto(prefisso, i));
    };
    if (e.EdizioneKPW)
        riempio(GPLMetano, "GPLMETANO.", {0, 1, 2});
    else
        riempio(GPLMetano, "GPLMETANO.", {0, 1});
    riempio(IniezioneDiretta, "INIEZIONEDIRETTA.", {0});
    riempio(TurboAsp, "TURBOASP.", {0, 1});
    riempio(VarodexSemi, "VARODEXSEMI.", {0, 1});
    riempio(Pressostato, "PRESSOSTATO.", {0, 1});
    NCilindri.Clear();
    for (const QString &n : CaricoCilindri(CodiceHardware8()))
        NCilindri.AddItem(n);
    if (e.EdizioneV93M)
        riempio(ListaSensMAP, "MAP.", {1, 2});
    else if (e.EdizioneTKRHVP)
        riempio(ListaSensMAP, "MAPHVP.", {0, 1, 2});
    else
        riempio(ListaSensMAP, "MAP.", {0, 1, 2});
    riempio(ListaSensAcqua, e.EdizioneTKRHVP ? "ACQUAHVP." : "ACQUA.", {0, 1});
    ListaCommutatori.Clear();
    const Elenco commutatori = CaricoCommutatori();
    for (int i = 0; i < commutatori.voci.size(); ++i) {
        ListaCommutatori.AddItem(commutatori.voci[i]);
        ListaCommutatori.setItemData(i, commutatori.dati.value(i));
    }
    riempio(ListaGiri, "GIRI.", {0, 1, 2});
    riempio(SegnaleTPS, "TPS.", {0, 1});
    riempio(SegnaleLambda1, "LAMBDA.", {0, 1});
    riempio(SegnaleLambda2, "LAMBDA.", {0, 1});
    riempio(PressBenzina, "PRESSBENZ.", {0, 1});
    riempio(PWMPompa, "PWMPOMPA.", {0, 1});
    GPLMetano.setEnabled(!ModelloTKR());
    IniezioneDiretta.setEnabled(ModelloTKR());
    for (QWidget *w : std::initializer_list<QWidget *>{&ListaGiri, &LTarImpianto(13), &DuePunti(IndiceDuePunti(13))}) {
        w->setVisible(guidata);
        w->setEnabled(guidata);
    }

    BoxTarature.setCaption(TestoImpianto("BOXTARATURE.CAPTION"));
    for (int i : LTarature.indexes())
        LTarature(i).setCaption(TestoImpianto("LTARATURE.", i));
}

void T_Impianto::ImpostoStartList()
{
    auto &s = kline::stato();
    // Periodic list: the installation live data every 250 ms.
    s.PosCiclico = 0;
    s.MessaggiCiclici.fill({});
    s.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(0xA6));
    s.IntervalloCiclico = 250;
    s.TimeOutCiclico = 2000;
    // Write queue emptied.
    s.CodaMessaggi.Fermo();
    // Start list.
    auto &l = s.SequenzaMessaggi;
    l.Svuoto();
    const std::uint8_t lid[] = {ecu::LidImpianto, ecu::LidLimiti, ecu::LidIniettori};
    int n = 0;
    for (std::uint8_t x : lid) {
        l.MessaggioLista[std::size_t(n)] = kline::RichiestaLettura(x);
        l.CodiceLista[std::size_t(n)] = ecu::CodiceLetturaImpianto;
        l.TimeOutLista[std::size_t(n)] = 2000;
        ++n;
    }
    const auto &e = shell::edizione();
    if (ModelloTKR() || e.EdizioneV93M || s.VersioneSoftware >= 24) {
        l.MessaggioLista[std::size_t(n)] = kline::RichiestaScrittura(0xCE, 0x00);
        l.CodiceLista[std::size_t(n)] = ecu::CodiceLetturaImpianto;
        l.TimeOutLista[std::size_t(n)] = 2000;
        ++n;
    }
    l.CodiceLista[std::size_t(n)] = -1;
    l.PosizioneLista = 0;
}

void T_Impianto::Apertura()
{
    auto &sh = shell::stato();
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    for (QWidget *w : std::initializer_list<QWidget *>{this, &BoxImpianto, &BoxLimiti, &BoxTarature, &BoxPInj}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, sfondo);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    sh.VideataAttiva = CodiceT_Impianto;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoMenuTesti();
    ImpiantoModificabile = true;
    PassoIniziale = sh.PassoGuidato;
    for (int i = 0; i < 2; ++i)
        ecu::stato().DatiTempoReale[1].Stato[std::size_t(i)] = -1;
    IniettoreDigitato = false;
    ImpostoStartList();
    // The diagnosis flags follow the table built at link-up.
    avvisoDatabase_.Segnalo();
    // The file and the line at fault taken before anything else is read.
    rifiuto_.Prendo(PrendoDatiFileImpianto(FileParametri(), FileMappe()));
    ecu::AggiornoStatoGuidato();
    VisualizzoTelaio(CodiceHardware8());
    StatoAbilVideata(true, -1);
    Disposizione();
    AvvioCoda(kline::stato().SequenzaMessaggi);
    rifiuto_.Dico();
}

void T_Impianto::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    DisponoTastiUscita(Esci, EsciTar, IndietroTar, AvantiTar, w, h);
    const bool guidata = shell::stato().ProceduraGuidataAttiva;

    const bool kpw = shell::edizione().EdizioneKPW;
    TastoTarature.setVisible(kpw);
    ListaSensAcqua.setLocked(guidata && !kpw);
    DispongoTelaio();
    BoxImpianto.Move(std::max(0, (w - BoxImpianto.Width()) / 2), 800);
    Segnalazione.Move(BoxImpianto.Left(), BoxImpianto.Top() + BoxImpianto.Height() + 50, BoxImpianto.Width(), 600);
}

void T_Impianto::StatoAbilVideata(bool stato, int box)
{
    for (ComboBox *l : {&GPLMetano, &IniezioneDiretta, &Pressostato})
        if (l->Visible())
            l->setEnabled(stato && (l != &GPLMetano || !ModelloTKR()) && (l != &IniezioneDiretta || ModelloTKR()));
    for (QWidget *w : std::initializer_list<QWidget *>{&TurboAsp, &VarodexSemi, &NCilindri, &Cilindrata,
                                                       &ListaIniettori, &ListaSensMAP, &ListaSensAcqua,
                                                       &ListaCommutatori, &SegnaleTPS, &SegnaleLambda1,
                                                       &SegnaleLambda2, &AvanzateImpianto, &AvanzateIniettore,
                                                       &TastoTarature})
        w->setEnabled(stato);
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    if (stato) {
        Esci.setEnabled(!guidata);
        for (auto *b : {&EsciTar, &AvantiTar, &IndietroTar})
            b->setEnabled(guidata);
        // The petrol-pressure and PWM-pump choices come back by the display routine's rules,
        // whatever control was touched last.
        const auto regole = AbilitazionePressioneBenzina(CodiceHardware8());
        PressBenzina.setEnabled(regole.pressBenzina);
        PWMPompa.setEnabled(regole.pwmPompa);
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{&Esci, &EsciTar, &AvantiTar, &IndietroTar, &PressBenzina,
                                                           &PWMPompa})
            w->setEnabled(false);
    }
    platform::Frame *boxes[] = {&BoxLimiti, &BoxPInj, &BoxTarature};
    if (box >= 0 && box < 3) {
        boxes[box]->setEnabled(!stato);
        boxes[box]->setVisible(!stato);
    }
}

void T_Impianto::RichiedoUscita()
{
    if (Esci.Enabled() && Esci.Visible())
        Esci.Click();
    else if (EsciTar.Enabled() && EsciTar.Visible())
        EsciTar.Click();
}

// ---- answer handlers -------------------------------------------------------------------

void T_Impianto::VisualizzoDati()
{
    // The records hold the three sets as the ECU gave them.
    scritture_.Letto();
    if (valoriInstallatore_) {
        // Values the installer changed before the link was lost win over the re-read.
        PerOgniValore(ecu::parametri(), *valoriInstallatore_,
                      [](ecu::ParametroCentralina &r, const ecu::ParametroCentralina &prima) {
                          if (prima.Valore != prima.ValoreSalvato)
                              r.Valore = prima.Valore;
                      });
        valoriInstallatore_.reset();
    }
    ecu::AggiornoStatoGuidato();
    VisualizzoTelaio(CodiceHardware8());
    Disposizione();
}

void T_Impianto::Abilito()
{
    setEnabled(true);
    // The screen in front holds the keyboard: with nothing of it focused, its first control.
    QWidget *fuoco = QApplication::focusWidget();
    if ((!fuoco || !isAncestorOf(fuoco)) && isVisible())
        platform::focusFirstControl(this);
}

void T_Impianto::Chiudo(bool guidata)
{
    setEnabled(true);
    shell::ChiudoVideata(*this, guidata);
}

void T_Impianto::TornoAlMenuPrincipale()
{
    shell::ChiudoVideata(*this, false);
}

void T_Impianto::DatiImpianto(const ecu::Risposta &risposta)
{
    auto &dati = ecu::stato().DatiTempoReale;
    // Fields from position 3: two status bytes, the gas-pressure, MAP and water-temperature
    // electrical values in their channels' widths, then the petrol-pressure and PWM-pump
    // values of 2 bytes each when the answer carries them. A short answer gives 0 for the
    // bytes it lacks.
    const int lunghezza = risposta.Lunghezza();
    auto leggo = [&](int posizione, int numByte) {
        std::uint32_t v = 0;
        for (int k = numByte - 1; k >= 0; --k)
            v = (v << 8) | (posizione + k <= lunghezza ? risposta.Byte(posizione + k) : 0u);
        return v;
    };
    auto larghezza = [](int canale) {
        const int n = ecu::statoLive().CatalogoCanali[std::size_t(canale)].NumByte;
        return n > 0 ? n : 2;
    };
    auto mostro = [&](int item, std::uint32_t valore) {
        const QString testo = QString::number(valore);
        dati[0].Dato[std::size_t(item)] = AllineatoA(testo, 8).right(8);
        DatoTar(item - 2).setCaption(testo);
    };
    const std::int16_t stato0 = std::int16_t(leggo(3, 1));
    const std::int16_t stato1 = std::int16_t(leggo(4, 1) & 1);
    int posizione = 5;
    const int canali[] = {ecu::Canale::P1, ecu::Canale::MAP, ecu::Canale::TEMPERATURAH2O};
    for (int i = 0; i < 3; ++i) {
        const int n = larghezza(canali[i]);
        mostro(2 + i, leggo(posizione, n));
        posizione += n;
    }
    for (int item = 5; item <= 6; ++item) {
        if (posizione + 1 > lunghezza) {
            DatoTar(item - 2).setCaption(QStringLiteral("--------"));
            continue;
        }
        mostro(item, leggo(posizione, 2));
        posizione += 2;
    }
    dati[0].Stato[0] = stato0;
    dati[0].Stato[1] = stato1;
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    const auto &p = ecu::parametri();
    QList<ComboBox *> scelte = {&GPLMetano, &IniezioneDiretta, &TurboAsp, &VarodexSemi, &ListaIniettori,
                                &ListaSensMAP, &ListaSensAcqua, &ListaCommutatori, &ListaGiri, &SegnaleTPS,
                                &SegnaleLambda1, &SegnaleLambda2, &Pressostato, &PressBenzina, &PWMPompa};
    if (guidata && stato0 == 0 && ImpiantoModificabile) {
        ImpiantoModificabile = false;
        RigaAvvisi().Scrivo(TestoBlocco(), Messaggio::Blocco);
        for (int i = 0; i < 16; ++i)
            LTarImpianto(i).setEnabled(i == 3 || i == 9);
        for (QWidget *w : std::initializer_list<QWidget *>{&AvanzateImpianto, &AvanzateIniettore, &TastoTarature,
                                                           &Cilindrata, &UMis(0), &UMis(1)})
            w->setEnabled(false);
        for (ComboBox *l : scelte)
            l->setEnabled(false);
        NCilindri.setEnabled(true);
    } else if (stato1 != 0 && ImpiantoModificabile) {
        RigaAvvisi().Scrivo(TestoSegnalazioni("SEGNALAZIONE_79"), Messaggio::Blocco);
        for (int i = 0; i < 16; ++i)
            LTarImpianto(i).setEnabled(false);
        ImpiantoModificabile = false;
        for (QWidget *w : std::initializer_list<QWidget *>{&BoxImpianto, &AvanzateImpianto, &AvanzateIniettore,
                                                           &TastoTarature, &NCilindri, &Cilindrata})
            w->setEnabled(false);
        for (ComboBox *l : scelte)
            l->setEnabled(false);
    } else if (stato1 == 0 && (!guidata || stato0 != 0)) {
        // The lock ends: its notice goes (other messages of the line stay).
        if (!ImpiantoModificabile) {
            if (BitImpianto(p.ConfigSensori.Valore, 1) || p.SegnaleGiri.Valore != 0)
                RigaAvvisi().Tolgo(Messaggio::Blocco);
            for (int i = 0; i < 16; ++i)
                LTarImpianto(i).setEnabled(i != 13 || kline::stato().TipoProdottoECU == 2);
            ImpiantoModificabile = true;
            BoxImpianto.setEnabled(true);
            UMis(0).setEnabled(true);
            UMis(1).setEnabled(true);
            StatoAbilVideata(true, -1);
            NCilindri.setEnabled(true);
            ListaGiri.setEnabled(guidata);
            // The RPM-signal row's caption goes with its list.
            LTarImpianto(13).setEnabled(ListaGiri.Enabled());
            ListaSensAcqua.setLocked(guidata && !shell::edizione().EdizioneKPW);
        }
    }
    kline::stato().PossoInviare = true;
}

void T_Impianto::TimeOutRichiesta(int codice)
{
    setEnabled(true);
    if (codice >= 420 && codice <= 459) {
        BoxImpianto.setEnabled(true);
        Esci.setEnabled(!shell::stato().ProceduraGuidataAttiva);
    }
    if (codice != ecu::CodiceScritturaImpianto && (codice == ecu::CodiceLetturaImpianto || codice == -1))
        if (!valoriInstallatore_ && ControlloCambiamentiImpianto())
            valoriInstallatore_ = ecu::parametri();
}

void T_Impianto::RipresaCollegamento()
{
    if (!scritture_.InUscita() || !kline::CodaDaRipetere())
        return;
    // The link sends the whole write queue again; the start reads do not go, the screen being
    // about to close once the ECU has answered.
    kline::stato().SequenzaMessaggi.Fermo();
    valoriInstallatore_.reset();
}

void T_Impianto::RinunciaNegativa(int codice)
{
    // A refused exit write: the leaving's outcome saves what the ECU took and closes.
    if (codice == ecu::CodiceScritturaImpianto || shell::stato().VideataAttiva != CodiceT_Impianto)
        return;
    BoxImpianto.setEnabled(true);
    setEnabled(true);
    Esci.setEnabled(!shell::stato().ProceduraGuidataAttiva);
}

// ---- leaving ---------------------------------------------------------------------------

bool T_Impianto::ControlloMappaGiri()
{
    const auto &p = ecu::parametri();
    if (!BitImpianto(p.ConfigSensori.Valore, 1) && p.SegnaleGiri.Valore == 0) {
        RigaAvvisi().Scrivo(TestoImpianto("SEGNALAZIONE.3"), Messaggio::MappaGiri);
        // The choice that settles it in the guided installation: the RPM signal.
        if (ListaGiri.isEnabled() && ListaGiri.isVisible())
            ListaGiri.setFocus();
        shell::stato().PassoGuidato = PassoIniziale;
        return false;
    }
    return true;
}

bool T_Impianto::Uscita()
{
    auto &sh = shell::stato();
    // Asked again while the leaving's writes wait (the ECU silent): they are given up and the
    // leaving ends with what the ECU took.
    if (scritture_.InUscita()) {
        scritture_.AbbandonoUscita();
        return true;
    }
    if (rifiuto_.Rifiutato()) {
        // Nothing the screen holds came from the working files: nothing goes back, to them or to
        // the ECU, and a guided installation ends here.
        RifiutoFileLavoro::FineGuidata();
        shell::ChiudoVideata(*this, false);
        return true;
    }
    const auto &p = ecu::parametri();
    // A write refused while the question waits (or while a check refuses the values) is told
    // by the answer's path: with the screen open where it stays, by the leaving's own message
    // once it has closed.
    DomandaUscita domanda(&scritture_);
    if (!sh.ProceduraGuidataAttiva) {
        if (!ControlloCambiamentiImpianto()) {
            domanda.Lascio();
            shell::ChiudoVideata(*this, sh.ProceduraGuidataAttiva);
            return true;
        }
        // A save that also clears the fault-code enables says so, and its question then opens on
        // No: Enter alone must not take the enables away.
        const bool azzeraAbilitazioni = ecu::DiagnosiAbilitateInFile(FileParametri());
        const char *chiave = azzeraAbilitazioni ? "SEGNALAZIONE_85" : "SEGNALAZIONE_55";
        const int risposta = shell::VisualizzoMessaggio(TestoSegnalazioni(chiave), 35,
                                                        TestoSegnalazioni("TITOLO_1"), azzeraAbilitazioni ? 1 : 0);
        if (risposta == shell::Risposta::No) {
            domanda.Lascio();
            shell::ChiudoVideata(*this, sh.ProceduraGuidataAttiva);
            return true;
        }
        if (risposta != shell::Risposta::Si || !ControlloDati()) {
            sh.PassoGuidato = PassoIniziale;
            return false;
        }
        if (!ControlloMappaGiri())
            return false;
        if (sh.OpzioneScelta >= 0 && sh.OpzioneScelta < int(sh.VideataModificata.size()))
            sh.VideataModificata[std::size_t(sh.OpzioneScelta)] = true;
    } else {
        if (!ControlloDati_ProcGuidata()) {
            sh.PassoGuidato = PassoIniziale;
            return false;
        }
        if (!ControlloMappaGiri())
            return false;
        sh.NumeroPassi = 7 + ((BitImpianto(p.AbilSensori.Valore, 4) || BitImpianto(p.AbilSensori.Valore, 5)) ? 1 : 0)
                         + (BitImpianto(p.AbilSensori.Valore, 0) ? 1 : 0)
                         + ((BitImpianto(p.ConfigSensori.Valore, 1) && BitImpianto(p.ConfigSensori.Valore, 5)) ? 1 : 0);
        sh.PassiMassimi = false;
    }
    if (!SequenzaSalvataggio())
        return false;
    domanda.Consegno();
    return true;
}

bool T_Impianto::SequenzaSalvataggio()
{
    // The three writes are built first: a value that cannot go to the ECU stops the exit
    // before anything is saved.
    try {
        PayloadLimiti(0);
        PayloadImpianto(0);
        PayloadIniettori(0);
    } catch (const ValoreFuoriParola &) {
        platform::beep();
        Avviso(TestoImpianto("SEGNALAZIONE.8"));
        shell::stato().PassoGuidato = PassoIniziale;
        return false;
    }
    // Whatever is in flight ends first; the files are saved once the ECU has answered.
    scritture_.Dopo(
        [this] {
            scritture_.Uscita(true, [this] {
                const int prima = serviziCoda().Avviate();
                return InvioScritture() && serviziCoda().Avviate() != prima;
            },
                              [this](ScrittureVideata::EsitoUscita e) { FineUscita(e); });
        },
        true);
    return true;
}

void T_Impianto::FineUscita(ScrittureVideata::EsitoUscita esito)
{
    if (!esito.inviato) {
        // Nothing could be queued: told, the screen stays, and with it what the ECU did not take.
        scritture_.Rilascio(true);
        return;
    }
    // A set the ECU did not take ends the guided installation here, before the ECU's values
    // go back into the set: put back, they are shown as they are (not as the forward step's
    // empty choices), and the files keep what the ECU holds.
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    const bool guidataFinita = !esito.tuttoPreso && std::exchange(shell::stato().ProceduraGuidataAttiva, false);
    const screens::ElencoPerMotivo nonPresi = scritture_.NonPresiConMotivo();
    scritture_.RimettoDiversi();
    bool salvato = false;
    {
        ServiziCoda &s = serviziCoda();
        const bool attivo = s.TimeOutAttivo();
        s.AbilitoTimeOut(false);
        salvato = SalvoParametriImpianto(FileParametri(), FileMappe(),
                                         ecu::SalvataggioDopoScritture(true, guidata, esito.tuttoPreso));
        if (salvato)
            shell::stato().ParametriModificati = !guidata;
        s.AbilitoTimeOut(attivo);
    }
    // The files not written are told with the file and the reason: by the leaving's message
    // when it has one, otherwise by the screen's notice.
    const auto avvisoNonSalvato = [] {
        kline::AvvisoInterruzione(shell::ConMotivoFile(TestoImpianto("SEGNALAZIONE.4")));
    };
    // The confirmation of the last write closes the screen; a set the ECU did not take ends
    // the guided installation, back to the menu.
    if (esito.tuttoPreso) {
        if (!salvato)
            avvisoNonSalvato();
        return;
    }
    const bool daDire = UscitaNonPresaDaDire(scritture_, nonPresi, guidataFinita);
    const std::optional<QString> nonSalvato = daDire ? MotivoNonSalvato(salvato, FileParametri()) : std::nullopt;
    if (!salvato && !daDire)
        avvisoNonSalvato();
    shell::ChiudoVideata(*this, false);
    DicoUscitaNonPresa(scritture_, nonPresi, guidataFinita, nonSalvato);
    // Outside the guided installation, a write given up without an answer that the read-back
    // found in the ECU: the ECU holds the values shown, but never confirmed them.
    if (!daDire && esito.rilettaTenuta)
        DicoUscitaNonConfermata(scritture_.NonConfermatiUscita());
}

bool T_Impianto::InvioScritture()
{
    try {
        MandoLimiti(0, 0, true, ecu::CodiceScritturaImpianto);
        MandoParametriImpianto(0, 1, true, ecu::CodiceScritturaImpianto);
        MandoParametriIniettore(0, 2, false, ecu::CodiceScritturaImpianto);
    } catch (const ValoreFuoriParola &) {
        codaMessaggi().Fermo();
        Avviso(TestoImpianto("SEGNALAZIONE.8"));
        return false;
    }
    return true;
}

bool T_Impianto::ControlloDati_ProcGuidata()
{
    // While the installation is locked nothing can be chosen: the lock's notice says what
    // unlocks it. It is the lock's own message, not a refusal: it stays while the lock holds.
    if (!ImpiantoModificabile) {
        platform::beep();
        RigaAvvisi().Scrivo(TestoBlocco(), Messaggio::Blocco);
        return false;
    }
    for (C c : {C::TurboAsp, C::VarodexSemi, C::NCilindri})
        if (Lista(c)->ListIndex() < 0)
            return CampoMancante(c);
    // The displacement as the box shows it, whole: a value its check refused is never left
    // behind for the record's older one.
    const std::optional<double> cilindrata = CilindrataCasella();
    if (!cilindrata || !IntervalloRecord(ecu::parametri().CilindrataMotore).Contiene(*cilindrata))
        return CampoMancante(C::Cilindrata);
    for (C c : {C::ListaIniettori, C::ListaSensMAP, C::ListaSensAcqua, C::ListaCommutatori, C::ListaGiri,
                C::SegnaleTPS, C::SegnaleLambda1, C::SegnaleLambda2})
        if (Lista(c)->ListIndex() < 0)
            return CampoMancante(c);
    if (Pressostato.Enabled() && Pressostato.ListIndex() < 0)
        return CampoMancante(C::Pressostato);
    if (PressioneBenzinaGestita())
        for (C c : {C::PressBenzina, C::PWMPompa})
            if (Lista(c)->ListIndex() < 0)
                return CampoMancante(c);
    return ControlloDati();
}

bool T_Impianto::CampoIniettoreModificabile(int campo) const
{
    if (campo == 20)
        return true;
    return shell::edizione().EdizioneKPW && (campo == 12 || campo == 15 || campo == 18 || campo == 19);
}

// ---- registration --------------------------------------------------------------------------

void RegistroT_Impianto()
{
    RegistroVideataAperta<T_Impianto>(QStringLiteral("T_Impianto"), CodiceT_Impianto, 420, 459);
    ecu::BracciDatiTempoReale().Registro(ecu::LidDatiImpianto, {CodiceT_Impianto}, [](const ecu::Risposta &r) {
        if (T_Impianto *t = T_ImpiantoAperto())
            t->DatiImpianto(r);
    });
    ecu::FormaBraccio comando;
    comando.videata = CodiceT_Impianto;
    comando.codici = {ecu::CodiceLetturaImpianto};
    comando.fine = [] {
        for (int i = 0; i < 2; ++i)
            ecu::stato().DatiTempoReale[1].Stato[std::size_t(i)] = -1;
    };
    ecu::BracciScrittura().Registro(LidComandoCommutatore, ecu::CreoBraccio(comando));
}

} // namespace screens
