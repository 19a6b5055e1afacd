// The on-road auto-mapping screen end to end against the simulated ECU: the three opening
// states with the MAP sensor declared from the box, START with the map question and the
// displacement, STOP and RIPETI on the option buttons, the changeover button, the keys and
// the layout.
#include "LineaMappaLight.h"
#include "platform/Clock.h"
#include "screens/GuidaUtente.h"

#include "ecu/automapping/FileLight.h"
#include "screens/shell/SeqFasato.h"
#include "shell/Videate.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace screens;
using namespace provalight;

namespace {

class MappaLightVideata : public LineaMappaLight
{
};

TEST_F(MappaLightVideata, Opening_ReadsTheSetThenPolls_EndsInTheStateTheEcuCalls)
{
    struct Caso
    {
        const char *nome;
        const char *record2;
        int byte164;
        bool rifiutata, boxNoMappa;
    };
    const Caso casi[] = {
        {"refused", "000001", 0x22, true, false},
        {"ready", "000000", 0x22, false, false},
        {"no MAP sensor", "000000", 0x20, false, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ecu::FileRecord(cartella.file(QStringLiteral("ORBMAPPA.TMP"))).Scrivo(2, c.record2);
        memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(164), std::uint16_t(c.byte164));
        Apro();
        EXPECT_EQ(Fatte().mid(0, 4), QStringList({"21 bc", "21 d0", "21 a8", "21 a9"})) << Ultime();
        EXPECT_EQ(schermo->DatiG(4).Caption(), QStringLiteral("2048"));
        EXPECT_EQ(schermo->BoxNoMappa.Visible(), c.boxNoMappa);
        EXPECT_EQ(schermo->BoxMappa(0).Visible(), !c.boxNoMappa);
        EXPECT_EQ(schermo->BoxMappa(0).Enabled(), !c.rifiutata && !c.boxNoMappa);
        EXPECT_EQ(schermo->BoxTasti.Enabled(), !c.rifiutata && !c.boxNoMappa);
        EXPECT_EQ(s.AcquisizioneLightAttiva, !c.rifiutata && !c.boxNoMappa);
        if (c.rifiutata) {
            EXPECT_EQ(schermo->Segnalazione.Caption(), TestoLight("SEGNALAZIONE.15"));
            schermo->TastoStart.Click();
            EXPECT_EQ(s.FaseLight, 0) << "START does nothing on a refused set";
        } else if (!c.boxNoMappa) {
            EXPECT_EQ(schermo->Segnalazione.Caption(), TestoLight("SEGNALAZIONE.0"));
            EXPECT_EQ(s.FaseLight, 1);
            EXPECT_EQ(provaschermi::DifettiDisposizione(*schermo).join(QStringLiteral("; ")).toStdString(), "");
        } else {
            EXPECT_EQ(schermo->Segnalazione2.Caption(), TestoLight("SEGNALAZIONE.16"));
            EXPECT_TRUE(schermo->OKCollegato.Visible());
            EXPECT_FALSE(schermo->OKScollegato.Visible());
            // The sensor declared: the line with bit 1 of byte 164 under 274, then the first
            // live record reporting it gives the normal screen back.
            codiciScritture.clear();
            schermo->OKCollegato.Click();
            ASSERT_TRUE(Avanzo([this] { return !schermo->BoxNoMappa.Visible(); })) << Ultime();
            ASSERT_EQ(Scritte().size(), 1);
            EXPECT_EQ(Scritte()[0].left(2), QByteArray("\x3B\xD0", 2));
            EXPECT_EQ(std::uint8_t(Scritte()[0][15]), 0x22);
            EXPECT_EQ(codiciScritture, QList<int>{274});
            EXPECT_TRUE(schermo->BoxMappa(1).Visible());
            EXPECT_TRUE(schermo->BoxTasti.Enabled());
            EXPECT_EQ(schermo->Segnalazione.Caption(), TestoLight("SEGNALAZIONE.0"));
            EXPECT_EQ(s.FaseLight, 1);
        }
        schermo->Chiudo(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(schermo);
    }
}

TEST_F(MappaLightVideata, Start_TheMapQuestionOncePerArming_TheDisplacementOnlyForTheDisplacementMap)
{
    Apro();
    // "Current map": nothing asked of the displacement field, the point sampled.
    schermo->DatoCil(2).setText(QString());
    sceltaMappa = shell::Risposta::Si;
    schermo->TastoStart.Click();
    EXPECT_EQ(domandeMappa, 1);
    EXPECT_EQ(s.FaseLight, 3);
    EXPECT_TRUE(schermo->TastoStop.isEnabled());
    EXPECT_FALSE(schermo->TastoStart.isEnabled());
    schermo->TastoStop.Click();
    EXPECT_EQ(s.FaseLight, 1);
    schermo->TastoStart.Click();
    EXPECT_EQ(domandeMappa, 1) << "asked once per arming";
    schermo->TastoStop.Click();

    // The second START arms the question again; the displacement map refuses an empty,
    // zero or too large displacement with the red field, and takes a good one.
    schermo->Restart.setEnabled(true);
    schermo->Restart.Click();
    sceltaMappa = shell::Risposta::No;
    for (const char *testo : {"", "0", "70000"}) {
        schermo->DatoCil(2).setText(QString::fromLatin1(testo));
        schermo->TastoStart.Click();
        EXPECT_EQ(s.FaseLight, 1) << testo;
        EXPECT_EQ(schermo->DatoCil(2).BackColor(), 0x0000FFu) << testo;
    }
    EXPECT_EQ(domandeMappa, 2);
    schermo->DatoCil(2).setText(QStringLiteral("1598"));
    schermo->TastoStart.Click();
    EXPECT_EQ(s.FaseLight, 3);
    EXPECT_EQ(p.ParametriLight[ecu::SlotLight::Cilindrata].Valore, 1598);

    // On gas the petrol point is refused with its message and nothing moves.
    schermo->TastoStop.Click();
    light.Rispondo(QByteArray::fromHex("3bce01"));
    Polls();
    schermo->TastoStart.Click();
    EXPECT_EQ(s.FaseLight, 1);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), TestoLight("SEGNALAZIONE.9"));
}

