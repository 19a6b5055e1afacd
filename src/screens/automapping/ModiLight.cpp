#include "screens/automapping/ModiLight.h"

#include "ecu/FileLavoro.h"
#include "catalog/Catalogo.h"
#include "charts/Disegno.h"
#include "ecu/ErroreValore.h"
#include "ecu/Parametri.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/FileLight.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "screens/CodaScritture.h"
#include "screens/Disposizione.h"
#include "screens/automapping/ComandiLight.h"
#include "screens/automapping/ComandiModiLight.h"
#include "screens/automapping/LightComune.h"
#include "screens/automapping/MappaLight.h"
#include "screens/automapping/ScrittureLight.h"
#include "shell/Avvio.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace screens {

namespace {

namespace C = ecu::CodiceLight;
namespace S = ecu::SlotLight;

const QString Sezione = QStringLiteral("ModiLight");

} // namespace

ModiLight *ModiLightAperta()
{
    return AperturaVideata<ModiLight>::Aperta();
}

ModiLight::ModiLight(QWidget *parent)
    : platform::Form(parent), TelaioModiLight(*this, Sezione, false),
      scritture_(*this, shell::CodiceVideata::ModiLight, {Insieme()}),
      uscita_(*this, [this] {
          UscitaTaratura::Set set{
              Sezione,
              // Changed is what this opening changed: the line against the one it opened on
              // (a line kept in memory by an earlier opening is no change of this one). A
              // restore the ECU did not take leaves the line of this opening on the screen
              // while the ECU holds another: leaving asks again.
              [this] { return LineaCorrenteModiLight().valori != lineaApertura_.valori || scritture_.DaScrivere(); },
              [] {
                  // This option's changes: the next opening shows the line in memory.
                  shell::stato().VideataModificata[OpzioneModiLight] = true;
                  return ecu::SalvoParametriLight(ecu::FileParametri::PercorsoLavoro(), ecu::FileMappe::PercorsoLavoro(), false);
              },
              [this](int copia) { MandoUscita(copia); },
              true,
              QStringLiteral("NONSALVATO"),
              QStringLiteral("NONSCRITTO"),
          };
          set.scritture = &scritture_;
          // An edit never answered that the read-back found in the ECU is named by Yes as
          // not confirmed, as on every screen that writes each edit as it is made.
          set.diceTrovatiSenzaConferma = true;
          return set;
      }()),
      // Closed from outside: the screen leaves as Esc leaves it.
      apertura_(*this, {PostoUscita(*this, [this] { EsciClick(); })})
{
    setObjectName(Sezione);
    for (int i = 0; i < 4; ++i) {
        Indicazioni.Load(i, this).Move(0, 0, 2200, 300);
        DuePunti.Load(i, this).setCaption(QStringLiteral(": "));
        DuePunti(i).Move(0, 0, 150, 300);
        StatiMacchina.Load(i, this).Move(0, 0, 2400, 300);
        StatiMacchina(i).setForeColor(platform::colour::Blue);
    }
    Commutatore.setParent(this);
    Commutatore.Move(0, 0, LatoCommutatore, LatoCommutatore);
    Commutatore.setIconSize(QSize(48, 48));
    Commutatore.setFocusPolicy(Qt::NoFocus);
    CreoStrisceCommutatoreLight(SequenzaComm, SequenzaCommHVP);
    Esci.setParent(this);
    Esci.Move(0, 0, LarghezzaTasto, AltezzaTasto);

    Commutatore.Click = [this] { CommutatoreClick(); };
    addExitControls({&Esci});
    Esci.Click = [this] { EsciClick(); };
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (maiuscole != 0)
            return;
        if (tasto == platform::key::F1 + 4 && Commutatore.Enabled() && Commutatore.Visible()) {
            tasto = 0;
            CommutatoreClick();
        } else if (tasto == platform::key::Escape && Esci.Enabled()) {
            tasto = 0;
            EsciClick();
        }
    };
    Resize = [this] { Disposizione(); };
    Unload = [](bool &) { catalog::ChiudoDBSensori(); };
    scritture_.Aggiorno = [this] { SegnoNonPresi(); };
    Apertura();
}

