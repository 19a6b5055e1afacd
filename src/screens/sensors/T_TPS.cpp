/*
 * Runs the throttle-position calibration screen: the sensor option, the diagnosis box, the live
 * chart and the learning of the idle and full-throttle values. The constructor builds the controls
 * and handlers, then Apertura sets up the cyclic requests, reads the working file and starts the
 * queue. Live answers reach DatiTPS, which shows them and steps the learning while StatoTaratura
 * is TPS; the view methods near the end let that learning draw on the screen. The options and the
 * writes share ecu::parametri(). After a refused working file, rifiuto_ keeps the handlers from
 * writing, learning or saving.
 */
#include "screens/sensors/T_TPS.h"

#include "charts/Disegno.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/ErroreValore.h"
#include "ecu/installation/SetImpianto.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/DatiTPS.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "ecu/live/TestiLive.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "screens/CodaScritture.h"
#include "screens/Disposizione.h"
#include "screens/FuocoScelta.h"
#include "screens/UscitaTaratura.h"
#include "screens/sensors/SensoriComune.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/PulsantiGuidati.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <cmath>

namespace screens {

using platform::Label;

namespace {

constexpr int IntervalloTPS = 250;
constexpr int AttesaAutomatico = 500;

// The lines of the learning: the idle and full-throttle values, their thresholds and bands.
constexpr platform::Colour ColoreMinimo = platform::colour::Green;
constexpr platform::Colour ColoreMassimo = platform::Rgb(255, 64, 64);
constexpr platform::Colour Grigio = platform::Rgb(0xE0, 0xE0, 0xE0);

// Returns a reference into the shared table, so the callers read the entry as it stands at that
// moment.
const diagnostics::CodiceDiagnosi &P1120()
{
    return diagnostics::stato().TabellaDiagnosi[CodiceP1120];
}

} // namespace

namespace {
// The set is registered in scritture_ under this key, and Aggiorno asks for the refused entries
// with the same bytes.
const QByteArray ChiaveTPS = kline::RichiestaScrittura(ecu::LidTPS);
} // namespace

// Gives null when the screen is not open; both callers test for it, so a live answer or a learning
// step is then dropped.
T_TPS *T_TPSAperto()
{
    return AperturaVideata<T_TPS>::Aperta();
}

// The controls and their handlers must exist before Apertura, which fills them and starts the
// queue, so it is the last call of the body.
T_TPS::T_TPS(QWidget *parent)
    : platform::Form(parent),
      scritture_(*this, CodiceT_TPS,
                 {InsiemeDiRecord<ecu::ParametroCentralina>(
                     ChiaveTPS, kline::NomeInsieme(ChiaveTPS),
                     [] {
                         // Pointers to the shared parameters, not copies: the set sees a bit
                         // changed by OpzioneSensore or EnableTaratura without being told.
                         auto &p = ecu::parametri();
                         return std::vector<ecu::ParametroCentralina *>{&p.OffsetTPS, &p.AmplTPS, &p.CostanteTPS,
                                                                        &p.AbilSensoriTPS, &p.ConfigSensoriTPS};
                     },
                     [this] { VisualizzoTaraturaTPS(*this); })}),
      uscita_(*this, [this] {
          // What the leaving needs: how to detect changes, how to save and how to write. The write
          // goes out under CodiceUscitaTPS, which lets FineScrittura tell it from the sensor
          // option's own write under CodiceSensoreTPS.
          UscitaTaratura::Set set{QStringLiteral("T_TPS"), &ControlloCambiamentiTPS,
                                  [] { return SalvoTaratureTPS(FileParametriLavoro()); },
                                  [](int copia) { MandoTaraturaTPS(copia, 0, false, ecu::CodiceUscitaTPS); }};
          set.scritture = &scritture_;
          set.Distruttivo = &SensoreTolto;
          return set;
      }())
{
    setObjectName(QStringLiteral("T_TPS"));
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    // The sensor's options marked while the ECU does not hold what they show.
    scritture_.Aggiorno = [this] {
        // A single entry not taken is enough to mark both options, not just the selected one.
        const bool nonPreso = !scritture_.VociNonPrese(ChiaveTPS).empty();
        for (int i : AbilSensTPS.indexes())
            SegnoNonPreso(AbilSensTPS(i), nonPreso);
    };
    Apertura();
}

// Clears the state only if it is TPS, so the state of another kind of calibration stays as it is.
T_TPS::~T_TPS()
{
    // A learning ends with its screen: no other screen's live data step it.
    if (ecu::stato().StatoTaratura == ecu::Taratura::TPS)
        ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;
}

QString T_TPS::Testo(const char *chiave) const
{
    return shell::LeggoTesto(QStringLiteral("T_TPS"), QString::fromLatin1(chiave));
}

TelaioTPS T_TPS::Telaio()
{
    return {BoxTPS, AbilSensTPS, AbilDiagnosi, LabTarTPS, P_TPS, NomeTPS, Msg_TPS,
            GraficoTPS, BoxScalaXTPS, BoxScalaYTPS, ScalaXTPS, ScalaYTPS};
}

// The order counts: BoxTPS has its parent before the frame is built, and CreoTelaioTPS runs before
// CreoGrafico, which hangs its lines and label on the frame's chart.
void T_TPS::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    BoxTPS.setParent(this);
    CreoTelaioTPS(Telaio());
    AbilDiagnosi.setEnterMovesFocus(true);

