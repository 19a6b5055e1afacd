/*
 * Lets the installer pick parameters, maps and ECU software from an archive tree and sends them,
 * or a loader update, to the ECU. The programming and exit buttons only store a request in
 * Operazione; the timer CosaFaccio serves it when the link is free, runs the checks and starts the
 * run. While a request code of the 100 to 199 band is current or deferred, the choice stays
 * locked. The link calls back on timeouts, failed attempts, reconnections and negative answers,
 * and the identity stored when a run starts tells whether the same ECU came back.
 */
#include "screens/programming/TaraturaA.h"

#include "ecu/Stato.h"
#include "ecu/images/FileS19.h"
#include "ecu/images/FileSoftware.h"
#include "ecu/images/SceltaSoftware.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "files/AlberoCartelle.h"
#include "files/StatoFile.h"
#include "kline/AccessoSicuro.h"
#include "kline/Avvisi.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "ecu/images/FileULP.h"
#include "programming/Caricatore.h"
#include "programming/RifiutoMaiuscolo.h"
#include "programming/AvvioProgrammazione.h"
#include "screens/programming/SoftwareCorto.h"
#include "kline/Collegamento.h"
#include "platform/forms/Pointer.h"
#include "screens/programming/MisureProgrammazione.h"
#include "screens/AvvisoLimiti.h"
#include "screens/Disposizione.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>

#include <array>
#include <initializer_list>
#include <utility>

namespace screens {

namespace {

constexpr int Esc = 27;
constexpr int Invio = 13;
constexpr int Tab = 9;
// LivelloArchivio serves as an index into the tree's nodes. RiempioAlbero raises a lower value to
// this one and, that time, opens no node.
constexpr qint32 LivelloArchivioMinimo = 1;
constexpr int MargineTaraturaA = 150;

QString TestoTaraturaA(const QString &chiave)
{
    return shell::LeggoTesto(QStringLiteral("TaraturaA"), chiave);
}

// The name without its last four characters (the dot and the extension).
QString SenzaEstensione(const QString &nome)
{
    // The minimum keeps the length within what chopped() accepts: a two-character name loses two
    // characters and becomes empty.
    return nome.chopped(std::min<qsizetype>(programming::LunghezzaEstensione, nome.size()));
}

// Sets a check box from code without its click behaviour.
void ImpostoCasella(platform::CheckBox &casella, int valore)
{
    // The callers have just set the file names themselves. A click handler running here would
    // rewrite or clear them, as ClickP_Software does when its box goes off.
    platform::setQuietly(casella, [&] { casella.setValue(valore); });
}

// The files a refusal of the checks may name: the chosen parameters, maps and software, the
// download file made from them and the files of the run; kept as they are on disk when the
// refusal is shown in capitals.
QStringList FileDellaScelta(const programming::SceltaAvvio &scelta)
{
    // The subfolder is joined directly to the file names below, so when it is not empty it has to
    // end with its own separator.
    const QString software =
        shell::PercorsoProgramma(QString::fromLatin1(ecu::images::CartellaSoftware) + u'\\' + scelta.SottocartellaSoftware);
    // The run's two paths are read at the moment of the call, so AvvioProgrammazione builds this
    // list only after ControlloAvvio has returned.
    const ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    return {shell::PercorsoProgramma(scelta.CartellaScelta + u'\\' + scelta.NomeOVQ),
            shell::PercorsoProgramma(scelta.CartellaScelta + u'\\' + scelta.NomeMappature),
            software + scelta.NomeOVQSw,
            software + QLatin1String(ecu::images::NomeFileULP),
            p.PercorsoParametri,
            p.PercorsoSoftware};
}

void ColoroSfondoTaratura(QWidget &w, const QColor &colore)
{
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, colore);
    w.setPalette(pal);
    // Qt does not paint a child widget's Window colour unless this is on; the palette alone would
    // leave the frames and check boxes transparent.
    w.setAutoFillBackground(true);
}

} // namespace

// What the programming runs show on this screen: its status line, its progress bar, its
// enabling, the focus the run's end gives and the loader box's programming button.
class TaraturaA::Vista final : public ecu::VideataProgrammazione
{
public:
    explicit Vista(TaraturaA &t) : t_(t) {}
    void Segnalazione1(const QString &testo) override { t_.Segnalazione1.setCaption(testo); }
    void MostroBarra(int percentuale) override { t_.Avanzamento.Valore(percentuale); }
    void NascondoBarra() override { t_.Avanzamento.Nascondo(); }
    void Abilito() override
    {
        // The form is enabled first because TengoTasti gives the focus only on an enabled form.
        // The lock is then worked out from the link state, not simply lifted: if a code of the
        // band is still current, the choice stays locked.
        t_.setEnabled(true);
        // A run that is over gives the choice back at once, not at the timer's next tick.
        t_.BloccoScelta(t_.CorsaInCorso());
        t_.TengoTasti();
    }
    void Disabilito() override { t_.setEnabled(false); }
    void FuocoEsci() override { t_.Esci.setFocus(Qt::OtherFocusReason); }
    void SegnalazioneCar(const QString &testo) override { t_.SegnalazioneCar.setCaption(testo); }
    void NascondoProgrammaC() override
    {
        // Hidden as well as disabled, because BloccoScelta gives back only controls that are not
        // hidden. Disabling alone would be undone when the lock is lifted.
        t_.ProgrammaC.setEnabled(false);
        t_.ProgrammaC.setVisible(false);
    }
    void FuocoAnnullaCar() override { t_.AnnullaCar.setFocus(Qt::OtherFocusReason); }

private:
    TaraturaA &t_;
};

// Members are initialised in the order the class declares them, whatever the order written here,
// so vista_ has to be declared before apertura_, which receives its raw pointer. The body then
// goes from controls to handlers to Apertura.
TaraturaA::TaraturaA(QWidget *parent)
    : platform::Form(parent), Avanzamento(*this, BarraPercentuale, [this] { return CorsaInCorso(); }, {&Segnalazione1, &SegnalazioneCar}),
      vista_(std::make_unique<Vista>(*this)),
      apertura_(*this, {screens::PostoVista(&ecu::ImpostoVideataProgrammazione, &ecu::videataProgrammazione,
                                            ecu::SchermoProgrammazione::TaraturaA, vista_.get())})
{
    setObjectName(QStringLiteral("TaraturaA"));
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    // Cancelling the close leaves the unloading to EseguoOperazione, which does it between
    // requests and gives the warning about an incomplete ECU first.
    Unload = [this](bool &annulla) {
        // The window's close only asks the timer to leave.
        annulla = true;
        ChiedoUscita();
    };
    // Comes last: it fills the tree and may already run ClickNodo, which needs the control arrays
    // loaded and the handlers in place.
    Apertura();
}

// Defined here, where Vista is a complete type; the unique_ptr holding it could not be destroyed
// from a place that only knows its declaration.
TaraturaA::~TaraturaA() = default;

// Frame 0 holds the ECU choice and frame 1 the loader update, closed until ClickAggCaricatore
// opens it. The message line, progress bar, loader button and exit belong to the screen itself, so
// disabling one frame does not disable them.
void TaraturaA::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    platform::Frame &box = BoxProg.Load(0, this);
    for (QWidget *w : std::initializer_list<QWidget *>{&LMappe, &ListaOVQ, &ListaMappature, &NomeOVQ, &NomeMappature,
                                                       &NomeOVQSw, &P_Software, &P_Mappatura, &ProgCentralina,
                                                       &Avanzate, &ElencoSw, &Programma})
        w->setParent(&box);
    for (int i = 0; i < 3; ++i)
        Versione.Load(i, &box);
    Versione(1).setForeColor(platform::colour::Red);
    platform::Frame &caricatore = BoxProg.Load(1, this);
    ProgrammaC.setParent(&caricatore);
    AnnullaCar.setParent(&caricatore);
    SegnalazioneCar.setParent(&caricatore);
    SegnalazioneCar.setWordWrap(true);
    ElencoCaricatori.setParent(&caricatore);
    ElencoCaricatori.setVisible(false);
    ElencoCaricatori.setPattern(QStringLiteral("*.S19"));
    CosaProgrammo.setParent(&caricatore);
    CosaProgrammo.setVisible(false);
    caricatore.setEnabled(false);
    caricatore.setVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{&AggCaricatore, &Segnalazione1, &BarraPercentuale, &Esci})
        w->setParent(this);
    // Locked against typing, so a name gets here from the lists or from code. The click handlers
    // count on this when they cut the extension and put another in its place.
    for (platform::TextBox *t : {&NomeOVQ, &NomeMappature, &NomeOVQSw})
        t->setLocked(true);
    // This list and the Avanzate button are shown in turn: ClickAvanzate opens the one and hides
    // the other, ChiudoElencoSw does the reverse.
    ElencoSw.setVisible(false);
    ElencoSw.setEnabled(false);
    BarraPercentuale.setVisible(false);
    BarraPercentuale.setMin(0);
    BarraPercentuale.setMax(100);
    Segnalazione1.setWordWrap(true);
    LMappe.setLabelEditManual(true);
    // Off until Apertura has filled the lists and prepared the link, so that no tick works on a
    // screen still being built.
    CosaFaccio.setEnabled(false);
    CosaFaccio.setInterval(IntervalloCosaFaccio);
}

