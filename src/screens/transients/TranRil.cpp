/*
 * Runs the screen on which transient, release, cold-start, return and open-loop values of the ECU
 * are edited while live readings are shown beside them. The constructor ties the tab editors, the
 * write tracker and the exit procedure to this form, then Apertura sets up the reads, loads the
 * working file and starts the cyclic live requests. Edits go out through MandoModifica; writes
 * that were taken are carried into the working file by RiportoInFileLavoro, and items not taken
 * are coloured by SegnoNonPresi. The records live in ecu::parametri(), shared by the editors, the
 * tracker and the live-data code. The edition and the sensor and return settings decide which
 * groups are checked, sent and shown, and a refused working file blocks the screen's own writes.
 */
#include "screens/transients/TranRil.h"

#include "charts/Disegno.h"
#include "ecu/ErroreValore.h"
#include "ecu/FileLavoro.h"
#include "ecu/Parametri.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "ecu/live/PassoGraficoVideata.h"
#include "ecu/live/TestiLive.h"
#include "ecu/transients/FileTransitori.h"
#include "ecu/transients/SetTransitori.h"
#include "kline/Avvisi.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "screens/CodaScritture.h"
#include "screens/Disposizione.h"
#include "screens/FiltroCaselle.h"
#include "screens/LettureVideata.h"
#include "screens/transients/PuntoRipristino.h"
#include "screens/transients/Transitori.h"
#include "screens/transients/VisualizzoTranRil.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace screens {

namespace {

namespace C = ecu::CodiceTranRil;
using platform::Label;

// Pace of the repeated live requests. IntervalloLetture is a different setting: Apertura hands it
// to the link as its sending interval.
constexpr int IntervalloTranRil = 250;
constexpr int TimeOutLettura = 2000;
constexpr int IntervalloLetture = 100;
// Registered together with C::Lettura; the edit and exit codes, 301 and 302, lie below it.
constexpr int UltimoCodiceTranRil = 309;
// Number of lamps created, and the bound of the loop that updates them: mask bits beyond the
// eighth are not looked at.
constexpr int NumeroCilindri = 8;
// The strip chart: 300 samples across, lambda 1 from 0 to 1000 mV at opening.
constexpr double MassimoLambdaIniziale = 1000;
// Full height of the open-loop chart's dots: the 0-1 V probe's 1200 mV, the 0-5 V's 5200.
constexpr double FondoScala1V = 1200;
constexpr double FondoScala5V = 5200;

// Geometry (twips).
constexpr int LarghezzaDato = 1000;
constexpr int LarghezzaGrafico = 3600;
constexpr int AltezzaGrafico = 1500;

// Rounds to the nearest integer instead of cutting, so a setting held as 15.9999 gives 16 before
// its bits are tested.
int Intero(double v)
{
    return int(std::llround(v));
}

// A reading without a value becomes the missing-data text, so it cannot be mistaken for a real 0.
QString Testo(const std::optional<double> &v, const char *formato = "#0")
{
    return v ? ecu::FormattoNumero(*v, QString::fromLatin1(formato)) : ecu::TestoMancante();
}

// Exactly 1 means in use; a different value counts as not in use. The answer governs the return
// groups in the queues, the check of the return data, the arrows and the lambda dots.
bool RitornoInUso()
{
    return ecu::parametri().SegnaleGiriTranRil.Valore == 1.0;
}

// Tests bit 4 of the sensor word, worth 16. A word of 17 (0x11) has this bit and bit 0, the one
// SensoreTPS reads, so both functions answer true.
bool LambdaMontata()
{
    return Intero(ecu::parametri().AbilSensoriTranRil.Valore) & 0x10;
}

} // namespace

// Null while the screen is not open; the live-data handlers registered at the end test for it.
TranRil *TranRilAperto()
{
    return AperturaVideata<TranRil>::Aperta();
}

