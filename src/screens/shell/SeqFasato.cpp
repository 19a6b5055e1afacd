/*
 * Turns clicks and function keys on the main menu into actions. Buttons and keys meet in
 * ScelgoGruppo, ScelgoOpzione, CambioModo and Uscita, which ask a Decido function what to do in
 * the current context and hand the resulting Azione to Eseguo, where it is carried out.
 * gruppoAperto_ tells which group the shared option buttons stand for, while the mode, the active
 * group and the link state live in shell::stato() and kline::stato(). The free functions at the
 * end reach the loaded menu, if there is one, so that other screens can open a group, ask for the
 * save screen, switch mode or end the program.
 */
#include "SeqFasato.h"

#include "MDISeqF.h"
#include "ecu/programming/StatoProgrammazione.h"

#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "kline/Parametri5Baud.h"
#include "kline/StatoLink.h"
#include "kline/Traccia.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/SequenzaGuidata.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QApplication>
#include <QLabel>

namespace screens {

namespace {

using T = Azione::Tipo;

// [SeqFasato] keys of the groups; the options are key + "." + option.
constexpr std::array<const char *, NumeroGruppi> ChiaviGruppi{"PROGRAMMAZIONE", "MESSAPUNTO", "DIAGNOSTICA",
                                                             "UTILITA"};

// Geometry in twips.
constexpr int Margine = 240;
constexpr int LarghezzaGruppo = 3600;
constexpr int AltezzaGruppo = 735;
constexpr int DistanzaGruppi = 180;
constexpr int AltezzaOpzione = 435;
constexpr int DistanzaOpzioni = 90;

// The static is built on the first call, so the handler can be set or read at any point of
// start-up. It stays an empty function until ImpostoFineProgramma fills it, and FineProgramma
// tests for that.
std::function<void()> &fineProgramma()
{
    static std::function<void()> fine;
    return fine;
}

QString Testo(const QString &chiave)
{
    return shell::LeggoTesto(QStringLiteral("SeqFasato"), chiave);
}

QString TestoSegnalazione(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QLatin1String(chiave));
}

// Writes a hidden label of the save screen.
void ScrivoEtichetta(platform::Form &videata, const char *nome, const QString &testo)
{
    // qobject_cast gives null for a control that is no QLabel, and the text is then dropped.
    if (auto *etichetta = qobject_cast<QLabel *>(platform::findControl(&videata, QLatin1String(nome))))
        etichetta->setText(testo);
}

void MostroMessaggioModo(const char *chiave)
{
    shell::VisualizzoMessaggio(Testo(QLatin1String(chiave)), shell::Tasti::IconaInformazione,
                               TestoSegnalazione("TITOLO_1"), 0);
}

} // namespace

SeqFasato::SeqFasato(QWidget *parent) : platform::Form(parent), BoxOpzioni(this), Esci(this), apertura_(*this)
{
    setObjectName(QString::fromLatin1(shell::NomeMenuPrincipale));
    setAutoFillBackground(true);
    setBackColor(shell::edizione().ColoreSfondo);
    for (int g = 0; g < NumeroGruppi; ++g)
        TastoGruppo.Load(g, this).setFocusPolicy(Qt::TabFocus);
    // The option buttons are loaded into BoxOpzioni, so hiding or moving the box takes them along
    // and Dispongo places them relative to its corner.
    for (int i = 0; i < NumeroOpzioni; ++i)
        TastoOpzione.Load(i, &BoxOpzioni).setFocusPolicy(Qt::TabFocus);
    TastoGruppo.connect(&platform::CommandButton::Click, [this](int g) { ScelgoGruppo(g); });
    TastoOpzione.connect(&platform::CommandButton::Click, [this](int i) { ScelgoOpzione(i); });
    addExitControls({&Esci});
    // The button goes straight to Uscita; Esc goes through ChiedoUscita, which puts the question
    // first.
    Esci.Click = [this] { Uscita(); };
    Resize = [this] { Dispongo(); };

    // The menu holds the focus itself, so that Enter presses no button by chance.
    Esci.setFocusPolicy(Qt::TabFocus);
    setFocusPolicy(Qt::StrongFocus);
    setKeyPreview(true);
    KeyDown = [this](int &codice, int maiuscole) { GestiscoTasto(codice, maiuscole); };

    // The menu's load: the main menu is in front, the keep-alive alone in the periodic list,
    // the link parameters read (the file is written with its defaults when missing).
    shell::stato().VideataAttiva = shell::CodiceVideata::MenuPrincipale;
    kline::ImpostoMantenimento();
    // Values the link cannot take are told once the main window is up, not swallowed.
    if (const kline::ParametriScartati scartati = kline::LeggoParametri5Baud(); !scartati.empty())
        kline::AvvisoInterruzione(kline::TestoParametriScartati(scartati));
    // The second test matters when there is no screen area and no parent: two null pointers
    // compare equal, and the menu must not be sized then.
    if (shell::AreaVideate() == parent && parent)
        shell::DimensionoFormIntero(*this);
    // Comes last because it captions, colours and places buttons that must all be loaded by now.
    AzzeroMenu();
}

