/*
 * Runs the screen that saves a calibration set into the archive under a chosen brand, model, ECU
 * and name. Opening fills the tree and selects the last node again, while saving stays closed
 * until an ECU state arrives that allows it. A click on SalvaF then checks the choice, remembers
 * it, writes the set and calls the installed handler, if there is one. The guided flag, taken from
 * the shell state at opening, selects texts, layout and whether an overwrite is asked about. A
 * static pointer gives outside code the open screen.
 */
#include "files/SalvaORB.h"

#include "ecu/Stato.h"
#include "ecu/StatoCentralina.h"
#include "ecu/light/StatoLight.h"
#include "files/AlberoCartelle.h"
#include "files/FileTaratura.h"
#include "files/NomiArchivio.h"
#include "files/SalvataggioOnline.h"
#include "files/StatoFile.h"
#include "files/VideataUtilita.h"
#include "link/Avvisi.h"
#include "link/Richieste.h"
#include "link/StatoLink.h"
#include "link/Trama.h"
#include "platform/forms/Pointer.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace files {

namespace {

const QString Sezione = QStringLiteral("SalvaORB");
constexpr int IntervalloPossoProg = 200;

// Twips of the layout.
constexpr int Margine = 240;
constexpr int AltezzaRiga = 330;
constexpr int DistanzaRighe = 90;
constexpr int LarghezzaEtichetta = 1800;
constexpr int LarghezzaPunti = 150;
constexpr int LarghezzaAlbero = 6600;
constexpr int LarghezzaLista = 3600;
constexpr int LarghezzaEstensione = 1200;
constexpr int LarghezzaTasto = 1500;
constexpr int AltezzaTasto = 450;
constexpr int DistanzaTasti = 240;
constexpr int LarghezzaVideata = 14000;   // outside the guided installation
constexpr int AltezzaVideata = 9400;
constexpr double AlberoPiuAlto = 1.2;     // the guided tree at exactly 1024 x 768

QString Testo(const QString &chiave)
{
    return shell::LeggoTesto(Sezione, chiave);
}
QString Testo(const char *chiave)
{
    return Testo(QString::fromLatin1(chiave));
}
QString Tasto(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave));
}
QString Segnalazioni(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

// The handler lives in a function-local static, so it is ready at its first use whatever the order
// in which static objects are built.
std::function<void(SalvaORB &)> &invio()
{
    static std::function<void(SalvaORB &)> f;
    return f;
}

// Holds a function that stands in for the real screen size, so that the 1024 x 768 case of
// Disposizione can be reached on another screen.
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
    // Without a screen the size is an invalid QSize, which never equals 1024 x 768, so the
    // ordinary tree height applies.
    return schermo ? schermo->size() : QSize();
}

// False as soon as one of the three edition flags is set; the save gate hands the result to
// ecu::SalvataggioConsentito.
bool Modello93()
{
    const shell::Edizione &e = shell::edizione();
    return !(e.EdizioneTKR || e.EdizioneV93M || e.EdizioneTKRHVP);
}

SceltaArchivio::Opzioni OpzioniSalva()
{
    SceltaArchivio::Opzioni o;
    o.radiceComeBase = false;
    o.elenco = [](const QString &cartella, bool) { return ListaFileOVQ(cartella); };
    // The last folder and name are read from the state when they are asked for, not copied here,
    // so a value changed after the screen opened is the one used.
    o.ultimaCartella = [] { return stato().PercorsoSalvaOnline; };
    o.ultimoNome = [] { return stato().FileSalvaOnline; };
    return o;
}

// Returned by reference so that the constructor and the destructor can write the pointer; null
// while no screen is open.
SalvaORB *&aperto()
{
    static SalvaORB *s = nullptr;
    return s;
}

} // namespace

