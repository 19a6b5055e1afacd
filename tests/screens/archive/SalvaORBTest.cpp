// The online save screen end to end: the real link on a fake line with the simulated ECU's
// status record (0x21 0xA7, its six bytes scripted), the archive on disk. The load in both
// modes, the choice in the tree and the boxes, the gate on the ECU status, SALVA with its
// messages, the overwrite question, the name check, the failures that keep an old set, the
// layout, and the tree filled again after a reconnection.
#include "AmbienteArchivio.h"
#include "screens/GuidaUtente.h"
#include "../DifettiDisposizione.h"
#include "support/LimiteFile.h"
#include "support/TestiVuoti.h"
#include "support/TestiSenzaChiave.h"
#include "ecu/LineaLink.h"

#include "simulator/LiveData.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/Stato.h"
#include "ecu/automapping/StatoLight.h"
#include "ecu/images/MappaImmagine.h"
#include "files/StatoFile.h"
#include "kline/AccessoSicuro.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/Trama.h"
#include "screens/archive/Prove.h"
#include "screens/archive/SalvaORB.h"
#include "shell/File.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "platform/forms/Pointer.h"
#include "screens/shell/SeqFasato.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

using namespace files;

namespace {

constexpr int Passo = 20;

class SchermoSalva : public provaarchivio::AmbienteArchivio
{
protected:
    void SetUp() override
    {
        AmbienteArchivio::SetUp();
        ecu::statoLight().reset();
        screens::RegistroSalvaORB();
        screens::prove::ImpostoInvio([this](screens::SalvaORB &) { ++invii; });
        screens::prove::ImpostoRisoluzione([this] { return risoluzione; });
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
        // The working maps as the map read leaves them: line 1 the checksum of the records.
        const QByteArray checksum = QByteArray::number(ecu::images::ChecksumMappa(std::vector<std::int32_t>(848, 123)));
        cartella.write(QStringLiteral("MAPPA.TMP"), checksum.rightJustified(6, '0') + "\r\n" + QByteArray("000123\r\n").repeated(847));
        // The security-access key set: the write-back after a save may start.
        cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n");
        live.statoCentralina = {0, 0, 0, 0, 0, 0};
    }
    void TearDown() override
    {
        delete schermo.data();
        linea.reset();
        screens::prove::ImpostoInvio({});
        screens::prove::ImpostoRisoluzione({});
        AmbienteArchivio::TearDown();
    }

    bool Avanzo(const std::function<bool()> &fine, int passi = 200)
    {
        return linea->AvanzoFinche(fine, passi, Passo, [this](const QByteArray &r) -> std::optional<QByteArray> {
            if (auto risposta = live.RispondoStato(r))
                return risposta;
            if (r == QByteArray("\x3E", 1))
                return QByteArray("\x7E\x00", 2);
            return std::nullopt;
        });
    }
    int StatiLetti() const
    {
        int n = 0;
        for (const QByteArray &r : linea->Lette)
            n += r == QByteArray("\x21\xA7", 2) ? 1 : 0;
        return n;
    }
    // The next status answer taken in.
    void Stato(int motore)
    {
        live.statoCentralina[0] = std::uint8_t(motore);
        const int prima = StatiLetti();
        ASSERT_TRUE(Avanzo([&] { return StatiLetti() > prima && kline::stato().PossoInviare; }));
    }
    void Apro()
    {
        schermo = new screens::SalvaORB;
        schermo->resize(1000, 700);
        schermo->show();
    }
    QString Chiave(const QString &percorso) const { return provaarchivio::ChiaveNodo(schermo->LMappe, percorso); }
    void Clicco(const char *percorso)
    {
        const QString chiave = Chiave(QString::fromLatin1(percorso));
        ASSERT_FALSE(chiave.isEmpty()) << percorso;
        schermo->Scelta().ClickNodo(chiave);
    }
    void Campi(const QString &marca, const QString &modello, const QString &centralina, const QString &nome)
    {
        schermo->NomeMarca.setText(marca);
        schermo->NomeModello.setText(modello);
        schermo->NomeCentralina.setText(centralina);
        schermo->NomeOrbMod.setText(nome);
    }
    QString Salva(const char *chiave) const { return Testo("SalvaORB", chiave); }
    QString Base(const QString &relativa) const { return cartella.file(relativa); }
    std::map<QString, QByteArray> File(const QString &relativa) const
    {
        std::map<QString, QByteArray> file;
        const QDir d(cartella.file(relativa));
        for (const QString &nome : d.entryList(QDir::Files))
            file[nome] = cartella.read(relativa + u'/' + nome);
        return file;
    }
    QString Impostazione(const char *chiave) const
    {
        return shell::LeggoProfilo(shell::FileImpostazioni().path(), QStringLiteral("ULTIMI_PERCORSI"),
                                   QString::fromLatin1(chiave));
    }

