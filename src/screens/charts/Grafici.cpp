#include "screens/charts/Grafici.h"

#include "charts/AssegnoGrafici.h"
#include "charts/Disegno.h"
#include "charts/Disposizione.h"
#include "charts/ImpostazioniCanali.h"
#include "charts/Registrazione.h"
#include "charts/Storico.h"
#include "kline/Servizi.h"
#include "screens/charts/ImpReg.h"

#include "ecu/Stato.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "ecu/live/MessaggioProva.h"
#include "kline/Avvisi.h"
#include "kline/Parametri5Baud.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/forms/Pointer.h"
#include "shell/Avvio.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStyle>

#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include <vector>

namespace screens {

namespace {

using platform::ToolbarButton;

constexpr auto Sezione = "Grafici";

// Design geometry, twips.
constexpr int AltezzaBarraMenu = 300;
constexpr int AltezzaToolbar = 420;
constexpr int SinistraBoxDati = 120;
constexpr int CimaBoxDati = AltezzaBarraMenu + AltezzaToolbar;   // right below the toolbar
constexpr int LarghezzaEsci = 1695;
constexpr int AltezzaEsci = 495;
constexpr int LarghezzaMessaggio = 2175;
constexpr int AltezzaMessaggio = 375;
constexpr int AltezzaTitolo = 240;
constexpr int AltezzaValore = 270;
constexpr int MargineTitolo = 60;              // each side of a title in its box
constexpr int AltezzaLabRegistro = 300;
constexpr int LarghezzaBarre = 9000;          // menu bar and toolbar until the first layout

// Timer intervals, ms.
constexpr int IntervalloVisualizzazione = 150;
constexpr int IntervalloComando = 100;
constexpr int IntervalloRidimensiono = 20;

constexpr int PeriodoVecchioSoftware = 250;    // ms, software below 9
constexpr int TimeOutGrafici = 2000;

QString Testo(const QString &chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(Sezione), chiave);
}

QString Testo(const QString &chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QString::fromLatin1(Sezione), chiave, valori);
}

QString Testo(const char *prefisso, int indice)
{
    return Testo(QString::fromLatin1(prefisso) + QString::number(indice));
}

// What the recording state shows (the toolbar's recording group, the data-sheet key and
// entry, the Recording menu).
struct StatoControllo
{
    bool mostrato;
    bool abilitato;
    bool premuto;
};
struct VistaStatoRegistrazione
{
    StatoControllo inizio, pausa, fine;
    bool startMem;
    StatoControllo menuReg[3];
};
constexpr StatoControllo Mostrato{true, true, false};
constexpr StatoControllo Nascosto{false, false, false};
constexpr VistaStatoRegistrazione VisteStatoRegistrazione[] = {
    // 0 stopped: stop pressed, the stop entry shown but disabled
    {Mostrato, Nascosto, {true, true, true}, true, {Mostrato, Nascosto, {true, false, false}}},
    // 1 recording
    {Nascosto, Mostrato, Mostrato, false, {Nascosto, Mostrato, Mostrato}},
    // 2 paused
    {Mostrato, Nascosto, Mostrato, false, {Mostrato, Nascosto, Mostrato}},
};
const VistaStatoRegistrazione &VistaDelloStato(int stato)
{
    return VisteStatoRegistrazione[stato >= 0 && stato <= 2 ? stato : 0];
}

struct TastoToolbar
{
    const char *chiave;
    ToolbarButton::Style stile;
    QStyle::StandardPixmap figura;
};

// The toolbar in its order; the recording keys form the group in which one is pressed.
constexpr TastoToolbar TastiToolbar[] = {
    {"Start_Mem", ToolbarButton::Style::Default, QStyle::SP_FileDialogDetailedView},
    {"", ToolbarButton::Style::Separator, QStyle::SP_CustomBase},
    {"Inizio", ToolbarButton::Style::Group, QStyle::SP_MediaPlay},
    {"Pausa", ToolbarButton::Style::Group, QStyle::SP_MediaPause},
    {"Fine", ToolbarButton::Style::Group, QStyle::SP_MediaStop},
    {"", ToolbarButton::Style::Separator, QStyle::SP_CustomBase},
    {"Blocca", ToolbarButton::Style::Default, QStyle::SP_BrowserStop},
    {"Sblocca", ToolbarButton::Style::Default, QStyle::SP_BrowserReload},
    {"", ToolbarButton::Style::Separator, QStyle::SP_CustomBase},
    {"Impostazioni", ToolbarButton::Style::Default, QStyle::SP_FileDialogContentsView},
    {"", ToolbarButton::Style::Separator, QStyle::SP_CustomBase},
    {"Esci", ToolbarButton::Style::Default, QStyle::SP_DialogCloseButton},
};

// The menu entries that stand for a toolbar key.
struct VoceTasto
{
    int indice;
    const char *tasto;   // nullptr: no action (a separator)
};
constexpr VoceTasto VociFile[] = {{0, "Start_Mem"}, {1, nullptr}, {2, "Esci"}};
constexpr VoceTasto VociReg[] = {{0, "Inizio"}, {1, "Pausa"}, {2, "Fine"}};
constexpr VoceTasto VociImp[] = {{0, "Impostazioni"}};

