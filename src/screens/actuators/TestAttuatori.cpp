#include "screens/actuators/TestAttuatori.h"

#include "ecu/ErroreValore.h"
#include "ecu/Richieste.h"
#include "ecu/StatoCentralina.h"
#include "ecu/changeover/SetTestAttuatori.h"
#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "kline/Parametri5Baud.h"
#include "kline/Richieste.h"
#include "kline/RisposteNegative.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Traccia.h"
#include "kline/Trama.h"
#include "platform/Clock.h"
#include "platform/forms/Pointer.h"
#include "screens/CodaScritture.h"
#include "screens/Disposizione.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QCloseEvent>
#include <QLoggingCategory>

#include <utility>

namespace screens {

namespace {

Q_LOGGING_CATEGORY(logAttuatori, "screens.actuators")

constexpr int IntervalloAzione = 150;
constexpr int IntervalloStato = 250;
constexpr int TimeOutRichiestaTest = 2000;
constexpr int TastoF5 = platform::key::F1 + 4;

// Geometry (twips).
constexpr int LarghezzaBox = 9600;
constexpr int AltezzaBoxIniettori = 1500;
constexpr int AltezzaBoxAttuatori = 4300;
constexpr int AltezzaRiga = 300;
constexpr int Spazio = 150;

ecu::StatoTestAttuatori &impostazioni()
{
    return ecu::testAttuatori();
}

QString Indicazione(const char *prefisso, int n)
{
    return shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QString::fromLatin1(prefisso) + QString::number(n));
}

// The main window takes input (no connection attempt holds it).
bool FinestraPrincipaleAbilitata()
{
    const QWidget *area = shell::AreaVideate();
    return !area || area->window()->isEnabled();
}

const QByteArray ChiaveImpostazioni = kline::RichiestaScrittura(ecu::LidTestAttuatori);

// An answer 0x70 not acted on: told in the log and in the frame trace; its request's time-out
// runs on.
void IgnoroRisposta(const QByteArray &payload, const char *perche)
{
    const QString testo = QStringLiteral("0x70 %1 not acted on: %2").arg(QLatin1String(perche), kline::RigaTraccia(payload));
    qCInfo(logAttuatori).noquote() << testo;
    kline::TraccioEvento(testo);
}

} // namespace

TestAttuatori *TestAttuatoriAperto()
{
    return AperturaVideata<TestAttuatori>::Aperta();
}

TestAttuatori::TestAttuatori(QWidget *parent)
    : platform::Form(parent),
      scritture_(*this, CodiceTestAttuatori,
                 {Insieme<std::array<int, 2>>(
                     ChiaveImpostazioni, kline::NomeInsieme(ChiaveImpostazioni),
                     [] { return std::array<int, 2>{impostazioni().MascheraIniettori, impostazioni().RitardoAttuatori}; },
                     [this](const std::array<int, 2> &v) {
                         impostazioni().MascheraIniettori = v[0];
                         impostazioni().RitardoAttuatori = v[1];
                         SetLetto(ecu::LidTestAttuatori);
                     },
                     [](const std::array<int, 2> &v) {
                         std::vector<int> diverse;
                         if (impostazioni().MascheraIniettori != v[0])
                             diverse.push_back(0);
                         if (impostazioni().RitardoAttuatori != v[1])
                             diverse.push_back(1);
                         return diverse;
                     },
                     [this](int voce) {
                         return voce == 0 ? BoxAttuatori(0).Caption() : Testo(QStringLiteral("LABINJ.8"));
                     })})
{
    setObjectName(QStringLiteral("TestAttuatori"));
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    // Closing the main window (or quitting) while an actuator may be driven: the screen's
    // leaving runs instead (its stop first, or with the link down its question), and the
    // closing is asked again once it is done.
    Unload = [this](bool &annulla) {
        if (chiusura_ || !TestInCorso())
            return;
        annulla = true;
        ChiedoUscita();
    };
    scritture_.Aggiorno = [this] { SegnoSuRiga(scritture_, riga_.Parte(Messaggio::NonPresi)); };
    Apertura();
}

TestAttuatori::~TestAttuatori() = default;

QString TestAttuatori::Testo(const QString &chiave) const
{
    return shell::LeggoTesto(QStringLiteral("TestAttuatori"), chiave);
}