// Finds the action from the key's distance to F1: F3 gives 2 and opens group 2, Shift+F3 chooses
// option 2, Ctrl+F5 gives 4 and switches mode. The modifiers must match exactly, so Ctrl+Shift+F5
// is left alone. The code is cleared even when the group or option then turns out to be
// unavailable, so such a key goes no further.
void SeqFasato::GestiscoTasto(int &codice, int maiuscole)
{
    const int f = codice - platform::key::F1;
    if (maiuscole == 0 && f >= 0 && f < NumeroGruppi) {
        codice = 0;
        ScelgoGruppo(f);
    } else if (maiuscole == platform::shift::Shift && f >= 0 && f < 12) {
        codice = 0;
        ScelgoOpzione(f);
    } else if (maiuscole == platform::shift::Ctrl && f == 4) {
        codice = 0;
        CambioModo();
    } else if (maiuscole == 0 && codice == platform::key::Escape) {
        codice = 0;
        ChiedoUscita();
    }
}

void SeqFasato::takeKey(QKeyEvent *event)
{
    int codice = platform::keyCodeOf(*event);
    // A key whose code is already 0 must skip the attempt, or the test below would mistake it for
    // one that GestiscoTasto has taken.
    if (codice != 0) {
        GestiscoTasto(codice, platform::shiftMaskOf(event->modifiers()));
        if (codice == 0) {
            event->accept();
            return;
        }
    }
    platform::Form::takeKey(event);
}

SeqFasato::~SeqFasato() = default;

void SeqFasato::AzzeroMenu()
{
    // Cleared before the colouring below, so that ColoroDiagnostica paints the group button only
    // and leaves the option buttons alone.
    gruppoAperto_ = -1;
    shell::stato().GruppoAttivo = shell::Gruppo::Nessuno;
    for (int g = 0; g < NumeroGruppi; ++g) {
        platform::CommandButton &tasto = TastoGruppo[g];
        tasto.setCaption(QStringLiteral("F%1   ").arg(g + 1) + Testo(QLatin1String(ChiaviGruppi[std::size_t(g)])));
        tasto.setEnabled(true);
    }
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
    BoxOpzioni.hide();
    ColoroDiagnostica(kline::stato().StatoEcu);
    Dispongo();
    setFocus(Qt::OtherFocusReason);
}

