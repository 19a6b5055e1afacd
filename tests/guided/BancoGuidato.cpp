/*
 * Runs the whole program in a test against a simulated ECU, with simulated time and real key
 * presses. The constructor lays out a temporary program folder, sets up the ECU, starts the
 * program, shows its main window and installs a demonstration delivery; the destructor undoes this
 * in a fixed order. Time moves only in 10 ms steps through Passo, which advances the bridge, the
 * form timers and the posted events, and the waiting methods repeat it until a condition holds.
 * The ECU's live samples are built on request from the bench's own fields, so a test changes what
 * the program reads by setting them.
 */
#include "BancoGuidato.h"

#include "ConsegnaDimostrativa.h"
#include "DentroModale.h"

#include "TaratureSimulate.h"
#include "Programma.h"
#include "catalog/Catalogo.h"
#include "catalog/Funzioni.h"
#include "screens/charts/Grafici.h"
#include "screens/archive/AggModel.h"
#include "screens/archive/SalvaORB.h"
#include "screens/diagnostics/Diagnostica.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/StatoLight.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "platform/forms/Pointer.h"
#include "screens/actuators/TestAttuatori.h"
#include "screens/automapping/MappaLight.h"
#include "screens/sensors/T_Giri.h"
#include "screens/sensors/T_TPS.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Prove.h"
#include "shell/SceltaMappa.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace provaguidata {

namespace {

// Replaces any existing target, because QFile::copy refuses to overwrite. The assertion leaves
// only this function: after a failed copy the constructor goes on, with the failure recorded.
void Copio(const QString &da, const QString &a)
{
    QDir().mkpath(QFileInfo(a).absolutePath());
    QFile::remove(a);
    ASSERT_TRUE(QFile::copy(da, a)) << da.toStdString();
}

} // namespace

BancoGuidato::BancoGuidato(const QString &lingua) : ambiente(QStringLiteral("93 KPW")), ponte(ambiente, ecu)
{
    // Zero point for Secondi, which the TPS and lambda sequences are measured against.
    inizio_ = ambiente.orologio.secondsSinceMidnight();
    const QString programma = ambiente.cartella.path();
    // When lingua is itself INGLESE the same file is copied twice, and the removal in Copio lets
    // the second copy succeed.
    for (const QString &l : {QStringLiteral("INGLESE"), lingua})
        Copio(QStringLiteral(CARTELLA_DATI "/") + l + QStringLiteral(".L93"), programma + u'/' + l + QStringLiteral(".L93"));
    Copio(QStringLiteral(CARTELLA_SENSORI_FORNITI "/SENSORI93_KPW.MDB"), programma + QStringLiteral("/SENSORI/SENSORI93_KPW.MDB"));
    // The access key here has the same digits as ecu.chiaveAccesso below; change them together.
    ambiente.cartella.write(QStringLiteral("VARODEX93.INI"),
                            "[IMPOSTAZIONI]\r\nLINGUA=" + lingua.toLatin1()
                                + "\r\n[SERIALE]\r\nPORTA=/dev/simulata\r\nCHIAVEACCESSO=12345678\r\n");

    // The simulated ECU as ecusim serves it: the installation sets before the live records, the
    // engine idling.
    ecu.chiaveAccesso = 0x12345678;
    ecusim::InstalloImpianto(ecu, impianto, [this](ecusim::EcuSimulata &, const QByteArray &r) {
        return ecu.live().Rispondo(r);
    });
    // This callback and the one above capture the bench itself, so the object must stay at its
    // address while the ECU can call them.
    ecu.live().copione = [this](int k) { return Campione(k); };
    ecu.live().statoCentralina[0] = std::uint8_t(ecusim::StatoMotore::Minimo);

    // The program as its main wires it.
    PreparoProgramma();
    avvio = shell::Main(programma, QStringLiteral("93 KPW"));
    EXPECT_EQ(avvio.esito, shell::EsitoAvvio::Avviato);
    RispondoDalBanco();

    finestra = std::make_unique<screens::MDISeqF>();
    finestra->Carico();
    finestra->resize(1280, 900);
    finestra->show();
    finestra->activateWindow();
    // The window active for the window system too: the buttons' Alt keys work only there.
    EXPECT_TRUE(QTest::qWaitForWindowActive(finestra.get()));

    // The demonstration delivery, installed by the data update as any delivery.
    static QTemporaryDir cartellaConsegna;
    // The folder is static, so every bench in the process shares it and the delivery is created
    // again at the same path.
    consegna = cartellaConsegna.path() + QStringLiteral("/CONSEGNA");
    QString errore;
    EXPECT_TRUE(consegna::CreoConsegna(consegna, &errore)) << errore.toStdString();
    {
        screens::AggModel aggiornamento;
        aggiornamento.AggiornoDa(consegna);
        // No steps are run in between: the update must have finished by the time AggiornoDa
        // returns.
        EXPECT_FALSE(aggiornamento.Aggiornando());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BancoGuidato::RispondoDalBanco()
{
    // Texts and default buttons are appended together, so the same index in both lists refers to
    // the same question. Without a risposta function the answer is Si.
    shell::prove::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int predefinito) {
        domande << testo;
        predefiniti << predefinito;
        return risposta ? risposta(testo) : shell::Risposta::Si;
    });
}

