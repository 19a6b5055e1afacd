/*
 * Lets the installer view and edit the advance and delay maps of a lambda probe's deformation,
 * with the live signals on two charts. Apertura shows the working file, then starts the reads;
 * when they end, VisualizzoDati shows the ECU's values and picks a probe. Edits are checked,
 * stored in Valore and queued as whole map rows, while scritture_ tracks writes the ECU did not
 * take. After a lost link, the values held are kept aside and set against the new reading. The
 * selected probe is shared ecu state, -1 for none, and must be checked before it is used as an
 * index.
 */
#include "screens/lambda/Deformazione.h"

#include "charts/Disegno.h"
#include "ecu/ErroreValore.h"
#include "ecu/lambda/FileLambda.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "kline/Avvisi.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "screens/CodaScritture.h"
#include "screens/Disposizione.h"
#include "screens/FiltroCaselle.h"
#include "screens/FuocoScelta.h"
#include "screens/lambda/Lambda.h"
#include "screens/lambda/LambdaComune.h"
#include "shell/Conversioni.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <algorithm>
#include <cmath>

namespace screens {

namespace {

namespace C = ecu::CodiceLambda;
using ecu::MappaSonda;
using G = ecu::GrigliaDeformazione;

const QString Sezione = QStringLiteral("Deformazione");

constexpr int IntervalloDeformazione = 250;
// Highest message code of this screen: it closes both the range registered for the screen and the
// range of writes stopped on a timeout.
constexpr int UltimoCodiceDeformazione = 239;
// Loops over the buttons use this count, loops over stored values use ecu::NumeroSonde; mixing
// them up would index a probe that has no data.
constexpr int SondeMostrate = 3;   // the third probe's button is never used
// The charts: 300 samples across, both signals 0..1000.
constexpr double CampioniGrafico = 300;
constexpr double MassimoSegnale = 1000;

constexpr int TastoInvio = 13;
constexpr int TastoEsc = 27;
constexpr int TastoTab = 9;

constexpr int Margine = 120;
constexpr int AltoCartelle = 720;
constexpr int LarghezzaGraficoDef = 3300;
constexpr int AltezzaGraficoDef = 1500;
constexpr int AltezzaEtichetta = 255;
constexpr int LarghezzaEtichetta = 2400;
constexpr int LarghezzaSondaDef = 1500;
constexpr int AltezzaSondaDef = 300;

ecu::Parametri &P()
{
    return ecu::parametri();
}

// A reference into the shared state, so that callers can also assign the probe.
int &SondaDeformazione()
{
    return ecu::statoDeformazione().SondaDeformazione;
}

// Display and comparison must use this same format: ConfermoMappa tells an untouched cell by
// comparing its text with the stored value formatted again.
const ecu::FormatoCella &FormatoDi(MappaSonda mappa)
{
    return mappa == MappaSonda::Ant ? P().FormatoMappaAnt : P().FormatoMappaRit;
}

void AvvisoFuoriCampo()
{
    shell::VisualizzoMessaggio(shell::LeggoTesto(Sezione, QStringLiteral("SEGNALAZIONE.2")), shell::Tasti::OK,
                               TestoSegnalazioni("TITOLO_1"), 0);
}

} // namespace

namespace {

// The write request itself is the key under which a row's outcome is kept, so selector and key
// always match one to one.
QByteArray ChiaveRiga(int selettore)
{
    return kline::RichiestaScrittura(ecu::LidDeformazione, std::uint8_t(selettore));
}

} // namespace

Deformazione *DeformazioneAperta()
{
    return AperturaVideata<Deformazione>::Aperta();
}

// Insiemi() runs while the members are still being built. It may read texts and parameters, but
// its closures are what touch the controls, later on. Both charts are given the same scroll
// control.
Deformazione::Deformazione(QWidget *parent)
    : platform::Form(parent), TelaioDeformazione(*this, Sezione),
      graficoIngresso_(GraficoIngresso, Cancella, ScrollGrafico, CampioniGrafico),
      graficoUscita_(GraficoUscita, Cancella1, ScrollGrafico, CampioniGrafico),
      scritture_(*this, CodiceDeformazione, Insiemi()),
      uscita_(*this, [this] {
          // The exit's choices are gathered in a local set because two of them, the write tracker
          // and the message option, are assigned after the braces. ModificheVideata is worked out
          // separately in Uscita.
          UscitaTaratura::Set set{Sezione, &ecu::ControlloCambiamentiDeformazione,
                                  [] { return ecu::SalvoTaratureDeformazione(FileParametriLavoro()); },
                                  [](int copia) {
                                      // The probes' settings, then the 64 rows behind them.
                                      MandoParametriLambda(copia, 0, true, C::UscitaDeformazione);
                                      MandoParametriDeformazione(copia, ecu::NumeroSonde, false, C::UscitaDeformazione);
                                  },
                                  true, QStringLiteral("SEGNALAZIONE.1"), QStringLiteral("SEGNALAZIONE.2")};
          set.scritture = &scritture_;
          set.diceTrovatiSenzaConferma = true;
          return set;
      }()),
      apertura_(*this, {PostoVista(&ecu::ImpostoVistaDeformazione, this)})
{
    setObjectName(Sezione);
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    scritture_.Aggiorno = [this] { SegnoNonPresi(); };
    setFocusPolicy(Qt::StrongFocus);
    // Passing this as the context ends the connection with the form. Enabling goes through
    // Abilito, because disabling the form loses the keyboard focus and the plain setter would not
    // bring it back to the probe choice.
    QObject::connect(&kline::avvisi(), &kline::Avvisi::videataAbilitata, this, [this](bool abilitata) {
        if (abilitata)
            Abilito();
        else
            setEnabled(false);
    });
    // Last on purpose: it fills controls, lays them out and starts the reads, so controls and
    // handlers must already be there.
    Apertura();
}

Deformazione::~Deformazione() = default;

QString Deformazione::TestoSezione(const QString &chiave) const
{
    return shell::LeggoTesto(Sezione, chiave);
}

QString Deformazione::TestoSezione(const QString &chiave, const QStringList &valori) const
{
    return shell::CompongoTesto(Sezione, chiave, valori);
}

int Deformazione::SondaMostrata() const
{
    return SondaDeformazione();
}

void Deformazione::CreoControlli()
{
    for (int i = 0; i < SondeMostrate; ++i)
        SondaInMem.Load(i, this);
    for (int i = 0; i < 4; ++i) {
        LabAnt.Load(i, this);
        DatoAnt.Load(i, this);
        Indicazioni.Load(i, this);
        StatiMacchina.Load(i, this);
    }
    // DuePunti(4) and DuePunti(5) are the colons placed beside the engine speed and MAP captions
    // under the tabs.
    for (int i = 0; i < 6; ++i)
        DuePunti.Load(i, this).setCaption(QStringLiteral(": "));
    // The band indexes are kept, not shown.
    DatoAnt(1).setVisible(false);
    DatoAnt(3).setVisible(false);
    for (platform::PictureBox *g : {&GraficoIngresso, &GraficoUscita}) {
        g->setParent(this);
        g->setBackColor(platform::colour::Black);
        g->setForeColor(platform::colour::Yellow);
        g->resize(platform::twipsToPixels(LarghezzaGraficoDef), platform::twipsToPixels(AltezzaGraficoDef));
        g->Cls();
    }
    GraficoIngresso.setObjectName(QStringLiteral("Grafico"));
    GraficoUscita.setObjectName(QStringLiteral("Grafico1"));
    for (platform::Label *l : {&Segnalazione, &LABTIPOS}) {
        l->setParent(this);
        l->setWordWrap(true);
    }
    Esci.setParent(this);
    Esci.setToolTip(QStringLiteral("ESC"));
}

void Deformazione::ImpostoGestori()
{
    SondaInMem.connect(&platform::OptionButton::Click, [this](int i) { ClicSondaInMem(i); });
    AbilDef.Click = [this] { ClicAbilDef(); };
    // Both maps share the same handlers, each closure keeping its own map by value.
    for (MappaSonda m : {MappaSonda::Ant, MappaSonda::Rit}) {
        platform::Grid &g = Mappa(m);
        g.KeyPress = [this, m](int &tasto) { TastoMappa(m, tasto); };
        g.LeaveCell = [this, m] { LasciaCella(m); };
    }
    // The header grids of tab 0 follow the live band whatever the user does to them.
    for (auto [griglia, righe] : {std::pair{&VettGiriA, true}, std::pair{&VettMAPA, false}}) {
        // The bindings are copied into plain variables because a C++17 lambda cannot capture
        // structured bindings. The pointer outlives the loop, as the grids are members of the
        // form.
        platform::Grid *g = griglia;
        const bool r = righe;
        g->Click = [this, g, r] { RiportoIntestazione(*g, r); };
        g->SelChange = [this, g, r] { RiportoIntestazione(*g, r); };
        g->MouseDown = [this, g, r](int, int, double, double) { RiportoIntestazione(*g, r); };
    }
    addExitControls({&Esci});
    Esci.Click = [this] { Uscita(); };
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        // Esc leaves only while the exit button could be pressed, and without modifiers. The key
        // is set to 0 so that the focused control does not act on it too.
        if (tasto == TastoEsc && maiuscole == 0 && Esci.Enabled() && Esci.isEnabled()) {
            tasto = 0;
            Esci.Click();
        }
    };
}

