// A record file a reader cannot read gives its cause as a value: what is wrong, the file and
// the line; the words are made from it, once, where they are shown.
#include "ecu/FileLavoro.h"
#include "shell/File.h"
#include "shell/Testi.h"
#include "support/FileIlleggibile.h"
#include "support/PercorsoMostrato.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace causalettura {

using Tipo = shell::CausaFile::Tipo;
using C = shell::CausaFile;

// A parameter file of n records "000001".
QByteArray Record(int n)
{
    // Each record takes 8 bytes, six digits plus CR LF, so line k starts at byte 8 * (k - 1).
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += "000001\r\n";
    return b;
}

// One row of the table: how to lay the file, how to read it, and the fields expected in the
// resulting cause. A riga or presenti of 0 is expected where the fault has no such number.
struct CasoCausa
{
    const char *nome;
    std::function<bool(const QString &)> preparo;   // false: this machine cannot lay it
    std::function<void(ecu::FileRecord &)> lettura;
    shell::CausaFile::Tipo tipo;
    int riga;
    int presenti;
    QString testo;
};

// Each case lays its file, reads it through LeggoInFile, which must return false, and then
// compares the recorded cause field by field.
TEST(CausaLettura, EveryReadFaultGivesItsKindTheFileAndTheLine)
{
    const testsupport::TempFolder cartella;
    // The inner lambda copies the bytes but holds the folder by reference, so it may run only
    // while cartella lives. The folder's write gets the bare file name, hence the QFileInfo step.
    const auto scrivo = [&cartella](const QByteArray &b) {
        return [&cartella, b](const QString &file) {
            cartella.write(QFileInfo(file).fileName(), b);
            return true;
        };
    };
    // The value read is discarded, since only the failure matters here.
    const auto valore = [](int n) { return [n](ecu::FileRecord &f) { (void)f.Valore(n); }; };
    const CasoCausa casi[] = {
        {"missing", [](const QString &) { return true; }, valore(1), Tipo::Mancante, 0, 0, {}},
        {"ends before the line read", scrivo(Record(100)), valore(163), Tipo::FinePrima, 163, 100, {}},
        {"a line holding no word", scrivo(Record(10).replace(8 * 4, 6, "xx12ab")),
         [](ecu::FileRecord &f) { (void)f.ParolaRichiesta(5); }, Tipo::NonParola, 5, 0, QStringLiteral("xx12ab")},
        {"cannot be opened", testsupport::CreoFileIlleggibile, valore(1), Tipo::Illeggibile, 0, 0, {}},
    };
    for (const CasoCausa &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString file = cartella.file(QStringLiteral("SET.M93"));
        // All cases share one path, and the missing case needs it to be empty.
        QFile::remove(file);
        if (!c.preparo(file)) {
            // Marks the test as failed but lets the remaining cases run.
            ADD_FAILURE() << "no way to lay the case on this machine";
            continue;
        }
        // Recording a plain text also drops any cause left by the previous case, so the checks
        // below can pass only if this read records its own.
        shell::RegistroErroreFile(QStringLiteral("an old reason"));
        EXPECT_FALSE(ecu::LeggoInFile(file, c.lettura));
        const std::optional<shell::CausaFile> causa = shell::UltimaCausaFile();
        // Stops the whole test when there is no cause, because the optional is dereferenced from
        // here on.
        ASSERT_TRUE(causa);
        EXPECT_EQ(causa->tipo, c.tipo);
        EXPECT_EQ(causa->percorso, shell::PercorsoNativo(file));
        EXPECT_EQ(causa->riga, c.riga);
        EXPECT_EQ(causa->presenti, c.presenti);
        EXPECT_EQ(causa->testo, c.testo);
        // The system's wording differs between platforms, so it is only required to be present.
        if (c.tipo == Tipo::Illeggibile) {
            EXPECT_FALSE(causa->sistema.isEmpty());
        }
        // The words of the last file error are the cause's.
        EXPECT_EQ(shell::UltimoErroreFile(), shell::TestoCausaFile(*causa));
        QFile::remove(file);
    }
}

