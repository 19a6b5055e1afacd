// Texts with values read from a language file that lacks their key: each library's text names
// the missing key and the values it would have shown, and filling it raises no Qt warning.
#include "catalog/Catalogo.h"
#include "charts/FileAcquisizione.h"
#include "charts/Registrazione.h"
#include "diagnostics/AvvisoDatabase.h"
#include "diagnostics/Stato.h"
#include "ecu/SalvataggioMappa.h"
#include "ecu/images/ControlloDownload.h"
#include "files/FileTaratura.h"
#include "kline/ListeSeguite.h"
#include "programming/RifiutoVersioni.h"
#include "programming/AvvioProgrammazione.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "support/LinguaSenzaChiave.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A row of the table. testo is a function rather than a ready string because the loop runs it
// twice, once with the key in the language file and once without it, and the text has to be built
// under the language in force at that moment.
struct TestoDiLibreria
{
    const char *libreria;
    QString sezione, chiave;
    std::function<QString()> testo;
    QStringList valori;
    // What the text adds after the keyed sentence, from another key that stays present.
    std::function<QString()> coda = [] { return QString(); };
};

// At namespace scope because a Qt message handler is a plain function pointer and can capture
// nothing. Both are reset before each capture, so a count belongs to one text only.
int avvisiTesti = 0;
QStringList messaggiTesti;

// Warnings and critical messages are counted and kept for the failure output; other levels are
// dropped while this handler is installed. QString::arg reports a value without a marker as a
// warning, which is how a wrongly filled text shows up here.
void ContoAvvisiTesti(QtMsgType tipo, const QMessageLogContext &, const QString &messaggio)
{
    if (tipo == QtWarningMsg || tipo == QtCriticalMsg) {
        ++avvisiTesti;
        messaggiTesti << messaggio;
    }
}