void TaraturaA::ImpostoGestori()
{
    LMappe.NodeClick = [this](const QString &chiave) { ClickNodo(chiave); };
    LMappe.KeyPress = [this](int &tasto) {
        if (tasto == Invio && !LMappe.selectedKey().isEmpty()) {
            tasto = 0;
            ClickNodo(LMappe.selectedKey());
        }
    };
    // Gives a list the same action on double-click and on Enter. The KeyPress lambda captures the
    // action by copy because the parameter refers to a temporary that is gone once this helper
    // returns.
    auto invio = [](platform::ListBox &lista, const std::function<void()> &azione) {
        lista.DblClick = azione;
        lista.KeyPress = [azione](int &tasto) {
            if (tasto == Invio) {
                tasto = 0;
                azione();
            }
        };
    };
    invio(ListaOVQ, [this] { SceltaParametri(); });
    invio(ListaMappature, [this] { SceltaMappe(); });
    invio(ElencoSw, [this] { SceltaElencoSw(); });
    // The casts bring the three pointers to one type, which a braced list needs for its element
    // type to be deduced. The tooltip lets a name wider than the list be read in full.
    for (platform::ListBox *lista : {static_cast<platform::ListBox *>(&ListaOVQ), static_cast<platform::ListBox *>(&ListaMappature), &ElencoSw})
        lista->Click = [lista] { lista->setToolTip(lista->Text()); };
    ElencoSw.LostFocus = [this] { ChiudoElencoSw(); };
    for (platform::TextBox *t : {&NomeOVQ, &NomeMappature, &NomeOVQSw}) {
        t->Change = [t] { t->setToolTip(t->Text().trimmed()); };
        t->KeyPress = [](int &tasto) {
            if (tasto == Invio)
                tasto = Tab;
        };
    }
    P_Software.Click = [this] { ClickP_Software(); };
    P_Mappatura.Click = [this] { ClickP_Mappatura(); };
    ProgCentralina.Click = [this] { ClickProgCentralina(); };
    Avanzate.Click = [this] { ClickAvanzate(); };
    addExitControls({&Esci});
    Esci.Click = [this] { ChiedoUscita(); };
    Programma.Click = [this] { ClickProgramma(); };
    ProgrammaC.Click = [this] { ClickProgrammaC(); };
    AggCaricatore.Click = [this] { ClickAggCaricatore(); };
    AnnullaCar.Click = [this] { ClickAnnullaCar(); };
    CosaFaccio.Tick = [this] { EseguoOperazione(); };
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        // Only a bare Esc counts; with a bit set in maiuscole the key is left unchanged.
        if (tasto != Esc || maiuscole != 0)
            return;
        // The loader box, which disables Esci while it is open, is left first, as its own
        // Exit leaves it.
        if (!Esci.Enabled() && !BoxProg(1).isHidden() && BoxProg(1).isEnabled() && AnnullaCar.isEnabled()) {
            tasto = 0;
            AnnullaCar.Click();
            return;
        }
        // Reached when the loader box cannot take the key. With Esci disabled as well, Esc does
        // nothing, so the keyboard cannot leave where the button could not.
        if (!Esci.Enabled())
            return;
        tasto = 0;
        ChiedoUscita();
    };
}

void TaraturaA::ImpostoTesti()
{
    setCaption(TestoTaraturaA(QStringLiteral("CAPTION")));
    // When the form sits inside another window, the title the installer sees belongs to that
    // window and has to be set separately.
    if (window() != this)
        window()->setWindowTitle(Caption());
    for (int i = 0; i < 4; ++i)
        Indicazioni(i).setCaption(shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QStringLiteral("INDICAZIONI.") + QString::number(i)));
    for (int i = 0; i < 2; ++i)
        BoxProg(i).setCaption(TestoTaraturaA(QStringLiteral("BOXPROG.") + QString::number(i)));
    AggCaricatore.setCaption(TestoTaraturaA(QStringLiteral("AGGCARICATORE")));
    P_Software.setCaption(TestoTaraturaA(QStringLiteral("P_SOFTWARE")));
    P_Mappatura.setCaption(TestoTaraturaA(QStringLiteral("P_MAPPATURA")));
    ProgCentralina.setCaption(TestoTaraturaA(QStringLiteral("PROGCENTRALINA")));
    Esci.setCaption(shell::TestoTasto("ESCI"));
    AnnullaCar.setCaption(shell::TestoTasto("ESCI"));
    Avanzate.setCaption(shell::TestoTasto("AVANZATE"));
    Programma.setCaption(shell::TestoTasto("PROGRAMMA"));
    ProgrammaC.setCaption(shell::TestoTasto("PROGRAMMAC"));
    shell::VisualizzoIndicazioneMotore(99, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(0, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(0, StatiMacchina(3));
}

// The order counts. Folders exist before the lists are pointed at them, the patterns are set
// before RiempioAlbero can open a folder, and the periodic list is ready before the timer starts.
// The files found without a name are kept aside and reported last, over a finished layout.
void TaraturaA::Apertura()
{
    const shell::Edizione &e = shell::edizione();
    kline::StatoLink &l = kline::stato();
    const QColor sfondo = shell::ColoreQt(e.ColoreSfondo);
    for (QWidget *w : std::initializer_list<QWidget *>{this, &BoxProg(0), &BoxProg(1), &P_Software, &P_Mappatura, &ProgCentralina})
        ColoroSfondoTaratura(*w, sfondo);
    // RegistroTaraturaA registers the link's steps for this screen under this same code, so the
    // two have to stay equal.
    shell::stato().VideataAttiva = shell::CodiceVideata::TaraturaA;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();

    // The archive's fuel folders, the software and loader folders.
    QStringList cartelle;
    // Each fuel adds two folders: LPG gives the edition's map folder followed by \LPG, and
    // USER_MAPS\LPG. The LIQUID ones are added only when the edition has conLiquid().
    QStringList carburanti{QStringLiteral("LPG"), QStringLiteral("CNG")};
    for (const QString &c : carburanti)
        cartelle << e.CartellaMappe + u'\\' + c << QStringLiteral("USER_MAPS\\") + c;
    cartelle << QString::fromLatin1(ecu::images::CartellaSoftware);
    if (e.conLiquid())
        cartelle << e.CartellaMappe + QStringLiteral("\\LIQUID") << QStringLiteral("USER_MAPS\\LIQUID")
                 << QString::fromLatin1(ecu::images::CartellaSoftwareLiquid);
    cartelle << QString::fromLatin1(ecu::images::CartellaCaricatore);
    for (const QString &c : cartelle)
        shell::CreoPercorso(shell::PercorsoProgramma(c + u'\\'));

    const QStringList senzaNome = ecu::images::ControlloFileSoftware();
    ElencoCaricatori.setPath(shell::PercorsoProgramma(QString::fromLatin1(ecu::images::CartellaCaricatore) + u'\\'));
    // The ECU choice is open only from this loader level up. ClickAnnullaCar, CorsaAltraCentralina
    // and RipresaCollegamento repeat the test, because the level may differ after an update or a
    // reconnection; keep the four alike.
    BoxProg(0).setEnabled(l.LivelloCaricatore >= LivelloCaricatoreMinimo);
    files::PreparoImmagini(LMappe);
    files::CaricoMarchi(LMappe);
    const kline::IdentitaCentralina &id = l.IdentificazioneECU;
    // The ECU met on entry. A later reconnection is compared with it in AltraCentralina, and
    // NuovaCentralina replaces it when a different one answers.
    l.IdentitaPrecedente = {id.CodiceHardware, id.Matricola, id.Codice77};

    Operazione = OperazioneTaratura::Nessuna;
    ListaOVQ.setPattern(QStringLiteral("*") + e.EstImmagine);
    ListaMappature.setPattern(QStringLiteral("*") + e.EstMappe);
    RiempioAlbero();

    // An engine word left from earlier polling could make AvvioProgrammazione or AvvioCaricatore
    // refuse a start on a stale value, so it is zeroed before polling begins again.
    ecu::stato().DatiTempoReale[0].Stato[0] = 0;
    l.MessaggiCiclici.fill({});
    // The list was emptied just above, so this one status read is the only thing polled while the
    // screen waits. Both queues are stopped below so that nothing queued earlier goes out in
    // between.
    l.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(0xA7));
    l.PosCiclico = 0;
    l.IntervalloCiclico = l.Parametri.Distanza_TP;
    l.TimeOutCiclico = l.Parametri.Tempo_TP;
    l.SequenzaMessaggi.Fermo();
    l.CodaMessaggi.Fermo();
    CosaFaccio.setEnabled(true);

    BoxProg(0).setVisible(true);
    Esci.setVisible(true);
    Esci.setEnabled(true);
    Disposizione();
    AvvisoSenzaNome(senzaNome);
}

