// The guided installation from the start calibration to its end screen, through the real
// screens and by the keyboard's keys, on the simulated ECU with the demonstration delivery.
#include "BancoGuidato.h"

#include "ecu/Stato.h"
#include "ecu/Videata.h"
#include "kline/ListeSeguite.h"
#include "kline/RisposteNegative.h"
#include "kline/StatoLink.h"
#include "screens/archive/SalvaORB.h"
#include "screens/programming/InizioTunnel.h"
#include "screens/installation/T_Impianto.h"
#include "screens/sensors/T_Giri.h"
#include "screens/sensors/T_TPS.h"
#include "screens/lambda/T_Lambda.h"
#include "screens/automapping/MappaLight.h"
#include "ecu/FileLavoro.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/StatoLight.h"
#include "ecu/installation/Installazione.h"
#include "ecu/images/ControlloDownload.h"
#include "shell/GestioneVideate.h"
#include "shell/Testi.h"
#include "shell/SequenzaGuidata.h"
#include "shell/Stato.h"
#include "screens/GuidaUtente.h"
#include "support/RispostaBox.h"
#include "support/TestiVuoti.h"

#include <QAbstractButton>
#include <algorithm>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using provaguidata::BancoGuidato;

QString Testo(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

std::string Traccia(const BancoGuidato &b)
{
    QStringList r;
    const auto &richieste = b.ecu.richieste;
    for (qsizetype i = std::max<qsizetype>(0, richieste.size() - 12); i < richieste.size(); ++i)
        r << QString::fromLatin1(richieste[i].left(6).toHex(' '));
    return QStringLiteral("screen %1, step %2, code %3, last requests: %4, questions: %5")
        .arg(b.NomeFronte())
        .arg(shell::stato().PassoGuidato)
        .arg(kline::stato().CodiceRichiesta)
        .arg(r.join(QStringLiteral(" | ")), b.domande.join(QStringLiteral(" / ")))
        .toStdString();
}

// The Alt letters that more than one shown button of the screen carries ("" for none).
QString LettereDoppie(const QWidget &schermo)
{
    QMap<QChar, int> conto;
    for (const QAbstractButton *tasto : schermo.findChildren<QAbstractButton *>()) {
        const QString testo = tasto->text();
        const qsizetype e = testo.indexOf(u'&');
        if (tasto->isVisibleTo(&schermo) && e >= 0 && e + 1 < testo.size())
            ++conto[testo[e + 1].toUpper()];
    }
    QString doppie;
    for (auto it = conto.cbegin(); it != conto.cend(); ++it)
        if (it.value() > 1)
            doppie += it.key();
    return doppie;
}

// The guided save step: the engine off or idling (the save takes either), brand, model, ECU
// and a file name typed, SAVE; true once the set is filed and written back, Next then leading
// on.
void Salvo(BancoGuidato &b, const QString &nome, const char *passo, int motore = 0)
{
    auto *salva = dynamic_cast<screens::SalvaORB *>(b.Fronte());
    ASSERT_NE(salva, nullptr);
    EXPECT_TRUE(b.Titolo().contains(QLatin1String(passo))) << b.Titolo().toStdString();
    b.ecu.live().statoCentralina[0] = std::uint8_t(motore);
    ASSERT_TRUE(b.Avanzo(5000, [&] { return salva->SalvaF.isEnabled(); })) << Traccia(b);
    for (auto [casella, testo] : {std::pair{&salva->NomeMarca, QStringLiteral("DEMO")},
                                  std::pair{&salva->NomeModello, QStringLiteral("PANDA")},
                                  std::pair{&salva->NomeCentralina, QStringLiteral("V93")},
                                  std::pair{&salva->NomeOrbMod, nome}}) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != casella; ++i)
            b.Tasto(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), casella);
        b.Scrivo(testo);
    }
    b.Premo(salva->SalvaF);
    ASSERT_TRUE(b.Avanzo(600000, [&] { return salva->AvantiTar.isVisible() && salva->AvantiTar.isEnabled(); }))
        << Traccia(b) << salva->Segnalazione.Caption().toStdString() << salva->Segnalazione1.Caption().toStdString();
    EXPECT_EQ(salva->Segnalazione.Caption(), shell::LeggoTesto(QStringLiteral("SALVAORB"), QStringLiteral("SEGNALAZIONE.8")));
    // The guided installation's save keeps the working files, as the user guide says.
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral("The save steps of the guided installation keep them;")));
    for (const char *lavoro : {"ORBMAPPA.TMP", "MAPPA.TMP"})
        EXPECT_TRUE(b.ambiente.cartella.exists(QLatin1String(lavoro))) << lavoro;
    b.ecu.live().statoCentralina[0] = 1;
}

// Every record of the working parameter file and (with mappe) every line of the working map
// file is what the simulated ECU's memory holds.
void UgualeAiFile(BancoGuidato &b, bool mappe = true)
{
    const QString cartella = b.ambiente.cartella.path();
    ecu::FileRecord parametri(cartella + QStringLiteral("/ORBMAPPA.TMP"), ecu::FileRecord::Apertura::Lettura);
    int diversi = 0;
    for (int n = 1; n <= ecu::FileParametri::NumeroRecord; ++n) {
        if (n == ecu::FileParametri::RecordLetturaDaEcu)
            continue;
        const std::uint16_t parola = b.ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(n));
        const double ecu = ecu::ParolaInValore(parola, !ecu::FileParametri::SenzaSegno(n));
        if (parametri.Valore(n).value_or(-1e9) != ecu && diversi++ < 10)
            ADD_FAILURE() << "record " << n << ": file " << parametri.Valore(n).value_or(-1e9) << ", ECU " << ecu;
    }
    EXPECT_EQ(diversi, 0) << "parameter records differing";
    if (!mappe)
        return;
    ecu::FileRecord fileMappe(cartella + QStringLiteral("/MAPPA.TMP"), ecu::FileRecord::Apertura::Lettura);
    diversi = 0;
    const ecusim::MemoriaEcu &m = b.ecu.memoria();
    for (int riga = 1; riga <= ecu::FileMappe::NumeroRighe; ++riga) {
        double ecu = 0;
        if (riga < 81) {
            const std::uint32_t a = ecusim::MemoriaEcu::InizioMappe + 2u * std::uint32_t(riga - 1);
            ecu = ecu::ParolaInValore(m.Parola(a), a > ecusim::MemoriaEcu::InizioMappe);
        } else {
            const int c = riga - 81;
            ecu = std::int16_t(m.mappe[std::size_t(c / 256)][std::size_t(c % 256 / 16)][std::size_t(c % 16)]);
        }
        if (riga == ecu::FileMappe::RigaTipo)
            continue;
        if (fileMappe.Valore(riga).value_or(-1e9) != ecu && diversi++ < 10)
            ADD_FAILURE() << "map line " << riga << ": file " << fileMappe.Valore(riga).value_or(-1e9) << ", ECU " << ecu;
    }
    EXPECT_EQ(diversi, 0) << "map lines differing";
}