    // The live values: engine speed and opening on the first row, the electrical minimum and
    // maximum (KPW edition) on the second.
    for (int k = 0; k < 4; ++k) {
        Label &dato = DatiTarTPS.Load(k, &BoxTPS);
        dato.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QRect posto = PostoDatoTPS(k);
        dato.Move(posto.x(), posto.y(), posto.width(), posto.height());
        if (k < 2) {
            QFont grande = dato.font();
            grande.setBold(true);
            // Relative to the label's own font: 9 points become 13.
            grande.setPointSize(grande.pointSize() + 4);
            dato.setFont(grande);
        }
    }

    const QRect tasto = PostoTastoTPS(0);
    // Start and Cancel lie on the same spot. One of them is visible at a time, and StatoPulsanti
    // swaps them.
    for (auto *b : {&IniTarTPS, &AnnullaTPS}) {
        b->setParent(&P_TPS);
        b->Move(tasto.x(), tasto.y(), tasto.width(), tasto.height());
    }
    AnnullaTPS.setEnabled(false);
    AnnullaTPS.setVisible(false);
    CreoGrafico();

    // The leave buttons all go through Uscita; guidati_ is kept because Uscita asks it for the
    // step to pass to uscita_.
    guidati_ = CreoTastiUscita(*this, Esci, EsciTar, AvantiTar, IndietroTar, [this] { return Uscita(); });

    InAutomatico.setInterval(AttesaAutomatico);
    // Stays off until FineScrittura arms it.
    InAutomatico.setEnabled(false);
}

// Over the frame's chart: the readings drawn in yellow, the limit and threshold lines of the
// calibration and the warning label, hidden.
void T_TPS::CreoGrafico()
{
    GraficoTPS.setForeColor(platform::colour::Yellow);
    MinimoTPS.setBorderColor(ColoreMinimo);
    MassimoTPS.setBorderColor(ColoreMassimo);
    for (platform::LineShape *l : {&MinimoTPS, &MassimoTPS})
        l->setVisible(false);
    // Thresholds 0 and 1 belong to the minimum, 2 and 3 to the maximum; LineeMinimo and
    // LineeMassimo place them once there is a value.
    for (int k = 0; k < 4; ++k)
        SogliaTPS.Load(k, &GraficoTPS).setVisible(false);
    Informo.setParent(&GraficoTPS);
    Informo.setVisible(false);
}

void T_TPS::ImpostoGestori()
{
    AbilSensTPS.connect(&platform::OptionButton::Click, [this](int i) { OpzioneSensore(i); });
    AbilDiagnosi.Click = [this] { ClicDiagnosi(); };
    Esci.Click = [this] { Uscita(); };
    // A refused working file: no calibration run, its result would have nowhere to go.
    IniTarTPS.Click = [this] {
        if (!rifiuto_.Rifiutato())
            AvvioTaraturaTPS(*this);
    };
    AnnullaTPS.Click = [this] { AnnulloTaraturaTPS(*this); };
    // The guided start fires once.
    InAutomatico.Tick = [this] {
        InAutomatico.setEnabled(false);
        if (!rifiuto_.Rifiutato())
            AvvioTaraturaTPS(*this);
    };

    // With the preview on, the form sees the keys before the focused control does, which the Esc
    // handling below depends on.
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        // Esc while the learning runs, the leave buttons held, is its Cancel.
        if (tasto == platform::key::Escape && maiuscole == 0 && AnnullaTPS.Enabled() && !AnnullaTPS.isHidden()) {
            // Esc is used up here: returning before GestiscoTastiUscita keeps the same key press
            // from also leaving the screen.
            tasto = 0;
            PremoDaTastiera(AnnullaTPS);
            return;
        }
        GestiscoTastiUscita(tasto, maiuscole, Esci, EsciTar, AvantiTar, IndietroTar);
    };
}

