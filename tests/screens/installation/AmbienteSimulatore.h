#pragma once
// Surroundings of the installation screen against the simulated ECU with its fault rules: the
// delivered English texts, the ECU's installation sets and live records, the real link's
// handlers and the screen's steps registered, Yes to every question, and the link's notices
// and status texts recorded. Each fixture brings its own line (fake port or pseudo-terminal).
#include "AmbienteImpianto.h"
#include "screens/PseudoTerminale.h"
#include "kline/Ambiente.h"

#include "simulator/EcuSimulata.h"
#include "simulator/ImpiantoSimulato.h"
#include "simulator/LiveData.h"
#include "simulator/ServerPty.h"

#include "ecu/CollegamentoLink.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "screens/installation/T_Impianto.h"
#include "shell/MsgBox1.h"
#include "screens/Prove.h"
#include "shell/Prove.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <memory>

namespace provaimpianto {

class AmbienteSimulatore : public AmbienteImpianto
{
protected:
    void SetUp() override
    {
        AmbienteImpianto::SetUp();
        Edizione(QStringLiteral("V93M KPW"));
        cartella.copyDelivered(QStringLiteral("INGLESE.L93"));
        shell::stato().Lingua = QStringLiteral("INGLESE");
        ecusim::InstalloImpianto(ecu, sim, [this](ecusim::EcuSimulata &, const QByteArray &r) {
            return live.Rispondo(r);
        });
        sim.ImpostoIniettori(sim.Iniettori() + ecusim::ImpiantoSimulato::Parola(123));   // Phi
        screens::prove::ImpostoServiziCoda(nullptr);
        kline::agganci().reset();
        kline::CancelloGestori();
        kline::stato().Parametri = kline::ParametriPredefiniti();
        ecu::CollegoAlLink();
        ecu::RegistroBracciImpianto(ecu::BracciLettura());
        screens::RegistroT_Impianto();
        shell::stato().VideataAttiva = 0;
        shell::prove::ImpostoVisualizzatore([](const QString &, int, const QString &, int) { return shell::Risposta::Si; });
        auto &a = kline::avvisi();
        connessioni << QObject::connect(&a, &kline::Avvisi::operazioneInterrotta,
                                        [this](const QString &t) { avvisi << t; });
        connessioni << QObject::connect(&a, &kline::Avvisi::segnalazione,
                                        [this](const QString &t, const QColor &) { stati << t; });
    }
    void TearDown() override
    {
        for (const auto &c : connessioni)
            QObject::disconnect(c);
        shell::prove::ImpostoVisualizzatore({});
        delete schermo.data();
        kline::ChiudoCollegamento();
        kline::CollegoPorta(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kline::CancelloGestori();
        kline::agganci().reset();
        kline::stato().reset();
        AmbienteImpianto::TearDown();
    }

    // The link on the simulated ECU's pseudo-terminal with the real clock: the server open,
    // the port in the settings, the link parameters read, the send timer started.
    void CollegoPseudoTerminale(ecusim::ServerPty &server, platform::QtSerialPort &porta)
    {
        provapty::CollegoPseudoTerminale(server, porta, cartella);
    }

    ecusim::EcuSimulata ecu{*ecusim::Profilo(QStringLiteral("v93m"))};
    ecusim::ImpiantoSimulato sim;
    ecusim::DatiLive &live = ecu.live();
    QPointer<screens::T_Impianto> schermo;
    QStringList avvisi, stati;
    QList<QMetaObject::Connection> connessioni;
};

// The same surroundings on a fake port and the fake clock, linked from scratch to the ECU.
class AmbienteSimulatorePonte : public AmbienteSimulatore
{
protected:
    void SetUp() override
    {
        AmbienteSimulatore::SetUp();
        ponte = std::make_unique<provalink::Ponte>(orologio, ecu);
        kline::AvvioCollegamento();
        ponte->avanzo(2000);
        ASSERT_TRUE(kline::stato().Collegato);
    }
    void TearDown() override
    {
        AmbienteSimulatore::TearDown();
        ponte.reset();
    }

    // Steps of 20 ms until fine() holds or ms have gone by.
    bool Avanzo(const std::function<bool()> &fine, int ms = 30000)
    {
        for (int t = 0; t < ms && !fine(); t += 20)
            ponte->avanzo(20);
        return fine();
    }

    std::unique_ptr<provalink::Ponte> ponte;
};

} // namespace provaimpianto