// Step n of the simulator guide's recipe "The whole guided installation", its lines joined as
// a reader reads them.
QString PassoRicetta(int n)
{
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/simulator.md"));
    if (!guida.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString testo = QString::fromUtf8(guida.readAll());
    const qsizetype inizio = testo.indexOf(QStringLiteral("### The whole guided installation"));
    const QString sezione = testo.mid(inizio, testo.indexOf(QStringLiteral("\n### "), inizio + 1) - inizio);
    const QRegularExpression passo(QStringLiteral("\n%1\\. ((?:.|\n(?!\\d+\\. |\n))*)").arg(n));
    return passo.match(sezione).captured(1).simplified();
}

// The run as the installer makes it, one step a member: each is done by the keys on the screen
// in front and ends with the next step's screen in front.
class PercorsoGuidato : public ::testing::Test
{
protected:
    void Avvio()
    {
        // The programming group, then its guided installation.
        b.Tasto(Qt::Key_F1);
        ASSERT_TRUE(b.Avanzo(5000, [] { return kline::stato().Collegato && kline::stato().IdentificazioneRicevuta; }))
            << Traccia(b);
        b.Tasto(Qt::Key_F2, Qt::ShiftModifier);
        ASSERT_EQ(b.NomeFronte(), QStringLiteral("InizioTunnel")) << Traccia(b);
        // Every step's caption in one style; until the installation step has chosen the sensors
        // the count is the most the run may take, and says so.
        EXPECT_TRUE(b.Titolo().contains(QStringLiteral("GUIDED INSTALLATION - STEP 1 OF UP TO 10: START CALIBRATION")))
            << b.Titolo().toStdString();
        // The user guide quotes the titles as the main window shows them.
        EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
            "The main window's title names the step: \"GUIDED INSTALLATION - STEP 1 OF UP TO 10: START CALIBRATION\", \"STEP 2 OF UP TO "
            "10: INSTALLATION\" (until the installation step has chosen the sensors the count is the most the run may take), then, "
            "with the sensors of the simulator's recipe, \"STEP 3 OF 9\" and so on; the screens themselves show no step number.")));
        NessunPassoNelloSchermo();
        ASSERT_TRUE(b.Avanzo(3000, [] { return kline::stato().PossoInviare; }));
    }

    void Partenza()
    {
        // Step 1: LPG (the option that has the focus), then Send by Page Up.
        auto *inizio = screens::InizioTunnelAperta();
        ASSERT_NE(inizio, nullptr);
        EXPECT_EQ(inizio->StatiMacchina(0).Caption(), QStringLiteral("Off or running at idle"));
        // The guide's words: the engine the top line asks for, which ecusim starts without.
        const QString passo = PassoRicetta(2);
        EXPECT_TRUE(passo.contains(QStringLiteral("asks for the engine \"") + inizio->StatiMacchina(0).Caption()
                                   + QStringLiteral("\": ecusim starts with it running, so type `engine idle` first.")))
            << passo.toStdString();
        ASSERT_EQ(QApplication::focusWidget(), &inizio->GPLMetano(0)) << Traccia(b);
        b.Tasto(Qt::Key_Space);
        ASSERT_TRUE(inizio->GPLMetano(0).Value());
        // Advanced, then OK: the keys go on to the choice, the standard software kept.
        b.Premo(inizio->Avanzate);
        ASSERT_TRUE(inizio->TastoOK.isVisible());
        b.Premo(inizio->TastoOK);
        EXPECT_FALSE(inizio->TastoOK.isVisible());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(inizio->isAncestorOf(QApplication::focusWidget()));
        // Sent with the engine running, as ecusim starts: refused, and nothing is written.
        b.ecu.live().statoCentralina[0] = 2;
        ASSERT_TRUE(b.Avanzo(3000, [] { return ecu::stato().DatiTempoReale[0].Stato[0] == 2; })) << Traccia(b);
        const qsizetype richieste = b.ecu.richieste.size();
        b.Tasto(Qt::Key_PageUp);
        b.Avanzo(500);
        EXPECT_EQ(inizio->Segnalazione1.Caption(), Testo("InizioTunnel", "SEGNALAZIONE.3"));
        EXPECT_EQ(b.NomeFronte(), QStringLiteral("InizioTunnel"));
        for (const QByteArray &r : b.ecu.richieste.mid(richieste))
            EXPECT_FALSE(r.startsWith('\x31') || r.startsWith('\x34') || r.startsWith('\x3B')) << r.toHex(' ').toStdString();
        // The engine idling ("engine idle"): Send goes.
        b.ecu.live().statoCentralina[0] = 1;
        ASSERT_TRUE(b.Avanzo(3000, [] { return ecu::stato().DatiTempoReale[0].Stato[0] == 1; })) << Traccia(b);
        b.Tasto(Qt::Key_PageUp);
        ASSERT_TRUE(b.Avanzo(600000, [this] { return b.NomeFronte() == QStringLiteral("T_Impianto"); })) << Traccia(b);
        EXPECT_TRUE(b.Titolo().contains(QStringLiteral("GUIDED INSTALLATION - STEP 2 OF UP TO 10: INSTALLATION")))
            << b.Titolo().toStdString();
        NessunPassoNelloSchermo();
    }

    // The step is named by the main window's title only: no text of the screen in front names it.
    void NessunPassoNelloSchermo()
    {
        ASSERT_NE(b.Fronte(), nullptr);
        for (const platform::Label *testo : b.Fronte()->findChildren<platform::Label *>())
            EXPECT_FALSE(testo->Caption().contains(QStringLiteral("STEP "))) << testo->Caption().toStdString();
    }

    void Impianto()
    {
        // Step 2, the installation: locked while the engine is off, with what to do to unlock.
        auto *impianto = dynamic_cast<screens::T_Impianto *>(b.Fronte());
        ASSERT_NE(impianto, nullptr);
        const QString blocco = Testo("SALVAORB", "SEGNALAZIONE1.2");
        b.ecu.live().statoCentralina[0] = 0;
        ASSERT_TRUE(b.Avanzo(3000, [&] { return impianto->Segnalazione.Caption() == blocco; })) << Traccia(b);
        EXPECT_FALSE(impianto->TurboAsp.isEnabled());
        // The delivered changeover switches by their English names.
        QStringList commutatori;
        for (int i = 0; i < impianto->ListaCommutatori.ListCount(); ++i)
            commutatori << impianto->ListaCommutatori.List(i);
        EXPECT_EQ(commutatori, QStringList({QStringLiteral("PUSH-BUTTON SWITCH"), QStringLiteral("SWITCH WITH 5-LED GAUGE"),
                                            QStringLiteral("SWITCH WITH BUZZER"), QStringLiteral("FLUSH-MOUNTED SWITCH")}));
        b.Tasto(Qt::Key_PageUp);
        EXPECT_EQ(b.NomeFronte(), QStringLiteral("T_Impianto"));
        EXPECT_EQ(impianto->Segnalazione.Caption(), blocco);
        b.ecu.live().statoCentralina[0] = 1;
        ASSERT_TRUE(b.Avanzo(3000, [&] { return impianto->TurboAsp.isEnabled(); })) << Traccia(b);
        EXPECT_TRUE(impianto->ListaGiri.isEnabled());
        EXPECT_EQ(impianto->LTarImpianto(13).isEnabled(), impianto->ListaGiri.isEnabled());

        // Each refused Next names the empty field and puts the keys on it: the installer answers
        // with the arrows (the list's n-th item), the displacement with its digits.
        struct Campo
        {
            QWidget *campo;
            int voce;             // items down from none; -1 the displacement
        };
        const Campo campi[] = {{&impianto->TurboAsp, 1},        {&impianto->VarodexSemi, 1}, {&impianto->NCilindri, 2},
                               {&impianto->Cilindrata, -1},     {&impianto->ListaIniettori, 1},
                               {&impianto->ListaGiri, 2},       {&impianto->SegnaleTPS, 2},
                               {&impianto->SegnaleLambda1, 2},  {&impianto->SegnaleLambda2, 1}};
        for (const Campo &c : campi) {
            b.Tasto(Qt::Key_PageUp);
            ASSERT_EQ(QApplication::focusWidget(), c.campo) << impianto->Segnalazione.Caption().toStdString();
            EXPECT_FALSE(impianto->Segnalazione.Caption().isEmpty());
            if (c.voce < 0) {
                b.Scrivo(QStringLiteral("1598"));
                continue;
            }
            for (int i = 0; i < c.voce; ++i)
                b.Tasto(Qt::Key_Down);
        }
        EXPECT_EQ(impianto->ListaGiri.currentText(), Testo("T_Giri", "ABILSENSGIRI.1"));
        // The MAP sensor from its list, reached by Tab, as the guide has it: not a field Page Up
        // names, chosen "Standard" (no calibration step); left "Not fitted", the auto-mapping
        // would stop at its message.
        const QString passo = PassoRicetta(3);
        for (const QString &citato : {Testo("T_Impianto", "MAP.1"), Testo("T_Impianto", "MAP.0"), Testo("MappaLight", "SEGNALAZIONE.16")})
            EXPECT_TRUE(passo.contains(u'"' + citato + u'"')) << citato.toStdString() << " in " << passo.toStdString();
        EXPECT_TRUE(passo.contains(QStringLiteral("displacement 1598"))) << passo.toStdString();
        EXPECT_TRUE(passo.contains(QStringLiteral("The MAP sensor is not among them: reach its list by Tab"))) << passo.toStdString();
        // "Calibrated by the installer" (bits 1 and 5 of the sensor word) adds the MAP sensor's
        // step right after the RPM signal's.
        EXPECT_TRUE(passo.contains(u'"' + Testo("T_Impianto", "MAP.2")
                                   + QStringLiteral("\" instead adds a MAP sensor calibration step after the RPM signal, one "
                                                    "step more in the titles.")))
            << passo.toStdString();
        shell::ParoleInstallazione calibrato;
        calibrato.AbilSensori = 0x11;
        calibrato.ConfigSensori = 0x22;
        shell::ParoleInstallazione standard = calibrato;
        standard.ConfigSensori = 0x02;
        const std::vector<QString> conMAP = shell::ElencoPassiGuidati(calibrato);
        const auto giri = std::find(conMAP.begin(), conMAP.end(), QStringLiteral("T_Giri"));
        ASSERT_NE(giri, conMAP.end());
        ASSERT_NE(giri + 1, conMAP.end());
        EXPECT_EQ(*(giri + 1), QStringLiteral("T_MAP"));
        EXPECT_EQ(shell::ContoPassi(calibrato), shell::ContoPassi(standard) + 1);
        for (int i = 0; i < 40 && QApplication::focusWidget() != &impianto->ListaSensMAP; ++i)
            b.Tasto(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), &impianto->ListaSensMAP);
        b.Tasto(Qt::Key_Down);
        EXPECT_EQ(impianto->ListaSensMAP.currentText(), Testo("T_Impianto", "MAP.1"));
        // The changeover switch the list offers is the one the set holds and the ECU gets.
        ASSERT_GE(impianto->ListaCommutatori.ListIndex(), 0);
        const int commutatore = impianto->ListaCommutatori.ItemData(impianto->ListaCommutatori.ListIndex());
        EXPECT_EQ(impianto->ListaCommutatori.currentText(), QStringLiteral("PUSH-BUTTON SWITCH"));
        if (senzaAvanti)
            return;
        b.Tasto(Qt::Key_PageUp);
        ASSERT_TRUE(b.Avanzo(20000, [this] { return b.NomeFronte() == QStringLiteral("T_Giri"); }))
            << Traccia(b) << impianto->Segnalazione.Caption().toStdString();
        EXPECT_TRUE(b.Titolo().contains(QStringLiteral("STEP 3 OF 9"))) << b.Titolo().toStdString();
        const QByteArray c5 = b.impianto.Impianto();
        EXPECT_EQ(std::uint8_t(c5[2]) & 0x31, 0x11) << "throttle sensor and lambda probe 1 fitted";
        EXPECT_EQ(std::uint8_t(c5[1]), 1) << "the RPM signal chosen by its text: value 1, RPM signal or phonic wheel";
        EXPECT_EQ(std::uint8_t(c5[4]) & 0xF0, commutatore) << "the changeover switch as the list shows it";
        EXPECT_EQ(b.ecu.memoria().Basso(ecusim::MemoriaEcu::IndirizzoRecord(165)) & 0xF0, commutatore);
    }

    void Giri()
    {
        // Step 3, the RPM signal: its count once the screen allows it, the type confirmed, with
        // the simulated ECU's own count as the guide gives it.
        auto *giri = dynamic_cast<screens::T_Giri *>(b.Fronte());
        ASSERT_NE(giri, nullptr);
        EXPECT_FALSE(b.impulsi.has_value());
        const QString conto = QStringLiteral("OK once it is enabled, to count the pulses (ecusim's count, %1 pulses over 30 injections,")
                                  .arg(ecusim::ValoriLive().impulsi);
        EXPECT_TRUE(PassoRicetta(4).contains(conto)) << PassoRicetta(4).toStdString();
        // The three buttons by the captions the guide names them with: the count's OK, the
        // recognised signal's Confirm, the advanced panel's OK.
        EXPECT_TRUE(PassoRicetta(4).contains(QStringLiteral("then %1 on the signal recognised and %2 on the advanced panel that follows")
                                                 .arg(giri->TastoOKGiri(1).Caption().remove(u'&'), giri->TastoOKGiri(2).Caption().remove(u'&'))))
            << PassoRicetta(4).toStdString();
        EXPECT_TRUE(PassoRicetta(4).startsWith(QStringLiteral("RPM signal: ") + giri->TastoOKGiri(0).Caption().remove(u'&')
                                               + QStringLiteral(" once it is enabled")));
        ASSERT_TRUE(b.Avanzo(20000, [&] { return giri->TastoOKGiri(0).isEnabled() && giri->TastoOKGiri(0).isVisible(); }))
            << Traccia(b);
        b.Premo(giri->TastoOKGiri(0));
        ASSERT_TRUE(b.Avanzo(20000, [&] { return giri->TastoOKGiri(1).isEnabled() && giri->TastoOKGiri(1).isVisible(); }))
            << Traccia(b);
        b.Premo(giri->TastoOKGiri(1));
        ASSERT_TRUE(b.Avanzo(5000, [&] { return giri->TastoOKGiri(2).isEnabled() && giri->TastoOKGiri(2).isVisible(); }))
            << Traccia(b);
        b.Premo(giri->TastoOKGiri(2));
        ASSERT_TRUE(b.Avanzo(5000, [&] { return giri->AvantiTar.isEnabled(); })) << Traccia(b);
        if (senzaAvanti)
            return;
        b.Tasto(Qt::Key_PageUp);
        ASSERT_TRUE(b.Avanzo(20000, [this] { return b.NomeFronte() == QStringLiteral("T_TPS"); })) << Traccia(b);
    }

    void Farfalla()
    {
        // Step 4, the throttle sensor: its learning starts by itself once the sensor is written;
        // the installer idles 16 s and presses the pedal fully three times (ecusim's "throttle
        // learn").
        auto *tps = dynamic_cast<screens::T_TPS *>(b.Fronte());
        ASSERT_NE(tps, nullptr);
        EXPECT_TRUE(b.Titolo().contains(QStringLiteral("STEP 4 OF 9"))) << b.Titolo().toStdString();
        b.inizioTPS = b.Secondi();
        ASSERT_TRUE(b.Avanzo(5000, [] { return ecu::stato().StatoTaratura == ecu::Taratura::TPS; })) << Traccia(b);
        const QString completa = Testo("SEGNALAZIONI", "SEGNALAZIONE_33");
        ASSERT_TRUE(b.Avanzo(60000, [&] { return tps->Msg_TPS.Caption() == completa; }))
            << Traccia(b) << tps->Msg_TPS.Caption().toStdString();
        b.inizioTPS.reset();
        EXPECT_EQ(tps->DatiTarTPS(2).Caption(), QStringLiteral("100"));
        EXPECT_EQ(tps->DatiTarTPS(3).Caption(), QStringLiteral("900"));
        if (senzaAvanti)
            return;
        b.Tasto(Qt::Key_PageUp);
        ASSERT_TRUE(b.Avanzo(20000, [this] { return b.NomeFronte() == QStringLiteral("T_Lambda"); })) << Traccia(b);
    }

    void Lambda()
    {
        // Step 5, the lambda probe: the step's own instruction, Next refused before the learning;
        // then the threshold learning on ecusim's "lambda run" and Next.
        auto *lambda = dynamic_cast<screens::T_Lambda *>(b.Fronte());
        ASSERT_NE(lambda, nullptr);
        ASSERT_TRUE(b.Avanzo(5000, [&] { return lambda->isEnabled() && kline::stato().PossoInviare; })) << Traccia(b);
        EXPECT_EQ(lambda->Msg_Lambda.Caption(), Testo("T_Lambda", "MSG_LAMBDA.1"));
        EXPECT_TRUE(lambda->IniTarLambda.isVisible());
        // Page Up before the learning asks whether to go on without it; No keeps the step.
        ASSERT_NO_FATAL_FAILURE(TastoConNo(Qt::Key_PageUp, Testo("T_Lambda", "SEGNALAZIONE.2")));
        EXPECT_EQ(b.NomeFronte(), QStringLiteral("T_Lambda"));
        EXPECT_EQ(lambda->Msg_Lambda.Caption(), Testo("T_Lambda", "MSG_LAMBDA.2"));
        b.inizioLambda = b.Secondi();
        ASSERT_TRUE(b.Avanzo(5000, [] { return ecu::stato().DatiTempoReale[0].Stato[0] == 1; })) << Traccia(b);
        b.Premo(lambda->IniTarLambda);
        ASSERT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Lambda1) << lambda->Msg_Lambda.Caption().toStdString();
        ASSERT_TRUE(b.Avanzo(10000, [&] { return lambda->DatiTarLambda(0).Caption() == QStringLiteral("3000"); }));
        // Each button shown has an Alt letter of its own (Continue is not the Exit's Alt+X).
        EXPECT_EQ(LettereDoppie(*lambda), QString());
        b.Premo(lambda->AvantiLambda);
        const QString appresa = Testo("SEGNALAZIONI", "SEGNALAZIONE_39");
        ASSERT_TRUE(b.Avanzo(60000, [&] { return lambda->Msg_Lambda.Caption() == appresa; })) << Traccia(b);
        b.inizioLambda.reset();
        if (senzaAvanti)
            return;
        const qsizetype primaLambda = b.ecu.richieste.size();
        b.Tasto(Qt::Key_PageUp);
        ASSERT_TRUE(b.Avanzo(20000, [this] { return b.NomeFronte() == QStringLiteral("SalvaORB"); })) << Traccia(b);
        EXPECT_EQ(b.ecu.richieste.mid(primaLambda).count(QByteArray("\x3B\xBA", 2)), 0);
        int scritteLambda = 0;
        for (const QByteArray &r : b.ecu.richieste.mid(primaLambda))
            scritteLambda += r.startsWith(QByteArray("\x3B\xBA", 2)) ? 1 : 0;
        EXPECT_EQ(scritteLambda, 2) << "both probes written once";
    }

    void PrimoSalvataggio()
    {
        // Step 6, the save: the engine idling as the start calibration left it, as the
        // simulator guide's recipe says, the set named, saved into the archive and written back.
        EXPECT_TRUE(PassoRicetta(7).startsWith(QStringLiteral("Save: the engine idling as step 2 left it (`engine idle`; "
                                                              "`engine off` is taken too)")))
            << PassoRicetta(7).toStdString();
        Salvo(b, QStringLiteral("PRIMA"), "STEP 6 OF 9", 1);
        b.Tasto(Qt::Key_PageUp);
        ASSERT_TRUE(b.Avanzo(20000, [this] { return b.NomeFronte() == QStringLiteral("MappaLight"); })) << Traccia(b);
    }

    void MappaturaStrada()
    {
        // Step 7, the on-road auto-mapping: its live data, a START at each stop of the road, the
        // car to gas after the accelerated point, and Next once the run has ended.
        auto *light = dynamic_cast<screens::MappaLight *>(b.Fronte());
        ASSERT_NE(light, nullptr);
        EXPECT_TRUE(b.Titolo().contains(QStringLiteral("STEP 7 OF 9"))) << b.Titolo().toStdString();
        b.ecu.live().statoCentralina[0] = 2;
        b.ecu.light().strada.Avvio();
        ASSERT_TRUE(b.Avanzo(5000, [&] { return light->TastoStart.isEnabled() && !light->DatoDC(0).Caption().isEmpty(); }))
            << Traccia(b) << " start " << light->TastoStart.isEnabled() << " rpm " << light->DatoDC(0).Caption().toStdString()
            << " box " << light->BoxNoMappa.isVisible() << " " << light->Segnalazione.Caption().toStdString() << " / "
            << light->Segnalazione1.Caption().toStdString() << " / " << light->Segnalazione2.Caption().toStdString();
        EXPECT_EQ(light->DatoDC(0).Caption().trimmed(), QStringLiteral("800"));
        EXPECT_FALSE(light->AvantiTar.isEnabled());
        const ecu::StatoLight &corsa = ecu::statoLight();
        // START of the point the run waits for, once the error shown is settled on gas; the car
        // drives on to the next stop (the fuel as the switch left it), the screen showing it
        // before the installer acts.
        const auto punto = [&](int attesa, int dopo) { return b.PuntoLight(*light, attesa, dopo); };
        const auto prossima = [this] { return b.ProssimaTappa(); };
        ASSERT_TRUE(punto(1, 5)) << corsa.FaseLight << Traccia(b);
        ASSERT_TRUE(prossima()) << Traccia(b);
        ASSERT_TRUE(punto(5, 8)) << corsa.FaseLight << Traccia(b);
        ASSERT_TRUE(prossima()) << Traccia(b);
        ASSERT_TRUE(punto(8, 90)) << corsa.FaseLight << Traccia(b);
        ASSERT_TRUE(b.Avanzo(20000, [&] { return corsa.FaseLight == 100; })) << corsa.FaseLight << Traccia(b);
        // The installer moves the changeover switch to gas (ecusim's "light switch 1").
        b.Commutatore(1);
        ASSERT_TRUE(prossima()) << Traccia(b);
        ASSERT_TRUE(punto(100, 110)) << corsa.FaseLight << Traccia(b);
        ASSERT_TRUE(prossima()) << Traccia(b);
        ASSERT_TRUE(punto(110, 120)) << corsa.FaseLight << Traccia(b);
        ASSERT_TRUE(prossima()) << Traccia(b);
        ASSERT_TRUE(punto(120, 0)) << corsa.FaseLight << Traccia(b);
        ASSERT_TRUE(b.Avanzo(20000, [&] { return light->AvantiTar.isEnabled(); })) << Traccia(b);
        // No map question was asked on the way, and once the run has ended only Next leads on:
        // the step's Exit is greyed, as the guides say.
        EXPECT_TRUE(PassoRicetta(8).contains(QStringLiteral("the guided run asks no map question at the first point, the engine "
                                                            "size of step 3 is taken")))
            << PassoRicetta(8).toStdString();
        EXPECT_FALSE(light->EsciTar.isEnabled());
        EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
            "in the guided installation the on-road auto-mapping step greys it once the run has ended (Next goes on)")));
        // The end in English, naming the button as it reads.
        EXPECT_EQ(light->Segnalazione1.Caption(), QStringLiteral("Auto-mapping completed: press Next to go on"));
        EXPECT_TRUE(light->AvantiTar.Caption().remove(u'&').startsWith(QStringLiteral("Next")));
        b.ecu.light().strada.attiva = false;
        b.ecu.live().statoCentralina[0] = 1;
        b.Tasto(Qt::Key_PageUp);
        ASSERT_TRUE(b.Avanzo(20000, [this] { return b.NomeFronte() == QStringLiteral("SalvaORB"); })) << Traccia(b);
    }

    void SalvataggioFinale()
    {
        // Step 8, the save of the mapped calibration; step 9, the end.
        Salvo(b, QStringLiteral("FINALE"), "STEP 8 OF 9");
        b.Tasto(Qt::Key_PageUp);
        ASSERT_TRUE(b.Avanzo(20000, [this] { return b.NomeFronte() == QStringLiteral("FineTunnel"); })) << Traccia(b);
        EXPECT_TRUE(b.Titolo().contains(QStringLiteral("GUIDED INSTALLATION - STEP 9 OF 9: END"))) << b.Titolo().toStdString();
    }

    using Passo = void (PercorsoGuidato::*)();
    static constexpr Passo passi[] = {&PercorsoGuidato::Partenza, &PercorsoGuidato::Impianto,
                                      &PercorsoGuidato::Giri, &PercorsoGuidato::Farfalla,
                                      &PercorsoGuidato::Lambda, &PercorsoGuidato::PrimoSalvataggio,
                                      &PercorsoGuidato::MappaturaStrada, &PercorsoGuidato::SalvataggioFinale};

    // The steps before the one at that position (0 the start calibration): the programming
    // group opened and the steps done up to it.
    void FinoAlPasso(int posizione)
    {
        ASSERT_NO_FATAL_FAILURE(Avvio());
        for (int i = 0; i < posizione; ++i)
            ASSERT_NO_FATAL_FAILURE((this->*passi[i])());
    }

    // A key whose question the installer answers No (Yes to any other): the question is the
    // last one asked.
    void TastoConNo(Qt::Key tasto, const QString &domanda)
    {
        b.risposta = [domanda](const QString &testo) { return testo == domanda ? shell::Risposta::No : shell::Risposta::Si; };
        b.Tasto(tasto);
        b.risposta = {};
        ASSERT_FALSE(b.domande.isEmpty());
        EXPECT_EQ(b.domande.last(), domanda);
    }

    BancoGuidato b;
    // The step's work done up to its Next, which the test presses itself.
    bool senzaAvanti = false;
};

