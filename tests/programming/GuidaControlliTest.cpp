// What the user guide says of the checks before a programming run, played against the texts the
// tool shows: each message it quotes is how the tool's own text ends for the example it gives.
#include "ecu/images/ControlloDownload.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QRegularExpression>

#include <utility>

#include <gtest/gtest.h>

using namespace programming;

namespace {

// The quotes of the guide's section on programming that stand for a text the tool builds
// ("... " and the text's end).
QStringList CitazioniDellaGuida()
{
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/user-guide.md"));
    if (!guida.open(QIODevice::ReadOnly))
        return {};
    const QString testo = QString::fromUtf8(guida.readAll());
    const qsizetype inizio = testo.indexOf(QLatin1String("## Programming, the loader and the software update"));
    const qsizetype fine = testo.indexOf(QLatin1String("\n## "), inizio + 1);
    const QString sezione = testo.mid(inizio, fine - inizio).simplified();
    QStringList citazioni;
    static const QRegularExpression citazione(QStringLiteral("\"\\.\\.\\. ([^\"]+)\""));
    for (auto m = citazione.globalMatch(sezione); m.hasNext();)
        citazioni << m.next().captured(1);
    return citazioni;
}

// The quote holding the words, "" when the guide has none.
QString Citazione(const QStringList &citazioni, const char *parole)
{
    for (const QString &c : citazioni)
        if (c.contains(QLatin1String(parole)))
            return c;
    return QString();
}

class GuidaControlli : public testing::Test
{
protected:
    void SetUp() override
    {
        QFile testi(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"));
        ASSERT_TRUE(testi.open(QIODevice::ReadOnly));
        cartella.write(QStringLiteral("INGLESE.L93"), testi.readAll());
        shell::stato().PercorsoApp = cartella.path();
        shell::stato().Lingua = QStringLiteral("INGLESE");
    }
    void TearDown() override
    {
        shell::stato().PercorsoApp.clear();
        shell::stato().Lingua.clear();
    }
    testsupport::TempFolder cartella;
};

TEST_F(GuidaControlli, TheQuotedRefusalQuestionAndBackupTextsAreTheToolsOwn)
{
    const QStringList citazioni = CitazioniDellaGuida();
    const QString file = cartella.file(QStringLiteral("SET.F93"));

    // The image without its last data record.
    const QString rifiuto = Citazione(citazioni, "cannot be sent to the ECU");
    ASSERT_FALSE(rifiuto.isEmpty());
    ecu::images::EsitoControllo corta{0, ecu::images::MotivoScarto::ImmagineCorta};
    corta.ultimoByte = 0xE1847;
    corta.fineArea = 0xE1865;
    EXPECT_TRUE(ecu::images::TestoScarto(file, corta).endsWith(u' ' + rifiuto)) << ecu::images::TestoScarto(file, corta).toStdString();

    // The records the check refuses besides a gap, an overlap and a short image: an S3 record,
    // and a record after the end record.
    for (const auto &[parole, motivo] : {std::pair{"is an S3 record", ecu::images::MotivoScarto::RecordS3},
                                         std::pair{"follows the end record", ecu::images::MotivoScarto::DopoFine}}) {
        const QString citata = Citazione(citazioni, parole);
        ASSERT_FALSE(citata.isEmpty()) << parole;
        const QString testo = ecu::images::TestoMotivo({12, motivo});
        EXPECT_TRUE(testo.endsWith(u' ' + citata)) << testo.toStdString();
    }

    // The software that ends before the flash.
    const QString domanda = Citazione(citazioni, "may be cut short");
    ASSERT_FALSE(domanda.isEmpty());
    ecu::images::EsitoControllo software;
    software.corto = true;
    software.ultimoByte = 0xEE17F;
    software.fineArea = 0xFBFF0;
    EXPECT_TRUE(DomandaSoftwareCorto(file, software).endsWith(u' ' + domanda)) << DomandaSoftwareCorto(file, software).toStdString();

    // The damaged backup of the software update.
    const QString backup = Citazione(citazioni, "for your dealer");
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_TRUE(shell::LeggoTesto(QStringLiteral("ProgUPG"), QStringLiteral("SEGNALAZIONE1.28")).endsWith(u' ' + backup));
}

} // namespace
