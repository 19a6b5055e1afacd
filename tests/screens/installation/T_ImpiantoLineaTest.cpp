// The online installation screen end to end: the real link on a fake line, the simulated
// ECU's installation sets answering, the screen opened, read, edited and left with Yes.
#include "AmbienteImpianto.h"
#include "ecu/LineaLink.h"

#include "catalog/Database.h"
#include "kline/ListeSeguite.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include "simulator/ImpiantoSimulato.h"
#include "simulator/ProfiliEcu.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/Conferme.h"
#include "ecu/installation/Installazione.h"
#include "ecu/live/CollegamentoLive.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "screens/installation/T_Impianto.h"
#include "shell/MsgBox1.h"
#include "screens/Prove.h"
#include "shell/Prove.h"

#include <QCoreApplication>
#include <QPointer>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace screens;
using namespace provaimpianto;
using ecusim::ImpiantoSimulato;

namespace {

constexpr int Passo = 20;   // ms of the fake clock per step

class T_ImpiantoLinea : public AmbienteImpianto
{
protected:
    void SetUp() override
    {
        AmbienteImpianto::SetUp();
        Edizione(QStringLiteral("V93M KPW"));
        sim.ImpostoIniettori(sim.Iniettori() + ImpiantoSimulato::Parola(123));   // Phi
        screens::prove::ImpostoServiziCoda(nullptr);     // the real write queue of the link
        kline::agganci().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        ecu::RegistroBracciImpianto(ecu::BracciLettura());
        RegistroT_Impianto();
        shell::stato().VideataAttiva = 0;
        kline::stato().VersioneSoftware = 23;
        kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("QN231004000001");
        profilo.codiceHardware = "QN231004000001";
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
        shell::prove::ImpostoVisualizzatore([this](const QString &, int codice, const QString &, int) {
            domande.push_back(codice);
            return shell::Risposta::Si;
        });
    }
    void TearDown() override
    {
        shell::prove::ImpostoVisualizzatore({});
        delete schermo.data();
        linea.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kline::CancelloGestori();
        kline::agganci().reset();
        kline::stato().reset();
        AmbienteImpianto::TearDown();
    }

    // Steps until fine() holds or the budget runs out; the ECU answers the installation
    // sets, the live record and the keep-alive, and stays silent where muta says so.
    bool Avanzo(const std::function<bool()> &fine, int passi = 2000)
    {
        for (int i = 0; i < passi && !fine(); ++i) {
            QElapsedTimer passo;
            passo.start();
            linea->Avanzo(Passo, [this](const QByteArray &r) -> std::optional<QByteArray> {
                richiesteEcu.append(r);
                if (muta && muta(r))
                    return std::nullopt;
                if (auto risposta = sim.Rispondo(r))
                    return r == QByteArray("\x21\xC6", 2) && iniettoriTagliati ? risposta->left(*iniettoriTagliati)
                                                                             : risposta;
                if (r == QByteArray("\x3E", 1))
                    return QByteArray("\x7E\x00", 2);
                if (r == QByteArray("\x21\xA6", 2))
                    return QByteArray("\x61\xA6", 2) + QByteArray(12, '\0');
                return ecusim::RispostaSessione(profilo, r);
            });
            passoPiuLungoMs = std::max(passoPiuLungoMs, passo.elapsed());
        }
        return fine();
    }

    T_Impianto &Apro()
    {
        QElapsedTimer apertura;
        apertura.start();
        schermo = new T_Impianto;
        schermo->resize(1000, 700);
        passoPiuLungoMs = std::max(passoPiuLungoMs, apertura.elapsed());
        return *schermo;
    }
    bool Letto() const { return schermo && schermo->Cilindrata.Text().trimmed() == QStringLiteral("1598"); }
    bool Chiuso() const { return shell::stato().VideataAttiva != CodiceT_Impianto; }
    int Scritture(const char *inizio) const
    {
        int n = 0;
        for (const QByteArray &r : richiesteEcu)
            n += r.startsWith(QByteArray(inizio, 2)) ? 1 : 0;
        return n;
    }
    // The ECU's sets expected after the installer's edit.
    QByteArray ImpiantoAtteso(const QByteArray &prima) const
    {
        QByteArray b = prima;
        return b.replace(5, 2, ImpiantoSimulato::Parola(1800));
    }

