#include "screens/archive/SalvaORB.h"

#include "ecu/Stato.h"
#include "ecu/StatoCentralina.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "ecu/programming/VideataProgrammazione.h"
#include "screens/archive/Prove.h"
#include "ecu/automapping/StatoLight.h"
#include "files/AlberoCartelle.h"
#include "files/FileTaratura.h"
#include "files/NomiArchivio.h"
#include "files/SalvataggioOnline.h"
#include "files/SetArchivio.h"
#include "files/StatoFile.h"
#include "screens/archive/VideataUtilita.h"
#include "kline/AccessoSicuro.h"
#include "kline/Identificazione.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "platform/forms/Pointer.h"
#include "platform/forms/Units.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/SequenzaGuidata.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cmath>

namespace screens {

namespace {

const QString SezioneSalvaORB = QStringLiteral("SalvaORB");
constexpr int IntervalloPossoProg = 200;

// Twips of the layout.
constexpr int MargineSalvaORB = 240;
constexpr int AltezzaRigaSalvaORB = 330;
constexpr int DistanzaRigheSalvaORB = 90;
constexpr int LarghezzaEtichettaSalvaORB = 1800;
constexpr int LarghezzaPuntiSalvaORB = 150;
constexpr int LarghezzaAlberoSalvaORB = 6600;
constexpr int LarghezzaLista = 3600;
constexpr int LarghezzaEstensioneSalvaORB = 1200;
constexpr int LarghezzaTastoSalvaORB = 1500;
constexpr int AltezzaTastoSalvaORB = 450;
constexpr int DistanzaTasti = 240;
constexpr int LarghezzaVideata = 14000;   // outside the guided installation
constexpr int AltezzaVideata = 9400;
constexpr double AlberoPiuAlto = 1.2;     // the guided tree at exactly 1024 x 768

QString TestoSalvaORB(const QString &chiave)
{
    return shell::LeggoTesto(SezioneSalvaORB, chiave);
}

QString TestoSalvaORB(const QString &chiave, const QStringList &valori)
{
    return shell::CompongoTesto(SezioneSalvaORB, chiave, valori);
}
QString TestoSalvaORB(const char *chiave)
{
    return TestoSalvaORB(QString::fromLatin1(chiave));
}
std::function<void(SalvaORB &)> &invio()
{
    static std::function<void(SalvaORB &)> f;
    return f;
}

UsciteSalvaORB &uscite()
{
    static UsciteSalvaORB u;
    return u;
}

void AproGruppoMenu(int gruppo)
{
    if (uscite().AproGruppo)
        uscite().AproGruppo(gruppo);
}

std::function<QSize()> &risoluzione()
{
    static std::function<QSize()> f;
    return f;
}

QSize Risoluzione()
{
    if (risoluzione())
        return risoluzione()();
    const QScreen *schermo = QGuiApplication::primaryScreen();
    return schermo ? schermo->size() : QSize();
}

SceltaArchivio::Opzioni OpzioniSalva(std::function<void()> cambiata)
{
    SceltaArchivio::Opzioni o;
    o.cambiata = std::move(cambiata);
    o.tengoNomeDigitato = true;
    o.tengoNomiConCarburante = true;
    o.radiceComeBase = false;
    o.elenco = [](const QString &cartella, bool) { return files::ListaFileOVQ(cartella); };
    o.ultimaCartella = [] { return files::stato().PercorsoSalvaOnline; };
    o.ultimoNome = [] { return files::stato().FileSalvaOnline; };
    return o;
}

} // namespace

// What the run's answer handlers show on this screen.
class SalvaORB::Vista final : public ecu::VideataProgrammazione
{
public:
    explicit Vista(SalvaORB &s) : s_(s) {}
    void Segnalazione1(const QString &testo) override { s_.TestoCorsa(testo); }
    void MostroBarra(int percentuale) override
    {
        s_.BarraPercentuale.setValue(std::clamp(percentuale, 0, 100));
        s_.BarraPercentuale.setEnabled(true);
        s_.BarraPercentuale.setVisible(true);
    }
    void NascondoBarra() override
    {
        s_.BarraPercentuale.setEnabled(false);
        s_.BarraPercentuale.setVisible(false);
    }
    void Abilito() override { s_.setEnabled(true); }
    QString LabMenu() const override { return s_.LabMenu.Caption(); }
    void AproGruppo(int gruppo) override
    {
        AproGruppoMenu(gruppo);
    }

private:
    SalvaORB &s_;
};

SalvaORB::SalvaORB(QWidget *parent)
    : platform::Form(parent), LMappe(this), NomeMarca(this), NomeModello(this), NomeCentralina(this),
      NomeOrbMod(this), LabEste(this), ListaOVQ1(this), Segnalazione(this), Segnalazione1(this),
      BarraPercentuale(this), SalvaF(this), NoF(this), EsciF(this), Esci(this), TastoOK(this), AvantiTar(this),
      IndietroTar(this), PossoProg(this), LabMenu(this), OpzMenu(this),
      vista_(std::make_unique<Vista>(*this)),
      scelta_({LMappe, NomeMarca, NomeModello, NomeCentralina, NomeOrbMod, ListaOVQ1}, OpzioniSalva([this] { SceltaCambiata(); })),
      invio_([this](const programming::AvvisoInvio &avviso) { MostroInvio(avviso); },
             [this] { return programming::UscitaInvio{CodiceMenu(), OpzMenu.Caption().trimmed(), guidata_}; }),
      // The run's answers reach this screen's view while it is open. A screen opened from here
      // (the save gate's next screen) may hold the screen in front already when this one goes.
      apertura_(*this, {ecu::PostoVista(&ecu::ImpostoVideataProgrammazione, &ecu::videataProgrammazione,
                                        ecu::SchermoProgrammazione::SalvaORB, vista_.get())})
{
    setObjectName(QString::fromLatin1(NomeSalvaORB));
    CreoControlli();
    Apertura();
}

SalvaORB::~SalvaORB() = default;

void SalvaORB::CreoControlli()
{
    const std::pair<QWidget *, const char *> nomi[] = {
        {&LMappe, "LMappe"},         {&NomeMarca, "NomeMarca"},
        {&NomeModello, "NomeModello"}, {&NomeCentralina, "NomeCentralina"},
        {&NomeOrbMod, "NomeOrbMod"}, {&LabEste, "LabEste"},
        {&ListaOVQ1, "ListaOVQ1"},   {&Segnalazione, "Segnalazione"},
        {&Segnalazione1, "Segnalazione1"}, {&BarraPercentuale, "BarraPercentuale"},
        {&SalvaF, "SalvaF"},         {&NoF, "NoF"},
        {&EsciF, "EsciF"},           {&Esci, "Esci"},
        {&TastoOK, "TastoOK"},       {&AvantiTar, "AvantiTar"},
        {&IndietroTar, "IndietroTar"}, {&LabMenu, "LabMenu"},
        {&OpzMenu, "OpzMenu"},
    };
    for (auto [controllo, nome] : nomi)
        controllo->setObjectName(QLatin1String(nome));
    for (int i = 0; i < 4; ++i) {
        LabSF.Load(i, this);
        DuePunti.Load(i, this).setCaption(QStringLiteral(": "));
    }
    ListaOVQ1.setSortingEnabled(true);
    for (platform::Label *l : {&Segnalazione, &Segnalazione1}) {
        l->setForeColor(platform::colour::Red);
        l->setWordWrap(true);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{&BarraPercentuale, &Esci, &TastoOK, &AvantiTar, &IndietroTar,
                                                      &LabMenu, &OpzMenu})
        w->setVisible(false);
    PossoProg.setInterval(IntervalloPossoProg);
    PossoProg.setEnabled(false);
    scelta_.OrdineTab(SalvaF);
    // A double-click opens a folder and never closes it: the screen may open with the tree
    // already open on the last save, and a double-click on the open root then keeps it open.
    LMappe.setExpandsOnDoubleClick(false);
    QObject::connect(&LMappe, &QTreeWidget::itemDoubleClicked, &LMappe,
                     [](QTreeWidgetItem *nodo) { nodo->setExpanded(true); });

    SalvaF.Click = [this] { SalvaFClick(); };
    EsciF.Click = [this] { EsciFClick(); };
    addExitControls({&Esci, &EsciF});
    Esci.Click = [this] { EsciClick(); };
    NoF.Click = [this] { NoFClick(); };
    TastoOK.Click = [this] { TastoOKClick(); };
    AvantiTar.Click = [this] { AvantiTarClick(); };
    IndietroTar.Click = [this] { IndietroTarClick(); };
    PossoProg.Tick = [this] { invio_.AvvioInvio(); };
    // The keys reach the screen whatever control has the focus.
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (maiuscole & platform::shift::Shift)
            return;
        if (tasto == platform::key::Escape) {
            if (Esci.Enabled() && Esci.Visible())
                EsciClick();
            else if (EsciF.Enabled() && EsciF.Visible())
                EsciFClick();
            tasto = 0;
        } else if (guidata_ && shell::stato().ProceduraGuidataAttiva
                   && (tasto == platform::key::PageUp || tasto == platform::key::PageDown)) {
            platform::CommandButton &t = tasto == platform::key::PageUp ? AvantiTar : IndietroTar;
            if (t.Enabled() && t.Visible())
                t.Click();
            tasto = 0;
        }
    };
    Resize = [this] { Disposizione(); };
}