// The screen as large as the main window's screen area, whenever that area changes size: the
// main window made smaller leaves every chart and button in reach. The size is taken once the
// window's own layout has ended (the message bar it is measured against moves after the area).
class SeguoArea final : public QObject
{
public:
    SeguoArea(Grafici &grafici, QWidget &area) : QObject(&grafici), grafici_(grafici), area_(&area)
    {
        area.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (oggetto == area_ && evento->type() == QEvent::Resize)
            QMetaObject::invokeMethod(
                &grafici_, [g = &grafici_] { shell::DimensionoVideata(*g, g->MenuPrinc.Height()); }, Qt::QueuedConnection);
        return false;
    }

private:
    Grafici &grafici_;
    QPointer<QWidget> area_;
};

// The value label with the keyboard is drawn with a plain heavy border, so that the installer
// sees which channel Space puts on a chart or takes off.
class ContornoFuoco : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        auto *etichetta = qobject_cast<QLabel *>(oggetto);
        if (etichetta && (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut)) {
            const bool dentro = evento->type() == QEvent::FocusIn;
            etichetta->setFrameStyle(dentro ? QFrame::Box | QFrame::Plain : QFrame::Panel | QFrame::Sunken);
            etichetta->setLineWidth(dentro ? 2 : 1);
        }
        return false;
    }
};

void ImpostoColore(QWidget &w, platform::Colour colore)
{
    w.setAutoFillBackground(true);
    platform::detail::setBackColor(&w, colore);
}

// What enables the screen in front again after a late or refused answer, for the chart
// screen and the screens opened over it.
void AbilitoVideataInFronte()
{
    const int v = shell::stato().VideataAttiva;
    namespace C = shell::CodiceVideata;
    if (v != C::Grafici && v != C::Memorf && v != C::ImpReg)
        return;
    platform::Form *sopra = shell::VideataSopra();
    if (platform::Form *videata = v != C::Grafici && sopra ? sopra : shell::VideataInFronte())
        videata->setEnabled(true);
}

// Why the test message cannot be charted, naming its file.
QString TestoMessaggioProva(const charts::RifiutoMessaggioProva &rifiuto)
{
    const QString chiave = rifiuto.motivo == charts::MessaggioProvaVuoto::SenzaCanali ? QStringLiteral("PROVASENZACANALI")
                                                                              : QStringLiteral("PROVAMANCANTE");
    return Testo(chiave, {shell::PercorsoMostrato(rifiuto.file)});
}

} // namespace

// ---- screen --------------------------------------------------------------------------------

Grafici::Grafici(QWidget *parent)
    : platform::Form(parent), BarraMenu(this), MenuPrinc(this), LabRegistro(&MenuPrinc), Esci(this),
      BoxDati(this), BoxDatiNuovo(this), MessaggioNuovo(this), VisDati(this), VisDatiProva(this),
      CosaFaccio(this), Ridimensiono(this),
      // While open, a recording filed elsewhere shows in this screen's list; closed from
      // outside, the screen leaves through its exit key.
      apertura_(*this, {ecu::PostoVideata{[this] { charts::ImpostoMostraFile([this] { MostroFileRegistrazione(); }); },
                                          [](bool ancoraAperta) {
                                              if (ancoraAperta)
                                                  charts::ImpostoMostraFile({});
                                          }},
                        ecu::PostoUscita(*this, [this] { PremoTasto(QStringLiteral("Esci")); })})
{
    setObjectName(QStringLiteral("Grafici"));
    CreoControlli();
    Resize = [this] { Dispongo(); };
    // Closing the main window closes this screen only: the close is refused and the screen
    // leaves through its exit key.
    Unload = [this](bool &annulla) {
        if (uscito_)
            return;
        annulla = true;
        PremoTasto(QStringLiteral("Esci"));
    };
    Carico();
}

Grafici::~Grafici() = default;