void SeqFasato::AproGruppo(int gruppo)
{
    shell::StatoShell &s = shell::stato();
    s.ProceduraGuidataAttiva = false;
    // Undoes the disabling that Eseguo does behind the reading and save screens. It stands before
    // the checks on the number, so a screen that ends by calling here gives the menu back even
    // when no group is opened.
    setEnabled(true);
    if (gruppo == 99) {
        FineProgramma();
        return;
    }
    if (gruppo == -1) {
        BoxOpzioni.hide();
        return;
    }
    if (gruppo < 0 || gruppo >= NumeroGruppi)
        return;

    gruppoAperto_ = gruppo;
    s.GruppoAttivo = gruppo;
    s.GruppoPrecedente = gruppo;
    const QString chiave = QLatin1String(ChiaviGruppi[std::size_t(gruppo)]);
    BoxOpzioni.setCaption(Testo(chiave).remove(u'&'));
    for (int i = 0; i < NumeroOpzioni; ++i) {
        platform::CommandButton &tasto = TastoOpzione[i];
        const QString voce = chiave + u'.' + QString::number(i);
        const QString testo = Testo(voce);
        // An option the language file does not name is not offered; the fault memory not offline.
        // A key there without a text (an untranslated copy) still offers its option, captioned
        // with the key.
        const bool nominata = shell::EsisteTesto(QStringLiteral("SeqFasato"), voce)
                              || shell::LeggoTestoAncheVuoto(QStringLiteral("SeqFasato"), voce).trimmed().isEmpty();
        const bool offerta = nominata && VoceDelMenu(gruppo, i) &&
                             !(s.ModoOffline && gruppo == shell::Gruppo::Diagnostica && i == OpzioneMemoriaGuasti);
        // Visibility must be settled for all the buttons before Dispongo runs, since it stacks the
        // visible ones and skips the rest.
        tasto.setVisible(offerta);
        // Only indexes 0 to 11 have a key: option 0 reads Shift+F1, option 11 Shift+F12, and a
        // later one shows its text alone and is reached by its button.
        tasto.setCaption(i < 12 ? QStringLiteral("Shift+F%1   ").arg(i + 1) + testo : testo);
    }
    BoxOpzioni.show();
    ColoroOpzioni();
    Dispongo();

    // Opening a group starts the link only from the idle phase, so going from group to group while
    // a connection is under way does not start a second one.
    if (gruppo <= shell::Gruppo::Diagnostica && !s.ModoOffline && !kline::stato().Collegato &&
        kline::stato().Fase == kline::FaseCollegamento::Inattivo)
        kline::AvvioCollegamento();
}

void SeqFasato::ScelgoGruppo(int gruppo)
{
    // A function key arrives here without passing through the button, so the state that would stop
    // a click has to be tested by hand.
    if (!TastoGruppo.contains(gruppo) || !TastoGruppo[gruppo].isVisible() || !TastoGruppo[gruppo].Enabled())
        return;
    Eseguo(DecidoGruppo(gruppo, ContestoAttuale()), -1);
}

void SeqFasato::ScelgoOpzione(int opzione)
{
    // The same buttons serve all the groups, so an index means nothing until one is open. The test
    // further down stops a Shift key whose option this group does not offer.
    if (gruppoAperto_ < 0 || !TastoOpzione.contains(opzione))
        return;
    const platform::CommandButton &tasto = TastoOpzione[opzione];
    if (!tasto.Visible() || !tasto.Enabled())
        return;
    Eseguo(DecidoOpzione(gruppoAperto_, opzione, ContestoAttuale()), opzione);
}

void SeqFasato::CambioModo()
{
    Eseguo(DecidoCambioModo(ContestoAttuale()), -1);
}

void SeqFasato::ChiedoUscita()
{
    // Only the menu itself asks: a screen in front leaves through its own exit first.
    if (platform::Form *fronte = shell::VideataInFronte(); fronte && fronte->isVisible())
        return;
    const int risposta = shell::VisualizzoMessaggio(Testo(QStringLiteral("USCITA")),
                                                    shell::Tasti::SiNo | shell::Tasti::IconaDomanda,
                                                    TestoSegnalazione("TITOLO_1"), 1);
    if (risposta == shell::Risposta::Si)
        Uscita();
}