// CreoControlli must run before Apertura: the opening sets captions on the label arrays that are
// loaded there, and lays them out.
SalvaORB::SalvaORB(QWidget *parent)
    : platform::Form(parent), LMappe(this), NomeMarca(this), NomeModello(this), NomeCentralina(this),
      NomeOrbMod(this), LabEste(this), ListaOVQ1(this), Segnalazione(this), Segnalazione1(this),
      BarraPercentuale(this), SalvaF(this), NoF(this), EsciF(this), Esci(this), TastoOK(this), AvantiTar(this),
      IndietroTar(this), PossoProg(this), LabMenu(this), OpzMenu(this),
      scelta_({LMappe, NomeMarca, NomeModello, NomeCentralina, NomeOrbMod, ListaOVQ1}, OpzioniSalva())
{
    setObjectName(QString::fromLatin1(NomeSalvaORB));
    aperto() = this;
    ecu::ImpostoVideataInFronte(this);
    CreoControlli();
    Apertura();
}

SalvaORB::~SalvaORB()
{
    // Only the screen the pointer names clears it. When a newer screen was built before the older
    // one is destroyed, the newer one stays registered.
    if (aperto() == this) {
        aperto() = nullptr;
        ecu::ImpostoVideataInFronte(nullptr);
    }
}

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
    // Both label arrays use the same 0 to 3 index as the text boxes in Disposizione: brand, model,
    // ECU, set name.
    for (int i = 0; i < 4; ++i) {
        LabSF.Load(i, this);
        DuePunti.Load(i, this).setCaption(QStringLiteral(": "));
    }
    ListaOVQ1.setSortingEnabled(true);
    for (platform::Label *l : {&Segnalazione, &Segnalazione1}) {
        l->setForeColor(platform::Rgb(255, 0, 0));
        l->setWordWrap(true);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{&BarraPercentuale, &Esci, &TastoOK, &AvantiTar, &IndietroTar,
                                                      &LabMenu, &OpzMenu})
        w->setVisible(false);
    PossoProg.setInterval(IntervalloPossoProg);
    PossoProg.setEnabled(false);
    scelta_.OrdineTab(SalvaF);

    SalvaF.Click = [this] { SalvaFClick(); };
    EsciF.Click = [this] { EsciFClick(); };
    Resize = [this] { Disposizione(); };
}

void SalvaORB::ImpostoTesti()
{
    const shell::Edizione &e = shell::edizione();
    if (guidata_) {
        setCaption(shell::SostituiscoPasso(shell::SostituiscoMarcatore(Testo("CAPTION.1"), QStringLiteral("Fxx"),
                                                                      e.EstImmagine)));
        Segnalazione.setCaption(Testo("SEGNALAZIONE.4"));
        Segnalazione1.setCaption(Testo("SEGNALAZIONE1.2"));
    } else {
        setCaption(shell::SostituiscoMarcatore(Testo("CAPTION.0"), QStringLiteral("Fxx"), e.EstImmagine));
        Segnalazione.setCaption(Testo("SEGNALAZIONE.0"));
    }
    // The KPW edition shows both extensions, the second without its dot: ".F93" and ".M93" give
    // ".F93/M93".
    LabEste.setCaption(e.EdizioneKPW ? e.EstImmagine + u'/' + e.EstParametri.mid(1) : e.EstImmagine);
    for (int i = 0; i < 4; ++i)
        LabSF(i).setCaption(Testo(QStringLiteral("LABSF.%1").arg(i)));
    SalvaF.setCaption(Tasto("SALVA"));
    NoF.setCaption(Tasto("NO"));
    EsciF.setCaption(Tasto(guidata_ ? "ESCI" : "ANNULLA"));
    Esci.setCaption(Tasto("ESCI"));
    TastoOK.setCaption(Tasto("OK"));
    AvantiTar.setCaption(Tasto("AVANTI"));
    IndietroTar.setCaption(Tasto("INDIETRO"));
}

void SalvaORB::ImpostoCicloStato()
{
    ImpostoLetturaStato(kline::stato().Parametri.Tempo_TP);
}