    ImpiantoSimulato sim;
    ecusim::ProfiloEcu profilo;
    std::unique_ptr<ecutest::LineaLink> linea;
    std::function<bool(const QByteArray &)> muta;
    std::optional<int> iniettoriTagliati;   // the injector answer cut to these bytes
    QList<QByteArray> richiesteEcu;
    QPointer<T_Impianto> schermo;
    std::vector<int> domande;
    qint64 passoPiuLungoMs = 0;    // the longest the screen held the thread in one event
};

TEST_F(T_ImpiantoLinea, OpenReadEditAndLeaveWithYes_WritesReachTheEcuByteExactAndTheFilesHoldThem)
{
    const QByteArray impiantoEcu = sim.Impianto(), limitiEcu = sim.Limiti(), iniettoriEcu = sim.Iniettori();
    Apro();
    ASSERT_TRUE(Avanzo([this] { return Letto(); })) << QByteArrayList(richiesteEcu).join(" ").toHex(' ').toStdString();
    EXPECT_EQ(Scritture("\x21\xC5"), 1);
    EXPECT_EQ(Scritture("\x21\xB4"), 1);
    ASSERT_TRUE(Avanzo([this] { return Scritture("\x21\xC6") == 1; }));

    p.CilindrataMotore.Valore = 1800;
    schermo->Cilindrata.setText(QStringLiteral("1800"));
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_EQ(domande, std::vector<int>{35});
    ASSERT_TRUE(Avanzo([this] { return sim.scritture.size() == 3 && Chiuso(); }))
        << QByteArrayList(richiesteEcu).join(" ").toHex(' ').toStdString();

    EXPECT_EQ(sim.scritture[0], ImpiantoSimulato::Byte({0x3B, 0xB4}) + limitiEcu);
    EXPECT_EQ(sim.scritture[1], ImpiantoSimulato::Byte({0x3B, 0xC5}) + ImpiantoAtteso(impiantoEcu));
    EXPECT_EQ(sim.scritture[2], ImpiantoSimulato::Byte({0x3B, 0xC6}) + iniettoriEcu);
    EXPECT_EQ(LeggoRecord(Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001800"));
    EXPECT_FALSE(ControlloCambiamentiImpianto());
}

TEST_F(T_ImpiantoLinea, TimeOutMidExitSendsTheQueueAgainAndEndsWithEcuAndFilesEqual)
{
    const QByteArray impiantoEcu = sim.Impianto();
    Apro();
    ASSERT_TRUE(Avanzo([this] { return Letto() && Scritture("\x21\xC6") == 1; }));

    p.CilindrataMotore.Valore = 1800;
    schermo->Cilindrata.setText(QStringLiteral("1800"));
    // The second write meets a silent ECU once.
    int silenzi = 1;
    muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xC5") && silenzi-- > 0; };
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso() && kline::stato().CodaMessaggi.PosizioneLista == -1; }, 5000))
        << QByteArrayList(richiesteEcu).join(" ").toHex(' ').toStdString();

