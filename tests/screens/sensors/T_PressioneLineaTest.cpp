// The pressure calibration screens end to end: the real link on a fake line, the simulated
// ECU's memory serving the two sets and its live record following the engine state; the
// screen opened, read, both points taken, the physical values typed and the screen left.
#include "AmbienteSensori.h"
#include "ScrittureNonPrese.h"
#include "ecu/LineaLink.h"

#include "simulator/LiveData.h"
#include "simulator/ProfiliEcu.h"
#include "simulator/TaratureSimulate.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/live/CollegamentoLive.h"
#include "ecu/sensors/TaraturePressione.h"
#include "kline/Collegamento.h"
#include "screens/sensors/T_MAP.h"
#include "screens/sensors/T_PressBenz.h"
#include "screens/GuastiSalvataggio.h"
#include "screens/Prove.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <ostream>

namespace tpressionelineatest {

using namespace screens;
using namespace provasensori;
using ecusim::StatoMotore::Minimo;
using ecusim::StatoMotore::Spento;

namespace {

constexpr int Passo = 20;   // ms of the fake clock per step

struct CasoLinea
{
    const char *nome;
    bool benzina;
    const char *elMinimo, *elSpento;     // the live values shown when the points are taken
    const char *fisMinimo, *fisSpento;   // typed
    QByteArray scrittura;                // what the ECU receives
    std::map<int, int> record;           // what the working file and the ECU hold after
};

void PrintTo(const CasoLinea &c, std::ostream *os)
{
    *os << c.nome;
}

const CasoLinea CasoMAP{"Map",
                        false,
                        "215",
                        "810",
                        "400",
                        "1010",
                        QByteArray("\x3B\xD9\x00\x00\x1A\x04\x9B\x05\x19\x22\x00\xD7\x00\x90\x01\x2A\x03\xF2\x03", 19),
                        {{408, 215}, {409, 810}, {410, 400}, {411, 1010}, {119, 0}, {120, 1050}, {121, 1435}}};

const CasoLinea CasoBenzina{
    "PetrolPressure",
    true,
    "620",
    "380",
    "3100",
    "1000",
    QByteArray("\x3B\xDA\x00\x00\x00\x23\x58\xB7\x19\x22\x00\x6C\x02\x1C\x0C\x7C\x01\xE8\x03", 19),
    {{412, 620}, {413, 380}, {414, 3100}, {415, 1000}, {149, 0}, {150, 8960}, {151, -18600}}};

class LineaPressione : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        screens::prove::ImpostoServiziCoda(nullptr);     // the real write queue of the link
        kline::agganci().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        ecu::CollegoDatiLive();
        ecu::RegistroBracciTarature(ecu::BracciLettura());
        RegistroT_MAP();
        RegistroT_PressBenz();
        live.copione = [this](int k) { return ecusim::MotoreInStato(ecusim::ValoriGenerati(k), motore); };
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
    }
    void TearDown() override
    {
        delete schermo.data();
        linea.reset();
        kline::CancelloGestori();
        kline::agganci().reset();
        AmbienteSensori::TearDown();
    }