// The order counts. The screen code comes first because StatoCentralina drops states while another
// code is active, and the guided flag comes before the texts and the layout that read it. Folders
// are made before the tree is loaded, and the buttons are set after the node clicks.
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

    for (const char *carburante : {CartellaLPG, CartellaCNG})
        shell::CreoPercorso(shell::PercorsoProgramma(QLatin1String(CartellaArchivio) + u'\\' + QLatin1String(carburante) + u'\\'));
    // LIQUID gets its folder only in the KPW edition, and not when either of the two TKR flags is
    // set as well.
    if (e.EdizioneKPW && !e.EdizioneTKR && !e.EdizioneTKRHVP)
        shell::CreoPercorso(shell::PercorsoProgramma(QLatin1String(CartellaArchivio) + u'\\' + QLatin1String(CartellaLiquid) + u'\\'));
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
    }
    ImpostoTesti();
    ImpostoCicloStato();
    passoCorrente_ = sh.PassoGuidato;
    ecu::stato().DatiTempoReale[0].Stato[0] = 0;

    {
        // The time-out is held off for the lifetime of this object; the braces end it once the
        // images and brands are loaded.
        const kline::SospendoTimeOut sospeso;
        PreparoImmagini(LMappe);
        CaricoMarchi(LMappe);
    }
    {
        // Held off across the clicks too: a click lists an ECU folder.
        const kline::SospendoTimeOut sospeso;
        CaricoAlberoMappeSalva(LMappe);
        if (guidata_) {
            // The guided installation starts on the first root and then its first child. Each node
            // is selected in the tree and also passed to scelta_, so that the choice follows what
            // the tree shows; an empty tree is left alone.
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
        // A remembered node wins over the guided start just made. It counts only when above 0 and
        // when the tree still has a key at that position, since the archive may hold fewer folders
        // than before.
        const qint32 nodo = stato().NodoSalvaOnline;
        if (nodo > 0 && !LMappe.keyAt(nodo).isEmpty()) {
            LMappe.selectNode(LMappe.keyAt(nodo));
            scelta_.ClickNodo(LMappe.keyAt(nodo));
        }
        // Closed again after the clicks: StatoCentralina opens them when the ECU state allows a
        // save. EsciF stays open so that the screen can be left meanwhile.
        SalvaF.setEnabled(false);
        NoF.setEnabled(false);
        EsciF.setEnabled(true);
    }
    Disposizione();
}

// The old nodes go first, so that folders deleted meanwhile do not linger. The earlier selection
// is not restored here.
void SalvaORB::RiempioAlbero()
{
    LMappe.clearNodes();
    CaricoAlberoMappeSalva(LMappe);
}

// Reads the integer at the start of the caption: an optional sign and the digits after it, the
// rest ignored. "12 abc" gives 12 and "-3" gives -3; a caption without a leading number gives 0,
// the result of a failed toInt.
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

// The whole trimmed caption must be an integer and its value is dropped: "0" is true, "" and "3a"
// are false.
bool SalvaORB::OpzioneMenu() const
{
    bool numero = false;
    OpzMenu.Caption().trimmed().toInt(&numero);
    return numero;
}

// ---- the save gate ----------------------------------------------------------------------------

void SalvaORB::StatoCentralina(const std::array<std::int16_t, 11> &stato)
{
    // A state can arrive while another screen is the active one; it must not touch the buttons
    // here.
    if (shell::stato().VideataAttiva != shell::CodiceVideata::SalvaORB)
        return;
    // A refusal closes SalvaF and NoF but leaves EsciF as it is, so the screen can still be left.
    if (!ecu::SalvataggioConsentito(stato, Modello93())) {
        Segnalazione1.setCaption(Testo("SEGNALAZIONE.5"));
        SalvaF.setEnabled(false);
        NoF.setEnabled(false);
        return;
    }
    const platform::TextBox *caselle[] = {&NomeMarca, &NomeModello, &NomeCentralina, &NomeOrbMod};
    // While a box is empty the message line keeps its text, such as the prompt ControlloScelta put
    // there. An empty box does not keep SalvaF closed: the click itself checks for it.
    const bool completa = std::all_of(std::begin(caselle), std::end(caselle),
                                      [](const platform::TextBox *t) { return !t->Text().trimmed().isEmpty(); });
    if (completa)
        Segnalazione1.setCaption(QString());
    setEnabled(true);
    // Only enabled: a button the write-back has hidden stays hidden.
    SalvaF.setEnabled(true);
    EsciF.setEnabled(true);
    (guidata_ ? IndietroTar : NoF).setEnabled(true);
}