class TestiConValori : public ::testing::Test
{
protected:
    // The program folder becomes a temporary one holding a copy of the English language file. The
    // two diagnostics values have to be set too, because TestoDatabaseNonLetto takes no path or
    // reason as arguments in its row below.
    void SetUp() override
    {
        shell::stato().reset();
        shell::stato().PercorsoApp = programma.path();
        shell::stato().Lingua = QStringLiteral("INGLESE");
        QFile inglese(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"));
        ASSERT_TRUE(inglese.open(QIODevice::ReadOnly));
        programma.write(QStringLiteral("INGLESE.L93"), inglese.readAll());
        diagnostics::stato().FileDatabaseNonLetto = QStringLiteral("C:\\VARODEX\\DIAGNOSI.DB");
        diagnostics::stato().MotivoDatabaseNonLetto = QStringLiteral("damaged");
    }

    // These states are global and outlive the fixture, so values left here would be seen by the
    // next test in the same process.
    void TearDown() override
    {
        diagnostics::stato().FileDatabaseNonLetto.clear();
        diagnostics::stato().MotivoDatabaseNonLetto.clear();
        shell::stato().reset();
    }

    testsupport::TempFolder programma;
};

TEST_F(TestiConValori, AMissingKeyNamesItselfAndItsValuesWithNoWarning)
{
    const QString mappa = QStringLiteral("C:\\ECU\\MAPPA.MAP");
    const QString mostrata = shell::PercorsoMostrato(shell::PercorsoNativo(mappa));
    // Serves two rows: its own text is tested in the "ecu images" row, and the same text is a
    // value inside the sentence of the "ecu" row.
    ecu::images::EsitoControllo record;
    record.motivo = ecu::images::MotivoScarto::NumeroRecordMappa;
    record.conteggio = 12;
    files::DannoSet danno;
    danno.tipo = files::DannoSet::Tipo::Illeggibile;
    danno.file = mappa;
    danno.motivo = QStringLiteral("access denied");
    charts::ConfrontoColonne colonne;
    colonne.esito = charts::ConfrontoColonne::Esito::Diverse;
    colonne.colonneFile = 5;
    colonne.colonneQui = 7;
    // A lambda, so that the check is made again at each use and its text follows the language
    // chosen at that time.
    const auto versioni = [] {
        return programming::ControlloVersioni(programming::MaterialeVersioni::Mappe, QStringLiteral("V93AA025001"),
                                              QStringLiteral("V93BB030001"));
    };
    // The key is taken from the result instead of being written in the row; an empty one would
    // make that row look up no real key.
    const QString chiaveVersioni = versioni().chiave;
    ASSERT_FALSE(chiaveVersioni.isEmpty());

    // The valori are worked out here, once, under the full language, while testo and coda run
    // later in the loop. Only the "programming" row has a coda: its sentence is followed by a
    // space and a reason kept under a second key.
    const std::vector<TestoDiLibreria> casi = {
        {"catalog", QStringLiteral("SEGNALAZIONI"), QStringLiteral("MOTIVO_DATABASE.PASSWORD"),
         [] { return catalog::MotivoDatabase(catalog::EsitoApertura::PasswordRifiutata, QString(), QStringLiteral("PWD_DB")); },
         {QStringLiteral("PWD_DB")}},
        {"files", QStringLiteral("SEGNALAZIONI"), QStringLiteral("FILE_ILLEGGIBILE"), [&] { return files::TestoDanno(danno); },
         {shell::PercorsoMostrato(mappa), QStringLiteral("access denied")}},
        {"link", QStringLiteral("INTERRUZIONI"), QStringLiteral("SCRITTURE"),
         [] { return kline::TestoInterruzione("SCRITTURE", {QStringLiteral("MAP 1"), QStringLiteral("no answer")}); },
         {QStringLiteral("MAP 1"), QStringLiteral("no answer")}},
        {"ecu", QStringLiteral("SEGNALAZIONI"), QStringLiteral("MAPPA_NON_INTERA"), [&] { return ecu::TestoMappaNonIntera(mappa, record); },
         {mostrata, ecu::images::TestoMotivo(record)}},
        {"ecu images", QStringLiteral("SEGNALAZIONI"), QStringLiteral("MOTIVO_INVIO.17"),
         [&] { return ecu::images::TestoMotivo(record); }, {QStringLiteral("12")}},
        {"programming", QStringLiteral("SEGNALAZIONI"), chiaveVersioni, [&] { return versioni().testo; },
         {QStringLiteral("V93AA025001"), QStringLiteral("V93BB030001")},
         [&] { return u' ' + shell::TestoSegnalazioni(versioni().chiaveMotivo.toLatin1().constData()); }},
        {"charts", QStringLiteral("Grafici"), QStringLiteral("COLONNEDIVERSE"), [&] { return charts::TestoAltreColonne(colonne); },
         {QStringLiteral("5"), QStringLiteral("7")}},
        {"diagnostics", QStringLiteral("SEGNALAZIONI"), QStringLiteral("DIAGNOSTICA_NON_LETTA"),
         [] { return diagnostics::TestoDatabaseNonLetto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("DIAGNOSTICA_NON_LETTA")); },
         {shell::PercorsoMostrato(QStringLiteral("C:\\VARODEX\\DIAGNOSI.DB")), QStringLiteral("damaged")}},
        {"screens", QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_41"),
         [] { return programming::MessaggioAvvio(QStringLiteral("SEGNALAZIONE_41"), {QStringLiteral("LOADER.S19")}); },
         {QStringLiteral("LOADER.S19")}},
    };
    // Matches a place marker from %1 to %9 that no value has replaced.
    const QRegularExpression marcatore(QStringLiteral("%[1-9]"));
    for (const TestoDiLibreria &c : casi) {
        // With the key present: every value in its place, no marker left.
        shell::stato().Lingua = QStringLiteral("INGLESE");
        // The language is set back just above because the previous row left one lacking its key.
        // Without this check a key missing from the real file would show up as a wrong text rather
        // than as a missing key.
        ASSERT_TRUE(shell::EsisteTesto(c.sezione, c.chiave)) << c.libreria;
        avvisiTesti = 0;
        messaggiTesti.clear();
        // Installed around the one call under test and taken off straight after, so messages from
        // the lookups and checks are not counted and the earlier handler is back for whatever runs
        // next.
        QtMessageHandler prima = qInstallMessageHandler(ContoAvvisiTesti);
        const QString presente = c.testo();
        qInstallMessageHandler(prima);
        EXPECT_EQ(avvisiTesti, 0) << c.libreria << ": " << messaggiTesti.join(u'\n').toStdString();
        EXPECT_FALSE(presente.contains(marcatore)) << c.libreria << ": " << presente.toStdString();
        for (const QString &v : c.valori)
            EXPECT_TRUE(presente.contains(v)) << c.libreria << ": " << presente.toStdString() << " lacks " << v.toStdString();

        // With the key removed: the section, the key and the values, and no warning.
        supporto::ScelgoLinguaSenza(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), c.sezione, c.chiave);
        // Proves that the removal took effect; otherwise the comparison below would be made
        // against the normal text.
        ASSERT_FALSE(shell::EsisteTesto(c.sezione, c.chiave)) << c.libreria;
        avvisiTesti = 0;
        messaggiTesti.clear();
        prima = qInstallMessageHandler(ContoAvvisiTesti);
        const QString mancante = c.testo();
        qInstallMessageHandler(prima);
        EXPECT_EQ(avvisiTesti, 0) << c.libreria << ": " << messaggiTesti.join(u'\n').toStdString();
        // The whole string is compared, so a lost value or an added character fails. coda() runs
        // while the shortened language is still in force, just as the text did.
        EXPECT_EQ(mancante, shell::TestoSostitutivo(c.sezione, c.chiave, c.valori) + c.coda()) << c.libreria;
    }
}

} // namespace