    bool Avanzo(const std::function<bool()> &fine, int passi = 2000)
    {
        return linea->AvanzoFinche(fine, passi, Passo, [this](const QByteArray &r) -> std::optional<QByteArray> {
            if (rifiuto && r.startsWith(*rifiuto)) {
                rifiuto.reset();
                return QByteArray(1, char(0x7F)) + r[0] + char(0x22);
            }
            if (auto risposta = tarature.Rispondo(r))
                return risposta;
            if (auto risposta = live.Rispondo(r))
                return risposta;
            if (r == QByteArray("\x3E", 1))
                return QByteArray("\x7E\x00", 2);
            return ecusim::RispostaSessione(profilo, r);
        });
    }
    VideataPressione &Apro(bool benzina)
    {
        schermo = benzina ? static_cast<VideataPressione *>(new T_PressBenz) : new T_MAP;
        schermo->resize(1000, 700);
        return *schermo;
    }
    int Richieste(const char *inizio) const
    {
        int n = 0;
        for (const QByteArray &r : linea->Lette)
            n += r.startsWith(QByteArray(inizio, 2)) ? 1 : 0;
        return n;
    }
    QString Traccia() const { return QString::fromLatin1(QByteArrayList(linea->Lette).join(" ").toHex(' ')); }
    bool Chiuso() const { return shell::stato().VideataAttiva == 0; }
    // The engine held in a state until the live record shows its speed, then the point taken.
    void Prendo(int punto, int stato, const char *atteso)
    {
        motore = stato;
        ASSERT_TRUE(Avanzo([&] {
            return schermo->DatiTar(0).Caption().trimmed() == (stato == Minimo ? "800" : "0")
                   && schermo->BoxMinimo.Enabled();
        })) << Traccia().toStdString();
        schermo->Acquisisci(punto).Click();
        ASSERT_EQ(schermo->DatoEl(punto).Caption().trimmed(), QString::fromLatin1(atteso));
    }
    void Digito(int punto, const char *testo)
    {
        schermo->DatoFis(punto).setText(QString::fromLatin1(testo));
        schermo->DatoFis(punto).LostFocus();
    }
    // Opened, read from the ECU, both points taken and both physical values typed.
    void Preparo(const CasoLinea &c)
    {
        Apro(c.benzina);
        // The ECU's set, not the empty working file's, comes on the screen.
        const QString letto = QString::fromLatin1(c.benzina ? "100" : "200");
        ASSERT_TRUE(Avanzo([&] { return schermo->DatoEl(0).Caption() == letto; })) << Traccia().toStdString();
        EXPECT_EQ(Richieste(c.benzina ? "\x21\xDA" : "\x21\xD9"), 1);
        Prendo(0, Minimo, c.elMinimo);
        Prendo(1, Spento, c.elSpento);
        Digito(0, c.fisMinimo);
        Digito(1, c.fisSpento);
    }
    // Prepared, shown and active, so that the focus and the keys reach its boxes.
    void PreparoAttivo(const CasoLinea &c)
    {
        Preparo(c);
        if (HasFatalFailure())
            return;
        schermo->show();
        QApplication::setActiveWindow(schermo);
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    }
    void FileEdEcuUguali(const CasoLinea &c)
    {
        for (auto [n, v] : c.record) {
            EXPECT_EQ(Record(n), ecu::FormaStandard(v)) << "file record " << n;
            EXPECT_EQ(tarature.Record(n), v) << "ECU record " << n;
        }
    }

    ecusim::MemoriaEcu memoria;
    ecusim::TaratureSimulate tarature{memoria};
    ecusim::DatiLive live;
    int motore = ecusim::StatoMotore::InMoto;
    ecusim::ProfiloEcu profilo;
    std::unique_ptr<ecutest::LineaLink> linea;
    QPointer<VideataPressione> schermo;
    // A request the ECU refuses once (negative answer 22).
    std::optional<QByteArray> rifiuto;
};

class LineaSchermi : public LineaPressione, public ::testing::WithParamInterface<CasoLinea>
{
};

TEST_P(LineaSchermi, PointsTakenAndLeftWithYes_TheEcuGetsTheSetByteExactAndTheFileHoldsIt)
{
    const CasoLinea &c = GetParam();
    Preparo(c);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso() && !tarature.scritture.isEmpty(); })) << Traccia().toStdString();
    ASSERT_EQ(tarature.scritture.size(), 1);
    EXPECT_EQ(tarature.scritture[0].toHex(' '), c.scrittura.toHex(' '));
    FileEdEcuUguali(c);
    EXPECT_TRUE(shell::stato().ParametriModificati);
    EXPECT_EQ(domande.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Schermi, LineaSchermi, ::testing::Values(CasoMAP, CasoBenzina),
                         [](const ::testing::TestParamInfo<CasoLinea> &i) { return std::string(i.param.nome); });

