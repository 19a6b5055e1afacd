#pragma once
// Surroundings of the end-to-end tests of the parameter sets: the real link on a fake line,
// the simulated ECU's memory serving the block reads of the reading screen and, before them,
// the sets of the simulated ECU that the test names (SetSimulati); the working files are
// block-read as the reading screen does it.
#include "AmbienteSensori.h"
#include "ecu/LineaLink.h"

#include "simulator/Memoria.h"
#include "simulator/ProfiliEcu.h"
#include "simulator/TaratureSimulate.h"

#include "diagnostics/Stato.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "kline/Collegamento.h"
#include "screens/reading/LeggoOrb.h"
#include "shell/GestioneVideate.h"
#include "screens/Prove.h"

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <optional>

namespace provasensori {

class AmbienteLinea : public AmbienteSensori
{
protected:
    static constexpr int Passo = 20;   // ms of the fake clock per step

    void SetUp() override
    {
        AmbienteSensori::SetUp();
        QFile::remove(Parametri());
        QFile::remove(cartella.file(QStringLiteral("MAPPA.TMP")));
        screens::prove::ImpostoServiziCoda(nullptr);     // the real write queue of the link
        diagnostics::stato().reset();
        ecu::statoLettura().reset();
        kline::agganci().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        ecu::PreparoLettura();
        screens::RegistroLeggoOrb();
        ecu::ImpostoAperturaScelta([this](int, int) { letta = true; });
        shell::stato().GruppoAttivo = shell::Gruppo::MessaPunto;
        shell::stato().OpzioneScelta = 2;
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
    }
    void TearDown() override
    {
        linea.reset();
        shell::AzzeroRegistroVideate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ecu::ImpostoAperturaScelta(nullptr);
        kline::CancelloGestori();
        kline::agganci().reset();
        diagnostics::stato().reset();
        AmbienteSensori::TearDown();
    }

    // The simulated ECU's sets that answer before the memory's block reads.
    virtual std::optional<QByteArray> SetSimulati(const QByteArray &richiesta) { return tarature.Rispondo(richiesta); }

    bool Avanzo(const std::function<bool()> &fine, int passi = 3000)
    {
        return linea->AvanzoFinche(fine, passi, Passo, [this](const QByteArray &r) -> std::optional<QByteArray> {
            if (auto risposta = SetSimulati(r))
                return risposta;
            if (auto risposta = memoria.Servo(r))
                return risposta;
            if (r == QByteArray("\x3E", 1))
                return QByteArray("\x7E\x00", 2);
            return ecusim::RispostaSessione(profilo, r);
        });
    }
    // The working files filled by the block reads of the reading screen.
    void LeggoImmagine()
    {
        shell::stato().ModoLettura = 1;
        ASSERT_TRUE(shell::AproVideata(QStringLiteral("LeggoOrb")));
        ASSERT_TRUE(Avanzo([this] { return letta; }));
        ASSERT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")).size(), 3123 * 8);
    }

    ecusim::MemoriaEcu memoria;
    ecusim::TaratureSimulate tarature{memoria};
    ecusim::ProfiloEcu profilo;
    std::unique_ptr<ecutest::LineaLink> linea;
    bool letta = false;
};

} // namespace provasensori