void Deformazione::ImpostoTesti()
{
    setCaption(TestoSezione(QStringLiteral("CAPTION")));
    for (int i = 0; i < SondeMostrate; ++i)
        SondaInMem(i).setCaption(TestoSezione(QStringLiteral("SONDAINMEM.%1").arg(i)));
    for (int i = 0; i < 4; ++i)
        LabAnt(i).setCaption(TestoSezione(QStringLiteral("LABANT.%1").arg(i)));
    ImpostoTestiTelaio();
    for (int i : Indicazioni.indexes())
        Indicazioni(i).setCaption(shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QStringLiteral("INDICAZIONI.%1").arg(i)));
    // Set once: nothing updates them on this screen.
    shell::VisualizzoIndicazioneMotore(99, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(1, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(99, StatiMacchina(3));
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
}

void Deformazione::Apertura()
{
    auto &sh = shell::stato();
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    ColoroSfondo(*this, sfondo);
    ColoroSfondo(Cartelle, sfondo);
    ColoroSfondo(AbilDef, sfondo);
    for (int i = 0; i < SondeMostrate; ++i)
        ColoroSfondo(SondaInMem(i), sfondo);
    sh.VideataAttiva = CodiceDeformazione;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();

    sh.ModificheVideata = false;
    // No probe is chosen until the reads end. VisualizzoDati takes a negative value as the sign to
    // pick the first usable one, so a probe left from an earlier opening must not survive here.
    SondaDeformazione() = -1;
    Cartelle.setTab(0);

    // The empty charts are their blank backgrounds.
    charts::PreparoSfondoGrafico(GraficoIngresso, Cancella);
    charts::PreparoSfondoGrafico(GraficoUscita, Cancella1);
    InizializzoGraficoLambda();

    // Emptied before the new cyclic request and read list are set up, so that no message queued
    // earlier runs among them.
    codaMessaggi().Svuoto();
    auto &s = kline::stato();
    s.MessaggiCiclici.fill({});
    // Selector 0 is asked for until a probe is selected; ClicSondaInMem then replaces this frame
    // with the one for its probe.
    s.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(0xA5, 0x00));
    s.PosCiclico = 0;
    s.IntervalloCiclico = IntervalloDeformazione;
    s.TimeOutCiclico = TimeOutLettura;

    kline::ListaRichieste &letture = s.SequenzaMessaggi;
    letture.Svuoto();
    const std::vector<ecu::VoceLista> voci = ecu::LetturaDeformazione();
    for (std::size_t i = 0; i < voci.size(); ++i) {
        letture.MessaggioLista[i] = voci[i].messaggio;
        letture.CodiceLista[i] = voci[i].codice;
        letture.TimeOutLista[i] = TimeOutLettura;
    }
    // The -1 after the last entry ends the list, so entries left by a longer list of another
    // screen are not sent. FineScrittura also relies on it: a first code of -1 means an empty
    // list.
    letture.CodiceLista[voci.size()] = -1;
    letture.PosizioneLista = 0;

    SondaInMem(2).setEnabled(false);
    SondaInMem(2).setVisible(false);
    // Whether the working file was refused is remembered for the whole life of the screen: it
    // blocks edits and the enable switch and makes leaving write nothing. The message itself waits
    // until the screen is drawn and the reads have started.
    rifiuto_.Prendo(ecu::PrendoDatiFileDeformazione(FileParametriLavoro()));
    {
        // The block limits the suspension of the timeouts to the display; it ends before the
        // layout and the start of the queue.
        kline::SospendoTimeOut tenuto;
        VisualizzoDatiDeformazione(*this, -1);
    }
    Disposizione();
    AvvioCoda(letture);
    rifiuto_.Dico();
}

