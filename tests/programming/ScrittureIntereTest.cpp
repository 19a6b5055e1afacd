// The tool's whole-file writers over one helper: a medium that refuses, a write the medium cuts
// short and a write that goes through, each met the same way by every writer.
#include "acquisitions/PercorsiArchivio.h"
#include "ecu/FileLavoro.h"
#include "ecu/images/RecordS19.h"
#include "files/FileTaratura.h"
#include "platform/ProfileFile.h"
#include "platform/WholeFile.h"
#include "shell/File.h"

#include "support/LimiteFile.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include <unistd.h>

namespace scrittureintere {

namespace {

struct Esito
{
    bool scritto;
    QString motivo;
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

const Scrittore Scrittori[] = {
    {"Helper",
     [](const QString &, const QString &file, const QByteArray &nuovi) {
         const platform::WholeFileResult r = platform::writeWholeFile(file, nuovi);
         return Esito{bool(r), r.reason};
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
         e.scritto = programming::ScrivoRighe(file, Righe(nuovi), &e.motivo);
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
         return Esito{errore == 0, errore == 0 ? QString() : QString::fromLocal8Bit(std::strerror(errore))};
     }},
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
};

const Caso Casi[] = {
    {"TakesTheWrite_LeavesExactlyTheBytes", Supporto::Scrivibile, true, ""},
    {"ReadOnlyFolder_FileAsItWas", Supporto::SolaLettura, false, "Permission denied"},
    {"FolderThatIsAFile_ItsBytesAsTheyWere", Supporto::CartellaFile, false, "Not a directory"},
    {"WriteCutShort_FileAsItWas", Supporto::Limitato, false, "File too large"},
};

} // namespace

TEST(ScrittureIntere, EveryWriter_RefusedOrCutShortLeavesTheFile_WrittenLeavesExactlyTheBytes)
{
    for (const Scrittore &s : Scrittori) {
        for (const Caso &c : Casi) {
            SCOPED_TRACE(std::string(s.nome) + " " + c.nome);
            if ((c.supporto == Supporto::SolaLettura && ::geteuid() == 0)
                || (c.supporto == Supporto::CartellaFile && s.soloEsistente))
                continue;
            testsupport::TempFolder cartella;
            ASSERT_TRUE(QDir(cartella.path()).mkdir(QStringLiteral("SET")));
            cartella.write(QStringLiteral("SET/FILE.F93"), Vecchi);
            cartella.write(QStringLiteral("SORGENTE"), Nuovi);
            const QString set = cartella.file(QStringLiteral("SET"));
            const QString file = cartella.file(QStringLiteral("SET/FILE.F93"));
            const QString bersaglio = c.supporto == Supporto::CartellaFile ? file + QStringLiteral("/NUOVO") : file;
            const auto permessi = QFile::permissions(set);
            if (c.supporto == Supporto::SolaLettura)
                QFile::setPermissions(set, QFile::ReadOwner | QFile::ExeOwner);
            Esito e{};
            {
                std::optional<testsupport::LimiteFile> limite;
                if (c.supporto == Supporto::Limitato)
                    limite.emplace(rlim_t(Nuovi.size() / 2));
                e = s.scrivo(cartella.file(QStringLiteral("SORGENTE")), bersaglio, Nuovi);
            }
            QFile::setPermissions(set, permessi);
            EXPECT_EQ(e.scritto, c.scritto);
            const QByteArray scritti = s.atteso ? s.atteso(Vecchi, Nuovi) : Nuovi;
            EXPECT_EQ(cartella.read(QStringLiteral("SET/FILE.F93")), c.scritto ? scritti : Vecchi);
            if (!c.scritto) {
                EXPECT_TRUE(e.motivo.contains(QString::fromLatin1(c.motivo))) << e.motivo.toStdString();
            }
            // No temporary stays beside the file.
            EXPECT_EQ(QDir(set).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("FILE.F93")});
        }
    }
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
