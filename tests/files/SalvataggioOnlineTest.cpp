// Filing the working image as a set: the set that stands under the name, the members written
// (map copy byte for byte, an S-record member srec_info accepts holding the parameter words
// from 0xE0000, the KPW parameter copy), the set a confirmed overwrite replaces whole, and the
// failures that must leave an old set byte for byte as it was, a step refused at each member.
#include "AmbienteFile.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/MappaImmagine.h"
#include "files/SalvataggioOnline.h"
#include "files/SetArchivio.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include "ecu/SalvataggioMappa.h"
#include "support/PercorsoMostrato.h"
#include "files/Prove.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <map>
#include <optional>

using namespace files;
using provafile::AmbienteFile;

namespace {

const QString CartellaEcuArchivio = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1");

class Salvataggio : public AmbienteFile
{
protected:
    void SetUp() override
    {
        AmbienteFile::SetUp();
        programma.write(QStringLiteral("ORBMAPPA.TMP"), Record(ecu::FileParametri::NumeroRecord, {{5, -3}}));
        programma.write(QStringLiteral("MAPPA.TMP"), MappaIntera());
    }
    QString Base(const char *nome = "SET") const { return programma.file(CartellaEcuArchivio + u'/' + QLatin1String(nome)); }
    // A working map file as the map read leaves it: 848 records, line 1 their checksum.
    static QByteArray MappaIntera()
    {
        std::vector<std::int32_t> r;
        for (int k = 1; k <= 848; ++k)
            r.push_back(k);
        return Record(848, {{1, ecu::images::ChecksumMappa(r)}});
    }
    static QByteArray Leggo(const QString &percorso)
    {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The address field of an image's first S2 record.
    static QByteArray PrimoIndirizzo(const QByteArray &immagine)
    {
        for (const QByteArray &riga : immagine.split('\n'))
            if (riga.startsWith("S2"))
                return riga.mid(4, 6);
        return {};
    }
    // The hidden entries of the ECU folder: a temporary or a member set aside left behind.
    QStringList VociNascoste() const
    {
        QStringList nascoste;
        for (const QString &nome : QDir(programma.file(CartellaEcuArchivio)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (nome.startsWith(u'.') || nome.contains(QStringLiteral(".NUOVO")))
                nascoste << nome;
        return nascoste;
    }
    void TearDown() override
    {
        files::prove::ImpostoGuastoSet({});
        AmbienteFile::TearDown();
    }
    // Every file under the ECU folder with its bytes.
    std::map<QString, QByteArray> FileCartella() const
    {
        std::map<QString, QByteArray> file;
        const QDir d(programma.file(CartellaEcuArchivio));
        for (const QString &nome : d.entryList(QDir::Files))
            file[nome] = Leggo(d.filePath(nome));
        return file;
    }
};

// A save replaces whatever set stands under its name: any member of any kind, in either
// edition, whether or not there is a working map file; a set of another base is none of it.
TEST_F(Salvataggio, ASetStandsUnderTheName_ByAnyMemberOfAnyKind)
{
    struct Caso
    {
        const char *nome;
        QStringList file;
        QStringList presenti;
    };
    const Caso casi[] = {
        {"Nothing", {}, {}},
        {"ImageAlone", {"SET.F93"}, {"SET.F93"}},
        {"MapMemberAlone", {"SET.A93"}, {"SET.A93"}},
        {"ParametersAlone", {"SET.M93"}, {"SET.M93"}},
        {"WholeSet", {"SET.A93", "SET.M93", "SET.F93"}, {"SET.F93", "SET.M93", "SET.A93"}},
        {"AnExtensionInAnotherCase", {"SET.f93"}, {"SET.f93"}},
        {"OtherSetsOnly", {"set.F93", "SET_1.A93", "SET.TXT", "SETX.M93"}, {}},
        {"AFolderUnderAMembersName", {"SET.A93/"}, {"SET.A93"}},
    };
    for (const char *edizione : {"93", "93 KPW"}) {
        shell::ImpostoEdizione(QString::fromLatin1(edizione));
        for (bool mappaLavoro : {true, false}) {
            for (const Caso &c : casi) {
                SCOPED_TRACE(std::string(c.nome) + " " + edizione + (mappaLavoro ? " with MAPPA.TMP" : ""));
                QDir(programma.file(CartellaEcuArchivio)).removeRecursively();
                Cartella(CartellaEcuArchivio);
                for (const QString &f : c.file) {
                    if (f.endsWith(u'/'))
                        Cartella(CartellaEcuArchivio + u'/' + f.chopped(1));
                    else
                        programma.write(CartellaEcuArchivio + u'/' + f, "000001");
                }
                if (mappaLavoro)
                    programma.write(QStringLiteral("MAPPA.TMP"), MappaIntera());
                else
                    QFile::remove(programma.file(QStringLiteral("MAPPA.TMP")));
                EXPECT_EQ(SetPresente(Base()), c.presenti);
            }
        }
    }
}

TEST_F(Salvataggio, NewSet_MapCopyImageAndKpwParameters_WrittenWholeWithNoTemporaryLeft)
{
    for (const char *edizione : {"93", "93 KPW"}) {
        SCOPED_TRACE(edizione);
        shell::ImpostoEdizione(QString::fromLatin1(edizione));
        QDir(programma.file(QStringLiteral("USER_MAPS"))).removeRecursively();
        const SalvataggioOnline r = SalvoSetOnline(Base(), false);
        ASSERT_EQ(r.esito, EsitoSalvataggioOnline::Salvato);
        EXPECT_TRUE(r.mappaSalvata);
        const auto file = FileCartella();
        const bool kpw = shell::edizione().EdizioneKPW;
        EXPECT_EQ(file.size(), kpw ? 3u : 2u);
        EXPECT_EQ(file.at("SET.A93"), Leggo(programma.file(QStringLiteral("MAPPA.TMP"))));
        if (kpw) {
            EXPECT_EQ(file.at("SET.M93"), Leggo(programma.file(QStringLiteral("ORBMAPPA.TMP"))));
        }
        // The image holds the working parameters' words from 0xE0000.
        const QString indietro = programma.file(QStringLiteral("indietro.M93"));
        ASSERT_TRUE(ecu::images::ConvertoS19InImmagine(Base() + QStringLiteral(".F93"), indietro));
        const QByteArray letto = Leggo(indietro), lavoro = Leggo(programma.file(QStringLiteral("ORBMAPPA.TMP")));
        EXPECT_EQ(letto, lavoro) << "every word reads back, the first one too";
        EXPECT_EQ(PrimoIndirizzo(file.at("SET.F93")), "0E0000");
    }
}

TEST_F(Salvataggio, ImageMember_PassesSrecInfo)
{
    const QString srecInfo = QStandardPaths::findExecutable(QStringLiteral("srec_info"));
    if (srecInfo.isEmpty())
        GTEST_SKIP() << "srec_info is not installed";
    ASSERT_EQ(SalvoSetOnline(Base(), false).esito, EsitoSalvataggioOnline::Salvato);
    QProcess p;
    p.start(srecInfo, {Base() + QStringLiteral(".F93")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().toUpper().contains("0E0000")) << "the data start at 0xE0000";
}

// A confirmed overwrite replaces the set whole: the map member when there is no "MAPPA.TMP",
// and outside the KPW edition the parameter member, go with it. The guided installation
// replaces only the members it writes.
TEST_F(Salvataggio, Overwrite_ConfirmedReplacesTheSetWhole_GuidedKeepsWhatItDoesNotWrite)
{
    for (const char *edizione : {"93", "93 KPW"}) {
        shell::ImpostoEdizione(QString::fromLatin1(edizione));
        const bool kpw = shell::edizione().EdizioneKPW;
        for (bool sostituisco : {true, false}) {
            SCOPED_TRACE(std::string(edizione) + (sostituisco ? " confirmed" : " guided"));
            QDir(programma.file(CartellaEcuArchivio)).removeRecursively();
            CreoSet(CartellaEcuArchivio + QStringLiteral("/SET"), Record(20), true, true);
            programma.write(CartellaEcuArchivio + QStringLiteral("/SET.f93"), "another case of the image");
            programma.write(CartellaEcuArchivio + QStringLiteral("/ALTRO.A93"), "altro");
            QFile::remove(programma.file(QStringLiteral("MAPPA.TMP")));
            const auto prima = FileCartella();
            const SalvataggioOnline r = SalvoSetOnline(Base(), sostituisco);
            ASSERT_EQ(r.esito, EsitoSalvataggioOnline::Salvato);
            EXPECT_FALSE(r.mappaSalvata);
            const auto dopo = FileCartella();
            QStringList nomi;
            for (const auto &[nome, byte] : dopo)
                nomi << nome;
            QStringList attesi{"ALTRO.A93", "SET.F93"};
            if (!sostituisco)
                attesi << "SET.A93" << "SET.f93";
            if (kpw || !sostituisco)
                attesi << "SET.M93";
            attesi.sort();
            EXPECT_EQ(nomi, attesi);
            EXPECT_EQ(dopo.at("ALTRO.A93"), prima.at("ALTRO.A93"));
            if (!sostituisco) {
                EXPECT_EQ(dopo.at("SET.A93"), prima.at("SET.A93"));
            }
            if (kpw) {
                EXPECT_EQ(dopo.at("SET.M93"), Leggo(programma.file(QStringLiteral("ORBMAPPA.TMP"))));
            } else if (!sostituisco) {
                EXPECT_EQ(dopo.at("SET.M93"), prima.at("SET.M93"));
            }
            EXPECT_EQ(PrimoIndirizzo(dopo.at("SET.F93")), "0E0000");
            EXPECT_TRUE(VociNascoste().isEmpty()) << VociNascoste().join(u' ').toStdString();
        }
    }
}

// The disk refuses one step of the replacement (a member copied, an old member moved aside,
// a new one put in place): the set there stays byte for byte, nothing is left beside it.
TEST_F(Salvataggio, AStepRefused_AtEachMember_TheOldSetByteForByte)
{
    for (const char *edizione : {"93", "93 KPW"}) {
        shell::ImpostoEdizione(QString::fromLatin1(edizione));
        for (bool sostituisco : {true, false}) {
            const auto preparo = [this] {
                QDir(programma.file(CartellaEcuArchivio)).removeRecursively();
                CreoSet(CartellaEcuArchivio + QStringLiteral("/SET"), Record(20), true, true);
                programma.write(QStringLiteral("MAPPA.TMP"), MappaIntera());
            };
            // The steps of a save that goes through.
            preparo();
            QStringList passi;
            files::prove::ImpostoGuastoSet([&passi](const QString &, const QString &a) -> std::optional<QString> {
                passi << a;
                return std::nullopt;
            });
            ASSERT_EQ(SalvoSetOnline(Base(), sostituisco).esito, EsitoSalvataggioOnline::Salvato);
            // Copies: the map file, in KPW the parameters too; moves: the old set's three members
            // aside (guided: those written over), then the new ones in place.
            const bool kpw = shell::edizione().EdizioneKPW;
            ASSERT_EQ(passi.size(), kpw ? 8 : sostituisco ? 6 : 5) << passi.join(u'\n').toStdString();
            for (int k = 0; k < passi.size(); ++k) {
                SCOPED_TRACE(std::string(edizione) + (sostituisco ? " confirmed" : " guided") + ", step " + std::to_string(k));
                preparo();
                const auto prima = FileCartella();
                int passo = 0;
                files::prove::ImpostoGuastoSet([&passo, k](const QString &, const QString &) -> std::optional<QString> {
                    return passo++ == k ? std::optional<QString>(QStringLiteral("No space left on device")) : std::nullopt;
                });
                shell::AzzeroErroreFile();
                const SalvataggioOnline r = SalvoSetOnline(Base(), sostituisco);
                EXPECT_EQ(r.esito, EsitoSalvataggioOnline::ScritturaFallita);
                EXPECT_EQ(FileCartella(), prima);
                EXPECT_TRUE(VociNascoste().isEmpty()) << VociNascoste().join(u' ').toStdString();
                EXPECT_TRUE(shell::UltimoErroreFile().contains(QStringLiteral("No space left on device")));
            }
            files::prove::ImpostoGuastoSet({});
        }
    }
}

TEST_F(Salvataggio, Failures_LeaveTheOldSetByteForByte)
{
    struct Caso
    {
        const char *nome;
        std::function<void(testsupport::TempFolder &)> guasto;
        const char *base;
        EsitoSalvataggioOnline esito;
    };
    const Caso casi[] = {
        {"WorkingParametersMissing", [](testsupport::TempFolder &t) { QFile::remove(t.file(QStringLiteral("ORBMAPPA.TMP"))); },
         "SET", EsitoSalvataggioOnline::ConversioneFallita},
        {"WorkingParametersNotANumber",
         [](testsupport::TempFolder &t) {
             QByteArray r = Record(ecu::FileParametri::NumeroRecord);
             r.replace(8 * 10, 6, "00A001");
             t.write(QStringLiteral("ORBMAPPA.TMP"), r);
         },
         "SET", EsitoSalvataggioOnline::ConversioneFallita},
        {"WorkingParametersShort",
         [](testsupport::TempFolder &t) { t.write(QStringLiteral("ORBMAPPA.TMP"), Record(10)); }, "SET",
         EsitoSalvataggioOnline::ConversioneFallita},
        // The working map file as ORBMAPPA.TMP is taken: whole, and line 1 its checksum.
        {"WorkingMapsADigitChanged",
         [](testsupport::TempFolder &t) {
             QByteArray r = MappaIntera();
             r.replace(8 * 100 + 5, 1, "3");
             t.write(QStringLiteral("MAPPA.TMP"), r);
         },
         "SET", EsitoSalvataggioOnline::ConversioneFallita},
        {"WorkingMapsShort", [](testsupport::TempFolder &t) { t.write(QStringLiteral("MAPPA.TMP"), MappaIntera().left(8 * 847)); },
         "SET", EsitoSalvataggioOnline::ConversioneFallita},
        {"WorkingMapsNotANumber",
         [](testsupport::TempFolder &t) {
             QByteArray r = MappaIntera();
             r.replace(8 * 10, 6, "00A001");
             t.write(QStringLiteral("MAPPA.TMP"), r);
         },
         "SET", EsitoSalvataggioOnline::ConversioneFallita},
        // A folder where the image goes, found once the map member is written beside its
        // place: the map member there stays the old set's.
        {"AFolderWhereTheImageGoes",
         [](testsupport::TempFolder &t) {
             QFile::remove(t.file(CartellaEcuArchivio + QStringLiteral("/SET.F93")));
             QDir().mkpath(t.file(CartellaEcuArchivio + QStringLiteral("/SET.F93")));
             t.write(QStringLiteral("MAPPA.TMP"), Record(848, {{2, 7}}));
             ecu::AggiornoChecksumMappa(t.file(QStringLiteral("MAPPA.TMP")));
         },
         "SET", EsitoSalvataggioOnline::ScritturaFallita},
        // A file where the set's folder would be made.
        {"FolderCannotBeMade", [](testsupport::TempFolder &t) { t.write(CartellaEcuArchivio + QStringLiteral("/ALTRO"), "x"); },
         "ALTRO/SET", EsitoSalvataggioOnline::CartellaNonCreata},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QDir(programma.file(QStringLiteral("USER_MAPS"))).removeRecursively();
        programma.write(QStringLiteral("ORBMAPPA.TMP"), Record(ecu::FileParametri::NumeroRecord));
        programma.write(QStringLiteral("MAPPA.TMP"), MappaIntera());
        CreoSet(CartellaEcuArchivio + QStringLiteral("/SET"), Record(20), true, true);
        c.guasto(programma);
        const auto prima = FileCartella();
        const SalvataggioOnline r = SalvoSetOnline(Base(c.base), true);
        EXPECT_EQ(r.esito, c.esito);
        EXPECT_FALSE(r.mappaSalvata);
        EXPECT_EQ(FileCartella(), prima) << "no member changed, no temporary left";
        // A working file that is not whole is named with what is wrong with it.
        const bool mappe = QByteArray(c.nome).startsWith("WorkingMaps");
        if (mappe || QByteArray(c.nome).startsWith("WorkingParameters")) {
            const QString file = programma.file(QLatin1String(mappe ? "MAPPA.TMP" : "ORBMAPPA.TMP"));
            ASSERT_TRUE(r.danno);
            EXPECT_EQ(QDir::toNativeSeparators(r.danno->file), QDir::toNativeSeparators(file));
            const QString testo = TestoDanno(*r.danno);
            EXPECT_TRUE(testo.contains(QDir::toNativeSeparators(file))) << testo.toStdString();
        }
    }
    // The reason of a map file whose value was changed: its checksum.
    programma.write(QStringLiteral("ORBMAPPA.TMP"), Record(ecu::FileParametri::NumeroRecord));
    QByteArray cambiata = MappaIntera();
    cambiata.replace(8 * 100 + 5, 1, "3");
    programma.write(QStringLiteral("MAPPA.TMP"), cambiata);
    const std::optional<DannoSet> checksum = SalvoSetOnline(Base(), true).danno;
    ASSERT_TRUE(checksum);
    EXPECT_EQ(checksum->tipo, DannoSet::Tipo::MappaNonIntera);
    EXPECT_EQ(checksum->intera.motivo, ecu::images::MotivoScarto::ChecksumMappa);
    EXPECT_EQ(TestoDanno(*checksum), ecu::TestoMappaNonIntera(programma.file(QStringLiteral("MAPPA.TMP")),
                                                             {0, ecu::images::MotivoScarto::ChecksumMappa}));
}

} // namespace

TEST_F(Salvataggio, UpLoad_FilesTheReadImageInPlaceOfTheSetThere_AndTakesTheWorkingFiles)
{
    // Outside KPW an old parameter member goes with the old set; the working files go.
    shell::ImpostoEdizione(QStringLiteral("93"));
    Cartella(CartellaEcuArchivio);
    programma.write(QStringLiteral("MAPPA.TMP"), MappaIntera());
    programma.write(CartellaEcuArchivio + QStringLiteral("/SET.A93"), "vecchio");
    programma.write(CartellaEcuArchivio + QStringLiteral("/SET.M93"), "000001\r\n");
    const QByteArray mappa = Leggo(programma.file(QStringLiteral("MAPPA.TMP")));
    ASSERT_EQ(ArchivioImmagineLetta(Base()).esito, EsitoSalvataggioOnline::Salvato);
    const auto file = FileCartella();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file.at(QStringLiteral("SET.A93")), mappa);
    EXPECT_EQ(PrimoIndirizzo(file.at(QStringLiteral("SET.F93"))), "0E0000");
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("ORBMAPPA.TMP"))));
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("MAPPA.TMP"))));

    // A read that left no map file files nothing, and names the file missing.
    programma.write(QStringLiteral("ORBMAPPA.TMP"), Record(ecu::FileParametri::NumeroRecord));
    const SalvataggioOnline senzaMappe = ArchivioImmagineLetta(Base());
    EXPECT_EQ(senzaMappe.esito, EsitoSalvataggioOnline::ConversioneFallita);
    ASSERT_TRUE(senzaMappe.danno);
    EXPECT_EQ(senzaMappe.danno->tipo, DannoSet::Tipo::Mancante);
    EXPECT_EQ(TestoDanno(*senzaMappe.danno), shell::TestoSegnalazioni("FILE_MANCANTE")
                                                 .arg(testsupport::PercorsoMostrato(programma.file(QStringLiteral("MAPPA.TMP")))));
    EXPECT_EQ(FileCartella(), file);
    EXPECT_TRUE(QFileInfo::exists(programma.file(QStringLiteral("ORBMAPPA.TMP"))));
}