    std::unique_ptr<ecutest::LineaLink> linea;
    ecusim::DatiLive live;
    QPointer<screens::SalvaORB> schermo;
    QSize risoluzione{1280, 1024};
    int invii = 0;
};

TEST_F(SchermoSalva, Load_OutsideTheGuidedInstallation)
{
    Apro();
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::SalvaORB);
    EXPECT_EQ(schermo->Caption(), Salva("CAPTION.0").replace(QStringLiteral("Fxx"), QStringLiteral("F93")));
    EXPECT_EQ(schermo->Segnalazione.Caption(), Salva("SEGNALAZIONE.0"));
    EXPECT_EQ(schermo->LabEste.Caption(), QStringLiteral(".F93"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(schermo->LabSF(i).Caption(), Salva(QStringLiteral("LABSF.%1").arg(i).toLatin1().constData()));
    EXPECT_EQ(schermo->EsciF.Caption(), Testo("TASTI", "ANNULLA"));
    EXPECT_FALSE(schermo->SalvaF.Enabled());
    EXPECT_FALSE(schermo->NoF.Enabled());
    EXPECT_TRUE(schermo->NoF.Visible());
    EXPECT_TRUE(schermo->EsciF.Enabled());
    for (QWidget *nascosto : std::initializer_list<QWidget *>{&schermo->Esci, &schermo->TastoOK, &schermo->AvantiTar,
                                                             &schermo->IndietroTar, &schermo->BarraPercentuale,
                                                             &schermo->LabMenu, &schermo->OpzMenu})
        EXPECT_FALSE(nascosto->isVisibleTo(schermo)) << nascosto->objectName().toStdString();
    EXPECT_FALSE(schermo->PossoProg.Enabled());
    EXPECT_FALSE(schermo->MappaSalvata());
    EXPECT_TRUE(QFileInfo(cartella.file(QStringLiteral("USER_MAPS/LPG"))).isDir());
    EXPECT_TRUE(QFileInfo(cartella.file(QStringLiteral("USER_MAPS/CNG"))).isDir());
    EXPECT_EQ(schermo->LMappe.childKeys(schermo->LMappe.rootKeys().value(0)).size(), 2);
    // The ECU status polled alone every 250 ms, the lists off, the engine state forgotten.
    const kline::StatoLink &l = kline::stato();
    EXPECT_EQ(l.MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x21\xA7", 2)));
    EXPECT_TRUE(l.MessaggiCiclici[1].isEmpty());
    EXPECT_EQ(l.IntervalloCiclico, 250);
    EXPECT_EQ(l.TimeOutCiclico, l.Parametri.Tempo_TP);
    EXPECT_EQ(l.SequenzaMessaggi.PosizioneLista, -1);
    EXPECT_EQ(l.CodaMessaggi.PosizioneLista, -1);
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[0], 0);
    EXPECT_EQ(schermo->CodiceMenu(), 0);
    schermo->LabMenu.setCaption(QStringLiteral("99"));
    schermo->OpzMenu.setCaption(QStringLiteral("9"));
    EXPECT_EQ(schermo->CodiceMenu(), 99);
    EXPECT_TRUE(schermo->OpzioneMenu());
}

TEST_F(SchermoSalva, GuidedCng_ShowsOnlyItsFuelClicked_NoHidden_ItsTexts)
{
    auto &sh = shell::stato();
    sh.ProceduraGuidataAttiva = true;
    sh.PassoGuidato = 6;
    sh.NumeroPassi = 10;
    p.TipoImpianto.Valore = 2;
    Apro();
    EXPECT_EQ(schermo->PassoCorrente(), 6);
    EXPECT_EQ(schermo->PercorsoBase(), QStringLiteral("USER_MAPS\\CNG"));
    const QString radice = schermo->LMappe.rootKeys().value(0);
    EXPECT_TRUE(schermo->LMappe.isExpanded(radice));
    const QStringList carburanti = schermo->LMappe.childKeys(radice);
    ASSERT_EQ(carburanti.size(), 1);
    EXPECT_EQ(schermo->LMappe.nodeText(carburanti[0]), QStringLiteral("CNG"));
    EXPECT_FALSE(schermo->NoF.isVisibleTo(schermo));
    EXPECT_FALSE(schermo->NoF.Enabled());
    EXPECT_TRUE(schermo->IndietroTar.isVisibleTo(schermo));
    EXPECT_EQ(schermo->EsciF.Caption(), Testo("TASTI", "ESCI"));
    EXPECT_EQ(schermo->Segnalazione.Caption(), Salva("SEGNALAZIONE.4"));
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Salva("SEGNALAZIONE1.2"));
    EXPECT_EQ(schermo->Caption(),
              Salva("CAPTION.1").replace(QStringLiteral("Fxx"), QStringLiteral("F93")).replace(QStringLiteral("xx"), QStringLiteral("7")).replace(QStringLiteral("yy"), QStringLiteral("10")));
}

TEST_F(SchermoSalva, Choice_NodesFillTheBoxes_ALaterShowingPreselectsTheLastSave_RootThenSaveAsksForAFuel)
{
    cartella.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/UNO.F93"), "S0");
    cartella.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/uno.M93"), "000001");
    shell::ImpostoEdizione(QStringLiteral("93 KPW"));
    Apro();
    Clicco("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    EXPECT_EQ(schermo->PercorsoBase(), QStringLiteral("USER_MAPS\\LPG"));
    EXPECT_EQ(schermo->NomeCentralina.Text(), QStringLiteral("ECU1"));
    ASSERT_EQ(schermo->ListaOVQ1.ListCount(), 1) << "one name for both members, whatever their case";
    schermo->ListaOVQ1.setListIndex(0);
    schermo->ListaOVQ1.DblClick();
    EXPECT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("UNO"));

    // The last save's folder and name come back at the next showing, as the user guide says.
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
        "A later save of the same session opens the tree on the folder of the last save, its brand, model, ECU and file "
        "name filled in.")));
    files::stato().PercorsoSalvaOnline = QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    files::stato().FileSalvaOnline = QStringLiteral("ULTIMO");
    delete schermo.data();
    Apro();
    EXPECT_GT(files::stato().NodoSalvaOnline, 0);
    EXPECT_EQ(schermo->NomeMarca.Text(), QStringLiteral("FIAT"));
    EXPECT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("ULTIMO"));

    // The root alone is no fuel folder: the names stay, the list goes, Save asks for a fuel.
    Clicco("USER_MAPS");
    EXPECT_TRUE(schermo->PercorsoBase().isEmpty());
    EXPECT_EQ(schermo->NomeMarca.Text(), QStringLiteral("FIAT"));
    EXPECT_EQ(schermo->ListaOVQ1.ListCount(), 0);
    schermo->SalvaFClick();
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Salva("SEGNALAZIONE1.0"));
    EXPECT_EQ(invii, 0);

    // A name the installer typed stays through the clicks on the tree, the last save's folder
    // included; the name the program proposed there goes with another folder.
    schermo->NomeOrbMod.setFocus(Qt::OtherFocusReason);
    schermo->NomeOrbMod.selectAll();
    QTest::keyClicks(&schermo->NomeOrbMod, QStringLiteral("MIO"));
    for (const char *percorso : {"USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1", "USER_MAPS\\LPG", "USER_MAPS"}) {
        schermo->LMappe.NodeClick(Chiave(QString::fromLatin1(percorso)));
        EXPECT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("MIO")) << percorso;
    }
    schermo->NomeOrbMod.selectAll();
    QTest::keyClick(&schermo->NomeOrbMod, Qt::Key_Delete);
    Clicco("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    EXPECT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("ULTIMO"));
    schermo->LMappe.NodeClick(Chiave(QStringLiteral("USER_MAPS\\LPG\\FIAT")));
    EXPECT_TRUE(schermo->NomeOrbMod.Text().isEmpty());
}