TEST_F(MappaLightVideata, Guided_NoQuestion_TheDisplacementAlwaysChecked)
{
    shell::stato().ProceduraGuidataAttiva = true;
    shell::stato().PassoGuidato = 7;
    Apro();
    EXPECT_TRUE(schermo->EsciTar.Visible());
    EXPECT_FALSE(schermo->Esci.Visible());
    EXPECT_FALSE(schermo->AvantiTar.isEnabled());
    int suPagina = platform::key::PageUp;
    schermo->KeyDown(suPagina, 0);
    EXPECT_FALSE(Chiusa()) << "AVANTI waits for the end of the run";
    EXPECT_EQ(provaschermi::DifettiDisposizione(*schermo).join(QStringLiteral("; ")).toStdString(), "");
    schermo->DatoCil(2).setText(QStringLiteral("-5"));
    schermo->TastoStart.Click();
    EXPECT_EQ(domandeMappa, 0);
    EXPECT_EQ(s.FaseLight, 1);
    EXPECT_EQ(schermo->DatoCil(2).BackColor(), 0x0000FFu);
    schermo->DatoCil(2).setText(QStringLiteral("1598"));
    schermo->TastoStart.Click();
    EXPECT_EQ(s.FaseLight, 3);
    EXPECT_FALSE(schermo->IndietroTar.isEnabled());
    EXPECT_TRUE(s.MappaCilindrata);
    shell::stato().ProceduraGuidataAttiva = false;
}