// The S-record files without a name line stay where the installer put them; the lists
// leave them out, and the installer is told which they are.
void TaraturaA::AvvisoSenzaNome(const QStringList &percorsi)
{
    if (percorsi.isEmpty())
        return;
    QStringList mostrati;
    for (const QString &percorso : percorsi)
        mostrati << shell::PercorsoMostrato(percorso);
    screens::AvvisoRifiuto(shell::TestoSegnalazioni("SOFTWARE_SENZA_NOME", {mostrati.join(QStringLiteral(", "))}));
}

// Refills the tree and reopens the node remembered in LivelloArchivio. The chosen folder is
// forgotten first, so each early return leaves a screen with no choice rather than the folder of
// the old tree.
void TaraturaA::RiempioAlbero()
{
    files::StatoFile &f = files::stato();
    files::CaricoAlberoMappeTaratura(LMappe, f.PercorsoProgArchivio, f.LivelloArchivio);
    CartellaScelta.clear();
    RadiceScelta.clear();
    SottocartellaSoftware.clear();
    PuntoListe(QString());
    // A remembered level of 0 becomes 1 for the next filling; this time the tree stays without a
    // selected node.
    if (f.LivelloArchivio < LivelloArchivioMinimo) {
        f.LivelloArchivio = LivelloArchivioMinimo;
        return;
    }
    // The archive may have shrunk since the index was stored. An index that gives no key leaves
    // the choice empty.
    const QString chiave = LMappe.keyAt(f.LivelloArchivio);
    if (chiave.isEmpty())
        return;
    LMappe.selectNode(chiave);
    ClickNodo(chiave);
}

void TaraturaA::PuntoListe(const QString &cartella)
{
    // An empty folder sends both lists to the path of an empty name. Whatever they show there
    // cannot be picked, because SceltaParametri and SceltaMappe return while CartellaScelta is
    // empty.
    const QString percorso = shell::PercorsoProgramma(cartella.isEmpty() ? QString() : cartella + u'\\');
    ListaOVQ.setPath(percorso);
    ListaMappature.setPath(percorso);
}

void TaraturaA::showEvent(QShowEvent *event)
{
    platform::Form::showEvent(event);
    if (LMappe.isEnabled())
        LMappe.setFocus();
}

// ---- the choice -----------------------------------------------------------------------------

void TaraturaA::ClickNodo(const QString &chiave)
{
    // Selecting a node starts the choice over: the names and the parameter and map ticks go before
    // the new folder is looked at, so nothing picked in one folder is combined with another. An
    // unknown key or a locked choice changes nothing.
    if (!LMappe.hasNode(chiave) || SceltaBloccata())
        return;
    TolgoRifiuto();
    ecu::statoProgrammazione().LascioFileCorsa();
    NomeOVQ.setText(QString());
    NomeOVQSw.setText(QString());
    NomeMappature.setText(QString());
    ImpostoCasella(P_Software, 0);
    ImpostoCasella(P_Mappatura, 0);
    VisualizzoVersione();
    // A node without a parent stands for no folder, so the choice ends empty here.
    if (LMappe.parentKey(chiave).isEmpty()) {
        CartellaScelta.clear();
        RadiceScelta.clear();
        SottocartellaSoftware.clear();
        PuntoListe(QString());
        return;
    }
    // USER_MAPS\LIQUID\X gives USER_MAPS as the root, and the rest, starting with LIQUID, selects
    // the liquid software subfolder. Without a separator indexOf returns -1, and left(-1) returns
    // the whole string, so the root is the full path. The comparison uses upper case, while
    // CartellaScelta keeps the path as written.
    const QString percorso = LMappe.fullPath(chiave);
    const QString p0 = percorso.trimmed().toUpper();
    const qsizetype separatore = p0.indexOf(u'\\');
    RadiceScelta = p0.left(separatore);
    SottocartellaSoftware = separatore >= 0 && p0.mid(separatore + 1).startsWith(u"LIQUID")
                                ? QString::fromLatin1(ecu::images::SottocartellaLiquid)
                                : QString();
    // Only a node without children is taken as a folder of files; on an inner node the lists are
    // cleared and the choice waits for a deeper one.
    if (LMappe.childKeys(chiave).isEmpty()) {
        CartellaScelta = percorso;
        PuntoListe(CartellaScelta);
    } else {
        CartellaScelta.clear();
        PuntoListe(QString());
    }
}

void TaraturaA::SceltaParametri()
{
    // Picking a parameter image settles the rest of the choice: its tick, the map file of the same
    // name, the software suggested for it and the version labels. The ticks are set quietly, so
    // the click handlers do not run in between.
    const QString nome = ListaOVQ.FileName();
    if (nome.isEmpty() || CartellaScelta.isEmpty() || SceltaBloccata())
        return;
    TolgoRifiuto();
    const shell::Edizione &e = shell::edizione();
    NomeOVQ.setText(nome);
    ImpostoCasella(P_Software, 1);
    // The twin is the same name with the map extension, in the same folder: for an image named A12
    // it is A12 followed by EstMappe. It is named only if that file exists.
    const QString gemello = SenzaEstensione(nome) + e.EstMappe;
    const bool esiste = QFileInfo(shell::PercorsoProgramma(CartellaScelta + u'\\' + gemello)).isFile();
    // Each pick names its own set's maps, or none: the maps of a set picked before never stay
    // beside another set's parameters. In the KPW edition sending them stays the installer's
    // tick; a map file of another set goes only when double-clicked after this pick.
    NomeMappature.setText(esiste ? gemello : QString());
    // Outside the KPW edition the map tick follows the twin: on if it exists, off if not. In KPW
    // an absent twin takes the tick off, while a present one leaves it as the installer had it.
    if (!e.EdizioneKPW || !esiste)
        ImpostoCasella(P_Mappatura, esiste ? 1 : 0);
    const ecu::images::SoftwareSuggerito sw = ecu::images::LeggoNomeSoftware(CartellaScelta + u'\\' + nome, SottocartellaSoftware,
                                                   kline::stato().IdentificazioneECU.CodiceHardware);
    CodiceCentralina = sw.CodiceCentralina;
    ElencoSw.Clear();
    for (const QString &voce : sw.ElencoSw)
        ElencoSw.AddItem(voce);
    // The suggested name may be empty. The software tick is then taken off below, since there
    // would be nothing to send; with a name, a tick given earlier stays.
    NomeOVQSw.setText(sw.Nome());
    VisualizzoVersione();
    if (NomeOVQSw.Text().isEmpty())
        ImpostoCasella(ProgCentralina, 0);
    if (sw.NonCorretto)
        SoftwareNonSuggerito(nome, *sw.NonCorretto);
}

