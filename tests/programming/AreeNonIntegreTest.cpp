// The mark of an ECU without a whole calibration, kept per area of the flash: an erase marks
// the areas its range reaches into, a refusal of that erase takes off what it marked, and the
// check of a transfer clears the areas it wrote over, no others.
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace areenonintegre {

using ecu::AreaFlash;

constexpr std::uint8_t P = std::uint8_t(AreaFlash::Parametri);
constexpr std::uint8_t C = std::uint8_t(AreaFlash::Caricatore);
constexpr std::uint8_t S = std::uint8_t(AreaFlash::Software);
constexpr std::uint32_t FineParametri = 0xE3FF0;   // the range of the parameters alone

TEST(AreeNonIntegre, EachRangeOfTheRunsReachesItsAreas)
{
    const struct
    {
        const char *nome;
        std::uint32_t inizio, fine;
        std::uint8_t aree;
    } casi[] = {
        {"the parameters alone", ecu::InizioFlashTotale, FineParametri, P},
        {"the whole flash", ecu::InizioFlashTotale, ecu::FineFlashTotale, std::uint8_t(P | C | S)},
        {"the loader", ecu::InizioCaricatore, ecu::FineCaricatore, C},
        {"the software after the loader", ecu::FineCaricatore + 1, ecu::FineFlashTotale, S},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ecu::AreeDi(c.inizio, c.fine), c.aree);
    }
}

TEST(AreeNonIntegre, TheMarkStaysUntilEveryErasedAreaIsWrittenBack)
{
    struct Passo
    {
        const char *nome;
        std::function<void()> fatto;
        std::uint8_t aree;   // marked after it
    };
    const auto cancello = [](std::uint32_t fine, int codice) {
        return [=] { ecu::SegnoCancellazione(ecu::InizioFlashTotale, fine, codice); };
    };
    const auto scritto = [](std::uint32_t fine) { return [=] { ecu::SegnoAreaScritta(ecu::InizioFlashTotale, fine); }; };
    const struct
    {
        const char *nome;
        std::vector<Passo> passi;
    } casi[] = {
        {"a refused erase erased nothing",
         {{"the erase", cancello(ecu::FineFlashTotale, 104), std::uint8_t(P | C | S)},
          {"refused", [] { ecu::CancellazioneRifiutata(104); }, 0}}},
        {"an unanswered erase, then a run of the parameters alone",
         {{"the erase", cancello(ecu::FineFlashTotale, 104), std::uint8_t(P | C | S)},
          {"the next run's erase", cancello(FineParametri, 164), std::uint8_t(P | C | S)},
          {"its check", scritto(FineParametri), std::uint8_t(C | S)},
          {"a run of the whole flash", scritto(ecu::FineFlashTotale), 0}}},
        {"a refusal takes off only what its own erase marked",
         {{"the parameters erased", cancello(FineParametri, 804), P},
          {"the whole flash asked", cancello(ecu::FineFlashTotale, 1024), std::uint8_t(P | C | S)},
          {"refused", [] { ecu::CancellazioneRifiutata(1024); }, P}}},
        {"a refusal under another code than the erase's changes nothing",
         {{"the erase", cancello(FineParametri, 604), P},
          {"another request refused", [] { ecu::CancellazioneRifiutata(104); }, P},
          {"the check past it", scritto(FineParametri), 0},
          {"a late refusal of that erase", [] { ecu::CancellazioneRifiutata(604); }, 0}}},
        {"the loader written back leaves the rest marked",
         {{"the whole flash", cancello(ecu::FineFlashTotale, 1024), std::uint8_t(P | C | S)},
          {"the loader checked", [] { ecu::SegnoAreaScritta(ecu::InizioCaricatore, ecu::FineCaricatore); },
           std::uint8_t(P | S)}}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        ecu::statoProgrammazione().reset();
        int cambi = 0;
        bool segnata = false;
        ecu::OsservoEcuNonIntegra([&] {
            ++cambi;
            segnata = ecu::statoProgrammazione().EcuNonIntegra;
        });
        for (const Passo &p : c.passi) {
            SCOPED_TRACE(p.nome);
            const bool prima = ecu::statoProgrammazione().EcuNonIntegra;
            const int cambiPrima = cambi;
            p.fatto();
            EXPECT_EQ(ecu::statoProgrammazione().AreeNonIntegre, p.aree);
            EXPECT_EQ(ecu::statoProgrammazione().EcuNonIntegra, p.aree != 0);
            // The status line is told of each change, and only of a change.
            EXPECT_EQ(cambi - cambiPrima, prima != (p.aree != 0) ? 1 : 0);
            EXPECT_EQ(segnata, cambi > 0 ? ecu::statoProgrammazione().EcuNonIntegra : false);
        }
        ecu::OsservoEcuNonIntegra({});
        ecu::statoProgrammazione().reset();
    }
}

} // namespace areenonintegre