TEST_F(SchermoSalva, Gate_SaidUntilTheFirstAnswer_Model93EngineRunningLocksSaveAndNo_AnAnswerBelow2Enables_TkrNeverGated)
{
    Apro();
    // Until the first status answer Save and No wait, and say so.
    EXPECT_FALSE(schermo->SalvaF.Enabled());
    EXPECT_FALSE(schermo->NoF.Enabled());
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Salva("SEGNALAZIONE1.11"));
    Clicco("USER_MAPS\\LPG");
    Campi(QStringLiteral("FIAT"), QStringLiteral("PUNTO"), QStringLiteral("ECU1"), QStringLiteral("SET"));
    Stato(2);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Salva("SEGNALAZIONE.5"));
    EXPECT_FALSE(schermo->SalvaF.Enabled());
    EXPECT_FALSE(schermo->NoF.Enabled());
    Stato(1);
    EXPECT_TRUE(schermo->Segnalazione1.Caption().isEmpty());
    EXPECT_TRUE(schermo->SalvaF.Enabled());
    EXPECT_TRUE(schermo->NoF.Enabled());
    EXPECT_TRUE(schermo->EsciF.Enabled());
    // A button hidden stays hidden.
    schermo->NoF.setVisible(false);
    Stato(0);
    EXPECT_FALSE(schermo->NoF.isVisibleTo(schermo));

    delete schermo.data();
    shell::ImpostoEdizione(QStringLiteral("TKR"));
    Apro();
    Stato(2);
    EXPECT_TRUE(schermo->SalvaF.Enabled());
    EXPECT_NE(schermo->Segnalazione1.Caption(), Salva("SEGNALAZIONE.5"));
}

TEST_F(SchermoSalva, Save_IncompleteChoiceAndRefusedNames_GetTheirMessage_NothingCreated)
{
    struct Caso
    {
        const char *marca, *modello, *centralina, *nome;
        const char *chiave;
        int campo = -1;   // a name refused: the box named (its label), with what it holds
        const char *rifiutato = nullptr;
    };
    const Caso casi[] = {
        {" ", "PUNTO", "ECU1", "SET", "SEGNALAZIONE1.6"},
        {"FIAT", "", "ECU1", "SET", "SEGNALAZIONE1.7"},
        {"FIAT", "PUNTO", "", "SET", "SEGNALAZIONE1.8"},
        {"FIAT", "PUNTO", "ECU1", " ", "SEGNALAZIONE1.9"},
        {"FIAT", "PUNTO", "ECU1", "A.B", "SEGNALAZIONE1.10", 3, "A.B"},
        {"FI/AT", "PUNTO", "ECU1", "SET", "SEGNALAZIONE1.10", 0, "FI/AT"},
        {"..", "PUNTO", "ECU1", "SET", "SEGNALAZIONE1.10", 0, ".."},
        {"FIAT", "PU:NTO", "ECU1", "SET", "SEGNALAZIONE1.10", 1, "PU:NTO"},
    };
    Apro();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.chiave);
        Clicco("USER_MAPS\\LPG");
        Campi(QString::fromLatin1(c.marca), QString::fromLatin1(c.modello), QString::fromLatin1(c.centralina),
              QString::fromLatin1(c.nome));
        schermo->SalvaFClick();
        QString atteso = Salva(c.chiave);
        if (c.campo >= 0)
            atteso = atteso.arg(Salva(QStringLiteral("LABSF.%1").arg(c.campo).toLatin1().constData()), QLatin1String(c.rifiutato));
        EXPECT_EQ(schermo->Segnalazione1.Caption(), atteso);
        EXPECT_TRUE(QDir(cartella.file(QStringLiteral("USER_MAPS/LPG"))).isEmpty());
        EXPECT_TRUE(files::stato().PercorsoSalvaOnline.isEmpty());
        EXPECT_TRUE(domande.empty());
    }
    EXPECT_EQ(invii, 0);
}

TEST_F(SchermoSalva, Save_NewFolders_FilesTheSetWritesTheSettingsClearsTheLightCorrections_ThenTheWriteBack)
{
    ecu::statoLight().CorrezioniLight = {12, -7};
    Apro();
    // The answer time-out is held while the set is filed, and given back afterwards.
    kline::stato().TimeOutReq.avvio(2000);
    bool tenuto = false;
    screens::prove::ImpostoInvio([&](screens::SalvaORB &) {
        tenuto = !kline::stato().TimeOutReq.enabled();
        ++invii;
    });
    Clicco("USER_MAPS\\CNG");
    Campi(QStringLiteral("NUOVA"), QStringLiteral("MODELLO"), QStringLiteral("CENTR"), QStringLiteral("Set Uno"));
    schermo->SalvaFClick();
    EXPECT_TRUE(domande.empty()) << "a new set asks nothing";
    const QString relativa = QStringLiteral("USER_MAPS/CNG/NUOVA/MODELLO/CENTR");
    const auto file = File(relativa);
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file.at(QStringLiteral("Set Uno.A93")), cartella.read(QStringLiteral("MAPPA.TMP")));
    EXPECT_TRUE(file.at(QStringLiteral("Set Uno.F93")).startsWith("S0"));
    EXPECT_TRUE(schermo->MappaSalvata());
    EXPECT_EQ(files::stato().PercorsoSalvaOnline, QStringLiteral("USER_MAPS\\CNG\\NUOVA\\MODELLO\\CENTR"));
    EXPECT_EQ(files::stato().FileSalvaOnline, QStringLiteral("Set Uno"));
    EXPECT_EQ(files::stato().PercorsoFileSalvato, Base(relativa + QStringLiteral("/Set Uno")));
    EXPECT_EQ(Impostazione("SALVAONLINE"), QStringLiteral("USER_MAPS\\CNG\\NUOVA\\MODELLO\\CENTR"));
    EXPECT_EQ(Impostazione("SALVAFILEONLINE"), QStringLiteral("Set Uno"));
    EXPECT_EQ(ecu::statoLight().CorrezioniLight[0], 0);
    EXPECT_EQ(ecu::statoLight().CorrezioniLight[1], 0);
    EXPECT_EQ(invii, 1);
    EXPECT_TRUE(tenuto);
    EXPECT_TRUE(kline::stato().TimeOutReq.enabled());
}