void Deformazione::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    const int larghezzaEsci = 1500, altezzaEsci = 450;
    Esci.Move((w - larghezzaEsci) / 2, int(h - 1.2 * altezzaEsci), larghezzaEsci, altezzaEsci);
    Esci.setVisible(true);
    Esci.setEnabled(true);

    // Held at zero so that a very narrow window does not hand negative widths to the layout.
    const int larghezza = std::max(w - 2 * Margine, 0);
    DispongoTelaio(Margine, AltoCartelle, larghezza, AltezzaCartelle());
    const int sotto = Cartelle.Top() + Cartelle.Height() + 60;
    // Engine speed and MAP under the tabs, each caption followed by its value.
    for (int i = 0; i < 2; ++i) {
        const int x = Margine + i * larghezza / 2;
        LabAnt(i).Move(x, sotto, LarghezzaEtichetta, AltezzaEtichetta);
        DuePunti(4 + i).Move(x + LarghezzaEtichetta, sotto, 150, AltezzaEtichetta);
        // The step of two picks DatoAnt(0) and DatoAnt(2), the engine speed and the MAP; the odd
        // ones hold the hidden band indexes.
        DatoAnt(2 * i).Move(x + LarghezzaEtichetta + 150, sotto, 1200, AltezzaEtichetta);
    }

    // The charts at the bottom corners, their bottoms level with Esci's, taller (and wider)
    // where the screen leaves room under the labels.
    const int fondo = Esci.Top() + Esci.Height();
    const int spazio = fondo - (sotto + 3 * AltezzaEtichetta);
    // The height runs from 1500 to 4500. A free space of 3000 keeps 3000, and the ratio 3300 /
    // 1500 then asks for a width of 6600, which a usable width of 15000 limits to 4500.
    const int altezzaGrafico = std::clamp(spazio, AltezzaGraficoDef, 3 * AltezzaGraficoDef);
    // The inner max keeps the upper limit from falling below the lower one in a narrow window, a
    // case in which std::clamp is undefined.
    const int larghezzaGrafico =
        std::clamp(altezzaGrafico * LarghezzaGraficoDef / AltezzaGraficoDef, LarghezzaGraficoDef, std::max(LarghezzaGraficoDef, larghezza * 3 / 10));
    GraficoIngresso.Move(Cartelle.Left(), fondo - altezzaGrafico, larghezzaGrafico, altezzaGrafico);
    GraficoUscita.Move(Cartelle.Left() + Cartelle.Width() - larghezzaGrafico, GraficoIngresso.Top(), larghezzaGrafico,
                       altezzaGrafico);
    const int sopra = GraficoIngresso.Top() - AltezzaEtichetta;
    LabAnt(2).Move(GraficoIngresso.Left(), sopra, larghezzaGrafico, AltezzaEtichetta);
    LabAnt(3).Move(GraficoUscita.Left(), sopra, larghezzaGrafico, AltezzaEtichetta);
    const int traGrafici = GraficoIngresso.Left() + larghezzaGrafico;
    // The type label takes the room left between the charts, less 60 on either side, and shrinks
    // to zero width when they meet.
    LABTIPOS.Move(traGrafici + 60, sopra, std::max(GraficoUscita.Left() - traGrafici - 120, 0), AltezzaEtichetta);

    AbilDef.Move(GraficoIngresso.Left() + int(1.05 * larghezzaGrafico), LABTIPOS.Top() + int(1.1 * LABTIPOS.Height()),
                 LarghezzaEtichetta, AltezzaSondaDef);
    for (int i = 0; i < SondeMostrate; ++i)
        SondaInMem(i).Move(GraficoUscita.Left() - LarghezzaSondaDef, AbilDef.Top() + i * AltezzaSondaDef, LarghezzaSondaDef,
                           AltezzaSondaDef);
    const int altoSegnalazione = AbilDef.Top() + AbilDef.Height();
    // Width and height cannot go negative, even when the probe buttons or Esci leave no room for
    // the message.
    Segnalazione.Move(LABTIPOS.Left(), altoSegnalazione, std::max(SondaInMem(0).Left() - LABTIPOS.Left(), 0),
                      std::max(Esci.Top() - altoSegnalazione, 0));
}