void T_TPS::ImpostoTesti()
{
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    // Only the guided caption carries a step to be filled in, so only CAPTION.1 goes through
    // SostituiscoPasso.
    setCaption(guidata ? shell::SostituiscoPasso(Testo("CAPTION.1")) : Testo("CAPTION.0"));
    ImpostoIndicazioniTaratura(Indicazioni, StatiMacchina);

    BoxTPS.setCaption(Testo("BOXTPS.CAPTION"));
    AbilDiagnosi.setCaption(Testo("ABILDIAGNOSI.CAPTION"));
    for (int i : AbilSensTPS.indexes())
        AbilSensTPS(i).setCaption(Testo(i == 0 ? "ABILSENSTPS.0" : "ABILSENSTPS.1"));
    IniTarTPS.setCaption(Testo("INITARTPS"));
    static constexpr const char *lab[] = {"LABTARTPS.0", "LABTARTPS.1", "LABTARTPS.2", "LABTARTPS.3"};
    for (int k = 0; k < 4; ++k)
        LabTarTPS(k).setCaption(Testo(lab[k]));
    NomeTPS.setCaption(Testo("NOMETPS"));
    const auto tasto = [](const char *chiave) { return shell::LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave)); };
    Esci.setCaption(tasto("ESCI"));
    AnnullaTPS.setCaption(tasto("ANNULLA"));
    // The electrical minimum and maximum are kept up to date in every edition, shown in KPW.
    const bool kpw = shell::edizione().EdizioneKPW;
    for (int k = 2; k < 4; ++k) {
        for (Label *l : {&LabTarTPS(k), &DatiTarTPS(k)}) {
            l->setEnabled(kpw);
            l->setVisible(kpw);
        }
    }
}

// The order of the steps matters: the cyclic requests are in place and the file's values are on
// show before AvvioCoda starts the traffic, and a refusal is told last, when the screen is already
// laid out.
void T_TPS::Apertura()
{
    auto &sh = shell::stato();
    // RinunciaNegativa acts only while this holds the screen's code.
    sh.VideataAttiva = CodiceT_TPS;
    // The diagnosis option follows the table built at link-up.
    avvisoDatabase_.Segnalo();
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    for (QWidget *w : std::initializer_list<QWidget *>{this, &BoxTPS, &P_TPS, &AbilSensTPS(0), &AbilSensTPS(1)})
        ColoroSfondo(*w, sfondo);
    for (platform::PictureBox *striscia : {&BoxScalaXTPS, &BoxScalaYTPS}) {
        striscia->setBackColor(shell::edizione().ColoreSfondo);
        striscia->setFont(charts::FontAssi());
        striscia->Cls();
    }
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();

    // The chart ranges: the throttle reading 0..1024, the sample axis 0..300.
    ImpostoScaleGraficoTPS();
    ecu::statoLive().InizioFinestra = 0;
    sh.ModificheVideata = false;

    // The live record carries the throttle reading, then the engine speed.
    ecu::stato().CanaliSelezionati = ecu::SelezioneTPS();
    ecu::stato().DatiTempoReale[0].Stato[0] = 0;
    // The empty chart is its blank background.
    GraficoTPS.Scale(0, ScalaConteggiTPS, CampioniGraficoTPS, 0);
    charts::PreparoSfondoGrafico(GraficoTPS, Cancella);
    const auto &campioni = ecu::statoLive().CatalogoCanali[ecu::Canale::CAMPIONI];
    graficoLetture_.ImpostoAsseTempo({&BoxScalaXTPS, &ScalaXTPS, campioni.Tacche, campioni.Tick, QStringLiteral("#0")});
    RidisegnoGrafico();

    auto &s = kline::stato();
    // All slots are emptied first, so no request set by another screen goes on being repeated
    // beside the ones set here.
    s.MessaggiCiclici.fill({});
    s.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(ecu::LidDatiTPS));
    s.MessaggiCiclici[1] = kline::CreoTrama(kline::RichiestaLettura(0xA7));
    s.PosCiclico = 0;
    s.IntervalloCiclico = IntervalloTPS;
    s.TimeOutCiclico = TimeOutLettura;
    // A sequence still running is stopped before this screen prepares its own read.
    s.SequenzaMessaggi.Fermo();

    PreparoLetturaCoda(ecu::LidTPS, ecu::CodiceLetturaTPS);

    // The outcome must be known before the options are shown, because OpzioneSensore tests it
    // before it writes.
    rifiuto_.Prendo(PrendoDatiFileTPS(FileParametriLavoro()));
    VisualizzoTaraturaTPS(*this);
    AbilitoTastiUscita(Esci, EsciTar, IndietroTar, AvantiTar);
    Disposizione();
    AvvioCoda();
    rifiuto_.Dico();
}