QString TestAttuatori::Testo(const QString &chiave, const QStringList &valori) const
{
    return shell::CompongoTesto(QStringLiteral("TestAttuatori"), chiave, valori);
}

void TestAttuatori::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    platform::Frame &iniettori = BoxAttuatori.Load(0, this);
    iniettori.setWidth(LarghezzaBox);
    iniettori.setHeight(AltezzaBoxIniettori);
    platform::Frame &attuatori = BoxAttuatori.Load(1, this);
    attuatori.setWidth(LarghezzaBox);
    attuatori.setHeight(AltezzaBoxAttuatori);

    // The injector frame: a column per injector (label, box, lamp), the delay bar beside.
    for (int i = 0; i < ecu::NumeroIniettoriMassimo; ++i) {
        const int x = 200 + i * 750;
        LabInj.Load(i, &iniettori).Move(x, 300, 700, AltezzaRiga);
        Iniettore.Load(i, &iniettori).Move(x, 620, 400, AltezzaRiga);
        Cilindro.Load(i, &iniettori).Move(x + 50, 1000, 300, 300);
        for (QWidget *w : std::initializer_list<QWidget *>{&LabInj(i), &Iniettore(i), &Cilindro(i)}) {
            w->setEnabled(false);
            w->setVisible(false);
        }
    }
    LabInj.Load(8, &iniettori).Move(6300, 300, 3100, AltezzaRiga);
    ValRitardo.setParent(&iniettori);
    ValRitardo.Move(6300, 650, 2500, AltezzaRiga);
    ValRitardo.setMin(ecu::RitardoMinimo);
    ValRitardo.setMax(ecu::RitardoMassimo);
    ValRitardo.setSmallChange(1);
    ValRitardo.setLargeChange(5);
    ValRitardo.setValue(1);
    ValRitardo.setEnabled(false);
    ValRit.setParent(&iniettori);
    ValRit.Move(8900, 650, 500, AltezzaRiga);

    // The actuator frame: the options in three columns (the LEDs, buzzer, relay, valves and
    // switch; the gas injectors; the B outputs), so that the options hidden with their
    // injectors leave no holes; the buttons and the switch state below the third.
    for (int i = 0; i < NumeroAttuatori; ++i) {
        const int colonna = i >= PrimaOpzioneModulari ? 2 : i >= PrimaOpzioneIniettori && i < PrimaOpzioneIniettori + 8 ? 1 : 0;
        const int riga = colonna == 2 ? i - PrimaOpzioneModulari : colonna == 1 ? i - PrimaOpzioneIniettori : i < PrimaOpzioneIniettori ? i : i - 8;
        platform::OptionButton &o = TestAttua.Load(i, &attuatori);
        o.Move(200 + colonna * 3100, 300 + riga * 340, 3000, AltezzaRiga);
        if (VociTestAttua[std::size_t(i)].presenza != Presenza::Sempre) {
            o.setEnabled(false);
            o.setVisible(false);
        }
    }
    StartStop.Load(0, &attuatori).Move(6400, 3200, 1400, 420);
    StartStop.Load(1, &attuatori).Move(7950, 3200, 1400, 420);
    StartStop(1).setEnabled(false);
    StatoComm.setParent(&attuatori);
    StatoComm.Move(6400, 3700, 3000, AltezzaRiga);

    Segnalazione.setParent(this);
    Segnalazione.setAlignment(Qt::AlignCenter);
    Esci.setParent(this);
    Esci.setVisible(false);
    Esci.setToolTip(QStringLiteral("ESC"));
    CosaFaccio.setInterval(IntervalloAzione);
    CosaFaccio.setEnabled(false);
}

void TestAttuatori::ImpostoGestori()
{
    TestAttua.connect(&platform::OptionButton::Click, [this](int i) { SceltaAttuatore(i); });
    Iniettore.connect(&platform::CheckBox::Click, [this](int i) { ModificaImpostazioni(i); });
    ValRitardo.Change = [this] { ModificaImpostazioni(-1); };
    StartStop.connect(&platform::CommandButton::Click, [this](int i) { i == 0 ? Avvio() : Arresto(); });
    addExitControls({&Esci});
    Esci.Click = [this] { ChiedoUscita(); };
    CosaFaccio.Tick = [this] { EseguoAzione(); };
    setKeyPreview(true);
    // The form's key codes are virtual-key numbers (platform::key), not Qt's.
    KeyDown = [this](int &tasto, int maiuscole) {
        if (maiuscole != 0)
            return;
        if (tasto == platform::key::F1 && StartStop(0).Enabled() && StartStop(0).Visible()) {
            tasto = 0;
            Avvio();
        } else if (tasto == TastoF5 && StartStop(1).Enabled() && StartStop(1).Visible()) {
            tasto = 0;
            Arresto();
        } else if (tasto == platform::key::Escape && Esci.Enabled() && Esci.Visible()) {
            tasto = 0;
            ChiedoUscita();
        }
    };
}