ModiLight::~ModiLight() = default;

void ModiLight::Apertura()
{
    auto &sh = shell::stato();
    ColoroTelaio(shell::ColoreQt(shell::edizione().ColoreSfondo));
    sh.VideataAttiva = shell::CodiceVideata::ModiLight;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);

    setCaption(shell::LeggoTesto(Sezione, QStringLiteral("CAPTION.0")));
    if (QWidget *area = shell::AreaVideate())
        area->window()->setWindowTitle(Caption());
    for (int i : Indicazioni.indexes())
        Indicazioni(i).setCaption(shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QStringLiteral("INDICAZIONI.") + QString::number(i)));
    shell::VisualizzoIndicazioneMotore(1, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(1, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(99, StatiMacchina(3));
    for (int i : StatiMacchina.indexes())
        StatiMacchina(i).setForeColor(platform::colour::Blue);
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
    ImpostoTestiTelaio();
    Commutatore.setVisible(ModelloCommutatore());
    Commutatore.setEnabled(ModelloCommutatore());

    CambiamentiAbilitati = true;
    ecu::AzzeroPuntiVideata();
    auto &canali = ecu::statoLive().CatalogoCanali;
    canali[ecu::Canale::Lambda1].MinimoScala = 0;
    canali[ecu::Canale::Lambda1].MassimoScala = 1000;
    canali[ecu::Canale::TONINJB].MinimoScala = 0;
    canali[ecu::Canale::TONINJB].MassimoScala = 100;
    ecu::PreparoDatiLight();

    // The empty charts are their blank background; horizontal 0..300 until the first rescale.
    charts::PreparoSfondoGrafico(Grafico1, Cancella);
    charts::ImpostoScalaGrafico(Grafico, 0, 1000, 0, 300, 1, Cancella);
    charts::ImpostoScalaGrafico(Grafico1, 0, 100, 0, 300, 1, Cancella);

    // The live records polled in turn, the start read in the queue.
    AvvioLiveLight();
    kline::stato().SequenzaMessaggi.Fermo();
    PreparoLetturaCoda(ecu::LidLight, C::LetturaModiLight);

    // With this option's changes pending the line in memory is the one to show; otherwise
    // the working files' (nothing until the ECU answers when they are refused, told once laid out).
    const bool modificata = sh.VideataModificata[OpzioneModiLight];
    if (!modificata)
        rifiuto_.Prendo(ecu::LeggoParametriLight(ecu::FileParametri::PercorsoLavoro(), ecu::FileMappe::PercorsoLavoro()));
    if (modificata || !rifiuto_.Rifiutato())
        VisualizzoParametri();
    lineaApertura_ = LineaCorrenteModiLight();
    if (ModelloCommutatore())
        MostroCellaCommutatore(0);
    Disposizione();
    AvvioCoda();
    rifiuto_.Dico();
}

void ModiLight::VisualizzoParametri()
{
    const ecu::StatoLight &s = ecu::statoLight();
    PosizionoCorrezioni(s.CorrezioniLight[0], s.CorrezioniLight[1]);
    QDDaLineaModiLight(s.CorrezioniLight[0], false);
    MostroLinea(TestiCorrentiModiLight());
}

void ModiLight::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    // The four state lines in two columns from the middle.
    for (int i = 0; i < 4; ++i) {
        const int x = (i % 2) ? w / 2 : std::max(0, w / 2 - 50 - Indicazioni(i).Width() - DuePunti(i).Width() - StatiMacchina(i).Width());
        const int y = 100 + (i / 2) * 300;
        Indicazioni(i).Move(x, y);
        DuePunti(i).Move(x + Indicazioni(i).Width(), y);
        StatiMacchina(i).Move(DuePunti(i).Left() + DuePunti(i).Width(), y);
    }
    const int alto = 800;
    // The frames a quarter of the free width from each edge.
    const double libero = std::max(0, w - BoxMolt.Width());
    const double frazione = w > 0 ? (libero / 4.0 + BoxTar(0).Width() / 2.0) / w : 0.25;
    DisponoTelaio(w, h, alto, std::min(frazione, 0.5));
    Commutatore.Move((w - Commutatore.Width()) / 2, alto);
    if (ModelloCommutatore())
        MostroCellaCommutatore(0);
    Esci.Move((w - Esci.Width()) / 2, h - int(1.2 * Esci.Height()));
    Esci.setVisible(true);
    Esci.setEnabled(true);
}