TEST_F(SchermoSalva, Save_ExistingSet_NoWritesNothing_YesReplacesIt_GuidedAsksNothing)
{
    const QString relativa = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1");
    cartella.write(relativa + QStringLiteral("/SET.F93"), "VECCHIO");
    cartella.write(relativa + QStringLiteral("/SET.A93"), "VECCHIA");
    const auto vecchio = File(relativa);
    Apro();
    Clicco("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    schermo->NomeOrbMod.setText(QStringLiteral("SET"));

    Rispondo(shell::Risposta::No);
    const int beep = platform::beepCount();
    schermo->SalvaFClick();
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SOSTITUISCOSET")
                                    .arg(QDir::toNativeSeparators(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/SET")),
                                         QStringLiteral("SET.F93, SET.A93")))
        << "the question names the set replaced and each of its files";
    EXPECT_EQ(domande[0].predefinito, 1) << "No the default";
    EXPECT_EQ(domande[0].titolo, Testo("SEGNALAZIONI", "TITOLO_1"));
    EXPECT_EQ(platform::beepCount(), beep + 2);
    EXPECT_EQ(File(relativa), vecchio);
    EXPECT_EQ(Impostazione("SALVAFILEONLINE"), QStringLiteral("SET")) << "written before the question";
    EXPECT_EQ(invii, 0);

    Rispondo(shell::Risposta::Si);
    schermo->SalvaFClick();
    EXPECT_EQ(File(relativa).at(QStringLiteral("SET.A93")), cartella.read(QStringLiteral("MAPPA.TMP")));
    EXPECT_NE(File(relativa).at(QStringLiteral("SET.F93")), vecchio.at(QStringLiteral("SET.F93")));
    EXPECT_EQ(invii, 1);

    // Without a working map file a lone map member under the name is a set too: asked about,
    // and Yes leaves no map member of the old set beside the new image.
    delete schermo.data();
    domande.clear();
    cartella.write(relativa + QStringLiteral("/SOLO.A93"), "ALTRA");
    QFile::remove(cartella.file(QStringLiteral("MAPPA.TMP")));
    Apro();
    Clicco("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    schermo->NomeOrbMod.setText(QStringLiteral("SOLO"));
    Rispondo(shell::Risposta::Si);
    schermo->SalvaFClick();
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SOSTITUISCOSET")
                                    .arg(QDir::toNativeSeparators(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/SOLO")),
                                         QStringLiteral("SOLO.A93")));
    EXPECT_EQ(File(relativa).count(QStringLiteral("SOLO.A93")), 0u);
    EXPECT_EQ(File(relativa).count(QStringLiteral("SOLO.F93")), 1u);
    EXPECT_EQ(invii, 2);

    // The guided installation asks the same question.
    delete schermo.data();
    domande.clear();
    shell::stato().ProceduraGuidataAttiva = true;
    Apro();
    Clicco("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    schermo->NomeOrbMod.setText(QStringLiteral("SET"));
    Rispondo(shell::Risposta::Si);
    schermo->SalvaFClick();
    EXPECT_EQ(domande.size(), 1u);
    EXPECT_EQ(invii, 3);
}

TEST_F(SchermoSalva, Save_FailedConversionOrFolder_KeepsTheOldSetAndTheChoice)
{
    const QString relativa = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1");
    cartella.write(relativa + QStringLiteral("/SET.F93"), "VECCHIO");
    cartella.write(relativa + QStringLiteral("/SET.A93"), "VECCHIA");
    cartella.write(QStringLiteral("USER_MAPS/LPG/FIAT/FILE"), "x");
    const auto vecchio = File(relativa);
    Apro();

    // A working image that is not whole: after the overwrite question, the file and its
    // record count on the screen, no box.
    cartella.write(QStringLiteral("ORBMAPPA.TMP"), QByteArray("000001\r\n").repeated(100));
    Clicco("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    schermo->NomeOrbMod.setText(QStringLiteral("SET"));
    schermo->SalvaFClick();
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(schermo->Segnalazione1.Caption(),
              Salva("SEGNALAZIONE1.12")
                  .arg(Testo("SEGNALAZIONI", "FILE_CORTO")
                           .arg(QDir::toNativeSeparators(cartella.file(QStringLiteral("ORBMAPPA.TMP"))), QStringLiteral("100"),
                                QStringLiteral("3123"))));
    EXPECT_EQ(File(relativa), vecchio);
    EXPECT_FALSE(schermo->MappaSalvata());

    // A folder that cannot be made: a file stands where it would be.
    provaimpianto::CreoFileLavoro(cartella);
    Clicco("USER_MAPS\\LPG");
    Campi(QStringLiteral("FIAT"), QStringLiteral("FILE"), QStringLiteral("ECU1"), QStringLiteral("SET"));
    schermo->SalvaFClick();
    EXPECT_EQ(schermo->Segnalazione1.Caption(),
              Salva("SEGNALAZIONE1.1").arg(QDir::toNativeSeparators(cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT/FILE/ECU1"))))
                  + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(ENOTDIR)) + u')');
    EXPECT_EQ(File(relativa), vecchio);
    EXPECT_EQ(invii, 0);
    EXPECT_TRUE(schermo->SalvaF.isVisibleTo(schermo));
}

// A save that does not end makes no folder: the check of the working image refuses before
// anything is made, and a set the disk refuses takes the folders it made away again, so that
// neither the archive nor the tree holds an empty USER_MAPS/LPG/FIAT/PUNTO/V93. Outside the
// guided installation and in its save step alike.
TEST_F(SchermoSalva, Save_RefusedOrNotWritten_LeavesNoFolderOfItsOwn)
{
    struct Caso
    {
        const char *nome;
        bool guidata;
        bool controllo;   // the check refuses (a working image not whole), else the disk (full)
    };
    const Caso casi[] = {
        {"the check refuses", false, true},
        {"the check refuses in the guided installation", true, true},
        {"the disk refuses", false, false},
        {"the disk refuses in the guided installation", true, false},
    };
    const QByteArray lavoro = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        delete schermo.data();
        shell::stato().ProceduraGuidataAttiva = c.guidata;
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), c.controllo ? QByteArray("000001\r\n").repeated(100) : lavoro);
        Apro();
        Clicco("USER_MAPS\\LPG");
        Campi(QStringLiteral("FIAT"), QStringLiteral("PUNTO"), QStringLiteral("V93"), QStringLiteral("SET"));
        {
            const testsupport::LimiteFile limite(c.controllo ? RLIM_INFINITY : 64);
            schermo->SalvaFClick();
        }
        const QString atteso = c.controllo ? Salva("SEGNALAZIONE1.12").section(u'%', 0, 0) : Salva("SEGNALAZIONE1.1").section(u'%', 0, 0);
        EXPECT_TRUE(schermo->Segnalazione1.Caption().startsWith(atteso)) << schermo->Segnalazione1.Caption().toStdString();
        EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT"))));
        EXPECT_TRUE(QFileInfo(cartella.file(QStringLiteral("USER_MAPS/LPG"))).isDir()) << "the fuel folder stays";
        EXPECT_TRUE(Chiave(QStringLiteral("USER_MAPS\\LPG\\FIAT")).isEmpty());
        EXPECT_EQ(invii, 0);
    }
}

// A language file whose keys are there and whose values are empty (an untranslated copy): the
// save's refusal names the key of its text with its values, the file and what is wrong with
// it, instead of a blank; nothing is filed and no folder made.
TEST_F(SchermoSalva, Save_RefusedWithAnUntranslatedLanguageFile_NamesTheKeyTheFileAndTheReason)
{
    const std::optional<QByteArray> vuoti = testsupport::TestiVuoti(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"));
    ASSERT_TRUE(vuoti);
    cartella.write(QStringLiteral("INGLESE.L93"), *vuoti);
    cartella.write(QStringLiteral("ORBMAPPA.TMP"), QByteArray("000001\r\n").repeated(100));
    Apro();
    Clicco("USER_MAPS\\LPG");
    Campi(QStringLiteral("FIAT"), QStringLiteral("PUNTO"), QStringLiteral("V93"), QStringLiteral("SET"));
    schermo->SalvaFClick();
    EXPECT_EQ(schermo->Segnalazione1.Caption(),
              QStringLiteral("[SalvaORB] SEGNALAZIONE1.12: [SEGNALAZIONI] FILE_CORTO: ")
                  + QDir::toNativeSeparators(cartella.file(QStringLiteral("ORBMAPPA.TMP"))) + QStringLiteral(", 100, 3123"));
    EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT"))));
    EXPECT_EQ(invii, 0);
}

// A set that cannot be filed, or a name that cannot be used, is told on the screen with the
// folder and the disk's reason, and the reason stays while the ECU's status comes and goes:
// ten seconds of status answers with the choice complete leave it; the engine's text covers
// it while the engine runs and gives it back after; only the installer changing the choice
// (a name typed, a node clicked) ends it. A hint of a name not filled in goes once the names
// are filled in, as before. Driven by the keyboard on the active window.
TEST_F(SchermoSalva, Reasons_StayUntilTheInstallerChangesWhatTheyName_HintsGoWithTheChoiceComplete)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> prima;   // the fault laid before Save
        std::function<QString()> atteso;
        rlim_t limite = RLIM_INFINITY;   // bytes a file may take while Save runs
    };
    const QString cartellaSet = cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1"));
    const auto motivo1 = [this](const QString &cartellaMostrata, const QString &ragione) {
        return Salva("SEGNALAZIONE1.1").arg(QDir::toNativeSeparators(cartellaMostrata)) + QStringLiteral(" (") + ragione + u')';
    };
    const Caso casi[] = {
        {"DiskFull", [] {}, [&] { return motivo1(cartellaSet, QString::fromLocal8Bit(std::strerror(EFBIG))); }, 64},
        {"AFileWhereTheFolderGoes", [this] { cartella.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO"), "x"); },
         [&] { return motivo1(cartellaSet, QString::fromLocal8Bit(std::strerror(ENOTDIR))); }},
        {"ANameThatCannotBeUsed", [this] { schermo->NomeModello.setText(QStringLiteral("PU:NTO")); },
         [this] { return Salva("SEGNALAZIONE1.10").arg(Salva("LABSF.1"), QStringLiteral("PU:NTO")); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QDir(cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT"))).removeRecursively();
        delete schermo.data();
        Apro();
        schermo->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
        Clicco("USER_MAPS\\LPG");
        Campi(QStringLiteral("FIAT"), QStringLiteral("PUNTO"), QStringLiteral("ECU1"), QString());
        schermo->NomeOrbMod.setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(&schermo->NomeOrbMod, QStringLiteral("SET"));
        c.prima();
        Stato(0);
        ASSERT_TRUE(schermo->SalvaF.Enabled());
        {
            const testsupport::LimiteFile limite(c.limite);
            QTest::keyClick(&schermo->NomeOrbMod, Qt::Key_S, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !schermo->Segnalazione1.Caption().isEmpty(); }, 2000));
        }
        const QString atteso = c.atteso();
        EXPECT_EQ(schermo->Segnalazione1.Caption().toStdString(), atteso.toStdString());
        EXPECT_EQ(invii, 0);
        // Ten seconds of status answers, the choice complete and the engine off.
        const int stati = StatiLetti();
        Avanzo([] { return false; }, 500);
        EXPECT_GE(StatiLetti() - stati, 30);
        EXPECT_EQ(schermo->Segnalazione1.Caption(), atteso) << "still told 10 s later";
        EXPECT_TRUE(schermo->SalvaF.Enabled());
        // The engine started: the gate's text; stopped again: the reason back.
        Stato(2);
        EXPECT_EQ(schermo->Segnalazione1.Caption(), Salva("SEGNALAZIONE.5"));
        Stato(0);
        EXPECT_EQ(schermo->Segnalazione1.Caption(), atteso);
        // The installer types in the name: the reason is over.
        schermo->NomeOrbMod.setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&schermo->NomeOrbMod, Qt::Key_End);
        QTest::keyClicks(&schermo->NomeOrbMod, QStringLiteral("2"));
        EXPECT_TRUE(schermo->Segnalazione1.Caption().isEmpty());
    }

    // A node clicked ends a reason too; the program putting names into the boxes does not.
    delete schermo.data();
    Apro();
    Clicco("USER_MAPS\\LPG");
    Campi(QStringLiteral("FIAT"), QStringLiteral("PU:NTO"), QStringLiteral("ECU1"), QStringLiteral("SET"));
    schermo->SalvaFClick();
    const QString rifiuto = Salva("SEGNALAZIONE1.10").arg(Salva("LABSF.1"), QStringLiteral("PU:NTO"));
    ASSERT_EQ(schermo->Segnalazione1.Caption(), rifiuto);
    schermo->NomeOrbMod.setText(QStringLiteral("ALTRO"));
    Stato(0);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), rifiuto);
    schermo->LMappe.NodeClick(Chiave(QStringLiteral("USER_MAPS\\LPG")));
    EXPECT_TRUE(schermo->Segnalazione1.Caption().isEmpty());

    // A hint of a name not filled in goes at the first status answer once the names are.
    Campi(QStringLiteral("FIAT"), QStringLiteral("PUNTO"), QStringLiteral("ECU1"), QString());
    schermo->SalvaFClick();
    ASSERT_EQ(schermo->Segnalazione1.Caption(), Salva("SEGNALAZIONE1.9"));
    Stato(0);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Salva("SEGNALAZIONE1.9"));
    schermo->NomeOrbMod.setText(QStringLiteral("SET"));
    Stato(0);
    EXPECT_TRUE(schermo->Segnalazione1.Caption().isEmpty());
    EXPECT_EQ(invii, 0);
}