void TestAttuatori::ImpostoTesti()
{
    setCaption(Testo(QStringLiteral("CAPTION")));
    for (int i : Indicazioni.indexes())
        Indicazioni(i).setCaption(Indicazione("INDICAZIONI.", i));
    Istruzioni(0, 99);
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(0, StatiMacchina(3));
    for (int k = 0; k < 2; ++k)
        BoxAttuatori(k).setCaption(Testo(QStringLiteral("BOXATTUATORI.") + QString::number(k)));
    for (int i : LabInj.indexes())
        LabInj(i).setCaption(Testo(QStringLiteral("LABINJ.") + QString::number(i)));
    for (int i : TestAttua.indexes())
        TestAttua(i).setCaption(Testo(QStringLiteral("TESTATTUA.") + QString::number(i)));
    const auto tasto = [](const char *chiave) { return shell::LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave)); };
    StartStop(0).setCaption(tasto("TASTOSTART.0"));
    StartStop(1).setCaption(tasto("TASTOSTOP.0"));
    Esci.setCaption(tasto("ESCI"));
}

void TestAttuatori::Istruzioni(int motore, int commutatore)
{
    shell::VisualizzoIndicazioneMotore(motore, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(commutatore, StatiMacchina(1));
}

void TestAttuatori::Apertura()
{
    shell::stato().VideataAttiva = CodiceTestAttuatori;
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    ColoroSfondo(*this, sfondo);
    for (int k = 0; k < 2; ++k)
        ColoroSfondo(BoxAttuatori(k), sfondo);
    for (int i : TestAttua.indexes())
        ColoroSfondo(TestAttua(i), sfondo);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();

    azionePendente_ = -1;
    impostazioni().reset();
    attuatoreScelto_ = -1;
    statoNoto_ = false;
    ecu::stato().DatiTempoReale[0].Stato[0] = 0;

    auto &s = kline::stato();
    s.CodaMessaggi.Fermo();
    s.SequenzaMessaggi.Svuoto();
    s.SequenzaMessaggi.MessaggioLista[0] = kline::RichiestaLettura(ecu::LidTestAttuatori);
    s.SequenzaMessaggi.CodiceLista[0] = ecu::CodiceLetturaTest;
    s.SequenzaMessaggi.TimeOutLista[0] = TimeOutRichiestaTest;
    s.SequenzaMessaggi.PosizioneLista = 0;
    s.MessaggiCiclici.fill({});
    s.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(0xA7));
    s.PosCiclico = 0;
    s.IntervalloCiclico = IntervalloStato;
    s.TimeOutCiclico = s.Parametri.Tempo_TP;
    kline::ImpostoIntervalloInvio(IntervalloInvio);
    Disposizione();
    CosaFaccio.setEnabled(true);
}

void TestAttuatori::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    const int sinistra = std::max(0, (w - LarghezzaBox) / 2);
    BoxAttuatori(0).Move(sinistra, 900);
    BoxAttuatori(1).Move(sinistra, 900 + AltezzaBoxIniettori + Spazio);
    Segnalazione.Move(sinistra, 900 + AltezzaBoxIniettori + AltezzaBoxAttuatori + 2 * Spazio, LarghezzaBox, AltezzaRiga);
    Esci.Move((w - 1400) / 2, h - 420 * 12 / 10, 1400, 420);
    Esci.setEnabled(true);
    Esci.setVisible(true);
}

// ---- actuators -----------------------------------------------------------------------------

