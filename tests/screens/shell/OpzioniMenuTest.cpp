// The option table: (mode x link x flags x edition x option) -> what the option does.
#include "AmbienteMenu.h"
#include "screens/GuidaUtente.h"
#include "shell/Testi.h"

namespace {

using namespace screens;
using T = Azione::Tipo;

// Flags of a case.
enum : unsigned {
    Off = 1,        // offline
    Link = 2,       // the session is up
    Letti = 4,      // parameters and maps read
    ParMod = 8,     // parameters changed
    AltraMod = 16,  // another tuning screen (option 0) marked changed
    AltroMod = 32,  // ECU of another model
    Hw = 64,        // hardware code and software identifier known
    DiagMod = 128,  // diagnosis settings changed
    Cancellata = 256,   // ECU without software (erased)
};

// Turns a flag word into the context that the decision functions take. Each bit is copied on its
// own and none implies another, so Link without Letti is a session with nothing read yet. The
// previous group defaults to -1, no real group, for the cases where the group being left plays no
// part.
Contesto Da(unsigned f, int gruppoPrecedente = -1)
{
    Contesto c;
    c.offline = f & Off;
    c.collegato = f & Link;
    // One flag sets both, so no case here tells parameters read from maps read.
    c.datiLetti = c.mappeLette = f & Letti;
    c.parametriModificati = f & ParMod;
    // Only entry 0 is marked. Options 9 and 10 of group 1 expect the save when this and ParMod are
    // both set; for option 9 either one alone still opens ModiLight.
    c.videataModificata[0] = f & AltraMod;
    c.ecuAltroModello = f & AltroMod;
    c.ecuCancellata = f & Cancellata;
    c.codiceHardwareNoto = c.softwareNoto = f & Hw;
    c.diagnosiModificata = f & DiagMod;
    c.gruppoPrecedente = gruppoPrecedente;
    return c;
}

// One row of the table. The empty defaults are expected values, not wildcards: {3, 4, 0,
// T::Collegamento} also requires that the action names no screen and leaves the link open.
struct Caso
{
    int gruppo;
    int opzione;
    unsigned flag;
    T tipo;
    const char *videata = "";
    // On a save row these two carry where the user was heading: option 9 of group 1 expects "1"
    // and "9". The diagnostics rows give only the first, "1" for the actuator test and "2" for the
    // diagnosis screen.
    const char *labMenu = "";
    const char *opzMenu = "";
    // True on every VideataModale row and false on the others. Being the last member, it makes
    // those rows spell out the two empty strings before it.
    bool chiudoCollegamento = false;
};

// Rows are independent, since each gets a fresh context. Neighbouring rows often differ by one
// flag to isolate a gate: group 2 option 3 opens with Link, Hw and Letti, asks for a reading
// without Letti, asks for the save with ParMod in its place, and does nothing without Hw or Link.
const Caso casi[] = {
    // programming
    {0, 0, Link, T::Videata, "TaraturaA"},
    {0, 0, 0, T::Nessuna},
    {0, 0, Off | Link, T::Avviso}, // used with the ECU only: told, not silent
    {0, 1, 0, T::Guidata, "InizioTunnel"},
    {0, 1, Off, T::Avviso},
    {0, 2, Link, T::Videata, "CancECU"},
    {0, 2, 0, T::Nessuna},
    // tuning: the reading screen first, the editors offline, the light-mapping save
    {1, 0, Letti, T::Videata, "T_Impianto"},
    {1, 0, 0, T::Lettura, "T_Impianto"},
    {1, 0, Off, T::Videata, "ImpiantoOff"},
    {1, 2, Off, T::Avviso},
    {1, 10, Off, T::Avviso},
    {1, 12, Off, T::Avviso},   // edited online only: told, not silent
    {1, 12, Letti, T::Videata, "Deformazione"},
    {1, 9, Letti | ParMod | AltraMod, T::SalvaORB, "SalvaORB", "1", "9"},
    {1, 10, Letti | ParMod | AltraMod, T::SalvaORB, "SalvaORB", "1", "10"},
    {1, 9, Letti | ParMod, T::Videata, "ModiLight"},
    {1, 9, Letti | AltraMod, T::Videata, "ModiLight"},
    {1, 9, Off | ParMod | AltraMod, T::Videata, "ModiLightOff"},
    {1, 13, Letti, T::Nessuna},
    // An ECU of another model or erased: what would read or write its calibration is
    // refused with a message; programming, the information screen and the utilities that
    // work on disk stay; offline nothing is locked.
    {1, 0, Letti | AltroMod, T::Avviso},
    {1, 0, Letti | Cancellata, T::Avviso},
    {1, 0, Off | AltroMod, T::Videata, "ImpiantoOff"},
    {0, 0, Link | AltroMod, T::Videata, "TaraturaA"},
    {0, 0, Link | Cancellata, T::Videata, "TaraturaA"},
    {0, 1, Cancellata, T::Guidata, "InizioTunnel"},
    {0, 2, Link | Cancellata, T::Videata, "CancECU"},
    {2, 1, Link | Cancellata, T::Avviso},
    {2, 2, Link | AltroMod, T::Avviso},
    {2, 3, Link | Hw | Letti | Cancellata, T::Avviso},
    {3, 1, AltroMod, T::VideataModale, "CreaDisco", "", "", true},
    {3, 4, Link | Cancellata, T::Avviso},
    {3, 4, Link | AltroMod, T::Avviso},
    // diagnostics
    {2, 0, AltroMod, T::Videata, "VisInf"},
    {2, 0, Cancellata, T::Videata, "VisInf"},
    {2, 0, Off, T::Videata, "VisInf"},
    {2, 1, Link, T::Videata, "TestAttuatori"},
    {2, 1, 0, T::Nessuna},
    {2, 1, ParMod, T::SalvaORB, "SalvaORB", "1"},
    {2, 1, Off | Link, T::Avviso},
    {2, 2, Link, T::Videata, "Grafici"},
    {2, 2, 0, T::Nessuna},
    {2, 2, Off, T::Videata, "MemorfOFF"},
    {2, 3, Link | Hw | Letti, T::Videata, "Diagnostica"},
    {2, 3, Link | Hw, T::Lettura, "Diagnostica"},
    {2, 3, Link | Hw | ParMod, T::SalvaORB, "SalvaORB", "2"},
    {2, 3, Link | Letti, T::Nessuna},
    {2, 3, Hw | Letti, T::Nessuna},
    {2, 3, Off | Link | Hw | Letti, T::Nessuna},
    // utilities
    {3, 0, Link, T::VideataModale, "AggModel", "", "", true},
    {3, 2, Off, T::VideataModale, "ArchMappe", "", "", true},
    {3, 4, 0, T::Collegamento},
    {3, 4, Link, T::Videata, "UpLoad"},
    {3, 4, Off, T::Avviso},
    {3, 5, 0, T::VideataModale, "ParametriCollegamento", "", "", true},
    {3, 6, 0, T::VideataModale, "SchemiEl", "", "", true},
    {3, 7, 0, T::Nessuna},
};

// An option whose screen is not registered decides Nessuna, so a row naming a new screen needs
// that name here too. The reading and save screens are listed because Lettura and SalvaORB depend
// on them in the same way.
const QStringList tutte{"TaraturaA", "InizioTunnel", "CancECU", "T_Impianto", "ImpiantoOff", "Deformazione",
                        "ModiLight", "ModiLightOff", "MappaLight", "VisInf", "TestAttuatori", "Grafici", "MemorfOFF",
                        "Diagnostica", "AggModel", "CreaDisco", "ArchMappe", "UpLoad", "ParametriCollegamento", "SchemiEl",
                        "LeggoOrb", "SalvaORB"};

using OpzioniMenuTest = AmbienteMenu;

TEST_F(OpzioniMenuTest, EachOption_DoesWhatItsGatesSay)
{
    RegistroFinte(tutte);
    for (const Caso &caso : casi) {
        const Azione a = DecidoOpzione(caso.gruppo, caso.opzione, Da(caso.flag));
        // The flags print as their decimal sum: 70 is Hw 64 + Letti 4 + Link 2.
        const QString nome = QStringLiteral("group %1 option %2 flags %3").arg(caso.gruppo).arg(caso.opzione).arg(caso.flag);
        EXPECT_EQ(a.tipo, caso.tipo) << nome.toStdString();
        // The test is on the type obtained, not the expected one: when an option wrongly does
        // nothing, only the type mismatch is reported, without four more failures about empty
        // fields. The text of an Avviso is checked in the next test.
        if (a.tipo == T::Nessuna || a.tipo == T::Avviso)
            continue;
        EXPECT_EQ(a.videata, QLatin1String(caso.videata)) << nome.toStdString();
        EXPECT_EQ(a.labMenu, QLatin1String(caso.labMenu)) << nome.toStdString();
        EXPECT_EQ(a.opzMenu, QLatin1String(caso.opzMenu)) << nome.toStdString();
        EXPECT_EQ(a.chiudoCollegamento, caso.chiudoCollegamento) << nome.toStdString();
    }
}

// Offline an option with no offline screen tells why it opens nothing, naming itself by its
// caption, in the language file's words: linked or not, changes left or not.
TEST_F(OpzioniMenuTest, OfflineOptionsWithoutAnOfflineScreen_TellTheyAreUsedWithTheEcuOnly)
{
    RegistroFinte(tutte);
    // Both sides of the comparison below are built from this entry, so its absence has to stop the
    // test here rather than risk two equal fallbacks.
    ASSERT_TRUE(shell::EsisteTesto(QStringLiteral("SeqFasato"), QStringLiteral("SOLOINLINEA")));
    // Hides the outer Caso, as the casi below hides the outer table.
    struct Caso
    {
        int gruppo, opzione;
        const char *voce;
    };
    // Group 2 option 3 is not in this list: offline the table expects Nessuna for it, not a
    // message.
    const Caso casi[] = {{0, 0, "PROGRAMMAZIONE.0"}, {0, 1, "PROGRAMMAZIONE.1"}, {0, 2, "PROGRAMMAZIONE.2"},
                         {1, 2, "MESSAPUNTO.2"},     {1, 10, "MESSAPUNTO.10"},   {1, 12, "MESSAPUNTO.12"},
                         {2, 1, "DIAGNOSTICA.1"},    {3, 4, "UTILITA.4"}};
    for (const Caso &c : casi) {
        const QString nome = shell::LeggoTesto(QStringLiteral("SeqFasato"), QString::fromLatin1(c.voce));
        // The cast is needed because Off alone has the enum's type while Off | Link is unsigned,
        // and a braced list in a range-for must have a single type.
        for (const unsigned flag : {unsigned(Off), Off | Link, Off | Letti | ParMod}) {
            const Azione a = DecidoOpzione(c.gruppo, c.opzione, Da(flag));
            // Stops at the first wrong type, since the message compared next has meaning only for
            // an Avviso.
            ASSERT_EQ(a.tipo, T::Avviso) << c.voce << " flags " << flag;
            EXPECT_EQ(a.avviso, shell::CompongoTesto(QStringLiteral("SeqFasato"), QStringLiteral("SOLOINLINEA"), {nome}));
            // Not implied by the equality above: a template without a place for the caption would
            // compare equal on both sides and still fail here.
            EXPECT_TRUE(a.avviso.contains(nome)) << c.voce;
        }
    }
    // Options that have an offline screen open it.
    EXPECT_EQ(DecidoOpzione(1, 0, Da(Off)).tipo, T::Videata);
}

// The user guide's offline RPM signal, light auto-mapping and lambda deformation: their
// buttons stay in the tuning group, and offline they say so and open nothing, linked or not.
TEST_F(OpzioniMenuTest, TheUserGuidesOfflineRpmLightAndDeformationButtons_StayAndSayTheyAreUsedOnline)
{
    // Ties the guide's wording to the behaviour checked below. Rewording that sentence fails here,
    // and a change to these options must be carried into the guide.
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
        "(not the RPM signal, the light auto-mapping and the lambda deformation, which are edited with the ECU only: offline "
        "their buttons stay in the tuning group and pressing one says so and opens nothing; the programming group's "
        "options, the actuator test and the save of the ECU calibration alike)")));
    RegistroFinte(tutte);
    for (const int opzione : {2, 10, 12}) {
        // The message alone would not prove that the button stays, so the menu entry itself is
        // looked up.
        EXPECT_NE(VoceDelMenu(1, opzione), nullptr) << opzione;
        for (const unsigned flag : {unsigned(Off), Off | Link, Off | Letti | ParMod})
            EXPECT_EQ(DecidoOpzione(1, opzione, Da(flag)).tipo, T::Avviso) << opzione << " flags " << flag;
    }
}