void TaraturaA::SoftwareNonSuggerito(const QString &nome, const ecu::images::IdentificativoNonScritto &rifiuto)
{
    // Shown as the refusals are, and taken off as they are by the next choice. The reason
    // names the image or the parameter file beside it, both kept as they are on disk.
    const QString immagine = shell::PercorsoProgramma(CartellaScelta + u'\\' + nome);
    const QString testo = shell::CompongoTesto(QStringLiteral("TaraturaA"), QStringLiteral("SOFTWARENONSUGGERITO"),
                                               {shell::PercorsoMostrato(immagine), ecu::images::TestoIdentificativoNonScritto(rifiuto)});
    Segnalazione1.setCaption(
        programming::RifiutoMaiuscolo(testo, {immagine, SenzaEstensione(immagine) + shell::edizione().EstParametri}));
    // Marks the line as a refusal. TolgoRifiuto clears the line only when this is set, so other
    // messages survive the next pick.
    rifiuto_ = true;
}

void TaraturaA::SceltaMappe()
{
    const QString nome = ListaMappature.FileName();
    if (nome.isEmpty() || CartellaScelta.isEmpty() || SceltaBloccata())
        return;
    TolgoRifiuto();
    NomeMappature.setText(nome);
    // Set without ImpostoCasella, so ClickP_Mappatura can run: with the parameters unticked it
    // names the image of the same base. NomeMappature has to be filled before this, because that
    // handler takes the tick off again when the name is empty.
    P_Mappatura.setValue(1);
    if (!NomeOVQ.Text().isEmpty())
        return;
    // Reached only when no image has been named yet. The first one in the list with the same base
    // name is taken, ignoring case; if there is none, the name stays empty.
    for (int i = 0; i < ListaOVQ.ListCount(); ++i) {
        if (SenzaEstensione(ListaOVQ.List(i)).compare(SenzaEstensione(nome), Qt::CaseInsensitive) == 0) {
            NomeOVQ.setText(ListaOVQ.List(i));
            return;
        }
    }
}

void TaraturaA::ClickP_Software()
{
    // Works in both directions: ticking completes the names from the image already chosen, or
    // takes the tick back if there is none; unticking forgets the image and, depending on the
    // edition, the maps.
    if (!P_Software.Enabled() || SceltaBloccata())
        return;
    const shell::Edizione &e = shell::edizione();
    if (P_Software.Value() == 1) {
        Segnalazione1.setCaption(QString());
        if (NomeOVQ.Text().trimmed().isEmpty()) {
            ImpostoCasella(P_Software, 0);
            if (!e.EdizioneKPW)
                ImpostoCasella(P_Mappatura, 0);
            return;
        }
        const QString base = SenzaEstensione(NomeOVQ.Text());
        NomeOVQ.setText(base + e.EstImmagine);
        // Outside KPW parameters and maps go as a pair, so the map name is rebuilt from the
        // image's base and its box ticked. In KPW a name is only proposed where there was none,
        // and the tick is left alone.
        if (!e.EdizioneKPW) {
            NomeMappature.setText(base + e.EstMappe);
            ImpostoCasella(P_Mappatura, 1);
        } else if (NomeMappature.Text().isEmpty()) {
            NomeMappature.setText(base + e.EstMappe);
        }
        return;
    }
    NomeOVQ.setText(QString());
    // A list widget keeps its current row after clearSelection, so that is dropped too; otherwise
    // the forgotten file would still count as current.
    ListaOVQ.clearSelection();
    ListaOVQ.setCurrentRow(-1);
    // In the KPW edition ticked maps stay when the parameters are taken off, because there they
    // can be sent on their own tick.
    if (!e.EdizioneKPW || P_Mappatura.Value() == 0) {
        NomeMappature.setText(QString());
        ImpostoCasella(P_Mappatura, 0);
    }
    PuntoListe(CartellaScelta);
}

void TaraturaA::ClickP_Mappatura()
{
    // Same pattern as ClickP_Software, for the maps: a tick without a file name is taken back, and
    // unticking forgets the name and the list's selection.
    if (!P_Mappatura.Enabled() || SceltaBloccata())
        return;
    if (P_Mappatura.Value() == 1) {
        Segnalazione1.setCaption(QString());
        if (NomeMappature.Text().trimmed().isEmpty())
            ImpostoCasella(P_Mappatura, 0);
        else if (P_Software.Value() == 0)
            NomeOVQ.setText(SenzaEstensione(NomeMappature.Text()) + shell::edizione().EstImmagine);
        return;
    }
    NomeMappature.setText(QString());
    ListaMappature.clearSelection();
    ListaMappature.setCurrentRow(-1);
    // With the parameters unticked the image name stood there only for the maps' sake, so it goes
    // with them. With the parameters ticked it is still needed.
    if (P_Software.Value() == 0)
        NomeOVQ.setText(QString());
    PuntoListe(CartellaScelta);
}

void TaraturaA::ClickProgCentralina()
{
    // Only ticking needs a check: without a software name the tick is taken back, because the run
    // would have nothing to send.
    if (!ProgCentralina.Enabled() || ProgCentralina.Value() != 1 || SceltaBloccata())
        return;
    Segnalazione1.setCaption(QString());
    if (NomeOVQSw.Text().isEmpty())
        ImpostoCasella(ProgCentralina, 0);
}

void TaraturaA::ClickAvanzate()
{
    if (SceltaBloccata())
        return;
    Avanzate.setVisible(false);
    Avanzate.setEnabled(false);
    ElencoSw.setVisible(true);
    ElencoSw.setEnabled(true);
    // The focus comes last, once the list is visible and enabled. Losing it again is what closes
    // the list, so without it a click elsewhere would leave the list open.
    ElencoSw.setFocus();
}

void TaraturaA::SceltaElencoSw()
{
    if (ElencoSw.ListIndex() < 0 || SceltaBloccata())
        return;
    TolgoRifiuto();
    NomeOVQSw.setText(ElencoSw.Text());
    // Set so that ClickProgCentralina can run. The name is written first, because that handler
    // refuses a tick while NomeOVQSw is empty.
    ProgCentralina.setValue(1);
    VisualizzoVersione();
    ChiudoElencoSw();
}

void TaraturaA::ChiudoElencoSw()
{
    // Already closed: nothing to do. This also covers calls from AzzeroScelta, which does not know
    // whether the list is open.
    if (!ElencoSw.Visible() && Avanzate.Visible())
        return;
    Avanzate.setVisible(true);
    Avanzate.setEnabled(true);
    // Done before the list is disabled, so that Qt does not choose another control for the keys.
    // The focus change may bring LostFocus back into this method; the steps can be repeated
    // without changing the result.
    if (ElencoSw.hasFocus())
        Avanzate.setFocus();
    ElencoSw.setEnabled(false);
    ElencoSw.setVisible(false);
}

void TaraturaA::VisualizzoVersione()
{
    const QString nome = NomeOVQSw.Text();
    const std::optional<QString> letta =
        nome.isEmpty() ? std::nullopt
                       : ecu::images::LeggoIntestazioneS19(shell::PercorsoProgramma(QString::fromLatin1(ecu::images::CartellaSoftware) + u'\\'
                                                                       + SottocartellaSoftware + nome));
    // No software name or no readable header: the three labels are blanked, so the version of an
    // earlier choice does not stay beside the new one.
    if (!letta) {
        for (int i = 0; i < 3; ++i)
            Versione(i).setCaption(QString());
        return;
    }
    const QString &intestazione = *letta;
    // The header is cut into three consecutive pieces. QString's left and mid stop at the end of
    // the text, so a short header gives shorter or empty labels. The added space separates the
    // pieces on screen.
    Versione(0).setCaption(intestazione.left(LunghezzaFamiglia) + u' ');
    Versione(1).setCaption(intestazione.mid(LunghezzaFamiglia, LunghezzaVersione) + u' ');
    Versione(2).setCaption(intestazione.mid(LunghezzaFamiglia + LunghezzaVersione, LunghezzaVersione));
    // Side by side from the left edge of the software list.
    int x = ElencoSw.x();
    for (int i = 0; i < 3; ++i) {
        platform::Label &v = Versione(i);
        const int larghezza = QFontMetrics(v.font()).horizontalAdvance(v.Caption()) + 2;
        // These are pixels, unlike the twips that Move takes. With the list at 500 and texts 40
        // and 30 wide, the labels start at 500, 542 and 574.
        v.setGeometry(x, v.y(), larghezza, v.height());
        x += larghezza;
    }
}