void TestAttuatori::SceltaAttuatore(int opzione)
{
    if (!TestAttua(opzione).Value())
        return;
    if (TestInCorso()) {
        // The running actuator stays chosen: its option is selected again.
        const int corrente = ConvertoCodiceAttuatore(attuatoreScelto_, 1);
        if (corrente != opzione) {
            TestAttua(corrente).setValue(true);
            return;
        }
    } else {
        attuatoreScelto_ = ConvertoCodiceAttuatore(opzione, 0);
    }
    const VoceAttuatore &voce = VociTestAttua[std::size_t(opzione)];
    Istruzioni(voce.motore, voce.commutatore);
}

void TestAttuatori::Avvio()
{
    if (attuatoreScelto_ < 0 || attuatoreScelto_ >= NumeroAttuatori || !kline::stato().Collegato)
        return;
    // Until the ECU has told its state no start is allowed: a status word still unknown could
    // let an actuator run with the engine in the wrong state.
    if (!statoNoto_ || ecu::stato().DatiTempoReale[0].Stato[0] != StatoPerAvvio(attuatoreScelto_)) {
        platform::beep();
        // The state the test needs, as the engine line of the screen names it.
        const VoceAttuatore &voce = VociTestAttua[std::size_t(ConvertoCodiceAttuatore(attuatoreScelto_, 1))];
        const QString indicazioni = QStringLiteral("INDICAZIONI");
        riga_.Scrivo(Testo(QStringLiteral("SEGNALAZIONE.0"),
                           {shell::LeggoTesto(indicazioni, QStringLiteral("INDICAZIONI.0")),
                            shell::LeggoTesto(indicazioni, QStringLiteral("MOTORE.") + QString::number(voce.motore))}),
                     Messaggio::StatoMotore);
        return;
    }
    riga_.Pulisco();
    InvioControllo(Controllo::Avvio, CodiceAvvioTest);
}

void TestAttuatori::Arresto()
{
    if (attuatoreScelto_ < 0 || attuatoreScelto_ >= NumeroAttuatori || !kline::stato().Collegato)
        return;
    InvioControllo(Controllo::Rilascio, CodiceArrestoTest);
}

void TestAttuatori::InvioControllo(std::uint8_t controllo, int codice)
{
    auto &coda = codaMessaggi();
    coda.MessaggioLista[0] = RichiestaAttuatore(attuatoreScelto_, controllo);
    coda.CodiceLista[0] = codice;
    coda.TimeOutLista[0] = TimeOutRichiestaTest;
    coda.CodiceLista[1] = -1;
    coda.PosizioneLista = 0;
    AvvioCoda();
}

void TestAttuatori::GestiscoTestAttuatore(const QByteArray &payload)
{
    auto &s = kline::stato();
    const RispostaAttuatore r = ValutoRispostaAttuatore(payload, attuatoreScelto_, s.CodiceRichiesta);
    ecu::ServiziRichieste &richieste = ecu::richieste();
    const auto liberoVideata = [&] {
        richieste.FermoTimeOut();
        richieste.ImpostoPossoInviare(true);
        richieste.PuntatorePredefinito();
        richieste.ChiudoLista(ecu::Lista::CodaMessaggi);
        Abilito();
    };
    switch (r.esito) {
    case EsitoAttuatore::Corta:
        throw ecu::ErroreRisposta("actuator answer shorter than 4 bytes");
    case EsitoAttuatore::Estraneo:
        IgnoroRisposta(payload, "with no actuator chosen");
        return;
    case EsitoAttuatore::Ignorato:
        return;
    case EsitoAttuatore::AvvioConfermato:
        liberoVideata();
        StartStop(0).setEnabled(false);
        StartStop(1).setEnabled(true);
        BoxAttuatori(0).setEnabled(false);
        platform::Attendo(richieste.PausaTraMessaggi());
        s.MessaggiCiclici[1] = kline::CreoTrama(RichiestaAttuatore(attuatoreScelto_, Controllo::Stato));
        s.MessaggiCiclici[2] = QByteArray();
        riga_.Scrivo(Testo(QStringLiteral("SEGNALAZIONE.1")), Messaggio::TestInCorso);
        richieste.ImpostoCodiceRichiesta(-1);
        return;
    case EsitoAttuatore::StatoRiportato:
        liberoVideata();
        richieste.MostroCollegato();
        StatoComm.setCaption(attuatoreScelto_ == CodiceCommutatore
                                 ? shell::LeggoTesto(QStringLiteral("COMMUTATORE"),
                                                     QStringLiteral("STATO.") + QString::number(r.posizioneCommutatore))
                                 : QString());
        richieste.ImpostoCodiceRichiesta(-1);
        return;
    case EsitoAttuatore::UscitaProsegue:
        // The leaving's stop confirmed: the settings go back as read, whose confirmation
        // closes the screen.
        richieste.FermoTimeOut();
        stopUscita_ = false;
        forseAttivo_ = false;
        stopPersi_ = 0;
        FineTest();
        liberoVideata();
        richieste.ImpostoCodiceRichiesta(-1);
        s.MessaggiCiclici[1] = QByteArray();
        s.PosCiclico = 0;
        RipristinoImpostazioni();
        return;
    case EsitoAttuatore::TestFinito:
        liberoVideata();
        forseAttivo_ = false;
        stopPersi_ = 0;
        FineTest();
        platform::Attendo(richieste.PausaTraMessaggi());
        s.MessaggiCiclici[1] = QByteArray();
        s.PosCiclico = 0;
        richieste.ImpostoCodiceRichiesta(-1);
        return;
    }
}