TEST_F(PercorsoGuidato, FromTheStartCalibrationToTheEndScreen_ByKeys_TheEcuEndsEqualToTheWorkingFiles)
{
    ASSERT_NO_FATAL_FAILURE(FinoAlPasso(8));

    // The ECU holds what the working files hold: every parameter record and the map memory.
    UgualeAiFile(b);

    b.Tasto(Qt::Key_Escape);
    EXPECT_FALSE(shell::stato().ProceduraGuidataAttiva);
    EXPECT_NE(shell::MenuCaricato(), nullptr);
}

// The RPM step passes with the simulated ECU's own pulse count (the run above); a count that
// gives no whole pulse per cycle is refused, and Back and Exit stay usable beside Cancel while
// the refusal shows. Back leads to the installation step.
TEST_F(PercorsoGuidato, RpmStep_ACountRefused_BackAndExitStayUsable)
{
    b.impulsi = 2;
    ASSERT_NO_FATAL_FAILURE(FinoAlPasso(2));
    auto *giri = dynamic_cast<screens::T_Giri *>(b.Fronte());
    ASSERT_NE(giri, nullptr);
    ASSERT_TRUE(b.Avanzo(20000, [&] { return giri->TastoOKGiri(0).isEnabled() && giri->TastoOKGiri(0).isVisible(); }))
        << Traccia(b);
    b.Premo(giri->TastoOKGiri(0));
    const QString rifiuto = Testo("T_Giri", "CONTROLLOCABLAGGIO").arg("2", "0.067", "1", "255");
    ASSERT_TRUE(b.Avanzo(5000, [&] { return giri->SegnalazioneGiri(1).Caption() == rifiuto; }))
        << Traccia(b) << giri->SegnalazioneGiri(1).Caption().toStdString();
    const auto usabile = [](const QWidget &w) { return w.isVisible() && w.isEnabled(); };
    EXPECT_FALSE(giri->TastoOKGiri(1).isEnabled());
    EXPECT_TRUE(usabile(giri->TastoEsciGiri(1)));
    EXPECT_TRUE(usabile(giri->IndietroTar));
    EXPECT_TRUE(usabile(giri->EsciTar));
    EXPECT_FALSE(giri->AvantiTar.isEnabled());

    // A count taken again: the frame's own buttons alone, as before the refusal.
    b.impulsi = 60;
    ASSERT_TRUE(b.Avanzo(5000, [&] { return giri->TastoOKGiri(1).isEnabled(); })) << Traccia(b);
    EXPECT_FALSE(giri->IndietroTar.isEnabled());
    EXPECT_FALSE(giri->EsciTar.isEnabled());

    b.impulsi = 2;
    ASSERT_TRUE(b.Avanzo(5000, [&] { return giri->IndietroTar.isEnabled(); })) << Traccia(b);
    b.Tasto(Qt::Key_PageDown);
    ASSERT_TRUE(b.Avanzo(20000, [this] { return b.NomeFronte() == QStringLiteral("T_Impianto"); })) << Traccia(b);
    EXPECT_TRUE(shell::stato().ProceduraGuidataAttiva);
}