void SalvaORB::ImpostoTesti()
{
    const shell::Edizione &e = shell::edizione();
    if (guidata_) {
        setCaption(shell::SostituiscoPasso(shell::SostituiscoMarcatore(TestoSalvaORB("CAPTION.1"), QStringLiteral("Fxx"),
                                                                      e.EstImmagine)));
        riga_.Testo(TestoSalvaORB("SEGNALAZIONE.4"));
        MostroMotivo(TestoSalvaORB("SEGNALAZIONE1.2"), Motivo::Suggerimento);
    } else {
        setCaption(shell::SostituiscoMarcatore(TestoSalvaORB("CAPTION.0"), QStringLiteral("Fxx"), e.EstImmagine));
        riga_.Testo(TestoSalvaORB("SEGNALAZIONE.0"));
    }
    LabEste.setCaption(e.EdizioneKPW ? e.EstImmagine + u'/' + e.EstParametri.mid(1) : e.EstImmagine);
    for (int i = 0; i < 4; ++i)
        LabSF(i).setCaption(TestoSalvaORB(QStringLiteral("LABSF.%1").arg(i)));
    SalvaF.setCaption(shell::TestoTasto("SALVA"));
    NoF.setCaption(shell::TestoTasto("NO"));
    EsciF.setCaption(shell::TestoTasto(guidata_ ? "ESCI" : "ANNULLA"));
    Esci.setCaption(shell::TestoTasto("ESCI"));
    TastoOK.setCaption(shell::TestoTasto("OK"));
    AvantiTar.setCaption(shell::TestoTasto("AVANTI"));
    IndietroTar.setCaption(shell::TestoTasto("INDIETRO"));
}

void SalvaORB::ImpostoCicloStato()
{
    ImpostoLetturaStato(kline::stato().Parametri.Tempo_TP);
}