// ---- probe, enable box and charts --------------------------------------------------------------

void Deformazione::ClicSondaInMem(int sonda)
{
    // The range check comes first, since the third button exists but has no data. A disabled
    // button is refused here too because VisualizzoDati calls this directly.
    if (sonda < 0 || sonda >= ecu::NumeroSonde || !SondaInMem(sonda).Enabled())
        return;
    // The probe is stored before the display routine runs, because the code it calls back reads
    // the current probe from the shared state. The cyclic request changes with it, so the live
    // data follow the probe shown.
    SondaDeformazione() = sonda;
    kline::stato().MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(0xA5, std::uint8_t(sonda)));
    kline::SospendoTimeOut tenuto;
    VisualizzoDatiDeformazione(*this, sonda);
    // The points drawn so far belong to the previous probe, so the charts start again empty.
    InizializzoGraficoLambda();
}

void Deformazione::InizializzoGraficoLambda()
{
    ecu::AzzeroPuntiVideata();
    auto &catalogo = ecu::statoLive().CatalogoCanali;
    for (int c : {ecu::Canale::LAMBDAIN, ecu::Canale::EMISONDA}) {
        ecu::CanaleCatalogo &k = catalogo[std::size_t(c)];
        // Scale and drawn range are set to the same values in the catalogue, and the two chart
        // views get the same 0..1000 below, so that catalogue and view agree.
        k.MinimoScala = k.MinimoDisegnato = 0;
        k.MassimoScala = k.MassimoDisegnato = MassimoSegnale;
    }
    graficoIngresso_.ImpostoScala(0, MassimoSegnale);
    graficoUscita_.ImpostoScala(0, MassimoSegnale);
}

void Deformazione::ClicAbilDef()
{
    const int sonda = SondaDeformazione();
    if (!AbilDef.Enabled() || sonda < 0 || sonda >= ecu::NumeroSonde)
        return;
    auto &config = P().SondaLambda[std::size_t(sonda)].ConfigSonda;
    // The whole word is read because it carries other settings besides the deformation bit; these
    // must go back to the ECU unchanged.
    int w = ParolaIntera(config.Valore);
    // Without a link nothing is stored or sent, as for the maps: the box shows the word again.
    // Doing nothing then is deliberate: a switch stored while no write can go would leave the
    // screen and the files claiming a deformation the ECU does not run. A refused working file
    // takes no switch either.
    if (!kline::stato().Collegato || rifiuto_.Rifiutato()) {
        // Set quietly so that putting the box back does not run this click handler again.
        platform::setQuietly(AbilDef, [&] { AbilDef.setValue((w & BitDeformazione) ? 1 : 0); });
        return;
    }
    // Only the deformation bit is touched. If that bit were 4, a word of 3 would become 7 when
    // ticked and go back to 3 when cleared.
    w = AbilDef.Value() == 1 ? (w | BitDeformazione) : (w & ~BitDeformazione);
    config.Valore = w;
    // The same word is held in two places and both are updated together. Insiemi treats the two as
    // one pair, so a copy left behind would show as a difference.
    P().DeformazioneSonda[std::size_t(sonda)].Config.Valore = w;
    try {
        MandoParametriLambda(0, 0, false, C::AbilitazioneDeformazione);
    } catch (const ecu::ErroreValore &) {
        AvvisoFuoriCampo();
    }
}

// ---- map editing -------------------------------------------------------------------------------

void Deformazione::TastoMappa(MappaSonda mappa, int &tasto)
{
    if (tasto == TastoTab || tasto == TastoEsc)
        return;   // the focus moves on, the form leaves
    // Taking the key and zeroing it in one step leaves the editing wholly to ModificoMappa.
    const int k = std::exchange(tasto, 0);   // the grid itself does nothing with the others
    kline::SospendoTimeOut tenuto;
    if (k == TastoInvio) {
        // Enter confirms first and selects the block afterwards, so the selection is there again
        // whether the values were taken or refused.
        ConfermoMappa(mappa);
        BloccoScelto(mappa);
        return;
    }
    ModificoMappa(mappa, k);
}