// A guided step whose working file holds a record that is no number (damaged once the step
// before was done): the step tells it once with the file and the line and takes nothing; its
// Next then writes nothing, to the ECU or the file, and ends the guided installation at the
// menu, as every step after would meet the same file.
TEST_F(PercorsoGuidato, ThrottleStep_WorkingFileRefused_NextWritesNothingAndEndsTheGuidedInstallation)
{
    ASSERT_NO_FATAL_FAILURE(FinoAlPasso(2));
    senzaAvanti = true;
    ASSERT_NO_FATAL_FAILURE(Giri());
    senzaAvanti = false;
    const QString parametri = ecu::FileParametri::PercorsoLavoro();
    ecu::FileRecord(parametri).Scrivo(138, "00X000");
    b.domande.clear();
    b.Tasto(Qt::Key_PageUp);
    ASSERT_TRUE(b.Avanzo(20000, [this] { return b.NomeFronte() == QStringLiteral("T_TPS"); })) << Traccia(b);
    ASSERT_TRUE(b.Avanzo(3000, [this] { return !b.domande.filter(QStringLiteral("00X000")).isEmpty(); })) << Traccia(b);
    const QStringList rifiuti = b.domande.filter(QStringLiteral("00X000"));
    ASSERT_EQ(rifiuti.size(), 1) << Traccia(b);
    EXPECT_TRUE(rifiuti.front().contains(QStringLiteral("ORBMAPPA.TMP"))) << rifiuti.front().toStdString();
    EXPECT_TRUE(rifiuti.front().contains(QStringLiteral("line 138"))) << rifiuti.front().toStdString();
    b.Avanzo(2000);

    QFile file(parametri);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray prima = file.readAll();
    file.close();
    const auto memoria = [this] {
        std::vector<std::uint16_t> parole;
        for (int n = 1; n <= ecu::FileParametri::NumeroRecord; ++n)
            parole.push_back(b.ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(n)));
        return parole;
    };
    const std::vector<std::uint16_t> ecuPrima = memoria();

    b.risposta = [](const QString &) { return shell::Risposta::Si; };
    b.Tasto(Qt::Key_PageUp);
    ASSERT_TRUE(b.Avanzo(20000, [] { return shell::MenuCaricato() != nullptr; })) << Traccia(b);
    EXPECT_FALSE(shell::stato().ProceduraGuidataAttiva);
    b.Avanzo(2000);
    EXPECT_EQ(memoria(), ecuPrima) << "the leaving wrote into the ECU";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), prima) << "ORBMAPPA.TMP written";
}