// ---- the operations of the timer -----------------------------------------------------------

namespace {

// RegistroTaraturaA gives the same bounds as plain numbers to the negative answer handler, so
// change both together. The -1 written when a run ends falls outside, which is what releases the
// choice.
constexpr int PrimoCodiceBanda = 100;
constexpr int UltimoCodiceBanda = 199;
constexpr int CodiceRicollegamentoBanda = 126;
constexpr int CodiceCaricatoreRipreso = 168;

bool CodiceDellaBanda(int codice)
{
    return codice >= PrimoCodiceBanda && codice <= UltimoCodiceBanda;
}

kline::IdentitaMemorizzata IdentitaAttuale()
{
    const kline::IdentitaCentralina &id = kline::stato().IdentificazioneECU;
    return {id.CodiceHardware, id.Matricola, id.Codice77};
}

bool Modello93()
{
    return shell::edizione().modello() == shell::Modello::M93;
}

} // namespace

bool TaraturaA::CorsaInCorso() const
{
    // The run's next message may be waiting in MessaggioDifferito while the current code is
    // already outside the band. Testing the current code alone would unlock the choice between two
    // steps of the same run.
    const kline::StatoLink &l = kline::stato();
    return CodiceDellaBanda(l.CodiceRichiesta)
           || (!l.MessaggioDifferito.Messaggio.isEmpty() && CodiceDellaBanda(l.MessaggioDifferito.Codice));
}

void TaraturaA::ChiedoUscita()
{
    if (CorsaInCorso()) {
        RifiutoUscita();
        return;
    }
    // A press already waiting is not replaced by the exit; the first request is served, and the
    // exit has to be asked for again.
    if (Operazione == OperazioneTaratura::Nessuna)
        Operazione = OperazioneTaratura::Esco;
}

void TaraturaA::TolgoRifiuto()
{
    // The refusal of the last Programma was about the choice it saw: it does not stand beside
    // another one.
    if (std::exchange(rifiuto_, false))
        Segnalazione1.setCaption(QString());
}

void TaraturaA::RifiutoUscita()
{
    platform::beep();
    emit kline::avvisi().segnalazione1(TestoTaraturaA(QStringLiteral("USCITARIFIUTATA")));
}

void TaraturaA::ClickProgramma()
{
    // Only noted here: EseguoOperazione acts on it at a tick when the link can send. A second
    // press before then finds Operazione taken and is ignored.
    if (Operazione == OperazioneTaratura::Nessuna && !SceltaBloccata())
        Operazione = OperazioneTaratura::ProgrammoCentralina;
}

void TaraturaA::ClickProgrammaC()
{
    if (Operazione == OperazioneTaratura::Nessuna && !SceltaBloccata())
        Operazione = OperazioneTaratura::ProgrammoCaricatore;
}

void TaraturaA::BloccoScelta(bool bloccata)
{
    // The timer calls this at each tick, so a repeated state must do nothing. A second lock would
    // store the controls as disabled, since the first one had disabled them, and unlocking would
    // then leave them off.
    if (bloccata == bloccata_)
        return;
    bloccata_ = bloccata;
    // The line now belongs to the run, or to its outcome, so the next pick must not clear it as if
    // it were an old refusal.
    rifiuto_ = false;
    if (bloccata) {
        for (QWidget *w : std::initializer_list<QWidget *>{&LMappe, &ListaOVQ, &ListaMappature, &P_Software, &P_Mappatura,
                                                           &ProgCentralina, &Avanzate, &ElencoSw, &Programma,
                                                           &AggCaricatore, &ProgrammaC}) {
            // The control's own enabling: one inside a frame disabled at the time (the ECU box
            // under the open loader box) comes back with the frame.
            sbloccati_.emplace_back(w, !w->testAttribute(Qt::WA_ForceDisabled));
            w->setEnabled(false);
        }
        // The control that had the keys may be among those just disabled.
        TengoTasti();
        return;
    }
    for (auto [w, abilitato] : sbloccati_)
        // A button the run's end hid (the loader's, after its update) stays off.
        w->setEnabled(abilitato && !w->isHidden());
    sbloccati_.clear();
}

void TaraturaA::TengoTasti()
{
    // The keys stay on the screen while a run has the choice locked or the screen disabled: on
    // the Exit that is shown, never left to the first box the window finds for them.
    const QWidget *fuoco = QApplication::focusWidget();
    if (fuoco && isAncestorOf(fuoco) && fuoco->isEnabled())
        return;
    platform::CommandButton &uscita = BoxProg(1).isHidden() ? Esci : AnnullaCar;
    // isVisibleTo looks at visibility within this screen, so the button qualifies even while the
    // screen itself is not shown yet.
    if (isEnabled() && uscita.isEnabled() && uscita.isVisibleTo(this))
        uscita.setFocus(Qt::OtherFocusReason);
}

void TaraturaA::EseguoOperazione()
{
    // The choice is locked while a run is in progress, and given back after it.
    BloccoScelta(CorsaInCorso());
    // An operation starts only between requests and while the main window takes input.
    const kline::StatoLink &l = kline::stato();
    // Returning here keeps Operazione, so a press made while an answer is awaited is served at a
    // later tick. An unidentified ECU, below, drops the press instead.
    if (!l.PossoInviare)
        return;
    if (const QWidget *finestra = shell::FinestraPrincipale(); finestra && !finestra->isEnabled())
        return;
    // Without an identified ECU a press of either programming button is forgotten.
    if ((l.IdentificazioneECU.CodiceHardware.trimmed().isEmpty() || l.TipoProdottoECU == 0)
        && Operazione != OperazioneTaratura::Esco) {
        Operazione = OperazioneTaratura::Nessuna;
        return;
    }
    switch (Operazione) {
    case OperazioneTaratura::ProgrammoCentralina:
        AvvioProgrammazione();
        return;
    case OperazioneTaratura::ProgrammoCaricatore:
        AvvioCaricatore();
        return;
    case OperazioneTaratura::Esco:
        Operazione = OperazioneTaratura::Nessuna;
        // Tested again because a run may have begun after the exit was asked for. The request has
        // already been cleared, so the exit is dropped rather than carried out later.
        if (CorsaInCorso())
            return;
        // Stopped before the warning: if that runs its own event loop, further ticks would
        // otherwise enter this method while the screen is leaving.
        CosaFaccio.setEnabled(false);
        // A run that erased and did not complete: the car is not to be driven so.
        ecu::AvvisoEcuNonIntegra();
        shell::ScaricoVideata(this);
        shell::CaricoMenu();
        shell::AggiornoTitoloPrincipale();
        return;
    default:
        return;
    }
}

void TaraturaA::RifiutoMotore(CorsaRifiutata corsa)
{
    platform::beep();
    QString chiave = QStringLiteral("MOTORECARICATORE");
    // The text for an ECU run depends on whether its software is ticked; a refused loader update
    // has a text of its own.
    if (corsa == CorsaRifiutata::Centralina)
        chiave = ProgCentralina.Value() == 1 ? QStringLiteral("SEGNALAZIONE1.0") : QStringLiteral("SEGNALAZIONE1.1");
    Segnalazione1.setCaption(programming::RifiutoMaiuscolo(TestoTaraturaA(chiave)));
    rifiuto_ = true;
}

void TaraturaA::FuocoSu(int fuoco)
{
    switch (programming::FuocoAvvio(fuoco)) {
    case programming::FuocoAvvio::ListaMappature: ListaMappature.setFocus(Qt::OtherFocusReason); break;
    case programming::FuocoAvvio::ListaOVQ: ListaOVQ.setFocus(Qt::OtherFocusReason); break;
    case programming::FuocoAvvio::Albero: LMappe.setFocus(Qt::OtherFocusReason); break;
    case programming::FuocoAvvio::Avanzate: Avanzate.setFocus(Qt::OtherFocusReason); break;
    default: break;
    }
}