// Both screens as the installer opens them (from the menu's registry) and meets them by the
// keyboard and the mouse: the focus on the idle point's value box, so the Space that empties
// it takes no point, and what is typed is what the ECU gets; the other points as the ECU held
// them. Take value clicked shows in the point what it took, both message lines cleared.
TEST_F(LineaPressione, OpensOnTheIdleValueBox_SpaceEmptiesItAndTakesNoPoint_TakeValueClearsTheMessages)
{
    struct Caso
    {
        const char *nome;
        const char *forma;
        int elMinimo, fisMinimo;   // records of the idle point
        const char *letto;         // the idle point's electrical value the ECU holds
        bool fileComeEcu;          // the working file enables the points at the load already
        int fisico;                // typed into the idle value box
    };
    const Caso casi[] = {{"Map", "T_MAP", 408, 410, "200", false, 400},
                         {"MapFileAsTheEcu", "T_MAP", 408, 410, "200", true, 420},
                         {"PetrolPressure", "T_PressBenz", 412, 414, "100", false, 400}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        tarature.scritture.clear();
        // The sensor flags as the reading screen leaves them in the working file.
        if (c.fileComeEcu)
            for (int n : {163, 164})
                Record(n, tarature.Record(n));
        motore = Minimo;
        schermo = dynamic_cast<VideataPressione *>(shell::AproVideata(QString::fromLatin1(c.forma)));
        ASSERT_NE(schermo.data(), nullptr);
        schermo->resize(1000, 700);
        QApplication::setActiveWindow(schermo);
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
        ASSERT_TRUE(Avanzo([&] {
            return schermo->DatoEl(0).Caption() == QLatin1String(c.letto) && schermo->DatiTar(0).Caption().trimmed() == "800";
        })) << Traccia().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), &schermo->DatoFis(0)) << "the screen opens on the idle value box";
        EXPECT_FALSE(schermo->DatoFis(0).Text().isEmpty());
        EXPECT_EQ(schermo->DatoFis(0).SelText(), schermo->DatoFis(0).Text()) << "with its text selected";
        const int elettrico = tarature.Record(c.elMinimo);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(schermo->DatoFis(0).Text(), QString()) << "Space empties the box";
        QTest::keyClicks(QApplication::focusWidget(), QString::number(c.fisico));
        EXPECT_EQ(schermo->DatoEl(0).Caption(), QLatin1String(c.letto)) << "no point taken";
        Rispondo(shell::Risposta::Si);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(Avanzo([this] { return Chiuso() && !tarature.scritture.isEmpty(); })) << Traccia().toStdString();
        EXPECT_EQ(tarature.Record(c.elMinimo), elettrico) << "the idle point as the ECU held it";
        EXPECT_EQ(tarature.Record(c.fisMinimo), c.fisico) << "what was typed";
        EXPECT_EQ(Record(c.fisMinimo), ecu::FormaStandard(c.fisico));
        EXPECT_EQ(Record(c.elMinimo), ecu::FormaStandard(elettrico));
    }
    // Take value by its click: the point shows the value taken, both message lines are clear.
    schermo = dynamic_cast<VideataPressione *>(shell::AproVideata(QStringLiteral("T_MAP")));
    schermo->resize(1000, 700);
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    motore = Minimo;
    ASSERT_TRUE(Avanzo([&] { return schermo->DatiTar(0).Caption().trimmed() == "800" && schermo->BoxMinimo.Enabled(); }));
    const QString prima = schermo->DatoEl(0).Caption().trimmed();
    QTest::mouseClick(&schermo->Acquisisci(0), Qt::LeftButton);
    const QString preso = schermo->DatoEl(0).Caption().trimmed();
    EXPECT_NE(preso, prima);
    EXPECT_EQ(schermo->Segnalazione_Minimo.Caption(), QString());
    EXPECT_EQ(schermo->Segnalazione_Spento.Caption(), QString());
    // From the keyboard Take value is pressed by its Alt letter only (Ta&ke value, engine off).
    motore = Spento;
    ASSERT_TRUE(Avanzo([&] { return schermo->DatiTar(0).Caption().trimmed() == "0"; }));
    const QString primaSpento = schermo->DatoEl(1).Caption().trimmed();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return schermo->DatoEl(1).Caption().trimmed() != primaSpento; }, 2000));
    EXPECT_EQ(schermo->Segnalazione_Spento.Caption(), QString());
    EXPECT_EQ(schermo->Segnalazione_Minimo.Caption(), QString());
}

TEST_F(LineaPressione, LeavingWithNoWritesNothing_AndLeavesTheImageMark)
{
    Preparo(CasoMAP);
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_TRUE(Chiuso());
    Avanzo([] { return false; }, 20);
    EXPECT_EQ(Richieste("\x3B\xD9"), 0);
    EXPECT_TRUE(tarature.scritture.isEmpty());
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
    EXPECT_FALSE(shell::stato().ParametriModificati);
    EXPECT_EQ(tarature.Record(120), 1109);
}

TEST_F(LineaPressione, TimeOutOfTheExitWriteEndsWithEcuAndFileEqual)
{
    Preparo(CasoMAP);
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xD9") && silenzi-- > 0; };
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 5000)) << Traccia().toStdString();
    EXPECT_EQ(Richieste("\x3B\xD9"), 2);
    // After the rebuilt link the write once more, and no new read.
    QStringList dopo;
    for (const QByteArray &r : linea->Lette.mid(linea->Lette.lastIndexOf(QByteArray("\x81", 1)) + 1))
        if (!r.startsWith("\x21\xC7"))
            dopo << QString::fromLatin1(r.left(2).toHex(' '));
    EXPECT_EQ(dopo.mid(0, 4), QStringList({"10 81", "1a 80", "10 86", "3b d9"}));
    EXPECT_EQ(Richieste("\x21\xD9"), 1);
    ASSERT_EQ(tarature.scritture.size(), 1);
    EXPECT_EQ(tarature.scritture[0], CasoMAP.scrittura);
    FileEdEcuUguali(CasoMAP);
}