TEST_F(OpzioniMenuTest, OptionWhoseScreenIsNotBuilt_DoesNothing)
{
    // Only the tuning screen exists here. The first check shows that it opens, so each Nessuna
    // after it comes from a missing screen and not from the flags.
    RegistroFinte({"T_Impianto"});
    EXPECT_EQ(DecidoOpzione(1, 0, Da(Letti)).tipo, T::Videata);
    EXPECT_EQ(DecidoOpzione(1, 0, Da(0)).tipo, T::Nessuna);           // no reading screen yet
    // With every screen registered, unsaved parameters lead this option to SalvaORB; the missing
    // save screen turns that into nothing, and the actuator test is not opened in its place.
    EXPECT_EQ(DecidoOpzione(2, 1, Da(Link | ParMod)).tipo, T::Nessuna); // no save screen yet
    EXPECT_EQ(DecidoOpzione(2, 2, Da(Link)).tipo, T::Nessuna);
}

TEST_F(OpzioniMenuTest, RegisteredEntry_ReplacesTheOptionWithoutTouchingTheMenu)
{
    RegistroFinte({"Nuova"});
    // Option 7 of group 3 does nothing in the table, so whatever it answers now can only come from
    // this entry.
    RegistroVoceMenu(3, 7, {QStringLiteral("Nuova"), QString(), [](const Contesto &) {
                                Azione a;
                                a.tipo = T::Videata;
                                a.videata = QStringLiteral("Nuova");
                                return a;
                            }});
    EXPECT_EQ(DecidoOpzione(3, 7, Da(0)).videata, QStringLiteral("Nuova"));
    // Drops the registered entry, so the option does nothing again, as its table row expects.
    AzzeroVociMenu();
    EXPECT_EQ(DecidoOpzione(3, 7, Da(0)).tipo, T::Nessuna);
}