TEST_F(MappaLightVideata, Ripeti_OffersTheAcquiredPointsAndSelectsTheLast_StopOnlyWithdrawsThem)
{
    Apro();
    // Nothing acquired yet: RIPETI offers nothing and selects nothing.
    schermo->Precedente.setEnabled(true);
    schermo->Precedente.Click();
    EXPECT_FALSE(schermo->SelezionoB(0).Visible());
    EXPECT_EQ(s.FaseLight, 1);
    schermo->TastoStart.Click();
    ASSERT_TRUE(Avanzo([this] { return s.FaseLight == 5; }, 3000)) << Ultime();
    EXPECT_EQ(schermo->NAcqB(0).Caption().trimmed(), QStringLiteral("50"));
    EXPECT_EQ(schermo->PallinoB(0).Colore(), 0x00FF00u);
    EXPECT_TRUE(schermo->Precedente.Visible());
    EXPECT_EQ(schermo->Segnalazione.Caption(), TestoLight("SEGNALAZIONE.1"));

    schermo->Precedente.Click();
    EXPECT_TRUE(schermo->SelezionoB(0).Visible());
    EXPECT_TRUE(schermo->SelezionoB(0).Value()) << "the last acquired point is chosen";
    EXPECT_FALSE(schermo->SelezionoB(1).Visible());
    EXPECT_EQ(s.FaseLight, 1) << "its Click ran";
    EXPECT_EQ(schermo->Segnalazione.Caption(), TestoLight("SEGNALAZIONE.0"));

    // STOP with the options on offer: they go, the point chosen stays acquired.
    schermo->TastoStop.setEnabled(true);
    schermo->TastoStop.Click();
    EXPECT_FALSE(schermo->SelezionoB(0).Visible());
    EXPECT_EQ(s.FaseLight, 1);
    EXPECT_TRUE(s.AcquisizioniBenzina.Acquisito[0]);
    EXPECT_EQ(schermo->NAcqB(0).Caption().trimmed(), QStringLiteral("50"));
}

TEST_F(MappaLightVideata, Commutatore_TurnsTheSwitchOver_NothingWhileARequestIsOut_HiddenOnModel93)
{
    Apro();
    EXPECT_FALSE(schermo->Commutatore.Visible());
    schermo->Chiudo(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    shell::ImpostoEdizione(QStringLiteral("V93M"));
    ecu::ImpostoLimiti(p, false);
    light.posizioneCommutatore = 1;
    Apro();
    ASSERT_TRUE(schermo->Commutatore.Visible());
    codiciScritture.clear();
    const qsizetype prima = light.scritture.size();
    // F5 on the form, then the button: each press the inverse of the position shown.
    int tasto = platform::key::F1 + 4;
    schermo->KeyDown(tasto, 0);
    ASSERT_TRUE(Avanzo([&] { return light.scritture.size() == prima + 1 && kline::stato().CodiceRichiesta == -1; }));
    EXPECT_EQ(light.scritture.back(), QByteArray::fromHex("3bce00"));
    EXPECT_EQ(light.posizioneCommutatore, 0);
    Polls(2);
    kline::stato().PossoInviare = false;
    schermo->Commutatore.Click();
    EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1) << "nothing while a request is out";
    kline::stato().PossoInviare = true;
    Polls(2);
    schermo->Commutatore.Click();
    ASSERT_TRUE(Avanzo([&] { return light.scritture.size() == prima + 2 && kline::stato().CodiceRichiesta == -1; }));
    EXPECT_EQ(light.scritture.back(), QByteArray::fromHex("3bce01"));
    EXPECT_EQ(codiciScritture, QList<int>({271, 271}));
    Polls(2);
    EXPECT_TRUE(schermo->Commutatore.property("cella").isValid()) << "the switch picture from the live record";
}

TEST_F(MappaLightVideata, AdvancedBox_OKKeepsTheSettings_CancelPutsThemBack_TheInitialFlowOnlyBeforeGas)
{
    Apro();
    schermo->Avanzate.Click();
    ASSERT_TRUE(schermo->BoxMolt.Visible());
    EXPECT_TRUE(schermo->DeltaPIni.isEnabled());
    schermo->ErrMax.setValue(10);
    schermo->DeltaPIni.setValue(20);
    EXPECT_EQ(schermo->PortataIni.Caption(), QStringLiteral("20"));
    schermo->OKErr.Click();
    EXPECT_FALSE(schermo->BoxMolt.Visible());
    EXPECT_EQ(s.ErroreMassimoLight, 10);
    EXPECT_DOUBLE_EQ(s.DeltaPortataIniziale, 1.2 * 1024);

    schermo->Avanzate.Click();
    schermo->ErrMax.setValue(3);
    schermo->AnnullaErr.Click();
    EXPECT_EQ(schermo->ErrMax.Value(), 10);
    EXPECT_EQ(s.ErroreMassimoLight, 10);

    s.FaseLight = ecu::FaseRun::GasPunto1;
    schermo->Avanzate.Click();
    EXPECT_FALSE(schermo->DeltaPIni.isEnabled());
    schermo->DeltaPIni.setValue(-50);
    schermo->OKErr.Click();
    EXPECT_DOUBLE_EQ(s.DeltaPortataIniziale, 1.2 * 1024) << "no longer taken once on gas";
}