// A root or a fuel folder clicked keeps the brand, model, ECU and name typed, and lists that
// ECU folder under the fuel folder now chosen. With the root alone Save files nothing and
// asks for a fuel folder, through the status answers that follow, until one is clicked.
TEST_F(SchermoSalva, Choice_ARootOrFuelClickKeepsTheTypedNames_TheRootAloneAsksForAFuelUntilOneIsChosen)
{
    cartella.write(QStringLiteral("USER_MAPS/CNG/FIAT/PUNTO/ECU1/METANO.F93"), "S0");
    Apro();
    Stato(0);
    Clicco("USER_MAPS\\LPG");
    Campi(QStringLiteral("FIAT"), QStringLiteral("PUNTO"), QStringLiteral("ECU1"), QStringLiteral("SET"));
    const struct
    {
        const char *nodo;
        const char *base;
        int elencati;   // entries of the typed ECU folder under the base
    } casi[] = {{"USER_MAPS\\CNG", "USER_MAPS\\CNG", 1}, {"USER_MAPS\\LPG", "USER_MAPS\\LPG", 0}, {"USER_MAPS", "", 0}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nodo);
        schermo->LMappe.NodeClick(Chiave(QString::fromLatin1(c.nodo)));
        EXPECT_EQ(schermo->PercorsoBase(), QString::fromLatin1(c.base));
        EXPECT_EQ(schermo->NomeMarca.Text(), QStringLiteral("FIAT"));
        EXPECT_EQ(schermo->NomeModello.Text(), QStringLiteral("PUNTO"));
        EXPECT_EQ(schermo->NomeCentralina.Text(), QStringLiteral("ECU1"));
        EXPECT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("SET"));
        EXPECT_EQ(schermo->ListaOVQ1.ListCount(), c.elencati);
    }

    const int beep = platform::beepCount();
    schermo->SalvaF.Click();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Salva("SEGNALAZIONE1.0"));
    const int stati = StatiLetti();
    Avanzo([] { return false; }, 100);
    EXPECT_GE(StatiLetti() - stati, 5);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Salva("SEGNALAZIONE1.0")) << "the names all filled in";
    EXPECT_EQ(invii, 0);
    EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("USER_MAPS/FIAT"))));

    schermo->LMappe.NodeClick(Chiave(QStringLiteral("USER_MAPS\\LPG")));
    EXPECT_TRUE(schermo->Segnalazione1.Caption().isEmpty());
    schermo->SalvaF.Click();
    EXPECT_EQ(invii, 1);
    EXPECT_TRUE(QFileInfo::exists(cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/SET.F93"))));
}

// The screen opened on the last save has its tree open: a double-click on the open root, as
// on a closed one, leaves it open, and the names stay.
TEST_F(SchermoSalva, Choice_ADoubleClickOnTheOpenRootKeepsItOpenAndTheNames)
{
    cartella.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/UNO.F93"), "S0");
    files::stato().PercorsoSalvaOnline = QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    files::stato().FileSalvaOnline = QStringLiteral("UNO");
    Apro();
    const QString radice = Chiave(QStringLiteral("USER_MAPS"));
    ASSERT_TRUE(schermo->LMappe.isExpanded(radice));
    ASSERT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("UNO"));
    QTreeWidgetItem *nodo = schermo->LMappe.topLevelItem(0);
    ASSERT_NE(nodo, nullptr);
    for (bool apertaPrima : {true, false}) {
        SCOPED_TRACE(apertaPrima);
        schermo->LMappe.setExpanded(radice, apertaPrima);
        const QPoint punto = schermo->LMappe.visualItemRect(nodo).center();
        QTest::mouseDClick(schermo->LMappe.viewport(), Qt::LeftButton, {}, punto);
        EXPECT_TRUE(schermo->LMappe.isExpanded(radice));
        EXPECT_EQ(schermo->NomeMarca.Text(), QStringLiteral("FIAT"));
        EXPECT_EQ(schermo->NomeCentralina.Text(), QStringLiteral("ECU1"));
        EXPECT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("UNO"));
    }
}