void SalvaORB::Apertura()
{
    shell::StatoShell &sh = shell::stato();
    const shell::Edizione &e = shell::edizione();
    QPalette tavolozza = palette();
    tavolozza.setColor(QPalette::Window, shell::ColoreQt(e.ColoreSfondo));
    setPalette(tavolozza);
    setAutoFillBackground(true);
    sh.VideataAttiva = shell::CodiceVideata::SalvaORB;
    guidata_ = sh.ProceduraGuidataAttiva;

    for (const char *carburante : {files::CartellaLPG, files::CartellaCNG})
        shell::CreoPercorso(shell::PercorsoProgramma(QLatin1String(files::CartellaArchivio) + u'\\' + QLatin1String(carburante) + u'\\'));
    if (e.EdizioneKPW && !e.EdizioneTKR && !e.EdizioneTKRHVP)
        shell::CreoPercorso(shell::PercorsoProgramma(QLatin1String(files::CartellaArchivio) + u'\\' + QLatin1String(files::CartellaLiquid) + u'\\'));
    mappaSalvata_ = 0;

    // A screen of the client area is a child without a border of its own.
    if (guidata_) {
        if (shell::AreaVideate())
            shell::DimensionoVideata(*this, 0);
        NoF.setEnabled(false);
        NoF.setVisible(false);
    } else {
        // Fixed in size, centred on the menu's width, at the top.
        if (QWidget *area = shell::AreaVideate()) {
            const int larghezzaMenu = platform::pixelsToTwips(area->width());
            Move(std::max(0, (larghezzaMenu - LarghezzaVideata) / 2), 0, LarghezzaVideata, AltezzaVideata);
            setFixedSize(size());
        }
        // The menu stays loaded behind it: out of sight while the screen is open, so that its
        // buttons do not show beside the screen. Every way out shows it again.
        if (platform::Form *menu = shell::MenuCaricato())
            menu->hide();
    }
    ImpostoTesti();
    ImpostoCicloStato();
    passoCorrente_ = sh.PassoGuidato;
    ecu::stato().DatiTempoReale[0].Stato[0] = 0;

    {
        const kline::SospendoTimeOut sospeso;
        files::PreparoImmagini(LMappe);
        files::CaricoMarchi(LMappe);
    }
    {
        // Held off across the clicks too: a click lists an ECU folder.
        const kline::SospendoTimeOut sospeso;
        files::CaricoAlberoMappeSalva(LMappe);
        if (guidata_) {
            const QStringList radici = LMappe.rootKeys();
            if (!radici.isEmpty()) {
                LMappe.setExpanded(radici.first(), true);
                LMappe.selectNode(radici.first());
                scelta_.ClickNodo(radici.first());
                const QStringList carburanti = LMappe.childKeys(radici.first());
                if (!carburanti.isEmpty()) {
                    LMappe.selectNode(carburanti.first());
                    scelta_.ClickNodo(carburanti.first());
                }
            }
        }
        const qint32 nodo = files::stato().NodoSalvaOnline;
        if (nodo > 0 && !LMappe.keyAt(nodo).isEmpty()) {
            LMappe.selectNode(LMappe.keyAt(nodo));
            scelta_.ClickNodo(LMappe.keyAt(nodo));
        }
        SalvaF.setEnabled(false);
        NoF.setEnabled(false);
        EsciF.setEnabled(true);
    }
    // Save and No wait for the ECU's state: said until the first status answer.
    if (!guidata_)
        MostroMotivo(TestoSalvaORB("SEGNALAZIONE1.11"), Motivo::Stato);
    Disposizione();
}

void SalvaORB::RiempioAlbero()
{
    LMappe.clearNodes();
    files::CaricoAlberoMappeSalva(LMappe);
    // As at load: the folder of the last save chosen and shown, the folders above it open. A
    // choice locked on a set filed keeps its names: the node is only shown.
    const qint32 nodo = files::stato().NodoSalvaOnline;
    if (nodo <= 0 || LMappe.keyAt(nodo).isEmpty())
        return;
    const QString chiave = LMappe.keyAt(nodo);
    LMappe.selectNode(chiave);
    if (!setArchiviato_)
        scelta_.ClickNodo(chiave);
}

int SalvaORB::CodiceMenu() const
{
    const QString testo = LabMenu.Caption().trimmed();
    qsizetype n = 0;
    if (n < testo.size() && (testo[n] == u'-' || testo[n] == u'+'))
        ++n;
    while (n < testo.size() && testo[n].isDigit())
        ++n;
    return testo.left(n).toInt();
}

bool SalvaORB::OpzioneMenu() const
{
    bool numero = false;
    OpzMenu.Caption().trimmed().toInt(&numero);
    return numero;
}

// ---- the save gate ----------------------------------------------------------------------------