void Grafici::CreoControlli()
{
    using platform::MenuItem;
    MenuItem &file = BarraMenu.AddTitle(MenuP, 0);
    for (const VoceTasto &v : VociFile)
        BarraMenu.AddItem(file, MenuFile, v.indice);
    MenuItem &reg = BarraMenu.AddTitle(MenuP, 1);
    for (const VoceTasto &v : VociReg)
        BarraMenu.AddItem(reg, MenuReg, v.indice);
    MenuItem &g = BarraMenu.AddTitle(MenuP, 2);
    BarraMenu.AddItem(g, MenuG, 0);
    BarraMenu.AddItem(g, MenuG, 1);
    MenuItem &imp = BarraMenu.AddTitle(MenuP, 3);
    for (const VoceTasto &v : VociImp)
        BarraMenu.AddItem(imp, MenuImp, v.indice);
    MenuReg(0).setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F2));
    MenuReg(1).setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    MenuReg(2).setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));

    const auto colleghi = [this](platform::ControlArray<MenuItem> &voci, std::span<const VoceTasto> tasti) {
        for (const VoceTasto &v : tasti)
            if (v.tasto)
                voci(v.indice).Click = [this, t = QString::fromLatin1(v.tasto)] { PremoTasto(t); };
    };
    colleghi(MenuFile, VociFile);
    colleghi(MenuReg, VociReg);
    colleghi(MenuImp, VociImp);
    // The menu's freeze and unfreeze set the flag only: the toolbar's buttons stay as they
    // are and the charts are not wiped.
    MenuG(0).Click = [] { ecu::statoLive().GraficoBloccato = true; };
    MenuG(1).Click = [] { ecu::statoLive().GraficoBloccato = false; };

    BarraMenu.Move(0, 0, LarghezzaBarre, AltezzaBarraMenu);
    MenuPrinc.Move(0, AltezzaBarraMenu, LarghezzaBarre, AltezzaToolbar);
    for (const TastoToolbar &t : TastiToolbar)
        MenuPrinc.Add(QString::fromLatin1(t.chiave), t.stile,
                      t.stile == ToolbarButton::Style::Separator ? QIcon() : style()->standardIcon(t.figura));
    MenuPrinc.ButtonClick = [this](const QString &tasto) { PremoTasto(tasto); };
    // The charts run: the freeze key is offered, the unfreeze key takes its place when used.
    MenuPrinc.Buttons(QStringLiteral("Sblocca")).setVisible(false);
    LabRegistro.setReadOnly(true);
    LabRegistro.setFocusPolicy(Qt::NoFocus);
    LabRegistro.setHeight(AltezzaLabRegistro);

    Esci.Move(0, 0, LarghezzaEsci, AltezzaEsci);
    addExitControls({&Esci});
    Esci.Click = [this] { PremoTasto(QStringLiteral("Esci")); };
    setKeyPreview(true);
    // The screen holds the focus itself once shown, so that Esc reaches it.
    setFocusPolicy(Qt::StrongFocus);
    KeyDown = [this](int &codice, int maiuscole) {
        if (codice == platform::key::Escape && maiuscole == 0 && Esci.Enabled())
            Esci.Click();
    };

    BoxDati.Move(SinistraBoxDati, CimaBoxDati, LarghezzaMessaggio, 6000);
    BoxDatiNuovo.Move(SinistraBoxDati, CimaBoxDati, LarghezzaMessaggio, 6000);
    BoxDatiNuovo.setVisible(false);
    BoxDatiNuovo.setEnabled(false);
    struct Box
    {
        platform::Frame *box;
        platform::ControlArray<platform::Label> *titoli;
        platform::ControlArray<platform::Label> *valori;
    };
    auto *contorno = new ContornoFuoco(this);
    for (const Box &b : {Box{&BoxDati, &LabMot, &DatiMot}, Box{&BoxDatiNuovo, &LabProva, &DatiProva}}) {
        for (int k = 0; k < NumeroEtichette; ++k) {
            platform::Label &titolo = b.titoli->Load(k, b.box);
            titolo.setAlignment(Qt::AlignCenter);
            titolo.setHeight(AltezzaTitolo);
            QFont f = titolo.font();
            f.setPointSizeF(7.5);
            titolo.setFont(f);
            platform::Label &valore = b.valori->Load(k, b.box);
            valore.setAlignment(Qt::AlignCenter);
            valore.setFrameStyle(QFrame::Panel | QFrame::Sunken);
            valore.setAutoFillBackground(true);
            valore.setBackColor(platform::colour::White);
            valore.setHeight(AltezzaValore);
            QFont v = valore.font();
            v.setBold(true);
            valore.setFont(v);
            // A channel goes on a chart from the keyboard too: Tab to its value, Space.
            valore.setFocusPolicy(Qt::StrongFocus);
            valore.installEventFilter(contorno);
        }
    }

    MessaggioNuovo.Move(0, 0, LarghezzaMessaggio, AltezzaMessaggio);
    MessaggioNuovo.Click = [this] { CambioMessaggio(); };

    for (int n = 0; n < 4; ++n) {
        PannelloGrafico &p = Pann_Grafico.Load(n, this);
        p.setVisible(false);
        p.setEnabled(false);
    }

    VisDati.setInterval(IntervalloVisualizzazione);
    VisDati.setEnabled(false);
    VisDatiProva.setInterval(IntervalloVisualizzazione);
    VisDatiProva.setEnabled(false);
    CosaFaccio.setInterval(IntervalloComando);
    CosaFaccio.setEnabled(false);
    Ridimensiono.setInterval(IntervalloRidimensiono);
    Ridimensiono.setEnabled(true);
    // The charts take their channels from the settings once the layout has settled: those
    // of the message in use, as the panels are shared.
    Ridimensiono.Tick = [this] {
        Ridimensiono.setEnabled(false);
        if (ecu::statoLive().MessaggioNuovo)
            RidimensioneGraficiProva();
        else
            RidimensioneGrafici();
    };
    vistaCanali_ = std::make_unique<VistaPannelli>(Pann_Grafico, Cancella, DatiMot);
    vistaProva_ = std::make_unique<VistaPannelli>(Pann_Grafico, Cancella, DatiProva);
    VisDati.Tick = [this] { charts::TickVisDati(testi_, *vistaCanali_); };
    CosaFaccio.Tick = [this] { EseguoTastoDifferito(); };
    VisDatiProva.Tick = [this] { charts::TickVisDatiProva(*vistaProva_); };
    DatiMot.connect(&platform::Label::Click, [this](int i) { ClickDatiMot(i); });
    DatiProva.connect(&platform::Label::Click, [this](int i) { ClickDatiProva(i); });
    DatiMot.connect(&platform::Label::KeyPress, [this](int i, int &ascii) {
        if (ascii == u' ') {
            ascii = 0;
            ClickDatiMot(i);
        }
    });
    DatiProva.connect(&platform::Label::KeyPress, [this](int i, int &ascii) {
        if (ascii == u' ') {
            ascii = 0;
            ClickDatiProva(i);
        }
    });
}