namespace {

// A write the ECU took: where the exit does not cover its set, the working file follows it,
// and says so when it cannot.
void RiportoInFileLavoro(const QByteArray &scrittura)
{
    shell::StatoShell &s = shell::stato();
    if (s.ModoOffline)
        return;
    // Cleared before the attempt, so that a reason given below belongs to this write and not to an
    // earlier one.
    shell::AzzeroErroreFile();
    const QString file = FileParametriLavoro();
    bool cambiato = false;
    if (!ecu::RiportoScritturaTransitori(file, scrittura, cambiato)) {
        // The first two bytes of the write are enough to name its set, whatever values follow
        // them.
        kline::AvvisoInterruzione(kline::TestoInterruzione(
            "FILENONAGGIORNATO", {kline::NomeInsieme(scrittura.left(2)), shell::MotivoUltimoNonScritto(file)}));
        return;
    }
    // An unchanged file leaves the flag as it is. A changed one sets it, except during the guided
    // procedure, where the assignment makes it false even if it was true.
    if (cambiato)
        s.ParametriModificati = !s.ProceduraGuidataAttiva;
}

void AvvisoFuoriCampo()
{
    shell::VisualizzoMessaggio(shell::LeggoTesto(QStringLiteral("TranRil"), QStringLiteral("SEGNALAZIONE.1")),
                               shell::Tasti::OK,
                               shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 0);
}

// A write of the screen's own edits; a value that does not fit its field sends nothing and
// says so. A refused working file sends none.
void MandoModifica(const RifiutoFileLavoro &rifiuto, void (*mando)(int, int, int, int))
{
    // The screen closing sends nothing: the focus its unloading takes from a box is no edit.
    if (rifiuto.Rifiutato() || shell::stato().VideataAttiva != CodiceTranRil)
        return;
    // The sender throws ErroreValore when a value does not fit, and the exception must not leave
    // the event handler this runs in. Position 0 with start flag 1 makes the single group a
    // complete queue that goes out at once.
    try {
        mando(C::Modifica, 0, 0, 1);
    } catch (const ecu::ErroreValore &) {
        AvvisoFuoriCampo();
    }
}

using Mittente = void (*)(int codice, int copia, int posizione, int avvio);

// The groups queued in their order, each from the slot after the one before (the transient
// and release group takes four), the last one starting the queue.
void MandoInCoda(int codice, int copia, std::initializer_list<Mittente> gruppi)
{
    int posizione = 0;
    int resta = int(gruppi.size());
    // For transients and releases, cold start, return, the positions are 0, 4 and 5 and the start
    // flags 0, 0 and 1. A sender that fills more than one slot needs its own step in this loop, or
    // the next group would land on its slots.
    for (Mittente mando : gruppi) {
        mando(codice, copia, posizione, --resta == 0 ? 1 : 0);
        posizione += mando == &MandoTransitoriRilasci ? 4 : 1;
    }
}

// Bit 0 of the sensor word. MandoUscita leaves the transient and release group out when it is
// clear.
bool SensoreTPS()
{
    return Intero(ecu::parametri().AbilSensoriTranRil.Valore) & 1;
}

// The saved values (copy 1) written back at the exit with code 302, by family and case.
void MandoUscita(int copia)
{
    // In the V93M edition the return data goes back whatever the return switch says, while
    // MandoRipristino includes it only with the return in use. In the other editions the throttle
    // sensor and the return switch each add their own group, and the cold start is in every queue.
    const int u = C::Uscita;
    if (shell::edizione().EdizioneV93M)
        MandoInCoda(u, copia, {&MandoParametriTR, &MandoDatiFreddo, &MandoDatiRitorno, &MandoParametriOL});
    else if (SensoreTPS() && RitornoInUso())
        MandoInCoda(u, copia, {&MandoTransitoriRilasci, &MandoDatiFreddo, &MandoDatiRitorno});
    else if (SensoreTPS())
        MandoInCoda(u, copia, {&MandoDatiFreddo, &MandoTransitoriRilasci});
    else if (RitornoInUso())
        MandoInCoda(u, copia, {&MandoDatiFreddo, &MandoDatiRitorno});
    else
        MandoInCoda(u, copia, {&MandoDatiFreddo});
}

// The restored values written with code 301, by family and case: the transient groups in the
// classic family whatever the throttle sensor, the cold start always.
void MandoRipristino()
{
    if (shell::stato().VideataAttiva != CodiceTranRil)
        return;
    const int m = C::Modifica;
    try {
        if (shell::edizione().EdizioneV93M && RitornoInUso())
            MandoInCoda(m, 0, {&MandoDatiFreddo, &MandoDatiRitorno, &MandoParametriTR, &MandoParametriOL});
        else if (shell::edizione().EdizioneV93M)
            MandoInCoda(m, 0, {&MandoDatiFreddo, &MandoParametriTR, &MandoParametriOL});
        else if (RitornoInUso())
            MandoInCoda(m, 0, {&MandoTransitoriRilasci, &MandoDatiFreddo, &MandoDatiRitorno});
        else
            MandoInCoda(m, 0, {&MandoDatiFreddo, &MandoTransitoriRilasci});
    } catch (const ecu::ErroreValore &) {
        // Groups ahead of the failing one are already queued but not started, because only the
        // last sender starts the queue. Emptying it keeps half a restore from being sent later.
        codaMessaggi().Svuoto();
        AvvisoFuoriCampo();
    }
}

} // namespace

// The members get callbacks into this form, and Insiemi() runs while they are still being
// initialised, before CreoControlli. It may therefore take references to controls but must leave
// reading them to its callbacks. In the body the order matters too: controls first, then the
// handlers attached to them, then the tracker's callbacks, and Apertura last because it sets the
// reads going.
TranRil::TranRil(QWidget *parent)
    : platform::Form(parent), TelaioTranRil(*this, QStringLiteral("TranRil"), true),
      editori_(*this, *this,
               {[this] { MandoModifica(fileRifiutato_, &MandoTransitoriRilasci); },
                [this] { MandoModifica(fileRifiutato_, &MandoParametriTR); },
                [] { return kline::stato().Collegato; }, [this] { return tastiera_.Ripristino(); }}),
      freddoRitorno_(*this, {[this] { MandoModifica(fileRifiutato_, &MandoDatiFreddo); },
                             [this] { MandoModifica(fileRifiutato_, &MandoDatiRitorno); }}),
      anelloAperto_(*this, *this,
                    {[this] { MandoModifica(fileRifiutato_, &MandoParametriOL); }, [this] { return tastiera_.Ripristino(); }}),
      scritture_(*this, CodiceTranRil, Insiemi()),
      uscita_(*this, [this] {
          // This lambda is called on the spot to fill the member, while the callbacks stored in
          // the set run later and so see the values of that moment. The set keeps the address of
          // scritture_, which belongs to the same object.
          UscitaTaratura::Set set{QStringLiteral("TranRil"), &ecu::ControlloCambiamentiTranRil,
                                  [] { return ecu::SalvoTaratureTranRil(FileParametriLavoro()); }, &MandoUscita};
          set.siSalvaSoltanto = true;
          set.diceTrovatiSenzaConferma = true;
          set.Controllo = [this] { return ControlloDati(); };
          set.scritture = &scritture_;
          return set;
      }())
{
    setObjectName(QStringLiteral("TranRil"));
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    scritture_.Aggiorno = [this] { SegnoNonPresi(); };
    scritture_.Presa = [](const QByteArray &scrittura) { RiportoInFileLavoro(scrittura); };
    Apertura();
}

TranRil::~TranRil() = default;