void SalvaORB::StatoCentralina(const std::array<std::int16_t, 11> &stato)
{
    if (shell::stato().VideataAttiva != shell::CodiceVideata::SalvaORB || FaseCorrente() != Fase::Scelta)
        return;
    if (!ecu::SalvataggioConsentito(stato, shell::edizione().modello93())) {
        // A reason already shown waits under the engine's text, and comes back after it.
        if (const Motivo m = MotivoMostrato(); m != Motivo::Nessuno && m != Motivo::Stato)
            motivoSospeso_ = motivo_;
        MostroMotivo(TestoSalvaORB("SEGNALAZIONE.5"), Motivo::Stato);
        SalvaF.setEnabled(false);
        NoF.setEnabled(false);
        return;
    }
    if (MotivoMostrato() == Motivo::Stato) {
        const TestoMotivo sospeso = std::exchange(motivoSospeso_, {});
        if (sospeso.tipo != Motivo::Nessuno)
            MostroMotivo(sospeso.testo, sospeso.tipo);
        else
            TolgoMotivo();
    }
    const platform::TextBox *caselle[] = {&NomeMarca, &NomeModello, &NomeCentralina, &NomeOrbMod};
    const bool completa = std::all_of(std::begin(caselle), std::end(caselle),
                                      [](const platform::TextBox *t) { return !t->Text().trimmed().isEmpty(); });
    // Only a hint of the choice goes with the choice complete: a reason about the folder, the
    // names or the ECU's refusal stays until what it names changes.
    if (completa && MotivoMostrato() == Motivo::Suggerimento)
        TolgoMotivo();
    setEnabled(true);
    // Only enabled: a button the write-back has hidden stays hidden.
    SalvaF.setEnabled(true);
    EsciF.setEnabled(true);
    (guidata_ ? IndietroTar : NoF).setEnabled(true);
}

void SalvaORB::MostroMotivo(const QString &testo, Motivo tipo)
{
    riga1_.Avviso(testo, tipo);
    motivo_ = {testo, tipo};
}

SalvaORB::Motivo SalvaORB::MotivoMostrato() const
{
    return riga1_.Mostrato().value_or(Motivo::Nessuno);
}

void SalvaORB::TolgoMotivo()
{
    riga1_.Pulisco();
    motivo_ = {};
    motivoSospeso_ = {};
}

void SalvaORB::SceltaCambiata()
{
    const bool carburante = !scelta_.PercorsoBase().trimmed().isEmpty();
    if (motivoSospeso_.tipo == Motivo::Scelta || (carburante && motivoSospeso_.tipo == Motivo::Carburante))
        motivoSospeso_ = {};
    if (const Motivo m = MotivoMostrato(); m == Motivo::Scelta || (carburante && m == Motivo::Carburante))
        TolgoMotivo();
}

void SalvaORB::Abilito()
{
    setEnabled(true);
}

// ---- the save ---------------------------------------------------------------------------------

bool SalvaORB::ControlloScelta(SceltaArchivio::Scelta &scelta)
{
    if (scelta_.PercorsoBase().trimmed().isEmpty()) {
        // No fuel folder (the root alone, or nothing, chosen): said until one is chosen,
        // whatever the boxes hold.
        platform::beep();
        MostroMotivo(TestoSalvaORB("SEGNALAZIONE1.0"), Motivo::Carburante);
        return false;
    }
    const std::pair<platform::TextBox *, const char *> campi[] = {
        {&NomeMarca, "SEGNALAZIONE1.6"},
        {&NomeModello, "SEGNALAZIONE1.7"},
        {&NomeCentralina, "SEGNALAZIONE1.8"},
        {&NomeOrbMod, "SEGNALAZIONE1.9"},
    };
    for (auto [campo, chiave] : campi) {
        if (campo->Text().trimmed().isEmpty()) {
            MostroMotivo(TestoSalvaORB(chiave), Motivo::Suggerimento);
            return false;
        }
    }
    // Typed or pasted names reach a path only when plain and inside the archive.
    scelta = scelta_.Verifico();
    if (scelta.esito != SceltaArchivio::Esito::Scelta) {
        platform::beep();
        // The box named, with the name typed in it or the folder it gives.
        MostroMotivo(scelta_.TestoRifiuto(scelta, SezioneSalvaORB, "SEGNALAZIONE1.10", "SEGNALAZIONE1.13"), Motivo::Scelta);
        if (scelta.campo)
            scelta.campo->setFocus();
        return false;
    }
    return true;
}

void SalvaORB::SalvaFClick()
{
    TolgoMotivo();
    // The write-back opens with the security access: without its key nothing is filed over
    // the set already in the archive, nor sent.
    if (!kline::ChiaveDisponibile()) {
        ChiaveMancante();
        return;
    }
    if (riga_.Mostra(Avviso::ChiaveMancante))
        riga_.Testo(TestoSalvaORB(guidata_ ? "SEGNALAZIONE.4" : "SEGNALAZIONE.0"));
    const kline::SospendoTimeOut sospeso;
    if (!ConfermoIncerti())
        return;
    if (setArchiviato_) {
        // After a write-back that did not complete: the set of this showing, under the folder
        // and name locked since, filed again from the same working images without asking,
        // and written back.
        const QString &base = files::stato().PercorsoFileSalvato;
        if (ArchivioSet(base, !files::SetPresente(base).isEmpty() && !guidata_))
            SeInvio();
        return;
    }
    SceltaArchivio::Scelta scelta;
    if (!ControlloScelta(scelta))
        return;

    files::MemorizzoSalvaOnline(scelta.cartella, scelta.nome);
    files::StatoFile &s = files::stato();
    ecu::AzzeroCorrezioniLight();
    s.PercorsoFileSalvato = shell::PercorsoProgramma(scelta.cartella) + u'/' + scelta.nome;
    if (ScrivoSet(s.PercorsoFileSalvato))
        SeInvio();
}

bool SalvaORB::ScrivoSet(const QString &base)
{
    // Any member of a set there, of any kind, is a set the save replaces whole.
    const QStringList presenti = files::SetPresente(base);
    const bool esiste = !presenti.isEmpty();
    if (esiste) {
        platform::beep();
        // The question names the set and each of its files, in the guided installation too
        // (its second save step offers the first one's name); No is the default, so that
        // Enter keeps them.
        if (!files::ConfermoSostituzioneSet(base, presenti)) {
            platform::beep();
            NomeOrbMod.setEnabled(true);
            NomeOrbMod.setFocus();
            return false;
        }
    }
    return ArchivioSet(base, esiste);
}