    EXPECT_EQ(Scritture("\x3B\xC5"), 2);
    // After the rebuilt link, the whole queue once more and no start read.
    QStringList dopo;
    for (const QByteArray &r : richiesteEcu.mid(richiesteEcu.lastIndexOf(QByteArray("\x81", 1)) + 1))
        dopo << QString::fromLatin1(r.left(2).toHex(' '));
    EXPECT_EQ(dopo, QStringList({"10 81", "1a 80", "10 86", "3b b4", "3b c5", "3b c6"}));
    EXPECT_EQ(sim.Impianto(), ImpiantoAtteso(impiantoEcu));
    EXPECT_EQ(LeggoRecord(Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001800"));
    ASSERT_FALSE(sim.scritture.isEmpty());
    EXPECT_EQ(sim.scritture.last(), ImpiantoSimulato::Byte({0x3B, 0xC6}) + sim.Iniettori());
}

// A last RPM breakpoint typed as 99999 in the box stops at 9999; the fill and the writes
// stay within what the ECU's words carry, and the simulated ECU ends with a rising row. A
// falling row is stored by OK and refused by the leaving's check, with its message and the
// box open again: it never reaches the ECU.
TEST_F(T_ImpiantoLinea, TypedBreakpointsReachTheEcuOnlyWithinTheirWordsAndRising)
{
    Apro();
    ASSERT_TRUE(Avanzo([this] { return Letto() && Scritture("\x21\xC6") == 1; }));
    schermo->AvanzateImpianto.Click();
    auto &giri = schermo->LimGiri;
    giri(16).setText(QString());
    QTest::keyClicks(&giri(16), QStringLiteral("99999"));
    giri(16).LostFocus();
    EXPECT_EQ(giri(16).Text(), QStringLiteral("9999"));

    giri(0).setText(QStringLiteral("9999"));
    giri(16).setText(QStringLiteral("800"));
    EXPECT_TRUE(schermo->ConfermoLimiti());
    EXPECT_FALSE(schermo->BoxLimiti.Visible());
    EXPECT_EQ(p.LimitiGiri[0].Valore, 9999);
    EXPECT_EQ(p.LimitiGiri[16].Valore, 800);
    const qsizetype scritte = sim.scritture.size();
    EXPECT_FALSE(schermo->Uscita());
    EXPECT_TRUE(schermo->BoxLimiti.Visible());
    EXPECT_EQ(giri(0).BackColor(), platform::colour::Red);
    EXPECT_TRUE(schermo->Segnalazione.Caption().contains(QStringLiteral("above"))) << schermo->Segnalazione.Caption().toStdString();
    Avanzo([] { return false; }, 100);
    EXPECT_EQ(sim.scritture.size(), scritte) << "nothing written";

    giri(0).setText(QStringLiteral("800"));
    giri(16).setText(QStringLiteral("9999"));
    giri(16).LostFocus();
    ASSERT_TRUE(schermo->ConfermoLimiti());
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return sim.scritture.size() == 3 && Chiuso(); }))
        << QByteArrayList(richiesteEcu).join(" ").toHex(' ').toStdString();
    int prima = -1;
    for (int i = 0; i < 17; ++i) {
        const int w = std::uint8_t(sim.Limiti()[2 * i]) | std::uint8_t(sim.Limiti()[2 * i + 1]) << 8;
        EXPECT_GT(w, prima) << i;
        EXPECT_LE(w, 9999) << i;
        prima = w;
    }
    EXPECT_EQ(prima, 9999);
}

// Throttle breakpoints held off the whole-percent grid go back to the ECU as they were read
// when the exit writes another change.
TEST_F(T_ImpiantoLinea, ThrottleBreakpointsNotEditedGoBackAsTheWordsRead)
{
    const int grezzi[] = {701, 936, 1165};   // 0, 6 and 12 %, off the grid
    QByteArray limitiEcu = sim.Limiti();
    for (int i = 0; i < 3; ++i)
        limitiEcu.replace(68 + 2 * i, 2, ImpiantoSimulato::Parola(grezzi[i]));
    sim.ImpostoLimiti(limitiEcu);
    Apro();
    ASSERT_TRUE(Avanzo([this] { return Letto() && Scritture("\x21\xC6") == 1; }));
    p.CilindrataMotore.Valore = 1800;
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return sim.scritture.size() == 3 && Chiuso(); }));
    EXPECT_EQ(sim.scritture[0], ImpiantoSimulato::Byte({0x3B, 0xB4}) + limitiEcu);
    EXPECT_EQ(sim.Limiti(), limitiEcu);
    EXPECT_EQ(LeggoRecord(Mappe(), 66), QByteArray("001165"));
}