// The test over on the screen: start enabled, stop disabled, the settings editable again.
void TestAttuatori::FineTest()
{
    riga_.Pulisco();
    StartStop(0).setEnabled(true);
    StartStop(1).setEnabled(false);
    BoxAttuatori(0).setEnabled(true);
    StatoComm.setCaption(QString());
}

// ---- settings ------------------------------------------------------------------------------

void TestAttuatori::SetLetto(int lid)
{
    if (lid != ecu::LidTestAttuatori)
        return;
    ecu::StatoTestAttuatori &t = impostazioni();
    if (ripristino_) {
        // A re-read after a rebuild: the values to put back at leaving stay those of the
        // opening, and a setting not yet written stays as edited.
        ripristino_ = false;
        if (mascheraInizialeSalvata_ >= 0 && ritardoInizialeSalvato_ >= 0) {
            t.MascheraIniettoriIniziale = mascheraInizialeSalvata_;
            t.RitardoAttuatoriIniziale = ritardoInizialeSalvato_;
        }
        if (kline::stato().CodaSeguita.Attiva && mascheraSalvata_ >= 0 && ritardoSalvato_ >= 0) {
            t.MascheraIniettori = mascheraSalvata_;
            t.RitardoAttuatori = ritardoSalvato_;
        }
    }
    // The settings as the ECU holds them.
    scritture_.Letto();
    const int numero = ecu::stato().NumeroIniettoriTest;
    const bool kpw = shell::edizione().EdizioneKPW;
    const auto righe = ecu::RigheIniettori(numero, kpw);
    // Filled disabled: setting a control from code sends nothing.
    for (int i = 0; i < ecu::NumeroIniettoriMassimo; ++i) {
        const ecu::RigaIniettore &riga = righe[std::size_t(i)];
        platform::CheckBox &box = Iniettore(i);
        box.setEnabled(false);
        box.setValue(riga.presente && (t.MascheraIniettori >> i & 1) ? 1 : 0);
        box.setEnabled(riga.presente);
        box.setVisible(riga.presente);
        LabInj(i).setEnabled(riga.presente);
        LabInj(i).setVisible(riga.presente);
        for (int k : {PrimaOpzioneIniettori + i, PrimaOpzioneModulari + i}) {
            const bool mostra = k < PrimaOpzioneModulari ? riga.presente : riga.modulare;
            TestAttua(k).setEnabled(mostra);
            TestAttua(k).setVisible(mostra);
        }
        if (!riga.presente)
            Cilindro(i).setVisible(false);
    }
    ValRitardo.setEnabled(false);
    ValRitardo.setValue(t.RitardoAttuatori);
    ValRitardo.setEnabled(true);
    ValRit.setCaption(QString::number(t.RitardoAttuatori));
}

