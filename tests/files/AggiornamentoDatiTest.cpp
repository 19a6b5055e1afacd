// The data update on disk, on a temporary delivery folder and a temporary program folder: the
// model and content checks as tables, the steps of each edition, the replace question by the
// files' times, the catalogues, read-only files, the calibration trees, and the failures (a
// source gone half-way, a full disk, a tree folder that cannot be made), links in the
// delivery and the catalogue's connections.
#include "AmbienteFile.h"
#include "files/OperazioniArchivio.h"
#include "support/LimiteFile.h"

#include "catalog/Catalogo.h"
#include "files/AggiornamentoDati.h"
#include "shell/MsgBox1.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>

using namespace files;
using provafile::AmbienteFile;

namespace {

// Each test gets its own delivery folder here and a program folder from the base class. Eseguo
// runs the update between the two, answering its questions from the scripted risposte, while
// avanzamento and domande record what the run reported and how often it asked. A test therefore
// arranges the disk, queues its answers, calls Eseguo and then reads both folders back.
class Aggiornamento : public AmbienteFile
{
protected:
    // A file of the delivery; a path ending in "/" is a folder.
    void Fornisco(const QString &relativa, const QByteArray &testo = "nuovo") const
    {
        // Without the trailing slash a file is written whose text ends with its own path, for
        // example "nuovo TEDESCO.L93". No two delivered files are alike, so comparing contents
        // also shows that a copy came from the right source.
        if (relativa.endsWith(u'/'))
            QDir().mkpath(consegna.file(relativa));
        else
            consegna.write(relativa, testo + ' ' + relativa.toLatin1());
    }
    // Times are set relative to one fixed second, so the distance between two files is exactly the
    // difference of their two arguments, whatever the clock says. Call it after the last write to
    // the file, because writing moves the modification time again. It returns void because the
    // ASSERT macros need that, and a failed one leaves only this helper, not the test.
    static void Data(const QString &percorso, qint64 secondi)
    {
        QFile f(percorso);
        // setFileTime works only on an open file, and ReadWrite opens it without truncating what
        // it holds.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(1'700'000'000 + secondi), QFileDevice::FileModificationTime));
    }
    // Runs the steps, the questions answered from risposte (No when none is left).
    EsitoAggiornamento Eseguo()
    {
        AscoltoAggiornamento ascolto;
        // The text is recorded before the hook runs, so a hook can change the disk at the moment a
        // given file is announced and the record still shows that file.
        ascolto.avanzamento = [this](const QString &testo) {
            avanzamento << testo;
            if (dopoAvanzamento)
                dopoAvanzamento(testo);
        };
        // The count rises even when no answer is queued. A test can thus leave risposte empty and
        // still see from domande that a question was put; the No then keeps the destination as it
        // was.
        ascolto.chiedoSostituzione = [this] {
            ++domande;
            return risposte.isEmpty() ? shell::Risposta::No : risposte.takeFirst();
        };
        return EseguoPassi(consegna.path(), programma.path(), ascolto);
    }
    // Builds the progress line expected for one file from the same message table the program uses,
    // so the test does not depend on the wording. Folders are written with backslashes, as in
    // MARK\FIAT.BMP, although the paths used on disk have forward slashes.
    QString Progresso(const QString &voce) const
    {
        return Testo("AggModel", "SEGNALAZIONE.4") + QStringLiteral(" (") + voce + u')';
    }