struct CasoGruppo
{
    int gruppo;
    unsigned flag;
    // The group being left. It decides which changes count: parameters when leaving group 1,
    // diagnosis settings when leaving group 2.
    int precedente;
    T tipo;
    const char *labMenu;
};

TEST_F(OpzioniMenuTest, ChangingGroup_OffersTheSaveWhenChangesWouldBeLeftBehind)
{
    RegistroFinte({"SalvaORB"});
    // Moving from tuning to diagnostics, {2, ParMod, 1}, keeps the changes without a save, while
    // moving on to 0 or 3 offers it. {3, DiagMod, 1} passes because diagnosis changes are not tied
    // to group 1, and offline no save is offered.
    const CasoGruppo casi[] = {
        {0, ParMod, 1, T::SalvaORB, "0"},
        {3, ParMod, 1, T::SalvaORB, "3"},
        {2, ParMod, 1, T::Gruppo, ""},
        {3, DiagMod, 1, T::Gruppo, ""},
        {3, DiagMod, 2, T::SalvaORB, "3"},
        {0, 0, 2, T::Gruppo, ""},
        {0, ParMod, 0, T::Gruppo, ""},
        {0, Off | ParMod, 1, T::Gruppo, ""},
    };
    for (const CasoGruppo &caso : casi) {
        const Azione a = DecidoGruppo(caso.gruppo, Da(caso.flag, caso.precedente));
        EXPECT_EQ(a.tipo, caso.tipo) << caso.gruppo << "/" << caso.flag << "/" << caso.precedente;
        if (a.tipo == T::SalvaORB) {
            // The save carries the group asked for, not the one being left: from 1 to 3 gives "3".
            EXPECT_EQ(a.labMenu, QLatin1String(caso.labMenu));
        } else {
            EXPECT_EQ(a.gruppo, caso.gruppo);
        }
    }
}

