// What docs/settings.md says of the fuels each build offers, played on the edition the build's
// default and a build without KPW set up.
#include "ecu/FileLavoro.h"
#include "kline/Parametri5Baud.h"
#include "kline/StatoLink.h"
#include "shell/Testi.h"
#include "shell/Stato.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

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

// What docs/settings.md says of a language file's texts left without words and of the link
// parameters' keys the link does not know, played on the readers.
TEST(ImpostazioniDocumentate, ATextWithoutWordsNamesItsKey_AnUnknownLinkKeyIsNamed)
{
    const QString guida = Leggo(CARTELLA_SORGENTI "/docs/settings.md").simplified();
    EXPECT_TRUE(guida.contains(QStringLiteral(
        "A text that is missing, or whose key holds no text (an untranslated copy), shows its section and key with the "
        "values it would have shown")));
    EXPECT_TRUE(guida.contains(QStringLiteral(
        "A key of the section the link does not know (a name damaged or mistyped, such as `Co?e_adresse`) is named once")));
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    shell::stato().PercorsoApp = cartella.path();
    shell::stato().Lingua = QStringLiteral("PROVA");
    QFile lingua(cartella.filePath(QStringLiteral("PROVA.L93")));
    ASSERT_TRUE(lingua.open(QIODevice::WriteOnly));
    lingua.write("[SEGNALAZIONI]\r\nFILE_CORTO=\r\n[PAR_CANALI]\r\nIX.UM=\r\n");
    lingua.close();
    EXPECT_EQ(shell::TestoSegnalazioni("FILE_CORTO", {QStringLiteral("ORBMAPPA.TMP"), QStringLiteral("100")}),
              QStringLiteral("[SEGNALAZIONI] FILE_CORTO: ORBMAPPA.TMP, 100"));
    EXPECT_EQ(shell::LeggoTestoAncheVuoto(QStringLiteral("PAR_CANALI"), QStringLiteral("IX.UM")), QString());
    QFile parametri(cartella.filePath(QStringLiteral("PARAM5B.INI")));
    ASSERT_TRUE(parametri.open(QIODevice::WriteOnly));
    parametri.write("[5_BAUD]\r\nCo?e_adresse=92\r\n");
    parametri.close();
    const kline::ParametriScartati scartati = kline::LeggoParametri5Baud();
    EXPECT_EQ(scartati.sconosciute, QStringList{QStringLiteral("Co?e_adresse")});
    EXPECT_EQ(kline::stato().Parametri.Code_adresse, kline::ParametriPredefiniti().Code_adresse);
    kline::stato().reset();
    shell::stato().reset();
}

} // namespace impostazionidocumentate