// A catalogue that does not open leaves the screen's lists empty: the screen reads the ECU as
// ever, tells once why (the file and the reason), and never holds the thread long, even with
// the catalogue held by another program.
TEST_F(T_ImpiantoLinea, CatalogueThatDoesNotOpen_ToldOnceWithTheFileAndTheReason_TheScreenKeepsItsPace)
{
    const QString file = catalog::PercorsoCatalogo(cartella.path(), shell::edizione().DatabaseSensori);
    const QString altro = QStringLiteral("altro_programma");
    const auto testo = [](const char *chiave) {
        return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
    };
    const struct
    {
        const char *caso;
        std::function<void()> prepara;
        QString motivo;
    } casi[] = {
        {"wrong password",
         [] {
             shell::FileImpostazioni().writeString(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("PASSWORDCATALOGO"),
                                                   QStringLiteral("ZZZZZ"));
         },
         testo("MOTIVO_DATABASE.PASSWORD").arg(QStringLiteral("PASSWORDCATALOGO"))},
        {"held by another program",
         [&] {
             QSqlDatabase db = catalog::AproConnessione(altro, file, false,
                                                        catalog::PasswordImpostazioni(QStringLiteral("PASSWORDCATALOGO")));
             QSqlQuery q(db);
             ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
             ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
         },
         testo("MOTIVO_DATABASE.OCCUPATO")},
        {"cut short", [&] { ASSERT_TRUE(QFile::resize(file, 1000)); }, testo("MOTIVO_DATABASE.NONDATABASE")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        const QByteArray catalogo = cartella.read(QStringLiteral("SENSORI/SENSORI_PROVA.MDB"));
        catalog::AzzeroStatoCatalogo();
        richiesteEcu.clear();
        c.prepara();
        QStringList avvisi;
        const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                                  [&avvisi](const QString &t) { avvisi << t; });
        passoPiuLungoMs = 0;
        Apro();
        ASSERT_TRUE(Avanzo([this] { return Letto() && Scritture("\x21\xC6") == 1; }))
            << QByteArrayList(richiesteEcu).join(" ").toHex(' ').toStdString();
        // Another lookup of the same opening fails too, and is not told again.
        schermo->TurboAsp.setListIndex(1);
        QObject::disconnect(connessione);

        EXPECT_EQ(avvisi, QStringList{testo("CATALOGO_ILLEGGIBILE").arg(QDir::toNativeSeparators(file), c.motivo)});
        for (platform::ComboBox *lista : {&schermo->NCilindri, &schermo->ListaIniettori, &schermo->ListaCommutatori})
            EXPECT_EQ(lista->ListCount(), 0);
        EXPECT_LT(passoPiuLungoMs, 1000);
        delete schermo.data();
        catalog::ChiudoDatabase(altro);
        cartella.write(QStringLiteral("SENSORI/SENSORI_PROVA.MDB"), catalogo);
        QFile::remove(cartella.file(QStringLiteral("VARODEX93.INI")));
    }
    // The catalogue whole again: the lists filled, nothing told.
    catalog::AzzeroStatoCatalogo();
    richiesteEcu.clear();
    QStringList avvisi;
    const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                              [&avvisi](const QString &t) { avvisi << t; });
    Apro();
    ASSERT_TRUE(Avanzo([this] { return Letto() && Scritture("\x21\xC6") == 1; }));
    QObject::disconnect(connessione);
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
    EXPECT_GT(schermo->NCilindri.ListCount(), 0);
    EXPECT_GT(schermo->ListaCommutatori.ListCount(), 0);
}