// Creates the controls this screen adds to the common frame. Apart from SegnaLambda, those moved
// to 0,0 only get their size here; Disposizione gives them their place.
void TranRil::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    Esci.setParent(this);
    Esci.Move(0, 0, 1815, 400);
    Grafico.Move(0, 0, LarghezzaGrafico, AltezzaGrafico);
    Grafico.setBackColor(platform::colour::White);
    Grafico.setForeColor(platform::colour::Blue);
    SegnaLambda.setAlignment(Qt::AlignCenter);
    SegnaLambda.setWordWrap(true);
    SegnaLambda.Move(0, 0, LarghezzaGrafico, AltezzaGrafico);
    LabGrafico.setParent(this);
    LabGrafico.Move(0, 0, LarghezzaGrafico, 300);
    // The injection-time row under the tabs.
    const struct { int labtr; int duePunti; int misComm; } tempi[] = {{28, 46, 9}, {29, 45, 10}};
    // Row 0 ties caption 28, colon 46 and unit 9 to DatoM(0), row 1 ties 29, 45 and 10 to
    // DatoM(1). Disposizione lists the same indices again, so the two tables must be changed
    // together.
    for (int i = 0; i < 2; ++i) {
        Labtr.Load(tempi[i].labtr, this).Move(0, 0, 2400, 300);
        DuePunti.Load(tempi[i].duePunti, this).setCaption(QStringLiteral(": "));
        DuePunti(tempi[i].duePunti).Move(0, 0, 160, 300);
        DatoM.Load(i, this).Move(0, 0, LarghezzaDato, 300);
        DatoM(i).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        MisComm.Load(tempi[i].misComm, this).Move(0, 0, 500, 300);
    }
    CreoDatiLive();
}

// The DatoA5 indices chosen here are the ones DatiTransitori writes to, so a number changed in one
// place must change in the other. A reading shown on two tabs has a label on each: 10 and 11 for
// the throttle text, 3 and 4 for the correction, 2 and 7 for the transient state, 12 and 13 for
// engine speed.
void TranRil::CreoDatiLive()
{
    // A live row: caption, value, optional unit.
    auto riga = [this](QWidget *p, Label &didascalia, int dato, Label *unita, int x, int y) {
        Label &d = DatoA5.Load(dato, p);
        d.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        RigaCasella(didascalia, d, unita, x, x + 2500, y, LarghezzaDato);
    };
    // The fourth row of a tab falls at 2100 + 3 * 340 = 3120, and the position passed for the
    // values is 5800 + 2500 = 8300.
    constexpr int x = 5800, y0 = 2100, passo = 340;
    QWidget *t0 = &Pagina(SchedaTransitori);
    riga(t0, Labtr.Load(6, t0), 10, &MisTr.Load(1, t0), x, y0);
    riga(t0, Labtr.Load(7, t0), 0, nullptr, x, y0 + passo);
    riga(t0, Labtr.Load(26, t0), 3, &MisTr.Load(2, t0), x, y0 + 2 * passo);
    riga(t0, Labtr.Load(16, t0), 2, nullptr, x, y0 + 3 * passo);
    QWidget *t1 = &Pagina(SchedaRilasci);
    riga(t1, Labtr.Load(14, t1), 11, &MisTr.Load(3, t1), x, y0);
    riga(t1, Labtr.Load(15, t1), 1, nullptr, x, y0 + passo);
    riga(t1, Labtr.Load(27, t1), 4, &MisTr.Load(4, t1), x, y0 + 2 * passo);
    riga(t1, Labtr.Load(22, t1), 7, nullptr, x, y0 + 3 * passo);
    // The state texts take the whole width.
    for (int i : {2, 7}) {
        // Has to follow the rows above, since it replaces the right alignment that riga gave these
        // two labels.
        DatoA5(i).setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        DatoA5(i).setWidth(2900);
    }

    // Tab 2: the strategy states under their frames' rows, engine speed, RPMFH, the lamps.
    const struct { platform::Frame *box; int dato; int y; } stati[] = {
        {&BoxRM, 8, 300 + 3 * passo}, {&BOXMC, 9, 300 + 2 * passo}, {&BoxSmag, 6, 300 + 7 * passo}};
    // Each label is a child of its frame, so y counts from the frame's top: 1320 for label 8, 980
    // for 9 and 2680 for 6.
    for (const auto &s : stati) {
        Label &d = DatoA5.Load(s.dato, s.box);
        d.Move(120, s.y, 5200, 300);
    }
    QWidget *t2 = &Pagina(SchedaRitorno);
    riga(t2, Labtr.Load(30, t2), 12, nullptr, 120, 3350);
    riga(t2, Labtr.Load(17, t2), 5, nullptr, 120, 3350 + passo);
    DuePunti.Load(29, t2).setCaption(QStringLiteral(": "));
    // The caption is narrowed to make room for a separate colon: it ends at 120 + 2300 = 2420,
    // where the colon starts, and the colon ends at 2600, just before the 2620 passed for the
    // value.
    Labtr(17).setWidth(2300);
    DuePunti(29).Move(2420, 3350 + passo, 180, 300);
    // The RPMFH row is the KPW edition's alone.
    if (!shell::edizione().EdizioneKPW)
        for (QWidget *w : {static_cast<QWidget *>(&Labtr(17)), static_cast<QWidget *>(&DuePunti(29)),
                           static_cast<QWidget *>(&DatoA5(5))})
            w->setVisible(false);
    Labtr.Load(19, t2).Move(120, 4200, 2400, 300);
    // All eight lamps are created because the cylinder count arrives only with the live data;
    // DatiTransitori then hides those above it. The eighth lamp starts at 2820 + 7 * 420 = 5760.
    for (int i = 0; i < NumeroCilindri; ++i) {
        Label &lampada = Cilindro.Load(i, t2);
        lampada.Move(2820 + i * 420, 4200, 300, 300);
        lampada.setFrameShape(QFrame::Box);
        Label &numero = LabCil.Load(i, t2);
        numero.setCaption(QString::number(i + 1));
        numero.setAlignment(Qt::AlignCenter);
        numero.Move(2820 + i * 420, 4520, 300, 240);
    }
    // Tab 5: engine speed and the estimated-flow correction beside the delta, one under the
    // other.
    QWidget *t5 = &Pagina(SchedaAnelloAperto);
    riga(t5, LabOL.Load(3, t5), 13, nullptr, 5600, 1250);
    // Label 14 gets the tpsfhpos reading in the V93M edition; in the others the same reading goes
    // to label 0.
    riga(t5, LabOL.Load(4, t5), 14, &MisTr.Load(6, t5), 5600, 1250 + passo);
}