// ---- edits -----------------------------------------------------------------------------------

bool ModiLight::CorrezioniPossibili() const
{
    return kline::stato().Collegato;
}

void ModiLight::LineaCambiata()
{
    if (rifiuto_.Rifiutato())
        return;
    try {
        MandoModificaModiLight();
    } catch (const ecu::ErroreValore &) {
        shell::VisualizzoMessaggio(shell::LeggoTesto(Sezione, QStringLiteral("NONSCRITTO")), shell::Tasti::OK,
                                   shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 0);
    }
}

void ModiLight::CommutatoreClick()
{
    const kline::StatoLink &l = kline::stato();
    if (!l.PossoInviare || !l.Collegato || !ModelloCommutatore())
        return;
    const QByteArray comando =
        kline::RichiestaScrittura(ecu::LidComandoCommutatore, std::uint8_t(ByteCommutatoreLight()));
    AccodoScrittura(comando, 0, false, C::ModificaModiLight);
}

// ---- leaving ---------------------------------------------------------------------------------

bool ModiLight::EsciClick()
{
    if (!Esci.Enabled() || chiusa_)
        return false;
    // Asked again while the exit write waits (the ECU silent): it is given up and the leaving
    // ends with what the ECU holds.
    if (scritture_.InUscita()) {
        scritture_.AbbandonoUscita();
        return true;
    }
    if (rifiuto_.Rifiutato()) {
        // Nothing of the working files was read: nothing goes back, to them or to the ECU.
        RifiutoFileLavoro::FineGuidata();
        TornoAlMenuPrincipale();
        return true;
    }
    return uscita_.Chiedo(shell::stato().PassoGuidato);
}

void ModiLight::MandoUscita(int copia)
{
    if (copia == 0) {
        // Yes with a line never sent: it goes now, and its confirmation closes the screen.
        MandoParametriLight(true, 0, C::UscitaModiLight);
        codaMessaggi().PosizioneLista = 0;
        AvvioCoda();
        return;
    }
    RipristinoModiLight(lineaApertura_);
    // Both sliders back where this opening found them, without acting.
    CambiamentiAbilitati = false;
    PosizionoCorrezioni(lineaApertura_.correzioni[0], lineaApertura_.correzioni[1]);
    CambiamentiAbilitati = true;
    MostroLinea(TestiCorrentiModiLight());
}

InsiemeScritto ModiLight::Insieme()
{
    const QByteArray chiave = kline::RichiestaScrittura(ecu::LidLight);
    // M, Q and TON min by the labels of the line box.
    static constexpr int Etichette[] = {0, 1, 3};
    return screens::Insieme<LineaModiLight>(
        chiave, kline::NomeInsieme(chiave), [] { return LineaCorrenteModiLight(); },
        [this](const LineaModiLight &linea) {
            MettoLineaModiLight(linea);
            CambiamentiAbilitati = false;
            PosizionoCorrezioni(linea.correzioni[0], linea.correzioni[1]);
            CambiamentiAbilitati = true;
            MostroLinea(TestiCorrentiModiLight());
        },
        [](const LineaModiLight &linea) {
            std::vector<int> diverse;
            const LineaModiLight ora = LineaCorrenteModiLight();
            for (std::size_t i = 0; i < ora.valori.size(); ++i)
                if (ora.valori[i] != linea.valori[i])
                    diverse.push_back(int(i));
            return diverse;
        },
        [](int voce) {
            return voce >= 0 && voce < 3
                       ? shell::LeggoTesto(Sezione, QStringLiteral("LABTT.") + QString::number(Etichette[voce]))
                       : QString();
        });
}