// The screen offers the last save's folder and name, in the guided installation's second
// save step and online alike: Save over that set asks, naming it and its files, No the
// default; No keeps every file of it byte for byte and sends nothing, Yes replaces it.
TEST_F(SchermoSalva, Save_OverTheOfferedLastSet_AsksNamingItNoByDefault_NoKeepsItByteForByte)
{
    const QString relativa = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1");
    for (bool guidata : {true, false}) {
        SCOPED_TRACE(guidata);
        cartella.write(relativa + QStringLiteral("/PRIMO.F93"), "S0 VECCHIO");
        cartella.write(relativa + QStringLiteral("/PRIMO.A93"), "VECCHIA");
        const auto vecchio = File(relativa);
        files::stato().PercorsoSalvaOnline = QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
        files::stato().FileSalvaOnline = QStringLiteral("PRIMO");
        shell::stato().ProceduraGuidataAttiva = guidata;
        domande.clear();
        invii = 0;
        delete schermo.data();
        Apro();
        Stato(0);
        ASSERT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("PRIMO"));

        Rispondo(shell::Risposta::No);
        schermo->SalvaF.Click();
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SOSTITUISCOSET")
                                        .arg(QDir::toNativeSeparators(relativa + QStringLiteral("/PRIMO")),
                                             QStringLiteral("PRIMO.F93, PRIMO.A93")));
        EXPECT_EQ(domande[0].predefinito, 1) << "No the default";
        EXPECT_EQ(File(relativa), vecchio);
        EXPECT_EQ(invii, 0);
        EXPECT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Scelta) << "the choice stays";

        Rispondo(shell::Risposta::Si);
        schermo->SalvaF.Click();
        EXPECT_EQ(domande.size(), 2u);
        EXPECT_EQ(invii, 1);
        EXPECT_NE(File(relativa).at(QStringLiteral("PRIMO.F93")), vecchio.at(QStringLiteral("PRIMO.F93")));
        EXPECT_EQ(File(relativa).at(QStringLiteral("PRIMO.A93")), cartella.read(QStringLiteral("MAPPA.TMP")));
    }
}