BancoGuidato::~BancoGuidato()
{
    // The handler captures this bench, so it is removed before anything else is torn down. The
    // window goes before the registry is cleared, and pending deleteLater objects are destroyed
    // before the sensor database is closed.
    shell::prove::ImpostoVisualizzatore({});
    kline::ChiudoCollegamento();
    finestra.reset();
    shell::AzzeroRegistroVideate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    catalog::ChiudoDBSensori();
    platform::resetPointer();
}

// Builds sample k in layers, each overriding the one before: generated values, transients, forced
// idle (not while a road route is active), then pulses, M and Q, and last the TPS and lambda
// sequences. With both sequences started, lambda is applied over the TPS result.
ecusim::ValoriLive BancoGuidato::Campione(int k)
{
    ecusim::ValoriLive v = ecusim::ValoriTransitori(ecu.light().Applico(ecusim::ValoriGenerati(k)), k);
    const bool strada = ecu.light().strada.attiva;
    if (motoreAlMinimo && !strada)
        v = ecusim::MotoreInStato(v, ecusim::StatoMotore::Minimo);
    v.impulsi = impulsi.value_or(v.impulsi);
    v.m = std::int32_t(ecu.light().M());
    v.q = ecu.light().Q();
    if (inizioTPS)
        v = ecusim::ValoriApprendimentoTPS(v, Secondi() - *inizioTPS, false, giocoTPS);
    if (inizioLambda)
        v = ecusim::ValoriCorsaLambda(v, corsaLambda, Secondi() - *inizioLambda);
    return v;
}

double BancoGuidato::Secondi() const
{
    return ambiente.orologio.secondsSinceMidnight() - inizio_;
}

// Counts 10 ms per call for the main window's timer and those of the front form. With an Interval
// of 25 a timer reaches 10, 20, 30 and fires on the third call; a stopped one returns to 0.
void BancoGuidato::TimerForm()
{
    std::vector<platform::Timer *> timer{&finestra->DurataNeg};
    platform::Form *f = Fronte();
    if (auto *s = dynamic_cast<screens::SalvaORB *>(f))
        timer.push_back(&s->PossoProg);
    if (auto *t = dynamic_cast<screens::T_TPS *>(f))
        timer.push_back(&t->InAutomatico);
    if (auto *g = dynamic_cast<screens::T_Giri *>(f))
        timer.push_back(&g->AttesaCalGiri);
    if (auto *c = dynamic_cast<screens::Grafici *>(f))
        timer.push_back(&c->CosaFaccio);
    if (auto *a = dynamic_cast<screens::TestAttuatori *>(f))
        timer.push_back(&a->CosaFaccio);
    // Rebuilt at each call, so timers of a form no longer in front are forgotten and start from 0
    // if it comes back.
    std::map<platform::Timer *, int> ancora;
    for (platform::Timer *t : timer) {
        int trascorso = trascorsi_.count(t) ? trascorsi_[t] : 0;
        trascorso = t->isRunning() ? trascorso + 10 : 0;
        if (t->isRunning() && trascorso >= t->Interval()) {
            trascorso = 0;
            t->elapse();
        }
        ancora[t] = trascorso;
    }
    trascorsi_ = std::move(ancora);
}

