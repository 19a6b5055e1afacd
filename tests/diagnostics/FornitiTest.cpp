// The files delivered beside the program: the four diagnostics databases written at build
// time and the two diagnostic-text files.
#include "AmbienteDiagnostica.h"
#include "Supporto.h"

#include "catalog/Catalogo.h"
#include "catalog/Database.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/DatabaseDiagnostica.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "platform/ProfileFile.h"
#include "support/ChiaviProfilo.h"
#include "shell/Stato.h"

#include <QFile>
#include <QSet>

using namespace diagnostics;

namespace {

// CARTELLA_DATI has to be a string literal set at build time, because the preprocessor joins it to
// the slash before QStringLiteral sees it.
QString FileDati(const char *nome)
{
    return QStringLiteral(CARTELLA_DATI "/") + QLatin1String(nome);
}

// Pairs the edition name passed to edizione() with the delivered database that edition is tested
// against.
const struct
{
    const char *edizione;
    const char *file;
} Modelli[] = {
    {"93", "DIAGNOSTICA_93.MDB"},
    {"V93M", "DIAGNOSTICA_93M.MDB"},
    {"TKR", "DIAGNOSTICATKR.MDB"},
    {"TKRHVP KPW", "DIAGNOSTICATKRHVP.MDB"},
};

} // namespace

using Forniti = provadiagnostica::Ambiente;

TEST_F(Forniti, DatabasesAreWholeHoldTheSchemaListAndAreReadWithEveryRowComplete)
{
    for (const auto &m : Modelli) {
        SCOPED_TRACE(m.file);
        const QString fornito = QStringLiteral(CARTELLA_SENSORI_FORNITI "/") + QLatin1String(m.file);
        // Encrypted with the default password of the settings: unreadable without it.
        EXPECT_FALSE(catalog::FileSQLite(fornito));
        // A count query returns one row even on an empty database, so an empty result here means
        // that the query itself failed without the password.
        EXPECT_TRUE(testcatalog::Interrogo(fornito, QStringLiteral("SELECT count(*) FROM sqlite_master")).empty());
        const QString pw = catalog::PasswordPredefinita(QString::fromLatin1(ChiavePasswordDiagnostica));
        ASSERT_EQ(testcatalog::Interrogo(fornito, QStringLiteral("PRAGMA integrity_check"), pw).at(0).at(0).toString(),
                  QStringLiteral("ok"));
        // Filled in schema order and compared as a list further down, so a missing table, an extra
        // one or a different order all fail.
        QStringList tabelle;
        for (const catalog::Tabella &t : SchemaDiagnostica()) {
            tabelle << t.nome;
            QStringList colonne;
            for (const catalog::Campo &c : t.campi)
                colonne << c.nome;
            // List equality also checks the column order, not just the names.
            EXPECT_EQ(testcatalog::Colonne(fornito, t.nome, pw), colonne);
            for (const catalog::Indice &i : t.indici)
                EXPECT_EQ(testcatalog::ChiaviIndice(fornito, catalog::NomeIndiceSalvato(t.nome, i.nome), pw), i.campi);
        }
        EXPECT_EQ(testcatalog::Tabelle(fornito, pw), tabelle);

        // The edition is set before fileDatabase() is asked for the path of the copy.
        edizione(QString::fromLatin1(m.edizione));
        ASSERT_TRUE(QFile::copy(fornito, fileDatabase()));
        // Clears what the previous edition loaded, so the checks below see only values from this
        // database.
        diagnostics::stato().reset();
        // Must exist before the load starts, so that the messages it raises are recorded.
        provadiagnostica::MessaggiRegistrati messaggi;
        EXPECT_TRUE(InitCodiciDiagnostica());
        // Every code and every parameter has a complete row: each takes its row's values.
        for (const CodiceDiagnosi &c : diagnostics::stato().TabellaDiagnosi)
            EXPECT_GT(c.T_Sampling, 0) << c.Codice.toStdString();
        // One row with two columns: 48 codes and 34 additional parameters. The second number is
        // also the upper bound of the AGGIUNTIVI_ loop in the text-file test, so the two change
        // together.
        EXPECT_EQ(testcatalog::Interrogo(fornito, QStringLiteral("SELECT (SELECT count(*) FROM CODICI_DIAGNOSTICA), "
                                                                 "(SELECT count(*) FROM PARAMETRI_AGGIUNTIVI)"), pw)
                      .at(0),
                  (QVariantList{48, 34}));
        EXPECT_EQ(diagnostics::stato().VersioneMinDiagnosi, 22);
        EXPECT_TRUE(diagnostics::stato().TabellaDiagnosi[0].Previsto);
        // A successful load still gives exactly one message; the recorded texts are printed if the
        // count differs.
        EXPECT_EQ(messaggi.testi().size(), 1) << messaggi.testi().join(u'\n').toStdString();
        // QFile::copy does not overwrite, so a copy left at this path would make a later copy to
        // it fail.
        QFile::remove(fileDatabase());
    }
}