void Deformazione::ConfermoMappa(MappaSonda mappa, bool uscendo)
{
    const int sonda = SondaDeformazione();
    // With no link, a refused file or no probe nothing is stored, so Valore does not run ahead of
    // what can be sent. The probe check also guards the index into the maps.
    if (!kline::stato().Collegato || rifiuto_.Rifiutato() || sonda < 0 || sonda >= ecu::NumeroSonde)
        return;
    platform::Grid &g = Mappa(mappa);
    auto &celle = ecu::MappaDi(P(), sonda, mappa);
    const QString formato = FormatoDi(mappa).Formato;
    auto mostrato = [&](int a, int b) { return ecu::FormattoNumero(celle[std::size_t(a)][std::size_t(b)].Valore, formato); };
    // Row and RowSel are the two ends of the selection and may come in either order when it was
    // dragged upwards or leftwards, hence the min and max on both axes.
    auto rimetto = [&] {
        for (int a = std::min(g.Row(), g.RowSel()); a <= std::max(g.Row(), g.RowSel()); ++a)
            for (int b = std::min(g.Col(), g.ColSel()); b <= std::max(g.Col(), g.ColSel()); ++b)
                g.setTextMatrix(a, b, mostrato(a, b));
    };
    kline::SospendoTimeOut tenuto;
    // The block's entry under the map's rule: refused, it is told and nothing is stored or
    // sent; on Enter the block keeps what was typed, left it shows again what is stored.
    // A current cell that still shows what is stored was not typed into: nothing to refuse.
    const RegolaValore regola = RegolaMappa(mappa, true);
    const bool digitato = g.Text().trimmed() != mostrato(g.Row(), g.Col()) || regola.scartato;
    // The rule is applied only to typed text, so a value read from the ECU that the rule would
    // refuse does not stop a confirmation nobody typed into.
    if (const std::optional<RifiutoValore> rifiuto = digitato ? VerificoValore(g.Text(), regola) : std::nullopt) {
        if (uscendo) {
            rimetto();
            AzzeroScartati(mappa);
        }
        BloccoScelto(mappa);
        DicoRifiutoCella(*rifiuto);
        return;
    }
    AzzeroScartati(mappa);
    // A current cell that is no number puts the block back to what is stored.
    if (!TestoNumerico(g.Text()))
        rimetto();
    // Every cell of every row of the block is checked before anything is stored: a cell that
    // shows its stored value goes back as the word read, any other one is taken as typed.
    const std::vector<int> righe = RigheBlocco(g);
    std::vector<std::array<double, LatoMappa>> valori;
    for (int a : righe) {
        std::array<double, LatoMappa> riga{};
        for (int b = 0; b < LatoMappa; ++b) {
            const QString testo = g.TextMatrix(a, b).trimmed();
            // An unchanged text keeps the exact stored number. If the format shows one decimal, a
            // stored 12.34 appears as 12.3, and converting that text would quietly change it to
            // 12.3.
            if (testo == mostrato(a, b)) {
                riga[std::size_t(b)] = celle[std::size_t(a)][std::size_t(b)].Valore;
                continue;
            }
            // Returning from inside the loop leaves every row as it was, including those already
            // checked, because the new values are so far only in the local vector.
            if (const std::optional<RifiutoValore> rifiuto = VerificoValore(testo, RegolaMappa(mappa, false))) {
                DicoRifiutoCella(*rifiuto);
                return;
            }
            if (!TestoNumerico(testo))
                return;
            riga[std::size_t(b)] = shell::ConvertoTestoInNumero(testo);
        }
        valori.push_back(riga);
    }
    std::vector<int> selettori;
    for (std::size_t i = 0; i < righe.size(); ++i) {
        const int a = righe[i];
        for (int b = 0; b < LatoMappa; ++b) {
            // Storing starts only after all rows have passed. The text is then written again from
            // the stored value, so a typed 5 takes on the map's format.
            celle[std::size_t(a)][std::size_t(b)].Valore = valori[i][std::size_t(b)];
            g.setTextMatrix(a, b, mostrato(a, b));
        }
        selettori.push_back(ecu::SelettoreRiga(sonda, mappa, a));
    }
    shell::stato().ModificheVideata = true;
    // All changed rows go in one call, after their values are stored.
    MandoRigheDeformazione(selettori, 0, false, C::RigaModificata);
}

void Deformazione::LasciaCella(MappaSonda mappa)
{
    const int sonda = SondaDeformazione();
    // The current cell is also read from the maps by probe index, so a grid left before any probe
    // is chosen must stop here: -1 converted to an unsigned index would point far outside.
    if (sonda < 0 || sonda >= ecu::NumeroSonde)
        return;
    const platform::Grid &g = Mappa(mappa);
    const auto &cella = ecu::MappaDi(P(), sonda, mappa)[std::size_t(g.Row())][std::size_t(g.Col())];
    // An empty text reads as 0. A text typed that the map's rule refuses is told, and the
    // block shows again what is stored.
    const RegolaValore regola = RegolaMappa(mappa, true);
    const bool digitato =
        g.Text().trimmed() != ecu::FormattoNumero(cella.Valore, FormatoDi(mappa).Formato) || regola.scartato;
    if (shell::ConvertoTestoInNumero(g.Text()) != cella.Valore || (digitato && VerificoValore(g.Text(), regola)))
        ConfermoMappa(mappa, true);
}