// Attaches the handlers to controls that must already exist. The Esci button and the Esc key end
// in the same Click handler, so both leave through the checks in Uscita.
void TranRil::ImpostoGestori()
{
    AvanzateTra.Click = [this] { MostroAvanzate(); };
    AnnullaAltro.Click = [this] { NascondoAvanzate(); };
    CancellaGraf.Click = [this] { CancelloGraficoLambda(); };
    addExitControls({&Esci});
    Esci.Click = [this] { Uscita(); };
    // The refusal is tested here because MandoRipristino, unlike MandoModifica, is not given the
    // file's state and checks only the active screen.
    ImpostoPuntoRipristino(*this, [this] {
        if (!fileRifiutato_.Rifiutato())
            MandoRipristino();
    });
    // Esc without Shift, Ctrl or Alt acts as Esci while it is enabled.
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (tasto != platform::key::Escape || maiuscole != 0)
            return;
        // The key is taken before the Enabled test, so Esc pressed while Esci is disabled is
        // swallowed as well.
        tasto = 0;
        if (Esci.Enabled())
            Esci.Click();
    };
    // PuntoLambda picks its full scale from this option. Dots drawn before a change would stand
    // beside new ones on another scale, so the chart is emptied.
    Sonda15.connect(&platform::OptionButton::Click, [this](int) { CancelloGraficoLambda(); });
    // A click on the option already chosen raises no Click of its own: it clears too.
    Sonda15.forEach([this](int, platform::OptionButton &o) {
        // A click that does change the option can run both handlers; the second clearing then
        // finds an empty chart and does no harm.
        QObject::connect(&o, &QAbstractButton::clicked, &o, [this] { CancelloGraficoLambda(); });
    });
}

// False when Esci is disabled, in which case nothing has been started. With a refused file the
// screen closes at once and the result is true; otherwise the result is that of the exit
// procedure.
bool TranRil::Uscita()
{
    if (!Esci.Enabled())
        return false;
    if (fileRifiutato_.Rifiutato()) {
        // Nothing of the working files was read: nothing goes back, to them or to the ECU.
        RifiutoFileLavoro::FineGuidata();
        TornoAlMenuPrincipale();
        return true;
    }
    return uscita_.Chiedo(shell::stato().PassoGuidato);
}

// Stops at the first check that fails, and checks only what the configuration uses. With a sensor
// word of 0 and the return off, outside the V93M edition, the cold-start check is the only one
// made; it is also the last one in every other case.
bool TranRil::ControlloDati()
{
    const auto &p = ecu::parametri();
    if (shell::edizione().EdizioneV93M) {
        if (!editori_.ControlloDatiTransitori() || !anelloAperto_.ControlloDatiOL())
            return false;
    } else if (p.AbilSensoriTranRil.Valore != 0 && !editori_.ControlloDatiGriglie()) {
        return false;
    }
    if (RitornoInUso() && !freddoRitorno_.ControlloDatiRitorno())
        return false;
    return freddoRitorno_.ControlloDatiFreddo();
}

// Empties the chart of dots drawn by PuntoLambda. The strip chart in Grafico is a separate control
// and keeps its trace.
void TranRil::CancelloGraficoLambda()
{
    GraficoLambda.Cls();
}

