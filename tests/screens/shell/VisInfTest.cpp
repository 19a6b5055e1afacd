// The ECU information screen: identity fields, the catalogue's cylinder data and the data
// version.
#include "AmbienteMenu.h"
#include "../DifettiDisposizione.h"

#include "screens/shell/VisInf.h"

#include "catalog/Catalogo.h"
#include "shell/Testi.h"
#include "support/CatalogoGuasto.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>

namespace {

using namespace screens;

class VisInfTest : public AmbienteMenu
{
protected:
    // Runs one statement on the sensor catalogue, opening it and closing it again around the call.
    // Call it before building the screen that is to read the row. The ASSERT leaves only this
    // helper: if the catalogue does not open, the test is marked failed but carries on.
    void Inserisco(const QString &sql)
    {
        ASSERT_TRUE(catalog::AproDBSensori());
        QSqlQuery q(catalog::DbSensori());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        catalog::ChiudoDBSensori();
    }
};

TEST_F(VisInfTest, IdentityFields_AreShownInTheOrderOfTheLabels)
{
    // A reference into the live link state, so the later change of Matricola reaches the screen
    // without being handed over.
    kline::IdentitaCentralina &id = kline::stato().IdentificazioneECU;
    id.CodiceHardware = QStringLiteral("HW12345678ABCD");
    id.Matricola = QStringLiteral("SN000000001");
    id.Codice77 = QStringLiteral("C077");
    // The constructor fills the labels itself, so the identity must be set before this line.
    VisInf v;
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::VisInf);
    EXPECT_EQ(v.LabInfC[0].Caption(), QStringLiteral("Hardware code"));
    EXPECT_EQ(v.Info[0].Caption(), QStringLiteral("HW12345678ABCD"));
    EXPECT_EQ(v.Info[8].Caption(), QStringLiteral("SN000000001"));
    EXPECT_EQ(v.Info[9].Caption(), QStringLiteral("C077"));
    id.Matricola = QStringLiteral("SN000000002");
    // Runs the refresh at once, with no waiting; the new serial number shows after it.
    v.Aggiorno.elapse();
    EXPECT_EQ(v.Info[8].Caption(), QStringLiteral("SN000000002"));
}

TEST_F(VisInfTest, NoMatchingCylinderRow_PaintsBothLabelsRed)
{
    kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("ZZZZZZZZ000000");
    VisInf v;
    EXPECT_EQ(v.Tipo.BackColor(), platform::colour::Red);
    EXPECT_EQ(v.Cilindri.BackColor(), platform::colour::Red);
}

// A catalogue that does not open leaves the cylinder labels red and the data version empty:
// the screen tells it once an opening, naming the catalogue's file and the reason; the
// lookup again for another hardware code is not told again.
TEST_F(VisInfTest, CatalogueThatDoesNotOpen_ToldOnceWithTheFileAndTheReason)
{
    const QString file = catalog::PercorsoCatalogo(programma.path(), shell::edizione().DatabaseSensori);
    // The catalogue is spoilt before the screen exists, because the constructor already looks the
    // cylinders up.
    ASSERT_TRUE(provacatalogo::GuastoCatalogo(file));
    // The collector must be in place before the screen is built, since the message comes during
    // construction.
    provacatalogo::AvvisiRaccolti raccolti;
    kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("ABCDEFGH123456");
    VisInf v;
    EXPECT_EQ(v.Tipo.BackColor(), platform::colour::Red);
    EXPECT_EQ(v.Cilindri.BackColor(), platform::colour::Red);
    EXPECT_TRUE(v.VerDati[0].Caption().isEmpty());
    // The expected message is put together from the same text tables, with the path in the
    // system's own separators and the reason as second argument.
    const QString atteso = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("CATALOGO_ILLEGGIBILE_INFO"))
                               .arg(QDir::toNativeSeparators(file),
                                    shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("MOTIVO_DATABASE.NONDATABASE")));
    // Makes sure a real sentence was found and not the name of its key, which the comparison below
    // could match just as well.
    EXPECT_FALSE(atteso.startsWith(QStringLiteral("CATALOGO")));
    EXPECT_EQ(raccolti.testi, QStringList{atteso});
    kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("ZZZZZZZZ000000");
    v.Aggiorno.elapse();
    EXPECT_EQ(raccolti.testi.size(), 1);
}

TEST_F(VisInfTest, CylinderRow_GivesTypeAndCountOnWhiteAndFollowsTheHardwareCode)
{
    // The row holds eight characters, and the code ABCDEFGH123456 used below still finds it: the
    // match is on the start of the hardware code.
    Inserisco(QStringLiteral("INSERT INTO CILINDRI (Codice_Prodotto, N_Cilindri, Descrizione, Tipo, Modificabile) "
                             "VALUES ('ABCDEFGH', 6, 'Six', 'V6', 0)"));
    kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("ZZZZZZZZ000000");
    VisInf v;
    EXPECT_EQ(v.Tipo.BackColor(), platform::colour::Red);
    // The screen is red from the first code at this point, so the checks below also prove that a
    // later match puts the white back.
    kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("ABCDEFGH123456");
    v.Aggiorno.elapse();
    EXPECT_EQ(v.Tipo.Caption(), QStringLiteral("V6"));
    EXPECT_EQ(v.Cilindri.Caption(), QStringLiteral("6"));
    EXPECT_EQ(v.Tipo.BackColor(), platform::colour::White);
    EXPECT_EQ(v.Cilindri.BackColor(), platform::colour::White);
}