void SeqFasato::Uscita()
{
    kline::ChiudoTraccia();
    const Azione azione = DecidoUscita(ContestoAttuale());
    // The request to leave is recorded before Eseguo opens the save screen, because the program
    // does not end in this call and the wish to quit would otherwise be lost.
    if (azione.tipo == T::SalvaORB)
        shell::stato().UscitaRichiesta = true;
    Eseguo(azione, -1);
}

// Carries out a decision already taken. The option number is kept only for a reading started from
// the MessaPunto group; callers that have no option pass -1.
void SeqFasato::Eseguo(const Azione &azione, int opzione)
{
    shell::StatoShell &s = shell::stato();
    switch (azione.tipo) {
    case T::Nessuna:
        return;
    case T::Gruppo:
        AproGruppo(azione.gruppo);
        return;
    case T::Videata:
        // The menu is unloaded only once the new screen has opened, so a failed opening leaves the
        // user with the menu still in place.
        if (shell::AproVideata(azione.videata))
            shell::ScaricoMenu();
        return;
    case T::VideataModale:
        if (azione.chiudoCollegamento)
            kline::ChiudoCollegamento();
        shell::AproVideataModale(azione.videata);
        return;
    case T::Lettura:
        s.ModoLettura = 1;
        if (gruppoAperto_ == shell::Gruppo::MessaPunto)
            s.OpzioneScelta = opzione;
        // The menu is disabled only behind a reading screen that did open; otherwise it would stay
        // dead with nothing in front of it. AproGruppo enables it again.
        if (shell::AproVideata(QString::fromLatin1(NomeLettura)))
            setEnabled(false);
        return;
    case T::SalvaORB:
        // The labels are written through the pointer just returned, so a save screen that fails to
        // open gets no texts and leaves the menu enabled.
        if (platform::Form *salva = shell::AproVideata(azione.videata)) {
            ScrivoEtichetta(*salva, "LabMenu", azione.labMenu);
            ScrivoEtichetta(*salva, "OpzMenu", azione.opzMenu);
            setEnabled(false);
        }
        return;
    case T::Collegamento:
        kline::AvvioCollegamento();
        return;
    case T::Guidata:
        shell::AvvioProceduraGuidata();
        return;
    case T::PassoOffline:
        // A run that erased and did not complete is told before the link goes.
        ecu::AvvisoEcuNonIntegra();
        PassoOffline();
        return;
    case T::PassoOnline:
        PassoOnline();
        return;
    case T::Uscita:
        // The warning has to come before AproGruppo(99), which ends the program.
        ecu::AvvisoEcuNonIntegra();
        AproGruppo(99);
        return;
    case T::Avviso:
        shell::VisualizzoMessaggio(azione.avviso, shell::Tasti::IconaInformazione, TestoSegnalazione("TITOLO_1"), 0);
        return;
    }
}

// The option button is painted only while the diagnostics group is open, because with another
// group open the same index belongs to a different option.
void SeqFasato::ColoroDiagnostica(int byteStato)
{
    const platform::Colour colore = byteStato > 0 ? ColoreAllarme : ColoreNormale;
    TastoGruppo[shell::Gruppo::Diagnostica].setBackColor(colore);
    if (gruppoAperto_ == shell::Gruppo::Diagnostica)
        TastoOpzione[OpzioneMemoriaGuasti].setBackColor(colore);
}

void SeqFasato::ColoroOpzioni()
{
    // All the buttons go back to grey first: an orange left from the diagnostics group would
    // otherwise stay on the button of the same index in the next group.
    TastoOpzione.forEach([](int, platform::CommandButton &tasto) { tasto.setBackColor(ColoreNormale); });
    ColoroDiagnostica(kline::stato().StatoEcu);
}