// An ECU that sends a byte of a coefficient it does not have after the injector set: the set
// is taken without Phi, the screen opens at once and its exit writes the set without it.
TEST_F(T_ImpiantoLinea, InjectorAnswerOneByteShortOfPhi_OpensWithoutPhi_TheExitWritesTheSetWithoutIt)
{
    ecu::CollegoDatiLive();   // the live record polled all along
    iniettoriTagliati = 2 + 43;
    const QByteArray iniettoriEcu = sim.Iniettori();
    Apro();
    ASSERT_TRUE(Avanzo([this] {
        return Letto() && Scritture("\x21\xC6") == 1 && kline::stato().SequenzaMessaggi.PosizioneLista == -1;
    })) << QByteArrayList(richiesteEcu).join(" ").toHex(' ').toStdString();
    Avanzo([] { return false; }, 5000 / Passo);
    EXPECT_EQ(Scritture("\x21\xC6"), 1) << QByteArrayList(richiesteEcu).join(" ").toHex(' ').toStdString();
    EXPECT_FALSE(richiesteEcu.contains(QByteArray("\x81", 1)));
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_FALSE(ecu::installazione().PhiPresente);
    EXPECT_EQ(p.ParametriIniettore[ecu::CampoPhi].Valore, 0);
    EXPECT_EQ(p.ParametriIniettore[20].Valore, ecu::MillisecondiDaTick(63));

    p.CilindrataMotore.Valore = 1800;
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return sim.scritture.size() == 3 && Chiuso(); }))
        << QByteArrayList(richiesteEcu).join(" ").toHex(' ').toStdString();
    EXPECT_EQ(sim.scritture[2], ImpiantoSimulato::Byte({0x3B, 0xC6}) + iniettoriEcu.left(42));
}

} // namespace

// Each of the installation records written "00X000" in the working file: the screen tells the
// file and the line in the installer's words when it opens, and its leaving writes nothing,
// neither the working files nor the ECU, even with a value changed.
TEST_F(T_ImpiantoLinea, WorkingFileRecordNotANumber_RefusalToldWithTheLine_NothingWrittenToTheFilesOrTheEcu)
{
    std::vector<QString> messaggi;
    shell::prove::ImpostoVisualizzatore([&messaggi](const QString &testo, int, const QString &, int) {
        messaggi.push_back(testo);
        return shell::Risposta::Si;
    });
    const QByteArray impiantoEcu = sim.Impianto();
    for (const ecu::VoceImpianto &v : ecu::VociImpianto()) {
        messaggi.clear();
        sim.scritture.clear();
        const QByteArray sano = LeggoRecord(Parametri(), v.numeroRecord);
        ecu::FileRecord(Parametri()).Scrivo(v.numeroRecord, "00X000");
        const QByteArray parametriPrima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
        const QByteArray mappePrima = cartella.read(QStringLiteral("MAPPA.TMP"));
        Apro();
        ASSERT_EQ(messaggi.size(), 1u) << v.numeroRecord;
        EXPECT_TRUE(messaggi[0].contains(QStringLiteral("line %1: \"00X000\"").arg(v.numeroRecord)))
            << messaggi[0].toStdString();
        EXPECT_TRUE(messaggi[0].contains(QStringLiteral("ORBMAPPA.TMP"))) << messaggi[0].toStdString();
        EXPECT_TRUE(messaggi[0].contains(QStringLiteral("Nothing will be written"))) << messaggi[0].toStdString();
        Avanzo([this] { return Letto() && Scritture("\x21\xC6") >= 1; });
        p.CilindrataMotore.Valore = 1800;
        schermo->Cilindrata.setText(QStringLiteral("1800"));
        EXPECT_TRUE(schermo->Uscita()) << v.numeroRecord;
        Avanzo([] { return false; }, 100);
        EXPECT_TRUE(Chiuso()) << v.numeroRecord;
        EXPECT_TRUE(sim.scritture.isEmpty()) << v.numeroRecord << ": nothing written to the ECU";
        EXPECT_EQ(sim.Impianto(), impiantoEcu);
        EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), parametriPrima) << v.numeroRecord;
        EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), mappePrima) << v.numeroRecord;
        EXPECT_EQ(LeggoRecord(Parametri(), v.numeroRecord), QByteArray("00X000"));
        ecu::FileRecord(Parametri()).Scrivo(v.numeroRecord, sano);
        delete schermo.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        richiesteEcu.clear();
    }
}