TEST_F(VisInfTest, DataVersion_ComesFromTheFirstInformationRow)
{
    // With no row in the table both strings are empty.
    EXPECT_EQ(VisInfVerDati(), (std::array<QString, 2>{}));
    Inserisco(QStringLiteral("INSERT INTO INFORMAZIONI (Ver_Dati, Data_Agg) VALUES ('2.14', '2026-03-09')"));
    VisInf v;
    EXPECT_EQ(v.VerDati[0].Caption(), QStringLiteral("2.14"));
    // The stored year-month-day date is turned round to day/month/year. With 9 March a swap of day
    // and month would show.
    EXPECT_EQ(v.VerDati[1].Caption(), QStringLiteral("09/03/2026"));
}

TEST_F(VisInfTest, SoftwareFilesWithANameLineAreListedWithTheirIdentifiers)
{
    // A name line is the identifier's character codes in hexadecimal; a record line is none.
    const auto scrivo = [this](const QString &file, const QByteArray &primaRiga) {
        // The folder is made first, nested ones such as SOFTWARE/LIQUID included, so that the file
        // can be written into it.
        QDir(programma.path()).mkpath(QFileInfo(file).path());
        programma.write(file, primaRiga + "\r\nS2060100000102F5\r\n");
    };
    // For example "V93" becomes 563933, the codes of its three characters.
    const auto nome = [](const char *identificativo) { return QByteArray(identificativo).toHex().toUpper(); };
    scrivo(QStringLiteral("SOFTWARE/V93STD.S19"), nome("V93AA011002"));
    // This first line is an S0 record and not a name, so the file is left out: four files are
    // written and three rows expected.
    scrivo(QStringLiteral("SOFTWARE/SENZA.S19"), "S00600004844521B");
    scrivo(QStringLiteral("SOFTWARE/LIQUID/LIQ.S19"), nome("V93LQ012002"));
    scrivo(QStringLiteral("CARICATORE/JRM93_14.S19"), nome("JRM93L00014"));
    VisInf v;
    EXPECT_EQ(v.LabSoftware.Caption(), QStringLiteral("Software and loader files"));
    ASSERT_EQ(v.ListaSoftware.Rows(), 3);
    // Rows come in folder order: SOFTWARE, its LIQUID subfolder, then CARICATORE. Paths are
    // relative to the program's folder and shown with backslashes.
    const char *attesi[3][2] = {{"SOFTWARE\\V93STD.S19", "V93AA011002"},
                                {"SOFTWARE\\LIQUID\\LIQ.S19", "V93LQ012002"},
                                {"CARICATORE\\JRM93_14.S19", "JRM93L00014"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.ListaSoftware.TextMatrix(i, 0), QString::fromLatin1(attesi[i][0])) << i;
        EXPECT_EQ(v.ListaSoftware.TextMatrix(i, 1), QString::fromLatin1(attesi[i][1])) << i;
    }
}

TEST_F(VisInfTest, NoSoftwareFolders_LeaveTheListEmpty)
{
    // Neither folder has been created, and the screen must still open.
    VisInf v;
    EXPECT_EQ(v.ListaSoftware.Rows(), 0);
}

// In the main window the list of software files gives way: Esci stays whole inside the
// screen, above the status line, in both languages and whatever the window's height.
TEST_F(VisInfTest, ExitStaysWholeAboveTheStatusLine_BothLanguages)
{
    // More files than the list shows, so that it holds rows of the grid's own height.
    QDir(programma.path()).mkpath(QStringLiteral("SOFTWARE"));
    // The last digit is added as a character, giving V93AA011001 to V93AA011008; the counter must
    // stay below 10 for that to work.
    for (int i = 1; i <= 8; ++i)
        programma.write(QStringLiteral("SOFTWARE/SW%1.S19").arg(i),
                        QByteArray("V93AA01100").append(char('0' + i)).toHex().toUpper() + "\r\nS2060100000102F5\r\n");
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        for (const QSize dimensione : {QSize(800, 600), QSize(1024, 720), QSize(1280, 1024)}) {
            SCOPED_TRACE(std::string(lingua) + " " + std::to_string(dimensione.width()) + "x"
                         + std::to_string(dimensione.height()));
            // The language is chosen before the window is built, so that its texts and their
            // widths are those of this pass.
            provaschermi::Lingua(programma, QLatin1String(lingua));
            AproFinestra();
            finestra->resize(dimensione);
            // Lets the new size take effect before the screen is opened in it. The second call,
            // after the opening, settles the layout before any geometry is read.
            QCoreApplication::processEvents();
            auto *v = dynamic_cast<VisInf *>(shell::AproVideata(QStringLiteral("VisInf")));
            ASSERT_NE(v, nullptr);
            // The check on Esci means something only with a full list competing for the height.
            ASSERT_EQ(v->ListaSoftware.Rows(), 8);
            QCoreApplication::processEvents();
            // Esci is mapped into the window's coordinates for the comparison with the status
            // line; the checks within the screen use its plain geometry.
            const QRect esci(v->Esci.mapTo(finestra.get(), QPoint()), v->Esci.size());
            EXPECT_TRUE(v->Esci.isVisible());
            EXPECT_TRUE(v->rect().contains(v->Esci.geometry()))
                << v->Esci.geometry().bottom() << " below the screen's " << v->height();
            EXPECT_FALSE(esci.intersects(finestra->BoxMessaggi.geometry()));
            EXPECT_FALSE(v->ListaSoftware.geometry().intersects(v->Esci.geometry()));
            EXPECT_EQ(provaschermi::DifettiDisposizione(*v), QStringList{});
            // Each pass builds its own window; v belongs to the old one and must not be used past
            // this point.
            finestra.reset();
        }
    }
}

} // namespace