// The time axis in seconds from the window's start, the blank chart in its scale and the
// value axis in converter counts.
void T_TPS::RidisegnoGrafico()
{
    const auto &tps = ecu::statoLive().CatalogoCanali[ecu::Canale::TPS];
    const double inizio = ecu::statoLive().InizioFinestra;
    // From milliseconds to seconds per sample. At 250 ms the period is 0.25: a window starting at
    // sample 0 runs from 0 to 75 s, and one starting at sample 300 from 75 to 150 s.
    const double periodo = ecu::TempoAcqDati() / 1000.0;
    graficoLetture_.DisegnoAsseTempo(inizio * periodo, (inizio + CampioniGraficoTPS) * periodo);
    charts::ImpostoScalaGrafico(GraficoTPS, 0, ScalaConteggiTPS, 0, CampioniGraficoTPS, 1, Cancella);
    charts::DisegnoAsseVerticale(BoxScalaYTPS, ScalaYTPS, 0, ScalaConteggiTPS, ScalaYTPS.BorderColor(), 1, tps.Tacche,
                                 tps.Tick, tps.Formato);
}

void T_TPS::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    // Centred, but never left of 0: on a form narrower than the box the half difference is
    // negative, and the box keeps its left edge in view.
    BoxTPS.Move(std::max(0, (w - LarghezzaBoxTPS) / 2), 900);
    DisponoTastiUscita(Esci, EsciTar, IndietroTar, AvantiTar, w, h);
}

// ---- sensor option and diagnosis box -----------------------------------------------------

void T_TPS::OpzioneSensore(int indice)
{
    // Only an option that is now set goes on; one that is off changes nothing.
    platform::OptionButton &opzione = AbilSensTPS(indice);
    if (!opzione.Value())
        return;
    auto &sensore = ecu::parametri().AbilSensoriTPS;
    // The parameter is kept as a double, so it is rounded rather than truncated before its bits
    // are used: 6.9999 counts as 7.
    const qint64 byte = std::llround(sensore.Valore);
    const bool montato = indice == 1;
    MostroPannello(montato);
    // Only bit 0 says whether the sensor is fitted, and the other bits are kept: 6 becomes 7 with
    // option 1, and 7 goes back to 6 with option 0.
    sensore.Valore = double(montato ? byte | 1 : byte & ~qint64(1));
    // The diagnosis is offered when the ECU's software reaches the code's minimum version and
    // the ECU declares diagnostics.
    const bool offerta = montato && diagnostics::CodiceSupportato(CodiceP1120)
                         && kline::stato().IdentificazioneECU.FlagIdentita;
    const bool prevista = P1120().Previsto;
    // Disabled while its value is set from code: ClicDiagnosi returns at once on a disabled box,
    // so this is not taken for the installer's choice.
    AbilDiagnosi.setEnabled(false);
    AbilDiagnosi.setValue(ecu::diagnosiImpianto().DiagnosiTPS ? 1 : 0);
    // Editing needs the KPW edition as well, while showing does not: in other editions the box can
    // be seen but not changed.
    AbilDiagnosi.setEnabled(prevista && shell::edizione().EdizioneKPW && offerta);
    AbilDiagnosi.setVisible(prevista && offerta);
    // Set from code the option is disabled meanwhile: only the installer's choice is written.
    if (opzione.Enabled() && !rifiuto_.Rifiutato()) {
        try {
            // Sent under the code that FineScrittura waits for, so in the guided installation this
            // write is what leads to the automatic start.
            MandoTaraturaTPS(0, 0, false, ecu::CodiceSensoreTPS);
        } catch (const ecu::ErroreValore &) {
            shell::VisualizzoMessaggio(Testo("SEGNALAZIONE.1"), shell::Tasti::OK, TestoSegnalazioni("TITOLO_1"), 0);
        }
    }
}