// A refusal on a guided step, as the installer meets it: a field left empty, a learning that
// fails, a write the ECU refuses or never answers when the step opens, an auto-mapping line
// that cannot be used. The step stays with the reason told (on the screen or in a message),
// Back and Exit are shown and enabled beside it: Esc asks whether to quit the guided
// installation (No keeps the step), and Page Down, the ECU answering again, leads to the step
// before.
struct RifiutoGuidato
{
    const char *nome;
    int posizione;              // the step (0 the start calibration)
    const char *schermo;
    const char *precedente;     // the screen Back leads to; nullptr: Back checks the step first
    // Before the step opens (nullptr: nothing): the step before is done up to its Next.
    std::function<void(BancoGuidato &)> prima;
    // The refusal brought about on the open step; true once it shows.
    std::function<bool(BancoGuidato &)> rifiuto;
    std::function<QString(BancoGuidato &)> motivo;
};

void PrintTo(const RifiutoGuidato &c, std::ostream *os)
{
    *os << c.nome;
}

// A text the installer is shown: on a label of the screen in front, or in a message.
bool Detto(BancoGuidato &b, const QString &testo)
{
    if (b.domande.contains(testo))
        return true;
    if (!b.Fronte())
        return false;
    for (const QLabel *l : b.Fronte()->findChildren<QLabel *>())
        if (l->isVisibleTo(b.Fronte()) && l->text() == testo)
            return true;
    return false;
}

// The screen's button with that caption of [TASTI], shown and enabled.
bool Usabile(BancoGuidato &b, const char *tasto)
{
    if (!b.Fronte())
        return false;
    for (const QAbstractButton *t : b.Fronte()->findChildren<QAbstractButton *>())
        if (t->text() == Testo("TASTI", tasto) && t->isVisibleTo(b.Fronte()) && t->isEnabled())
            return true;
    return false;
}

// The ECU refuses (Negativa) or never answers (Silenzio) the writes of a LID from now on.
std::function<void(BancoGuidato &)> ScrittureSenzaEsito(std::uint8_t lid, ecusim::TipoGuasto tipo)
{
    return [lid, tipo](BancoGuidato &b) { b.ecu.aggiungoRegola({0x3B, lid, tipo, 0x22, 0, -1}); };
}

// A write refused is told as not taken; one never answered, which the simulated ECU carries out
// all the same, is told once its read-back finds it held: not confirmed, the values kept.
QString NonPresa(std::uint8_t lid, bool senzaRisposta)
{
    return kline::TestoInterruzione(senzaRisposta ? "NONCONFERMATA" : "NONPRESA")
        .arg(kline::NomeInsieme(QByteArray(1, char(0x3B)) + char(lid)),
             senzaRisposta ? kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura)
                           : kline::TestoRispostaNegativa(0x22));
}

class RifiutoSulPasso : public PercorsoGuidato, public ::testing::WithParamInterface<RifiutoGuidato>
{
};

TEST_P(RifiutoSulPasso, TheReasonIsTold_BackAndExitStayUsable)
{
    const RifiutoGuidato &c = GetParam();
    if (c.prima) {
        ASSERT_NO_FATAL_FAILURE(FinoAlPasso(c.posizione - 1));
        senzaAvanti = true;
        ASSERT_NO_FATAL_FAILURE((this->*passi[c.posizione - 1])());
        senzaAvanti = false;
        c.prima(b);
        b.Tasto(Qt::Key_PageUp);
    } else {
        ASSERT_NO_FATAL_FAILURE(FinoAlPasso(c.posizione));
    }
    ASSERT_TRUE(b.Avanzo(20000, [&] { return b.NomeFronte() == QLatin1String(c.schermo); })) << Traccia(b);
    ASSERT_TRUE(c.rifiuto(b)) << Traccia(b);
    const QString motivo = c.motivo(b);
    ASSERT_TRUE(b.Avanzo(20000, [&] { return Detto(b, motivo); })) << motivo.toStdString() << " / " << Traccia(b);
    ASSERT_EQ(b.NomeFronte(), QLatin1String(c.schermo)) << "the step stays";
    EXPECT_TRUE(shell::stato().ProceduraGuidataAttiva);
    EXPECT_TRUE(Usabile(b, "INDIETRO"));
    EXPECT_TRUE(Usabile(b, "ESCI"));

    // Esc reaches Exit: it asks, and No keeps the step.
    ASSERT_NO_FATAL_FAILURE(TastoConNo(Qt::Key_Escape, Testo("SEGNALAZIONI", "SEGNALAZIONE_54")));
    EXPECT_EQ(b.NomeFronte(), QLatin1String(c.schermo));
    EXPECT_TRUE(shell::stato().ProceduraGuidataAttiva);

    // Back, with the ECU answering again.
    if (!c.precedente)
        return;
    b.ecu.cancelloRegole();
    b.Tasto(Qt::Key_PageDown);
    EXPECT_TRUE(b.Avanzo(20000, [&] { return b.NomeFronte() == QLatin1String(c.precedente); })) << Traccia(b);
    EXPECT_TRUE(shell::stato().ProceduraGuidataAttiva);
}

