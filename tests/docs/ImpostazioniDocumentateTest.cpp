// What docs/settings.md says of the fuels each build offers, played on the edition the build's
// default and a build without KPW set up.
#include "ecu/FileLavoro.h"
#include "ecu/images/ImmagineS19.h"
#include "files/FileTaratura.h"
#include "kline/Parametri5Baud.h"
#include "kline/StatoLink.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace impostazionidocumentate {

// Ties the guide's wording to the program's behaviour: a test first requires a sentence of the
// guide to be there word for word, then runs the functions that sentence describes and expects the
// same outcome. Rewording the guide or changing a reader therefore breaks the test that holds the
// pair. The pages come from the source folder, while the files fed to the readers are written into
// temporary folders. The edition and the shell and link states are shared by the whole process, so
// a test that changes them puts them back or resets them at its end.
QString Leggo(const char *percorso)
{
    QFile file(QString::fromUtf8(percorso));
    // A file that cannot be opened gives an empty text, so the caller's search for a sentence
    // fails there instead of passing unnoticed.
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(ImpostazioniDocumentate, TheDefaultBuildIsTheKpwEditionOfModel93_ItOffersLiquid_ABuildWithoutKpwDoesNot)
{
    // simplified() turns line breaks and runs of spaces into single spaces, so a sentence is found
    // wherever the page wraps it.
    const QString guida = Leggo(CARTELLA_SORGENTI "/docs/settings.md").simplified();
    EXPECT_TRUE(guida.contains(QStringLiteral("The default build is that KPW edition of model 93 (`EDIZIONE` `KPW`), so it "
                                              "offers LPG, CNG and LIQUID; a build of model 93 without `KPW` (`EDIZIONE` "
                                              "`93`) offers LPG and CNG only.")));
    // The capture takes what stands between the quotes of the cache variable's default, so a
    // change of the default build in CMake fails here until the guide follows.
    const QRegularExpressionMatch predefinita =
        QRegularExpression(QStringLiteral("set\\(EDIZIONE \"([^\"]*)\" CACHE")).match(Leggo(CARTELLA_SORGENTI "/CMakeLists.txt"));
    ASSERT_TRUE(predefinita.hasMatch());
    EXPECT_EQ(predefinita.captured(1), QStringLiteral("KPW"));
    // A copy, taken before the loop replaces the shared edition, so that it can be put back
    // afterwards.
    const shell::Edizione prima = shell::edizione();
    // LIQUID needs both model 93 and KPW: 93 alone lacks it, and so does TKR even with KPW, while
    // V93M with KPW has it.
    for (const auto &[edizione, liquid] : {std::pair{"KPW", true}, std::pair{"93", false}, std::pair{"V93M KPW", true},
                                           std::pair{"TKR KPW", false}}) {
        shell::ImpostoEdizione(QString::fromLatin1(edizione));
        EXPECT_EQ(shell::edizione().modello(), QString::fromLatin1(edizione).startsWith(u'V') ? shell::Modello::V93M
                                               : QString::fromLatin1(edizione).startsWith(u'T') ? shell::Modello::TKR
                                                                                                : shell::Modello::M93)
            << edizione;
        EXPECT_EQ(shell::edizione().conLiquid(), liquid) << edizione;
    }
    // The loop uses only EXPECT checks, so a failed one still reaches this line and later tests
    // find the edition they started with.
    shell::edizione() = prima;
}

// What docs/settings.md says of the map file's enable word, played on the byte's masks, on the
// online file reader's bits and on the word the offline save writes.
TEST(ImpostazioniDocumentate, TheEnableWordIsReadByItsMasksOffline_ByItsBitsInThePredefinedMaps_SavedAsTheFlagsAlone)
{
    const QString guida = Leggo(CARTELLA_SORGENTI "/docs/settings.md").simplified();
    EXPECT_TRUE(guida.contains(QStringLiteral(
        "the enrichment table is on when (w AND 0xF5) = 0x05, the self-adaptivity when (w AND 0xFA) = 0x0A, "
        "so 0x15 and 0x1F read both off")));
    EXPECT_TRUE(guida.contains(QStringLiteral("whatever the other bits hold (0x15: the table alone; 0x1F: both)")));
    EXPECT_TRUE(guida.contains(QStringLiteral("The offline editor's save writes the flags shown alone: 15, 5, 10 or 0.")));
    namespace FM = ecu::FileMappe;
    // The masks keep the high bits too: 0x15 AND 0xF5 is 0x15, not 0x05, and 0x15 AND 0xFA is
    // 0x10, not 0x0A. For 0x1F they give 0x15 and 0x1A, so again neither flag is on.
    EXPECT_EQ(FM::LeggoAbilitazione(0x15), (FM::FlagAbilitazione{false, false}));
    EXPECT_EQ(FM::LeggoAbilitazione(0x1F), (FM::FlagAbilitazione{false, false}));
    // The same two words read the other way here, because the extra 0x10 is ignored: the 5 left of
    // 0x15 is the table alone, the 0xF left of 0x1F is both.
    EXPECT_EQ(FM::LeggoAbilitazioneFileOnline(0x15), (FM::FlagAbilitazione{true, false}));
    EXPECT_EQ(FM::LeggoAbilitazioneFileOnline(0x1F), (FM::FlagAbilitazione{true, true}));
    // The table counts 5 and the self-adaptivity 10, so the four pairs give 15, 5, 10 and 0.
    for (const FM::FlagAbilitazione flag : {FM::FlagAbilitazione{true, true}, {true, false}, {false, true}, {false, false}})
        EXPECT_EQ(FM::ParolaAbilitazione(flag), (flag.tabella ? 5 : 0) + (flag.autoadattativita ? 10 : 0));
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
    // The folder and the language name must be set before the texts are asked for: together they
    // lead to PROVA.L93 in the temporary folder.
    shell::stato().PercorsoApp = cartella.path();
    shell::stato().Lingua = QStringLiteral("PROVA");
    QFile lingua(cartella.filePath(QStringLiteral("PROVA.L93")));
    ASSERT_TRUE(lingua.open(QIODevice::WriteOnly));
    lingua.write("[SEGNALAZIONI]\r\nFILE_CORTO=\r\n[PAR_CANALI]\r\nIX.UM=\r\n");
    // Closing flushes the text to disk before the reader opens the file by its name.
    lingua.close();
    EXPECT_EQ(shell::TestoSegnalazioni("FILE_CORTO", {QStringLiteral("ORBMAPPA.TMP"), QStringLiteral("100")}),
              QStringLiteral("[SEGNALAZIONI] FILE_CORTO: ORBMAPPA.TMP, 100"));
    // This reader takes an empty key as a valid empty text, where the one above falls back to
    // naming section and key.
    EXPECT_EQ(shell::LeggoTestoAncheVuoto(QStringLiteral("PAR_CANALI"), QStringLiteral("IX.UM")), QString());
    QFile parametri(cartella.filePath(QStringLiteral("PARAM5B.INI")));
    ASSERT_TRUE(parametri.open(QIODevice::WriteOnly));
    parametri.write("[5_BAUD]\r\nCo?e_adresse=92\r\n");
    parametri.close();
    const kline::ParametriScartati scartati = kline::LeggoParametri5Baud();
    EXPECT_EQ(scartati.sconosciute, QStringList{QStringLiteral("Co?e_adresse")});
    // The damaged name must not pass for the real key: its 92 is dropped and the address keeps its
    // default.
    EXPECT_EQ(kline::stato().Parametri.Code_adresse, kline::ParametriPredefiniti().Code_adresse);
    kline::stato().reset();
    shell::stato().reset();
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
    // A record is six digits with CR and LF, 8 bytes; the offsets below count on that width.
    const QByteArray letto = QByteArray("000001\r\n").repeated(ecu::FileParametri::NumeroRecord);
    // Each call reads the file again, so one lambda serves every rewrite of it. An empty result
    // means the file is accepted.
    const auto lettura = [&file] { return files::ControlloParametri(file, files::OrigineParametri::LetturaEcu); };
    const auto membro = [&file] { return files::ControlloParametri(file, files::OrigineParametri::Immagine); };
    cartella.write(QStringLiteral("ORBMAPPA.TMP"), letto);
    EXPECT_FALSE(lettura());
    // One record too many is refused for a read of the ECU, whose count is fixed, but accepted for
    // a member made from an image, whose count may be larger.
    cartella.write(QStringLiteral("ORBMAPPA.TMP"), letto + "000001\r\n");
    ASSERT_TRUE(lettura());
    EXPECT_EQ(lettura()->presenti, ecu::FileParametri::NumeroRecord + 1);
    EXPECT_FALSE(membro());
    // Cutting 8 bytes removes exactly the last record, so the damage is one of length and not a
    // broken line.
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
        // Record 10 starts after nine records of 8 bytes, at offset 72. The replacement may be
        // shorter or longer, but it is still one line, so the count stays right and only the
        // line's form is at fault. Each case works on a fresh copy of the good text.
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), QByteArray(letto).replace(9 * 8, 8, c.riga));
        for (const files::OrigineParametri origine : {files::OrigineParametri::LetturaEcu, files::OrigineParametri::Immagine}) {
            const std::optional<files::DannoSet> danno = files::ControlloParametri(file, origine);
            ASSERT_TRUE(danno) << c.nome;
            EXPECT_EQ(danno->record, 10) << c.nome << " " << int(origine);
        }
        // The negation turns "no words returned" into "refused", to compare with the case's flag.
        EXPECT_EQ(!ecu::images::ParoleFileParametri(file), c.inSequenza) << c.nome;
    }
}

} // namespace impostazionidocumentate