// Takes the installer's choice into the plant's diagnosis settings, first undoing a switch-off the
// code does not allow. The undo runs with the box disabled, so a click raised by setValue ends at
// the first test.
void T_TPS::ClicDiagnosi()
{
    if (!AbilDiagnosi.Enabled())
        return;
    if (AbilDiagnosi.Value() == 0 && !P1120().Modificabile) {
        // A code the installer may not switch off goes back to its default.
        AbilDiagnosi.setEnabled(false);
        AbilDiagnosi.setValue(P1120().AbilitatoDefault ? 1 : 0);
        AbilDiagnosi.setEnabled(shell::edizione().EdizioneKPW);
        AbilDiagnosi.setFocus();
    }
    // Read after the possible reset, so the stored value is the one on show: for a locked code
    // whose default is on, an attempt to switch it off still stores 1.
    ecu::diagnosiImpianto().DiagnosiTPS = AbilDiagnosi.Value() == 1 ? 1 : 0;
}

// Marks the sensor as fitted without touching the options or the diagnosis box: it shows the
// panel, sets bit 0 (4 becomes 5, 5 stays 5) and writes, unless the option is disabled or the
// working file was refused.
void T_TPS::EnableTaratura()
{
    MostroPannello(true);
    auto &sensore = ecu::parametri().AbilSensoriTPS;
    sensore.Valore = double(std::llround(sensore.Valore) | 1);
    if (AbilSensTPS(1).Enabled() && !rifiuto_.Rifiutato()) {
        try {
            MandoTaraturaTPS(0, 0, false, ecu::CodiceSensoreTPS);
        } catch (const ecu::ErroreValore &) {
            shell::VisualizzoMessaggio(Testo("SEGNALAZIONE.1"), shell::Tasti::OK, TestoSegnalazioni("TITOLO_1"), 0);
        }
    }
}

// ---- live data ---------------------------------------------------------------------------

void T_TPS::DatiTPS(const ecu::Risposta &risposta)
{
    auto &campione = ecu::stato().DatiTempoReale[0];
    // Decoding comes first because it fills the shared sample, from which the engine speed caption
    // is then read.
    const ecu::LetturaTPS lettura = ecu::DecodificoDatiTPS(risposta, ecu::stato().CanaliSelezionati, campione);
    DatiTarTPS(1).setCaption(lettura.conteggi ? ecu::AperturaTPS(*lettura.conteggi) : ecu::TestoMancante());
    // A negative slot means the answer has no engine speed; it is tested before it serves as an
    // index.
    DatiTarTPS(0).setCaption(lettura.slotGiri >= 0 ? campione.Dato[std::size_t(lettura.slotGiri)]
                                                   : ecu::TestoMancante());
    // Comes last, so a learning step finds the new answer already decoded and shown.
    if (ecu::stato().StatoTaratura == ecu::Taratura::TPS)
        PassoTaraturaTPS(*this);
}

// ---- leaving -----------------------------------------------------------------------------

bool T_TPS::ControlloDati()
{
    // AzzeroSensore can leave both options off, and then the guided step cannot be left until one
    // is chosen.
    if (AbilSensTPS(0).Value() || AbilSensTPS(1).Value())
        return true;
    platform::beep();
    return false;
}

// There are three ways out: a refused file closes the screen with nothing saved, the guided
// installation saves and writes without asking, and otherwise uscita_ asks. A guided step with no
// option chosen returns false and stays open.
bool T_TPS::Uscita()
{
    // Stopped before anything else, so that a pending tick cannot start a learning while the
    // screen is being left.
    InAutomatico.setEnabled(false);
    if (rifiuto_.Rifiutato()) {
        // Nothing of the working file was read: nothing goes back, to it or to the ECU.
        RifiutoFileLavoro::FineGuidata();
        TornoAlMenuPrincipale();
        return true;
    }
    if (shell::stato().ProceduraGuidataAttiva) {
        if (!ControlloDati())
            return false;
        uscita_.SalvoEScrivo();
        return true;
    }
    return uscita_.Chiedo(guidati_->PassoVideata());
}