// The on-road auto-mapping on a car whose petrol injection time falls as the pressure rises:
// the line of the petrol points cannot be used, and the run stops at the second one.
bool LineaInutilizzabile(BancoGuidato &b)
{
    auto *light = dynamic_cast<screens::MappaLight *>(b.Fronte());
    if (!light)
        return false;
    b.ecu.live().statoCentralina[0] = 2;
    b.ecu.light().strada.a = 3000;
    b.ecu.light().strada.b = -2.56;
    b.ecu.light().strada.Avvio();
    const ecu::StatoLight &corsa = ecu::statoLight();
    // START at the idle once the live data show, then at the stop with loads once the car is
    // there.
    const auto start = [&](int fase) {
        if (!b.Avanzo(60000, [&] { return corsa.FaseLight == fase && light->TastoStart.isEnabled(); }))
            return false;
        b.Premo(light->TastoStart);
        return true;
    };
    if (!b.Avanzo(5000, [&] { return !light->DatoDC(0).Caption().isEmpty(); }) || !start(1)
        || !b.Avanzo(60000, [&] { return corsa.FaseLight == 5; }))
        return false;
    b.ecu.light().strada.Prossima();
    const ecusim::TappaStrada &carichi = b.ecu.light().strada.tappe[1];
    return b.Avanzo(5000, [&] {
        return ecu::NumeroLight(ecu::GrandezzaLight::Giri) == carichi.giri && ecu::NumeroLight(ecu::GrandezzaLight::MAP) == carichi.map;
    }) && start(5) && b.Avanzo(60000, [&] { return corsa.FaseLight == 0 && light->Restart.isEnabled(); });
}

