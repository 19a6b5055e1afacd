// The tool's whole-file writers over one helper: a medium that refuses, a write the medium cuts
// short and a write that goes through, each met the same way by every writer.
#include "Ambiente.h"
#include "Supporto.h"

#include "acquisitions/PercorsiArchivio.h"
#include "catalog/Database.h"
#include "diagnostics/MemoriaGuasti.h"
#include "ecu/FileLavoro.h"
#include "ecu/images/RecordS19.h"
#include "ecu/images/SceltaSoftware.h"
#include "files/FileTaratura.h"
#include "kline/Parametri5Baud.h"
#include "platform/ProfileFile.h"
#include "platform/WholeFile.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include "support/LimiteFile.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <unistd.h>

namespace scrittureintere {

namespace {

struct Esito
{
    bool scritto;
    QString motivo;                  // the reason in words
    std::optional<int> errore = {};  // the system's error number, from a writer that gives it as a value
    QString file = {};               // the file not written, from a writer that names it as a value
    std::optional<shell::CausaFile::Tipo> tipo = {};  // the kind of the reason, from a writer that gives it as a value
};

// A file of the set's folder: its name and what it holds.
struct FileSet
{
    const char *nome;
    QByteArray dati;
};

// A writer made to put `nuovi` into the file at the path, as the tool calls it.
struct Scrittore
{
    const char *nome;
    // sorgente: a file beside holding the same bytes, for a writer that copies (it may take
    // that file away).
    std::function<Esito(const QString &sorgente, const QString &file, const QByteArray &nuovi)> scrivo;
    // What the file holds once written, from what it held: nuovi when not given.
    std::function<QByteArray(const QByteArray &vecchi, const QByteArray &nuovi)> atteso = {};
    // The writer rewrites a file that is there, never makes one: a target under a file is no
    // case of it.
    bool soloEsistente = false;
    // The set's folder as the writer finds it, the first file the one it is given: FILE.F93
    // holding Vecchi when not given.
    std::function<std::vector<FileSet>()> set = {};
    // The folder once written holds what the same write leaves on a medium that takes it, the
    // files it writes beside included (atteso is not used then).
    bool comeAltrove = false;
    // The file a failure names, from the file given: the value's file, or in the words.
    std::function<QString(const QString &file)> nominato = {};
    // The writer tells that it failed, not why.
    bool senzaMotivo = false;
};

// A settings value as long as the new bytes, so that the medium that takes half of them cuts
// the settings file short too.
QString ValoreLungo(const QByteArray &nuovi)
{
    return QString(qsizetype(nuovi.size()), u'7');
}

bool ScrivoImpostazione(const QString &file, const QByteArray &nuovi, QString *motivo)
{
    return platform::ProfileFile(file).writeString(QStringLiteral("PROVA"), QStringLiteral("VALORE"), ValoreLungo(nuovi), motivo);
}

const QByteArray Vecchi = "S00600004844521B\r\n";
// Two lines of eight characters and their CR LF ends, as ScrivoRighe writes them.
const QByteArray Nuovi = QByteArray("00000001\r\n00000002\r\n").repeated(64);

QStringList Righe(const QByteArray &dati)
{
    QStringList righe = QString::fromLatin1(dati).split(QStringLiteral("\r\n"));
    righe.removeLast();
    return righe;
}

Esito EsitoReport(const std::optional<diagnostics::ReportNonScritto> &nonScritto)
{
    if (!nonScritto)
        return {true, {}};
    // The words as the diagnostics screen makes them from the value.
    return {false, QString::fromLocal8Bit(std::strerror(nonScritto->errore)), nonScritto->errore, nonScritto->file};
}

// A parameters' file long enough that the medium taking half of the one saved cuts its copy.
QByteArray ParametriPrima()
{
    return "; link settings of the workshop\r\n" + QByteArray("; ").append(QByteArray(600, '-')) + "\r\n"
           + "[5_BAUD]\r\nBAUDRATE=38400\r\nW1=300\r\n";
}

kline::ParametriLink ParametriNuovi()
{
    kline::ParametriLink p = kline::ParametriPredefiniti(false);
    p.BAUDRATE = 10400;
    p.W1 = 250;
    p.Porta = QStringLiteral("/dev/ttyS1");
    return p;
}

// An image whose identifier is eleven NULs and a zero byte from 0xE0004, and ten records of
// the parameter file beside it, each a 16-bit word as the block read writes them.
QByteArray ImmagineSenzaIdentificativo()
{
    return supporto::Testo({supporto::S2(0xE0000, QByteArray(16, '\0')), supporto::S2(0xE0010, supporto::Sequenza(16))});
}

QByteArray RecordSenzaIdentificativo()
{
    QByteArray righe;
    for (int i = 1; i <= 10; ++i)
        righe += (i >= 3 && i <= 8 ? QByteArray("000000") : QByteArray::number(10000 + i).rightJustified(6, '0')) + "\r\n";
    return righe;
}

// A catalogue database of one table and one row, as the engine writes it.
QByteArray Catalogo()
{
    testsupport::TempFolder cartella;
    const QString connessione = QStringLiteral("scrittureintere");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connessione);
        db.setDatabaseName(cartella.file(QStringLiteral("C.MDB")));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE CILINDRI (Codice_Prodotto TEXT)")));
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO CILINDRI (Codice_Prodotto) VALUES ('QN1')")));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connessione);
    return cartella.read(QStringLiteral("C.MDB"));
}

const Scrittore Scrittori[] = {
    {"Helper",
     [](const QString &, const QString &file, const QByteArray &nuovi) {
         const platform::WholeFileResult r = platform::writeWholeFile(file, nuovi);
         return Esito{bool(r), r.reason, r.systemError};
     }},
    {"CalibrationFileCopy",
     [](const QString &sorgente, const QString &file, const QByteArray &) {
         Esito e{};
         e.scritto = files::CopioFile(sorgente, file, &e.motivo);
         return e;
     }},
    {"RecordLines",
     [](const QString &, const QString &file, const QByteArray &nuovi) {
         Esito e{};
         e.scritto = ecu::images::ScrivoRighe(file, Righe(nuovi), &e.motivo);
         return e;
     }},
    // The working files' saves: records written into the copy beside the file, which then
    // takes the file's place. The copy is given the new bytes by a rename, which the medium
    // that limits a file's length lets through: only the writer's own write meets the limit.
    {"WorkingCopy",
     [](const QString &sorgente, const QString &file, const QByteArray &) {
         Esito e{};
         e.scritto = ecu::SalvoInCopia(file, [&](ecu::FileRecord &) {
             const QString copia = file + QStringLiteral(".SAV");
             if (!QFile::remove(copia) || !QFile::rename(sorgente, copia))
                 throw ecu::ErroreFile("test copy not made");
         });
         e.motivo = shell::UltimoErroreFile();
         return e;
     },
     {},
     true},
    {"SettingsFile",
     [](const QString &, const QString &file, const QByteArray &nuovi) {
         Esito e{};
         e.scritto = ScrivoImpostazione(file, nuovi, &e.motivo);
         return e;
     },
     // The same key written on a medium that takes it.
     [](const QByteArray &vecchi, const QByteArray &nuovi) {
         testsupport::TempFolder altrove;
         altrove.write(QStringLiteral("FILE"), vecchi);
         ScrivoImpostazione(altrove.file(QStringLiteral("FILE")), nuovi, nullptr);
         return altrove.read(QStringLiteral("FILE"));
     }},
    {"RecordingCopy",
     [](const QString &sorgente, const QString &file, const QByteArray &) {
         const int errore = acquisitions::CopioFile(sorgente, file);
         return Esito{errore == 0, errore == 0 ? QString() : QString::fromLocal8Bit(std::strerror(errore)), errore};
     }},
    {.nome = "DiagnosticReport",
     .scrivo = [](const QString &, const QString &file,
                  const QByteArray &nuovi) { return EsitoReport(diagnostics::CreoReport(file, nuovi)); },
     .nominato = [](const QString &file) { return file; }},
    {.nome = "DiagnosticReportSection",
     .scrivo = [](const QString &, const QString &file,
                  const QByteArray &nuovi) { return EsitoReport(diagnostics::AggiungoReport(file, nuovi)); },
     .atteso = [](const QByteArray &vecchi, const QByteArray &nuovi) { return vecchi + nuovi; },
     .nominato = [](const QString &file) { return file; }},
    // The 5-baud parameters of the program folder the file is in, with the port of the
    // settings file beside it.
    {.nome = "FiveBaudParameters",
     .scrivo =
         [](const QString &, const QString &file, const QByteArray &) {
             shell::stato().PercorsoApp = QFileInfo(file).path();
             Esito e{};
             kline::ParametriNonSalvati rifiuto;
             e.scritto = kline::SalvoParametri5Baud(ParametriNuovi(), &rifiuto);
             if (!e.scritto) {
                 e.motivo = kline::TestoParametriNonSalvati(rifiuto);
                 e.file = rifiuto.causa.percorso;
                 e.tipo = rifiuto.causa.tipo;
             }
             return e;
         },
     .set = [] { return std::vector<FileSet>{{"PARAM5B.INI", ParametriPrima()}}; },
     .comeAltrove = true,
     .nominato = [](const QString &file) { return QFileInfo(file).path() + QStringLiteral("/PARAM5B.INI"); }},
    // The default identifier written into an image and the parameter file beside it.
    {.nome = "SoftwareIdentifierInBothFiles",
     .scrivo =
         [](const QString &, const QString &file, const QByteArray &) {
             Esito e{};
             ecu::images::IdentificativoNonScritto rifiuto;
             e.scritto = ecu::images::CorreggoOVQRDW(file, QStringLiteral("V93AA001002"), &rifiuto);
             if (!e.scritto) {
                 // Every case here is a medium that refuses the write: the refusal is of that
                 // kind, its cause the file not written.
                 EXPECT_EQ(rifiuto.tipo, ecu::images::IdentificativoNonScritto::Tipo::NonScritto);
                 e.motivo = ecu::images::TestoIdentificativoNonScritto(rifiuto);
                 e.file = rifiuto.causa.percorso;
                 e.tipo = rifiuto.causa.tipo;
             }
             return e;
         },
     .soloEsistente = true,
     .set =
         [] {
             return std::vector<FileSet>{{"FILE.F93", ImmagineSenzaIdentificativo()}, {"FILE.M93", RecordSenzaIdentificativo()}};
         },
     .comeAltrove = true,
     .nominato = [](const QString &file) { return file; }},
    // The catalogue's repair: the damaged file's copy beside it (".BAK") and the repaired
    // file in its place.
    {.nome = "CatalogueRepair",
     .scrivo = [](const QString &, const QString &file,
                  const QByteArray &) { return Esito{catalog::RiparoFileDatabase(file), {}}; },
     .set = [] { return std::vector<FileSet>{{"FILE.MDB", Catalogo()}}; },
     .comeAltrove = true,
     .senzaMotivo = true},
};

// What the medium does with the write.
enum class Supporto {
    Scrivibile,     // takes it
    SolaLettura,    // the file's folder is read-only (the superuser writes there all the same)
    CartellaFile,   // the target's folder is the set's file itself
    Limitato,       // takes no more than half the bytes in a file
};

struct Caso
{
    const char *nome;
    Supporto supporto;
    bool scritto;
    const char *motivo;   // the system's reason of a failed write
    int errore;           // and its number
};

const Caso Casi[] = {
    {"TakesTheWrite_LeavesExactlyTheBytes", Supporto::Scrivibile, true, "", 0},
    {"ReadOnlyFolder_FileAsItWas", Supporto::SolaLettura, false, "Permission denied", EACCES},
    {"FolderThatIsAFile_ItsBytesAsTheyWere", Supporto::CartellaFile, false, "Not a directory", ENOTDIR},
    {"WriteCutShort_FileAsItWas", Supporto::Limitato, false, "File too large", EFBIG},
};

// The files of a folder and what each holds, hidden ones too.
using Contenuto = std::map<QString, QByteArray>;

Contenuto Leggo(const QString &cartella)
{
    Contenuto contenuto;
    const QDir dir(cartella);
    for (const QString &nome : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile f(dir.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        contenuto[nome] = f.readAll();
    }
    return contenuto;
}

std::vector<FileSet> FileDi(const Scrittore &s)
{
    return s.set ? s.set() : std::vector<FileSet>{{"FILE.F93", Vecchi}};
}

Contenuto Prima(const std::vector<FileSet> &file)
{
    Contenuto contenuto;
    for (const FileSet &f : file)
        contenuto[QString::fromLatin1(f.nome)] = f.dati;
    return contenuto;
}

// The folder SET with the writer's files, and SORGENTE beside it holding the new bytes.
void Preparo(const testsupport::TempFolder &cartella, const std::vector<FileSet> &file)
{
    ASSERT_TRUE(QDir(cartella.path()).mkdir(QStringLiteral("SET")));
    for (const FileSet &f : file)
        cartella.write(QStringLiteral("SET/") + QLatin1String(f.nome), f.dati);
    cartella.write(QStringLiteral("SORGENTE"), Nuovi);
}

QString FileDato(const testsupport::TempFolder &cartella, const std::vector<FileSet> &file)
{
    return cartella.file(QStringLiteral("SET/") + QLatin1String(file.front().nome));
}

// The set's folder once the writer's write went through.
Contenuto Scritto(const Scrittore &s, const std::vector<FileSet> &file)
{
    if (s.comeAltrove) {
        testsupport::TempFolder altrove;
        Preparo(altrove, file);
        const Esito e = s.scrivo(altrove.file(QStringLiteral("SORGENTE")), FileDato(altrove, file), Nuovi);
        EXPECT_TRUE(e.scritto) << e.motivo.toStdString();
        return Leggo(altrove.file(QStringLiteral("SET")));
    }
    Contenuto contenuto = Prima(file);
    const FileSet &dato = file.front();
    contenuto[QString::fromLatin1(dato.nome)] = s.atteso ? s.atteso(dato.dati, Nuovi) : Nuovi;
    return contenuto;
}

} // namespace

TEST(ScrittureIntere, EveryWriter_RefusedOrCutShortLeavesTheFile_WrittenLeavesExactlyTheBytes)
{
    // The program folder, edition and language of the writers that take them.
    provalink::Ambiente ambiente;
    for (const Scrittore &s : Scrittori) {
        SCOPED_TRACE(s.nome);
        // The files made once: a writer's fixture is the same in every case.
        const std::vector<FileSet> file = FileDi(s);
        const Contenuto prima = Prima(file);
        const Contenuto scritto = Scritto(s, file);
        const qsizetype lunghezza = scritto.at(QString::fromLatin1(file.front().nome)).size();
        for (const Caso &c : Casi) {
            SCOPED_TRACE(std::string(s.nome) + " " + c.nome);
            if ((c.supporto == Supporto::SolaLettura && ::geteuid() == 0)
                || (c.supporto == Supporto::CartellaFile && s.soloEsistente))
                continue;
            testsupport::TempFolder cartella;
            Preparo(cartella, file);
            const QString set = cartella.file(QStringLiteral("SET"));
            const QString dato = FileDato(cartella, file);
            const QString bersaglio = c.supporto == Supporto::CartellaFile ? dato + QStringLiteral("/NUOVO") : dato;
            const auto permessi = QFile::permissions(set);
            if (c.supporto == Supporto::SolaLettura)
                QFile::setPermissions(set, QFile::ReadOwner | QFile::ExeOwner);
            Esito e{};
            {
                std::optional<testsupport::LimiteFile> limite;
                if (c.supporto == Supporto::Limitato)
                    limite.emplace(rlim_t(lunghezza / 2));
                e = s.scrivo(cartella.file(QStringLiteral("SORGENTE")), bersaglio, Nuovi);
            }
            QFile::setPermissions(set, permessi);
            EXPECT_EQ(e.scritto, c.scritto);
            // Every file as it was, or as written; no temporary stays beside them.
            EXPECT_EQ(Leggo(set), c.scritto ? scritto : prima);
            if (!c.scritto && !s.senzaMotivo) {
                EXPECT_TRUE(e.motivo.contains(QString::fromLatin1(c.motivo))) << e.motivo.toStdString();
                if (e.errore) {
                    EXPECT_EQ(*e.errore, c.errore);
                }
                if (e.tipo) {
                    EXPECT_EQ(*e.tipo, shell::CausaFile::Tipo::NonScritto);
                }
                if (s.nominato) {
                    const QString nominato = s.nominato(bersaglio);
                    EXPECT_TRUE(e.file == nominato || e.motivo.contains(shell::PercorsoMostrato(nominato)))
                        << e.motivo.toStdString();
                }
            }
        }
    }
}

// The repair's copy of the damaged file refused by a folder where it goes: the file stays as it
// was and its repaired copy goes; the folder is left alone.
TEST(ScrittureIntere, CatalogueRepair_CopyOfTheDamagedFileRefused_TheFileAsItWas)
{
    testsupport::TempFolder cartella;
    const QByteArray catalogo = Catalogo();
    cartella.write(QStringLiteral("FILE.MDB"), catalogo);
    ASSERT_TRUE(QDir(cartella.path()).mkdir(QStringLiteral("FILE.BAK")));
    EXPECT_FALSE(catalog::RiparoFileDatabase(cartella.file(QStringLiteral("FILE.MDB"))));
    EXPECT_EQ(Leggo(cartella.path()), (Contenuto{{QStringLiteral("FILE.MDB"), catalogo}}));
    EXPECT_TRUE(QDir(cartella.file(QStringLiteral("FILE.BAK"))).isEmpty());
}

// The step that failed goes with the reason: the start of the file, or its bytes.
TEST(ScrittureIntere, Helper_NamesTheStepThatFailed)
{
    testsupport::TempFolder cartella;
    cartella.write(QStringLiteral("FILE"), Vecchi);
    EXPECT_EQ(platform::writeWholeFile(cartella.file(QStringLiteral("FILE/NUOVO")), Nuovi).error, QFileDevice::OpenError);
    {
        testsupport::LimiteFile limite(rlim_t(Nuovi.size() / 2));
        EXPECT_EQ(platform::writeWholeFile(cartella.file(QStringLiteral("ALTRO")), Nuovi).error, QFileDevice::WriteError);
    }
    const platform::WholeFileResult scritto = platform::writeWholeFile(cartella.file(QStringLiteral("ALTRO")), Nuovi);
    EXPECT_EQ(scritto.error, QFileDevice::NoError);
    EXPECT_TRUE(scritto.reason.isEmpty());
    EXPECT_EQ(cartella.read(QStringLiteral("ALTRO")), Nuovi);
}

} // namespace scrittureintere
