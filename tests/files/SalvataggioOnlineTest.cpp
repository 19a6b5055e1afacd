// Filing the working image as a set: the "exists" rule, the members written (map copy byte
// for byte, an S-record member srec_info accepts holding the parameter words from 0xE0000,
// the KPW parameter copy), the old members a confirmed overwrite drops, and the failures
// that must leave an old set byte for byte as it was.
#include "AmbienteFile.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/MappaImmagine.h"
#include "files/SalvataggioOnline.h"
#include "shell/Testi.h"

#include "ecu/SalvataggioMappa.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <map>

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
        return Record(848, {{1, programming::ChecksumMappa(r)}});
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

TEST_F(Salvataggio, Exists_ByTheImageMember_ByTheMapMemberOnlyWithAWorkingMapFile_ByTheParametersOnlyInKpw)
{
    struct Caso
    {
        const char *nome;
        const char *edizione;
        bool immagine, parametri, mappe, mappaLavoro;
        bool esiste;
    };
    const Caso casi[] = {
        {"Nothing", "93", false, false, false, true, false},
        {"ImageAlone", "93", true, false, false, false, true},
        {"MapMemberWithMapFile", "93", false, false, true, true, true},
        {"MapMemberWithoutMapFile", "93", false, false, true, false, false},
        {"ParametersAloneOutsideKpw", "93", false, true, false, true, false},
        {"ParametersAloneInKpw", "93 KPW", false, true, false, false, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        shell::ImpostoEdizione(QString::fromLatin1(c.edizione));
        QDir(programma.file(CartellaEcuArchivio)).removeRecursively();
        Cartella(CartellaEcuArchivio);
        if (c.immagine)
            programma.write(CartellaEcuArchivio + QStringLiteral("/SET.F93"), "S0");
        if (c.parametri)
            programma.write(CartellaEcuArchivio + QStringLiteral("/SET.M93"), "000001");
        if (c.mappe)
            programma.write(CartellaEcuArchivio + QStringLiteral("/SET.A93"), "000001");
        if (!c.mappaLavoro)
            QFile::remove(programma.file(QStringLiteral("MAPPA.TMP")));
        else
            programma.write(QStringLiteral("MAPPA.TMP"), Record(848));
        EXPECT_EQ(SetOnlineEsistente(Base()), c.esiste);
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
        ASSERT_TRUE(programming::ConvertoS19InImmagine(Base() + QStringLiteral(".F93"), indietro));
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

TEST_F(Salvataggio, Overwrite_ConfirmedDropsAMapMemberNotRewritten_GuidedKeepsIt)
{
    for (bool sostituisco : {true, false}) {
        SCOPED_TRACE(sostituisco ? "confirmed" : "guided");
        CreoSet(CartellaEcuArchivio + QStringLiteral("/SET"), Record(20), true, true);
        QFile::remove(programma.file(QStringLiteral("MAPPA.TMP")));
        const QByteArray parametriVecchi = Leggo(Base() + QStringLiteral(".M93"));
        const SalvataggioOnline r = SalvoSetOnline(Base(), sostituisco);
        ASSERT_EQ(r.esito, EsitoSalvataggioOnline::Salvato);
        EXPECT_FALSE(r.mappaSalvata);
        EXPECT_EQ(QFileInfo::exists(Base() + QStringLiteral(".A93")), !sostituisco);
        // Outside KPW the set's parameter member is not the save's.
        EXPECT_EQ(Leggo(Base() + QStringLiteral(".M93")), parametriVecchi);
        EXPECT_EQ(PrimoIndirizzo(Leggo(Base() + QStringLiteral(".F93"))), "0E0000");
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
            EXPECT_TRUE(r.danno.contains(QDir::toNativeSeparators(file))) << r.danno.toStdString();
        }
    }
    // The reason of a map file whose value was changed: its checksum.
    programma.write(QStringLiteral("ORBMAPPA.TMP"), Record(ecu::FileParametri::NumeroRecord));
    QByteArray cambiata = MappaIntera();
    cambiata.replace(8 * 100 + 5, 1, "3");
    programma.write(QStringLiteral("MAPPA.TMP"), cambiata);
    EXPECT_EQ(SalvoSetOnline(Base(), true).danno,
              ecu::TestoMappaNonIntera(programma.file(QStringLiteral("MAPPA.TMP")),
                                       {0, programming::MotivoScarto::ChecksumMappa}));
}

} // namespace

TEST_F(Salvataggio, UpLoad_ExistsByAnyMember_FilesTheReadImageAndTakesTheWorkingFiles)
{
    struct Caso
    {
        const char *nome;
        const char *edizione;
        const char *membro;
        bool esiste;
    };
    const Caso casi[] = {
        {"Nothing", "93", nullptr, false},
        {"MapMemberWithoutMapFile", "93", ".A93", true},
        {"Image", "93", ".F93", true},
        {"ParametersOutsideKpw", "93", ".M93", false},
        {"ParametersInKpw", "93 KPW", ".M93", true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        shell::ImpostoEdizione(QString::fromLatin1(c.edizione));
        QDir(programma.file(CartellaEcuArchivio)).removeRecursively();
        Cartella(CartellaEcuArchivio);
        QFile::remove(programma.file(QStringLiteral("MAPPA.TMP")));
        if (c.membro)
            programma.write(CartellaEcuArchivio + QStringLiteral("/SET") + QLatin1String(c.membro), "000001");
        EXPECT_EQ(SetUpLoadEsistente(Base()), c.esiste);
    }

    // Outside KPW an old parameter member goes with the old set; the working files go.
    shell::ImpostoEdizione(QStringLiteral("93"));
    programma.write(QStringLiteral("MAPPA.TMP"), MappaIntera());
    programma.write(CartellaEcuArchivio + QStringLiteral("/SET.A93"), "vecchio");
    const QByteArray mappa = Leggo(programma.file(QStringLiteral("MAPPA.TMP")));
    ASSERT_EQ(ArchivioImmagineLetta(Base()).esito, EsitoSalvataggioOnline::Salvato);
    const auto file = FileCartella();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file.at(QStringLiteral("SET.A93")), mappa);
    EXPECT_EQ(PrimoIndirizzo(file.at(QStringLiteral("SET.F93"))), "0E0000");
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("ORBMAPPA.TMP"))));
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("MAPPA.TMP"))));

    // A read that left no map file files nothing.
    programma.write(QStringLiteral("ORBMAPPA.TMP"), Record(ecu::FileParametri::NumeroRecord));
    EXPECT_EQ(ArchivioImmagineLetta(Base()).esito, EsitoSalvataggioOnline::ConversioneFallita);
    EXPECT_EQ(FileCartella(), file);
    EXPECT_TRUE(QFileInfo::exists(programma.file(QStringLiteral("ORBMAPPA.TMP"))));
}