TEST_F(MappaLightVideata, NumericBoxes_OnlyDigitsGetIn_LeftTheyShowTheirNumber_TOnIntFallsBackTo154)
{
    shell::stato().SeparatoreDecimale = u',';
    Apro();
    struct Caso
    {
        platform::TextBox *casella;
        QString testo;
        int tasto;
        int atteso;     // the key as it reaches the box (0 dropped)
    };
    platform::TextBox &cilindrata = schermo->DatoCil(2), &k = schermo->DatoCil(0), &ton = schermo->TOnInt;
    const Caso casi[] = {
        {&cilindrata, QStringLiteral("15"), '9', '9'},
        {&cilindrata, QStringLiteral("15"), '.', 0},
        {&cilindrata, QStringLiteral("15"), 'a', 0},
        {&cilindrata, QStringLiteral("15"), '-', 0},
        {&cilindrata, QStringLiteral("15"), 13, 9},
        {&k, QStringLiteral("0"), '.', ','},
        {&k, QStringLiteral("0,5"), ',', 0},
        {&ton, QStringLiteral("15"), '.', 0},
    };
    for (const Caso &c : casi) {
        c.casella->setText(c.testo);
        int tasto = c.tasto;
        c.casella->KeyPress(tasto);
        EXPECT_EQ(tasto, c.atteso) << c.testo.toStdString() << " " << c.tasto;
    }
    int spazio = ' ';
    cilindrata.setText(QStringLiteral("1598"));
    cilindrata.KeyPress(spazio);
    EXPECT_EQ(spazio, 0);
    EXPECT_TRUE(cilindrata.Text().isEmpty()) << "a blank empties the box";

    // Left: the number in the box's format right-aligned in 8; the red displacement turns white.
    cilindrata.setText(QStringLiteral("1598"));
    cilindrata.setBackColor(0x0000FF);
    cilindrata.LostFocus();
    EXPECT_EQ(cilindrata.Text(), QStringLiteral("    1598"));
    EXPECT_EQ(cilindrata.BackColor(), 0xFFFFFFu);
    cilindrata.GotFocus();
    EXPECT_EQ(cilindrata.Text(), QStringLiteral("1598"));
    k.setText(QStringLiteral("0,5"));
    k.LostFocus();
    EXPECT_EQ(k.Text(), QStringLiteral("   0,500"));
    ton.setText(QStringLiteral("x"));
    ton.LostFocus();
    EXPECT_EQ(ton.Text(), QStringLiteral("     154"));
    shell::stato().SeparatoreDecimale = u'.';
}