void ModiLight::SegnoNonPresi()
{
    const std::vector<int> voci = scritture_.VociNonPrese(kline::RichiestaScrittura(ecu::LidLight));
    auto segnata = [&](int voce) { return std::find(voci.begin(), voci.end(), voce) != voci.end(); };
    SegnoNonPreso(DatoDC(5), segnata(0));
    SegnoNonPreso(DatoDC(1), segnata(1));
    SegnoNonPreso(DatoTOn, segnata(2));
    SegnoSuRiga(scritture_, riga_.Parte(Messaggio::NonPresi));
}

// ---- link steps ------------------------------------------------------------------------------

void ModiLight::TimeOutRichiesta(int)
{
    // A lost write goes again from the link once it is up, and is given up after its attempts.
    Abilito();
}

void ModiLight::RinunciaNegativa(int)
{
    // A refused line is told by its outcome; a refused restore keeps the screen open.
    codaMessaggi().Fermo();
    Abilito();
    // A refused set keeps its corrections off and its message.
    MostroRifiuto(ecu::parametri().ParametriLight[S::Rifiuto].Valore == 1.0);
}

void ModiLight::LineaLetta()
{
    // The first answer of this opening is the line No puts back.
    if (!lettaInApertura_) {
        lettaInApertura_ = true;
        lineaApertura_ = LineaCorrenteModiLight();
    }
    scritture_.Letto();
}

// ---- what the answers show -------------------------------------------------------------------

void ModiLight::PosizionoCorrezioni(int minimo, int marcia)
{
    PosizionoCorrezioniTelaio(minimo, marcia);
}

void ModiLight::MostroLinea(const TestiLinea &testi)
{
    MostroLineaTelaio(testi.QDMinimo, testi.M, testi.Q, testi.TonMin);
}

void ModiLight::MostroRifiuto(bool rifiutata)
{
    if (rifiutata)
        riga_.Scrivo(shell::LeggoTesto(Sezione, QStringLiteral("SEGNALAZIONE.0")), Messaggio::Rifiuto);
    else
        riga_.Pulisco();
    AbilitoCorrezioni(!rifiutata);
    // A line the ECU did not take stays said.
    if (!rifiutata)
        SegnoSuRiga(scritture_, riga_.Parte(Messaggio::NonPresi));
}

void ModiLight::MostroDatiA8(const DatiA8ModiLight &dati)
{
    for (int i = 0; i < 6; ++i)
        DatoM(i).setCaption(dati.DatoM[std::size_t(i)]);
    if (dati.SuggerimentoLambda) {
        Grafico.setToolTip(*dati.SuggerimentoLambda);
        SegnaLambda.setToolTip(*dati.SuggerimentoLambda);
    }
}

void ModiLight::MostroSuggerimentoBenzina(const QString &testo)
{
    Grafico1.setToolTip(testo);
}

void ModiLight::MostroDatiA9(const DatiA9Light &dati)
{
    MostroDatiA9Light(DatoTT2, BarraTT2, dati);
}

void ModiLight::MostroCellaCommutatore(int cella)
{
    if (!ModelloCommutatore() || cella < 0 || cella > 3)
        return;
    MostroCellaStrisciaLight(Commutatore, shell::edizione().EdizioneTKRHVP ? SequenzaCommHVP : SequenzaComm, cella);
}

// ---- ecu::VideataParametri -------------------------------------------------------------------

void ModiLight::Abilito()
{
    tastiera_.Abilito();
}

void ModiLight::Chiudo(bool guidata)
{
    if (std::exchange(chiusa_, true))
        return;
    uscita_.Chiusa();
    setEnabled(true);
    if (QWidget *area = shell::AreaVideate())
        area->window()->setWindowTitle(shell::TitoloFinestraPrincipale());
    shell::ChiudoVideata(*this, guidata);
}

void ModiLight::TornoAlMenuPrincipale()
{
    Chiudo(false);
}

void RegistroModiLight()
{
    RegistroVideataAperta<ModiLight>(Sezione, shell::CodiceVideata::ModiLight, C::LetturaModiLight, C::LetturaModiLight + 9);
}

} // namespace screens