void Grafici::ImpostoTesti()
{
    if (QWidget *area = shell::AreaVideate())
        area->window()->setWindowTitle(Testo(QStringLiteral("CAPTION")));
    for (int i : MenuP.indexes())
        MenuP(i).setCaption(Testo("MENUP.", i));
    for (int i : MenuFile.indexes())
        MenuFile(i).setCaption(Testo("MENUFILE.", i));
    for (int i : MenuReg.indexes())
        MenuReg(i).setCaption(Testo("MENUREG.", i));
    for (int i : MenuImp.indexes())
        MenuImp(i).setCaption(Testo("MENUIMP.", i));
    for (int i : MenuG.indexes())
        MenuG(i).setCaption(Testo("MENUG.", i));
    Esci.setCaption(MenuFile(2).Caption().toUpper());
    MessaggioNuovo.setCaption(Testo(QStringLiteral("MESSAGGIONUOVO")));
    const struct
    {
        const char *tasto;
        const platform::MenuItem &voce;
    } suggerimenti[] = {
        {"Start_Mem", MenuFile(0)}, {"Inizio", MenuReg(0)}, {"Pausa", MenuReg(1)}, {"Fine", MenuReg(2)},
        {"Blocca", MenuG(0)},       {"Sblocca", MenuG(1)},  {"Impostazioni", MenuP(3)}, {"Esci", MenuFile(2)},
    };
    for (const auto &s : suggerimenti)
        MenuPrinc.Buttons(QString::fromLatin1(s.tasto)).setToolTipText(shell::TolgoAmpersand(s.voce.Caption()));
}