void Deformazione::RiportoIntestazione(platform::Grid &griglia, bool righe)
{
    // Moving the current cell may itself raise SelChange, which leads back here; the flag stops
    // that second entry.
    if (riportando_)
        return;
    const std::optional<int> banda = righe ? bandaRighe_ : bandaColonne_;
    // Before the first counted live answer there is no band to mark: the grid is left alone.
    if (!banda || *banda < 0 || *banda >= LatoMappa)
        return;
    riportando_ = true;
    // For the row header column 0 is held and the row follows the live band; for the column header
    // it is the other way round. A band outside 0..LatoMappa - 1 has already been turned away.
    if (righe) {
        griglia.setCol(0);
        griglia.setRow(*banda);
    } else {
        griglia.setRow(0);
        griglia.setCol(*banda);
    }
    riportando_ = false;
}

// ---- leaving -----------------------------------------------------------------------------------

bool Deformazione::Uscita()
{
    if (rifiuto_.Rifiutato()) {
        // Nothing of the working file was read: nothing goes back, to it or to the ECU.
        RifiutoFileLavoro::FineGuidata();
        shell::ChiudoVideata(*this, false);
        return true;
    }
    // Worked out from the values themselves at this moment: an edit typed and then put back by
    // hand no longer counts as a change.
    shell::stato().ModificheVideata = ecu::ControlloCambiamentiDeformazione();
    return uscita_.Chiedo(shell::stato().PassoGuidato);
}

// ---- link steps --------------------------------------------------------------------------------

void Deformazione::TimeOutRichiesta(int codice)
{
    // The form may have been disabled when the request was lost, so it is enabled again, with the
    // exit button on top, to let the installer leave without a link.
    Abilito();
    Esci.setEnabled(true);
    // Write codes of this screen, from RigaModificata to 239, also stop the write queue; other
    // codes leave it as it is.
    if (codice >= C::RigaModificata && codice <= UltimoCodiceDeformazione)
        codaMessaggi().Fermo();
    // The start reads run again after the rebuild (unless the link sends a lost exit queue
    // again): the values of now are kept to be set against what they read.
    rileggo_ = true;
    // Kept once and only after a complete reading. A second timeout during the repeated reads
    // would otherwise replace the installer's edits with a half-read mixture; before the first
    // full reading there is nothing from the ECU to compare with.
    if (!conservati_ && letturaCompleta_) {
        Conservati c;
        for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
            c.deformazione[std::size_t(sonda)] = P().DeformazioneSonda[std::size_t(sonda)];
            c.configSalvata[std::size_t(sonda)] = P().SondaLambda[std::size_t(sonda)].ConfigSonda.ValoreSalvato;
        }
        conservati_ = c;
    }
}

void Deformazione::RipresaCollegamento()
{
    // Applies only when an exit queue was lost. Dropping the kept values then prevents a later
    // comparison from sending the same edits a second time beside that queue.
    if (!uscita_.DaRipetere())
        return;
    // The link sends the exit queue again; the screen closes on its confirmation.
    kline::stato().SequenzaMessaggi.Fermo();
    conservati_.reset();
}

void Deformazione::RinunciaNegativa(int codice)
{
    // A refused write keeps the installer's values, marked (the outcome of the screen's
    // writes); a refused exit write leaves the screen to the leaving's outcome.
    if (shell::stato().VideataAttiva != CodiceDeformazione)
        return;
    // The form is enabled as a whole and its editing parts are then disabled one by one, so that
    // Esci stays usable.
    Abilito();
    Cartelle.setEnabled(false);
    AbilDef.setEnabled(false);
    for (int i = 0; i < SondeMostrate; ++i)
        SondaInMem(i).setEnabled(false);
    if (codice == C::LetturaDeformazione)
        Segnalazione.setCaption(TestoSezione(QStringLiteral("SEGNALAZIONE.0")));
}

