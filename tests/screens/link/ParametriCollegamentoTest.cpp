// The link-parameters screen.
#include "kline/Ambiente.h"

#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "platform/ProfileFile.h"
#include "screens/link/ParametriCollegamento.h"
#include "support/CartellaSolaLettura.h"
#include "support/PercorsoMostrato.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace kline;

TEST(ParametriCollegamento, ShowsTheParametersInUseAndSavesTheEditedOnes)
{
    // Comes before the screen, which takes its values at construction. One parameter is given
    // here; the address and the baud rate expected below are not, so they show what is in use
    // without a setting.
    provalink::Ambiente a;
    a.parametri({"Distanza_TP=1000"});
    screens::ParametriCollegamento finestra;
    EXPECT_EQ(finestra.Campo("Distanza_TP")->text(), QStringLiteral("1000"));
    EXPECT_EQ(finestra.Campo("Code_adresse")->text(), QStringLiteral("91"));
    EXPECT_EQ(finestra.Baud->currentText(), QStringLiteral("38400"));
    EXPECT_EQ(finestra.Porta->text(), QStringLiteral("/dev/ttyUSB0"));

    finestra.Campo("Distanza_TP")->setText("800");
    finestra.Baud->setCurrentIndex(finestra.Baud->findText("19200"));
    finestra.Porta->setText("/dev/ttyS3");
    // Goes through the button, so the dialog's result is checked along with the files.
    QTest::mouseClick(finestra.Salva, Qt::LeftButton);

    EXPECT_EQ(finestra.result(), QDialog::Accepted);
    // Read back from disk: the baud parameters go to PARAM5B.INI, while the port goes to the
    // SERIALE section of VARODEX93.INI.
    const platform::ProfileFile file(a.cartella.file("PARAM5B.INI"));
    EXPECT_EQ(file.readString("5_BAUD", "Distanza_TP"), QStringLiteral("800"));
    EXPECT_EQ(file.readString("5_BAUD", "BAUDRATE"), QStringLiteral("19200"));
    EXPECT_EQ(platform::ProfileFile(a.cartella.file("VARODEX93.INI")).readString("SERIALE", "PORTA"),
              QStringLiteral("/dev/ttyS3"));
    // Saving also updates the parameters in use, with no new read of the file.
    EXPECT_EQ(stato().Parametri.Distanza_TP, 800);
}

namespace {

// The refusal names the field and the range it takes, with the value typed when it is a
// number (an address in hexadecimal, as the field shows it).
struct CasoErrato { const char *campo; const char *testo; const char *messaggio; };

// The numbers stand just past the limits where that is possible: 99 under 100, 5001 over 5000, FF
// over FE. Text that is no number gets the message without a value, and " 3 " is reported trimmed,
// as 3. PORTA is not a numeric field and selects the port box.
const CasoErrato CasiErrati[] = {
    {"Distanza_TP", "99", "Keep-alive interval (ms): 99 out, 100 to 5000"},
    {"Distanza_TP", "5001", "Keep-alive interval (ms): 5001 out, 100 to 5000"},
    {"Code_adresse", "ZZ", "ECU address (hex): a number, 01 to FE"},
    {"Code_adresse", "FF", "ECU address (hex): FF out, 01 to FE"},
    {"W1", "", "W1 (ms): a number, 0 to 1000"},
    {"TipoInit", " 3 ", "Initialisation: 3 out, 0 to 1"},
    {"PORTA", "  ", "Serial port: no name"},
};

} // namespace