void SalvaORB::Abilito()
{
    setEnabled(true);
}

// ---- the save ---------------------------------------------------------------------------------

bool SalvaORB::ControlloScelta(SceltaArchivio::Scelta &scelta)
{
    // The checks run in a fixed order: a base folder, the four boxes from top to bottom, then the
    // names themselves. The first failure sets its message and stops, so scelta is filled only
    // once the earlier checks have passed.
    if (scelta_.PercorsoBase().trimmed().isEmpty()) {
        Segnalazione1.setCaption(Testo("SEGNALAZIONE1.0"));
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
            Segnalazione1.setCaption(Testo(chiave));
            return false;
        }
    }
    // Typed or pasted names reach a path only when plain and inside the archive.
    scelta = scelta_.Verifico();
    if (scelta.esito != SceltaArchivio::Esito::Scelta) {
        platform::beep();
        Segnalazione1.setCaption(Testo("SEGNALAZIONE1.10"));
        // The check may name no box at fault; the focus then stays where it is.
        if (scelta.campo)
            scelta.campo->setFocus();
        return false;
    }
    return true;
}

// The choice is remembered before the write, so it is kept even when the write fails or the user
// declines. PercorsoFileSalvato must be set before the handler runs, and the handler runs only
// after a successful write.
void SalvaORB::SalvaFClick()
{
    Segnalazione1.setCaption(QString());
    // Lives until the end of the click, so the time-out stays held off through the overwrite
    // question, the write and the handler.
    const kline::SospendoTimeOut sospeso;
    SceltaArchivio::Scelta scelta;
    if (!ControlloScelta(scelta))
        return;

    MemorizzoSalvaOnline(scelta.cartella, scelta.nome);
    StatoFile &s = stato();
    ecu::AzzeroCorrezioniLight();
    s.PercorsoFileSalvato = shell::PercorsoProgramma(scelta.cartella) + u'/' + scelta.nome;
    if (ScrivoSet(s.PercorsoFileSalvato))
        SeInvio();
}

// True only for a saved set, which is what lets SalvaFClick go on to the handler. A declined
// question or a failed save leaves the screen open with the choice as it stands.
bool SalvaORB::ScrivoSet(const QString &base)
{
    const bool esiste = SetOnlineEsistente(base);
    if (esiste && !guidata_) {
        platform::beep();
        const int risposta = shell::VisualizzoMessaggio(Segnalazioni("SEGNALAZIONE_8"), shell::Tasti::SiNo,
                                                        Segnalazioni("TITOLO_1"));
        if (risposta != shell::Risposta::Si) {
            platform::beep();
            NomeOrbMod.setEnabled(true);
            NomeOrbMod.setFocus();
            return false;
        }
    }
    // Where the second argument is true the user has just answered yes, since the question above
    // is put under the same condition. In the guided installation it is false even when the set
    // exists.
    const SalvataggioOnline esito = SalvoSetOnline(base, esiste && !guidata_);
    switch (esito.esito) {
    case EsitoSalvataggioOnline::Salvato:
        // -1 stands for true and 0 for false; Apertura starts the field at 0.
        mappaSalvata_ = esito.mappaSalvata ? -1 : 0;
        return true;
    case EsitoSalvataggioOnline::ConversioneFallita:
        // The write-back would erase the ECU and send a stale or missing image: the choice stays.
        platform::beep();
        shell::VisualizzoMessaggio(shell::SostituiscoMarcatore(Segnalazioni("SEGNALAZIONE_48"), QStringLiteral("Fxx"),
                                                               shell::edizione().EstImmagine),
                                   shell::Tasti::OK, Segnalazioni("TITOLO_1"));
        return false;
    // Both failures are told in the message line instead of a message box, and the focus goes to
    // the set name so that another can be typed.
    case EsitoSalvataggioOnline::CartellaNonCreata:
    case EsitoSalvataggioOnline::ScritturaFallita:
        platform::beep();
        Segnalazione1.setCaption(Testo("SEGNALAZIONE1.1"));
        NomeOrbMod.setEnabled(true);
        NomeOrbMod.setFocus();
        return false;
    }
    // An outcome outside the cases above counts as not saved, so the handler is not called for it.
    return false;
}