void Deformazione::ConfrontoRilettura()
{
    // The caller must have checked that conservati_ holds a value. Emptying it here makes the
    // comparison run once per lost link.
    const Conservati c = *std::exchange(conservati_, std::nullopt);
    std::vector<int> righe;
    bool config = false;
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        const ecu::DeformazioneLambda &prima = c.deformazione[std::size_t(sonda)];
        ecu::DeformazioneLambda &ora = P().DeformazioneSonda[std::size_t(sonda)];
        for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit}) {
            const auto &vecchia = mappa == MappaSonda::Ant ? prima.MappaAnt : prima.MappaRit;
            auto &nuova = ecu::MappaDi(P(), sonda, mappa);
            for (int a = 0; a < LatoMappa; ++a) {
                bool daScrivere = false;
                for (int b = 0; b < LatoMappa; ++b) {
                    const ecu::CellaDeformazione &v = vecchia[std::size_t(a)][std::size_t(b)];
                    ecu::CellaDeformazione &n = nuova[std::size_t(a)][std::size_t(b)];
                    // The saved value from before the loss is kept, so that leaving still compares
                    // with the original and not with the new reading. Example: saved 10, edited to
                    // 12. Read again as 10, the cell returns to 12 and its row is written; read as
                    // 12, the edit had arrived and nothing is sent.
                    n.ValoreSalvato = v.ValoreSalvato;
                    // A change the ECU does not hold yet wins over the re-read.
                    if (v.Valore != v.ValoreSalvato && n.Valore != v.Valore) {
                        n.Valore = v.Valore;
                        daScrivere = true;
                    }
                }
                // Only a row that never went: one refused or given up was told and waits for
                // the installer.
                const int selettore = ecu::SelettoreRiga(sonda, mappa, a);
                if (daScrivere && !scritture_.NonPreso(ChiaveRiga(selettore)))
                    righe.push_back(selettore);
            }
        }
        auto &configSonda = P().SondaLambda[std::size_t(sonda)].ConfigSonda;
        // The word just read is kept before Valore may be overwritten below, because it is also
        // what ValoreFile receives in either case.
        const double letta = configSonda.Valore;
        configSonda.ValoreSalvato = c.configSalvata[std::size_t(sonda)];
        ora.Config.ValoreSalvato = prima.Config.ValoreSalvato;
        // As for the cells, an edit counts when it differs from its saved value, and it is put
        // back when the ECU does not hold it. Without an edit, the word read goes into the second
        // copy as well.
        if (prima.Config.Valore != prima.Config.ValoreSalvato && letta != prima.Config.Valore) {
            ora.Config.Valore = configSonda.Valore = prima.Config.Valore;
            config = config || !scritture_.NonPreso(ChiaveSonda(sonda));
        } else {
            ora.Config.Valore = letta;
        }
        ora.Config.ValoreFile = letta;
    }
    if (righe.empty() && !config)
        return;
    try {
        // With both kinds pending, the probe words take the first ecu::NumeroSonde places and are
        // told that more follows; the rows start behind them. With rows alone, they start at 0.
        if (config)
            MandoParametriLambda(0, 0, !righe.empty(), C::AbilitazioneDeformazione);
        if (!righe.empty())
            MandoRigheDeformazione(righe, config ? ecu::NumeroSonde : 0, false, C::RigaModificata);
    } catch (const ecu::ErroreValore &) {
        AvvisoFuoriCampo();
    }
}

// ---- answer hooks ------------------------------------------------------------------------------

void Deformazione::FineScrittura(int, int)
{
    // A write queue sent again after the rebuild ends with both lists closed; the start reads
    // it stopped still have to run.
    kline::ListaRichieste &letture = kline::stato().SequenzaMessaggi;
    // A position of -1 with a valid first code is a list that was filled and then stopped.
    // rileggo_ limits the restart to the time after a timeout, so an ordinary write ending does
    // not run the start reads again.
    if (rileggo_ && letture.PosizioneLista == -1 && letture.CodiceLista[0] != -1)
        letture.PosizioneLista = 0;
}

void Deformazione::VisualizzoDati()
{
    // Set before anything is shown: from now on a timeout may keep the values, and a finished
    // write no longer restarts the reads.
    letturaCompleta_ = true;
    rileggo_ = false;
    // The records hold both probes as the ECU gave them.
    scritture_.Letto();
    // Comes before the display, so that the edits put back are what the grids show, and not the
    // values just read.
    if (conservati_)
        ConfrontoRilettura();
    {
        kline::SospendoTimeOut tenuto;
        VisualizzoDatiDeformazione(*this, SondaDeformazione());
    }
    // The screen opens on the first fitted probe, its maps, live data and charts shown, and
    // the keys on its choice.
    if (SondaDeformazione() < 0) {
        for (int k = 0; k < SondeMostrate; ++k) {
            // isHidden rather than a visibility test: it tells a button hidden on purpose, even
            // when the form itself is not on the screen yet.
            if (!SondaInMem(k).Enabled() || SondaInMem(k).isHidden())
                continue;
            ClicSondaInMem(k);
            break;
        }
    }
    SegnoNonPresi();
}

std::vector<InsiemeScritto> Deformazione::Insiemi()
{
    using Parola = std::array<double, 2>;
    using Riga = std::array<double, LatoMappa>;
    // Every probe gives one set for its configuration word and one for each row of its two maps,
    // that is 1 + 2 x LatoMappa. Each set carries a key, a name for messages and ways to read,
    // restore and compare its values.
    std::vector<InsiemeScritto> insiemi;
    const auto mostro = [this] { VisualizzoDatiDeformazione(*this, SondaDeformazione()); };
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        // Reads the word from both places it is held in, so that restoring a pair puts the two
        // back together.
        const auto parola = [sonda]() -> Parola {
            return {P().SondaLambda[std::size_t(sonda)].ConfigSonda.Valore, P().DeformazioneSonda[std::size_t(sonda)].Config.Valore};
        };
        insiemi.push_back(Insieme<Parola>(
            ChiaveSonda(sonda), TestoSezione(QStringLiteral("ABILDEF.CAPTION")), parola,
            [sonda, mostro](const Parola &v) {
                P().SondaLambda[std::size_t(sonda)].ConfigSonda.Valore = v[0];
                P().DeformazioneSonda[std::size_t(sonda)].Config.Valore = v[1];
                mostro();
            },
            [parola](const Parola &v) { return parola() == v ? std::vector<int>{} : std::vector<int>{0}; }));
        for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit}) {
            for (int a = 0; a < LatoMappa; ++a) {
                // Probe, map and row are captured by value because the closure is called long
                // after these loops have ended.
                const auto riga = [sonda, mappa, a] {
                    Riga v{};
                    const auto &celle = ecu::MappaDi(P(), sonda, mappa)[std::size_t(a)];
                    for (int b = 0; b < LatoMappa; ++b)
                        v[std::size_t(b)] = celle[std::size_t(b)].Valore;
                    return v;
                };
                // Probe and row are counted from 1 in the text the installer reads: probe 0, row 0
                // is named with 1 and 1.
                const QString nome = TestoSezione(QStringLiteral("NOMERIGA"),
                                                  {TestoSezione(QStringLiteral("CARTELLE.") + QString::number(int(mappa))),
                                                   QString::number(sonda + 1), QString::number(a + 1)});
                insiemi.push_back(Insieme<Riga>(
                    ChiaveRiga(ecu::SelettoreRiga(sonda, mappa, a)), nome, riga,
                    [sonda, mappa, a, mostro](const Riga &v) {
                        auto &celle = ecu::MappaDi(P(), sonda, mappa)[std::size_t(a)];
                        for (int b = 0; b < LatoMappa; ++b)
                            celle[std::size_t(b)].Valore = v[std::size_t(b)];
                        mostro();
                    },
                    [riga](const Riga &v) {
                        // Returns the columns that differ, not just whether the row does;
                        // SegnoNonPresi uses these numbers to colour single cells. The
                        // configuration word has a single item, reported as 0.
                        std::vector<int> diverse;
                        const Riga ora = riga();
                        for (int b = 0; b < LatoMappa; ++b)
                            if (ora[std::size_t(b)] != v[std::size_t(b)])
                                diverse.push_back(b);
                        return diverse;
                    }));
            }
        }
    }
    return insiemi;
}