bool SalvaORB::ArchivioSet(const QString &base, bool sostituisco)
{
    shell::AzzeroErroreFile();
    const files::SalvataggioOnline esito = files::SalvoSetOnline(base, sostituisco);
    switch (esito.esito) {
    case files::EsitoSalvataggioOnline::Salvato:
        mappaSalvata_ = esito.mappaSalvata ? -1 : 0;
        return true;
    case files::EsitoSalvataggioOnline::ConversioneFallita:
        // The write-back would erase the ECU and send a stale or missing image: the choice stays.
        platform::beep();
        if (esito.danno && esito.danno->tipo != files::DannoSet::Tipo::ParametriNonConvertiti) {
            // A working file not whole: the file and what is wrong with it, until Save looks again.
            MostroMotivo(TestoSalvaORB("SEGNALAZIONE1.12", {files::TestoDanno(*esito.danno)}), Motivo::Lavoro);
            return false;
        }
        // The parameter file named, with why it gives no image.
        shell::VisualizzoMessaggio(
            shell::SostituiscoMarcatore(shell::TestoSegnalazioni("SEGNALAZIONE_48", {esito.danno ? files::TestoDanno(*esito.danno) : QString()}),
                                        QStringLiteral("Fxx"), shell::edizione().EstImmagine),
            shell::Tasti::OK, shell::TestoSegnalazioni("TITOLO_1"));
        return false;
    case files::EsitoSalvataggioOnline::CartellaNonCreata:
    case files::EsitoSalvataggioOnline::ScritturaFallita:
        platform::beep();
        // The folder named, with the disk's reason.
        MostroMotivo(shell::ConMotivoFile(TestoSalvaORB("SEGNALAZIONE1.1", {shell::PercorsoMostrato(QFileInfo(base).absolutePath())})),
                     Motivo::Scelta);
        if (!setArchiviato_) {
            NomeOrbMod.setEnabled(true);
            NomeOrbMod.setFocus();
        }
        return false;
    }
    return false;
}

bool SalvaORB::ConfermoIncerti()
{
    const programming::IncertiSalvataggio incerti = programming::IncertiDaConfermare();
    if (incerti.vuoto())
        return true;
    const QString separatore = QStringLiteral(", ");
    const QString ignoti = incerti.ignoti.join(separatore);
    const QString nonTenuti = incerti.nonTenuti.join(separatore);
    const QString testo = incerti.nonTenuti.isEmpty() ? TestoSalvaORB("INCERTI.IGNOTI", {ignoti})
                          : incerti.ignoti.isEmpty()  ? TestoSalvaORB("INCERTI.NONTENUTI", {nonTenuti})
                                                      : TestoSalvaORB("INCERTI.ENTRAMBI", {ignoti, nonTenuti});
    platform::beep();
    // No, the default, files and sends nothing.
    return shell::VisualizzoMessaggio(testo, shell::Tasti::SiNo | shell::Tasti::IconaDomanda,
                                      shell::TestoSegnalazioni("TITOLO_2"), 1)
           == shell::Risposta::Si;
}

void SalvaORB::ChiaveMancante()
{
    platform::beep();
    riga_.Avviso(kline::TestoChiaveMancante(), Avviso::ChiaveMancante);
}

void SalvaORB::SeInvio()
{
    for (QWidget *w : std::initializer_list<QWidget *>{&LMappe, &NomeMarca, &NomeModello, &NomeCentralina,
                                                      &NomeOrbMod, &ListaOVQ1})
        w->setEnabled(false);
    for (platform::CommandButton *t : {&IndietroTar, &EsciF, &Esci, &NoF, &SalvaF}) {
        t->setEnabled(false);
        t->setVisible(false);
    }
    riga1_.Pulisco();
    riga_.Pulisco();
    if (!guidata_) {
        Esci.setEnabled(true);
        Esci.setVisible(true);
    }
    setArchiviato_ = true;
    invio_.SeInvio(MappaSalvata());
    PossoProg.setEnabled(true);
    if (invio())
        invio()(*this);
}

// ---- the write-back ---------------------------------------------------------------------------