void TaraturaA::AvvioProgrammazione()
{
    // Cleared before anything can return, so one press gives one attempt; after a refusal the
    // installer has to press again.
    Operazione = OperazioneTaratura::Nessuna;
    const std::array<std::int16_t, 11> &parole = ecu::stato().DatiTempoReale[0].Stato;
    // On the M93 model both conditions must hold. Word 1 equal to 3 has bit 0 set, so with word 0
    // equal to 1 the start is refused; word 1 equal to 2 lets it through.
    if (Modello93() && (parole[1] & 1) != 0 && parole[0] != 0) {
        RifiutoMotore(CorsaRifiutata::Centralina);
        return;
    }
    platform::showHourglass();
    Segnalazione1.setCaption(QString());
    if (!kline::stato().Collegato) {
        platform::resetPointer();
        return;
    }
    // The checks and the question about short software may process events. With the timer on,
    // EseguoOperazione could be entered again meanwhile, so it is off until the end of this
    // method, where each branch arrives.
    CosaFaccio.setEnabled(false);
    if (P_Software.Value() == 0 && P_Mappatura.Value() == 0 && ProgCentralina.Value() == 0) {
        platform::beep();
        Segnalazione1.setCaption(programming::RifiutoMaiuscolo(programming::MessaggioAvvio(QStringLiteral("SEGNALAZIONE_24"))));
        rifiuto_ = true;
    } else if (!kline::ChiaveDisponibile()) {
        // The run opens with the security access: without its key nothing is prepared or sent.
        platform::beep();
        Segnalazione1.setCaption(kline::TestoChiaveMancante());
        rifiuto_ = true;
    } else {
        // The choice is copied here, so the checks work on values that do not move while they run.
        // They may disable and enable the screen through the callback.
        programming::SceltaAvvio scelta;
        scelta.parametri = P_Software.Value() == 1;
        scelta.mappe = P_Mappatura.Value() == 1;
        scelta.software = ProgCentralina.Value() == 1;
        scelta.NomeOVQ = NomeOVQ.Text();
        scelta.NomeMappature = NomeMappature.Text();
        scelta.NomeOVQSw = NomeOVQSw.Text();
        scelta.CartellaScelta = CartellaScelta;
        scelta.RadiceScelta = RadiceScelta;
        scelta.SottocartellaSoftware = SottocartellaSoftware;
        const programming::EsitoAvvio esito = programming::ControlloAvvio(scelta, [this](bool abilitata) { setEnabled(abilitata); });
        CodiceCentralina = esito.CodiceCentralina;
        if (!esito.valido()) {
            platform::beep();
            // The checks' refusals are shown in upper case, the files they name as on disk.
            Segnalazione1.setCaption(programming::RifiutoMaiuscolo(esito.messaggio, FileDellaScelta(scelta)));
            rifiuto_ = true;
            if (esito.abilitoAvanzate)
                Avanzate.setEnabled(true);
            // After Avanzate has been enabled, because a disabled button cannot take the focus the
            // refusal may ask for.
            FuocoSu(int(esito.fuoco));
        } else if (esito.MisuraSoftware.corto
                   && !ConfermoSoftwareCorto(ecu::statoProgrammazione().PercorsoSoftware, esito.MisuraSoftware)) {
            // The text takes the path before AnnulloCorsa, so it does not depend on what
            // cancelling leaves in the shared state.
            Segnalazione1.setCaption(TestoSoftwareNonInviato(ecu::statoProgrammazione().PercorsoSoftware));
            programming::AnnulloCorsa();
            rifiuto_ = true;
        } else {
            // Stored before the run starts: if the link drops, RipresaCollegamento compares the
            // ECU that answers with this one before it sends anything more.
            identitaCorsa_ = IdentitaAttuale();
            Segnalazione1.setCaption(shell::TestoSegnalazioni("SEGNALAZIONE_82"));
            programming::AvvioCorsa(programming::CodiceAvvioProgrammazione);
            // Locked at once rather than at the next tick, so the choice cannot change between the
            // start and the timer's next look.
            BloccoScelta(true);
            Avanzamento.Nascondo();
        }
    }
    CosaFaccio.setEnabled(true);
    platform::resetPointer();
}

void TaraturaA::AvvioCaricatore()
{
    Operazione = OperazioneTaratura::Nessuna;
    // A different test from the one for the ECU: here only word 0 counts, and 1 is still accepted
    // while 2 is refused.
    if (Modello93() && ecu::stato().DatiTempoReale[0].Stato[0] > 1) {
        RifiutoMotore(CorsaRifiutata::Caricatore);
        return;
    }
    Segnalazione1.setCaption(QString());
    if (!kline::stato().Collegato)
        return;
    if (!kline::ChiaveDisponibile()) {
        platform::beep();
        Segnalazione1.setCaption(kline::TestoChiaveMancante());
        return;
    }
    // ClickAggCaricatore leaves the chosen loader as the single entry of this hidden list. An
    // empty list gives an empty name, and the preparation decides on that.
    const QString base = CosaProgrammo.ListCount() > 0 ? CosaProgrammo.List(0) : QString();
    if (!base.isEmpty())
        CosaProgrammo.setListIndex(0);
    const programming::PreparazioneCaricatore caricatore = programming::PreparoCaricatore(base);
    if (!caricatore.valido()) {
        platform::beep();
        Segnalazione1.setCaption(programming::TestoRifiutoCaricatore(caricatore));
        rifiuto_ = true;
        return;
    }
    // A loader whose bytes end before the loader area does may be cut short: asked as the
    // software is, before anything is erased.
    if (caricatore.controllo.corto && !ConfermoSoftwareCorto(caricatore.file, caricatore.controllo)) {
        Segnalazione1.setCaption(TestoSoftwareNonInviato(caricatore.file));
        programming::AnnulloCorsa();
        rifiuto_ = true;
        return;
    }
    // From here the steps match those of an ECU run: identity first for the comparison after a
    // reconnection, then the start, then the immediate lock.
    identitaCorsa_ = IdentitaAttuale();
    programming::AvvioCorsa(programming::CodiceAvvioCaricatore);
    BloccoScelta(true);
    Avanzamento.Nascondo();
}

void TaraturaA::ClickAggCaricatore()
{
    // Finds the loader file that suits the edition's model and opens the loader box over the ECU
    // choice. Nothing is sent here; that waits for ProgrammaC and the timer.
    if (!kline::stato().Collegato || CorsaInCorso())
        return;
    SegnalazioneCar.setCaption(QString());
    Segnalazione1.setCaption(QString());
    CosaProgrammo.Clear();
    ElencoCaricatori.Refresh();
    QStringList file;
    // The list holds bare names, so the folder is put in front of each before the choice is made
    // among them.
    for (int i = 0; i < ElencoCaricatori.ListCount(); ++i)
        file << QDir(ElencoCaricatori.Path()).filePath(ElencoCaricatori.List(i));
    const programming::CaricatoreScelto scelto = programming::ScelgoCaricatore(file, programming::PrefissoCaricatore(shell::edizione().modello()));
    const QString percorso =
        shell::PercorsoProgramma(QString::fromLatin1(ecu::images::CartellaCaricatore) + u'\\' + scelto.Base + QStringLiteral(".S19"));
    if (!scelto.trovato() || !shell::EsisteFile(percorso)) {
        platform::beep();
        SegnalazioneCar.setCaption(TestoTaraturaA(QStringLiteral("SEGNALAZIONECAR.3")));
        // The loader box stays closed: its message is shown on the screen's own line too.
        Segnalazione1.setCaption(SegnalazioneCar.Caption());
        rifiuto_ = true;
        ProgrammaC.setEnabled(false);
        return;
    }
    // The list was cleared above, so this is entry 0, the one AvvioCaricatore reads back when the
    // update is started.
    CosaProgrammo.AddItem(scelto.Base);
    SegnalazioneCar.setCaption(
        programming::MessaggioCaricatore(programming::NumeroCaricatoreEcu(kline::stato().IdentificazioneECU.VersioneCaricatore), scelto.Numero));
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxProg(0), &AggCaricatore, &Esci})
        w->setEnabled(false);
    // The box has its own Exit: the screen's, disabled under it, is not shown beside it.
    Esci.setVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxProg(1), &ProgrammaC}) {
        w->setEnabled(true);
        w->setVisible(true);
    }
    // Both frames have the same top left corner, so this one has to be brought in front to be seen
    // and clicked.
    BoxProg(1).raise();
    // The control that had the keys is disabled with the programming frame: the box's Exit takes
    // them, never the button that programs.
    AnnullaCar.setFocus(Qt::OtherFocusReason);
}