TEST_F(Forniti, DiagnosticTextFilesHoldTheSameKeysEveryCodeAndEveryParameter)
{
    const QSet<QString> inglese = testsupport::ChiaviProfilo(FileDati("INGLESE.D93"));
    const QSet<QString> italiano = testsupport::ChiaviProfilo(FileDati("ITALIANO.D93"));
    // subtract() changes the set it is called on, hence the temporary copy. Both directions are
    // needed, since one difference alone would miss keys that only the other language has.
    EXPECT_EQ(QSet<QString>(inglese).subtract(italiano), QSet<QString>()) << "missing in ITALIANO.D93";
    EXPECT_EQ(QSet<QString>(italiano).subtract(inglese), QSet<QString>()) << "missing in INGLESE.D93";
    for (const char *nome : {"INGLESE.D93", "ITALIANO.D93"}) {
        SCOPED_TRACE(nome);
        QFile file(FileDati(nome));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray testo = file.readAll();
        // Every line feed must follow a carriage return: "a\r\nb\n" would count 2 against 1. The
        // file is opened without the Text flag, which would strip the carriage returns.
        EXPECT_EQ(testo.count('\n'), testo.count("\r\n"));

        const platform::ProfileFile d93(FileDati(nome));
        for (const CodicePredefinito &c : CodiciPredefiniti) {
            const QString sezione = QString::fromLatin1(c.codice.data(), qsizetype(c.codice.size()));
            EXPECT_FALSE(d93.readString(sezione, QStringLiteral("NOME")).isEmpty()) << sezione.toStdString();
            EXPECT_FALSE(d93.readString(sezione, QStringLiteral("DESCRIZIONE0_1")).isEmpty()) << sezione.toStdString();
            EXPECT_FALSE(d93.readString(sezione, QStringLiteral("U_MISC")).isEmpty()) << sezione.toStdString();
            // Units are limited to 8 characters, the width to which the table pads them, as the
            // last test shows.
            EXPECT_LE(d93.readString(sezione, QStringLiteral("U_MISC")).size(), 8);
            // Only the length is checked here: unlike U_MISC and U_MIT, this unit may be empty.
            EXPECT_LE(d93.readString(sezione, QStringLiteral("U_MIS")).size(), 8);
            EXPECT_LE(d93.readString(sezione, QStringLiteral("U_MIT")).size(), 15);
            EXPECT_FALSE(d93.readString(sezione, QStringLiteral("U_MIT")).isEmpty()) << sezione.toStdString();
        }
        for (int n = 1; n <= 34; ++n) {
            const QString sezione = QStringLiteral("AGGIUNTIVI_%1").arg(n);
            const QString nomeParametro = d93.readString(sezione, QStringLiteral("NOME"));
            EXPECT_FALSE(nomeParametro.isEmpty()) << n;
            EXPECT_LE(nomeParametro.size(), 40) << n;
            // Looks for the key rather than its value, so a parameter without a unit passes as
            // long as its U_MIS entry is present.
            EXPECT_TRUE(d93.keys(sezione).contains(QStringLiteral("U_MIS"))) << n;
        }
    }
}

TEST_F(Forniti, DiagnosticTextsReachTheTableInTheChosenLanguage)
{
    // The text file and the language must both be in place before InitCodiciDiagnostica() fills
    // the table.
    ASSERT_TRUE(QFile::copy(FileDati("ITALIANO.D93"), programma.file(QStringLiteral("ITALIANO.D93"))));
    shell::stato().Lingua = QStringLiteral("ITALIANO");
    InitCodiciDiagnostica();
    const CodiceDiagnosi &c = diagnostics::stato().TabellaDiagnosi[std::size_t(IndiceCodice("P1115"))];
    // Units arrive padded with blanks to 8 characters: "°C" is 2 and takes 6 blanks.
    EXPECT_EQ(c.U_MIS, QStringLiteral("°C      "));
    EXPECT_EQ(c.U_MISC, QStringLiteral("mV      "));
    EXPECT_EQ(diagnostics::stato().ParametriAggiuntivi[32].U_MIS, QStringLiteral("ms      "));
}
