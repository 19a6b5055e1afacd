// The offline editors' file cycle on a stub editor: the failure table, a save under a new
// name in new folders, a save in place, two sets differing in case, a save over another set
// replacing it whole, a step of the save refused at each member, the questions' Yes and No,
// the members the writer needs, and what happens outside the KPW edition.
#include "AmbienteFile.h"
#include "CicloInProva.h"
#include "programming/Supporto.h"

#include "files/CicloOffline.h"
#include "files/SceltaOffline.h"
#include "files/SetArchivio.h"

#include "ecu/SalvataggioMappa.h"
#include "ecu/images/MappaImmagine.h"
#include "shell/File.h"
#include "files/Prove.h"

#include <QDir>

#include <functional>
#include <map>
#include <optional>

using namespace files;
using provafile::AmbienteFile;

namespace {

constexpr int RecordProva = 166;

// Edits one value: record 166 of the parameter member and line 30 of the map member.
class EditorFinto final : public EditorOffline, public provaciclo::EditorInProva
{
public:
    bool ControlloDati() override { return controlloBuono; }
    void ControlloFallito() override { avvisi << QStringLiteral("check"); }
    bool Cambiamenti() const override { return valore != salvato; }
    MembriLetti Letti() const override { return letti; }
    QString TestoRifiuto() const override { return QStringLiteral("refused"); }
    void Leggo(const QString &percorso) override
    {
        mostrato = percorso;
        const FileTaratura set = FileTaratura::Aperto(percorso);
        const bool parametri = letti.parametri != Lettura::No;
        valore = salvato = int(ecu::FileRecord(parametri ? set.Parametri() : set.Mappe(), ecu::FileRecord::Apertura::Lettura)
                                   .Valore(parametri ? RecordProva : 30)
                                   .value_or(-1));
        letto = true;
    }
    void NessunSet() override { letto = false; }
    MembriScritti Membri() const override { return scritti; }
    bool Scrivo(const FileTaratura &set) override
    {
        if (scritturaRifiutata)
            return false;
        try {
            if (scritti.parametri)
                ecu::FileRecord(set.Parametri()).ScrivoValore(RecordProva, valore);
            if (scritti.mappe)
                ecu::FileRecord(set.Mappe()).ScrivoValore(30, valore);
        } catch (const ecu::ErroreFile &) {
            return false;
        }
        salvato = valore;
        return true;
    }
    std::function<void()> ConservoCopie() override
    {
        return [this, s = salvato] { salvato = s; };
    }
    QString PercorsoMostrato() const override { return mostrato; }
    void MostroPercorso(const QString &percorso) override { mostrato = percorso; }
    void SalvataggioFallito() override { avvisi << QStringLiteral("save"); }

    // EditorInProva
    void File() override { ciclo.File(); }
    bool Salva() override { return ciclo.Salva(); }
    bool Esci() override { return ciclo.Esci(); }
    void Modifico(int v) override { valore = v; }
    int Valore() const override { return valore; }