void TaraturaA::ClickAnnullaCar()
{
    // Leaves the loader box and undoes what opening it changed. It is refused during a run,
    // because the box carries the run's messages and its exit.
    if (CorsaInCorso()) {
        RifiutoUscita();
        return;
    }
    // A run just ended gives its choice back first, so that the screen's next tick does not
    // put back the buttons as the box found them.
    BloccoScelta(false);
    BoxProg(0).setEnabled(kline::stato().LivelloCaricatore >= LivelloCaricatoreMinimo);
    Esci.setEnabled(true);
    Esci.setVisible(true);
    AggCaricatore.setEnabled(true);
    Segnalazione1.setCaption(QString());
    // Noted before the box is disabled, since that takes the focus away from the controls inside
    // it. The loader button gets the keys only if the box had them.
    const bool tasti = BoxProg(1).isAncestorOf(QApplication::focusWidget());
    BoxProg(1).setEnabled(false);
    BoxProg(1).setVisible(false);
    if (tasti)
        AggCaricatore.setFocus(Qt::OtherFocusReason);
}

bool TaraturaA::AltraCentralina() const
{
    // Compares with the ECU last accepted by this screen; during a run the other form is used,
    // with the identity stored when the run started.
    return AltraCentralina(kline::stato().IdentitaPrecedente);
}

bool TaraturaA::AltraCentralina(const kline::IdentitaMemorizzata &prima) const
{
    return kline::AltraCentralina(prima, kline::stato().IdentificazioneECU).has_value();
}

void TaraturaA::AzzeroScelta()
{
    ecu::statoProgrammazione().LascioFileCorsa();
    for (platform::TextBox *t : {&NomeOVQ, &NomeMappature, &NomeOVQSw})
        t->setText(QString());
    for (platform::CheckBox *c : {&P_Software, &P_Mappatura, &ProgCentralina})
        ImpostoCasella(*c, 0);
    ElencoSw.Clear();
    ChiudoElencoSw();
    // Works because the software name was emptied above: with no name the labels are blanked
    // without reading a file.
    VisualizzoVersione();
    PuntoListe(QString());
}

void TaraturaA::NuovaCentralina()
{
    // What was chosen for the ECU before does not go to this one. It is the ECU met before
    // from now on, so a later reconnection with it keeps the choice. No run is in progress.
    BloccoScelta(false);
    kline::stato().IdentitaPrecedente = IdentitaAttuale();
    AzzeroScelta();
    // Needs the lock lifted first: filling the tree may end in ClickNodo, which does nothing while
    // the choice is locked.
    RiempioAlbero();
}

void TaraturaA::CorsaAltraCentralina(const kline::CentralinaDiversa &altra)
{
    kline::StatoLink &l = kline::stato();
    qCWarning(logProgrammazione).noquote() << "programming stopped: another ECU answered the reconnection"
                                           << l.IdentificazioneECU.Matricola;
    // Takes the run out of the band, stops the queue and drops the maps still to be written, so
    // nothing meant for the first ECU reaches this one. NuovaCentralina, at the end, counts on no
    // run being in progress.
    l.CodiceRichiesta = -1;
    l.CodaMessaggi.Fermo();
    ecu::statoProgrammazione().MappeDaScrivere = false;
    Avanzamento.Fine();
    // Which ECU answered instead of the one being programmed, in the words every run uses.
    Segnalazione1.setCaption(kline::TestoAltraCentralina(altra));
    BoxProg(0).setEnabled(l.LivelloCaricatore >= LivelloCaricatoreMinimo);
    platform::resetPointer();
    setEnabled(true);
    NuovaCentralina();
}

void TaraturaA::TimeOutCollegamento(int codice)
{
    // Done before the code is looked at: whichever request timed out, the screen must not stay
    // disabled waiting for an answer.
    setEnabled(true);
    kline::StatoLink &l = kline::stato();
    if (codice == CodiceRicollegamentoBanda) {
        // The periodic request's own path has counted it already.
        if (!l.RichiestaCiclica)
            TentativoFallito(codice);
        return;
    }
    if (!CodiceDellaBanda(codice))
        return;
    // The run's files are closed at whatever stage it stopped; one that starts again begins from
    // its security access.
    ecu::ChiudoFileProgrammazione();
    // Before the security access is answered nothing was written: the queue of the maps goes
    // with the run that starts again.
    if (codice != programming::CodiceAvvioProgrammazione && codice != programming::CodiceAvvioCaricatore) {
        l.CodaMessaggi.Svuoto();
        ecu::statoProgrammazione().MappeDaScrivere = false;
    }
    // A run not past its security access starts again after the reconnection; any other is
    // over.
    if (kline::CodiceDaRiprendere(codice))
        Avanzamento.Nascondo();
    else
        Avanzamento.Fine();
    Segnalazione1.setCaption(shell::TestoSegnalazioni("SEGNALAZIONE_22"));
}

void TaraturaA::TentativoFallito(int codice)
{
    if (codice != CodiceRicollegamentoBanda)
        return;
    // After the programming's reset the ECU does not come back: given up at the link's limit,
    // so that a dead ECU cannot keep the reconnection for ever.
    kline::StatoLink &l = kline::stato();
    // The count goes up before the comparison, so with a limit of 5 the fifth failure ends the
    // waiting.
    ++l.TentativiFalliti;
    if (l.TentativiFalliti >= kline::LimiteTentativiFalliti()) {
        // Has to come before FineProgrammazione, which sets the lock from CorsaInCorso: with the
        // reconnection code still in place the choice would stay locked.
        l.CodiceRichiesta = -1;
        FineProgrammazione();
    }
}

void TaraturaA::FineProgrammazione()
{
    // The programming was checked before the reset: complete, told once the screen is usable.
    setEnabled(true);
    BloccoScelta(CorsaInCorso());
    Segnalazione1.setCaption(shell::TestoSegnalazioni("SEGNALAZIONE_70"));
}

void TaraturaA::RinunciaCorsa(int)
{
    // A negative answer to any code of the band ends the run in the same way, so the code received
    // is not looked at. The files and the bar are closed first, and the reset request goes out
    // last.
    ecu::ChiudoFileProgrammazione();
    Avanzamento.Fine();
    setEnabled(true);
    Segnalazione1.setCaption(shell::TestoSegnalazioni("SEGNALAZIONE_22"));
    kline::InvioRichiesta(kline::RichiestaReset(), CodiceRinuncia, programming::TimeOutAvvio);
}

void TaraturaA::RipresaCollegamento(int codice)
{
    kline::StatoLink &l = kline::stato();
    // What happens after a reconnection depends on the request that was lost: a run stopped at its
    // start begins again, the reconnection after programming closes it, and any other code only
    // checks which ECU answered.
    switch (codice) {
    case programming::CodiceAvvioProgrammazione:
        // Compared with the identity stored at the start of the run, not with the one met on
        // entry. The result also carries what differs, which the message shows.
        if (const auto altra = kline::ConfrontoCentralina(identitaCorsa_, l.IdentificazioneECU)) {
            CorsaAltraCentralina(*altra);
            return;
        }
        setEnabled(false);
        Segnalazione1.setCaption(shell::TestoSegnalazioni("SEGNALAZIONE_82"));
        ecu::statoLettura().ContatoreAvanzamento = 0;
        // Asking for the seed under the start code repeats the security access, so the run goes
        // through its opening steps again.
        kline::InvioRichiesta(kline::RichiestaSeme(), programming::CodiceAvvioProgrammazione, programming::TimeOutAvvio);
        return;
    case CodiceRicollegamentoBanda:
        BoxProg(0).setEnabled(l.LivelloCaricatore >= LivelloCaricatoreMinimo);
        // Cleared first, because FineProgrammazione below reads the band to decide whether to
        // unlock.
        l.CodiceRichiesta = -1;
        Avanzamento.Fine();
        // The ECU programmed is back: its programming is complete. Another ECU that answered
        // is told by its own path.
        if (!AltraCentralina(identitaCorsa_))
            FineProgrammazione();
        return;
    case programming::CodiceAvvioCaricatore:
    case CodiceCaricatoreRipreso:
        if (const auto altra = kline::ConfrontoCentralina(identitaCorsa_, l.IdentificazioneECU)) {
            CorsaAltraCentralina(*altra);
            return;
        }
        setEnabled(false);
        // The loader may start over from either of the two codes, so the retries counted before
        // the interruption are not charged to the new attempt.
        l.ContaRitentativi = 0;
        ecu::statoLettura().ContatoreAvanzamento = 0;
        kline::InvioRichiesta(kline::RichiestaSeme(), programming::CodiceAvvioCaricatore, programming::TimeOutAvvio);
        return;
    default:
        break;
    }
    BoxProg(0).setEnabled(l.LivelloCaricatore >= LivelloCaricatoreMinimo);
    // The same ECU keeps the choice made on the screen; a different one empties it and becomes the
    // reference for later reconnections.
    if (AltraCentralina())
        NuovaCentralina();
}