// Stacks the groups at a pitch of 735 + 180 = 915 twips, so their tops are 240, 1155, 2070 and
// 2985, with Esci at 4080. It runs again on each resize and whenever the set of visible options
// changes.
void SeqFasato::Dispongo()
{
    for (int g = 0; g < NumeroGruppi; ++g)
        TastoGruppo[g].Move(Margine, Margine + g * (AltezzaGruppo + DistanzaGruppi), LarghezzaGruppo, AltezzaGruppo);
    Esci.Move(Margine, Margine + NumeroGruppi * (AltezzaGruppo + DistanzaGruppi) + DistanzaGruppi,
              LarghezzaGruppo, AltezzaGruppo);

    const int sinistraBox = 2 * Margine + LarghezzaGruppo;
    // With a width of 12000 the box gets 12000 - 4080 - 240 = 7680 twips. It never goes below
    // 4800, so on a narrow window it runs past the right edge instead of squeezing the captions.
    const int larghezzaBox = std::max(4800, ScaleWidth() - sinistraBox - Margine);
    int cima = 360;
    for (int i = 0; i < NumeroOpzioni; ++i) {
        platform::CommandButton &tasto = TastoOpzione[i];
        // Hidden options take no space. With three visible ones cima ends at 360 + 3 * 525 = 1935
        // and the box is 2175 high.
        if (!tasto.Visible())
            continue;
        tasto.Move(Margine, cima, larghezzaBox - 2 * Margine, AltezzaOpzione);
        cima += AltezzaOpzione + DistanzaOpzioni;
    }
    BoxOpzioni.Move(sinistraBox, Margine - 60, larghezzaBox, cima + Margine);
}

SeqFasato *MenuPrincipale()
{
    return AperturaVideata<SeqFasato>::Aperta();
}

// Without a menu only 99 has an effect, so a screen can still end the program after the menu has
// been unloaded.
void AproGruppo(int gruppo)
{
    if (SeqFasato *menu = MenuPrincipale())
        menu->AproGruppo(gruppo);
    else if (gruppo == 99)
        FineProgramma();
}

// Builds the action by hand instead of asking for a decision, then goes through Eseguo so that the
// labels and the disabling of the menu work as they do for the menu's own requests.
void SeqFasato::AproSalvataggio(const QString &labMenu, const QString &opzMenu)
{
    if (!shell::VideataRegistrata(QString::fromLatin1(NomeSalvataggio)))
        return;
    Azione azione;
    azione.tipo = T::SalvaORB;
    azione.videata = QString::fromLatin1(NomeSalvataggio);
    azione.labMenu = labMenu;
    azione.opzMenu = opzMenu;
    Eseguo(azione, -1);
}

void AproSalvataggio(const QString &labMenu, const QString &opzMenu)
{
    if (SeqFasato *menu = MenuPrincipale())
        menu->AproSalvataggio(labMenu, opzMenu);
}

// The link and the screen in front are closed while the mode is still online. The flag then
// changes before the title and the menu are refreshed, and the reset closes the open group, so its
// options are rebuilt for the new mode when it is next opened.
void PassoOffline()
{
    kline::ChiudoCollegamento();
    shell::ChiudoVideataInFronte();
    shell::stato().ModoOffline = true;
    MostroMessaggioModo("MODALITA.1");
    AggiornoTitoloPrincipale();
    if (SeqFasato *menu = MenuPrincipale())
        menu->AzzeroMenu();
}

// No link is started here: that happens when AproGruppo next opens one of the groups that need it.
void PassoOnline()
{
    shell::stato().ModoOffline = false;
    shell::CancelloMappeTemporanee();
    MostroMessaggioModo("MODALITA.0");
    AggiornoTitoloPrincipale();
    if (SeqFasato *menu = MenuPrincipale())
        menu->AzzeroMenu();
}

void ImpostoFineProgramma(std::function<void()> fine)
{
    fineProgramma() = std::move(fine);
}

void FineProgramma()
{
    // A handler that has been set replaces the whole ending, so neither the unloading nor the quit
    // below runs after it.
    if (fineProgramma()) {
        fineProgramma()();
        return;
    }
    ScaricoFinestraPrincipale();
    QCoreApplication::quit();
}

} // namespace screens