TEST(ParametriCollegamento, BadValueIsSelectedWithAMessageNamingItsFieldAndRange_NothingIsSaved)
{
    for (const auto &c : CasiErrati) {
        SCOPED_TRACE(c.messaggio);
        // A new environment for each case, so no file or parameter carries over from the previous
        // one.
        provalink::Ambiente a;
        // The test supplies its own labels and templates, so the expected messages do not depend
        // on a shipped translation. For 99, %1 is the label, %2 the typed value, %3 and %4 the
        // limits, giving "Keep-alive interval (ms): 99 out, 100 to 5000".
        a.cartella.write("INGLESE.L93", "[ParametriCollegamento]\r\nLAB.PORTA=Serial port\r\n"
                                        "LAB.Distanza_TP=Keep-alive interval (ms)\r\nLAB.Code_adresse=ECU address (hex)\r\n"
                                        "LAB.W1=W1 (ms)\r\nLAB.TipoInit=Initialisation\r\nSEGNALAZIONE.2=%1: no name\r\n"
                                        "[SEGNALAZIONI]\r\nFUORILIMITI_CAMPO=%1: %2 out, %3 to %4\r\n"
                                        "FUORILIMITI_VUOTO=%1: a number, %2 to %3\r\n");
        kline::LeggoParametri5Baud();
        const QByteArray prima = a.cartella.read("PARAM5B.INI");
        screens::ParametriCollegamento finestra;
        finestra.show();
        QLineEdit *campo = std::string(c.campo) == "PORTA" ? finestra.Porta : finestra.Campo(c.campo);
        ASSERT_TRUE(campo);
        // A valid edit beside the wrong one: the save is all or nothing, so this 300 must reach
        // neither the file nor the parameters in use, which keep 2500.
        finestra.Campo("Tempo_TP")->setText("300");
        campo->setText(QString::fromLatin1(c.testo));
        EXPECT_FALSE(finestra.SalvoDati());
        EXPECT_EQ(finestra.Segnalazione->text(), QString::fromLatin1(c.messaggio));
        EXPECT_TRUE(campo->styleSheet().contains("red"));
        // The whole text is selected, surrounding spaces included, so the next key typed replaces
        // it.
        EXPECT_EQ(campo->selectedText(), campo->text());
        EXPECT_EQ(a.cartella.read("PARAM5B.INI"), prima);
        EXPECT_EQ(stato().Parametri.Tempo_TP, 2500);
    }
}

// A save the disk refuses names the file and the reason; the file and the parameters in use
// stay as they were.
TEST(ParametriCollegamento, ASaveTheDiskRefuses_NamesTheFileAndTheReason)
{
    provalink::Ambiente a;
    a.cartella.write("INGLESE.L93", "[ParametriCollegamento]\r\nSEGNALAZIONE.1=not saved: %1\r\n"
                                    "[SEGNALAZIONI]\r\nFILE_NON_SCRITTO=%1 cannot be written (%2).\r\n");
    kline::LeggoParametri5Baud();
    const QByteArray prima = a.cartella.read("PARAM5B.INI");
    // The copy's place is taken by a folder that cannot be removed.
    a.cartella.write("PARAM5B.INI.new/x", "x");
    screens::ParametriCollegamento finestra;
    finestra.Campo("Tempo_TP")->setText("300");
    EXPECT_FALSE(finestra.SalvoDati());
    // The start and the end of the message are checked, but not the reason between the brackets,
    // whose wording belongs to the system.
    const QString atteso = QStringLiteral("not saved: ") + testsupport::PercorsoMostrato(a.cartella.file("PARAM5B.INI"))
                           + QStringLiteral(" cannot be written (");
    EXPECT_TRUE(finestra.Segnalazione->text().startsWith(atteso)) << finestra.Segnalazione->text().toStdString();
    EXPECT_TRUE(finestra.Segnalazione->text().endsWith(QStringLiteral(").")));
    EXPECT_EQ(a.cartella.read("PARAM5B.INI"), prima);
    EXPECT_EQ(stato().Parametri.Tempo_TP, 2500);
}

// The program folder takes no new file, both files there: the screen names the file with the
// system's own reason for the write refused, never one an earlier call left behind.
TEST(ParametriCollegamento, AFolderThatRefusesTheWrite_IsToldWithTheSystemsReason)
{
    provalink::Ambiente a;
    a.cartella.write("INGLESE.L93", "[ParametriCollegamento]\r\nSEGNALAZIONE.1=not saved: %1\r\n"
                                    "[SEGNALAZIONI]\r\nFILE_NON_SCRITTO=%1 cannot be written (%2).\r\n");
    // Both files must exist beforehand, so that the refusal concerns writing in the folder and not
    // a missing file.
    a.cartella.write("VARODEX93.INI", "[SERIALE]\r\nPORTA=/dev/ttyS0\r\n");
    kline::LeggoParametri5Baud();
    const QByteArray prima = a.cartella.read("PARAM5B.INI");
    screens::ParametriCollegamento finestra;
    finestra.Campo("Tempo_TP")->setText("300");
    // Starts as true so that the check below can pass on the save's own result alone.
    bool salvato = true;
    {
        // The folder is locked for as long as this object lives. The inner block ends the lock
        // before the file is read back.
        const testsupport::CartellaSolaLettura bloccata(a.cartella.path());
        // Where the lock cannot take effect the save would succeed, so the test is skipped instead
        // of failing.
        if (!bloccata.Attiva())
            GTEST_SKIP() << "the superuser cannot lend itself another user here";
        salvato = finestra.SalvoDati();
    }
    EXPECT_FALSE(salvato);
    // The reason must be exactly the text for EACCES. A leftover errno from an earlier call would
    // give other words and fail here.
    EXPECT_EQ(finestra.Segnalazione->text(), QStringLiteral("not saved: ") + testsupport::PercorsoMostrato(a.cartella.file("PARAM5B.INI"))
                                                 + QStringLiteral(" cannot be written (") + QString::fromLocal8Bit(std::strerror(EACCES))
                                                 + QStringLiteral(")."));
    EXPECT_EQ(a.cartella.read("PARAM5B.INI"), prima);
    EXPECT_EQ(stato().Parametri.Tempo_TP, 2500);
}