// ---- link steps --------------------------------------------------------------------------

void T_TPS::TimeOutRichiesta(int codice)
{
    // Both ends of the range belong to this screen; a timeout with a code outside it is left
    // alone.
    if (codice < ecu::PrimoCodiceTPS || codice > ecu::UltimoCodiceTPS)
        return;
    setEnabled(true);
    // Stops the sequence, so the steps after the unanswered request are not sent.
    codaMessaggi().Fermo();
    // Esci is for use outside the guided installation, which has its own buttons.
    Esci.setEnabled(!shell::stato().ProceduraGuidataAttiva);
    for (int i : AbilSensTPS.indexes())
        AbilSensTPS(i).setEnabled(true);
}

// Goes by the active screen, since the code is ignored, and unlike TimeOutRichiesta it does not
// stop the queue.
void T_TPS::RinunciaNegativa(int)
{
    // A refused write leaves the screen usable: the leaving's outcome says what follows.
    if (shell::stato().VideataAttiva != CodiceT_TPS)
        return;
    setEnabled(true);
    Esci.setEnabled(!shell::stato().ProceduraGuidataAttiva);
    for (int i : AbilSensTPS.indexes())
        AbilSensTPS(i).setEnabled(true);
}

// ---- VistaTaraturaTPS and answer hooks ---------------------------------------------------

void T_TPS::MostroMinMax(const QString &minimo, const QString &massimo)
{
    DatiTarTPS(2).setCaption(minimo);
    DatiTarTPS(3).setCaption(massimo);
}

// Set quietly because an ordinary click would run OpzioneSensore, which changes the parameter and
// writes it to the ECU.
void T_TPS::SelezionoSensore(int indice)
{
    platform::setQuietly(AbilSensTPS(indice), [&] { AbilSensTPS(indice).setValue(true); });
}

void T_TPS::AzzeroSensore()
{
    // Options of one container exclude each other: none can be cleared alone.
    for (int i : AbilSensTPS.indexes()) {
        platform::OptionButton &o = AbilSensTPS(i);
        platform::setQuietly(o, [&] {
            o.setAutoExclusive(false);
            o.setValue(false);
            // Put back at once, or both options could later be set together.
            o.setAutoExclusive(true);
        });
    }
}

void T_TPS::MostroPannello(bool visibile)
{
    P_TPS.setEnabled(visibile);
    P_TPS.setVisible(visibile);
}

void T_TPS::VisualizzoDati()
{
    // The set as the ECU holds it.
    scritture_.Letto();
    VisualizzoTaraturaTPS(*this);
}

// The form is enabled first, since Qt gives no focus to a control inside a disabled one.
void T_TPS::Abilito()
{
    setEnabled(true);
    FuocoSullaScelta(*this, AbilSensTPS);
}

// ChiudoVideata comes last: nothing of the screen is touched after it.
void T_TPS::Chiudo(bool guidata)
{
    uscita_.Chiusa();
    setEnabled(true);
    shell::ChiudoVideata(*this, guidata);
}

void T_TPS::TornoAlMenuPrincipale()
{
    shell::ChiudoVideata(*this, false);
}

// Reacts only to the sensor option's write. The write made on leaving concerns the same record but
// has another code; without the test on it, leaving would arm a new learning.
void T_TPS::FineScrittura(int lid, int codice)
{
    if (lid != ecu::LidTPS || codice != ecu::CodiceSensoreTPS)
        return;
    // The sensor's write confirmed in the guided installation: the self-learning starts by
    // itself once the timer fires.
    if (shell::stato().ProceduraGuidataAttiva && (std::llround(ecu::parametri().AbilSensoriTPS.Valore) & 1)) {
        // The tick switches the timer off again, and Uscita or FermoAvvioAutomatico can cancel it
        // before then.
        InAutomatico.setEnabled(true);
        MostroPannello(true);
    }
}

// ---- VistaApprendimentoTPS ---------------------------------------------------------------

void T_TPS::MostroMessaggio(const QString &testo)
{
    Msg_TPS.setCaption(testo);
}

// An empty text hides the label, so the caller needs no separate call to remove a warning.
void T_TPS::MostroAvviso(const QString &testo)
{
    Informo.setCaption(testo);
    Informo.setVisible(!testo.isEmpty());
}

