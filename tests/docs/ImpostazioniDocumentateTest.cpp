// What docs/settings.md says of the fuels each build offers, played on the edition the build's
// default and a build without KPW set up.
#include "ecu/FileLavoro.h"
#include "ecu/images/ImmagineS19.h"
#include "files/FileTaratura.h"
#include "shell/Stato.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace impostazionidocumentate {

QString Leggo(const char *percorso)
{
    QFile file(QString::fromUtf8(percorso));
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(ImpostazioniDocumentate, TheDefaultBuildIsTheKpwEditionOfModel93_ItOffersLiquid_ABuildWithoutKpwDoesNot)
{
    const QString guida = Leggo(CARTELLA_SORGENTI "/docs/settings.md").simplified();
    EXPECT_TRUE(guida.contains(QStringLiteral("The default build is that KPW edition of model 93 (`EDIZIONE` `KPW`), so it "
                                              "offers LPG, CNG and LIQUID; a build of model 93 without `KPW` (`EDIZIONE` "
                                              "`93`) offers LPG and CNG only.")));
    const QRegularExpressionMatch predefinita =
        QRegularExpression(QStringLiteral("set\\(EDIZIONE \"([^\"]*)\" CACHE")).match(Leggo(CARTELLA_SORGENTI "/CMakeLists.txt"));
    ASSERT_TRUE(predefinita.hasMatch());
    EXPECT_EQ(predefinita.captured(1), QStringLiteral("KPW"));
    const shell::Edizione prima = shell::edizione();
    for (const auto &[edizione, liquid] : {std::pair{"KPW", true}, std::pair{"93", false}, std::pair{"V93M KPW", true},
                                           std::pair{"TKR KPW", false}}) {
        shell::ImpostoEdizione(QString::fromLatin1(edizione));
        EXPECT_EQ(shell::edizione().modello(), QString::fromLatin1(edizione).startsWith(u'V') ? shell::Modello::V93M
                                               : QString::fromLatin1(edizione).startsWith(u'T') ? shell::Modello::TKR
                                                                                                : shell::Modello::M93)
            << edizione;
        EXPECT_EQ(shell::edizione().conLiquid(), liquid) << edizione;
    }
    shell::edizione() = prima;
}

// What docs/settings.md says of the map file's enable word, played on the one reading both
// editors and the online screens use and on the offline save.
TEST(ImpostazioniDocumentate, TheEnableWordIsReadAsTheEcuRunsIt_TheOfflineSaveKeepsItOnlyWhileBothReadingsAgree)
{
    const QString guida = Leggo(CARTELLA_SORGENTI "/docs/settings.md").simplified();
    EXPECT_TRUE(guida.contains(QStringLiteral(
        "bits 0 and 2 switch the enrichment table on, bits 1 and 3 the self-adaptivity, whatever the other bits hold "
        "(0x15: the table alone; 0x1F: both)")));
    EXPECT_TRUE(guida.contains(QStringLiteral("otherwise it writes the flags shown alone (0x1F is saved as 15)")));
    namespace FM = ecu::FileMappe;
    EXPECT_EQ(FM::LeggoAbilitazione(0x15), (FM::FlagAbilitazione{true, false}));
    EXPECT_EQ(FM::LeggoAbilitazione(0x1F), (FM::FlagAbilitazione{true, true}));
    EXPECT_EQ(FM::ParolaSalvataOffline(0x1F, {true, true}), 15);
    EXPECT_EQ(FM::ParolaSalvataOffline(0x0F, {true, true}), 0x0F);
}

// What docs/settings.md says of the parameter file, played on the save screen's check of
// ORBMAPPA.TMP, the check of a member made from an image and the words of a read-back.
TEST(ImpostazioniDocumentate, TheParameterFileReadFromTheEcuHolds3123Records_ADamagedLineIsRefusedAtItsLine)
{
    const QString guida = Leggo(CARTELLA_SORGENTI "/docs/settings.md").simplified();
    EXPECT_TRUE(guida.contains(QStringLiteral(
        "A read of the ECU writes 3123 records, always: `ORBMAPPA.TMP` of one more or fewer (a line written twice, a "
        "line lost) is refused with its count, and nothing is filed. A member made from an image holds one record a "
        "word of that image, 3123 to 8184.")));
    EXPECT_TRUE(guida.contains(QStringLiteral(
        "a line that holds no number, or a blank line, is refused at its line by all of them; where the records are "
        "read by number (the save screen filing `ORBMAPPA.TMP`, the check of a member) a note, a line without its CR "
        "or a CR doubled is refused at its line too, while a reader that reads the lines in turn (the words of a "
        "read-back) passes notes over and takes LF ends.")));

    testsupport::TempFolder cartella;
    const QString file = cartella.file(QStringLiteral("ORBMAPPA.TMP"));
    const QByteArray letto = QByteArray("000001\r\n").repeated(ecu::FileParametri::NumeroRecord);
    const auto lettura = [&file] { return files::ControlloParametri(file, files::OrigineParametri::LetturaEcu); };
    const auto membro = [&file] { return files::ControlloParametri(file, files::OrigineParametri::Immagine); };
    cartella.write(QStringLiteral("ORBMAPPA.TMP"), letto);
    EXPECT_FALSE(lettura());
    cartella.write(QStringLiteral("ORBMAPPA.TMP"), letto + "000001\r\n");
    ASSERT_TRUE(lettura());
    EXPECT_EQ(lettura()->presenti, ecu::FileParametri::NumeroRecord + 1);
    EXPECT_FALSE(membro());
    cartella.write(QStringLiteral("ORBMAPPA.TMP"), letto.left(letto.size() - 8));
    ASSERT_TRUE(lettura());
    EXPECT_EQ(lettura()->tipo, files::DannoSet::Tipo::Lunghezza);

    struct Caso
    {
        const char *nome;
        QByteArray riga;         // written in place of line 10, refused there by the checks that read by number
        bool inSequenza;         // refused by the words of a read-back
    };
    const Caso casi[] = {
        {"no number", "00X001\r\n", true},
        {"blank", "\r\n", true},
        {"a note", "* by hand\r\n", false},
        {"LF alone", "000001\n", false},
        {"a CR doubled", "000001\r\r\n", false},
    };
    for (const Caso &c : casi) {
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), QByteArray(letto).replace(9 * 8, 8, c.riga));
        for (const files::OrigineParametri origine : {files::OrigineParametri::LetturaEcu, files::OrigineParametri::Immagine}) {
            const std::optional<files::DannoSet> danno = files::ControlloParametri(file, origine);
            ASSERT_TRUE(danno) << c.nome;
            EXPECT_EQ(danno->record, 10) << c.nome << " " << int(origine);
        }
        EXPECT_EQ(!ecu::images::ParoleFileParametri(file), c.inSequenza) << c.nome;
    }
}

} // namespace impostazionidocumentate