INSTANTIATE_TEST_SUITE_P(
    OgniPasso, RifiutoSulPasso,
    ::testing::Values(
        RifiutoGuidato{"InstallationStep_AFieldLeftEmpty", 1, "T_Impianto", nullptr, nullptr,
                       [](BancoGuidato &b) {
                           b.Avanzo(3000);
                           b.Tasto(Qt::Key_PageUp);
                           return true;
                       },
                       [](BancoGuidato &b) {
                           return dynamic_cast<screens::T_Impianto *>(b.Fronte())->Segnalazione.Caption();
                       }},
        RifiutoGuidato{"ThrottleStep_TheLearningRefused", 3, "T_TPS", "T_Giri", nullptr,
                       [](BancoGuidato &b) {
                           // The pedal comes back well below the idle it gave: its rest 100 counts lower.
                           b.giocoTPS = 100;
                           b.inizioTPS = b.Secondi();
                           return b.Avanzo(5000, [] { return ecu::stato().StatoTaratura == ecu::Taratura::TPS; })
                                  && b.Avanzo(60000, [] { return ecu::stato().StatoTaratura != ecu::Taratura::TPS; });
                       },
                       [](BancoGuidato &) { return Testo("T_TPS", "MSG_TPS.1").arg("100", "0", "-12.5"); }},
        RifiutoGuidato{"ThrottleStep_TheSensorWriteRefused", 3, "T_TPS", "T_Giri",
                       ScrittureSenzaEsito(0xCC, ecusim::TipoGuasto::Negativa), [](BancoGuidato &) { return true; },
                       [](BancoGuidato &) { return NonPresa(0xCC, false); }},
        RifiutoGuidato{"ThrottleStep_TheSensorWriteUnanswered", 3, "T_TPS", "T_Giri",
                       ScrittureSenzaEsito(0xCC, ecusim::TipoGuasto::Silenzio), [](BancoGuidato &) { return true; },
                       [](BancoGuidato &) { return NonPresa(0xCC, true); }},
        RifiutoGuidato{"LambdaStep_TheProbeWriteRefused", 4, "T_Lambda", "T_TPS",
                       ScrittureSenzaEsito(0xBA, ecusim::TipoGuasto::Negativa), [](BancoGuidato &) { return true; },
                       [](BancoGuidato &) { return NonPresa(0xBA, false); }},
        RifiutoGuidato{"LightStep_TheLineCannotBeUsed", 6, "MappaLight", "SalvaORB", nullptr, &LineaInutilizzabile,
                       [](BancoGuidato &) { return Testo("MappaLight", "SEGNALAZIONE.14"); }},
        // The save step with the working image not whole and an untranslated language file
        // (every value empty) chosen: the refusal names its key, the file and the reason, and
        // no folder of the set is made.
        RifiutoGuidato{"SaveStep_TheWorkingImageNotWhole_AnUntranslatedLanguageFile", 5, "SalvaORB", nullptr, nullptr,
                       [](BancoGuidato &b) {
                           auto *salva = dynamic_cast<screens::SalvaORB *>(b.Fronte());
                           if (!salva)
                               return false;
                           b.ecu.live().statoCentralina[0] = 0;
                           if (!b.Avanzo(5000, [&] { return salva->SalvaF.isEnabled(); }))
                               return false;
                           const std::optional<QByteArray> vuoti = testsupport::TestiVuoti(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"));
                           if (!vuoti)
                               return false;
                           b.ambiente.cartella.write(QStringLiteral("PROVA.L93"), *vuoti);
                           b.ambiente.cartella.write(QStringLiteral("ORBMAPPA.TMP"), QByteArray("000001\r\n").repeated(100));
                           shell::stato().Lingua = QStringLiteral("PROVA");
                           // Typed as the installer types them.
                           for (auto [casella, testo] : {std::pair{&salva->NomeMarca, QStringLiteral("DEMO")},
                                                         std::pair{&salva->NomeModello, QStringLiteral("PANDA")},
                                                         std::pair{&salva->NomeCentralina, QStringLiteral("V93")},
                                                         std::pair{&salva->NomeOrbMod, QStringLiteral("GUASTO")}}) {
                               for (int i = 0; i < 40 && QApplication::focusWidget() != casella; ++i)
                                   b.Tasto(Qt::Key_Tab);
                               if (QApplication::focusWidget() != casella)
                                   return false;
                               b.Scrivo(testo);
                           }
                           b.Premo(salva->SalvaF);
                           return true;
                       },
                       [](BancoGuidato &b) {
                           const QString testo = QStringLiteral("[SalvaORB] SEGNALAZIONE1.12: [SEGNALAZIONI] FILE_CORTO: ")
                                                 + QDir::toNativeSeparators(b.ambiente.cartella.file(QStringLiteral("ORBMAPPA.TMP")))
                                                 + QStringLiteral(", 100, 3123");
                           // The buttons checked after keep the words they were given.
                           shell::stato().Lingua = QStringLiteral("INGLESE");
                           EXPECT_FALSE(QFileInfo::exists(b.ambiente.cartella.file(QStringLiteral("USER_MAPS/LPG/DEMO"))));
                           EXPECT_FALSE(QFileInfo::exists(b.ambiente.cartella.file(QStringLiteral("USER_MAPS/CNG/DEMO"))));
                           return testo;
                       }}),
    [](const ::testing::TestParamInfo<RifiutoGuidato> &i) { return std::string(i.param.nome); });

// The exit write of a step that the ECU refuses or never answers ends the guided installation,
// to the menu; the installer is told what the ECU did not take or did not confirm, and why,
// also when the ECU holds the values the step showed (the simulated ECU's own, here) and when
// the write goes out once an edit in flight has been refused.
struct UscitaNonPresa
{
    const char *nome;
    int posizione;
    ecusim::TipoGuasto tipo;
};

void PrintTo(const UscitaNonPresa &c, std::ostream *os)
{
    *os << c.nome;
}

class UscitaRifiutata : public PercorsoGuidato, public ::testing::WithParamInterface<UscitaNonPresa>
{
};

TEST_P(UscitaRifiutata, TheGuidedInstallationEndsToTheMenu_TheInstallerIsToldWhy)
{
    const UscitaNonPresa &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(FinoAlPasso(c.posizione));
    senzaAvanti = true;
    ASSERT_NO_FATAL_FAILURE((this->*passi[c.posizione])());
    const QString schermo = b.NomeFronte();
    b.ecu.aggiungoRegola({0x3B, -1, c.tipo, 0x22, 0, -1});
    const qsizetype detti = b.domande.size();
    b.Tasto(Qt::Key_PageUp);
    ASSERT_TRUE(b.Avanzo(120000, [&] { return b.NomeFronte() != schermo; })) << Traccia(b);
    ASSERT_TRUE(b.Avanzo(5000, [] { return shell::MenuCaricato() != nullptr; })) << Traccia(b);
    EXPECT_FALSE(shell::stato().ProceduraGuidataAttiva);
    const QString motivo = c.tipo == ecusim::TipoGuasto::Silenzio
        ? kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura)
        : kline::TestoRispostaNegativa(0x22);
    const QStringList nuovi = b.domande.mid(detti);
    ASSERT_EQ(nuovi.size(), 1) << nuovi.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(nuovi[0].contains(QStringLiteral("(") + motivo + u')')) << nuovi[0].toStdString();
    const QString guidata = kline::TestoInterruzione("GUIDATANONCONFERMATA").section(QStringLiteral("%1"), 0, 0);
    const QString salvati = kline::TestoInterruzione("USCITANONPRESA").section(QStringLiteral("%1"), 0, 0);
    EXPECT_TRUE(nuovi[0].startsWith(guidata) || nuovi[0].startsWith(salvati)) << nuovi[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    OgniPasso, UscitaRifiutata,
    ::testing::Values(UscitaNonPresa{"InstallationStep_Refused", 1, ecusim::TipoGuasto::Negativa},
                      UscitaNonPresa{"InstallationStep_Unanswered", 1, ecusim::TipoGuasto::Silenzio},
                      UscitaNonPresa{"RpmStep_Refused", 2, ecusim::TipoGuasto::Negativa},
                      UscitaNonPresa{"RpmStep_Unanswered", 2, ecusim::TipoGuasto::Silenzio},
                      UscitaNonPresa{"ThrottleStep_Refused", 3, ecusim::TipoGuasto::Negativa},
                      UscitaNonPresa{"ThrottleStep_Unanswered", 3, ecusim::TipoGuasto::Silenzio},
                      UscitaNonPresa{"LambdaStep_Refused", 4, ecusim::TipoGuasto::Negativa},
                      UscitaNonPresa{"LambdaStep_Unanswered", 4, ecusim::TipoGuasto::Silenzio}),
    [](const ::testing::TestParamInfo<UscitaNonPresa> &i) { return std::string(i.param.nome); });

// The installation step's exit writes with only the installation words refused, once: the
// breakpoints go first and are taken, the injector set after the refusal is never sent. The
// guided installation ends to the menu with the working files equal to the ECU, record by
// record, and one message says so, naming what the ECU took, what it refused and why, and
// what was not sent.
TEST_F(PercorsoGuidato, InstallationStep_TheInstallationWordsRefused_TheFilesEqualTheEcu_TheEndIsTold)
{
    ASSERT_NO_FATAL_FAILURE(FinoAlPasso(1));
    senzaAvanti = true;
    ASSERT_NO_FATAL_FAILURE(Impianto());
    b.ecu.aggiungoRegola({0x3B, ecu::LidImpianto, ecusim::TipoGuasto::Negativa, 0x22, 0, 1});
    const qsizetype detti = b.domande.size();
    const qsizetype richieste = b.ecu.richieste.size();
    b.Tasto(Qt::Key_PageUp);
    ASSERT_TRUE(b.Avanzo(120000, [&] { return b.NomeFronte() != QStringLiteral("T_Impianto"); })) << Traccia(b);
    ASSERT_TRUE(b.Avanzo(5000, [] { return shell::MenuCaricato() != nullptr; })) << Traccia(b);
    EXPECT_FALSE(shell::stato().ProceduraGuidataAttiva);

    const QByteArray limiti("\x3B\xB4", 2), impianto("\x3B\xC5", 2), iniettori("\x3B\xC6", 2);
    const auto scritte = [&](const QByteArray &chiave) {
        int n = 0;
        for (const QByteArray &r : b.ecu.richieste.mid(richieste))
            n += r.startsWith(chiave) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(scritte(limiti), 1);
    EXPECT_EQ(scritte(impianto), 1);
    EXPECT_EQ(scritte(iniettori), 0) << "nothing is sent after the refusal";

    // The parameter file record by record; the map file's breakpoints are the ECU's too.
    UgualeAiFile(b, false);
    {
        ecu::FileRecord fileMappe(b.ambiente.cartella.path() + QStringLiteral("/MAPPA.TMP"), ecu::FileRecord::Apertura::Lettura);
        for (int riga = 30; riga <= 80; ++riga) {
            const std::uint32_t a = ecusim::MemoriaEcu::InizioMappe + 2u * std::uint32_t(riga - 1);
            EXPECT_EQ(fileMappe.Valore(riga).value_or(-1e9), ecu::ParolaInValore(b.ecu.memoria().Parola(a), true))
                << "map line " << riga;
        }
    }
    // Line 1 of the map file: its checksum is that of the records the file now holds.
    const ecu::images::EsitoControllo mappa =
        ecu::images::ControlloMappaIntera(b.ambiente.cartella.path() + QStringLiteral("/MAPPA.TMP"));
    EXPECT_TRUE(mappa.valido()) << "reason " << int(mappa.motivo) << " at line " << mappa.riga;

    const QStringList nuovi = b.domande.mid(detti);
    ASSERT_EQ(nuovi.size(), 1) << nuovi.join(QStringLiteral(" / ")).toStdString();
    const QString nonConfermati = kline::NomeInsieme(impianto) + QStringLiteral(" (") + kline::TestoRispostaNegativa(0x22)
                             + QStringLiteral("); ") + kline::NomeInsieme(iniettori) + QStringLiteral(" (")
                             + shell::CompongoTesto(QStringLiteral("INTERRUZIONI"), QStringLiteral("MOTIVO.DOPORIFIUTO"),
                                                                  {kline::TestoRispostaNegativa(0x22)})
                             + u')';
    EXPECT_EQ(nuovi[0], shell::CompongoTesto(QStringLiteral("INTERRUZIONI"), QStringLiteral("GUIDATAPRESAINPARTE"),
                                             {nonConfermati, kline::NomeInsieme(limiti)}));
}

// The installation step's exit write of the installation words neither carried out nor
// answered, its read-back not read: what the ECU holds of them is unknown. The injector set
// after them went in none of the queue's attempts: not taken, the ECU holding what it held,
// whatever its own read-back finds - given up with the first when that one goes unanswered,
// answered when that one is refused. The guided installation ends to the menu with the files
// equal to the ECU, and its one message names each group in its words: the breakpoints taken,
// the injectors not confirmed with the files saved with what the ECU holds of them, the
// installation words as unknown, never called what the files hold.
struct RiletturaImpianto
{
    const char *nome;
    ecusim::RegolaGuasto regola;      // on the read-back of the installation words
    bool iniettoriRiletti;            // the injector set's read-back answered
};

class FineGuidataNonRiletta : public PercorsoGuidato, public ::testing::WithParamInterface<RiletturaImpianto>
{
};

TEST_P(FineGuidataNonRiletta, InstallationStep_TheInstallationWordsNotReadBack_TheEndTellsThemAsUnknown)
{
    const RiletturaImpianto &r = GetParam();
    ASSERT_NO_FATAL_FAILURE(FinoAlPasso(1));
    senzaAvanti = true;
    ASSERT_NO_FATAL_FAILURE(Impianto());
    b.ecu.aggiungoServizio(0x3B, ecu::LidImpianto,
                           [](ecusim::EcuSimulata &, const QByteArray &) { return std::optional<QByteArray>(); });
    const qsizetype detti = b.domande.size();
    const qsizetype primaUscita = b.ecu.richieste.size();
    b.Tasto(Qt::Key_PageUp);
    ASSERT_TRUE(b.Avanzo(60000, [] { return !kline::stato().Riletture.isEmpty(); })) << Traccia(b);
    const qsizetype richieste = b.ecu.richieste.size();
    b.ecu.aggiungoRegola(r.regola);
    ASSERT_TRUE(b.Avanzo(120000, [&] { return b.NomeFronte() != QStringLiteral("T_Impianto"); })) << Traccia(b);
    ASSERT_TRUE(b.Avanzo(5000, [] { return shell::MenuCaricato() != nullptr; })) << Traccia(b);
    b.ecu.cancelloRegole();
    EXPECT_FALSE(shell::stato().ProceduraGuidataAttiva);
    UgualeAiFile(b, false);

    const QByteArray limiti("\x3B\xB4", 2), impianto("\x3B\xC5", 2), iniettori("\x3B\xC6", 2);
    // The injector set never went, in any attempt; its read-back went as the case has it.
    const QList<QByteArray> uscita = b.ecu.richieste.mid(primaUscita);
    EXPECT_TRUE(std::none_of(uscita.cbegin(), uscita.cend(), [&](const QByteArray &q) { return q.startsWith(iniettori); }));
    const QList<QByteArray> riletture = b.ecu.richieste.mid(richieste);
    EXPECT_EQ(std::count(riletture.cbegin(), riletture.cend(), QByteArray("\x21\xC6", 2)), r.iniettoriRiletti ? 1 : 0);

    const QString tentativi = kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura);
    const QString sezione = QStringLiteral("INTERRUZIONI");
    const QString nonPresi = kline::NomeInsieme(iniettori) + QStringLiteral(" (")
                           + shell::CompongoTesto(sezione, QStringLiteral("MOTIVO.DOPORIFIUTO"), {tentativi}) + u')';
    const QString ignoti = kline::NomeInsieme(impianto) + QStringLiteral(" (") + tentativi + u')';
    const QStringList nuovi = b.domande.mid(detti);
    ASSERT_EQ(nuovi.size(), 1) << nuovi.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(nuovi[0], shell::CompongoTesto(sezione, QStringLiteral("GUIDATAMISTAINPARTE"),
                                             {nonPresi, ignoti, kline::NomeInsieme(limiti)}));
}

INSTANTIATE_TEST_SUITE_P(
    Riletture, FineGuidataNonRiletta,
    ::testing::Values(RiletturaImpianto{"unanswered", {0x21, ecu::LidImpianto, ecusim::TipoGuasto::Silenzio, 0, 0, 1}, false},
                      RiletturaImpianto{"refused", {0x21, ecu::LidImpianto, ecusim::TipoGuasto::Negativa, 0x12, 0, 1}, true}),
    [](const ::testing::TestParamInfo<RiletturaImpianto> &i) { return std::string(i.param.nome); });

// The installation step's exit writes (the breakpoints, the installation words, the injector
// set, in that order): attempt 1 loses the injector set's answer (the ECU stores it all the
// same), attempt 2 has one of the others refused. The one refused is told so; the other,
// confirmed in one attempt or the other, is taken; the injector set went in attempt 1
// unanswered: what the ECU holds of it is unknown, never "not sent", and the files keep what
// the ECU last confirmed of it, whatever it holds now.
struct RifiutoDopoSilenzio
{
    const char *nome;
    int lidRifiutato;
};

class FineGuidataRifiutoDopoSilenzio : public PercorsoGuidato, public ::testing::WithParamInterface<RifiutoDopoSilenzio>
{
};

TEST_P(FineGuidataRifiutoDopoSilenzio, InstallationStep_AnAnswerLostThenAWriteRefused_TheLostOneIsUnknown)
{
    const RifiutoDopoSilenzio &r = GetParam();
    ASSERT_NO_FATAL_FAILURE(FinoAlPasso(1));
    senzaAvanti = true;
    ASSERT_NO_FATAL_FAILURE(Impianto());
    const QByteArray limiti("\x3B\xB4", 2), impianto("\x3B\xC5", 2), iniettori("\x3B\xC6", 2);
    const QByteArray rifiutato = QByteArray(1, '\x3B') + char(r.lidRifiutato);
    const QByteArray preso = rifiutato == limiti ? impianto : limiti;
    constexpr int PrimoIniettori = 230, UltimoIniettori = 250;   // the records the injector set writes
    const auto valoreEcu = [&](int n) {
        return ecu::ParolaInValore(b.ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(n)),
                                   !ecu::FileParametri::SenzaSegno(n));
    };
    std::map<int, double> iniettoriPrima;
    for (int n = PrimoIniettori; n <= UltimoIniettori; ++n)
        iniettoriPrima[n] = valoreEcu(n);
    b.ecu.aggiungoRegola({0x3B, 0xC6, ecusim::TipoGuasto::Silenzio, 0, 0, 1});
    b.ecu.aggiungoRegola({0x3B, r.lidRifiutato, ecusim::TipoGuasto::Negativa, 0x22, 1, 1});
    const qsizetype detti = b.domande.size();
    const qsizetype richieste = b.ecu.richieste.size();
    b.Tasto(Qt::Key_PageUp);
    ASSERT_TRUE(b.Avanzo(120000, [&] { return b.NomeFronte() != QStringLiteral("T_Impianto"); })) << Traccia(b);
    ASSERT_TRUE(b.Avanzo(5000, [] { return shell::MenuCaricato() != nullptr; })) << Traccia(b);
    b.ecu.cancelloRegole();
    EXPECT_FALSE(shell::stato().ProceduraGuidataAttiva);
    // The injector set went once, in attempt 1; the refused set in both attempts.
    const QList<QByteArray> uscita = b.ecu.richieste.mid(richieste);
    const auto scritte = [&](const QByteArray &chiave) {
        return std::count_if(uscita.cbegin(), uscita.cend(), [&](const QByteArray &q) { return q.startsWith(chiave); });
    };
    EXPECT_EQ(scritte(iniettori), 1);
    EXPECT_EQ(scritte(rifiutato), 2);

    // The parameter file: the ECU's values, but for the injector set, what it last confirmed.
    ecu::FileRecord parametri(b.ambiente.cartella.path() + QStringLiteral("/ORBMAPPA.TMP"), ecu::FileRecord::Apertura::Lettura);
    for (int n = 1; n <= ecu::FileParametri::NumeroRecord; ++n) {
        if (n == ecu::FileParametri::RecordLetturaDaEcu)
            continue;
        const bool delGruppo = n >= PrimoIniettori && n <= UltimoIniettori;
        EXPECT_EQ(parametri.Valore(n).value_or(-1e9), delGruppo ? iniettoriPrima[n] : valoreEcu(n)) << "record " << n;
    }

    const QString sezione = QStringLiteral("INTERRUZIONI");
    const QString tentativi = kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura);
    const QString rifiutati = kline::NomeInsieme(rifiutato) + QStringLiteral(" (") + kline::TestoRispostaNegativa(0x22) + u')';
    const QString ignoti = kline::NomeInsieme(iniettori) + QStringLiteral(" (") + tentativi + u')';
    const QStringList nuovi = b.domande.mid(detti);
    ASSERT_EQ(nuovi.size(), 1) << nuovi.join(QStringLiteral(" / ")).toStdString();
    // The sets taken: the other one, and the refused one as well when counted by its
    // confirmation in attempt 1 (the ECU holds those values: attempt 2 refused the same), in
    // the order of the queue.
    const QString entrambi = kline::NomeInsieme(limiti) + QStringLiteral(", ") + kline::NomeInsieme(impianto);
    const QStringList attesi = {
        shell::CompongoTesto(sezione, QStringLiteral("GUIDATAMISTAINPARTE"), {rifiutati, ignoti, kline::NomeInsieme(preso)}),
        shell::CompongoTesto(sezione, QStringLiteral("GUIDATAMISTAINPARTE"), {rifiutati, ignoti, entrambi})};
    EXPECT_TRUE(attesi.contains(nuovi[0])) << nuovi[0].toStdString() << "\n expected\n" << attesi.join(u'\n').toStdString();
}