void TestAttuatori::ModificaImpostazioni(int iniettore)
{
    QWidget &controllo = iniettore >= 0 ? static_cast<QWidget &>(Iniettore(iniettore)) : ValRitardo;
    if (controllo.testAttribute(Qt::WA_ForceDisabled) || !kline::stato().Collegato)
        return;
    for (int i : TestAttua.indexes()) {
        platform::OptionButton &o = TestAttua(i);
        platform::setQuietly(o, [&] {
            o.setAutoExclusive(false);
            o.setValue(false);
            o.setAutoExclusive(true);
        });
    }
    attuatoreScelto_ = -1;
    Istruzioni(1, 99);
    riga_.Pulisco();
    ecu::StatoTestAttuatori &t = impostazioni();
    if (iniettore >= 0) {
        const int bit = 1 << iniettore;
        t.MascheraIniettori = Iniettore(iniettore).Value() ? (t.MascheraIniettori | bit) : (t.MascheraIniettori & ~bit);
    } else {
        t.RitardoAttuatori = ValRitardo.Value();
        ValRit.setCaption(QString::number(t.RitardoAttuatori));
    }
    MandoTestAttuatori(false, ecu::CodiceScritturaTest, 0);
}

// The write 0x3B 0xCD of the values read (iniziali) or edited into entry posizione of the
// queue, the end mark behind it, and the queue started from entry 0; false when a value is
// not known (nothing queued).
bool TestAttuatori::MandoTestAttuatori(bool iniziali, int codice, int posizione)
{
    std::optional<QByteArray> payload;
    try {
        payload = ecu::PayloadTestAttuatori(impostazioni(), iniziali);
    } catch (const ecu::ErroreValore &e) {
        qCWarning(logAttuatori) << e.what();
        return false;
    }
    if (!payload)
        return false;
    AccodoScrittura(*payload, posizione, false, codice);
    return true;
}

// ---- leaving -------------------------------------------------------------------------------

// The window's close box asks to leave through the sequence; a close by the program or with
// the main window goes through at once.
void TestAttuatori::closeEvent(QCloseEvent *evento)
{
    if (evento->spontaneous() && !chiusura_) {
        evento->ignore();
        ChiedoUscita();
        return;
    }
    platform::Form::closeEvent(evento);
}

void TestAttuatori::ChiedoUscita()
{
    azionePendente_ = AzioneUscita;
}

void TestAttuatori::EseguoAzione()
{
    auto &s = kline::stato();
    if (azionePendente_ < 0 || !s.PossoInviare || !FinestraPrincipaleAbilitata())
        return;
    // A stop whose answer was lost, once the link is up again.
    if (std::exchange(azionePendente_, -1) == AzioneStop) {
        Arresto();
        return;
    }
    // Asked again while the settings sent back wait (the ECU silent): they are given up.
    if (scritture_.InUscita()) {
        scritture_.AbbandonoUscita();
        return;
    }
    const auto titolo = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1"));
    if (!s.Collegato) {
        // Nothing can be stopped: an actuator possibly driven is left only by the installer's
        // choice.
        if (TestInCorso()
            && shell::VisualizzoMessaggio(Testo(QStringLiteral("SENZACOLLEGAMENTO"), {NomeAttuatore()}),
                                          shell::Tasti::SiNo | shell::Tasti::IconaDomanda, titolo, 0)
                != shell::Risposta::Si)
            return;
        TornoAlMenu();
        return;
    }
    if (TestInCorso()) {
        if (forseAttivo_) {
            // A stop the ECU did not confirm: the installer chooses before anything goes.
            const int risposta = shell::VisualizzoMessaggio(Testo(QStringLiteral("DOMANDASTOP"), {NomeAttuatore()}),
                                                            shell::Tasti::SiNoAnnulla | shell::Tasti::IconaDomanda, titolo, 0);
            if (risposta == shell::Risposta::No) {
                TornoAlMenu();
                return;
            }
            if (risposta != shell::Risposta::Si)
                return;
        }
        InvioStopUscita();
        return;
    }
    if (ripristinoNonPreso_) {
        // The restore was not taken last time: the installer chooses whether it goes again,
        // the screen closes with the settings the ECU holds, or stays. The question opens on
        // staying.
        const int risposta =
            shell::VisualizzoMessaggio(Testo(QStringLiteral("DOMANDARIPRISTINO"), {scritture_.InsiemiNonPresi().Testo()}),
                                       shell::Tasti::SiNoAnnulla | shell::Tasti::IconaDomanda, titolo, 2);
        if (risposta == shell::Risposta::No) {
            TornoAlMenu();
            return;
        }
        if (risposta != shell::Risposta::Si)
            return;
    }
    RipristinoImpostazioni();
}

