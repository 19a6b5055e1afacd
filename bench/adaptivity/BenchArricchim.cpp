// Sends the self-adaptivity maps back as the exit's No answer does (MandoMappe: 16
// enrichment, 16 petrol and 16 state rows, then the enable byte) to the simulated ECU pacing
// its bytes at 38400 baud, with a pause of 20 ms between messages, and prints the time beside
// the least time the same bytes and the pauses need on the wire.
#include "../EcuSuFilo.h"

#include "ecu/CollegamentoLink.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "platform/SerialPort.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "shell/Stato.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

using screens::CasellaArricchim;
using screens::MappaArricchim;

// The three grids in memory, the rest of the screen ignored; the end of the queue reported.
class Griglie final : public screens::VistaArricchim
{
public:
    std::function<void()> allaFine;

    QString TestoCella(MappaArricchim g, int r, int c) const override { return testo_[I(g)][I(r)][I(c)]; }
    void ImpostoTestoCella(MappaArricchim g, int r, int c, const QString &t) override { testo_[I(g)][I(r)][I(c)] = t; }
    void ColoroCella(MappaArricchim, int, int, std::uint32_t) override {}
    screens::SelezioneGriglia Selezione(MappaArricchim) const override { return {}; }
    void ImpostoSelezione(MappaArricchim, const screens::SelezioneGriglia &) override {}
    void AbilitoGriglia(MappaArricchim, bool) override {}
    bool SchedaAbilitata(int) const override { return true; }
    void AbilitoScheda(int, bool) override {}
    bool SchedaVisibile(int) const override { return true; }
    void MostroScheda(int, bool) override {}
    int SchedaCorrente() const override { return screens::SchedaStato; }
    void ImpostoSchedaCorrente(int) override {}
    void AbilitoSchede(bool) override {}
    bool Spuntata(CasellaArricchim) const override { return true; }
    void Spunto(CasellaArricchim, bool) override {}
    bool CasellaAbilitata(CasellaArricchim) const override { return true; }
    void AbilitoCasella(CasellaArricchim, bool) override {}
    void AbilitoAnnullaUltima(bool) override {}
    void ImpostoTooltipStatoMappa(const QString &) override {}
    QString NomeVideata() const override { return QStringLiteral("Arricchim"); }
    void Abilito() override
    {
        if (allaFine)
            allaFine();
    }

private:
    static std::size_t I(int i) { return std::size_t(i); }
    static std::size_t I(MappaArricchim g) { return std::size_t(g); }
    std::array<std::array<std::array<QString, 16>, 16>, 3> testo_{};
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    shell::ImpostoEdizione(QStringLiteral("93 KPW"));

    ecusim::EcuSimulata ecu;
    // The maps as the start reads take them, before the simulator's thread serves them.
    Griglie griglie;
    const ecusim::MemoriaEcu &memoria = ecu.memoria();
    const MappaArricchim mappe[] = {MappaArricchim::Benzina, MappaArricchim::Arricchimento, MappaArricchim::Stato};
    for (int m = 0; m < 3; ++m)
        for (int r = 0; r < 16; ++r) {
            std::array<std::uint16_t, 16> parole = memoria.mappe[std::size_t(m)][std::size_t(r)];
            for (int c = 0; c < 16; ++c)
                screens::MostroCella(griglie, mappe[m], r, c, parole[std::size_t(c)]);
            screens::MemorizzoRigaLetta(mappe[m], r, parole);
        }
    const auto prima = memoria.mappe;

    bench::EcuSuFilo simulata(ecu);
    platform::QtSerialPort porta;
    const std::optional<kline::ParametriLink> linea = bench::AproLinea(simulata, cartella.path(), porta, 38400);
    if (!linea)
        return 1;
    const kline::ParametriLink &p = *linea;
    screens::RegistroBracciArricchim();
    ecu::ImpostoVideataInFronte(&griglie);
    shell::stato().VideataAttiva = shell::CodiceVideata::Arricchim;
    kline::AvvioMotoreTimer();

    QElapsedTimer orologio;
    qint64 fine = -1;
    bool avviato = false;
    shell::stato().GruppoAttivo = shell::Gruppo::MessaPunto;
    QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoStabilito, [&] {
        if (avviato)
            return;
        avviato = true;
        orologio.start();
        screens::MandoMappe(griglie, 0, 0, true, screens::CodiceArricchim::Arricchimento);
    });
    griglie.allaFine = [&] {
        if (fine >= 0 || kline::stato().CodiceRichiesta != -1)
            return;
        fine = orologio.nsecsElapsed();
        bench::Fine(0);
    };
    kline::AvvioCollegamento();
    const int esito = bench::CorroEntro(app, 60000, "the map writes");
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);
    ecu::ImpostoVideataInFronte(nullptr);

    if (esito != 0 || fine < 0) {
        std::fprintf(stderr, "the map writes did not end (link up: %s)\n", avviato ? "yes" : "no");
        return 1;
    }
    const bool uguali = ecu.memoria().mappe == prima && ecu.memoria().scrittureConfermate.size() == 49;

    // Bytes on the line, both directions, frames of 3 header bytes and a checksum: 48 row
    // writes of 35 bytes and the enable write of 4, each confirmed by 2. Waits: the first
    // request 100 ms after the start, a pause after each confirmation but the last, and the
    // simulator's 2 ms before each answer.
    const int byte = 48 * (39 + 6) + (8 + 6);
    const int richieste = 49;
    const double filoMs = bench::TempoFilo(byte, p.BAUDRATE) + richieste * 2.0;
    const double attese = 100.0 + (richieste - 1) * p.MsgSuccessivi;
    const double misura = fine / 1e6;
    std::printf("maps sent back (%d writes, %d bytes at %d baud): %9.2f ms, simulated maps %s\n", richieste, byte,
                p.BAUDRATE, misura, uguali ? "word for word unchanged" : "CHANGED");
    bench::StampoLimiteFilo(misura, filoMs, attese);
    return uguali ? 0 : 1;
}