void TranRil::Apertura()
{
    auto &sh = shell::stato();
    const platform::Colour sfondo = shell::edizione().ColoreSfondo;
    ColoroSfondo(*this, shell::ColoreQt(sfondo));
    ColoroTelaio(sfondo);
    // Set before the reads are prepared: MandoModifica, MandoRipristino and RinunciaNegativa do
    // nothing unless this code is the active one.
    sh.VideataAttiva = CodiceTranRil;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    setCaption(shell::LeggoTesto(Sezione(), QStringLiteral("CAPTION")));

    for (int i : Indicazioni.indexes())
        Indicazioni(i).setCaption(
            shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QStringLiteral("INDICAZIONI.") + QString::number(i)));
    shell::VisualizzoIndicazioneMotore(1, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(1, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(1, StatiMacchina(3));

    GeometriaGriglie();

    ImpostoTestiTelaio();
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
    LabGrafico.setCaption(shell::LeggoTesto(Sezione(), QStringLiteral("LABGRAFICO")));
    const bool film = shell::edizione().EdizioneV93M;
    ImpostoCartelle(film);

    // The strip chart starts empty, lambda 1 from 0 to 1000.
    codaMessaggi().Fermo();
    ecu::stato().CanaliSelezionati = ecu::SelezioneTransitori();
    PreparoGraficoLambda(grafico_, Grafico, Cancella, MassimoLambdaIniziale);

    AvvioLetture();
    // The outcome is kept in fileRifiutato_, which the edit senders, the restore and Uscita
    // consult from here on. The display that follows fills the boxes before the ECU has answered;
    // VisualizzoDati repeats it when the answers are in.
    fileRifiutato_.Prendo(PrendoDatiFileTranRil(FileParametriLavoro(), ecu::FileMappe::PercorsoLavoro()));
    VisualizzoDatiTranRil(*this);
    PrimaCartella();
    Disposizione();
    kline::ImpostoIntervalloInvio(IntervalloLetture);
    fileRifiutato_.Dico();
}

// Version 8 is not enough, 9 is; the three editions named ask for the second block at any version.
bool TranRil::PollaDatiTransitori2() const
{
    const auto &e = shell::edizione();
    return kline::stato().VersioneSoftware > 8 || e.EdizioneTKR || e.EdizioneTKRHVP || e.EdizioneV93M;
}

// Sets up the single reads of the stored sets, then the live requests that repeat. The mixture
// correction, water temperature and injection times are filled from the answer to the second live
// request, so where it is not polled those fields get no readings.
void TranRil::AvvioLetture()
{
    const int versione = kline::stato().VersioneSoftware;
    ImpostoLetture(ecu::LetturaTranRil(shell::edizione().EdizioneV93M, versione), TimeOutLettura);
    if (PollaDatiTransitori2())
        ImpostoCiclici(
            {kline::RichiestaLettura(ecu::LidDatiTransitori), kline::RichiestaLettura(ecu::LidDatiTransitori2)},
            IntervalloTranRil, TimeOutLettura);
    else
        ImpostoCiclici({kline::RichiestaLettura(ecu::LidDatiTransitori)}, IntervalloTranRil, TimeOutLettura);
}

// Runs at opening and again at each resize. The positions are worked out in sequence: the tab
// frame is centred first, and the injection row, the chart and the buttons on the left are then
// measured from it or from Esci.
void TranRil::Disposizione()
{
    // Any failure leaves the places reached.
    try {
        const int w = ScaleWidth(), h = ScaleHeight();
        DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
        // With a height of 400 the button is put 480 above the bottom edge, which leaves a margin
        // of 80.
        Esci.Move((w - Esci.Width()) / 2, h - Esci.Height() * 6 / 5);
        Esci.setVisible(true);
        Esci.setEnabled(true);
        BoxTR.setLeft((w - BoxTR.Width()) / 2);

        // The injection times under the tabs, each control a fixed distance after the one before.
        const int y = BoxTR.Top() + BoxTR.Height() + 120;
        int x = BoxTR.Left() + 200;
        const struct { QWidget *w; int distanza; } riga[] = {
            {&Labtr(28), 0}, {&DuePunti(46), 50}, {&DatoM(0), 20}, {&MisComm(9), 80},
            {&Labtr(29), 1000}, {&DuePunti(45), 50}, {&DatoM(1), 20}, {&MisComm(10), 80}};
        // x walks along the row, adding a gap and then the real width of each control. Counted
        // from the frame's left edge, the first caption starts at 200 and, being 2400 wide, puts
        // its colon at about 200 + 2400 + 50 = 2650, apart from rounding to pixels.
        for (const auto &r : riga) {
            x += r.distanza;
            r.w->move(platform::twipsToPixels(x), platform::twipsToPixels(y));
            x += platform::pixelsToTwips(r.w->width());
        }

        const int destra = BoxTR.Left() + Cartelle.Left() + Cartelle.Width();
        // The chart's right edge follows the tabs and its bottom edge that of Esci. A larger
        // AltezzaGrafico therefore makes it grow upwards, and its caption, placed from its top,
        // moves with it.
        Grafico.Move(destra - Grafico.Width(), Esci.Top() + Esci.Height() - Grafico.Height());
        LabGrafico.Move(Grafico.Left(), Grafico.Top() - LabGrafico.Height());
        const int sinistra = BoxTR.Left() + Cartelle.Left();
        Ripristina.Move(sinistra, Esci.Top());
        Ripristina.setVisible(true);
        Ripristina.setEnabled(false);
        SalvaConf.Move(sinistra, Ripristina.Top() - SalvaConf.Height() * 6 / 5);
        SalvaConf.setVisible(true);
        SalvaConf.setEnabled(true);
    } catch (const std::exception &) {
    }
}

// ---- link steps ------------------------------------------------------------------------------

void TranRil::TimeOutRichiesta(int)
{
    // A late answer to an exit write: the link sends the whole exit queue again once it is up.
    Abilito();
}

void TranRil::RipresaCollegamento()
{
    // An exit queue waiting to be repeated consists of writes, not of a new reading of the sets,
    // so the refresh flag is left alone.
    if (uscita_.DaRipetere())
        return;
    // The rebuilt link reads the sets again from the list's first entry: once they have been
    // read, only to refresh them, keeping what the installer changed and did not write yet.
    const kline::ListaRichieste &lista = kline::stato().SequenzaMessaggi;
    // Position 0 together with the read code tells a list starting from its beginning from one
    // resumed halfway, and from edit or exit writes, which carry other codes.
    if (letturaConclusa_ && lista.PosizioneLista == 0 && lista.CodiceLista[0] == C::Lettura)
        ecu::statoTransitori().Ripresa = true;
}

void TranRil::RinunciaNegativa(int)
{
    // A refused read or write leaves the screen open and usable, the edits in place and
    // marked: the installer can try again, or leave.
    if (shell::stato().VideataAttiva == CodiceTranRil)
        Abilito();
}

// ---- answer hooks ------------------------------------------------------------------------------

void TranRil::VisualizzoDati()
{
    // The first read leaves the records as the ECU holds them, before any reset of the end of
    // the list (a re-read keeps the installer's changes over it: the copies of what the ECU
    // holds follow its confirmations).
    if (!letturaConclusa_)
        scritture_.Letto();
    VisualizzoDatiTranRil(*this);
    SegnoNonPresi();
}

namespace {

using Records = std::vector<ecu::ParametroEsteso *>;

// A set of the screen: its LID, its records in item order, and how an item is marked.
struct InsiemeTranRil
{
    std::uint8_t lid;
    // Called at each use and returns pointers to the live records, not copies. A record's place in
    // the list is the item number passed to segno, so the order must agree with the marking code.
    std::function<Records()> records;
    // May be empty, as it is for the film parameters; SegnoNonPresi tests it before calling.
    std::function<void(int voce, bool segnata)> segno;
};

// Cells outside the grid are ignored. Removing a mark touches only a cell that has the mark's
// colour, so one coloured for another reason keeps its background; a cell that was marked goes
// back to white.
void SegnoCella(platform::Grid &g, int riga, int colonna, bool segnata)
{
    if (riga >= g.Rows() || colonna >= g.Cols())
        return;
    if (segnata)
        g.setCellBackColor(riga, colonna, ColoreNonPreso);
    else if (g.cellBackColor(riga, colonna) == ColoreNonPreso)
        g.setCellBackColor(riga, colonna, platform::colour::White);
}

// Puts the array first and the extra records after it, which fixes their item numbers: in the
// open-loop set DeltaOL follows the 16 grid items as item 16 and AbilStrategiaOL is item 17. The
// pointers refer to the caller's array, which must outlive the list.
template <std::size_t N>
Records Di(std::array<ecu::ParametroEsteso, N> &a, std::initializer_list<ecu::ParametroEsteso *> altri = {})
{
    Records r;
    for (auto &x : a)
        r.push_back(&x);
    r.insert(r.end(), altri.begin(), altri.end());
    return r;
}

// Builds the table that links each set's LID to its records and to the controls that show them.
// Insiemi uses it to register the sets and SegnoNonPresi to colour them, so both number the items
// alike. The cold start is missing on purpose: its values are plain numbers, not extended records,
// and both callers handle it separately.
std::vector<InsiemeTranRil> InsiemiTranRil(TranRil &t)
{
    auto &p = ecu::parametri();
    // A grid of 16 items, then the scalar thresholds with their boxes, then the enable.
    auto griglia = [&t](platform::Grid &g, int riga, std::array<ecu::ParametroEsteso, 16> &a,
                        std::initializer_list<int> indici) {
        // Copied into a vector because the storage behind an initializer_list ends with the call,
        // while the two lambdas below live on in the returned table.
        std::vector<int> caselle(indici);
        InsiemeTranRil i;
        i.records = [&a, caselle] {
            Records r = Di(a);
            for (int k : caselle)
                r.push_back(&ecu::parametri().SoglieTranRil[std::size_t(k)]);
            // Only the threshold sets carry the enable; the flow sets pass no indices and stay at
            // 16 records. The transient and release thresholds both end with this same record.
            if (!caselle.empty())
                r.push_back(&ecu::parametri().AbilTransitori);
            return r;
        };
        i.segno = [&t, &g, riga, caselle](int voce, bool segnata) {
            // With the indices 0, 1, 2, 3, 10, item 20 gives caselle[4] = 10 and marks Soglia(10).
            // Item 21 is the enable, past the end of the list, and gets no mark here.
            if (voce < 16)
                SegnoCella(g, riga, voce, segnata);
            else if (voce - 16 < int(caselle.size()))
                SegnoNonPreso(t.Soglia(caselle[std::size_t(voce - 16)]), segnata);
        };
        return i;
    };
    std::vector<InsiemeTranRil> insiemi;
    // The row number differs by kind of grid: threshold values are marked in row 1, flow values in
    // row 0.
    InsiemeTranRil b0 = griglia(t.Transit, 1, p.SoglieTransitori, {0, 1, 2, 3, 10});
    b0.lid = ecu::LidSoglieTransitori;
    InsiemeTranRil b1 = griglia(t.PortataT, 0, p.PortateTransitori, {});
    b1.lid = ecu::LidPortataTransitori;
    InsiemeTranRil b2 = griglia(t.Rilas, 1, p.SoglieRilasci, {5, 6, 7, 8});
    b2.lid = ecu::LidSoglieRilasci;
    InsiemeTranRil b3 = griglia(t.PortataR, 0, p.PortateRilasci, {});
    b3.lid = ecu::LidPortataRilasci;
    insiemi = {b0, b1, b2, b3};
    insiemi.push_back({ecu::LidRitornoBenzina, [] { return Di(ecu::parametri().DatiRitorno); },
                       [&t](int voce, bool segnata) {
                           // A return item that has no box is passed over instead of asking the
                           // control array for an index it does not hold.
                           if (t.DatoRComm.contains(voce))
                               SegnoNonPreso(t.DatoRComm(voce), segnata);
                       }});
    insiemi.push_back({ecu::LidFilmTransitori, [] { return Di(ecu::parametri().ParametriTR); }, {}});
    insiemi.push_back({ecu::LidStrategiaOL,
                       [] {
                           auto &q = ecu::parametri();
                           return Di(q.ParametriOL, {&q.DeltaOL, &q.AbilStrategiaOL});
                       },
                       [&t](int voce, bool segnata) {
                           if (voce < 16)
                               SegnoCella(t.ParamOL, 1, voce, segnata);
                           else if (voce == 16)
                               SegnoNonPreso(t.DatoOL(0), segnata);
                       }});
    return insiemi;
}

// A write request without values serves as the key of a set. Registration and lookup must both
// build it here, or the tracker would be asked about a set it does not know.
QByteArray ChiaveDi(std::uint8_t lid)
{
    return kline::RichiestaScrittura(lid);
}

} // namespace

// Describes to the write tracker each set this screen can write. The sets made of extended records
// share one adapter; the cold start needs its own functions to read the values, put them back and
// show them, compare them and name them.
std::vector<InsiemeScritto> TranRil::Insiemi()
{
    std::vector<InsiemeScritto> insiemi;
    const auto mostro = [this] { VisualizzoDatiTranRil(*this); };
    for (const InsiemeTranRil &i : InsiemiTranRil(*this)) {
        const QByteArray chiave = ChiaveDi(i.lid);
        insiemi.push_back(InsiemeDiRecord<ecu::ParametroEsteso>(chiave, kline::NomeInsieme(chiave), i.records, mostro));
    }
    // The cold start: its three values, shown in DatoFreddo(0..2).
    using Freddo = std::array<double, 3>;
    const QByteArray freddo = ChiaveDi(ecu::LidAvviamentoFreddo);
    insiemi.push_back(Insieme<Freddo>(
        freddo, kline::NomeInsieme(freddo), [] { return ecu::parametri().DatiFreddo.Valore; },
        [mostro](const Freddo &v) {
            ecu::parametri().DatiFreddo.Valore = v;
            mostro();
        },
        [](const Freddo &v) {
            // Lists the positions whose current value differs from v: current values 1, 5, 3
            // against 1, 2, 3 give the list {1}. The same position is the index of the box in
            // DatoFreddo.
            std::vector<int> diverse;
            for (std::size_t k = 0; k < v.size(); ++k)
                if (ecu::parametri().DatiFreddo.Valore[k] != v[k])
                    diverse.push_back(int(k));
            return diverse;
        },
        [this](int voce) { return DatoFreddo.contains(voce) ? LabFreddo(voce).Caption() : QString(); }));
    return insiemi;
}

// Goes through every item, not just the refused ones, so that an item taken since the last pass
// loses its colour. It runs after each display and whenever the tracker reports a change, and also
// renews the mask of groups that must not be sent again.
void TranRil::SegnoNonPresi()
{
    for (const InsiemeTranRil &i : InsiemiTranRil(*this)) {
        if (!i.segno)
            continue;
        const std::vector<int> nonPrese = scritture_.VociNonPrese(ChiaveDi(i.lid));
        const int voci = int(i.records().size());
        for (int v = 0; v < voci; ++v)
            i.segno(v, std::find(nonPrese.begin(), nonPrese.end(), v) != nonPrese.end());
    }
    const std::vector<int> freddo = scritture_.VociNonPrese(ChiaveDi(ecu::LidAvviamentoFreddo));
    DatoFreddo.forEach([&freddo](int k, platform::TextBox &box) {
        SegnoNonPreso(box, std::find(freddo.begin(), freddo.end(), k) != freddo.end());
    });
    // A group the ECU did not take waits for the installer: a re-read does not send it again.
    unsigned nonRiscrivere = 0;
    // The four transient and release sets share one group: if only LidPortataRilasci was not
    // taken, GruppoTransitori is set and the other three wait with it. The mask starts from 0 at
    // each call, so a group is released once none of its sets is outstanding.
    const struct { std::uint8_t lid; unsigned gruppo; } gruppi[] = {
        {ecu::LidSoglieTransitori, ecu::GruppoTransitori}, {ecu::LidPortataTransitori, ecu::GruppoTransitori},
        {ecu::LidSoglieRilasci, ecu::GruppoTransitori},    {ecu::LidPortataRilasci, ecu::GruppoTransitori},
        {ecu::LidRitornoBenzina, ecu::GruppoRitorno},      {ecu::LidAvviamentoFreddo, ecu::GruppoFreddo},
        {ecu::LidFilmTransitori, ecu::GruppoFilm},         {ecu::LidStrategiaOL, ecu::GruppoOL}};
    for (const auto &g : gruppi)
        if (scritture_.NonPreso(ChiaveDi(g.lid)))
            nonRiscrivere |= g.gruppo;
    ecu::statoTransitori().NonRiscrivere = nonRiscrivere;
}

// Marks the end of the first read. Until then VisualizzoDati has the tracker take the records as
// the ECU's own values; afterwards it no longer does, and RipresaCollegamento may ask for a
// refresh that keeps the edits.
void TranRil::ChiusuraLetturaTranRil()
{
    letturaConclusa_ = true;
}

// Box 10 is the last of the transient thresholds in InsiemiTranRil. It is enabled together with
// the text it receives, while DisabilitoSogliaTPS switches it off and leaves the text in place.
void TranRil::MostroSogliaTPS(const QString &testo)
{
    Soglia(10).setText(AllineatoA(testo, Soglia(10).MaxLength()));
    Soglia(10).setEnabled(true);
}

void TranRil::DisabilitoSogliaTPS()
{
    Soglia(10).setEnabled(false);
}

// An index without a box is ignored.
void TranRil::MostroDatoFreddo(int indice, const QString &testo)
{
    if (DatoFreddo.contains(indice))
        DatoFreddo(indice).setText(AllineatoA(testo, DatoFreddo(indice).MaxLength()));
}

void TranRil::AzzeroTransitori()
{
    // The qualifier is needed: inside the class the bare name finds this member, which takes no
    // argument and hides the free function.
    screens::AzzeroTransitori(*this);
}

void TranRil::AzzeroRilasci()
{
    screens::AzzeroRilasci(*this);
}

void TranRil::Abilito()
{
    tastiera_.Abilito();
}

// The exit procedure is told first and the form is enabled again before it closes. The guided flag
// is passed on as received, whereas TornoAlMenuPrincipale always closes with false.
void TranRil::Chiudo(bool guidata)
{
    uscita_.Chiusa();
    setEnabled(true);
    shell::ChiudoVideata(*this, guidata);
}

void TranRil::TornoAlMenuPrincipale()
{
    uscita_.Chiusa();
    shell::ChiudoVideata(*this, false);
}

// ---- live data ---------------------------------------------------------------------------------

void TranRil::DatiTransitori(const ecu::Risposta &risposta)
{
    const bool film = shell::edizione().EdizioneV93M;
    const int sensori = Intero(ecu::parametri().AbilSensoriTranRil.Valore);
    // Decoding depends on the mounted sensors and on the edition, so the same answer can yield
    // different fields.
    const ecu::DatiTransitori d = ecu::DecodificoDatiTransitori(risposta, sensori, film);

    // In these tests visto tells whether the field is to be shown and valore whether it has a
    // reading. A field not seen leaves its labels as they were; one seen without a value shows the
    // missing-data text.
    if (d.tps.visto) {
        DatoA5(10).setCaption(d.testoTPS);
        DatoA5(11).setCaption(d.testoTPS);
    }
    if (d.lambda1.visto) {
        Grafico.setToolTip(d.testoLambda1);
        SegnaLambda.setToolTip(d.testoLambda1);
        // Only an actual reading adds a step to the strip chart; without one just the tooltips
        // change.
        if (d.lambda1.valore)
            ecu::PassoGraficoVideata({{grafico_, ecu::Canale::Lambda1, 0, *d.lambda1.valore}});
    }
    if (d.giri.visto) {
        DatoA5(12).setCaption(d.testoGiri);
        DatoA5(13).setCaption(d.testoGiri);
        // Without a speed value the arrows stay where the last one put them.
        if (d.giri.valore && RitornoInUso())
            Frecce(*d.giri.valore);
    }
    if (d.rpmfh.visto)
        DatoA5(5).setCaption(Testo(d.rpmfh.valore));
    if (d.tpsfhpos.visto)
        DatoA5(film ? 14 : 0).setCaption(Testo(d.tpsfhpos.valore));
    if (d.tpsfhneg.visto)
        DatoA5(1).setCaption(Testo(d.tpsfhneg.valore));
    if (d.correzione.visto) {
        DatoA5(3).setCaption(Testo(d.correzione.valore));
        DatoA5(4).setCaption(Testo(d.correzione.valore));
    }
    const QString strategia = QStringLiteral("STRATEGIA");
    if (d.statoAlimentazione.visto) {
        // One status value supplies two texts, the return state at idle and the one on release,
        // each through its own key.
        const auto &s = d.statoAlimentazione.valore;
        DatoA5(8).setCaption(s ? shell::LeggoTesto(strategia, ecu::ChiaveRitornoMinimo(*s)) : ecu::TestoMancante());
        DatoA5(9).setCaption(s ? shell::LeggoTesto(strategia, ecu::ChiaveRitornoRilascio(*s)) : ecu::TestoMancante());
    }
    if (d.statoTransitorio.visto) {
        const auto &s = d.statoTransitorio.valore;
        DatoA5(2).setCaption(s ? shell::LeggoTesto(QStringLiteral("STATOTRANS"), ecu::ChiaveStatoTransitorio(*s))
                               : ecu::TestoMancante());
        DatoA5(7).setCaption(DatoA5(2).Caption());
    }
    if (d.statoDiscesa.visto) {
        const auto &s = d.statoDiscesa.valore;
        DatoA5(6).setCaption(s ? shell::LeggoTesto(strategia, ecu::ChiaveStatoDiscesa(*s)) : ecu::TestoMancante());
    }
    if (d.cilindri.valore) {
        const ecu::Cilindri &c = *d.cilindri.valore;
        for (int i = 0; i < NumeroCilindri; ++i) {
            // With 4 cylinders and mask 0101 in binary, lamps 1 to 4 are shown, 1 and 3 green, 2
            // and 4 red, and the other four are hidden together with their numbers.
            const bool presente = i + 1 <= c.numero;
            Cilindro(i).setVisible(presente);
            LabCil(i).setVisible(presente);
            if (presente)
                Cilindro(i).setBackColor((c.maschera >> i) & 1 ? platform::colour::Green : platform::colour::Red);
        }
    }
    // Both readings must come from this same answer, since a dot pairs one speed with one lambda
    // voltage.
    if (RitornoInUso() && LambdaMontata() && d.giri.valore && d.lambda1.valore)
        PuntoLambda(*d.giri.valore, *d.lambda1.valore);
}

// Moves the arrows to the engine speed's place along the breakpoints. With columns and editor box
// 500 wide, section 3 and fraction 0.4, x is 0.4 * 500 + 3 * 500 = 1700 from the grid's left edge;
// an arrow 100 wide then starts at 1650, so that its middle is on the point. The editor's width
// serves as the column step, so it has to match the columns.
void TranRil::Frecce(double giri)
{
    const bool film = shell::edizione().EdizioneV93M;
    const std::optional<ecu::SezioneGiri> sezione = ecu::CercoSezioneGiri(ecu::parametri().BreakpointGiri, giri);
    const struct { platform::Grid *griglia; platform::TextBox *editor; Label *freccia; bool mostrata; } frecce[] = {
        {&Transit, &Transitori, &FrecciaTrans, !film},
        {&Rilas, &Rilasci, &FrecciaRil, !film},
        {&ParamOL, &ParametroOL, &FrecciaOL, film}};
    for (const auto &f : frecce) {
        // With no section for this speed the arrows are hidden, as their old place would point to
        // the wrong column.
        if (!sezione) {
            f.freccia->setVisible(false);
            continue;
        }
        const double x = f.griglia->Left() + f.griglia->ColWidth(0) * sezione->frazione
                         + sezione->indice * f.editor->Width();
        f.freccia->setLeft(int(std::lround(x - f.freccia->Width() / 2.0)));
        f.freccia->setVisible(f.mostrata);
    }
}

// Adds one dot to those already drawn; they stay until CancelloGraficoLambda. The horizontal place
// follows the breakpoints over 16 columns, and a speed with no section draws nothing.
void TranRil::PuntoLambda(double giri, double lambda)
{
    const auto &b = ecu::parametri().BreakpointGiri;
    const std::optional<ecu::SezioneGiri> sezione = ecu::CercoSezioneGiri(b, giri);
    if (!sezione)
        return;
    platform::PictureBox &g = GraficoLambda;
    const double x = ecu::CalcoloPosizioneGiri(b, g.ScaleWidth(), 16, sezione->indice, giri);
    const double fondo = Sonda15(0).Value() ? FondoScala1V : FondoScala5V;
    // The voltage is turned into a share of the chart's height: 600 mV is half of it on the 1200
    // scale and about 0.115 on the 5200 one.
    g.PSet(x, -lambda * g.ScaleHeight() / fondo);
}

// There is no test of visto here: each answer rewrites all four fields, and one without a value
// shows the missing-data text.
void TranRil::DatiTransitori2(const ecu::Risposta &risposta)
{
    const ecu::DatiTransitori2 d = ecu::DecodificoDatiTransitori2(risposta);
    DatoSmagr.setText(Testo(d.smagrimento, "#0.0"));
    TempH2O.setText(Testo(d.acqua, "#0.0"));
    DatoM(0).setCaption(Testo(d.tempoBenzina, "#0.00"));
    DatoM(1).setCaption(Testo(d.tempoGas, "#0.00"));
}

// ---- registration ------------------------------------------------------------------------------

void RegistroTranRil()
{
    RegistroVideataAperta<TranRil>(QStringLiteral("TranRil"), CodiceTranRil, C::Lettura, UltimoCodiceTranRil);
    // The handler looks the screen up at each answer instead of holding a pointer, so an answer
    // that arrives after the screen has closed is dropped.
    ecu::BracciDatiTempoReale().Registro(ecu::LidDatiTransitori, {CodiceTranRil}, [](const ecu::Risposta &r) {
        if (TranRil *t = TranRilAperto())
            t->DatiTransitori(r);
    });
    ecu::BracciDatiTempoReale().Registro(ecu::LidDatiTransitori2, {CodiceTranRil}, [](const ecu::Risposta &r) {
        if (TranRil *t = TranRilAperto())
            t->DatiTransitori2(r);
    });
}

} // namespace screens