TEST_F(SchermoSalva, Layout_BothButtonRows_HiddenButtonsAtEachResize_TallerGuidedTreeAt1024x768)
{
    for (bool guidata : {false, true}) {
        SCOPED_TRACE(guidata ? "guided" : "menu");
        shell::stato().ProceduraGuidataAttiva = guidata;
        delete schermo.data();
        Apro();
        schermo->TastoOK.setVisible(true);
        schermo->AvantiTar.setVisible(true);
        schermo->resize(1100, 760);
        EXPECT_FALSE(schermo->TastoOK.isVisibleTo(schermo));
        EXPECT_FALSE(schermo->AvantiTar.isVisibleTo(schermo));
        EXPECT_EQ(schermo->IndietroTar.isVisibleTo(schermo), guidata);
        EXPECT_EQ(schermo->SalvaF.x() > schermo->EsciF.x(), guidata);
        EXPECT_EQ(schermo->NoF.geometry(), schermo->Esci.geometry());
        EXPECT_EQ(schermo->TastoOK.geometry(), schermo->Esci.geometry());
        if (guidata) {
            EXPECT_EQ(schermo->EsciF.geometry(), schermo->Esci.geometry());
        }
        const int centro = schermo->width() / 2;
        EXPECT_LE(std::abs(schermo->Esci.geometry().center().x() - centro), 1);
        EXPECT_LE(std::abs(schermo->LMappe.geometry().center().x() - centro), 1);
        EXPECT_GE(schermo->ListaOVQ1.x(), schermo->LMappe.geometry().right());
        EXPECT_EQ(schermo->ListaOVQ1.y(), schermo->NomeModello.y());
        for (QSize dimensione : {QSize(900, 620), QSize(1100, 760)}) {
            schermo->resize(dimensione);
            const QStringList difetti = provaschermi::DifettiDisposizione(*schermo);
            EXPECT_TRUE(difetti.isEmpty()) << difetti.join(u'\n').toStdString();
        }
        // During the run: the line of the transfer above its bar, neither over the other.
        schermo->Segnalazione1.setCaption(
            shell::SostituiscoMarcatore(shell::TestoSegnalazioni("SEGNALAZIONE_5"), QStringLiteral("Fxx"), shell::edizione().EstImmagine));
        schermo->BarraPercentuale.setVisible(true);
        for (QSize dimensione : {QSize(900, 620), QSize(1100, 760)}) {
            schermo->resize(dimensione);
            const QStringList difetti = provaschermi::DifettiDisposizione(*schermo);
            EXPECT_TRUE(difetti.isEmpty()) << difetti.join(u'\n').toStdString();
            EXPECT_LT(schermo->Segnalazione1.geometry().bottom(), schermo->BarraPercentuale.y());
        }
        schermo->BarraPercentuale.setVisible(false);
    }
    const int altezza = schermo->LMappe.height();
    risoluzione = QSize(1024, 768);
    schermo->Disposizione();
    EXPECT_GT(schermo->LMappe.height(), altezza);
    EXPECT_LE(schermo->LMappe.height(), int(altezza * 1.2) + 1);
    EXPECT_TRUE(provaschermi::DifettiDisposizione(*schermo).isEmpty()) << provaschermi::DifettiDisposizione(*schermo).join(u'\n').toStdString();
    // The client area of a 1024 x 768 screen.
    schermo->resize(1010, 600);
    EXPECT_TRUE(provaschermi::DifettiDisposizione(*schermo).isEmpty()) << provaschermi::DifettiDisposizione(*schermo).join(u'\n').toStdString();
    shell::stato().ProceduraGuidataAttiva = false;
    delete schermo.data();
    Apro();
    schermo->resize(1100, 760);
    const int senzaGuida = schermo->LMappe.height();
    schermo->Disposizione();
    EXPECT_EQ(schermo->LMappe.height(), senzaGuida) << "only the guided tree grows";
}