void BancoGuidato::Passo()
{
    // The same 10 ms is assumed in TimerForm and in the loop of Avanzo; the three must agree.
    ponte.avanzo(10);
    TimerForm();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool BancoGuidato::Avanzo(int ms, const std::function<bool()> &fine)
{
    // The condition is tested before each step and once more on return, so it should have no side
    // effects. With ms 25 at most three steps run; with 0 the condition is only tested.
    for (int t = 0; t < ms && !fine(); t += 10)
        Passo();
    return fine();
}

void BancoGuidato::Tasto(Qt::Key tasto, Qt::KeyboardModifiers modificatori)
{
    QWidget *destinatario = QApplication::focusWidget();
    if (!destinatario)
        destinatario = QApplication::activeWindow() ? QApplication::activeWindow() : finestra.get();
    QTest::keyClick(destinatario, tasto, modificatori);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BancoGuidato::Scrivo(const QString &testo)
{
    QWidget *destinatario = QApplication::focusWidget();
    ASSERT_NE(destinatario, nullptr);
    // As a keyboard types them: a capital letter with Shift held.
    for (const QChar c : testo) {
        const Qt::KeyboardModifiers maiuscola = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        // Focus is looked up again for each character, since a key may move it to another field.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : destinatario, c.toLatin1(),
                        maiuscola);
    }
    QCoreApplication::sendPostedEvents();
}

void BancoGuidato::Commutatore(int posizione)
{
    ecu.light().posizioneCommutatore = posizione;
    // Position 0 gives fuel state 1, any other gives 3. ProssimaTappa waits for this value to
    // reach the program.
    if (ecu.light().strada.attiva)
        ecu.light().strada.carburante = posizione ? 3 : 1;
}

bool BancoGuidato::ProssimaTappa()
{
    ecu.light().strada.Prossima();
    const ecusim::TappaStrada &tappa = ecu.light().strada.tappe[std::size_t(ecu.light().strada.tappa)];
    // Reaching the stop means the program has read all three values exactly, within 5 simulated
    // seconds.
    return Avanzo(5000, [&] {
        return ecu::NumeroLight(ecu::GrandezzaLight::Giri) == tappa.giri
               && ecu::NumeroLight(ecu::GrandezzaLight::MAP) == tappa.map
               && ecu::NumeroLight(ecu::GrandezzaLight::StatoCarburante) == ecu.light().strada.carburante;
    });
}

bool BancoGuidato::PuntoLight(screens::MappaLight &light, int attesa, int dopo)
{
    const ecu::StatoLight &corsa = ecu::statoLight();
    // For phases from 100 up, the shown DatoDC(7) must also lie within 5 of zero: -4.8 passes, 5.2
    // keeps waiting.
    if (!Avanzo(60000, [&] {
            return corsa.FaseLight == attesa && light.TastoStart.isEnabled()
                   && (attesa < 100 || std::abs(light.DatoDC(7).Caption().toDouble()) <= 5);
        }))
        return false;
    // The map question on the current map (the first button, which has the keys).
    std::optional<DentroModale<shell::SceltaMappa>> domanda;
    // Prepared before the press, because the question opens while the key is being handled.
    if (corsa.PrimoAvvioLight && !shell::stato().ProceduraGuidataAttiva)
        domanda.emplace([this](shell::SceltaMappa &) { Tasto(Qt::Key_Space); });
    Premo(light.TastoStart);
    // The window system gives the main window back its activation, and with it the keys.
    const auto attiva = [this] { return QApplication::activeWindow() == finestra.get(); };
    // A question that was expected but never answered fails the point. This wait uses real time,
    // not the simulated clock.
    if (domanda && (!domanda->fatto || !QTest::qWaitFor(attiva, 1000)))
        return false;
    return Avanzo(60000, [&] { return corsa.FaseLight == dopo; });
}

void BancoGuidato::Premo(QWidget &tasto)
{
    // Reaches the button by Tab alone, as a keyboard user would, so one that is disabled or
    // outside the Tab order fails after 60 presses.
    for (int i = 0; i < 60 && QApplication::focusWidget() != &tasto; ++i)
        Tasto(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &tasto) << tasto.objectName().toStdString();
    Tasto(Qt::Key_Space);
}

bool BancoGuidato::LeggoImmagine()
{
    // Connects first, and asks for the image only once the link is up and free to send. The
    // reading counts as done when T_Impianto is in front, enabled, and the link is free again.
    Tasto(Qt::Key_F2);
    if (!Avanzo(20000, [] { return kline::stato().Collegato && kline::stato().PossoInviare; }))
        return false;
    Tasto(Qt::Key_F1, Qt::ShiftModifier);
    return Avanzo(120000, [this] {
        return NomeFronte() == QStringLiteral("T_Impianto") && Fronte()->isEnabled() && kline::stato().PossoInviare;
    });
}

platform::Form *BancoGuidato::Fronte() const
{
    return shell::VideataInFronte();
}

QString BancoGuidato::NomeFronte() const
{
    return shell::NomeVideataInFronte();
}

QString BancoGuidato::Titolo() const
{
    return finestra->windowTitle();
}

} // namespace provaguidata