TEST(ParametriCollegamento, SettingsWithGarbageLinesKeepWorkingAndThePortInUseIsTheOneShown)
{
    provalink::Ambiente a;
    // The unclosed header opens no section and the commented port is ignored. "[ seriale ]" is
    // accepted despite its spaces and lower case, and the first port found there, /dev/ttyS7, wins
    // over the later /dev/second and /dev/third.
    a.cartella.write("VARODEX93.INI",
                     QByteArray("\xFF\xFE garbage\r\n[SERIALE\r\n=nokey\r\n; PORTA=/dev/commented\r\n"
                                "[ seriale ]\r\nnot a key\r\n  porta =  /dev/ttyS7  \r\nPORTA=/dev/second\r\n"
                                "\x01\x02\x03\r\n[SERIALE]\r\nPORTA=/dev/third\r\n"));
    // Valid keys are placed between and after the unusable lines, so reading has to go on past
    // each of them.
    a.cartella.write("PARAM5B.INI",
                     "]]]\r\n[5_BAUD]\r\nrubbish\r\nDistanza_TP=1200\r\n==\r\nTempo_TP=900\r\n\x7F\x80\r\nW5=7\r\n");
    kline::LeggoParametri5Baud();
    EXPECT_EQ(stato().Parametri.Porta, QStringLiteral("/dev/ttyS7"));
    EXPECT_EQ(stato().Parametri.Distanza_TP, 1200);
    EXPECT_EQ(stato().Parametri.Tempo_TP, 900);
    EXPECT_EQ(stato().Parametri.W5, 7);

    screens::ParametriCollegamento finestra;
    EXPECT_EQ(finestra.Porta->text(), QStringLiteral("/dev/ttyS7"));

    // The link opens the port shown.
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte(a, ecu);
    AvvioCollegamento();
    ponte.avanzo(500);
    EXPECT_EQ(ponte.porta.device, QStringLiteral("/dev/ttyS7"));
    // The link is closed before the port changes; the next start then opens the port saved in the
    // meantime.
    ChiudoCollegamento();

    // A port saved from the screen replaces the one in use, the garbage stays as it was.
    finestra.Porta->setText("/dev/ttyS9");
    // The save replaces the value in use and leaves the other lines alone, even the later
    // section's /dev/third.
    ASSERT_TRUE(finestra.SalvoDati());
    EXPECT_EQ(stato().Parametri.Porta, QStringLiteral("/dev/ttyS9"));
    const QByteArray dopo = a.cartella.read("VARODEX93.INI");
    EXPECT_TRUE(dopo.contains("not a key"));
    EXPECT_TRUE(dopo.contains("PORTA=/dev/third"));
    AvvioCollegamento();
    ponte.avanzo(500);
    // The new start opens the saved port, without the parameters being read again by the test.
    EXPECT_EQ(ponte.porta.device, QStringLiteral("/dev/ttyS9"));
}

// The screen opens with the keyboard on the port, its text selected: what is typed replaces
// it, as in every other box reached with Tab.
TEST(ParametriCollegamento, OpensOnThePortSelected_TypingReplacesIt)
{
    provalink::Ambiente a;
    screens::ParametriCollegamento finestra;
    finestra.show();
    finestra.activateWindow();
    // Keyboard focus is given to an active window, and activation may arrive late, so the test
    // waits for it before asking who has the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
    ASSERT_TRUE(finestra.Porta->hasFocus());
    EXPECT_EQ(finestra.Porta->selectedText(), QStringLiteral("/dev/ttyUSB0"));
    // Without the selection the new text would be added to /dev/ttyUSB0 instead of taking its
    // place.
    QTest::keyClicks(finestra.Porta, QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(finestra.Porta->text(), QStringLiteral("/dev/ttyS1"));
}