// Pairs a cause built by hand with the message key and the arguments its text must be made from.
struct CasoParole
{
    const char *nome;
    shell::CausaFile causa;
    const char *chiave;
    QStringList valori;     // after the file's name
};

// Works on cause values alone; the path is never created on disk.
TEST(CausaLettura, EveryKindIsWordedByItsKeyNamingTheFile)
{
    const QString file = QStringLiteral("/archivio/SET.M93");
    const QString mostrato = testsupport::PercorsoMostrato(file);
    const CasoParole casi[] = {
        {"missing", C::FileMancante(file), "FILE_MANCANTE", {}},
        {"unreadable with the reason", C::FileIlleggibile(file, QStringLiteral("Permission denied")),
         "FILE_ILLEGGIBILE", {QStringLiteral("Permission denied")}},
        {"unreadable alone", C::FileIlleggibile(file), "FILE_ILLEGGIBILE_SOLO", {}},
        {"ends before a line", C::FileFinitoPrima(file, 163, 100), "FILE_FINISCE_PRIMA",
         {QStringLiteral("163"), QStringLiteral("100")}},
        {"no word", C::RigaNonParola(file, 5, QStringLiteral("xx12ab")), "RIGA_NON_PAROLA",
         {QStringLiteral("5"), QStringLiteral("xx12ab")}},
        {"not written with the reason", C::FileNonScritto(file, QStringLiteral("No space left on device")),
         "FILE_NON_SCRITTO", {QStringLiteral("No space left on device")}},
        {"not written alone", C::FileNonScritto(file), "FILE_NON_SCRITTO_SOLO", {}},
        {"value of a line", C::ValoreFuoriCampo(file, 7, 300, 0, 255),
         "VALORE_FUORI_RECORD", {QStringLiteral("7"), QStringLiteral("300"), QStringLiteral("0"), QStringLiteral("255")}},
        {"value of no line", C::ValoreFuoriCampo(file, 0, 1.5, 0, 255), "VALORE_FUORI_CAMPO_SOLO", {}},
        {"too short", C::FileLunghezza(file, 400, 848), "FILE_CORTO", {QStringLiteral("400"), QStringLiteral("848")}},
        {"too long", C::FileLunghezza(file, 900, 848), "FILE_LUNGO", {QStringLiteral("900"), QStringLiteral("848")}},
        {"map not whole", C::MappaNonIntera(file, QStringLiteral("its checksum does not match")), "MAPPA_NON_INTERA",
         {QStringLiteral("its checksum does not match")}},
    };
    for (const CasoParole &c : casi) {
        SCOPED_TRACE(c.nome);
        // The expected text comes from the same message table, so this checks the key and the
        // order of arguments, not the literal words. For the early end the list is the shown path,
        // 163, 100.
        EXPECT_EQ(shell::TestoCausaFile(c.causa), shell::TestoSegnalazioni(c.chiave, QStringList{mostrato} + c.valori));
    }
}

// A cause and a plain text replace each other as the last error, so a stale cause can't be read
// beside a newer text.
TEST(CausaLettura, ATextRecordedOrTheErrorClearedDropsTheCause)
{
    shell::RegistroErroreFile(shell::CausaFile::FileMancante(QStringLiteral("/a/B.M93")));
    ASSERT_TRUE(shell::UltimaCausaFile());
    shell::RegistroErroreFile(QStringLiteral("Permission denied"));
    EXPECT_FALSE(shell::UltimaCausaFile());
    EXPECT_EQ(shell::UltimoErroreFile(), QStringLiteral("Permission denied"));
    // Recorded again because the text above already dropped the first cause, and the clearing
    // would otherwise have none to remove.
    shell::RegistroErroreFile(shell::CausaFile::FileMancante(QStringLiteral("/a/B.M93")));
    shell::AzzeroErroreFile();
    EXPECT_FALSE(shell::UltimaCausaFile());
    EXPECT_TRUE(shell::UltimoErroreFile().isEmpty());
}

} // namespace causalettura