void SalvaORB::SeInvio()
{
    if (invio())
        invio()(*this);
}

void SalvaORB::EsciFClick()
{
    // Leaving without the write-back: back to the menu, enabled again.
    shell::StatoShell &sh = shell::stato();
    // The guided flags are dropped before the screen closes, so that whatever runs next finds no
    // procedure under way.
    sh.ProceduraGuidataAttiva = false;
    sh.DirezioneAvanti = false;
    shell::ChiudoVideata(*this, false);
    if (platform::Form *menu = shell::MenuCaricato())
        menu->setEnabled(true);
}

// ---- layout -----------------------------------------------------------------------------------

void SalvaORB::Disposizione()
{
    // Heights are worked out from the bottom up, in twips, and the tree gets what is left. With h
    // = 9400 the buttons start at 8710, the message lines at 7960 and 7300, the four rows take
    // 1680, and disponibile is 5140.
    const int w = ScaleWidth(), h = ScaleHeight();
    const int larghezzaAlbero = std::min(LarghezzaAlbero, w - 2 * Margine);
    const int sinistraAlbero = (w - larghezzaAlbero) / 2;
    const int yTasti = h - AltezzaTasto - Margine;
    const int ySegnalazione1 = yTasti - 2 * AltezzaRiga - DistanzaRighe;
    const int ySegnalazione = ySegnalazione1 - 2 * AltezzaRiga;
    const int righe = 4 * (AltezzaRiga + DistanzaRighe);
    // The tree leaves the room the guided installation's taller tree takes at 1024 x 768.
    const int disponibile = ySegnalazione - Margine - righe - Margine;
    // The ordinary tree takes the available height divided by 1.2, never less than 1500: 5140
    // gives 4283.
    int altezzaAlbero = std::max(1500, int(disponibile / AlberoPiuAlto));
    // 4283 times 1.2 rounds to 5140, just the room there is. The inner maximum keeps the floor on
    // a low window: with 1000 available the tree stays at 1500 instead of growing to 1800.
    if (guidata_ && Risoluzione() == QSize(1024, 768))
        altezzaAlbero = std::min(int(std::lround(altezzaAlbero * AlberoPiuAlto)), std::max(altezzaAlbero, disponibile));
    LMappe.Move(sinistraAlbero, Margine, larghezzaAlbero, altezzaAlbero);

    platform::TextBox *caselle[] = {&NomeMarca, &NomeModello, &NomeCentralina, &NomeOrbMod};
    const int xPunti = sinistraAlbero + LarghezzaEtichetta;
    const int xCasella = xPunti + LarghezzaPunti;
    const int larghezzaCasella = sinistraAlbero + larghezzaAlbero - xCasella;
    int y = Margine + altezzaAlbero + Margine;
    for (int i = 0; i < 4; ++i) {
        LabSF(i).Move(sinistraAlbero, y, LarghezzaEtichetta, AltezzaRiga);
        DuePunti(i).Move(xPunti, y, LarghezzaPunti, AltezzaRiga);
        // The set name box gives up room for the extension label: with a tree 6600 wide the other
        // boxes are 4650 wide and this one 3360.
        const int larghezza = i == 3 ? larghezzaCasella - LarghezzaEstensione - DistanzaRighe : larghezzaCasella;
        caselle[i]->Move(xCasella, y, larghezza, AltezzaRiga);
        if (i == 3)
            LabEste.Move(xCasella + larghezza + DistanzaRighe, y, LarghezzaEstensione, AltezzaRiga);
        y += AltezzaRiga + DistanzaRighe;
    }
    // The list at the tree's right edge, from the model row down to the message lines.
    const int xLista = sinistraAlbero + larghezzaAlbero + DistanzaRighe;
    // Read back from the box placed in the loop above, so the list must be placed after it.
    const int yLista = NomeModello.Top();
    // The width stays between 600 and 3600. With w = 14000 the tree ends at 10300, the list starts
    // at 10390 and gets the remaining 3370.
    ListaOVQ1.Move(xLista, yLista, std::max(600, std::min(LarghezzaLista, w - xLista - Margine)),
                   std::max(AltezzaRiga, ySegnalazione - DistanzaRighe - yLista));
    Segnalazione.Move(Margine, ySegnalazione, w - 2 * Margine, 2 * AltezzaRiga);
    Segnalazione1.Move(Margine, ySegnalazione1, w - 2 * Margine, 2 * AltezzaRiga);
    BarraPercentuale.Move(Margine, yTasti - AltezzaRiga - DistanzaRighe / 2, w - 2 * Margine, AltezzaRiga / 2);

    // The button row: Esci in the middle, NoF and TastoOK on its place; SalvaF left and EsciF
    // right of it, in the guided installation SalvaF right and EsciF in the middle;
    // IndietroTar left and AvantiTar right.
    const auto posto = [&](int n) { return (w - LarghezzaTasto) / 2 + n * (LarghezzaTasto + DistanzaTasti); };
    // Place 0 is the centre and each step is 1740 twips, a button and a gap: with w = 14000 the
    // places -1, 0 and 1 start at 4510, 6250 and 7990.
    const auto metto = [&](platform::CommandButton &tasto, int n) {
        tasto.Move(posto(n), yTasti, LarghezzaTasto, AltezzaTasto);
    };
    // Several buttons share one place, so their visibility decides which is seen. In the guided
    // installation EsciF joins place 0, where NoF is hidden by the opening, and SalvaF shares
    // place 1 with AvantiTar.
    metto(Esci, 0);
    metto(NoF, 0);
    metto(TastoOK, 0);
    metto(SalvaF, guidata_ ? 1 : -1);
    metto(EsciF, guidata_ ? 0 : 1);
    metto(IndietroTar, -1);
    metto(AvantiTar, 1);
    // The layout runs again at every resize, so these lines also put the three buttons back to the
    // state given here, whatever was set in between.
    for (platform::CommandButton *t : {&TastoOK, &AvantiTar}) {
        t->setVisible(false);
        t->setEnabled(false);
    }
    IndietroTar.setVisible(guidata_);
    IndietroTar.setEnabled(guidata_);
}