void SalvaORB::MostroInvio(const programming::AvvisoInvio &avviso)
{
    using T = programming::AvvisoInvio::Tipo;
    const shell::Edizione &e = shell::edizione();
    switch (avviso.tipo) {
    case T::MotoreAcceso:
        riga1_.Avviso(TestoSalvaORB("SEGNALAZIONE.5"));
        Esci.setEnabled(false);
        return;
    case T::Partenza:
        PossoProg.setEnabled(false);
        TastoUscita().setEnabled(true);
        TastoUscita().setVisible(true);
        riga_.Pulisco();
        riga1_.Pulisco();
        return;
    case T::ChiaveMancante:
        TastiScelta();
        ChiaveMancante();
        return;
    case T::SetScartato:
        platform::beep();
        riga_.Avviso(TestoScartoInvio(*avviso.scarto));
        if (avviso.ripresa)
            riga1_.Pulisco();
        TastiScelta();
        return;
    case T::MappaRifiutata: {
        // Nothing was sent: the choice is offered again, the refusal told.
        platform::beep();
        const QString testo = shell::SostituiscoMarcatore(TestoSalvaORB("SEGNALAZIONE1.3"), QStringLiteral("Axx"), e.EstMappe);
        if (avviso.ripresa) {
            riga_.Avviso(testo);
            riga1_.Pulisco();
        } else {
            riga1_.Avviso(testo);
        }
        TastiScelta();
        return;
    }
    case T::Accesso:
        riga1_.Testo(shell::TestoSegnalazioni("SEGNALAZIONE_82"));
        return;
    case T::Ripartenza:
        // The screen shows the run again, not the failure the time-out left: its message
        // emptied, the choice buttons hidden, the run's way out back.
        for (platform::CommandButton *t : {&IndietroTar, &EsciF, &Esci, &NoF, &SalvaF}) {
            t->setEnabled(false);
            t->setVisible(false);
        }
        TastoUscita().setEnabled(true);
        TastoUscita().setVisible(true);
        riga_.Pulisco();
        setEnabled(false);
        riga1_.Testo(shell::TestoSegnalazioni("SEGNALAZIONE_82"));
        return;
    case T::AltraCentralina:
        // Which ECU answered, and what the one the set was being written into holds.
        riga_.Avviso(TestoSalvaORB(avviso.nonIntegra ? "SEGNALAZIONE.17" : "SEGNALAZIONE.16",
                                   {kline::TestoAltraCentralina(*avviso.altra)}));
        riga1_.Pulisco();
        TastiScelta();
        return;
    case T::RispostaPersa:
        SvuotoCorsa();
        return;
    case T::Riconnessione:
        // The ECU is resetting: the end follows once the link is back.
        riga_.Pulisco();
        Esci.setEnabled(true);
        return;
    case T::CorsaInterrotta:
        riga_.Avviso(avviso.mappe
                                 ? shell::SostituiscoMarcatore(TestoSalvaORB("SEGNALAZIONE.3"), QStringLiteral("Axx"), e.EstMappe)
                                 : shell::SostituiscoMarcatore(TestoSalvaORB("SEGNALAZIONE.11"), QStringLiteral("Fxx"), e.EstImmagine));
        TastiScelta();
        return;
    case T::AccessoNegato:
        // Nothing was written and no reset is owed: the choice comes back whole at once.
        SvuotoCorsa();
        platform::beep();
        riga_.Avviso(TestoSalvaORB("SEGNALAZIONE.15"));
        TastiScelta();
        return;
    case T::Rifiutata: {
        // Which write the ECU refused and why, on the line the save gate leaves alone.
        const QString passo = shell::SostituiscoMarcatore(
            shell::SostituiscoMarcatore(TestoSalvaORB(QStringLiteral("PASSO.%1").arg(avviso.passo)), QStringLiteral("Axx"),
                                        e.EstMappe),
            QStringLiteral("Fxx"), e.EstImmagine);
        riga_.Avviso(TestoSalvaORB("SEGNALAZIONE.14", {passo, avviso.motivo}));
        SvuotoCorsa();
        // The choice comes back with the set's folder and names: SALVA writes the same set
        // again once the reset has restarted the ECU and a status answer allows it (the save
        // gate); NO and ANNULLA leave without it.
        TastiScelta();
        SalvaF.setEnabled(false);
        NoF.setEnabled(false);
        return;
    }
    case T::RifiutoAvviato:
        riga1_.Testo(TestoSalvaORB("SEGNALAZIONE1.4"));
        return;
    case T::RifiutoRipetuto:
        riga1_.Testo(TestoSalvaORB("SEGNALAZIONE1.4"));
        if (avviso.negativa) {
            Esci.setEnabled(true);
            setEnabled(true);
        }
        return;
    case T::RifiutoAbbandonato:
        // The installer may refuse again or leave.
        TastiScelta();
        riga_.Avviso(TestoSalvaORB("SEGNALAZIONE.13"));
        MostroMotivo(avviso.motivo, Motivo::Ecu);
        return;
    case T::Ricollegato:
        RiempioAlbero();
        return;
    case T::FineOffline:
        // The switch to offline closes the screen itself: the menu it leaves must be usable.
        RidoMenu();
        if (uscite().PassoOffline)
            uscite().PassoOffline();
        else
            shell::ChiudoVideata(*this, false);
        return;
    case T::FineGuidata:
        NascondoTastiFine();
        riga_.Testo(TestoSalvaORB("SEGNALAZIONE.8"));
        for (platform::CommandButton *t : {&IndietroTar, &AvantiTar, &EsciF}) {
            t->setEnabled(true);
            t->setVisible(true);
        }
        AvantiTar.setFocus();
        return;
    case T::Fine:
        FineMenu(avviso);
        return;
    }
}

void SalvaORB::SvuotoCorsa()
{
    riga1_.Pulisco();
    vista_->NascondoBarra();
    BarraPercentuale.setValue(0);
}

void SalvaORB::NascondoTastiFine()
{
    setEnabled(true);
    riga1_.Pulisco();
    for (platform::CommandButton *t : {&Esci, &NoF, &SalvaF, &TastoOK, &IndietroTar, &AvantiTar, &EsciF}) {
        t->setEnabled(false);
        t->setVisible(false);
    }
}

void SalvaORB::FineMenu(const programming::AvvisoInvio &avviso)
{
    NascondoTastiFine();
    AproGruppoMenu(avviso.gruppo);
    riga_.Testo(TestoSalvaORB(avviso.rifiutato ? "SEGNALAZIONE.12" : "SEGNALAZIONE.9"));
    TastoOK.setEnabled(true);
    TastoOK.setVisible(true);
    // "Press OK": Enter and Space press it, the focus leaving the disabled fields.
    TastoOK.setFocus(Qt::OtherFocusReason);
}

void SalvaORB::TestoCorsa(const QString &testo)
{
    riga1_.Testo(testo);
    if (invio_.UscitaBloccata()) {
        Esci.setEnabled(false);
        EsciF.setEnabled(false);
    }
}