void TestAttuatori::InvioStopUscita()
{
    stopUscita_ = true;
    auto &coda = codaMessaggi();
    coda.MessaggioLista[0] = RichiestaAttuatore(attuatoreScelto_, Controllo::Rilascio);
    coda.CodiceLista[0] = ecu::CodiceUscitaTest;
    coda.TimeOutLista[0] = TimeOutRichiestaTest;
    coda.CodiceLista[1] = -1;
    coda.PosizioneLista = 0;
    AvvioCoda();
}

void TestAttuatori::RipristinoImpostazioni()
{
    // The leaving asks nothing, so a restore the ECU does not take is told in this screen's
    // words once its outcome is known: what the shared outcome would tell at once is held, and
    // dropped when the restore ends.
    scritture_.Trattengo();
    scritture_.Uscita(
        false,
        [this] {
            const int prima = serviziCoda().Avviate();
            return MandoTestAttuatori(true, ecu::CodiceUscitaTest, 0) && serviziCoda().Avviate() != prima;
        },
        [this](ScrittureVideata::EsitoUscita e) {
            scritture_.Rilascio(false);
            // The settings never read: nothing to put back. The ECU holding the settings read at
            // the opening (the restore confirmed, or refused while it held them already) closes
            // the screen.
            const EsitoScrittura esito = scritture_.Esito(ChiaveImpostazioni);
            const bool rifiutato = esito == EsitoScrittura::Rifiutata;
            ripristinoNonPreso_ = e.inviato && (rifiutato || esito == EsitoScrittura::SenzaRisposta);
            if (!ripristinoNonPreso_) {
                TornoAlMenu();
                return;
            }
            // Not taken back: the screen stays, showing the settings the ECU holds (an edit it
            // refused before goes); given up without an answer, what the ECU holds is not known.
            // Leaving again sends the restore again.
            if (rifiutato)
                scritture_.RimettoNonPresi();
            kline::AvvisoInterruzione(Testo(rifiutato ? QStringLiteral("RIPRISTINONONPRESO")
                                                      : QStringLiteral("RIPRISTINONONCONFERMATO"),
                                            {scritture_.InsiemiNonPresi().Testo()}));
        });
}

QString TestAttuatori::NomeAttuatore() const
{
    const int opzione = ConvertoCodiceAttuatore(attuatoreScelto_, 1);
    return TestAttua.contains(opzione) ? TestAttua(opzione).Caption().remove(u'&') : QString();
}

void TestAttuatori::MostroForseAttivo(const QString &chiave, const QString &motivo)
{
    forseAttivo_ = true;
    StartStop(0).setEnabled(false);
    StartStop(1).setEnabled(true);
    BoxAttuatori(0).setEnabled(false);
    // The state request tells when the ECU has the actuator back.
    kline::stato().MessaggiCiclici[1] = kline::CreoTrama(RichiestaAttuatore(attuatoreScelto_, Controllo::Stato));
    riga_.Scrivo(Testo(QStringLiteral("SEGNALAZIONE.1")), Messaggio::TestInCorso);
    kline::AvvisoInterruzione(Testo(chiave, {NomeAttuatore(), motivo}));
}

void TestAttuatori::TornoAlMenu()
{
    // Once: the leaving's outcome and the confirmation of its last write may both close.
    if (chiusura_)
        return;
    CosaFaccio.setEnabled(false);
    chiusura_ = true;
    kline::FermoSequenze();
    shell::ChiudoVideata(*this, false);
}

void TestAttuatori::TornoAlMenuPrincipale()
{
    TornoAlMenu();
}

void TestAttuatori::Abilito()
{
    tastiera_.Abilito();
}

void TestAttuatori::StatoCentralina(const std::array<std::int16_t, 11> &stato)
{
    statoNoto_ = true;
    const auto colori = ecu::ColoriCilindri(stato, ecu::stato().NumeroIniettoriTest);
    for (int i = 0; i < ecu::NumeroIniettoriMassimo; ++i) {
        if (!colori[std::size_t(i)])
            continue;
        Cilindro(i).setVisible(true);
        Cilindro(i).setBackColor(*colori[std::size_t(i)] ? platform::colour::Green : platform::colour::Red);
    }
}

// ---- link steps ----------------------------------------------------------------------------