// 99999 typed by the keyboard in a pressure box: Esc tells it with the box's name and the range
// a word allows, sends nothing and leaves the screen open with the focus in the box, the value
// refused selected so that what is typed next replaces it.
TEST_F(LineaPressione, APressureAboveTheWordTyped_EscTellsItWithTheRange_NothingSent)
{
    Preparo(CasoMAP);
    schermo->show();
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    platform::TextBox &box = schermo->DatoFis(0);
    box.setFocus();
    ASSERT_TRUE(box.hasFocus());
    QTest::keyClicks(&box, QStringLiteral(" 99999"));
    domande.clear();
    QTest::keyClick(&box, Qt::Key_Escape);
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO")
                                    .arg(QStringLiteral("Pressure (Engine running at idle)"), QStringLiteral("99999"),
                                         QStringLiteral("0"), QStringLiteral("32767 mbar")));
    EXPECT_TRUE(box.hasFocus());
    EXPECT_EQ(box.SelText(), QStringLiteral("99999"));
    EXPECT_FALSE(Chiuso());
    Avanzo([] { return false; }, 20);
    EXPECT_EQ(Richieste("\x3B\xD9"), 0);
    // Mended by typing over it, Esc asks and Yes writes it.
    QTest::keyClicks(&box, QStringLiteral("400"));
    EXPECT_EQ(box.Text(), QStringLiteral("400"));
    Rispondo(shell::Risposta::Si);
    QTest::keyClick(&box, Qt::Key_Escape);
    ASSERT_TRUE(Avanzo([this] { return Chiuso() && !tarature.scritture.isEmpty(); })) << Traccia().toStdString();
    EXPECT_EQ(tarature.scritture[0].toHex(' '), CasoMAP.scrittura.toHex(' '));
}

// Each physical box under the one rule of a typed value, at Enter: a whole number from 0 to
// 32767 mbar, no minus sign, no decimals, not empty, and on the MAP screen an idle pressure not
// above the engine-off one. A refused value is told with its range, the box keeps it and the
// focus; a value taken moves the focus on; nothing is sent until the leaving.
TEST_F(LineaPressione, APressureTypedIsTakenOrRefusedAtEnterWithItsRange_NothingSent)
{
    PreparoAttivo(CasoMAP);   // idle 400 mbar, engine off 1010 mbar
    Rispondo(shell::Risposta::OK);
    auto nome = [this](int punto) {
        const platform::Frame &box = punto == 0 ? schermo->BoxMinimo : schermo->BoxSpento;
        return schermo->Lab(2 * punto + 1).Caption().trimmed() + QStringLiteral(" (") + box.Caption().remove(u'&').trimmed()
               + u')';
    };
    const QString sezione = QStringLiteral("SEGNALAZIONI");
    auto fuori = [&](int punto, const char *v) {
        return shell::CompongoTesto(sezione, QStringLiteral("FUORILIMITI_CAMPO"),
                                    {nome(punto), QString::fromLatin1(v), QStringLiteral("0"), QStringLiteral("32767 mbar")});
    };
    auto ordine = [&](const char *minimo, const char *spento) {
        return shell::CompongoTesto(sezione, QStringLiteral("FUORIORDINE_SOTTO"),
                                    {nome(0), nome(1), QString::fromLatin1(minimo), QString::fromLatin1(spento)});
    };
    struct Caso
    {
        int punto;
        const char *tasti;
        QString rifiuto;   // empty: taken
    };
    const Caso casi[] = {
        {0, "350", {}},
        {0, "0", {}},
        {0, "1010", {}},
        {0, "1011", ordine("1011", "1010")},
        {0, "400", {}},
        {1, "32767", {}},
        {1, "32768", fuori(1, "32768")},
        {1, "99999", fuori(1, "99999")},
        {1, "399", ordine("400", "399")},
        {1, "-5", shell::CompongoTesto(sezione, QStringLiteral("SENZAMENO_CAMPO"),
                                       {nome(1), QStringLiteral("-5"), QStringLiteral("0"), QStringLiteral("32767 mbar")})},
        {1, "5.5", shell::CompongoTesto(sezione, QStringLiteral("FORMA_CAMPO"),
                                        {nome(1), QStringLiteral("55"), Testo("SEGNALAZIONI", "FORMA_INTERO"),
                                         QStringLiteral("0"), QStringLiteral("32767 mbar")})},
        {1, "5,5", shell::CompongoTesto(sezione, QStringLiteral("FORMA_CAMPO"),
                                        {nome(1), QStringLiteral("55"), Testo("SEGNALAZIONI", "FORMA_INTERO"),
                                         QStringLiteral("0"), QStringLiteral("32767 mbar")})},
        {1, "", shell::CompongoTesto(sezione, QStringLiteral("FUORILIMITI_VUOTO"),
                                     {nome(1), QStringLiteral("0"), QStringLiteral("32767 mbar")})},
        {1, "1010", {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::to_string(c.punto) + " " + c.tasti);
        platform::TextBox &box = schermo->DatoFis(c.punto);
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        QTest::keyClick(&box, Qt::Key_Space);
        QTest::keyClicks(&box, QString::fromLatin1(c.tasti));
        domande.clear();
        QTest::keyClick(&box, Qt::Key_Return);
        if (c.rifiuto.isEmpty()) {
            EXPECT_TRUE(domande.empty());
            EXPECT_FALSE(box.hasFocus()) << "a value taken moves the focus on";
            EXPECT_EQ(box.Text(), QString::fromLatin1(c.tasti));
            continue;
        }
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo.toStdString(), c.rifiuto.toStdString());
        EXPECT_TRUE(box.hasFocus()) << "a value refused keeps the box";
        EXPECT_EQ(box.SelText(), box.Text());
    }
    Avanzo([] { return false; }, 20);
    EXPECT_EQ(Richieste("\x3B\xD9"), 0);
}