// ---- registration -----------------------------------------------------------------------------

SalvaORB *SalvaORBAperto()
{
    return aperto();
}

// Replaces the earlier handler; with an empty function SalvaFClick ends once the set is written.
void ImpostoInvio(std::function<void(SalvaORB &)> f)
{
    invio() = std::move(f);
}

void ImpostoRisoluzione(std::function<QSize()> f)
{
    risoluzione() = std::move(f);
}

// Ties the screen to the shell by its name and to the link by its code. The resume step looks the
// open screen up when it runs instead of capturing it, since the screen may be gone by then.
void RegistroSalvaORB()
{
    shell::RegistroVideata(QString::fromLatin1(NomeSalvaORB),
                           [](QWidget *parent) { return std::make_unique<SalvaORB>(parent); });
    kline::PassiVideata passi;
    // A reconnection in the choice phase: the archive may have changed, the tree is filled
    // again. The write-back's own codes resume their run.
    passi.Ripresa = [](int codice) {
        // Returning here leaves CodiceRichiesta untouched, so that codes 600 and 626 are still
        // there to be resumed.
        SalvaORB *s = SalvaORBAperto();
        if (!s || codice == 600 || codice == 626)
            return;
        // In the guided installation the tree is not refilled, which keeps its selected node. The
        // pending request is set to -1 either way.
        if (!shell::stato().ProceduraGuidataAttiva)
            s->RiempioAlbero();
        kline::stato().CodiceRichiesta = -1;
    };
    kline::RegistroPassiVideata(shell::CodiceVideata::SalvaORB, passi);
}

} // namespace files