void TestAttuatori::TimeOutRichiesta(int codice)
{
    auto &s = kline::stato();
    Abilito();
    const ecu::StatoTestAttuatori &t = impostazioni();
    mascheraSalvata_ = t.MascheraIniettori;
    ritardoSalvato_ = t.RitardoAttuatori;
    mascheraInizialeSalvata_ = t.MascheraIniettoriIniziale;
    ritardoInizialeSalvato_ = t.RitardoAttuatoriIniziale;
    ripristino_ = true;
    // A stop without answer goes again once the link is up, the actuator shown driven
    // meanwhile; after its attempts, or after a start without answer, the actuator may be
    // driven: it is shown so, the stop offered.
    const bool uscita = codice == ecu::CodiceUscitaTest && stopUscita_;
    const bool stop = codice == CodiceArrestoTest || uscita;
    stopUscita_ = false;
    if (stop && attuatoreScelto_ >= 0 && ++stopPersi_ < kline::TentativiScrittura) {
        stopDaRipetere_ = uscita ? AzioneUscita : AzioneStop;
        return;
    }
    if ((stop || codice == CodiceAvvioTest) && attuatoreScelto_ >= 0) {
        stopPersi_ = 0;
        MostroForseAttivo(stop ? QStringLiteral("STOPNONPRESO") : QStringLiteral("AVVIONONRISPOSTO"),
                          stop ? kline::TestoInterruzione("MOTIVO.TENTATIVI", {QString::number(kline::TentativiScrittura)})
                               : kline::TestoInterruzione("MOTIVO.SILENZIO"));
        return;
    }
    if (forseAttivo_)
        return;
    if (TestInCorso() && attuatoreScelto_ >= 0) {
        // A poll lost while a test runs (the actuator's state or the ECU status): the link is
        // rebuilt, and the ECU may still drive the actuator. It stays shown driven with the stop
        // offered, and the stop goes once the link is up.
        qCInfo(logAttuatori) << "a poll lost during the test of actuator" << attuatoreScelto_
                             << "- the stop goes once the link is up";
        forseAttivo_ = true;
        stopDaRipetere_ = AzioneStop;
        return;
    }
    StartStop(0).setEnabled(true);
    StartStop(1).setEnabled(false);
    riga_.Pulisco();
    s.MessaggiCiclici[1] = QByteArray();
    s.PosCiclico = 0;
}

void TestAttuatori::RipresaCollegamento()
{
    // The lost stop goes again as it went: alone, or as the leaving's first step.
    if (stopDaRipetere_ >= 0)
        azionePendente_ = std::exchange(stopDaRipetere_, -1);
}

void TestAttuatori::RinunciaNegativa(int codice)
{
    if (shell::stato().VideataAttiva != CodiceTestAttuatori)
        return;
    Abilito();
    // A refused stop leaves the actuator driven: the stop offered again, the installer told. A
    // refused settings write is told by the outcome of the screen's writes.
    if (codice == CodiceArrestoTest || (codice == ecu::CodiceUscitaTest && stopUscita_)) {
        stopUscita_ = false;
        stopPersi_ = 0;
        MostroForseAttivo(QStringLiteral("STOPNONPRESO"), kline::TestoRispostaNegativa(kline::stato().UltimoCodiceNegativo));
        return;
    }
    // A refused start drives nothing: the start stays offered, the installer told which
    // actuator the ECU did not take and why.
    if (codice == CodiceAvvioTest && attuatoreScelto_ >= 0 && !forseAttivo_) {
        FineTest();
        kline::AvvisoInterruzione(shell::CompongoTesto(
            QStringLiteral("TestAttuatori"), QStringLiteral("AVVIORIFIUTATO"),
            {NomeAttuatore(), kline::TestoRispostaNegativa(kline::stato().UltimoCodiceNegativo)}));
    }
}

// ---- registration --------------------------------------------------------------------------

void RegistroTestAttuatori()
{
    RegistroVideataAperta<TestAttuatori>(QStringLiteral("TestAttuatori"), CodiceTestAttuatori, PrimoCodiceTest,
                                         UltimoCodiceTest);
    kline::RegistroGestoreServizio(0x70, [](const QByteArray &payload) {
        TestAttuatori *t = TestAttuatoriAperto();
        if (!t || shell::stato().VideataAttiva != CodiceTestAttuatori) {
            IgnoroRisposta(payload, "with no actuator test in front");
            return;
        }
        t->GestiscoTestAttuatore(payload);
    });
}

} // namespace screens