void SalvaORB::TastiScelta()
{
    PossoProg.setEnabled(false);
    setEnabled(true);
    for (platform::CommandButton *t : {&Esci, &NoF, &IndietroTar, &AvantiTar, &TastoOK, &SalvaF, &EsciF}) {
        t->setEnabled(false);
        t->setVisible(false);
    }
    // An array, not an initializer list: a list's elements would end with the conditional.
    const std::array<platform::CommandButton *, 3> scelta = guidata_
        ? std::array<platform::CommandButton *, 3>{&EsciF, &IndietroTar, &SalvaF}
        : std::array<platform::CommandButton *, 3>{&SalvaF, &NoF, &EsciF};
    for (platform::CommandButton *t : scelta) {
        t->setEnabled(true);
        t->setVisible(true);
    }
}

void SalvaORB::EsciClick()
{
    if (!Esci.Enabled())
        return;
    if (guidata_) {
        LascioGuidata();
        return;
    }
    // Before the first clearing write the run stops cleanly: nothing in the ECU has changed.
    ecu::AvvisoEcuNonIntegra();
    PossoProg.setEnabled(false);
    invio_.Interrompo();
    AproGruppoMenu(CodiceMenu());
    Scarico();
}

void SalvaORB::RidoMenu(bool menuAbilitato)
{
    platform::Form *menu = shell::MenuCaricato();
    if (!menu)
        return;
    if (menuAbilitato || (!guidata_ && CodiceMenu() != 99 && !OpzioneMenu()))
        menu->setEnabled(true);
    menu->show();
}

void SalvaORB::Scarico(bool menuAbilitato)
{
    PossoProg.setEnabled(false);
    RidoMenu(menuAbilitato);
    if (shell::stato().VideataAttiva == shell::CodiceVideata::SalvaORB)
        shell::stato().VideataAttiva = 0;
    shell::ScaricoVideata(this);
}

bool SalvaORB::LascioGuidata()
{
    // A run that erased and did not complete is told before the question, as outside the
    // guided installation.
    ecu::AvvisoEcuNonIntegra();
    if (!shell::ConfermoAbbandonoGuidata()) {
        setEnabled(true);
        EsciF.setEnabled(true);
        return false;
    }
    shell::CancelloMappeTemporanee();
    shell::StatoShell &sh = shell::stato();
    sh.ProceduraGuidataAttiva = false;
    sh.DirezioneAvanti = false;
    shell::ChiudoVideata(*this, false);
    return true;
}

void SalvaORB::NoFClick()
{
    if (guidata_ || !NoF.Enabled())
        return;
    if (!invio_.RifiutoConsentito())
        return;
    ecu::AvvisoEcuNonIntegra();
    PossoProg.setEnabled(false);
    TolgoMotivo();
    Esci.setEnabled(true);
    Esci.setVisible(true);
    // Until the reset answer: SALVA would start a save on an ECU that is going away.
    for (platform::CommandButton *t : {&SalvaF, &NoF, &EsciF})
        t->setEnabled(false);
    invio_.Rifiuto();
}

void SalvaORB::TastoOKClick()
{
    if (!isEnabled() || !TastoOK.Enabled())
        return;
    AproGruppoMenu(CodiceMenu());
    bool numero = false;
    const int opzione = OpzMenu.Caption().trimmed().toInt(&numero);
    if (numero) {
        shell::stato().ParametriModificati = false;
        shell::stato().OpzioneScelta = opzione;
        if (uscite().AproOpzione)
            uscite().AproOpzione(opzione);
    } else {
        shell::CancelloMappeTemporanee();
    }
    Scarico();
}

void SalvaORB::AvantiTarClick()
{
    if (!isEnabled() || !AvantiTar.Enabled())
        return;
    shell::StatoShell &sh = shell::stato();
    sh.DirezioneAvanti = true;
    sh.PassoGuidato = passoCorrente_ + 1;
    shell::ChiudoVideata(*this, true);
}

void SalvaORB::IndietroTarClick()
{
    if (!IndietroTar.Enabled())
        return;
    // Back from a run that erased and did not complete: told as every other way out.
    ecu::AvvisoEcuNonIntegra();
    shell::StatoShell &sh = shell::stato();
    sh.PassoGuidato = passoCorrente_ - 1;
    sh.DirezioneAvanti = false;
    shell::ChiudoVideata(*this, true);
}

void SalvaORB::EsciFClick()
{
    if (!EsciF.Enabled())
        return;
    if (guidata_) {
        LascioGuidata();
        return;
    }
    // Leaving without the write-back: the tuning group, whatever the menu code. A run that
    // erased and did not complete is told first: the car is not to be driven so.
    ecu::AvvisoEcuNonIntegra();
    invio_.SoloMantenimento();
    AproGruppoMenu(shell::Gruppo::MessaPunto);
    // No other screen follows: the menu comes back usable whatever the menu code held.
    Scarico(true);
}

// ---- layout -----------------------------------------------------------------------------------