TEST_F(MappaLightVideata, Layout_BothLanguagesInAndOutOfTheGuidedInstallation_CaptionAndNoDefects)
{
    auto &sh = shell::stato();
    for (const char *lingua : {"INGLESE", "ITALIANO"})
        for (bool guidata : {false, true}) {
            SCOPED_TRACE(std::string(lingua) + (guidata ? " guided" : ""));
            provaschermi::Lingua(cartella, QString::fromLatin1(lingua));
            sh.ProceduraGuidataAttiva = guidata;
            Apro();
            if (guidata)
                EXPECT_EQ(schermo->Caption(), shell::SostituiscoPasso(TestoLight("CAPTION.1")));
            else
                EXPECT_EQ(schermo->Caption(), TestoLight("CAPTION.0"));
            EXPECT_EQ(provaschermi::DifettiDisposizione(*schermo).join(QStringLiteral("; ")).toStdString(), "");
            schermo->resize(1200, 820);
            EXPECT_EQ(provaschermi::DifettiDisposizione(*schermo).join(QStringLiteral("; ")).toStdString(), "")
                << "after a resize";
            // The advanced box reads the changeover switch's states whole.
            schermo->Avanzate.Click();
            ASSERT_TRUE(schermo->BoxMolt.isVisible());
            for (int n = 0; n < 4; ++n) {
                schermo->DatoTT2(1).setCaption(shell::LeggoTesto(QStringLiteral("COMMUTATORE"), QStringLiteral("STATO.%1").arg(n)));
                EXPECT_EQ(provaschermi::DifettiDisposizione(schermo->BoxMolt).join(QStringLiteral("; ")).toStdString(), "")
                    << n;
            }
            schermo->Chiudo(false);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    sh.ProceduraGuidataAttiva = false;
}

// One point of the simulator guide's light road run: the commands typed into ecusim, in order,
// and whether START is pressed after them.
struct PuntoRicetta
{
    QString testo;
    QStringList comandi;
    bool start = false;
};

// The section "Light road run" of docs/simulator.md, its lines joined as a reader reads them.
QString TestoRicetta()
{
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/simulator.md"));
    if (!guida.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString testo = QString::fromUtf8(guida.readAll());
    const qsizetype inizio = testo.indexOf(QStringLiteral("### Light road run"));
    return testo.mid(inizio, testo.indexOf(QStringLiteral("\n### "), inizio + 1) - inizio).simplified();
}

// The recipe of docs/simulator.md, "Light road run": the command its block starts the road with
// and its numbered points; what a point quotes of the screen is not read as its own words.
std::pair<QStringList, std::vector<PuntoRicetta>> RicettaStrada()
{
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/simulator.md"));
    if (!guida.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString testo = QString::fromUtf8(guida.readAll());
    const qsizetype inizio = testo.indexOf(QStringLiteral("### Light road run"));
    const QString sezione = testo.mid(inizio, testo.indexOf(QStringLiteral("\n### "), inizio + 1) - inizio);
    QStringList blocco;
    const QRegularExpression recinto(QStringLiteral("```ecusim\n((?:.|\n)*?)```"));
    for (const QString &riga : recinto.match(sezione).captured(1).split(u'\n', Qt::SkipEmptyParts))
        blocco << riga.trimmed();
    std::vector<PuntoRicetta> punti;
    const QRegularExpression voce(QStringLiteral("\n\\d+\\. ((?:.|\n(?!\\d+\\. |\n))*)"));
    const QRegularExpression comando(QStringLiteral("`([^`]+)`|\\bSTART\\b"));
    for (const QRegularExpressionMatch &m : voce.globalMatch(sezione)) {
        PuntoRicetta punto;
        punto.testo = m.captured(1).simplified();
        QString proprio = punto.testo;
        proprio.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"")));
        for (const QRegularExpressionMatch &c : comando.globalMatch(proprio)) {
            if (c.captured(1).isEmpty())
                punto.start = true;
            else if (!punto.start)
                punto.comandi << c.captured(1);
        }
        punti.push_back(punto);
    }
    return {blocco, punti};
}

