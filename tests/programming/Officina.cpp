/*
 * Drives the whole tool against a simulated ECU, in one process and on a fake clock, so that tests
 * can act as the installer does. Construction fills a temporary program folder, registers the
 * groups, starts the shell and opens the main window; destruction undoes all this, because most of
 * the state lives in globals that outlast the object. Between the two, key presses start actions
 * and Avanzo moves time on, carrying line bytes and ticking screen timers until a condition holds.
 * The longer actions chain such waits through Passo, which reports the first step that fails
 * together with the state of link and screen.
 */
#include "Officina.h"

#include "catalog/Catalogo.h"
#include "catalog/Funzioni.h"
#include "screens/charts/Grafici.h"
#include "diagnostics/Preparazione.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "files/Preparazione.h"
#include "files/StatoFile.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "platform/forms/Pointer.h"
#include "platform/forms/Timer.h"
#include "platform/forms/TreeView.h"
#include "platform/forms/Units.h"
#include "programming/Preparazione.h"
#include "programming/Routine.h"
#include "screens/archive/Preparazione.h"
#include "screens/archive/SalvaORB.h"
#include "screens/diagnostics/Diagnostica.h"
#include "screens/programming/CancECU.h"
#include "screens/programming/Preparazione.h"
#include "screens/programming/ProgUPG.h"
#include "screens/programming/TaraturaA.h"
#include "screens/reading/LeggoOrb.h"
#include "screens/shell/Preparazione.h"
#include "screens/shell/MDISeqF.h"
#include "screens/shell/OpzioniMenu.h"
#include "screens/shell/SeqFasato.h"
#include "shell/Avvio.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/SequenzaGuidata.h"
#include "shell/Stato.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace provaofficina {

ecusim::ProfiloEcu ProfiloOfficina()
{
    return *ecusim::Profilo(QStringLiteral("principale"));
}

// ponte is built from ambiente and ecu, so both must stay declared before it. The current
// directory is noted here because the destructor puts it back.
Officina::Officina(const ecusim::ProfiloEcu &profilo)
    : ecu(profilo), ponte(ambiente, ecu), cartellaLavoro_(QDir::currentPath())
{
    // The ECU as ecusim serves it: the installation sets (the breakpoints over its map
    // memory) before the live records, the engine off so that no run waits for it.
    ecusim::InstalloImpianto(ecu, impianto, [](ecusim::EcuSimulata &e, const QByteArray &r) { return e.live().Rispondo(r); });
    ecu.live().statoCentralina = {0, 0, 0, 0, 0, 0};
    // The same digits stand as CHIAVEACCESSO in the INI text written below; change the two
    // together.
    ecu.chiaveAccesso = 0x12345678;

    // The texts and the INI must be in the folder before shell::Main runs, since it is started on
    // that path.
    const testsupport::TempFolder &cartella = ambiente.cartella;
    for (const char *lingua : {"INGLESE.L93", "INGLESE.D93"}) {
        QFile testi(QStringLiteral(CARTELLA_DATI "/") + QLatin1String(lingua));
        EXPECT_TRUE(testi.open(QIODevice::ReadOnly)) << lingua;
        cartella.write(QLatin1String(lingua), testi.readAll());
    }
    cartella.write(QStringLiteral("VARODEX93.INI"),
                   "[IMPOSTAZIONI]\r\nLINGUA=INGLESE\r\n[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n");

    // As main() prepares the groups, then starts.
    ecu::PreparoEcu();
    screens::RegistroLeggoOrb();
    catalog::PreparoCatalogo();
    diagnostics::PreparoDiagnostica();
    programming::PreparoProgrammazione();
    files::PreparoFile();
    screens::PreparoVideateArchivio();
    screens::PreparoSchermate();
    screens::PreparoVideateProgrammazione();
    screens::RegistroDiagnostica();
    screens::PreparoGrafici();
    // Google Test's ASSERT macros cannot be used in a constructor, so a failed start is recorded
    // by EXPECT and construction goes on.
    const shell::Avvio avvio = shell::Main(cartella.path(), QStringLiteral("93 KPW"));
    EXPECT_EQ(avvio.esito, shell::EsitoAvvio::Avviato);
    // Every box is answered Yes at once and its text kept, so no box waits for a user. This hook
    // and the two below capture this, which is why the destructor must clear them.
    shell::prove::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int) {
        messaggi << testo;
        return shell::Risposta::Si;
    });
    // Both groups have their own hook for the program's end; they share one counter, so fini does
    // not tell which of them asked.
    screens::ImpostoFineProgramma([this] { ++fini; });
    programming::ImpostoFineProgramma([this] { ++fini; });
    finestra = std::make_unique<screens::MDISeqF>();
    finestra->Carico();
    finestra->resize(1024, 768);
    finestra->show();
}