TEST_F(SchermoSalva, Reconnection_InTheChoiceFillsTheTreeAgain_CodeMinusOne)
{
    Apro();
    EXPECT_TRUE(Chiave(QStringLiteral("USER_MAPS\\LPG\\NUOVA")).isEmpty());
    QDir().mkpath(cartella.file(QStringLiteral("USER_MAPS/LPG/NUOVA")));
    kline::stato().CodiceRichiesta = 5;
    kline::RiprendoOperazione();
    EXPECT_FALSE(Chiave(QStringLiteral("USER_MAPS\\LPG\\NUOVA")).isEmpty());
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    // The write-back's own codes are the run's.
    QDir().mkpath(cartella.file(QStringLiteral("USER_MAPS/LPG/ALTRA")));
    kline::stato().CodiceRichiesta = 626;
    kline::RiprendoOperazione();
    EXPECT_TRUE(Chiave(QStringLiteral("USER_MAPS\\LPG\\ALTRA")).isEmpty());
    EXPECT_EQ(kline::stato().CodiceRichiesta, 626);
}

} // namespace

namespace {

// With the image changed in the tuning group, choosing another group shows the save screen;
// with the engine off the ECU allows the save, and SALVA files the set into new brand, model
// and ECU folders with an S-record member srec_info takes.
TEST_F(SchermoSalva, EndToEnd_GroupChangeWithChanges_SaveIntoNewFolders_ImagePassesSrecInfo)
{
    shell::RegistroVideata(QStringLiteral("SeqFasato"),
                           [](QWidget *parent) { return std::make_unique<screens::SeqFasato>(parent); });
    shell::CaricoMenu();
    screens::SeqFasato *menu = screens::MenuPrincipale();
    ASSERT_NE(menu, nullptr);
    menu->ScelgoGruppo(1);
    shell::stato().ParametriModificati = true;
    live.statoCentralina[0] = 2;
    menu->ScelgoGruppo(3);
    schermo = dynamic_cast<screens::SalvaORB *>(shell::VideataInFronte());
    ASSERT_NE(schermo, nullptr);
    EXPECT_EQ(schermo->CodiceMenu(), 3);
    EXPECT_FALSE(menu->Enabled());

    Stato(2);
    EXPECT_FALSE(schermo->SalvaF.Enabled());
    Stato(0);
    ASSERT_TRUE(schermo->SalvaF.Enabled());
    Clicco("USER_MAPS\\LPG");
    Campi(QStringLiteral("MARCA"), QStringLiteral("MODELLO"), QStringLiteral("CENTRALINA"), QStringLiteral("CLIENTE"));
    schermo->SalvaF.Click();
    EXPECT_EQ(invii, 1);
    const QString immagine = cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/CENTRALINA/CLIENTE.F93"));
    ASSERT_TRUE(QFileInfo::exists(immagine));
    EXPECT_TRUE(QFileInfo::exists(cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/CENTRALINA/CLIENTE.A93"))));
    const QString srecInfo = QStandardPaths::findExecutable(QStringLiteral("srec_info"));
    if (srecInfo.isEmpty())
        GTEST_SKIP() << "srec_info is not installed";
    QProcess p;
    p.start(srecInfo, {immagine});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The screen stays until the write-back ends: the status is still polled.
    Stato(0);
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
}

} // namespace

// The missing-key notice is known by what the line was set to show, not by its words: with
// its text in the language file or gone from it, Save without the access key tells it, and the
// next Save with the key puts the line's instruction back in its place.
TEST_F(SchermoSalva, MissingKeyNotice_GoesAtTheNextSaveWithTheKey_WithItsTextMissingFromTheLanguageFile)
{
    const struct
    {
        const char *nome;
        bool senzaTesto;
    } casi[] = {{"TextPresent", false}, {"TextMissing", true}};
    const QString lingua = cartella.file(QStringLiteral("INGLESE.L93"));
    const QByteArray originale = cartella.read(QStringLiteral("INGLESE.L93"));
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        cartella.write(QStringLiteral("INGLESE.L93"), originale);
        if (c.senzaTesto) {
            const std::optional<QByteArray> senza =
                testsupport::TestiSenzaChiave(lingua, "AccessoSicuro", "CHIAVEMANCANTE");
            ASSERT_TRUE(senza);
            cartella.write(QStringLiteral("INGLESE.L93"), *senza);
        }
        ASSERT_EQ(shell::EsisteTesto(QStringLiteral("AccessoSicuro"), QStringLiteral("CHIAVEMANCANTE")), !c.senzaTesto);
        delete schermo.data();
        Apro();
        Clicco("USER_MAPS\\LPG");
        Campi(QStringLiteral("FIAT"), QStringLiteral("PUNTO"), QStringLiteral("ECU1"), QString());
        Stato(0);
        const auto chiave = std::exchange(kline::agganci().Chiave, {});
        ASSERT_TRUE(shell::ScrivoProfilo(shell::FileImpostazioni().path(), QStringLiteral("SERIALE"),
                                         QStringLiteral("CHIAVEACCESSO"), QString()));
        ASSERT_FALSE(kline::ChiaveDisponibile());
        schermo->SalvaFClick();
        EXPECT_EQ(schermo->Segnalazione.Caption(), kline::TestoChiaveMancante());
        ASSERT_TRUE(shell::ScrivoProfilo(shell::FileImpostazioni().path(), QStringLiteral("SERIALE"),
                                         QStringLiteral("CHIAVEACCESSO"), QStringLiteral("12345678")));
        ASSERT_TRUE(kline::ChiaveDisponibile());
        schermo->SalvaFClick();
        EXPECT_EQ(schermo->Segnalazione.Caption(), Salva("SEGNALAZIONE.0"));
        kline::agganci().Chiave = chiave;
    }
    EXPECT_EQ(invii, 0);
}