// The simulator guide's light road run, played as it is written on the simulated ECU's road:
// the road on, the screen opened, each point's ecusim commands in their order (the car to the
// next stop, the changeover switch to gas) and START, the map question answered "Current map";
// the run ends with the message the guide quotes, and Yes keeps the line.
TEST_F(MappaLightVideata, TheSimulatorGuidesLightRoadRun_PlayedAsWritten_EndsWithTheNewMap)
{
    RegistroMenuESalvataggio();
    const auto [blocco, punti] = RicettaStrada();
    ASSERT_EQ(blocco, QStringList{QStringLiteral("light road on")});
    ASSERT_EQ(punti.size(), 6u);
    light.strada.Avvio();
    Apro();
    const int fasi[] = {1, 5, 8, 100, 110, 120};
    for (std::size_t i = 0; i < punti.size(); ++i) {
        const PuntoRicetta &punto = punti[i];
        SCOPED_TRACE(punto.testo.toStdString());
        // START before the car has moved on: the accelerated point from the stop with loads,
        // the gas point on petrol; each told as the guide quotes it, the point still awaited.
        if (i == 2 || i == 3) {
            const QString motivo = TestoLight(i == 2 ? "SEGNALAZIONE.11" : "SEGNALAZIONE.9");
            ASSERT_TRUE(Avanzo([&] { return s.FaseLight == fasi[i] && schermo->TastoStart.isEnabled(); }, 20000));
            Polls(2);
            schermo->TastoStart.Click();
            Polls(1);
            EXPECT_EQ(s.FaseLight, fasi[i]);
            EXPECT_EQ(schermo->Segnalazione1.Caption(), motivo);
            EXPECT_TRUE(TestoRicetta().contains(u'"' + motivo + u'"')) << motivo.toStdString();
        }
        for (const QString &comando : punto.comandi) {
            if (comando == QStringLiteral("light road next")) {
                light.strada.Prossima();
            } else if (comando == QStringLiteral("light switch 1")) {
                // ecusim's switch: its position, and on the road the car on gas.
                light.posizioneCommutatore = 1;
                light.strada.carburante = 3;
            } else {
                FAIL() << "a command the recipe names and this test does not play: " << comando.toStdString();
            }
        }
        ASSERT_TRUE(punto.start);
        // The point the screen waits for, its instruction on the message line, the engine speed
        // of the stop shown; on gas START once the correction shown has settled.
        const QString giri = QString::number(light.strada.tappe[std::size_t(light.strada.tappa)].giri);
        ASSERT_TRUE(Avanzo([&] {
            return s.FaseLight == fasi[i] && schermo->TastoStart.isEnabled() && schermo->DatoDC(0).Caption().trimmed() == giri
                   && (fasi[i] < 100
                       || (!schermo->DatoDC(7).Caption().isEmpty() && std::abs(schermo->DatoDC(7).Caption().toDouble()) <= 5));
        }, 20000)) << "state " << s.FaseLight << ", " << schermo->Segnalazione.Caption().toStdString() << " / "
                   << schermo->Segnalazione1.Caption().toStdString() << " / " << Ultime();
        EXPECT_EQ(schermo->Segnalazione.Caption(), TestoLight(("SEGNALAZIONE." + std::to_string(i)).c_str()));
        if (i == 3) {
            EXPECT_TRUE(punto.testo.contains(u'"' + TestoLight("SEGNALAZIONE.3") + u'"'));
        }
        const QStringList prima = messaggi;
        const auto secondi = [] { return double(platform::clock().counter()) / double(platform::clock().counterFrequency()); };
        const double avvio = secondi();
        schermo->TastoStart.Click();
        ASSERT_TRUE(Avanzo([&] { return s.FaseLight != fasi[i]; }, 20000)) << "START not taken";
        EXPECT_EQ(messaggi, prima) << "START refused";
        // A petrol idle point takes the time the recipe gives (within a second or two) before
        // the car may move on.
        if (i < 2) {
            const QRegularExpressionMatch durata =
                QRegularExpression(QStringLiteral("A point takes about (\\d+) s after its START")).match(TestoRicetta());
            ASSERT_TRUE(durata.hasMatch());
            ASSERT_TRUE(Avanzo([&] { return s.FaseLight == fasi[i + 1]; }, 20000));
            EXPECT_NEAR(secondi() - avvio, durata.captured(1).toDouble(), 2.0);
        }
        if (i == 0) {
            EXPECT_EQ(domandeMappa, 1);
            EXPECT_TRUE(punto.testo.contains(QStringLiteral("\"Current map\"")));
        }
        if (i + 1 < punti.size()) {
            ASSERT_TRUE(Avanzo([&] { return s.FaseLight == fasi[i + 1]; }, 20000)) << "state " << s.FaseLight << " / " << Ultime();
        }
    }
    ASSERT_TRUE(Avanzo([this] { return s.FaseLight == 0 && !schermo->Segnalazione1.Caption().isEmpty(); }, 20000));
    const QString fine = TestoLight("SEGNALAZIONE.6");
    EXPECT_EQ(schermo->Segnalazione1.Caption(), fine);
    EXPECT_TRUE(TestoRicetta().contains(u'"' + fine + u'"'));
    risposta = shell::Risposta::Si;
    schermo->Esci.Click();
    ASSERT_TRUE(Avanzo([this] { return Chiusa(); })) << Ultime();
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
    EXPECT_TRUE(TestoRicetta().contains(QStringLiteral("leaving with Yes keeps the line in the working files and the ECU, and "
                                                       "the save screen opens for the changed calibration.")));
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
        "Once the run has ended, leaving with Yes keeps the mapped line in the working files and the ECU, and the save screen "
        "opens at once for the changed calibration")));
    // The working file holds the ECU's line, word for word.
    ecu::FileRecord file(Parametri(), ecu::FileRecord::Apertura::Lettura);
    for (int n = ecu::RecordLight::MAlta; n <= ecu::RecordLight::TonMin; ++n)
        EXPECT_EQ(file.Valore(n).value_or(-99999), std::int16_t(memoria.Parola(ecusim::MemoriaEcu::IndirizzoRecord(n)))) << n;
}

} // namespace