TEST_F(OpzioniMenuTest, ModeSwitchAndExit_SaveFirstOnlineWithChanges)
{
    RegistroFinte({"SalvaORB"});
    EXPECT_EQ(DecidoCambioModo(Da(0)).tipo, T::PassoOffline);
    // Offline changes do not hold back the switch to online.
    EXPECT_EQ(DecidoCambioModo(Da(Off | ParMod)).tipo, T::PassoOnline);
    // "90" stands for the mode switch and "99" for the exit, where a group change carries the
    // group's own number. No previous group is given here, so this save does not depend on one.
    EXPECT_EQ(DecidoCambioModo(Da(ParMod)).labMenu, QStringLiteral("90"));
    EXPECT_EQ(DecidoCambioModo(Da(DiagMod, 2)).labMenu, QStringLiteral("90")) << "the diagnostic calibration is kept too";
    Contesto diag = Da(0);
    // Da has no flag for this edition, so it is set by hand; with it the mode switch does nothing.
    diag.edizioneDIAGV1 = true;
    EXPECT_EQ(DecidoCambioModo(diag).tipo, T::Nessuna);

    EXPECT_EQ(DecidoUscita(Da(ParMod, 1)).labMenu, QStringLiteral("99"));
    EXPECT_EQ(DecidoUscita(Da(DiagMod, 2)).labMenu, QStringLiteral("99"));
    // Parameters are changed here too, but the group is 3, so the exit goes ahead; from group 1
    // the same change asks for the save.
    EXPECT_EQ(DecidoUscita(Da(ParMod, 3)).tipo, T::Uscita);
    EXPECT_EQ(DecidoUscita(Da(Off | ParMod, 1)).tipo, T::Uscita);
    EXPECT_EQ(DecidoUscita(Da(0, 1)).tipo, T::Uscita);
}

} // namespace
