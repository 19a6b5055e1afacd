// The link-parameters screen.
#include "Ambiente.h"

#include "link/Collegamento.h"
#include "link/ParametriCollegamento.h"
#include "link/StatoLink.h"
#include "platform/ProfileFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kline;

TEST(ParametriCollegamento, ShowsTheParametersInUseAndSavesTheEditedOnes)
{
    provalink::Ambiente a;
    // Only Distanza_TP is given, so the other values shown below are the defaults.
    a.parametri({"Distanza_TP=1000"});
    ParametriCollegamento finestra;
    EXPECT_EQ(finestra.Campo("Distanza_TP")->text(), QStringLiteral("1000"));
    EXPECT_EQ(finestra.Campo("Code_adresse")->text(), QStringLiteral("91"));
    EXPECT_EQ(finestra.Baud->currentText(), QStringLiteral("38400"));
    EXPECT_EQ(finestra.Porta->text(), QStringLiteral("/dev/ttyUSB0"));

    finestra.Campo("Distanza_TP")->setText("800");
    finestra.Baud->setCurrentIndex(finestra.Baud->findText("19200"));
    finestra.Porta->setText("/dev/ttyS3");
    // Saving through the button also checks that it is connected and closes the dialog as
    // accepted.
    QTest::mouseClick(finestra.Salva, Qt::LeftButton);

    EXPECT_EQ(finestra.result(), QDialog::Accepted);
    const platform::ProfileFile file(a.cartella.file("PARAM5B.INI"));
    EXPECT_EQ(file.readString("5_BAUD", "Distanza_TP"), QStringLiteral("800"));
    EXPECT_EQ(file.readString("5_BAUD", "BAUDRATE"), QStringLiteral("19200"));
    // The port is kept in a different file from the other link parameters, so one save has to
    // write both.
    EXPECT_EQ(platform::ProfileFile(a.cartella.file("VARODEX93.INI")).readString("SERIALE", "PORTA"),
              QStringLiteral("/dev/ttyS3"));
    // The new value is in use at once, without reading the file again.
    EXPECT_EQ(stato().Parametri.Distanza_TP, 800);
}

namespace {

struct CasoErrato { const char *campo; const char *testo; };

// Each row fails in its own way: a number below the range, a text that is not a number, an empty
// field, a choice that does not exist and a port made only of spaces.
const CasoErrato CasiErrati[] = {
    {"Distanza_TP", "99"},
    {"Code_adresse", "ZZ"},
    {"W1", ""},
    {"TipoInit", "3"},
    {"PORTA", "  "},
};

} // namespace

TEST(ParametriCollegamento, BadValueIsSelectedWithAMessageAndNothingIsSaved)
{
    for (const auto &c : CasiErrati) {
        SCOPED_TRACE(c.campo);
        provalink::Ambiente a;
        a.cartella.write("INGLESE.L93", "[ParametriCollegamento]\r\nSEGNALAZIONE.0=Out of range\r\n");
        kline::LeggoParametri5Baud();
        // Kept to compare the whole file byte by byte after the refused save.
        const QByteArray prima = a.cartella.read("PARAM5B.INI");
        ParametriCollegamento finestra;
        finestra.show();
        // The port has a member of its own and is not looked up by parameter name.
        QLineEdit *campo = std::string(c.campo) == "PORTA" ? finestra.Porta : finestra.Campo(c.campo);
        ASSERT_TRUE(campo);
        // A good change in another field. Since one bad value must stop the whole save, Tempo_TP
        // has to stay at 2500 and not become 300.
        finestra.Campo("Tempo_TP")->setText("300");
        campo->setText(QString::fromLatin1(c.testo));
        EXPECT_FALSE(finestra.SalvoDati());
        EXPECT_EQ(finestra.Segnalazione->text(), QStringLiteral("Out of range"));
        EXPECT_TRUE(campo->styleSheet().contains("red"));
        // The whole text is selected, ready to be typed over; for W1 both sides are empty.
        EXPECT_EQ(campo->selectedText(), campo->text());
        EXPECT_EQ(a.cartella.read("PARAM5B.INI"), prima);
        EXPECT_EQ(stato().Parametri.Tempo_TP, 2500);
    }
}

TEST(ParametriCollegamento, SettingsWithGarbageLinesKeepWorkingAndThePortInUseIsTheOneShown)
{
    provalink::Ambiente a;
    // The heading without its closing bracket opens no section and the line after the semicolon is
    // a comment. "[ seriale ]" counts despite its spaces and small letters, and so does "porta".
    // The first key found wins, so /dev/ttyS7 is used and not /dev/second or the one in the
    // repeated section.
    a.cartella.write("VARODEX93.INI",
                     QByteArray("\xFF\xFE garbage\r\n[SERIALE\r\n=nokey\r\n; PORTA=/dev/commented\r\n"
                                "[ seriale ]\r\nnot a key\r\n  porta =  /dev/ttyS7  \r\nPORTA=/dev/second\r\n"
                                "\x01\x02\x03\r\n[SERIALE]\r\nPORTA=/dev/third\r\n"));
    // Lines that are not key=value pairs are passed over, and the keys between and after them are
    // still read.
    a.cartella.write("PARAM5B.INI",
                     "]]]\r\n[5_BAUD]\r\nrubbish\r\nDistanza_TP=1200\r\n==\r\nTempo_TP=900\r\n\x7F\x80\r\nW5=7\r\n");
    kline::LeggoParametri5Baud();
    EXPECT_EQ(stato().Parametri.Porta, QStringLiteral("/dev/ttyS7"));
    EXPECT_EQ(stato().Parametri.Distanza_TP, 1200);
    EXPECT_EQ(stato().Parametri.Tempo_TP, 900);
    EXPECT_EQ(stato().Parametri.W5, 7);

    ParametriCollegamento finestra;
    EXPECT_EQ(finestra.Porta->text(), QStringLiteral("/dev/ttyS7"));

    // The link opens the port shown.
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte(a, ecu);
    AvvioCollegamento();
    ponte.avanzo(500);
    EXPECT_EQ(ponte.porta.device, QStringLiteral("/dev/ttyS7"));
    // Closed here so that the later AvvioCollegamento opens the port anew and takes the changed
    // name.
    ChiudoCollegamento();

    // A port saved from the screen replaces the one in use, the garbage stays as it was.
    finestra.Porta->setText("/dev/ttyS9");
    ASSERT_TRUE(finestra.SalvoDati());
    EXPECT_EQ(stato().Parametri.Porta, QStringLiteral("/dev/ttyS9"));
    const QByteArray dopo = a.cartella.read("VARODEX93.INI");
    EXPECT_TRUE(dopo.contains("not a key"));
    // The save changes the entry that was in use and leaves the one in the repeated section alone.
    EXPECT_TRUE(dopo.contains("PORTA=/dev/third"));
    AvvioCollegamento();
    ponte.avanzo(500);
    // The link takes the saved port although the settings were not read again in between.
    EXPECT_EQ(ponte.porta.device, QStringLiteral("/dev/ttyS9"));
}