// The write-back sends a filed set only whole: each member refused is named with the check's
// outcome; the map member is looked at only when the maps go too.
TEST_F(Salvataggio, SetToSend_AMemberNotWhole_RefusedWithItsFileAndReason)
{
    programma.write(QStringLiteral("ORBMAPPA.TMP"), Record(ecu::FileParametri::NumeroRecord));
    ASSERT_EQ(SalvoSetOnline(Base(), false).esito, EsitoSalvataggioOnline::Salvato);
    const MembriOnline m = MembriOnline::Di(Base());
    struct Caso
    {
        const char *nome;
        bool mappa;      // the member damaged: the map member, else the image
        bool conMappe;   // the maps go too
        std::function<QByteArray(QByteArray)> danno;
        std::optional<ecu::images::MotivoScarto> motivo;
    };
    const auto cifra = [](QByteArray t) { return t.replace(8 * 100 + 5, 1, "3"); };
    const auto recordPerso = [](QByteArray t) {
        const qsizetype da = t.indexOf("\r\nS2", t.indexOf("\r\nS2") + 2) + 2;
        return t.remove(da, t.indexOf("\r\n", da) + 2 - da);
    };
    const Caso casi[] = {
        {"Whole", false, true, [](QByteArray t) { return t; }, std::nullopt},
        {"MapValueChanged", true, true, cifra, ecu::images::MotivoScarto::ChecksumMappa},
        {"MapValueChangedMapsNotSent", true, false, cifra, std::nullopt},
        {"ImageRecordLost", false, true, recordPerso, ecu::images::MotivoScarto::Lacuna},
        {"ImageRecordLostMapsNotSent", false, false, recordPerso, ecu::images::MotivoScarto::Lacuna},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString file = c.mappa ? m.mappe : m.immagine;
        const QByteArray sano = Leggo(file);
        programma.write(QDir(programma.path()).relativeFilePath(file), c.danno(sano));
        const std::optional<ScartoInvio> scarto = ControlloSetDaInviare(Base(), c.conMappe);
        EXPECT_EQ(scarto.has_value(), c.motivo.has_value());
        if (scarto && c.motivo) {
            EXPECT_EQ(scarto->file, file);
            EXPECT_EQ(scarto->esito.motivo, *c.motivo);
            EXPECT_FALSE(scarto->esito.valido());
        }
        programma.write(QDir(programma.path()).relativeFilePath(file), sano);
    }
}