// The installation words refused at attempt 2 come after the breakpoints, taken again there;
// the breakpoints refused come first, the installation words confirmed in attempt 1 only.
INSTANTIATE_TEST_SUITE_P(
    Attempts, FineGuidataRifiutoDopoSilenzio,
    ::testing::Values(RifiutoDopoSilenzio{"InstallationWordsRefused", ecu::LidImpianto},
                      RifiutoDopoSilenzio{"BreakpointsRefused", 0xB4}),
    [](const ::testing::TestParamInfo<RifiutoDopoSilenzio> &i) { return std::string(i.param.nome); });

// Quitting the guided installation at a step (Esc, or the Exit button, then Yes) brings the
// menu back working: its options open their screens again.
struct Uscita
{
    int posizione;          // the step quit (0 the start calibration)
    const char *schermo;
    bool tastoEsci;         // by the Exit button, else by Esc
};

class UscitaGuidata : public PercorsoGuidato, public ::testing::WithParamInterface<Uscita>
{
};

TEST_P(UscitaGuidata, QuittingTheStep_AsksWithNoTheDefault_YesLeavesTheMenuWorking)
{
    const Uscita &u = GetParam();
    ASSERT_NO_FATAL_FAILURE(FinoAlPasso(u.posizione));
    ASSERT_EQ(b.NomeFronte(), QLatin1String(u.schermo)) << Traccia(b);
    const auto lascio = [&] {
        if (u.tastoEsci)
            b.Premo(dynamic_cast<screens::MappaLight *>(b.Fronte())->EsciTar);
        else
            b.Tasto(Qt::Key_Escape);
    };
    const QStringList domanda{Testo("SEGNALAZIONI", "SEGNALAZIONE_54")};
    {
        // The question in the program's own box: a stray Enter answers No, the step stays.
        provabox::RispostaBox box({provabox::Invio});
        lascio();
        EXPECT_EQ(box.domande, domanda);
        EXPECT_EQ(box.predefiniti, QStringList{Testo("TASTI", "NO")});
    }
    // The window under the box takes the keys again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(b.finestra.get()));
    EXPECT_TRUE(shell::stato().ProceduraGuidataAttiva);
    EXPECT_EQ(b.NomeFronte(), QLatin1String(u.schermo)) << Traccia(b);
    {
        // Yes, the other button, quits.
        provabox::RispostaBox box({provabox::AltroInvio});
        lascio();
        ASSERT_FALSE(box.domande.isEmpty());
        EXPECT_EQ(box.domande.front(), domanda.front());
    }
    b.RispondoDalBanco();
    ASSERT_TRUE(QTest::qWaitForWindowActive(b.finestra.get()));
    ASSERT_TRUE(b.Avanzo(20000, [] { return !shell::stato().ProceduraGuidataAttiva && shell::MenuCaricato(); }))
        << Traccia(b);
    EXPECT_EQ(b.NomeFronte(), QString());
    // The menu's options work: the programming group's guided installation opens again.
    b.Tasto(Qt::Key_F1);
    b.Tasto(Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_TRUE(b.Avanzo(5000, [this] { return b.NomeFronte() == QStringLiteral("InizioTunnel"); })) << Traccia(b);
}

INSTANTIATE_TEST_SUITE_P(OgniPasso, UscitaGuidata,
                         ::testing::Values(Uscita{0, "InizioTunnel", false}, Uscita{1, "T_Impianto", false},
                                           Uscita{2, "T_Giri", false}, Uscita{3, "T_TPS", false},
                                           Uscita{4, "T_Lambda", false}, Uscita{5, "SalvaORB", false},
                                           Uscita{6, "MappaLight", true}, Uscita{6, "MappaLight", false},
                                           Uscita{7, "SalvaORB", false}));

} // namespace
