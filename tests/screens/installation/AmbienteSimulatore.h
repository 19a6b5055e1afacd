#pragma once
// Surroundings of the installation screen against the simulated ECU with its fault rules: the
// delivered English texts, the ECU's installation sets and live records, the real link's
// handlers and the screen's steps registered, Yes to every question, and the link's notices
// and status texts recorded. Each fixture brings its own line (fake port or pseudo-terminal).
#include "AmbienteImpianto.h"
#include "screens/PseudoTerminale.h"

#include "simulator/EcuSimulata.h"
#include "simulator/ImpiantoSimulato.h"
#include "simulator/LiveData.h"
#include "simulator/ServerPty.h"

#include "ecu/CollegamentoLink.h"
#include "link/Avvisi.h"
#include "link/Collegamento.h"
#include "link/Parametri5Baud.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "screens/installation/T_Impianto.h"
#include "shell/MsgBox1.h"

#include <QCoreApplication>
#include <QPointer>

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
        sim.iniettori += ecusim::ImpiantoSimulato::Parola(123);
        ecusim::InstalloImpianto(ecu, sim, [this](ecusim::EcuSimulata &, const QByteArray &r) {
            return live.Rispondo(r);
        });
        screens::ImpostoServiziCoda(nullptr);
        kline::agganci().reset();
        kline::CancelloGestori();
        kline::stato().Parametri = kline::ParametriPredefiniti();
        ecu::CollegoAlLink();
        ecu::RegistroBracciImpianto(ecu::BracciLettura());
        screens::RegistroT_Impianto();
        shell::stato().VideataAttiva = 0;
        shell::ImpostoVisualizzatore([](const QString &, int, const QString &, int) { return shell::Risposta::Si; });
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
        shell::ImpostoVisualizzatore({});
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

} // namespace provaimpianto