    CicloOffline ciclo{*this};
    MembriLetti letti{Lettura::Richiesto, Lettura::Richiesto};
    MembriScritti scritti{true, true};
    int valore = 0, salvato = 0;
    bool letto = false, controlloBuono = true;
    // The writer refuses what it was to write (a value outside its field).
    bool scritturaRifiutata = false;
    QString mostrato;
    QStringList avvisi;
};

class Ciclo : public AmbienteFile
{
protected:
    void SetUp() override
    {
        AmbienteFile::SetUp();
        shell::ImpostoEdizione(QStringLiteral("93 KPW"));
        CreoSet(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/SET"), Record(3123, {{RecordProva, 1600}}), true, true);
        set = FileTaratura{programma.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/SET.F93"))};
        apro = set.Immagine();
        files::prove::ImpostoSceltaFile([this](bool salva, const QString &) {
            ++dialoghi;
            return salva ? salvaCome : apro;
        });
    }
    void TearDown() override
    {
        files::prove::ImpostoGuastoSet({});
        files::prove::ImpostoSceltaFile({});
        AmbienteFile::TearDown();
    }
    std::unique_ptr<EditorFinto> Apro()
    {
        auto e = std::make_unique<EditorFinto>();
        e->File();
        EXPECT_TRUE(e->letto);
        EXPECT_EQ(e->valore, 1600);
        dialoghi = 0;
        return e;
    }
    static int Letto(const QString &file, int record)
    {
        return int(ecu::FileRecord(file, ecu::FileRecord::Apertura::Lettura).Valore(record).value_or(-99));
    }
    // The value of record 166 in an image, read back.
    int NellImmagine(const QString &immagine)
    {
        const QString letto = programma.file(QStringLiteral("LETTO.M93"));
        EXPECT_TRUE(ecu::images::ConvertoS19InImmagine(immagine, letto));
        return Letto(letto, RecordProva);
    }

    FileTaratura set;
    QString apro, salvaCome;
    int dialoghi = 0;
};

class TabellaCiclo : public Ciclo, public ::testing::WithParamInterface<provaciclo::CasoCiclo>
{
};

TEST_P(TabellaCiclo, FailuresKeepTheSetAndTheEditPending)
{
    auto e = Apro();
    provaciclo::ProvoCasoCiclo(GetParam(), {set, programma.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/NUOVA")), &salvaCome, &risposte},
                               *e, 1800);
}

INSTANTIATE_TEST_SUITE_P(EditorFinto, TabellaCiclo, ::testing::ValuesIn(provaciclo::CasiCiclo()),
                         provaciclo::NomeCaso);

TEST_F(Ciclo, SaveUnderANewNameInNewFolders)
{
    auto e = Apro();
    e->Modifico(1800);
    salvaCome = programma.file(QStringLiteral("USER_MAPS/CNG/NUOVA/MARCA/ECU/NUOVO.F93"));
    ASSERT_TRUE(e->Salva());
    const FileTaratura nuovo{salvaCome};
    EXPECT_EQ(Letto(nuovo.Parametri(), RecordProva), 1800);
    EXPECT_EQ(Letto(nuovo.Mappe(), 30), 1800);
    EXPECT_EQ(Letto(nuovo.Parametri(), 3000), 3000);   // the rest copied from the old set
    EXPECT_EQ(NellImmagine(nuovo.Immagine()), 1800);
    EXPECT_EQ(Letto(set.Parametri(), RecordProva), 1600);
    EXPECT_EQ(NellImmagine(set.Immagine()), 1600);
    EXPECT_EQ(files::stato().FileOffline, salvaCome);
    EXPECT_EQ(e->mostrato, salvaCome);
    EXPECT_FALSE(e->Cambiamenti());
    EXPECT_TRUE(messaggi.isEmpty());
}

TEST_F(Ciclo, SaveInPlaceAndBesideASetOfAnotherCase)
{
    auto e = Apro();
    e->Modifico(1700);
    salvaCome = set.Immagine();
    ASSERT_TRUE(e->Salva());
    EXPECT_EQ(Letto(set.Parametri(), RecordProva), 1700);
    EXPECT_EQ(NellImmagine(set.Immagine()), 1700);

    // "set.F93" beside "SET.F93" is a second set; the first keeps its values.
    e->Modifico(1900);
    salvaCome = programma.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/set.F93"));
    ASSERT_TRUE(e->Salva());
    EXPECT_EQ(NellImmagine(salvaCome), 1900);
    EXPECT_EQ(NellImmagine(set.Immagine()), 1700);
    EXPECT_EQ(Letto(set.Parametri(), RecordProva), 1700);
    EXPECT_EQ(QDir(programma.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU"))).entryList(QDir::Files).size(), 6);
}

// A set saved over another replaces it whole: a map-only set saved where another set's image
// and parameter file stand leaves the map member alone under that name, never a mixed set.
TEST_F(Ciclo, SaveOverAnotherSet_ReplacesItWhole_NoMemberOfItLeft)
{
    const QString ecu = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU");
    CreoSet(ecu + QStringLiteral("/NEWSET"), Record(3123, {{RecordProva, 1200}}), true, false);
    CreoSet(ecu + QStringLiteral("/SOLOMAPPE"), Record(20), false, true);
    QFile::remove(programma.file(ecu + QStringLiteral("/SOLOMAPPE.F93")));
    ecu::FileRecord(programma.file(ecu + QStringLiteral("/SOLOMAPPE.A93"))).ScrivoValore(30, 1600);
    ecu::AggiornoChecksumMappa(programma.file(ecu + QStringLiteral("/SOLOMAPPE.A93")));
    const QByteArray mappe = programma.read(ecu + QStringLiteral("/SOLOMAPPE.A93"));

    auto e = std::make_unique<EditorFinto>();
    e->letti = {Lettura::No, Lettura::Richiesto};
    e->scritti = {false, true};
    apro = programma.file(ecu + QStringLiteral("/SOLOMAPPE.A93"));
    e->File();
    ASSERT_TRUE(e->letto);
    ASSERT_EQ(e->valore, 1600);
    e->Modifico(1800);
    salvaCome = programma.file(ecu + QStringLiteral("/NEWSET.A93"));
    ASSERT_TRUE(e->Salva());
    EXPECT_EQ(QDir(programma.file(ecu)).entryList({QStringLiteral("NEWSET*")}, QDir::AllEntries | QDir::Hidden),
              QStringList{"NEWSET.A93"});
    EXPECT_EQ(Letto(programma.file(ecu + QStringLiteral("/NEWSET.A93")), 30), 1800);
    EXPECT_EQ(programma.read(ecu + QStringLiteral("/SOLOMAPPE.A93")), mappe);
    EXPECT_TRUE(QDir(programma.file(ecu)).entryList({QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// The disk refuses one step of a save (a member copied, an old member moved aside, a new one
// put in place), in place and over another set: the set there stays byte for byte with
// nothing beside it, and the edit stays pending.
TEST_F(Ciclo, SaveWithAStepRefused_AtEachMember_TheSetThereByteForByte)
{
    const QString ecu = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU");
    const auto contenuto = [this, ecu] {
        std::map<QString, QByteArray> file;
        const QDir d(programma.file(ecu));
        for (const QString &nome : d.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            file[nome] = programma.read(ecu + u'/' + nome);
        return file;
    };
    const auto preparo = [this, ecu] {
        CreoSet(ecu + QStringLiteral("/SET"), Record(3123, {{RecordProva, 1600}}), true, true);
        CreoSet(ecu + QStringLiteral("/ALTRO"), Record(3123, {{RecordProva, 1200}}), true, true);
        apro = set.Immagine();
        return Apro();
    };
    for (const char *destinazione : {"SET", "ALTRO"}) {
        salvaCome = programma.file(ecu + u'/' + QLatin1String(destinazione) + QStringLiteral(".F93"));
        int passi = 0;
        files::prove::ImpostoGuastoSet([&passi](const QString &, const QString &) -> std::optional<QString> {
            ++passi;
            return std::nullopt;
        });
        {
            auto e = preparo();
            e->Modifico(1800);
            ASSERT_TRUE(e->Salva()) << destinazione;
        }
        ASSERT_GT(passi, 6) << destinazione;
        for (int k = 0; k < passi; ++k) {
            SCOPED_TRACE(std::string(destinazione) + ", step " + std::to_string(k));
            auto e = preparo();
            e->Modifico(1800);
            const auto prima = contenuto();
            int passo = 0;
            files::prove::ImpostoGuastoSet([&passo, k](const QString &, const QString &) -> std::optional<QString> {
                return passo++ == k ? std::optional<QString>(QStringLiteral("No space left on device")) : std::nullopt;
            });
            e->avvisi.clear();
            EXPECT_FALSE(e->Salva());
            files::prove::ImpostoGuastoSet({});
            EXPECT_EQ(contenuto(), prima);
            EXPECT_EQ(e->avvisi, QStringList{"save"});
            EXPECT_TRUE(e->Cambiamenti());
            EXPECT_EQ(stato().FileOffline, set.Immagine());
        }
    }
}

TEST_F(Ciclo, QuestionsYesSavesFirstNoGoesOn)
{
    CreoSet(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/ALTRO"), Record(3123, {{RecordProva, 1200}}), true, true);
    const QString altro = programma.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/ALTRO.F93"));
    struct Caso { const char *nome; int risposta; bool salvato; };
    auto nuovoSet = [this] { CreoSet(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/SET"), Record(3123, {{RecordProva, 1600}}), true, true); };
    for (const Caso &c : {Caso{"No", shell::Risposta::No, false}, Caso{"Yes", shell::Risposta::Si, true}}) {
        nuovoSet();
        apro = set.Immagine();
        auto e = Apro();
        e->Modifico(1500);
        salvaCome = set.Immagine();
        apro = altro;
        risposte = {c.risposta};
        e->File();
        EXPECT_EQ(files::stato().FileOffline, altro) << c.nome;
        EXPECT_EQ(e->valore, 1200) << c.nome;
        EXPECT_EQ(NellImmagine(set.Immagine()), c.salvato ? 1500 : 1600) << c.nome;
    }
    // ESCI: No leaves without writing, Yes after the save.
    for (const Caso &c : {Caso{"No", shell::Risposta::No, false}, Caso{"Yes", shell::Risposta::Si, true}}) {
        nuovoSet();
        apro = set.Immagine();
        auto e = Apro();
        e->Modifico(1400);
        risposte = {c.risposta};
        EXPECT_TRUE(e->Esci()) << c.nome;
        EXPECT_EQ(Letto(set.Parametri(), RecordProva), c.salvato ? 1400 : 1600) << c.nome;
    }
    // No changes: nothing asked.
    nuovoSet();
    auto e = Apro();
    EXPECT_TRUE(e->Esci());
    EXPECT_EQ(dialoghi, 0);
}

TEST_F(Ciclo, RefusedCheckAndMissingWrittenMembersStopBeforeAnythingIsCopied)
{
    auto e = Apro();
    e->Modifico(1800);
    e->controlloBuono = false;
    salvaCome = programma.file(QStringLiteral("USER_MAPS/LPG/NUOVA/NUOVO.F93"));
    EXPECT_FALSE(e->Salva());
    EXPECT_EQ(e->avvisi, QStringList{"check"});
    EXPECT_EQ(dialoghi, 0);

    e->controlloBuono = true;
    QFile::remove(set.Mappe());
    EXPECT_FALSE(e->Salva());
    EXPECT_EQ(e->avvisi, (QStringList{"check", "save"}));
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("USER_MAPS/LPG/NUOVA"))));
    EXPECT_TRUE(e->Cambiamenti());
}

// A save into new folders that does not end (the writer refuses its values, a member cannot
// be copied, the image cannot be rebuilt) takes away the folders it made: the archive holds
// no empty folder of it; a folder there before stays.
TEST_F(Ciclo, ASaveIntoNewFoldersThatDoesNotEnd_LeavesNoFolderOfItsOwn)
{
    enum class Rifiuto { Scrittura, Copia, Ricostruzione };
    const struct
    {
        const char *nome;
        Rifiuto rifiuto;
    } casi[] = {
        {"the writer refuses", Rifiuto::Scrittura},
        {"a member not copied", Rifiuto::Copia},
        {"the image not rebuilt", Rifiuto::Ricostruzione},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        auto e = Apro();
        e->Modifico(1800);
        const QString parametri = FileTaratura::Aperto(set.Immagine()).Parametri();
        const QByteArray letti = provaciclo::Contenuto(parametri);
        e->scritturaRifiutata = c.rifiuto == Rifiuto::Scrittura;
        if (c.rifiuto == Rifiuto::Copia)
            files::prove::ImpostoGuastoSet([](const QString &, const QString &) -> std::optional<QString> {
                return QStringLiteral("Input/output error");
            });
        if (c.rifiuto == Rifiuto::Ricostruzione)
            ecu::FileRecord(parametri).Scrivo(3000, "099999");
        salvaCome = programma.file(QStringLiteral("USER_MAPS/LPG/NUOVA/PIU/NUOVO.F93"));
        EXPECT_FALSE(e->Salva());
        files::prove::ImpostoGuastoSet({});
        EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("USER_MAPS/LPG/NUOVA"))));
        EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("USER_MAPS/LPG"))).isDir());
        EXPECT_TRUE(e->Cambiamenti());
        QFile f(parametri);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(letti);
    }
}

// A path the dialog could not have given (typed elsewhere, or from an automation) is refused
// before anything is made, copied or written; the edition's maps folder is a root in KPW.
TEST_F(Ciclo, SaveOutsideTheArchiveRoots_RefusedBeforeAnythingIsTouched)
{
    auto e = Apro();
    e->Modifico(1800);
    const QByteArray parametri = programma.read(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/SET.M93"));
    const QString casi[] = {QStringLiteral("../x.F93"), programma.file(QStringLiteral("USER_MAPS/LPG/../../FUORI/x.F93")),
                            programma.file(QStringLiteral("FUORI/x.F93")), QStringLiteral("/tmp/../x.F93")};
    for (const QString &fuori : casi) {
        e->avvisi.clear();
        salvaCome = fuori;
        EXPECT_FALSE(e->Salva()) << fuori.toStdString();
        EXPECT_EQ(e->avvisi, QStringList{"save"}) << fuori.toStdString();
        EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("FUORI")))) << fuori.toStdString();
        EXPECT_EQ(stato().FileOffline, set.Immagine());
        EXPECT_EQ(programma.read(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/SET.M93")), parametri);
        EXPECT_TRUE(e->Cambiamenti());
    }
    // The roots are made at start-up and by the dialog.
    QDir().mkpath(programma.file(QStringLiteral("%1/LPG").arg(shell::edizione().CartellaMappe)));
    salvaCome = programma.file(QStringLiteral("%1/LPG/NUOVO.F93").arg(shell::edizione().CartellaMappe));
    EXPECT_TRUE(e->Salva());
    EXPECT_EQ(Letto(FileTaratura{salvaCome}.Parametri(), RecordProva), 1800);
}

// The members the editor reads are checked before it reads them: a damaged set is refused
// with the editor's text, the file and the line, and the editor stays on the set it showed
// (the same set opened again included: its working copy is what was read).
TEST_F(Ciclo, ADamagedSetIsRefused_TheEditorStaysOnWhatItRead)
{
    auto e = Apro();
    const QString copia = CopiaParametri(set);
    const QByteArray letto = programma.read(QDir(programma.path()).relativeFilePath(copia));
    CreoSet(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/ROTTO"), Record(3123, {{RecordProva, 1200}}), true, true);
    const FileTaratura rotto{programma.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/ROTTO.F93"))};
    ecu::FileRecord(rotto.Mappe()).Scrivo(40, "xx12ab");
    struct Caso { const char *nome; QString apro; QString atteso; };
    // The same set, its image now short of records.
    const Caso casi[] = {
        {"another set", rotto.Immagine(), QStringLiteral("ROTTO.A93, line 40: \"xx12ab\"")},
        {"the same set", set.Immagine(), QStringLiteral("SET.F93 is not a sound parameter image: its data end at 0xE0F9F")},
    };
    for (const Caso &c : casi) {
        if (c.apro == set.Immagine())
            CreoSet(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/SET"), Record(2000), false, false);
        const QByteArray parametri = programma.read(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/SET.M93"));
        apro = c.apro;
        messaggi.clear();
        EXPECT_EQ(e->ciclo.File(), CicloOffline::EsitoFile::Rifiutato) << c.nome;
        ASSERT_EQ(messaggi.size(), 1) << c.nome;
        EXPECT_TRUE(messaggi[0].startsWith(QStringLiteral("refused\n"))) << messaggi[0].toStdString();
        EXPECT_TRUE(messaggi[0].contains(c.atteso)) << messaggi[0].toStdString();
        EXPECT_EQ(stato().FileOffline, set.Immagine()) << c.nome;
        EXPECT_EQ(e->mostrato, set.Immagine()) << c.nome;
        EXPECT_EQ(e->valore, 1600) << c.nome;
        EXPECT_EQ(programma.read(QDir(programma.path()).relativeFilePath(copia)), letto) << c.nome;
        EXPECT_FALSE(QFileInfo::exists(CopiaParametri(rotto))) << c.nome;
        EXPECT_EQ(programma.read(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/SET.M93")), parametri) << c.nome;
    }
}

// A map member in LF form with a blank last line opens as the check and the senders take it:
// the editor reads its records at their numbers through a copy of them, the member stays byte
// for byte until a save, which writes it as records; the same member with a line that is no
// record is refused naming the member and the line, as the senders refuse it.
TEST_F(Ciclo, AMapInLfFormWithABlankLastLine_OpensAndSavesAsRecords)
{
    const QString mappe = set.Mappe();
    const QString relativa = QDir(programma.path()).relativeFilePath(mappe);
    ecu::FileRecord(mappe).Scrivo(30, "000777");
    ecu::AggiornoChecksumMappa(mappe);
    const QByteArray record = programma.read(relativa);
    const QByteArray lf = QByteArray(record).replace("\r\n", "\n") + "\n";
    struct Caso { const char *nome; QByteArray testo; };
    const Caso casi[] = {
        {"LF ends and a blank last line", lf},
        {"CR LF ends and a blank last line", record + "\r\n"},
        {"comment lines", "* MAPS\r\n" + record},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        programma.write(relativa, c.testo);
        EditorFinto e;
        e.letti = {Lettura::No, Lettura::Richiesto};
        e.scritti = {false, true};
        e.File();
        ASSERT_TRUE(e.letto);
        EXPECT_EQ(e.valore, 777);
        EXPECT_EQ(programma.read(relativa), c.testo) << "the open writes nothing into the set";
        e.Modifico(888);
        salvaCome = set.Immagine();
        ASSERT_TRUE(e.Salva());
        EXPECT_EQ(Letto(mappe, 30), 888);
        EXPECT_TRUE(ecu::images::LeggoMappa(mappe).perNumero) << "saved as records";
        EXPECT_FALSE(QFileInfo::exists(CopiaMappe(set)));
        ecu::FileRecord(mappe).Scrivo(30, "000777");
        ecu::AggiornoChecksumMappa(mappe);
    }

    programma.write(relativa, QByteArray(lf).replace(7 * 20, 6, "00A000"));
    EditorFinto e;
    e.letti = {Lettura::No, Lettura::Richiesto};
    messaggi.clear();
    EXPECT_EQ(e.ciclo.File(), CicloOffline::EsitoFile::Rifiutato);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains(QStringLiteral("SET.A93, line 21: \"00A000\""))) << messaggi[0].toStdString();
    EXPECT_EQ(ecu::images::ControlloMappaIntera(mappe).riga, 21) << "the senders' check refuses the same line";
}

// The image picked is what the parameters the editor reads are made from: it opens only whole,
// as the programming runs take it. Every form the tool's writers write opens (the image of the
// saves and the update's backup, the offline save's own, a blank line after the end record,
// its data in S1 records); an image cut at a line end, without its end record, with a record
// lost, damaged, of half a word or out of its place, an S3 record or a record after the end
// record is refused naming the file, the line and the reason before the editor reads anything
// (an image whose records make no parameter file too, never taken for a cancel): it stays on
// the set it showed and the set on the disk stays as it was.
TEST_F(Ciclo, AnImageOpensOnlyWhole_EveryFormItsWritersWriteOpens)
{
    using ecu::images::EsitoControllo;
    using ecu::images::MotivoScarto;
    const QString ecu = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU");
    // The offline save's image opens again, with what was saved (the parameters: the stub's
    // map write keeps no checksum).
    {
        auto e = Apro();
        e->scritti = {true, false};
        e->Modifico(1700);
        salvaCome = programma.file(ecu + QStringLiteral("/SALVATO.F93"));
        ASSERT_TRUE(e->Salva());
        apro = salvaCome;
        EXPECT_EQ(e->ciclo.File(), CicloOffline::EsitoFile::Aperto) << messaggi.join(u'|').toStdString();
        EXPECT_EQ(e->valore, 1700);
    }
    struct Caso
    {
        const char *nome;
        std::function<void(QStringList &)> forma;   // the image's lines: 1 header, 2-76 data, 77 end
        std::optional<EsitoControllo> rifiuto;
    };
    const auto s1 = [](QStringList &r) { r = r.mid(0, 1) + supporto::ComeS1(r.mid(1)); };
    const Caso casi[] = {
        {"as the saves and the update's backup write it", [](QStringList &) {}, std::nullopt},
        {"a blank line after the end record", [](QStringList &r) { r << QString(); }, std::nullopt},
        {"its data in S1 records", s1, std::nullopt},
        {"cut at a line end", [](QStringList &r) { r = r.mid(0, 40); }, EsitoControllo{0, MotivoScarto::SenzaFine}},
        {"without its end record", [](QStringList &r) { r.removeLast(); }, EsitoControllo{0, MotivoScarto::SenzaFine}},
        {"an S1 record lost", [s1](QStringList &r) { s1(r); r.removeAt(5); }, EsitoControllo{6, MotivoScarto::Lacuna}},
        {"an S2 record lost", [](QStringList &r) { r.removeAt(5); }, EsitoControllo{6, MotivoScarto::Lacuna}},
        {"a damaged record", [](QStringList &r) { r[5] = supporto::ChecksumErrato(r[5]); }, EsitoControllo{6, MotivoScarto::RecordErrato}},
        {"a record of half a word", [](QStringList &r) { r[5] = supporto::S2(0xE0000 + 84 * 4, QByteArray(83, '\0')); },
         EsitoControllo{6, MotivoScarto::MezzaParola}},
        {"two S1 records swapped", [s1](QStringList &r) { s1(r); r.swapItemsAt(5, 6); }, EsitoControllo{6, MotivoScarto::Lacuna}},
        {"an S3 record", [](QStringList &r) { r.insert(76, supporto::Record('3', 0xE1866, QByteArray(2, '\0'))); },
         EsitoControllo{77, MotivoScarto::RecordS3}},
        {"a record after the end record", [](QStringList &r) { r << supporto::S2(0xE1866, QByteArray(2, '\0')); },
         EsitoControllo{78, MotivoScarto::DopoFine}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        apro = set.Immagine();
        auto e = Apro();
        CreoSet(ecu + QStringLiteral("/PROVA"), Record(3123, {{RecordProva, 1300}}), false, true);
        const FileTaratura prova{programma.file(ecu + QStringLiteral("/PROVA.F93"))};
        QStringList righe = supporto::Righe(programma.read(ecu + QStringLiteral("/PROVA.F93")));
        ASSERT_EQ(righe.size(), 77);
        c.forma(righe);
        programma.write(ecu + QStringLiteral("/PROVA.F93"), supporto::Testo(righe));
        const QByteArray immagine = programma.read(ecu + QStringLiteral("/PROVA.F93"));
        apro = prova.Immagine();
        messaggi.clear();
        if (!c.rifiuto) {
            EXPECT_EQ(e->ciclo.File(), CicloOffline::EsitoFile::Aperto);
            EXPECT_EQ(e->valore, 1300);
            EXPECT_TRUE(messaggi.isEmpty());
            continue;
        }
        EXPECT_EQ(e->ciclo.File(), CicloOffline::EsitoFile::Rifiutato);
        ASSERT_EQ(messaggi.size(), 1);
        const QString atteso = Testo("SEGNALAZIONI", "IMMAGINE_DANNEGGIATA")
                                   .arg(shell::PercorsoMostrato(prova.Immagine()), ecu::images::TestoMotivo(*c.rifiuto));
        EXPECT_EQ(messaggi[0].toStdString(), (QStringLiteral("refused\n") + atteso).toStdString());
        EXPECT_EQ(e->mostrato, set.Immagine()) << "the editor on the set it showed";
        EXPECT_EQ(e->valore, 1600);
        EXPECT_EQ(stato().FileOffline, set.Immagine());
        EXPECT_FALSE(QFileInfo::exists(CopiaParametri(prova))) << "no working copy left";
        EXPECT_EQ(programma.read(ecu + QStringLiteral("/PROVA.F93")), immagine);
        EXPECT_FALSE(QFileInfo::exists(prova.MembroParametri()));
    }
}

// An image opens over the extent the programming runs send: from 3123 words (the parameter
// area to its last word) to 8184 (the area a run of the parameters alone programs), the
// parameters read from it whatever its length; one word fewer is refused as too short, one
// more as too long, naming the file.
TEST_F(Ciclo, AnImageOpensOverTheExtentTheProgrammingRunsSend)
{
    using ecu::images::MotivoScarto;
    const QString ecu = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU");
    struct Caso
    {
        const char *nome;
        int parole;
        std::optional<MotivoScarto> rifiuto;
    };
    const Caso casi[] = {
        {"the shortest taken", 3123, std::nullopt},
        {"one word more", 3124, std::nullopt},
        {"the longest taken", 8184, std::nullopt},
        {"one word too short", 3122, MotivoScarto::ImmagineCorta},
        {"one word too long", 8185, MotivoScarto::ImmagineLunga},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        apro = set.Immagine();
        auto e = Apro();
        CreoSet(ecu + QStringLiteral("/LONG"), Record(c.parole, {{RecordProva, 1300}}), false, true);
        const FileTaratura lungo{programma.file(ecu + QStringLiteral("/LONG.F93"))};
        apro = lungo.Immagine();
        messaggi.clear();
        if (!c.rifiuto) {
            EXPECT_EQ(e->ciclo.File(), CicloOffline::EsitoFile::Aperto) << messaggi.join(u'|').toStdString();
            EXPECT_EQ(e->valore, 1300);
            EXPECT_TRUE(messaggi.isEmpty());
            continue;
        }
        EXPECT_EQ(e->ciclo.File(), CicloOffline::EsitoFile::Rifiutato);
        ASSERT_EQ(messaggi.size(), 1);
        EXPECT_TRUE(messaggi[0].contains(shell::PercorsoMostrato(lungo.Immagine()))) << messaggi[0].toStdString();
        EXPECT_TRUE(messaggi[0].contains(c.parole < 3123 ? QStringLiteral("too short") : QStringLiteral("too long")))
            << messaggi[0].toStdString();
        EXPECT_EQ(e->valore, 1600) << "the editor on the set it showed";
    }
}

// The user guide quotes the refusal of an image as the tool words it.
TEST_F(Ciclo, TheUserGuideQuotesTheRefusalOfAnImage)
{
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/user-guide.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(guida.readAll()).simplified();
    DannoSet danno;
    danno.tipo = DannoSet::Tipo::ImmagineNonIntera;
    danno.file = QStringLiteral("SET.F93");
    danno.intera = {0, ecu::images::MotivoScarto::SenzaFine};
    const QString rifiuto = u'"' + TestoDanno(danno) + u'"';
    EXPECT_TRUE(testo.contains(rifiuto)) << rifiuto.toStdString();
}

TEST_F(Ciclo, OutsideKpwNothingIsWritten_TheWorkingCopyGoesWithTheSet)
{
    shell::ImpostoEdizione(QStringLiteral("93"));
    CreoSet(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/SOLO"), Record(3123, {{RecordProva, 1300}}), false, true);
    const FileTaratura solo{programma.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/SOLO.F93"))};

    // A set with only its image and map members: the open makes the parameter file from the
    // image into the set's working copy, never beside the image; leaving the set, by FILE or
    // ESCI, drops the copy.
    struct Caso { const char *nome; bool esci; };
    for (const Caso &c : {Caso{"FILE", false}, Caso{"ESCI", true}}) {
        apro = solo.Immagine();
        dialoghi = 0;
        auto e = std::make_unique<EditorFinto>();
        e->File();
        ASSERT_TRUE(e->letto) << c.nome;
        EXPECT_EQ(e->valore, 1300) << c.nome;
        EXPECT_FALSE(QFileInfo::exists(solo.Parametri())) << c.nome;
        ASSERT_TRUE(QFileInfo::exists(CopiaParametri(solo))) << c.nome;
        e->Modifico(1350);
        salvaCome = solo.Immagine();
        EXPECT_FALSE(e->Salva()) << c.nome;
        EXPECT_EQ(dialoghi, 1) << c.nome << ": SALVA asks nothing outside KPW";
        apro = set.Immagine();
        if (c.esci)
            EXPECT_TRUE(e->Esci()) << c.nome;
        else
            e->File();
        EXPECT_FALSE(QFileInfo::exists(CopiaParametri(solo))) << c.nome;
        EXPECT_FALSE(QFileInfo::exists(solo.Parametri())) << c.nome;
        EXPECT_EQ(NellImmagine(solo.Immagine()), 1300) << c.nome;
    }
    // A set that has its own parameter member keeps it, edits or not; nothing is asked.
    apro = set.Immagine();
    const QByteArray parametri = programma.read(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/SET.M93"));
    auto e = std::make_unique<EditorFinto>();
    e->File();
    e->Modifico(1);
    EXPECT_TRUE(e->Esci());
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(programma.read(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/SET.M93")), parametri);
}

} // namespace