void Deformazione::SegnoNonPresi()
{
    const int sonda = SondaDeformazione();
    // The box is marked only when the write was not taken and the value still differs, so a word
    // back at its earlier value loses the mark. Without a probe chosen the condition is false and
    // the mark goes.
    SegnoNonPreso(AbilDef, sonda >= 0 && sonda < ecu::NumeroSonde && scritture_.NonPreso(ChiaveSonda(sonda))
                               && !scritture_.VociNonPrese(ChiaveSonda(sonda)).empty());
    for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit}) {
        platform::Grid &g = Mappa(mappa);
        for (int a = 0; a < LatoMappa && a < g.Rows(); ++a) {
            // Stays empty when no probe is chosen, so the loop below then takes off marks left
            // from an earlier selection.
            std::vector<int> celle;
            if (sonda >= 0 && sonda < ecu::NumeroSonde)
                celle = scritture_.VociNonPrese(ChiaveRiga(ecu::SelettoreRiga(sonda, mappa, a)));
            for (int b = 0; b < LatoMappa && b < g.Cols(); ++b) {
                const bool segnata = std::find(celle.begin(), celle.end(), b) != celle.end();
                // Only the mark's own colour is replaced with white; a cell coloured for another
                // reason keeps its colour.
                if (segnata)
                    g.setCellBackColor(a, b, ColoreNonPreso);
                else if (g.cellBackColor(a, b) == ColoreNonPreso)
                    g.setCellBackColor(a, b, platform::colour::White);
            }
        }
    }
}

void Deformazione::Abilito()
{
    setEnabled(true);
    FuocoSullaScelta(*this, SondaInMem);
}

void Deformazione::Chiudo(bool guidata)
{
    uscita_.Chiusa();
    // The form may still be disabled by a running request at this point, so it is enabled before
    // being closed.
    setEnabled(true);
    shell::ChiudoVideata(*this, guidata);
}

void Deformazione::TornoAlMenuPrincipale()
{
    shell::ChiudoVideata(*this, false);
}

void Deformazione::ImpostoSondaInMem(int k, bool selezionato)
{
    // The display routine may name a button that was not created; the check makes such a call do
    // nothing.
    if (SondaInMem.contains(k))
        SondaInMem(k).setValue(selezionato);
}

void Deformazione::AbilitoSondaInMem(int k, bool abilitato)
{
    if (SondaInMem.contains(k))
        SondaInMem(k).setEnabled(abilitato);
}

void Deformazione::ImpostoDatoAnt(int indice, const QString &testo)
{
    // The live band (DatoAnt(1) rows, DatoAnt(3) columns) kept as it comes, for the header grids.
    if (indice == 1 || indice == 3) {
        // A band that is no whole number is kept as none, which makes RiportoIntestazione leave
        // the header grids alone instead of marking row or column 0.
        bool numero = false;
        const int banda = testo.trimmed().toInt(&numero);
        (indice == 1 ? bandaRighe_ : bandaColonne_) = numero ? std::optional<int>(banda) : std::nullopt;
    }
    if (DatoAnt.contains(indice))
        DatoAnt(indice).setCaption(testo);
}

void Deformazione::ImpostoSuggerimento(int grafico, const QString &testo)
{
    (grafico == 0 ? GraficoIngresso : GraficoUscita).setToolTip(testo);
}

ecu::VistaGraficoVideata *Deformazione::Grafico(int grafico)
{
    // The views are members of the form: callers get a pointer they must not delete or keep beyond
    // its life. Any index other than 0 means the output chart.
    return grafico == 0 ? &graficoIngresso_ : &graficoUscita_;
}

// ---- registration ------------------------------------------------------------------------------

void RegistroDeformazione()
{
    // Ties the codes from LetturaAssi to 239 to the open instance of this screen; a new message
    // code has to stay inside that range.
    RegistroVideataAperta<Deformazione>(Sezione, CodiceDeformazione, C::LetturaAssi, UltimoCodiceDeformazione);
}

} // namespace screens
