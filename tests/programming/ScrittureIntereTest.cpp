// The tool's whole-file writers over one helper: a medium that refuses, a write the medium cuts
// short and a write that goes through, each met the same way by every writer.
#include "ecu/images/RecordS19.h"
#include "files/FileTaratura.h"
#include "platform/WholeFile.h"

#include "support/LimiteFile.h"
#include "support/TempFolder.h"

#include <QDir>

#include <gtest/gtest.h>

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
    // sorgente: a file beside holding the same bytes, for a writer that copies.
    std::function<Esito(const QString &sorgente, const QString &file, const QByteArray &nuovi)> scrivo;
};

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
            if (c.supporto == Supporto::SolaLettura && ::geteuid() == 0)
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
            EXPECT_EQ(cartella.read(QStringLiteral("SET/FILE.F93")), c.scritto ? Nuovi : Vecchi);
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