// ---- layout -----------------------------------------------------------------------------------

void TaraturaA::Disposizione()
{
    // Sizes are in twips. The rows are stacked from the bottom up: with a height of 9000 the exit
    // goes to 9000 - 540 = 8460, the message two text rows and 300 above it, and the loader button
    // 600 above the message.
    const int w = ScaleWidth(), h = ScaleHeight();
    screens::DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    const int altezzaTasto = 450, larghezzaTasto = 1500;
    const int yBox = 800;
    const int yEsci = h - int(1.2 * altezzaTasto);
    const int ySegnalazione = yEsci - 2 * AltezzaRiga - 300;
    const int yCaricatore = ySegnalazione - altezzaTasto - 150;
    // The minimum sizes keep the columns and lists inside from shrinking to nothing in a small
    // window; there the boxes may reach past its edge.
    const int larghezzaBox = std::max(6000, w - 2 * MargineTaraturaA);
    const int altezzaBox = std::max(4000, yCaricatore - 100 - yBox);
    BoxProg(0).Move(MargineTaraturaA, yBox, larghezzaBox, altezzaBox);
    // Same corner as the ECU box but taller: it reaches the bottom of the loader button's row and
    // covers that button while open.
    BoxProg(1).Move(MargineTaraturaA, yBox, larghezzaBox, yCaricatore + altezzaTasto - yBox);
    AggCaricatore.Move(MargineTaraturaA, yCaricatore, 2 * larghezzaTasto, altezzaTasto);
    Segnalazione1.Move(MargineTaraturaA, ySegnalazione, larghezzaBox, 2 * AltezzaRiga);
    // The 50 of gap and 250 of height use up the 300 left under the message, so the bar ends
    // exactly where the exit begins.
    BarraPercentuale.Move(MargineTaraturaA, ySegnalazione + 2 * AltezzaRiga + 50, larghezzaBox, 250);
    Esci.Move((w - larghezzaTasto) / 2, yEsci, larghezzaTasto, altezzaTasto);

    // Inside the ECU box: the tree at the left, the two file lists with their names and boxes,
    // then the software row, its version labels and its list, and the programming button.
    const int yInterno = 350;
    // With a box 11700 wide the tree takes 4680, the right part starts at 150 + 4680 + 200 = 5030
    // and is 11700 - 5030 - 150 = 6520 wide, and each list gets (6520 - 200) / 2 = 3160.
    const int larghezzaAlbero = larghezzaBox * 2 / 5;
    LMappe.Move(MargineTaraturaA, yInterno, larghezzaAlbero, altezzaBox - yInterno - MargineTaraturaA);
    const int x = MargineTaraturaA + larghezzaAlbero + 200;
    const int larghezzaDestra = larghezzaBox - x - MargineTaraturaA;
    const int larghezzaLista = (larghezzaDestra - 200) / 2;
    // Two fifths of the inner height: a box 5000 high gives (5000 - 350) * 2 / 5 = 1860, and 1200
    // is the least.
    const int altezzaListe = std::max(1200, (altezzaBox - yInterno) * 2 / 5);
    ListaOVQ.Move(x, yInterno, larghezzaLista, altezzaListe);
    ListaMappature.Move(x + larghezzaLista + 200, yInterno, larghezzaLista, altezzaListe);
    int y = yInterno + altezzaListe + 100;
    NomeOVQ.Move(x, y, larghezzaLista, AltezzaRiga);
    NomeMappature.Move(ListaMappature.Left(), y, larghezzaLista, AltezzaRiga);
    y += AltezzaRiga + 80;
    P_Software.Move(x, y, larghezzaLista, AltezzaRiga);
    P_Mappatura.Move(ListaMappature.Left(), y, larghezzaLista, AltezzaRiga);
    y += AltezzaRiga + 250;
    ProgCentralina.Move(x, y, larghezzaLista, AltezzaRiga);
    const int larghezzaAvanzate = 1500;
    // Shares its column with the Avanzate button: of the 3160 in the example above, 1500 go to the
    // button and 100 to the gap, leaving 1560 for the name.
    NomeOVQSw.Move(ListaMappature.Left(), y, larghezzaLista - larghezzaAvanzate - 100, AltezzaRiga);
    Avanzate.Move(ListaMappature.Left() + larghezzaLista - larghezzaAvanzate, y - 30, larghezzaAvanzate, AltezzaRiga + 60);
    y += AltezzaRiga + 100;
    // A provisional place, which fixes their row and height. VisualizzoVersione sets the final
    // widths and horizontal positions.
    for (int i = 0; i < 3; ++i)
        Versione(i).Move(ListaMappature.Left(), y, 800, AltezzaRiga);
    y += AltezzaRiga + 50;
    const int yProgramma = altezzaBox - altezzaTasto - MargineTaraturaA;
    // Fills what is left down to the programming button, but not less than 600.
    ElencoSw.Move(ListaMappature.Left(), y, larghezzaLista, std::max(600, yProgramma - y - 100));
    Programma.Move(x + larghezzaDestra - larghezzaTasto, yProgramma, larghezzaTasto, altezzaTasto);
    // Called after the software list has been moved, because the labels are lined up from its left
    // edge; this also restores them after each resize.
    VisualizzoVersione();

    // The loader box: its message at the top, its buttons at the bottom, over the loader
    // button's row.
    SegnalazioneCar.Move(MargineTaraturaA, 2 * yInterno, larghezzaBox - 2 * MargineTaraturaA, 3 * AltezzaRiga);
    // Positions inside the box count from its own top, so yCaricatore - yBox puts the button level
    // with the loader button underneath.
    AnnullaCar.Move(larghezzaBox - larghezzaTasto - MargineTaraturaA, yCaricatore - yBox, larghezzaTasto, altezzaTasto);
    // The loader button is as wide as its caption needs, in either language.
    const int larghezzaCaricatore = std::max(larghezzaTasto, platform::pixelsToTwips(ProgrammaC.sizeHint().width()));
    // Placed leftwards from the exit, so a longer caption widens the button to the left and the
    // exit keeps its place.
    ProgrammaC.Move(AnnullaCar.Left() - larghezzaCaricatore - 200, AnnullaCar.Top(), larghezzaCaricatore, altezzaTasto);
}

// ---- registration ---------------------------------------------------------------------------

void RegistroTaraturaA()
{
    shell::RegistroVideata(QStringLiteral("TaraturaA"),
                           [](QWidget *parent) { return std::make_unique<TaraturaA>(parent); });
    // The link reaches this screen through these steps while a request times out, an attempt fails
    // or the connection returns; they are filed under the code Apertura writes in VideataAttiva.
    kline::PassiVideata passi;
    passi.TimeOut = screens::PassoAperta<TaraturaA>(&TaraturaA::TimeOutCollegamento);
    passi.TentativoFallito = screens::PassoAperta<TaraturaA>(&TaraturaA::TentativoFallito);
    passi.Ripresa = screens::PassoAperta<TaraturaA>(&TaraturaA::RipresaCollegamento);
    kline::RegistroPassiVideata(shell::CodiceVideata::TaraturaA, passi);
    // The same bounds as PrimoCodiceBanda and UltimoCodiceBanda: a negative answer to a request in
    // that range ends the run through RinunciaCorsa.
    kline::RegistroBandaNegativa(100, 199, screens::PassoAperta<TaraturaA>(&TaraturaA::RinunciaCorsa));
}

TaraturaA *TaraturaAAperta()
{
    return screens::AperturaVideata<TaraturaA>::Aperta();
}

} // namespace screens