void Grafici::Carico()
{
    const platform::Colour sfondo = shell::edizione().ColoreSfondo;
    ImpostoColore(*this, sfondo);
    ImpostoColore(BoxDati, sfondo);
    ImpostoColore(BoxDatiNuovo, sfondo);
    Pann_Grafico.forEach([sfondo](int, PannelloGrafico &p) {
        p.setBackColor(sfondo);
        p.BoxScalaX.setBackColor(sfondo);
        p.BoxScalaY.setBackColor(sfondo);
        p.BoxScalaX.Cls();
        p.BoxScalaY.Cls();
        p.Cls();
    });
    shell::stato().VideataAttiva = shell::CodiceVideata::Grafici;
    shell::DimensionoVideata(*this, MenuPrinc.Height());
    if (QWidget *area = shell::AreaVideate())
        new SeguoArea(*this, *area);
    ImpostoTesti();
    testi_ = charts::TestiStato::Leggo();

    auto &k = kline::stato();
    k.CodaMessaggi.Fermo();
    charts::StatoGrafici &g = charts::statoGrafici();
    g.TastoDifferito.clear();
    ecu::stato().CanaliGrafici.fill(ecu::CanaleGrafico{});
    ecu::stato().CanaliGraficiProva.fill(ecu::CanaleGrafico{});
    ecu::InizializzoCanali();
    g.MaxCanaliVisibili = std::int16_t(charts::ImpostoSelezionePredefinita());
    g.NoDatiPreStart = false;
    charts::LeggoImpostazioniCanali();

    k.PosCiclico = 0;
    k.SequenzaMessaggi.Fermo();
    k.MessaggiCiclici.fill({});
    k.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(ecu::LidDatiGrafici));
    // An old ECU software samples every 250 ms, for the screen's lifetime.
    if (k.VersioneSoftware < 9) {
        k.IntervalloCiclico = PeriodoVecchioSoftware;
        k.Parametri.TempoAcqDati = PeriodoVecchioSoftware;
    } else {
        k.IntervalloCiclico = k.Parametri.TempoAcqDati;
    }
    k.TimeOutCiclico = TimeOutGrafici;
    // The poll starts at its own interval, not when the keep-alive would have been due.
    kline::ImpostoIntervalloInvio(k.IntervalloCiclico);

    charts::PreparoSfondoGrafico(Pann_Grafico(0).GraficoC, Cancella);
    AzzeroGrafici();
    // The recording starts stopped, into the file the last data sheet named.
    FermoRegistrazione();
    charts::LeggoFileRegistrazione();
    MostroFileRegistrazione();
    RidisegnoGrafici();
    ecu::StatoLive &l = ecu::statoLive();
    l.GraficoBloccato = false;
    l.NuoviDatiGrafici = false;
    l.NuoviDatiProva = false;
    l.MessaggioNuovo = false;
    VisDati.setEnabled(true);
    CosaFaccio.setEnabled(true);
    VisDatiProva.setEnabled(false);
    QMetaObject::invokeMethod(this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void Grafici::MostroFileRegistrazione()
{
    const QString testo = charts::TestoFileRegistrazione();
    LabRegistro.setText(testo);
    // A text longer than the box reads whole under the pointer.
    LabRegistro.setToolTip(testo);
    LabRegistro.setForeColor(charts::statoGrafici().ErroreScritturaSegnalato ? platform::colour::Red : platform::colour::Black);
    LabRegistro.setCursorPosition(0);
}

void Grafici::FermoRegistrazione()
{
    charts::ChiedoRigheNonScritte();
    charts::AzzeroRegistrazione();
    AggiornoStatoRegistrazione();
}

void Grafici::AggiornoStatoRegistrazione()
{
    const int stato = ecu::statoLive().StatoRegistrazione;
    if (QWidget *area = shell::AreaVideate())
        area->window()->setWindowTitle(Testo(QStringLiteral("CAPTION")) + QStringLiteral(" - [")
                                       + Testo(QStringLiteral("LABREGISTRO.1")) + u' ' + Testo("STATOREG.", stato) + u']');
    const VistaStatoRegistrazione &v = VistaDelloStato(stato);
    const auto pulsante = [this](const char *tasto, const StatoControllo &c) {
        ToolbarButton &b = MenuPrinc.Buttons(QString::fromLatin1(tasto));
        b.setVisible(c.mostrato);
        b.setEnabled(c.abilitato);
        b.setValue(c.premuto);
    };
    pulsante("Inizio", v.inizio);
    pulsante("Pausa", v.pausa);
    pulsante("Fine", v.fine);
    MenuPrinc.Buttons(QStringLiteral("Start_Mem")).setEnabled(v.startMem);
    for (int i = 0; i < 3; ++i) {
        MenuReg(i).setVisible(v.menuReg[i].mostrato);
        MenuReg(i).setEnabled(v.menuReg[i].abilitato);
    }
    MenuFile(0).setEnabled(v.startMem);
}

// ---- layout --------------------------------------------------------------------------------

void Grafici::Dispongo()
{
    const double W = ScaleWidth();
    const double Hf = ScaleHeight();
    charts::Passo([&] {
        BarraMenu.setWidth(int(W));
        MenuPrinc.setWidth(int(W));
    });
    charts::Passo([&] { Esci.Move(charts::Twip(W / 2 - Esci.Width() / 2.0), charts::Twip(Hf - 1.2 * Esci.Height())); });
    charts::Passo([&] {
        BoxDati.setWidth(charts::Twip(0.17 * W));
        const int altezza = Esci.Top() + Esci.Height() - BoxDati.Top();
        if (altezza <= 0)
            throw std::out_of_range("no room for the value box");
        BoxDati.setHeight(altezza);
    });
    charts::Passo([&] { BoxDatiNuovo.Move(BoxDati.Left(), BoxDati.Top(), BoxDati.Width(), BoxDati.Height()); });
    charts::Passo([&] {
        MessaggioNuovo.Move(BoxDati.Left() + BoxDati.Width(), BoxDati.Top() + BoxDati.Height() - MessaggioNuovo.Height());
        const bool kpw = shell::edizione().EdizioneKPW;
        MessaggioNuovo.setEnabled(kpw);
        MessaggioNuovo.setVisible(kpw);
    });
    const double H = BoxDati.Height() - Esci.Height();
    charts::Passo([&] { DispongoEtichetteDati(); });
    charts::Passo([&] {
        const double T = BoxDati.Top();
        const double sinistra[] = {0.174 * W, 0.174 * W, 0.58 * W, 0.58 * W};
        const double cima[] = {T, T + H / 2, T, T + H / 2};
        const double larghezza[] = {0.817 * W, 0.817 * W, 0.408 * W, 0.408 * W};
        const double altezza[] = {H, H / 2, H / 2, H / 2};
        auto &layout = charts::statoGrafici().LayoutGrafici;
        for (std::size_t n = 0; n < layout.size(); ++n)
            layout[n] = {charts::Twip(sinistra[n]), charts::Twip(cima[n]), charts::Twip(larghezza[n]), charts::Twip(altezza[n])};
    });
    charts::Passo([&] {
        const ToolbarButton &esci = MenuPrinc.Buttons(QStringLiteral("Esci"));
        LabRegistro.setTop(charts::Twip(MenuPrinc.Height() / 2.0 - LabRegistro.Height() / 2.0));
        LabRegistro.setLeft(esci.Left() + esci.Width() + 100);
        const int larghezza = MenuPrinc.Width() - LabRegistro.Left() - 100;
        if (larghezza <= 0)
            throw std::out_of_range("no room for the recording file");
        LabRegistro.setWidth(larghezza);
    });
    Ridimensiono.setEnabled(true);
}

void Grafici::DispongoEtichetteDati()
{
    struct Riga
    {
        bool mostrata;
        QString titolo;
    };
    const auto dispongo = [](platform::Frame &box, platform::ControlArray<platform::Label> &titoli,
                             platform::ControlArray<platform::Label> &valori, const auto &riga) {
        int n = 0;
        for (int k = 0; k < NumeroEtichette; ++k) {
            for (platform::Label *l : {&titoli(k), &valori(k)}) {
                l->setVisible(false);
                l->setEnabled(false);
            }
            n += riga(k).mostrata ? 1 : 0;
        }
        const double altezza = box.Height();
        const double passo = n == 0 ? 0.0 : 0.98 * altezza / n;
        int r = 0;
        for (int k = 0; k < NumeroEtichette; ++k) {
            const Riga dati = riga(k);
            if (!dati.mostrata)
                continue;
            platform::Label &titolo = titoli(k);
            titolo.setCaption(dati.titolo);
            titolo.setWidth(std::max(0, box.Width() - 2 * MargineTitolo));
            titolo.setLeft(charts::Twip(box.Width() / 2.0 - titolo.Width() / 2.0));
            titolo.setTop(charts::Twip(r * passo + 0.025 * altezza));
            titolo.setFrameStyle(QFrame::NoFrame);
            platform::Label &valore = valori(k);
            valore.setCaption(QString());
            // Nine tenths of the box, not two thirds: the changeover state's texts ("Commutatore
            // su gas") are read whole in every language.
            valore.setWidth(charts::Twip(0.9 * box.Width()));
            valore.setLeft(charts::Twip(box.Width() / 2.0 - valore.Width() / 2.0));
            valore.setTop(charts::Twip(r * passo + 0.06 * altezza));
            for (platform::Label *l : {&titolo, &valore}) {
                l->setEnabled(true);
                l->setVisible(true);
            }
            ++r;
        }
    };
    dispongo(BoxDati, LabMot, DatiMot, [](int k) {
        const ecu::CanaleSelezionato &s = ecu::stato().CanaliSelezionati[std::size_t(k)];
        return Riga{s.Tipo == 1, ecu::DidascaliaCanale(s.Canale)};
    });
    dispongo(BoxDatiNuovo, LabProva, DatiProva, [](int k) {
        const ecu::CanaleProva &c = ecu::statoLive().CanaliProva[std::size_t(k)];
        QString titolo = c.Nome.trimmed();
        if (!c.Unita_Misura.trimmed().isEmpty())
            titolo += QStringLiteral(" [") + c.Unita_Misura.trimmed() + u']';
        return Riga{c.Visualizzato == 1, titolo};
    });
}

// ---- message mode --------------------------------------------------------------------------

void Grafici::CambioMessaggio()
{
    if (rimettoCasella_)
        return;
    // A test message of no channel would show nothing: the box goes back, the chart record
    // stays as it is (its charts, its recording), and the installer is told why.
    if (MessaggioNuovo.Value() == 1) {
        if (const std::optional<charts::RifiutoMessaggioProva> rifiuto = charts::MotivoMessaggioProva()) {
            rimettoCasella_ = true;
            MessaggioNuovo.setValue(0);
            rimettoCasella_ = false;
            platform::beep();
            shell::VisualizzoMessaggio(TestoMessaggioProva(*rifiuto), shell::Tasti::OK, shell::TestoSegnalazioni("TITOLO_1"), 0);
            return;
        }
    }
    Pann_Grafico.forEach([](int, PannelloGrafico &p) {
        p.setVisible(false);
        p.setEnabled(false);
    });
    // The recording stops as at Stop: what it buffered since Start goes into its file, under
    // the message it was recorded in, before the other message is polled.
    charts::PremoFine();
    FermoRegistrazione();
    const int valore = MessaggioNuovo.Value();
    if (valore != 0 && valore != 1)
        return;
    const bool prova = valore == 1;
    ecu::statoLive().MessaggioNuovo = prova;
    MenuP(3).setEnabled(!prova);
    MenuPrinc.Buttons(QStringLiteral("Impostazioni")).setEnabled(!prova);
    kline::stato().MessaggiCiclici[0] = kline::CreoTrama(
        prova ? ecu::CompongoRichiestaProva() : kline::RichiestaLettura(ecu::LidDatiGrafici));
    (prova ? VisDati : VisDatiProva).setEnabled(false);
    for (ecu::CanaleGrafico &c : prova ? ecu::stato().CanaliGraficiProva : ecu::stato().CanaliGrafici) {
        c.Canale = -1;
        c.CanalePrecedente = -1;
    }
    platform::Frame &mostrato = prova ? BoxDatiNuovo : BoxDati;
    platform::Frame &nascosto = prova ? BoxDati : BoxDatiNuovo;
    mostrato.setEnabled(true);
    mostrato.setVisible(true);
    nascosto.setEnabled(false);
    nascosto.setVisible(false);
    if (prova) {
        AzzeroGraficiProva();
        RidisegnoGraficiProva();
        RidimensioneGraficiProva();
    } else {
        AzzeroGrafici();
        RidisegnoGrafici();
        RidimensioneGrafici();
    }
    (prova ? VisDatiProva : VisDati).setEnabled(true);
}

// ---- history -------------------------------------------------------------------------------

void Grafici::AzzeroPannelli(const charts::ModoGrafici &modo, bool contatori)
{
    charts::AzzeroStorico(modo.Storico(), contatori);
    const auto &grafici = modo.Grafici();
    for (std::size_t n = 0; n < grafici.size(); ++n)
        if (grafici[n].Canale >= 0)
            Vista(modo).PreparoGrafico(int(n), modo.Scala(grafici[n].Canale), true);
}

void Grafici::AzzeroGrafici()
{
    AzzeroPannelli(charts::ModoCanali());
}

void Grafici::AzzeroGraficiProva()
{
    AzzeroPannelli(charts::ModoProva());
}

void Grafici::RicaricoStoricoGrafici()
{
    vistaCanali_->RicaricoStorico(charts::ModoCanali());
}

void Grafici::RicaricoStoricoGraficiProva()
{
    vistaProva_->RicaricoStorico(charts::ModoProva());
}

void Grafici::RidisegnoGrafici()
{
    ecu::SalvoStoricoGrafici();
    for (std::size_t n = 0; n < ecu::stato().CanaliGrafici.size(); ++n) {
        if (ecu::stato().CanaliGrafici[n].Canale < 0) {
            Pann_Grafico(int(n)).setEnabled(false);
            Pann_Grafico(int(n)).setVisible(false);
        }
    }
    RicaricoStoricoGrafici();
}

void Grafici::RidisegnoGraficiProva()
{
    ecu::SalvoStoricoGraficiProva();
    RicaricoStoricoGraficiProva();
}

// ---- channels on the charts ---------------------------------------------------------------

void Grafici::Assegno(const charts::ModoGrafici &modo, int canale, bool daImpostazioni)
{
    const std::optional<int> cambiato = charts::CambioGrafico(modo, canale, daImpostazioni);
    if (!cambiato)
        return;
    charts::ScrivoChiaveGrafico(modo, *cambiato);
    Vista(modo).DispongoGrafici(modo, charts::statoGrafici().LayoutGrafici);
    modo.MappoSlot();
    modo.SalvoStorico();
    Vista(modo).RicaricoStorico(modo);
    for (ecu::CanaleGrafico &g : modo.Grafici())
        g.CanalePrecedente = g.Canale;
}

void Grafici::AssegnoCanaleGrafico(int canale, bool daImpostazioni)
{
    Assegno(charts::ModoCanali(), canale, daImpostazioni);
}

void Grafici::AssegnoCanaleGraficoProva(int canale, bool daImpostazioni)
{
    Assegno(charts::ModoProva(), canale, daImpostazioni);
}

void Grafici::RidimensioneGrafici()
{
    charts::RipristinoGrafici(charts::ModoCanali(), [this](int canale) { AssegnoCanaleGrafico(canale, true); });
}

void Grafici::RidimensioneGraficiProva()
{
    charts::RipristinoGrafici(charts::ModoProva(), [this](int canale) { AssegnoCanaleGraficoProva(canale, true); });
}

void Grafici::ClickDatiMot(int slot)
{
    using namespace ecu::Canale;
    const int c = ecu::stato().CanaliSelezionati.at(std::size_t(slot)).Canale;
    // The enabling word, the state words and the installation type are not charted.
    if (c < 0 || c == ABILSENS || c == STATOCOM || c == STATOALIM || c == FLAGTRANS || c == TIPO_IMP)
        return;
    AssegnoCanaleGrafico(c, false);
}

void Grafici::ClickDatiProva(int canale)
{
    AssegnoCanaleGraficoProva(canale, false);
}

// ---- commands and leaving ------------------------------------------------------------------

void Grafici::PremoTasto(const QString &tasto)
{
    const QString chiave = tasto.trimmed().toUpper();
    charts::StatoGrafici &g = charts::statoGrafici();
    ecu::StatoLive &l = ecu::statoLive();
    const auto aggiorno = [this](bool cambiato) {
        if (cambiato)
            AggiornoStatoRegistrazione();
    };
    if (chiave == u"START_MEM") {
        // The data sheet enables this screen again when it closes.
        if (shell::AproVideataSopra(QStringLiteral("Memorf")))
            setEnabled(false);
    } else if (chiave == u"INIZIO") {
        aggiorno(charts::PremoInizio());
    } else if (chiave == u"PAUSA") {
        aggiorno(charts::PremoPausa());
    } else if (chiave == u"FINE") {
        aggiorno(charts::PremoFine());
    } else if (chiave == u"BLOCCA" || chiave == u"SBLOCCA") {
        const bool blocco = chiave == u"BLOCCA";
        ToolbarButton &via = MenuPrinc.Buttons(blocco ? QStringLiteral("Blocca") : QStringLiteral("Sblocca"));
        ToolbarButton &avanti = MenuPrinc.Buttons(blocco ? QStringLiteral("Sblocca") : QStringLiteral("Blocca"));
        via.setEnabled(false);
        via.setVisible(false);
        avanti.setEnabled(true);
        avanti.setVisible(true);
        l.GraficoBloccato = blocco;
        // Unfrozen, the charts start afresh; the sample number and time go on, as they do
        // in the recording.
        if (!blocco)
            AzzeroPannelli(charts::ModoDi(charts::ModoProvaRegistrazione()), false);
    } else if (chiave == u"ESCI") {
        CosaFaccio.setEnabled(false);
        g.TastoDifferito.clear();
        Esco();
    } else if (chiave == u"IMPOSTAZIONI" && l.StatoRegistrazione != ecu::Registrazione::Ferma) {
        ImpostazioniRifiutate();
    } else if (g.TastoDifferito.trimmed().isEmpty()) {
        g.TastoDifferito = tasto;
    }
}

void Grafici::ImpostazioniRifiutate()
{
    // The settings choose the channels and the file of the recording: not while it runs.
    shell::VisualizzoMessaggio(shell::LeggoTesto(QString::fromLatin1(Sezione), QStringLiteral("IMPOSTAZIONIREGISTRAZIONE")),
                               shell::Tasti::OK, shell::TestoSegnalazioni("TITOLO_1"), 0);
}

void Grafici::EseguoTastoDifferito()
{
    // The link is free for the settings when no request is outstanding, or only the screen's
    // own poll with nothing waiting behind it: polled back to back the line is never free of
    // the poll, and the settings screen sends nothing (the poll's answers go on behind it).
    const QWidget *area = shell::AreaVideate();
    const kline::StatoLink &l = kline::stato();
    const bool libero = l.PossoInviare || (l.RichiestaCiclica && l.MessaggioDifferito.Messaggio.isEmpty());
    if ((area && !area->window()->isEnabled()) || !libero)
        return;
    charts::StatoGrafici &g = charts::statoGrafici();
    const QString chiave = g.TastoDifferito.trimmed().toUpper();
    g.TastoDifferito.clear();
    if (chiave != u"IMPOSTAZIONI")
        return;
    // A recording started since the key was pressed: told as at the key.
    if (ecu::statoLive().StatoRegistrazione != ecu::Registrazione::Ferma) {
        ImpostazioniRifiutate();
        return;
    }
    // The settings screen enables this screen again when it is left.
    if (shell::AproVideataSopra(QStringLiteral("ImpReg")))
        setEnabled(false);
}

void Grafici::Esco()
{
    if (uscito_)
        return;
    uscito_ = true;
    auto &k = kline::stato();
    k.Parametri.TempoAcqDati = kline::LeggoTempoAcqDati();
    shell::stato().VideataAttiva = shell::CodiceVideata::MenuPrincipale;
    if (shell::edizione().EdizioneKPW && MessaggioNuovo.Value() == 1)
        ecu::ScrivoAcquisizioneProva();
    else
        ecu::ScrivoAcquisizione();
    charts::ChiedoRigheNonScritte();
    charts::ConcludoDaParte();
    for (platform::Timer *t : {&VisDati, &VisDatiProva, &CosaFaccio, &Ridimensiono})
        t->setEnabled(false);
    ecu::statoLive().MessaggioNuovo = false;
    // The main window showed this screen's caption while it was open: it gets its own back.
    if (QWidget *area = shell::AreaVideate())
        area->window()->setWindowTitle(shell::TitoloFinestraPrincipale());
    // The lists stopped, the keep-alive alone in the periodic list, the menu back.
    shell::ChiudoVideata(*this, false);
}

// ---- registration --------------------------------------------------------------------------

void PreparoGrafici()
{
    shell::RegistroVideata(QStringLiteral("Grafici"), [](QWidget *parent) { return std::make_unique<Grafici>(parent); });
    shell::RegistroVideata(QStringLiteral("ImpReg"), [](QWidget *parent) { return std::make_unique<ImpReg>(parent); });
    charts::ImpostoScrittoriRegistrazione();
    kline::PassiVideata passi;
    // A dropped link while recording: what the buffer holds is written at once; the recording
    // goes on when the link is back.
    passi.TimeOut = [](int) {
        if (ecu::statoLive().StatoRegistrazione == ecu::Registrazione::InCorso)
            charts::ScrivoAcquisizioneDelModo();
        // While the ECU is silent the values are absent, and no chart joins across the gap.
        ecu::SegnoSilenzio(charts::ModoProvaRegistrazione() ? ecu::SorgenteProva() : ecu::SorgenteCanali());
        AbilitoVideataInFronte();
    };
    namespace C = shell::CodiceVideata;
    for (int videata : {C::Grafici, C::Memorf, C::ImpReg})
        kline::RegistroPassiVideata(videata, passi);
    // A refused periodic request enables the screen in front again the same way.
    static bool collegato = false;
    if (!collegato) {
        collegato = true;
        QObject::connect(&kline::avvisi(), &kline::Avvisi::videataAbilitata, &kline::avvisi(), [](bool abilitata) {
            if (abilitata)
                AbilitoVideataInFronte();
        });
    }
}

} // namespace screens
