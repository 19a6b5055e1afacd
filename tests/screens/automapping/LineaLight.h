#pragma once
// The light set's tests on the real link over a fake line: the simulated ECU's memory serving
// the enable byte and the light set, its light-mapping live records and the session; the
// working files in a program folder of the test; a stub MappaLight view in front.
#include "AmbienteLight.h"
#include "ecu/LineaLink.h"
#include "support/TempFolder.h"

#include "simulator/LightSimulata.h"
#include "simulator/LiveData.h"
#include "simulator/Memoria.h"
#include "simulator/ProfiliEcu.h"

#include "ecu/CollegamentoLink.h"
#include "kline/Collegamento.h"
#include "kline/Trama.h"
#include "screens/Prove.h"

#include <functional>
#include <memory>
#include <optional>

namespace provalight {

class LineaLight : public AmbienteLight
{
protected:
    static constexpr int Passo = 20;   // ms of the fake clock per step

    void SetUp() override
    {
        AmbienteLight::SetUp();
        screens::prove::ImpostoServiziCoda(nullptr);     // the link's write queue
        kline::agganci().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        shell::stato().PercorsoApp = cartella.path();
        provaimpianto::CreoFileLavoro(cartella);
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
        InFronte(mappa, shell::CodiceVideata::MappaLight);
    }
    void TearDown() override
    {
        linea.reset();
        kline::CancelloGestori();
        kline::agganci().reset();
        AmbienteLight::TearDown();
    }

    // The simulated ECU's answer to a request: the light set, the memory, the live records,
    // the keep-alive and the session.
    virtual std::optional<QByteArray> RispostaEcu(const QByteArray &r)
    {
        if (auto risposta = light.Rispondo(r))
            return risposta;
        if (auto risposta = memoria.Servo(r))
            return risposta;
        if (auto risposta = live.Rispondo(r))
            return risposta;
        if (r == QByteArray("\x3E", 1))
            return QByteArray("\x7E\x00", 2);
        return ecusim::RispostaSessione(profilo, r);
    }
    bool Avanzo(const std::function<bool()> &fine, int passi = 500)
    {
        return linea->AvanzoFinche(fine, passi, Passo, [this](const QByteArray &r) { return RispostaEcu(r); });
    }
    // The screen's start reads as MappaLight's load lists them, started.
    void AvvioLetture()
    {
        kline::ListaRichieste &l = kline::stato().SequenzaMessaggi;
        l.Svuoto();
        l.MessaggioLista[0] = Hex("21bc40");
        l.MessaggioLista[1] = Hex("21d0");
        l.CodiceLista[0] = l.CodiceLista[1] = ecu::CodiceLight::LetturaMappaLight;
        l.PosizioneLista = 0;
        kline::ImpostoMessaggioDifferito(l.MessaggioLista[0], ecu::CodiceLight::LetturaMappaLight, 2000, 100);
    }
    QString Traccia() const { return QString::fromLatin1(QByteArrayList(linea->Lette).join(" ").toHex(' ')); }
    QList<QByteArray> Scritture() const
    {
        QList<QByteArray> s;
        for (const QByteArray &r : linea->Lette)
            if (r.startsWith('\x3B'))
                s << r;
        return s;
    }
    QString Parametri() const { return cartella.file(QStringLiteral("ORBMAPPA.TMP")); }
    QString Mappe() const { return cartella.file(QStringLiteral("MAPPA.TMP")); }

    testsupport::TempFolder cartella;
    ecusim::MemoriaEcu memoria;
    ecusim::LightSimulata light{memoria};
    ecusim::DatiLive live;
    ecusim::ProfiloEcu profilo;
    std::unique_ptr<ecutest::LineaLink> linea;
};

} // namespace provalight
