// The image upload over the simulated ECU's pseudo-terminal with the real clock, on model 93
// and on the TKR: the screen opened as the utilities option opens it with the link up, SALVA,
// the read (after the changeover command on the TKR) and the filing by the screen's own timer;
// the set equals the simulated memory.
#include "ConfrontoImmagine.h"
#include "AmbienteArchivio.h"

#include "simulator/EcuSimulata.h"
#include "simulator/ServerPty.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "files/StatoFile.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "platform/SerialPort.h"
#include "screens/archive/UpLoad.h"
#include "shell/GestioneVideate.h"

#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QTest>

using namespace files;

namespace {

// One run of the suite: the edition given to Edizione() and the simulator profile looked up for
// the same model. They are separate keys, so a new row needs a matching pair.
struct Modello
{
    const char *edizione;
    const char *profilo;
};

class UpLoadPty : public provaarchivio::AmbienteArchivio, public ::testing::WithParamInterface<Modello>
{
protected:
    void SetUp() override
    {
        AmbienteArchivio::SetUp();
        QLocale::setDefault(QLocale::c());
        Edizione(QString::fromLatin1(GetParam().edizione));
        // Set after the base SetUp, because the pseudo-terminal and the qWaitFor limits below run
        // in real milliseconds.
        platform::setClock(nullptr);
        ecu::statoLettura().reset();
        ecu::PreparoLettura();
        ecu::RegistroBracciProgrammazione();
        screens::RegistroUpLoad();
        ASSERT_TRUE(server.apro()) << server.errore().toStdString();
        server.cadenzaBaud = true;
        // Written only once the server is open, since the port name is the path of the slave side
        // it has just obtained.
        cartella.write(QStringLiteral("VARODEX93.INI"), ("[SERIALE]\r\nPORTA=" + server.percorsoSlave() + "\r\n").toLatin1());
        // Must be on disk before LeggoParametri5Baud() on the next line reads the parameters.
        cartella.write(QStringLiteral("PARAM5B.INI"), "[5_BAUD]\r\nDistanza_TP=300\r\nTempo_TP=200\r\nW5=0\r\nMsgSuccessivi=2\r\n");
        kline::LeggoParametri5Baud();
        kline::CollegoPorta(&porta);
        kline::AvvioMotoreTimer();
    }
    void TearDown() override
    {
        // The link is closed while its port is still attached; then the pointer to porta is
        // withdrawn, before that member is destroyed with the fixture.
        kline::ChiudoCollegamento();
        kline::CollegoPorta(nullptr);
        AmbienteArchivio::TearDown();
    }

    // Declaration order matters: server is built from ecu, so ecu has to be constructed first and
    // destroyed last.
    ecusim::EcuSimulata ecu{*ecusim::Profilo(QString::fromLatin1(GetParam().profilo))};
    ecusim::ServerPty server{ecu};
    platform::QtSerialPort porta;
};

} // namespace

TEST_P(UpLoadPty, ReadsTheEcuIntoANewSetOfTheArchive)
{
    kline::AvvioCollegamento();
    ASSERT_TRUE(QTest::qWaitFor([] { return kline::stato().Collegato; }, 5000));
    QPointer<platform::Form> aperta = shell::AproVideata(QStringLiteral("UpLoad"));
    ASSERT_TRUE(aperta);
    screens::UpLoad *schermo = screens::UpLoadAperto();
    ASSERT_EQ(schermo, aperta.data());
    QDir().mkpath(cartella.file(QStringLiteral("USER_MAPS/CNG")));
    // The click comes before the typing because it refills the brand, model and ECU boxes from the
    // node; a fuel folder leaves them empty.
    schermo->Scelta().ClickNodo(provaarchivio::ChiaveNodo(schermo->LMappe, QStringLiteral("USER_MAPS\\CNG")));
    ASSERT_EQ(schermo->PercorsoBase(), QStringLiteral("USER_MAPS\\CNG"));
    schermo->NomeMarca.setText(QStringLiteral("OPEL"));
    schermo->NomeModello.setText(QStringLiteral("CORSA"));
    schermo->NomeCentralina.setText(QStringLiteral("NUOVA"));
    schermo->NomeOrbMod.setText(QStringLiteral("LETTA"));
    // Marks where the requests of the link's start end, so that mid(prima) below holds just those
    // sent from SALVA on.
    const qsizetype prima = ecu.richieste.size();
    schermo->SalvaClick();
    ASSERT_TRUE(schermo->LetturaInCorso());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !schermo->LetturaInCorso(); }, 30000));
    // LetturaInCorso() also goes false when a read fails, so the caption is what tells a filed set
    // from a refusal.
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Testo("UpLoad", "SEGNALAZIONE1.4"));

    const shell::Edizione &e = shell::edizione();
    const bool comando = std::string(GetParam().profilo) != "principale";
    const QList<QByteArray> richieste = ecu.richieste.mid(prima);
    // Index of the first block read, -1 if none was sent; status polls may come before it.
    qsizetype primaLettura = -1;
    for (qsizetype i = 0; i < richieste.size() && primaLettura < 0; ++i)
        if (richieste[i].startsWith("\x21\xF0"))
            primaLettura = i;
    ASSERT_GE(primaLettura, 0);
    EXPECT_EQ(richieste[primaLettura], QByteArray::fromHex("21f000000e32"));
    // Checks both ways: the command is sent on the TKR and absent on model 93.
    EXPECT_EQ(richieste.contains(QByteArray::fromHex("3bce00")), comando);
    if (comando) {
        // Directly before the read: not even a status poll may come between the command and the
        // first block.
        EXPECT_EQ(richieste[primaLettura - 1], QByteArray::fromHex("3bce00"));
    }
    const QString base = cartella.file(QStringLiteral("USER_MAPS/CNG/OPEL/CORSA/NUOVA/LETTA"));
    // 848 records of 8 bytes, line ending included: 6784 bytes.
    EXPECT_EQ(QFile(base + e.EstMappe).size(), 848 * 8);
    provaarchivio::ConfrontoImmagine(base + e.EstImmagine, ecu.memoria(), cartella.file(QStringLiteral("immagine.bin")));
    EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("ORBMAPPA.TMP"))));
    EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("MAPPA.TMP"))));
    EXPECT_TRUE(kline::stato().Collegato);
}

INSTANTIATE_TEST_SUITE_P(UpLoad, UpLoadPty, ::testing::Values(Modello{"93", "principale"}, Modello{"TKR", "tkr"}),
                         [](const ::testing::TestParamInfo<Modello> &i) {
                             // Compared as std::string, since == on two const char pointers would
                             // compare addresses. Test names may hold only letters, digits and
                             // underscores.
                             return std::string(i.param.profilo) == "principale" ? "Model93" : "Tkr";
                         });