void SalvaORB::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    const int larghezzaAlbero = std::min(LarghezzaAlberoSalvaORB, w - 2 * MargineSalvaORB);
    const int sinistraAlbero = (w - larghezzaAlbero) / 2;
    const int yTasti = h - AltezzaTastoSalvaORB - MargineSalvaORB;
    // From the bottom: the buttons, the bar, the run's line above the bar, the main line.
    const int altezzaBarra = AltezzaRigaSalvaORB / 2;
    const int yBarra = yTasti - DistanzaRigheSalvaORB - altezzaBarra;
    const int ySegnalazione1 = yBarra - DistanzaRigheSalvaORB / 2 - 2 * AltezzaRigaSalvaORB;
    const int ySegnalazione = ySegnalazione1 - 2 * AltezzaRigaSalvaORB;
    const int righe = 4 * (AltezzaRigaSalvaORB + DistanzaRigheSalvaORB);
    // The tree leaves the room the guided installation's taller tree takes at 1024 x 768.
    const int disponibile = ySegnalazione - MargineSalvaORB - righe - MargineSalvaORB;
    int altezzaAlbero = std::max(1500, int(disponibile / AlberoPiuAlto));
    if (guidata_ && Risoluzione() == QSize(1024, 768))
        altezzaAlbero = std::min(int(std::lround(altezzaAlbero * AlberoPiuAlto)), std::max(altezzaAlbero, disponibile));
    LMappe.Move(sinistraAlbero, MargineSalvaORB, larghezzaAlbero, altezzaAlbero);

    platform::TextBox *caselle[] = {&NomeMarca, &NomeModello, &NomeCentralina, &NomeOrbMod};
    const int xPunti = sinistraAlbero + LarghezzaEtichettaSalvaORB;
    const int xCasella = xPunti + LarghezzaPuntiSalvaORB;
    const int larghezzaCasella = sinistraAlbero + larghezzaAlbero - xCasella;
    int y = MargineSalvaORB + altezzaAlbero + MargineSalvaORB;
    for (int i = 0; i < 4; ++i) {
        LabSF(i).Move(sinistraAlbero, y, LarghezzaEtichettaSalvaORB, AltezzaRigaSalvaORB);
        DuePunti(i).Move(xPunti, y, LarghezzaPuntiSalvaORB, AltezzaRigaSalvaORB);
        const int larghezza = i == 3 ? larghezzaCasella - LarghezzaEstensioneSalvaORB - DistanzaRigheSalvaORB : larghezzaCasella;
        caselle[i]->Move(xCasella, y, larghezza, AltezzaRigaSalvaORB);
        if (i == 3)
            LabEste.Move(xCasella + larghezza + DistanzaRigheSalvaORB, y, LarghezzaEstensioneSalvaORB, AltezzaRigaSalvaORB);
        y += AltezzaRigaSalvaORB + DistanzaRigheSalvaORB;
    }
    // The list at the tree's right edge, from the model row down to the message lines.
    const int xLista = sinistraAlbero + larghezzaAlbero + DistanzaRigheSalvaORB;
    const int yLista = NomeModello.Top();
    ListaOVQ1.Move(xLista, yLista, std::max(600, std::min(LarghezzaLista, w - xLista - MargineSalvaORB)),
                   std::max(AltezzaRigaSalvaORB, ySegnalazione - DistanzaRigheSalvaORB - yLista));
    Segnalazione.Move(MargineSalvaORB, ySegnalazione, w - 2 * MargineSalvaORB, 2 * AltezzaRigaSalvaORB);
    Segnalazione1.Move(MargineSalvaORB, ySegnalazione1, w - 2 * MargineSalvaORB, 2 * AltezzaRigaSalvaORB);
    BarraPercentuale.Move(MargineSalvaORB, yBarra, w - 2 * MargineSalvaORB, altezzaBarra);

    // The button row: Esci in the middle, NoF and TastoOK on its place; SalvaF left and EsciF
    // right of it, in the guided installation SalvaF right and EsciF in the middle;
    // IndietroTar left and AvantiTar right.
    const auto posto = [&](int n) { return (w - LarghezzaTastoSalvaORB) / 2 + n * (LarghezzaTastoSalvaORB + DistanzaTasti); };
    const auto metto = [&](platform::CommandButton &tasto, int n) {
        tasto.Move(posto(n), yTasti, LarghezzaTastoSalvaORB, AltezzaTastoSalvaORB);
    };
    metto(Esci, 0);
    metto(NoF, 0);
    metto(TastoOK, 0);
    metto(SalvaF, guidata_ ? 1 : -1);
    metto(EsciF, guidata_ ? 0 : 1);
    metto(IndietroTar, -1);
    metto(AvantiTar, 1);
    // Before the run's end OK and AVANTI have no use; once it has ended a resize keeps the
    // buttons of the end.
    if (FaseCorrente() == Fase::Fine)
        return;
    for (platform::CommandButton *t : {&TastoOK, &AvantiTar}) {
        t->setVisible(false);
        t->setEnabled(false);
    }
    if (FaseCorrente() == Fase::Scelta) {
        IndietroTar.setVisible(guidata_);
        IndietroTar.setEnabled(guidata_);
    }
}

// ---- registration -----------------------------------------------------------------------------

SalvaORB *SalvaORBAperto()
{
    return ecu::AperturaVideata<SalvaORB>::Aperta();
}

void ImpostoUsciteSalvaORB(UsciteSalvaORB u)
{
    uscite() = std::move(u);
}

void RegistroSalvaORB()
{
    shell::RegistroVideata(QString::fromLatin1(NomeSalvaORB),
                           [](QWidget *parent) { return std::make_unique<SalvaORB>(parent); });
    // The write-back's link steps reach the run of the screen in front.
    programming::RegistroInvioSalvataggio([]() -> programming::InvioSalvataggio * {
        SalvaORB *s = SalvaORBAperto();
        return s ? &s->Invio() : nullptr;
    });
}

namespace prove {

void ImpostoInvio(std::function<void(SalvaORB &)> f)
{
    invio() = std::move(f);
}

void ImpostoRisoluzione(std::function<QSize()> f)
{
    risoluzione() = std::move(f);
}

} // namespace prove

} // namespace screens