Officina::~Officina()
{
    // The window goes first, while the hooks and global states its screens may use are still in
    // place. Objects it left to deleteLater are then flushed by hand; only after that are hooks,
    // registries and states emptied for the next Officina.
    finestra.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::prove::ImpostoVisualizzatore({});
    shell::ImpostoLettoreParole({});
    screens::ImpostoFineProgramma({});
    programming::ImpostoFineProgramma(nullptr);
    screens::ImpostoUsciteSalvaORB({});
    ecu::ImpostoAperturaScelta(nullptr);
    ecu::ImpostoConversioneImmagine(nullptr);
    shell::AzzeroRegistroVideate();
    screens::AzzeroVociMenu();
    ecu::AzzeroBracci();
    ecu::AzzeroChiusureFile();
    kline::CancelloGestori();
    kline::agganci().reset();
    ecu::statoProgrammazione().reset();
    ecu::statoLettura().reset();
    files::stato().reset();
    catalog::ChiudoDBSensori();
    platform::resetPointer();
    shell::AzzeroRegistrazioni();
    shell::stato().reset();
    kline::stato().reset();
    // Done in the body, so the process has left the temporary folder before ambiente and the other
    // members are destroyed.
    QDir::setCurrent(cartellaLavoro_);
}

void Officina::TickTimer()
{
    // Rounded to the nearest millisecond: a product of 1229.9999 gives 1230, where plain
    // truncation would give 1229 and could delay a tick by a whole step.
    const qint64 adesso = qint64(ambiente.orologio.secondsSinceMidnight() * 1000.0 + 0.5);
    // A tick may close a screen and its timers with it: each is held by a guarded pointer.
    QList<QPointer<platform::Timer>> timer;
    // (The timer class has no meta-object of its own: the children are told apart by type.)
    for (QWidget *w : QApplication::topLevelWidgets())
        for (QObject *o : w->findChildren<QObject *>())
            if (auto *t = dynamic_cast<platform::Timer *>(o))
                timer << QPointer<platform::Timer>(t);
    // The programming screens' timers have no parent: they are taken from the screen in front.
    platform::Form *videata = InFronte();
    // When no screen is in front, videata is null and all three casts give null, so nothing is
    // added.
    if (auto *t = dynamic_cast<screens::TaraturaA *>(videata))
        timer << QPointer<platform::Timer>(&t->CosaFaccio);
    if (auto *c = dynamic_cast<screens::CancECU *>(videata))
        timer << QPointer<platform::Timer>(&c->CosaFaccio);
    if (auto *u = dynamic_cast<screens::ProgUPG *>(videata))
        timer << QPointer<platform::Timer>(&u->ControlloCondizioni);
    // Built anew on each pass and then put in place of ultimoTick_, so timers no longer found drop
    // out. A timer first seen, or seen stopped, counts from now: with an interval of 25 and a
    // first sight at 1000, the 10 ms steps fire it at 1030, then at 1060.
    std::map<const platform::Timer *, qint64> visti;
    for (const QPointer<platform::Timer> &t : timer) {
        if (!t)
            continue;
        const auto prima = ultimoTick_.find(t.data());
        qint64 ultimo = prima == ultimoTick_.end() || !t->isRunning() ? adesso : prima->second;
        if (t->isRunning() && adesso - ultimo >= t->Interval()) {
            ultimo = adesso;
            // Stored before elapse, because the tick may delete the timer and leave t null.
            visti[t.data()] = ultimo;
            t->elapse();
            continue;
        }
        visti[t.data()] = ultimo;
    }
    ultimoTick_ = std::move(visti);
}