// While learning, Cancel takes the place of Start, and the leave buttons and sensor options are
// held. Afterwards either Esci or the three guided buttons come back, depending on the
// installation. The key handler relies on this, as it treats Esc as Cancel only while AnnullaTPS
// is enabled and shown.
void T_TPS::StatoPulsanti(bool inApprendimento)
{
    IniTarTPS.setEnabled(!inApprendimento);
    IniTarTPS.setVisible(!inApprendimento);
    AnnullaTPS.setEnabled(inApprendimento);
    AnnullaTPS.setVisible(inApprendimento);
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    Esci.setEnabled(!inApprendimento && !guidata);
    for (auto *b : {&EsciTar, &AvantiTar, &IndietroTar})
        b->setEnabled(!inApprendimento && guidata);
    for (int i : AbilSensTPS.indexes())
        AbilSensTPS(i).setEnabled(!inApprendimento);
    // The button that had the focus may be gone: the keys go on to the one that leads on.
    if (inApprendimento)
        AnnullaTPS.setFocus();
    else
        (guidata ? AvantiTar : Esci).setFocus();
}

// Drops a start that FineScrittura has armed but whose tick has not come yet.
void T_TPS::FermoAvvioAutomatico()
{
    InAutomatico.setEnabled(false);
}

// The index is that of DatiTarTPS: 2 and 3 are the electrical minimum and maximum, while a text
// put in 0 or 1 lasts until the next live answer overwrites it.
void T_TPS::MostroDatoTaratura(int indice, const QString &testo)
{
    DatiTarTPS(indice).setCaption(testo);
}

// All three lines are hidden first, so a call without a value removes them. The thresholds are
// offsets added to the minimum and move with it.
void T_TPS::LineeMinimo(std::optional<double> minimo)
{
    for (platform::LineShape *l : {&MinimoTPS, &SogliaTPS(0), &SogliaTPS(1)})
        l->setVisible(false);
    if (!minimo)
        return;
    charts::PosizionoLineaOrizzontale(GraficoTPS, MinimoTPS, *minimo, ColoreMinimo);
    charts::PosizionoLineaOrizzontale(GraficoTPS, SogliaTPS(0), *minimo + SogliaRilascioTPS, Grigio);
    charts::PosizionoLineaOrizzontale(GraficoTPS, SogliaTPS(1), *minimo + SogliaPressioneTPS, platform::colour::Yellow);
}

// The two grey lines lie at the same distance on either side of the maximum: with a band of 10
// counts, a maximum of 900 puts them at 890 and 910.
void T_TPS::LineeMassimo(std::optional<double> massimo)
{
    for (platform::LineShape *l : {&MassimoTPS, &SogliaTPS(2), &SogliaTPS(3)})
        l->setVisible(false);
    if (!massimo)
        return;
    charts::PosizionoLineaOrizzontale(GraficoTPS, MassimoTPS, *massimo, ColoreMassimo);
    charts::PosizionoLineaOrizzontale(GraficoTPS, SogliaTPS(2), *massimo - BandaPicchiTPS, Grigio);
    charts::PosizionoLineaOrizzontale(GraficoTPS, SogliaTPS(3), *massimo + BandaPicchiTPS, Grigio);
}

// The reference is to a member, so it must not be kept after the screen is gone.
ecu::VistaGraficoVideata &T_TPS::GraficoLetture()
{
    return graficoLetture_;
}

// For callers that have no screen at hand: it finds the open one and passes it to the overload
// that does the step.
void PassoTaraturaTPS()
{
    if (T_TPS *t = T_TPSAperto())
        PassoTaraturaTPS(*t);
}

// ---- registration --------------------------------------------------------------------------

void RegistroT_TPS()
{
    // The same code range is tested again in TimeOutRichiesta, so the two must stay in step.
    RegistroVideataAperta<T_TPS>(QStringLiteral("T_TPS"), CodiceT_TPS, ecu::PrimoCodiceTPS, ecu::UltimoCodiceTPS);
    // The handler looks the screen up at every answer instead of capturing it, so it never holds a
    // pointer to a closed screen.
    ecu::BracciDatiTempoReale().Registro(ecu::LidDatiTPS, {CodiceT_TPS}, [](const ecu::Risposta &r) {
        if (T_TPS *t = T_TPSAperto())
            t->DatiTPS(r);
    });
}

} // namespace screens