// An idle pressure typed above the engine-off one and left with Tab keeps its text unstored;
// the engine-off pressure then raised above it, the leaving takes both as the boxes show them:
// the point saved is the one on the screen, never the one the box held before.
TEST_F(LineaPressione, AnIdlePressureLeftRefused_SetRightByTheOtherPoint_TheLeavingTakesTheValueShown)
{
    PreparoAttivo(CasoMAP);   // idle 400 mbar, engine off 1010 mbar
    Rispondo(shell::Risposta::Si);
    auto scrivo = [this](int punto, const char *tasti) {
        platform::TextBox &box = schermo->DatoFis(punto);
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        QTest::keyClick(&box, Qt::Key_Space);
        QTest::keyClicks(&box, QString::fromLatin1(tasti));
        QTest::keyClick(&box, Qt::Key_Tab);
    };
    scrivo(0, "1200");
    scrivo(1, "1300");
    EXPECT_EQ(schermo->DatoFis(0).Text().trimmed(), QStringLiteral("1200"));
    const ecu::SetTaratura &set = ecu::SetDi(SensorePressione::MAP);
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_EQ((p.*set.FisMinimo).Valore, 1200);
    EXPECT_EQ((p.*set.FisSpento).Valore, 1300);
}

// The exit write refused: the screen closes and one notice says what the working file keeps.
TEST_F(LineaPressione, TheExitWriteRefused_OneNoticeAfterTheScreenClosed_TheFileKeepsTheEcusSet)
{
    Preparo(CasoMAP);
    rifiuto = QByteArray("\x3B\xD9", 2);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso() && !rifiuto; })) << Traccia().toStdString();
    DettoNonPreso(avvisi, "USCITANONPRESA", QByteArray("\x3B\xD9", 2), false);
    EXPECT_EQ(tarature.Record(120), 1109);
    EXPECT_EQ(Record(120), ecu::FormaStandard(1109));
}

// The exit write refused and the working file refusing the save: the one notice names what the
// ECU did not take and the file with the reason, never that the file was saved.
TEST_F(LineaPressione, TheExitWriteAndTheSaveRefused_OneNoticeNamesTheFileAndTheReason)
{
    Preparo(CasoMAP);
    const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    const provasalvataggio::GuastoSuFile guasto(provasalvataggio::Guasto::CartellaBloccata, Parametri());
    rifiuto = QByteArray("\x3B\xD9", 2);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso() && !rifiuto; })) << Traccia().toStdString();
    DettoNonPreso(avvisi, "USCITANONSALVATA", QByteArray("\x3B\xD9", 2), false);
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].contains(provasalvataggio::Motivo(provasalvataggio::Guasto::CartellaBloccata, Parametri())))
        << avvisi[0].toStdString();
    EXPECT_FALSE(avvisi[0].contains(kline::TestoInterruzione("USCITANONPRESA").section(u'.', 0, 0)));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
}

} // namespace

}  // namespace tpressionelineatest