    // Stands for the medium the update comes from; the steps read from it and write to programma.
    testsupport::TempFolder consegna;
    // Grows across runs: a second Eseguo in the same test appends to the lines of the first.
    QStringList avanzamento;
    // Optional; when left empty the run goes on undisturbed.
    std::function<void(const QString &)> dopoAvanzamento;
    // Not cleared by Eseguo, so a test that runs twice must reset it before counting the second
    // run.
    int domande = 0;
};

// One row of a check table. The list in voci only refers to an array that lives as long as the
// table it was written in, so rows must be used by reference, as ProvoControllo does; a copy kept
// after the table is gone would refer to nothing.
struct CasoControllo
{
    // Also printed when the row fails, together with the items, since the rows share one
    // expectation.
    const char *edizione;
    std::initializer_list<const char *> voci;
    bool atteso;
};

// Each case on a folder of its own holding its items, the edition set.
template <std::size_t N>
void ProvoControllo(const CasoControllo (&casi)[N], bool (*controllo)(const QString &))
{
    for (const CasoControllo &c : casi) {
        // A new folder for each row, so that nothing laid down by an earlier row can make a later
        // one pass or fail.
        testsupport::TempFolder cartella;
        // The checks take only a path and read the edition from the shell's state, so it has to be
        // set before the call. It stays set after the loop: what follows ProvoControllo runs under
        // the last row's edition.
        shell::ImpostoEdizione(QLatin1String(c.edizione));
        QStringList nomi;
        for (const char *voce : c.voci) {
            const QString v = QLatin1String(voce);
            // The cast drops the result of mkpath so that both arms of the conditional are void.
            v.endsWith(u'/') ? void(QDir().mkpath(cartella.file(v))) : cartella.write(v, "x");
            nomi << v;
        }
        EXPECT_EQ(controllo(cartella.path()), c.atteso) << c.edizione << ": " << nomi.join(u' ').toStdString();
    }
}

// Here true means the delivery belongs to another model and is to be refused. The check looks for
// foreign names and not for its own, so an empty folder passes, and a single foreign file is
// enough to refuse even beside the right one.
TEST_F(Aggiornamento, ModelCheck_RefusesOtherModelsFiles)
{
    // The rows fix where a name counts and how it is compared. Case is ignored, a sensor catalogue
    // counts only inside SENSORI, and START or NORDA_MAPS must be a folder, not a file of that
    // name. The variants of one model do not exclude each other: 93 accepts SENSORI93_KPW.MDB, and
    // TKR and TKR HVP accept each other's product file.
    const CasoControllo casi[] = {
        {"93", {}, false},
        {"93", {"PRODOTTI_93.INI", "INGLESE.L93", "SENSORI/SENSORI93.MDB", "DVN_MAPS/LPG/FIAT/"}, false},
        {"93", {"PRODOTTI.INI"}, true},
        {"93", {"prodotti_zeph.ini"}, true},
        {"93", {"vecchio.lng"}, true},
        {"93", {"X.DGN"}, true},
        {"93", {"X.L38"}, true},
        {"93", {"X.DZM"}, true},
        {"93", {"PRODOTTI_TKR.INI"}, true},
        {"93", {"PRODOTTI_93.INI", "PRODOTTI_TKR.INI"}, true},
        {"93", {"PRODOTTI_93M_LIQUID.INI"}, true},
        {"93", {"PRODOTTI_TKRHVP.INI"}, false},
        {"93", {"SENSORI/SENSORITKR.MDB"}, true},
        {"93", {"SENSORI/sensorizephmark_kpw.mdb"}, true},
        {"93", {"SENSORI/SENSORI93_KPW.MDB"}, false},
        {"93", {"SENSORITKR.MDB"}, false},   // only inside SENSORI
        {"93", {"DVN_MAPS/LPG/START/"}, true},
        {"93", {"dvn_maps/cng/start/"}, true},
        {"93", {"DVN_MAPS/LPG/START"}, false},   // a file, not a folder
        {"93", {"START_MAPS/LPG/START/"}, false},
        {"93", {"NORDA_MAPS/"}, true},
        {"93", {"NORDA_MAPS"}, false},
        {"V93M", {"PRODOTTI_TKR.INI"}, true},
        {"V93M", {"PRODOTTI_93.INI"}, true},
        {"V93M", {"PRODOTTI_93M.INI", "PRODOTTI_93M_LIQUID.INI"}, false},
        {"V93M", {"SENSORI/DIAGNOSTICATKR.MDB"}, true},
        {"V93M", {"SENSORI/SENSORI93M.MDB"}, false},
        {"TKR", {"PRODOTTI_93M.INI"}, true},
        {"TKR", {"PRODOTTI_TKRHVP.INI"}, false},
        {"TKR", {"SENSORI/DIAGNOSTICA_93M.MDB"}, true},
        {"TKR", {"SENSORI/SENSORITKR.MDB"}, false},
        {"TKR HVP", {"HVP_MAPS/CNG/START/"}, true},
        {"TKR HVP", {"DVN_MAPS/CNG/START/"}, false},
        {"TKR HVP", {"PRODOTTI_TKR.INI"}, false},
    };
    ProvoControllo(casi, ControlloInversione);
    // A folder that does not exist gives no refusal; the check answers false instead of failing.
    EXPECT_FALSE(ControlloInversione(consegna.file(QStringLiteral("MANCA"))));
}

// True means there is at least one thing for the update to take. The answer depends on the
// edition, on the folder a file is in and on its extension, and the comparison ignores case.
TEST_F(Aggiornamento, ContentCheck_FindsWhatTheUpdateTakes)
{
    // Place matters as much as name: L.S19 counts in CARICATORE but not in the delivery's root.
    // Pictures in MARK do not make a delivery by themselves, although the update copies them,
    // whereas a map folder counts even when empty. The LIQUID files count for 93 KPW and V93M KPW,
    // but SOFTWARE/LIQUID does not for TKR KPW.
    const CasoControllo casi[] = {
        {"93", {}, false},
        {"93", {"MARK/FIAT.BMP"}, false},
        {"93", {"NOTE.TXT", "CARICATORE/L.TXT", "SOFTWARE/S.TXT"}, false},
        {"93", {"PRODOTTI_93.INI"}, true},
        {"93", {"PRODOTTI_TKR.INI"}, false},
        {"93", {"PRODOTTI_93_LIQUID.INI"}, false},
        {"93", {"inglese.l93"}, true},
        {"93", {"X.D93"}, true},
        {"93", {"CARICATORE/L.S19"}, true},
        {"93", {"L.S19"}, false},
        {"93", {"SENSORI/SENSORI93.MDB"}, true},
        {"93", {"SENSORI/SENSORI93_KPW.MDB"}, false},
        {"93", {"SOFTWARE/s.s19"}, true},
        {"93", {"SOFTWARE/LIQUID/S.S19"}, false},
        {"93", {"DVN_MAPS/"}, true},
        {"93", {"USER_MAPS/"}, true},
        {"93", {"start_maps/"}, true},
        {"93", {"HVP_MAPS/"}, false},
        {"93 KPW", {"PRODOTTI_93_LIQUID.INI"}, true},
        {"93 KPW", {"SOFTWARE/LIQUID/S.S19"}, true},
        {"93 KPW", {"SENSORI/SENSORI93_KPW.MDB"}, true},
        {"V93M KPW", {"PRODOTTI_93M_LIQUID.INI"}, true},
        {"TKR KPW", {"SOFTWARE/LIQUID/S.S19"}, false},
        {"TKR", {"PRODOTTI_TKR.INI"}, true},
        {"TKR HVP", {"PRODOTTI_TKRHVP.INI"}, true},
        {"TKR HVP", {"HVP_MAPS/"}, true},
        {"TKR HVP", {"DVN_MAPS/"}, false},
    };
    ProvoControllo(casi, ControlloEsistenzaFile);
}

// Compares the whole list of steps with its order, because the order decides what has already been
// copied when a run is cancelled or fails.
TEST_F(Aggiornamento, StepsOfEachEdition)
{
    struct Caso
    {
        // Passed through LeggoEdizione directly to PassiAggiornamento, so this table does not
        // touch the edition set in the shell.
        const char *edizione;
        QStringList passi;   // "dire|file" or "tree:root"
    };
    // The steps every edition shares, between its product files and its trees.
    const QStringList comuni{"|*.L93", "|*.D93", "CARICATORE|*.S19", "SENSORI|*.MDB", "SOFTWARE|*.S19"};
    // The trees and pictures of every edition but TKR HVP, which takes HVP_MAPS in place of
    // DVN_MAPS and so spells out its own list below.
    const QStringList alberi{"tree:DVN_MAPS", "tree:USER_MAPS", "tree:START_MAPS", "MARK|*.BMP"};
    // KPW adds two steps, the LIQUID product file right after the plain one and SOFTWARE\LIQUID
    // after the common steps. For TKR KPW it adds neither, and the list is that of a plain TKR.
    const Caso casi[] = {
        {"93", QStringList{"|PRODOTTI_93.INI"} + comuni + alberi},
        {"93 KPW", QStringList{"|PRODOTTI_93.INI", "|PRODOTTI_93_LIQUID.INI"} + comuni
                       + QStringList{"SOFTWARE\\LIQUID|*.S19"} + alberi},
        {"V93M KPW", QStringList{"|PRODOTTI_93M.INI", "|PRODOTTI_93M_LIQUID.INI"} + comuni
                         + QStringList{"SOFTWARE\\LIQUID|*.S19"} + alberi},
        {"TKR KPW", QStringList{"|PRODOTTI_TKR.INI"} + comuni + alberi},
        {"TKR HVP", QStringList{"|PRODOTTI_TKRHVP.INI"} + comuni
                        + QStringList{"tree:HVP_MAPS", "tree:USER_MAPS", "tree:START_MAPS", "MARK|*.BMP"}},
    };
    for (const Caso &c : casi) {
        QStringList passi;
        for (const PassoAggiornamento &p : PassiAggiornamento(shell::LeggoEdizione(QLatin1String(c.edizione)))) {
            // A tree step carries its root in dire. It is noted and skipped here because the
            // checks on date, catalogue and folder below concern file steps only.
            if (p.tipo == PassoAggiornamento::Tipo::Albero) {
                passi << QStringLiteral("tree:") + p.dire;
                continue;
            }
            passi << p.dire + u'|' + p.file;
            // Only the catalogues replace a newer file without asking; their folder is made first.
            EXPECT_EQ(p.controlloData, p.dire != u"SENSORI") << c.edizione;
            // The catalogue mark and the date check exclude each other: on the SENSORI step the
            // first is set and the second is not, and on the other file steps it is the reverse.
            EXPECT_EQ(p.catalogo, p.dire == u"SENSORI") << c.edizione;
            // The folder to make first has a backslash at both ends, for example
            // \SOFTWARE\LIQUID\, and is empty for files that go straight into the program folder.
            EXPECT_EQ(p.cartellaPrima, p.dire.isEmpty() ? QString() : u'\\' + p.dire + u'\\') << c.edizione;
        }
        EXPECT_EQ(passi, c.passi) << c.edizione;
    }
}

// Runs one delivery twice, first in the edition the fixture starts with and then as 93 KPW, so the
// difference between the two results is due to the edition alone.
TEST_F(Aggiornamento, DeliveryOfTheModel_CopiesEachStepAndNothingElse)
{
    // A mixture on purpose: files that a step takes, the LIQUID files of the KPW edition, and
    // files with a wrong extension or folder, such as MARK/FIAT.TXT and ALTRO/X.S19.
    for (const char *voce : {"PRODOTTI_93.INI", "PRODOTTI_93_LIQUID.INI", "TEDESCO.L93", "ITALIANO.D93", "LEGGIMI.TXT",
                             "CARICATORE/LOADER.S19", "SENSORI/SENSORI93.MDB", "SOFTWARE/SW01.S19",
                             "SOFTWARE/LIQUID/SWL.S19", "MARK/FIAT.BMP", "MARK/FIAT.TXT", "ALTRO/X.S19"})
        Fornisco(QLatin1String(voce));
    // The program folder spells the language file its own way; it keeps its spelling.
    programma.write(QStringLiteral("tedesco.l93"), "vecchio");
    EXPECT_EQ(Eseguo(), EsitoAggiornamento::Fatto);
    for (const char *voce : {"PRODOTTI_93.INI", "ITALIANO.D93", "CARICATORE/LOADER.S19", "SENSORI/SENSORI93.MDB",
                             "SOFTWARE/SW01.S19", "MARK/FIAT.BMP"})
        EXPECT_EQ(programma.read(QLatin1String(voce)), consegna.read(QLatin1String(voce))) << voce;
    // The existing file is found whatever the case of its name and is replaced under its own
    // spelling. Otherwise two language files differing only in case would lie side by side.
    EXPECT_EQ(programma.read(QStringLiteral("tedesco.l93")), consegna.read(QStringLiteral("TEDESCO.L93")));
    EXPECT_FALSE(programma.exists(QStringLiteral("TEDESCO.L93")));
    // Not the model's edition (no KPW), nor files no step takes.
    for (const char *voce : {"PRODOTTI_93_LIQUID.INI", "SOFTWARE/LIQUID/SWL.S19", "LEGGIMI.TXT", "MARK/FIAT.TXT", "ALTRO"})
        EXPECT_FALSE(programma.exists(QLatin1String(voce))) << voce;
    // The program's tedesco.l93 was written just after the delivered one, but well inside the two
    // seconds allowed, so it is replaced without a question.
    EXPECT_EQ(domande, 0);
    // The progress names each file, with its folder.
    EXPECT_EQ(avanzamento.mid(0, 4), (QStringList{Progresso("PRODOTTI_93.INI"), Progresso("TEDESCO.L93"),
                                                 Progresso("ITALIANO.D93"), Progresso("CARICATORE\\LOADER.S19")}));
    EXPECT_TRUE(avanzamento.contains(Progresso("MARK\\FIAT.BMP")));
    // The step folders are there even where the delivery had none; the trees' roots too.
    for (const char *cartella : {"CARICATORE", "SENSORI", "SOFTWARE", "MARK", "DVN_MAPS", "USER_MAPS", "START_MAPS"})
        EXPECT_TRUE(QFileInfo(programma.file(QLatin1String(cartella))).isDir()) << cartella;
    // The folder belongs to a KPW step, and a step that is not in the edition's list makes no
    // folder either.
    EXPECT_FALSE(programma.exists(QStringLiteral("SOFTWARE/LIQUID")));

    // In the KPW edition the LIQUID files go too.
    shell::ImpostoEdizione(QStringLiteral("93 KPW"));
    // The second run goes over a program folder that is already up to date; copying the same files
    // again is a normal outcome.
    EXPECT_EQ(Eseguo(), EsitoAggiornamento::Fatto);
    EXPECT_EQ(programma.read(QStringLiteral("PRODOTTI_93_LIQUID.INI")), consegna.read(QStringLiteral("PRODOTTI_93_LIQUID.INI")));
    EXPECT_EQ(programma.read(QStringLiteral("SOFTWARE/LIQUID/SWL.S19")), consegna.read(QStringLiteral("SOFTWARE/LIQUID/SWL.S19")));
}

// A step that finds no files is not an error: one language file is enough for the update to end as
// done.
TEST_F(Aggiornamento, DeliveryWithoutSoftware_StillEndsDone)
{
    Fornisco(QStringLiteral("TEDESCO.L93"));
    EXPECT_EQ(Eseguo(), EsitoAggiornamento::Fatto);
    EXPECT_TRUE(programma.exists(QStringLiteral("TEDESCO.L93")));
    EXPECT_TRUE(QDir(programma.file(QStringLiteral("SOFTWARE"))).isEmpty());
}

// The question depends on how much newer the destination is. Two seconds are still allowed, so a
// scarto of 2 is replaced in silence and 3 asks.
TEST_F(Aggiornamento, NewerDestination_AsksOnlyBeyondTwoSeconds)
{
    struct Caso
    {
        const char *nome;
        qint64 scarto;   // destination's time less the source's, in seconds
        bool domanda;
    };
    const Caso casi[] = {
        {"OLDER.L93", -100, false},
        {"SAME.L93", 0, false},
        {"WITHIN.L93", 2, false},
        {"NEWER.L93", 3, true},
    };
    // The times are set after both files are written, source at 0 and destination at scarto, so
    // the distance is exact.
    for (const Caso &c : casi) {
        const QString nome = QLatin1String(c.nome);
        Fornisco(nome);
        programma.write(nome, "vecchio");
        Data(consegna.file(nome), 0);
        Data(programma.file(nome), c.scarto);
    }
    // The catalogue is replaced without a question, however newer.
    Fornisco(QStringLiteral("SENSORI/SENSORI93.MDB"));
    programma.write(QStringLiteral("SENSORI/SENSORI93.MDB"), "vecchio");
    Data(consegna.file(QStringLiteral("SENSORI/SENSORI93.MDB")), 0);
    // A thousand seconds newer would raise the question for any other file step.
    Data(programma.file(QStringLiteral("SENSORI/SENSORI93.MDB")), 1000);
    // One answer for the one question expected, that of NEWER.L93.
    risposte = {shell::Risposta::No};
    EXPECT_EQ(Eseguo(), EsitoAggiornamento::Fatto);
    EXPECT_EQ(domande, 1);
    for (const Caso &c : casi) {
        const QString nome = QLatin1String(c.nome);
        // The old text must remain exactly where the question was asked and answered No; the other
        // rows must have been replaced.
        EXPECT_EQ(programma.read(nome) == "vecchio", c.domanda) << c.nome;
    }
    EXPECT_EQ(programma.read(QStringLiteral("SENSORI/SENSORI93.MDB")), consegna.read(QStringLiteral("SENSORI/SENSORI93.MDB")));
    // A copy keeps its source's time: the same delivery again asks nothing but the file kept.
    EXPECT_EQ(QFileInfo(programma.file(QStringLiteral("OLDER.L93"))).lastModified(),
              QFileInfo(consegna.file(QStringLiteral("OLDER.L93"))).lastModified());
    // The answers are used up by now, so the fallback No applies. NEWER.L93 is still three seconds
    // ahead of its source and asks again, while the files copied by the first run now have equal
    // times and do not.
    domande = 0;
    EXPECT_EQ(Eseguo(), EsitoAggiornamento::Fatto);
    EXPECT_EQ(domande, 1);
}

// Four files that would each ask, with three answers queued in the order in which the files are
// taken: Yes for A, No for B, Cancel for C. D must not be reached.
TEST_F(Aggiornamento, NewerDestination_YesReplacesNoKeepsCancelStops)
{
    for (const char *nome : {"A.L93", "B.L93", "C.L93", "D.L93"}) {
        Fornisco(QLatin1String(nome));
        programma.write(QLatin1String(nome), "vecchio");
        Data(consegna.file(QLatin1String(nome)), 0);
        // Sixty seconds ahead, clearly beyond the two allowed.
        Data(programma.file(QLatin1String(nome)), 60);
    }
    // PRODOTTI_93.INI belongs to a step before the language files and SW.S19 to one after them, so
    // the two show what a cancel leaves behind and what it prevents.
    Fornisco(QStringLiteral("PRODOTTI_93.INI"));
    Fornisco(QStringLiteral("SOFTWARE/SW.S19"));
    risposte = {shell::Risposta::Si, shell::Risposta::No, shell::Risposta::Annulla};
    EXPECT_EQ(Eseguo(), EsitoAggiornamento::Annullato);
    // Three and not four: the cancel stops the current step at once, not only the steps after it.
    EXPECT_EQ(domande, 3);
    EXPECT_EQ(programma.read(QStringLiteral("A.L93")), consegna.read(QStringLiteral("A.L93")));
    EXPECT_EQ(programma.read(QStringLiteral("B.L93")), "vecchio");
    // Cancel on a file leaves that file as it was, like No.
    EXPECT_EQ(programma.read(QStringLiteral("C.L93")), "vecchio");
    EXPECT_EQ(programma.read(QStringLiteral("D.L93")), "vecchio");
    // What an earlier step copied stays; the later steps do not run.
    EXPECT_EQ(programma.read(QStringLiteral("PRODOTTI_93.INI")), consegna.read(QStringLiteral("PRODOTTI_93.INI")));
    EXPECT_FALSE(avanzamento.contains(Progresso("D.L93")));
    EXPECT_FALSE(programma.exists(QStringLiteral("SOFTWARE/SW.S19")));
    // Not even the root folders of the trees are made after a cancel.
    EXPECT_FALSE(programma.exists(QStringLiteral("DVN_MAPS")));
}

// Both sides are read-only here: the sources, as on a medium that cannot be written, and one
// destination that has to be replaced all the same.
TEST_F(Aggiornamento, ReadOnlyDestination_IsReplacedAndEveryCopyWritable)
{
    Fornisco(QStringLiteral("TEDESCO.L93"));
    Fornisco(QStringLiteral("SOFTWARE/SW.S19"));
    QFile::setPermissions(consegna.file(QStringLiteral("TEDESCO.L93")), QFile::ReadOwner | QFile::ReadGroup);
    QFile::setPermissions(consegna.file(QStringLiteral("SOFTWARE/SW.S19")), QFile::ReadOwner);
    programma.write(QStringLiteral("TEDESCO.L93"), "vecchio");
    QFile::setPermissions(programma.file(QStringLiteral("TEDESCO.L93")), QFile::ReadOwner);
    EXPECT_EQ(Eseguo(), EsitoAggiornamento::Fatto);
    for (const char *voce : {"TEDESCO.L93", "SOFTWARE/SW.S19"}) {
        EXPECT_EQ(programma.read(QLatin1String(voce)), consegna.read(QLatin1String(voce))) << voce;
        // The copy must not take over the read-only permission of its source, or the installed
        // file could not be written afterwards.
        EXPECT_TRUE(QFileInfo(programma.file(QLatin1String(voce))).permissions() & QFile::WriteOwner) << voce;
    }
    // No temporary is left beside the copies.
    EXPECT_EQ(QDir(programma.file(QStringLiteral("SOFTWARE"))).entryList(QDir::Files | QDir::Hidden), QStringList{"SW.S19"});
}

// Trees are copied by kind of file and with their folders, unlike the file steps, which take one
// pattern from one folder. The extension decides: F93 and A93 go in either edition, M93 only with
// KPW, and a PDF is not taken.
TEST_F(Aggiornamento, CalibrationTree_TakesItsFilesLevelByLevelAndMakesEveryFolder)
{
    // Files are placed at different depths, down to a start file directly in its root, with one
    // lower-case name and one folder holding nothing.
    for (const char *voce : {"DVN_MAPS/LPG/FIAT/PUNTO/ABC.F93", "DVN_MAPS/LPG/FIAT/PUNTO/abc.a93",
                             "DVN_MAPS/LPG/FIAT/PUNTO/ABC.M93", "DVN_MAPS/LPG/FIAT/PUNTO/SCHEMA.PDF",
                             "DVN_MAPS/LPG/BASE.F93", "DVN_MAPS/CNG/VUOTA/", "USER_MAPS/LPG/OPEL/ASTRA/ECU/S.A93",
                             "START_MAPS/START1.F93"})
        Fornisco(QLatin1String(voce));
    EXPECT_EQ(Eseguo(), EsitoAggiornamento::Fatto);
    for (const char *voce : {"DVN_MAPS/LPG/FIAT/PUNTO/ABC.F93", "DVN_MAPS/LPG/FIAT/PUNTO/abc.a93", "DVN_MAPS/LPG/BASE.F93",
                             "USER_MAPS/LPG/OPEL/ASTRA/ECU/S.A93", "START_MAPS/START1.F93"})
        EXPECT_EQ(programma.read(QLatin1String(voce)), consegna.read(QLatin1String(voce))) << voce;
    // Only the image and map files outside the KPW edition; an empty folder is made.
    EXPECT_FALSE(programma.exists(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/ABC.M93")));
    EXPECT_FALSE(programma.exists(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/SCHEMA.PDF")));
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("DVN_MAPS/CNG/VUOTA"))).isDir());
    // The root's files first, then level by level; in each folder the images, then the maps.
    const qsizetype base = avanzamento.indexOf(Progresso("DVN_MAPS\\LPG\\BASE.F93"));
    const qsizetype immagine = avanzamento.indexOf(Progresso("DVN_MAPS\\LPG\\FIAT\\PUNTO\\ABC.F93"));
    const qsizetype mappe = avanzamento.indexOf(Progresso("DVN_MAPS\\LPG\\FIAT\\PUNTO\\abc.a93"));
    // indexOf gives -1 for a line that is not there. Asking base to be at least 0 and the other
    // two to follow strictly proves that all three files were announced as well as their order.
    EXPECT_TRUE(base >= 0 && base < immagine && immagine < mappe) << avanzamento.join(u'\n').toStdString();

    // The KPW edition takes the parameter files too.
    shell::ImpostoEdizione(QStringLiteral("93 KPW"));
    // The same delivery again; only the edition has changed, so ABC.M93 arrives because of it.
    EXPECT_EQ(Eseguo(), EsitoAggiornamento::Fatto);
    EXPECT_EQ(programma.read(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/ABC.M93")),
              consegna.read(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/ABC.M93")));
}

// A tree whose folder cannot be made ends the run with the result of a cancel, not with an
// exception as a failed copy does. Callers have to expect both ways out.
TEST_F(Aggiornamento, TreeFolderThatCannotBeMade_EndsAsInterrupted)
{
    Fornisco(QStringLiteral("USER_MAPS/LPG/FIAT/S.A93"));
    Fornisco(QStringLiteral("MARK/FIAT.BMP"));
    // LPG exists as a file, so no folder of that name can be made below USER_MAPS.
    programma.write(QStringLiteral("USER_MAPS/LPG"), "un file dove va una cartella");
    EXPECT_EQ(Eseguo(), EsitoAggiornamento::Annullato);
    EXPECT_EQ(programma.read(QStringLiteral("USER_MAPS/LPG")), "un file dove va una cartella");
    // The pictures come after the trees in the list of steps, so they are not copied.
    EXPECT_FALSE(programma.exists(QStringLiteral("MARK/FIAT.BMP")));
}

// The failure falls on the second of three files: A is already copied, B has an old version to
// preserve, and neither C nor the software step may follow.
TEST_F(Aggiornamento, SourceGoneHalfWay_FailsKeepingTheDestinationAndRunsNoLaterStep)
{
    for (const char *nome : {"A.L93", "B.L93", "C.L93"})
        Fornisco(QLatin1String(nome));
    Fornisco(QStringLiteral("SOFTWARE/SW.S19"));
    programma.write(QStringLiteral("B.L93"), "vecchio B");
    // The medium's file goes before it is read, as when the medium is pulled.
    dopoAvanzamento = [this](const QString &testo) {
        // A file is announced before it is read, so removing it at its own progress line makes
        // exactly that copy fail.
        if (testo == Progresso("B.L93"))
            QFile::remove(consegna.file(QStringLiteral("B.L93")));
    };
    // Caught by hand instead of with EXPECT_THROW, so that the reason carried by the exception can
    // be checked too. Any other exception type still fails the test.
    try {
        Eseguo();
        ADD_FAILURE() << "no failure: " << avanzamento.join(u'|').toStdString();
    } catch (const ErroreAggiornamento &e) {
        EXPECT_FALSE(e.motivo.isEmpty());
    }
    EXPECT_EQ(programma.read(QStringLiteral("A.L93")), consegna.read(QStringLiteral("A.L93")));
    EXPECT_EQ(programma.read(QStringLiteral("B.L93")), "vecchio B");
    EXPECT_FALSE(programma.exists(QStringLiteral("C.L93")));
    EXPECT_FALSE(programma.exists(QStringLiteral("SOFTWARE/SW.S19")));
    // A hidden file starting with a dot would be what is left of an unfinished copy.
    EXPECT_EQ(QDir(programma.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList{});
}

TEST_F(Aggiornamento, FullDisk_FailsWithTheOldFileByteIdentical)
{
    // The sizes make the copy fail part-way: 4096 bytes do not fit under the limit of 1024 set
    // below, while the 100 bytes of the old file do.
    consegna.write(QStringLiteral("SOFTWARE/SW.S19"), QByteArray(4096, 'S'));
    const QByteArray vecchio(100, 'V');
    programma.write(QStringLiteral("SOFTWARE/SW.S19"), vecchio);
    // Makes the destination older than the source. Were it newer, the question would be answered
    // No, no copy would be tried and nothing would fail.
    Data(programma.file(QStringLiteral("SOFTWARE/SW.S19")), -1000);
    {
        // The inner block ends the limit before the checks read the folders back.
        const testsupport::LimiteFile pieno(1024);
        EXPECT_THROW(Eseguo(), ErroreAggiornamento);
    }
    // The old content survives whole, which it could not if the copy were written directly over
    // it.
    EXPECT_EQ(programma.read(QStringLiteral("SOFTWARE/SW.S19")), vecchio);
    EXPECT_EQ(QDir(programma.file(QStringLiteral("SOFTWARE"))).entryList(QDir::Files | QDir::Hidden), QStringList{"SW.S19"});
    EXPECT_FALSE(programma.exists(QStringLiteral("DVN_MAPS")));
}

// Links are placed at each point where the update looks: a file among a step's files, a folder
// inside a tree, a whole step folder and a file in the root. None of them may bring in anything
// from outside the delivery.
TEST_F(Aggiornamento, LinksInTheDelivery_AreNeitherFollowedNorCopied)
{
    // Its files have names and extensions that the steps would take, so a link that was followed
    // would show as a copy.
    testsupport::TempFolder fuori;
    fuori.write(QStringLiteral("ESTRANEO.S19"), "fuori");
    fuori.write(QStringLiteral("MAPPE/X.F93"), "fuori");
    fuori.write(QStringLiteral("CARICATORE/L.S19"), "fuori");
    Fornisco(QStringLiteral("SOFTWARE/SW.S19"));
    Fornisco(QStringLiteral("USER_MAPS/LPG/"));
    ASSERT_TRUE(QFile::link(fuori.file(QStringLiteral("ESTRANEO.S19")), consegna.file(QStringLiteral("SOFTWARE/LINK.S19"))));
    ASSERT_TRUE(QFile::link(fuori.file(QStringLiteral("MAPPE")), consegna.file(QStringLiteral("USER_MAPS/LPG/ALTROVE"))));
    ASSERT_TRUE(QFile::link(fuori.file(QStringLiteral("CARICATORE")), consegna.file(QStringLiteral("CARICATORE"))));
    // PRODOTTI_TKR.INI as a real file would make the model check refuse this delivery.
    ASSERT_TRUE(QFile::link(fuori.file(QStringLiteral("ESTRANEO.S19")), consegna.file(QStringLiteral("PRODOTTI_TKR.INI"))));
    // A link of another model's name does not refuse the delivery, nor is it content.
    EXPECT_FALSE(ControlloInversione(consegna.path()));
    // A link in the program folder is replaced as itself; its target stays.
    Fornisco(QStringLiteral("TEDESCO.L93"));
    ASSERT_TRUE(QFile::link(fuori.file(QStringLiteral("ESTRANEO.S19")), programma.file(QStringLiteral("TEDESCO.L93"))));
    EXPECT_EQ(Eseguo(), EsitoAggiornamento::Fatto);
    EXPECT_EQ(programma.read(QStringLiteral("SOFTWARE/SW.S19")), consegna.read(QStringLiteral("SOFTWARE/SW.S19")));
    EXPECT_FALSE(programma.exists(QStringLiteral("SOFTWARE/LINK.S19")));
    EXPECT_FALSE(EsisteVoce(programma.file(QStringLiteral("USER_MAPS/LPG/ALTROVE"))));
    // The step still makes its own CARICATORE folder, but the delivered one is a link, so L.S19
    // behind it is not taken.
    EXPECT_TRUE(QDir(programma.file(QStringLiteral("CARICATORE"))).isEmpty());
    EXPECT_FALSE(QFileInfo(programma.file(QStringLiteral("TEDESCO.L93"))).isSymLink());
    EXPECT_EQ(programma.read(QStringLiteral("TEDESCO.L93")), consegna.read(QStringLiteral("TEDESCO.L93")));
    // Had the copy been written through the link in the program folder, this outside file would
    // now hold the new language text.
    EXPECT_EQ(fuori.read(QStringLiteral("ESTRANEO.S19")), "fuori");
    // A delivery of links only holds nothing to update.
    testsupport::TempFolder soloLink;
    ASSERT_TRUE(QFile::link(consegna.file(QStringLiteral("SOFTWARE")), soloLink.file(QStringLiteral("SOFTWARE"))));
    ASSERT_TRUE(QFile::link(consegna.file(QStringLiteral("TEDESCO.L93")), soloLink.file(QStringLiteral("TEDESCO.L93"))));
    // Both targets are things the content check accepts when they are real, a SOFTWARE folder with
    // an S19 file and an L93 file, so the false result is due to the links alone.
    EXPECT_FALSE(ControlloEsistenzaFile(soloLink.path()));
}

// An open connection would go on with the file it opened, even after another has taken its place.
// The update must therefore close both catalogue connections itself, and whoever uses them has to
// open them again afterwards.
TEST_F(Aggiornamento, CatalogueOpenBeforeTheUpdate_ReadsTheNewFileAfterwards)
{
    // The delivered catalogue: a database with a table the program's does not have, encrypted
    // with the catalogue password as the program's is; the update copies it as it is.
    const QString password = QStringLiteral("Kq7Vz");
    {
        testsupport::TempFolder fornitura;
        ASSERT_TRUE(catalog::AproDBSensori(fornitura.path(), QStringLiteral("SENSORI93.MDB"), password));
        QSqlQuery(catalog::DbSensori()).exec(QStringLiteral("CREATE TABLE NUOVA (X INTEGER)"));
        // Closed before its bytes are read, so the file is complete, and because the same
        // connection is opened on the program's catalogue next.
        catalog::ChiudoDBSensori();
        consegna.write(QStringLiteral("SENSORI/SENSORI93.MDB"), fornitura.read(QStringLiteral("SENSORI/SENSORI93.MDB")));
    }
    // Both connections are opened on the same file, so the update has to release the two of them,
    // not just the first.
    ASSERT_TRUE(catalog::AproDBSensori(programma.path(), QStringLiteral("SENSORI93.MDB"), password));
    ASSERT_TRUE(catalog::AproDBCilindri(programma.path(), QStringLiteral("SENSORI93.MDB"), password));
    EXPECT_EQ(Eseguo(), EsitoAggiornamento::Fatto);
    // Nothing in the test closes them: the run itself did.
    EXPECT_FALSE(catalog::DbSensori().isOpen());
    EXPECT_FALSE(catalog::DbCilindri().isOpen());
    EXPECT_EQ(programma.read(QStringLiteral("SENSORI/SENSORI93.MDB")), consegna.read(QStringLiteral("SENSORI/SENSORI93.MDB")));
    ASSERT_TRUE(catalog::AproDBSensori(programma.path(), QStringLiteral("SENSORI93.MDB"), password));
    // The table exists only in the delivered database, so finding it proves that the reopened
    // connection reads the new file.
    EXPECT_TRUE(catalog::DbSensori().tables().contains(QStringLiteral("NUOVA")));
    catalog::ChiudoDBSensori();
    EXPECT_TRUE(catalog::AproDBCilindri(programma.path(), QStringLiteral("SENSORI93.MDB"), password));
    catalog::ChiudoDBCilindri();
}

// Recognising the program folder in what the user chose needs both functions: CartellaScelta
// tidies the text, then StessaCartella compares the folders and not their spelling.
TEST_F(Aggiornamento, ProgramFolderIsKnownWhateverItsSpelling)
{
    testsupport::TempFolder altra;
    const QString link = altra.file(QStringLiteral("COLLEGAMENTO"));
    ASSERT_TRUE(QFile::link(programma.path(), link));
    // Used to leave the folder and come back to it, as in "/../name".
    const QString nome = QFileInfo(programma.path()).fileName();
    for (const QString &scelta : {programma.path(), programma.path() + u'/', programma.path() + QStringLiteral("/."),
                                  programma.path() + QStringLiteral("/../") + nome, QStringLiteral("  ") + programma.path(),
                                  link, link + u'/'})
        EXPECT_TRUE(StessaCartella(CartellaScelta(scelta), programma.path())) << scelta.toStdString();
    // The empty choice must not count as the program folder.
    for (const QString &scelta : {altra.path(), consegna.path(), QString()})
        EXPECT_FALSE(StessaCartella(CartellaScelta(scelta), programma.path())) << scelta.toStdString();
    // Dropping a trailing slash must stop at the root, which would otherwise become an empty path.
    EXPECT_EQ(CartellaScelta(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(CartellaScelta(QStringLiteral(" /media/stick/ ")), QStringLiteral("/media/stick"));
}

} // namespace