// The condition is tested before each step, so one that already holds costs no time, and once more
// after the last. Steps are whole: ms = 25 runs three of them, 30 ms. Without a condition the
// result is true once the time has passed.
bool Officina::Avanzo(int ms, const std::function<bool()> &fine)
{
    for (int t = 0; t < ms; t += 10) {
        if (fine && fine())
            return true;
        // Clock and line move first, so the timers ticked next are judged at the new time and find
        // the bytes already carried.
        ponte.avanzo(10);
        TickTimer();
        // Deferred deletions are sent by hand, so a closed screen is really gone before the
        // condition is tested again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return !fine || fine();
}

void Officina::TastoMenu(int tasto, Qt::KeyboardModifiers modificatori)
{
    // A failed ASSERT leaves only this function and the caller runs on; an action that must stop
    // there checks Menu() itself beforehand.
    screens::SeqFasato *menu = Menu();
    ASSERT_NE(menu, nullptr) << "the menu is not loaded; in front: " << NomeInFronte().toStdString();
    QTest::keyClick(menu, Qt::Key(tasto), modificatori);
}

void Officina::Tasto(int codice, int maiuscole)
{
    // The form's handler is called directly, without a Qt key event, so codice is a platform::key
    // code and not a Qt::Key as in TastoMenu.
    platform::Form *videata = InFronte();
    ASSERT_NE(videata, nullptr);
    // The form's key preview: the key as it reaches the form from the control in focus.
    int tasto = codice;
    videata->KeyDown(tasto, maiuscole);
}

screens::SeqFasato *Officina::Menu() const
{
    return screens::MenuPrincipale();
}

platform::Form *Officina::InFronte() const
{
    return shell::VideataInFronte();
}

QString Officina::NomeInFronte() const
{
    return shell::NomeVideataInFronte();
}

bool Officina::Libero() const
{
    // All the conditions must hold at the same moment. An identification made only of blanks
    // counts as none.
    const kline::StatoLink &l = kline::stato();
    // Code 1 stays after the session's start until another request takes its place.
    return l.Collegato && l.PossoInviare && (l.CodiceRichiesta == -1 || l.CodiceRichiesta == 1)
           && l.MessaggioDifferito.Messaggio.isEmpty()
           && !l.IdentificazioneECU.SoftwareCentralina.trimmed().isEmpty();
}

bool Officina::AttendoVideata(const QString &nome, int ms)
{
    return Avanzo(ms, [&] { return NomeInFronte() == nome && Libero(); });
}

QString Officina::FileLavoroParametri() const
{
    return ecu::FileParametri::PercorsoLavoro();
}

QString Officina::FileLavoroMappe() const
{
    return ecu::FileMappe::PercorsoLavoro();
}

QList<QByteArray> Officina::Righe(const QString &percorso) const
{
    // A file that cannot be opened gives an empty list, just like one without records. Trimming
    // comes before the tests, so CR endings and leading blanks do not matter: "* nota", " 12 " and
    // an empty line give the single record "12".
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> righe;
    for (const QByteArray &r : f.readAll().split('\n')) {
        const QByteArray riga = r.trimmed();
        if (!riga.isEmpty() && !riga.startsWith('*'))
            righe << riga;
    }
    return righe;
}

QString Officina::Stato() const
{
    const kline::StatoLink &l = kline::stato();
    QString ultime;
    // The last four requests at most, six bytes of each: with 10 recorded the start is 6, with 2
    // it is 0.
    for (const QByteArray &r : ecu.richieste.mid(std::max<qsizetype>(0, ecu.richieste.size() - 4)))
        ultime += QString::fromLatin1(r.left(6).toHex()) + u' ';
    // Each arg call fills the lowest-numbered places still left, not the next in the text. The
    // call with three strings takes %5 to %7 together, so %8 and %9 are filled last although they
    // stand near the front.
    return QStringLiteral("in front %1, window enabled %8, product type %9, linked %2, may send %3, code %4, "
                          "software \"%5\", last requests %6; messages: %7")
        .arg(NomeInFronte().isEmpty() ? QStringLiteral("(menu)") : NomeInFronte())
        .arg(l.Collegato)
        .arg(l.PossoInviare)
        .arg(l.CodiceRichiesta)
        .arg(l.IdentificazioneECU.SoftwareCentralina, ultime, messaggi.join(QStringLiteral(" | ")))
        .arg(finestra && finestra->isEnabled())
        .arg(l.TipoProdottoECU);
}

bool Officina::Passo(bool riuscito, const char *cosa)
{
    // The failure is not fatal: the caller must return on false. Stato() is read only here, so it
    // shows things as they were when the wait gave up.
    if (!riuscito)
        ADD_FAILURE() << cosa << ": " << Stato().toStdString();
    return riuscito;
}

bool Officina::LeggoImmagine()
{
    if (!Passo(Menu() != nullptr, "the menu before the read"))
        return false;
    // Old working files are removed first, so that finding them at the end proves this read wrote
    // them.
    QFile::remove(FileLavoroParametri());
    QFile::remove(FileLavoroMappe());
    TastoMenu(Qt::Key_F2);
    if (!Passo(Avanzo(30000, [this] { return Libero(); }), "the link after F2"))
        return false;
    TastoMenu(Qt::Key_F1, Qt::ShiftModifier);
    if (!Passo(AttendoVideata(QStringLiteral("T_Impianto")), "the installation screen after the read"))
        return false;
    // The installation screen read its sets; Esc leaves it for the menu.
    Tasto(platform::key::Escape);
    if (!Passo(Avanzo(30000, [this] { return Menu() && Libero(); }), "the menu after Esc"))
        return false;
    return Passo(QFile::exists(FileLavoroParametri()) && QFile::exists(FileLavoroMappe()), "the working files");
}

void Officina::DatabaseForniti(const QString &cartellaForniti)
{
    const shell::Edizione &e = shell::edizione();
    for (const QString &nome : {e.DatabaseSensori, e.DatabaseDiagnostica}) {
        const QString destinazione = ambiente.cartella.file(QStringLiteral("SENSORI/") + nome);
        QDir().mkpath(QFileInfo(destinazione).path());
        // QFile::copy refuses to overwrite an existing file, hence the removal; the folder is
        // created because copy does not create it.
        QFile::remove(destinazione);
        EXPECT_TRUE(QFile::copy(cartellaForniti + u'/' + nome, destinazione)) << nome.toStdString();
    }
}

void Officina::AltraCalibrazione(std::uint32_t seme)
{
    // The identity is written after the seeding, so it stands whatever the new seed put in memory.
    ecu.memoria().Semino(seme);
    ecu.memoria().ScrivoIdentita(ecu.profilo().codiceEcu, ecu.profilo().software);
}

QString Officina::Nodo(const platform::TreeView &albero, const QString &percorso)
{
    // Nodes are numbered from 1. The comparison is exact, case and backslashes included, and the
    // first match wins.
    for (int i = 1; i <= albero.nodeCount(); ++i)
        if (albero.fullPath(albero.keyAt(i)) == percorso)
            return albero.keyAt(i);
    return QString();
}

QString Officina::CartellaSet() const
{
    // These names must match the ones ScrivoDalSalvataggio types into the save screen. The path is
    // relative to the program folder.
    return QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/ECU");
}

QString Officina::Membro(const QString &nome, const QString &estensione) const
{
    // Nothing is put between name and extension, so estensione must bring its own dot.
    return ambiente.cartella.file(CartellaSet() + u'/' + nome + estensione);
}

bool Officina::SalvoNellArchivio(const QString &nome)
{
    if (!Passo(Menu() != nullptr, "the menu before the save"))
        return false;
    // An edit of the tuning group leaves the image marked changed; the group change offers
    // the save screen.
    shell::stato().ParametriModificati = true;
    // The save screen must come up while the key is being handled: the next call looks for it at
    // once, without moving the clock.
    TastoMenu(Qt::Key_F4);
    return ScrivoDalSalvataggio(nome);
}

bool Officina::ScrivoDalSalvataggio(const QString &nome)
{
    auto *salva = dynamic_cast<screens::SalvaORB *>(InFronte());
    if (!Passo(salva != nullptr, "the save screen in front"))
        return false;
    const QString lpg = Nodo(salva->LMappe, QStringLiteral("USER_MAPS\\LPG"));
    if (!Passo(!lpg.isEmpty(), "the LPG folder of the user archive"))
        return false;
    salva->Scelta().ClickNodo(lpg);
    salva->NomeMarca.setText(QStringLiteral("MARCA"));
    salva->NomeModello.setText(QStringLiteral("MODELLO"));
    salva->NomeCentralina.setText(QStringLiteral("ECU"));
    salva->NomeOrbMod.setText(nome);
    salva->SalvaFClick();
    // The run may close and delete the screen, so from here on it is reached only through this
    // guarded pointer. The wait accepts either end: the screen gone, or still there in its Fine
    // phase.
    const QPointer<screens::SalvaORB> schermo(salva);
    // The run: the PossoProg tick starts it, the reset and the rebuilt link end it.
    if (!Passo(Avanzo(300000, [&] { return schermo.isNull() || schermo->FaseCorrente() == screens::SalvaORB::Fase::Fine; }),
               "the end of the save screen's run"))
        return false;
    // isVisibleTo asks whether the button would show within its form, whatever the state of the
    // window itself. A screen that stays open with OK offered needs this click before the menu can
    // return.
    if (schermo && schermo->TastoOK.isVisibleTo(schermo))
        schermo->TastoOK.Click();
    return Passo(Avanzo(30000, [this] { return Libero() && Menu(); }), "the menu after the save");
}

} // namespace provaofficina
