// The mark of an ECU without a whole calibration, kept per area of the flash and per ECU: an
// erase marks the areas its range reaches into in the ECU connected, a refusal of that erase
// takes off what it marked, and the check of a transfer clears the areas it wrote over in the
// ECU connected, no others; the words name every ECU marked that is not the one connected.
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "shell/Testi.h"

#include <QScopeGuard>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace areenonintegre {

using ecu::AreaFlash;

// The areas are used as bits, so a set of them fits in one byte and can be compared directly with
// AreeNonIntegre.
constexpr std::uint8_t P = std::uint8_t(AreaFlash::Parametri);
constexpr std::uint8_t C = std::uint8_t(AreaFlash::Caricatore);
constexpr std::uint8_t S = std::uint8_t(AreaFlash::Software);
constexpr std::uint32_t FineParametri = 0xE3FF0;   // the range of the parameters alone

TEST(AreeNonIntegre, EachRangeOfTheRunsReachesItsAreas)
{
    // The expected sets are exact, so an area too many fails as much as one missing. The last row
    // starts one address past the loader, which shows that FineCaricatore is still part of it: the
    // loader must not appear in the result.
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

// The steps of a case run in order on the same state, so each expected value includes what earlier
// steps left marked. Only the start of a new case clears the state.
TEST(AreeNonIntegre, TheMarkStaysUntilEveryErasedAreaIsWrittenBack)
{
    struct Passo
    {
        const char *nome;
        std::function<void()> fatto;
        std::uint8_t aree;   // marked after it
    };
    // Returns the action instead of doing it: the table is built before any step runs, and the
    // erase must happen when its step comes. The captures are by value because the parameters are
    // gone by then.
    const auto cancello = [](std::uint32_t fine, int codice) {
        return [=] { ecu::SegnoCancellazione(ecu::InizioFlashTotale, fine, codice); };
    };
    const auto scritto = [](std::uint32_t fine) { return [=] { ecu::SegnoAreaScritta(ecu::InizioFlashTotale, fine); }; };
    // In the third case the parameters are erased under 804, giving P, and the whole flash under
    // 1024 adds C and S; the refusal of 1024 takes off just those two and P stays. In the second
    // the erase under 164 finds everything marked already, the check up to FineParametri clears P,
    // and C with S wait for a write of the whole flash. In the fourth the refusal under 104 does
    // not match 604, and once the area is written the late refusal under 604 finds nothing to
    // change.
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
        // The ECU met last can decide whose mark an action touches, as the next test shows, so one
        // left by an earlier test is cleared.
        kline::stato().UltimaIdentificata.reset();
        int cambi = 0;
        bool segnata = false;
        // Installed after the reset, so that only the steps are counted. It stores the flag as it
        // reads inside the call, to show that the state is already up to date when the observer is
        // told.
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
            // Going from all three areas to C and S leaves the flag true and expects no call;
            // going from C and S to none expects one.
            EXPECT_EQ(ecu::statoProgrammazione().EcuNonIntegra, p.aree != 0);
            // The status line is told of each change, and only of a change.
            EXPECT_EQ(cambi - cambiPrima, prima != (p.aree != 0) ? 1 : 0);
            // Until the first call segnata has only its starting value, so it is compared with
            // false; afterwards the last value told must be the current one.
            EXPECT_EQ(segnata, cambi > 0 ? ecu::statoProgrammazione().EcuNonIntegra : false);
        }
        // The observer refers to cambi and segnata, which end with this turn of the loop, so it
        // has to be removed first.
        ecu::OsservoEcuNonIntegra({});
        ecu::statoProgrammazione().reset();
    }
}

// The ECUs of the table: A, B (another serial number), A as it may answer again (case and
// blanks aside, the same ECU), and the ECU whose identity was not received.
enum class Ecu { A, B, AltraScrittura, Ignota };

// For Ignota this would return A's identity, so both callers deal with that value before they use
// the result.
kline::IdentitaCentralina IdentitaDi(Ecu e)
{
    kline::IdentitaCentralina id;
    id.CodiceHardware = QStringLiteral("QN2310020000AB");
    id.Matricola = e == Ecu::B ? QStringLiteral("SN000000002") : QStringLiteral("SN000000001");
    id.Codice77 = QStringLiteral("0A01");
    if (e == Ecu::AltraScrittura) {
        id.CodiceHardware = QStringLiteral(" qn2310020000ab");
        id.Matricola = QStringLiteral("sn000000001 ");
        id.Codice77 = QStringLiteral("0a01");
    }
    // The software differs as well in the second spelling, yet the ECU must count as the same:
    // software is not among the three fields that identify it, and a programming run can change
    // it.
    id.SoftwareCentralina = e == Ecu::AltraScrittura ? QStringLiteral("OMV93010200") : QStringLiteral("OMV93010100");
    return id;
}

// Puts an ECU on the line by setting the link state directly. With Ignota the current identity is
// emptied while UltimaIdentificata keeps the previous ECU, so the effect depends on the steps
// before it.
void Collego(Ecu e)
{
    kline::StatoLink &l = kline::stato();
    l.IdentificazioneRicevuta = e != Ecu::Ignota;
    l.IdentificazioneECU = e != Ecu::Ignota ? IdentitaDi(e) : kline::IdentitaCentralina();
    // As the identification answer leaves it: the link's loss keeps who was met last.
    if (e != Ecu::Ignota)
        l.UltimaIdentificata = kline::IdentitaMemorizzata{l.IdentificazioneECU.CodiceHardware,
                                                          l.IdentificazioneECU.Matricola, l.IdentificazioneECU.Codice77};
}

// The key under which marks are looked up. An empty value is a key too: it stands for the ECU
// erased before any identity was known.
ecu::IdentitaEcu Marca(Ecu e)
{
    if (e == Ecu::Ignota)
        return std::nullopt;
    const kline::IdentitaCentralina id = IdentitaDi(e);
    return kline::IdentitaMemorizzata{id.CodiceHardware, id.Matricola, id.Codice77};
}

TEST(AreeNonIntegre, TheMarkBelongsToTheEcuErased_AWriteIntoAnotherClearsNothingOfIt_TheWordsNameIt)
{
    const auto cancello = [](std::uint32_t fine, int codice) {
        return [=] { ecu::SegnoCancellazione(ecu::InizioFlashTotale, fine, codice); };
    };
    const auto scritto = [](std::uint32_t fine) { return [=] { ecu::SegnoAreaScritta(ecu::InizioFlashTotale, fine); }; };
    const auto rifiutato = [](int codice) { return [=] { ecu::CancellazioneRifiutata(codice); }; };
    // For steps that only change the ECU connected: the marks must stay as they are while the
    // words may change.
    const std::function<void()> nulla = [] {};
    // The words: the ECU connected as it stands, any other by its serial number.
    const QString collegata = shell::TestoSegnalazioni("SEGNALAZIONE_86");
    // The name shown is the serial number; the unknown ECU has none and appears as "-".
    const auto nominata = [](const char *matricola) {
        return shell::TestoSegnalazioni("SEGNALAZIONE_87", {QString::fromLatin1(matricola)});
    };
    // Each step states the marks of all the ECUs, not only of the one acted on, so a change that
    // reaches the wrong ECU fails as well.
    struct Passo
    {
        const char *nome;
        Ecu connessa;
        std::function<void()> fatto;
        std::array<std::uint8_t, 2> aree;   // marked after it in A and in B
        std::uint8_t ignota;                // in the unknown ECU
        QStringList testo;
    };
    const std::uint8_t PCS = P | C | S;
    // In the second case B is erased after A; the refusal of 1024 clears B, but the refusal of 804
    // that comes afterwards leaves A at P, since a later erase followed it. In the fourth the
    // first erase happens with no ECU ever identified, so its P goes to the unknown one and a
    // whole write into A does not clear it. The last step writes with no identity received: it
    // clears the unknown ECU's P and leaves A's three areas marked, while the words still treat A,
    // last on the line, as the one connected.
    const struct
    {
        const char *nome;
        std::vector<Passo> passi;
    } casi[] = {
        {"a write into another ECU clears nothing of the one erased",
         {{"A erased", Ecu::A, cancello(ecu::FineFlashTotale, 104), {PCS, 0}, 0, {collegata}},
          {"B answers", Ecu::B, nulla, {PCS, 0}, 0, {nominata("SN000000001")}},
          {"B written whole", Ecu::B, scritto(ecu::FineFlashTotale), {PCS, 0}, 0, {nominata("SN000000001")}},
          {"A answers again", Ecu::A, nulla, {PCS, 0}, 0, {collegata}},
          {"its parameters written", Ecu::A, scritto(FineParametri), {std::uint8_t(C | S), 0}, 0, {collegata}},
          {"A written whole, its identity spelt otherwise", Ecu::AltraScrittura, scritto(ecu::FineFlashTotale), {0, 0}, 0, {}}}},
        {"two ECUs marked: the one connected as it stands, the other named",
         {{"A's parameters erased", Ecu::A, cancello(FineParametri, 804), {P, 0}, 0, {collegata}},
          {"B erased whole", Ecu::B, cancello(ecu::FineFlashTotale, 1024), {P, PCS}, 0, {collegata, nominata("SN000000001")}},
          {"the link down: B was on the line last", Ecu::Ignota, nulla, {P, PCS}, 0, {collegata, nominata("SN000000001")}},
          {"B back, its erase refused", Ecu::B, rifiutato(1024), {P, 0}, 0, {nominata("SN000000001")}},
          {"A's erase refused late", Ecu::A, rifiutato(804), {P, 0}, 0, {collegata}}}},
        {"a refused erase takes off only what it marked in the ECU it was sent to",
         {{"B erased whole", Ecu::B, cancello(ecu::FineFlashTotale, 104), {0, PCS}, 0, {collegata}},
          {"B's software written", Ecu::B, [] { ecu::SegnoAreaScritta(ecu::FineCaricatore + 1, ecu::FineFlashTotale); },
           {0, std::uint8_t(P | C)}, 0, {collegata}},
          {"A's parameters erased", Ecu::A, cancello(FineParametri, 164), {P, std::uint8_t(P | C)}, 0,
           {collegata, nominata("SN000000002")}},
          {"refused", Ecu::A, rifiutato(164), {0, std::uint8_t(P | C)}, 0, {nominata("SN000000002")}}}},
        {"the unknown ECU keeps its own mark",
         {{"erased before any identity", Ecu::Ignota, cancello(FineParametri, 164), {0, 0}, P, {collegata}},
          {"A written whole", Ecu::A, scritto(ecu::FineFlashTotale), {0, 0}, P, {nominata("-")}},
          {"A erased", Ecu::A, cancello(ecu::FineFlashTotale, 104), {PCS, 0}, P, {collegata, nominata("-")}},
          {"a write while no identity is received: A was on the line last", Ecu::Ignota, scritto(ecu::FineFlashTotale),
           {PCS, 0}, 0, {collegata}}}},
    };
    kline::AzzeroIdentificazione();
    // Declared before the loop so that the shared states and the observer are put back however the
    // test ends.
    const auto via = qScopeGuard([] {
        ecu::OsservoEcuNonIntegra({});
        ecu::statoProgrammazione().reset();
        kline::AzzeroIdentificazione();
        kline::stato().UltimaIdentificata.reset();
    });
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        ecu::statoProgrammazione().reset();
        kline::stato().UltimaIdentificata.reset();
        int cambi = 0;
        ecu::OsservoEcuNonIntegra([&] { ++cambi; });
        // One value for each ECU, because the overall flag is not enough here: when B is erased
        // while A is already marked, EcuNonIntegra stays true but the status line must still be
        // told.
        const auto segnate = [] {
            std::vector<bool> s;
            for (Ecu e : {Ecu::A, Ecu::B, Ecu::Ignota})
                s.push_back(ecu::AreeNonIntegreDi(Marca(e)) != 0);
            return s;
        };
        for (const Passo &p : c.passi) {
            SCOPED_TRACE(p.nome);
            // Taken before the ECU is connected, so the count also covers the connection: a change
            // of ECU alone must not notify.
            const std::vector<bool> prima = segnate();
            const int cambiPrima = cambi;
            Collego(p.connessa);
            p.fatto();
            EXPECT_EQ(ecu::AreeNonIntegreDi(Marca(Ecu::A)), p.aree[0]);
            EXPECT_EQ(ecu::AreeNonIntegreDi(Marca(Ecu::AltraScrittura)), p.aree[0]) << "the same ECU";
            EXPECT_EQ(ecu::AreeNonIntegreDi(Marca(Ecu::B)), p.aree[1]);
            EXPECT_EQ(ecu::AreeNonIntegreDi(std::nullopt), p.ignota);
            // The overall set is the union of the marks: P in A with P and C in B gives P and C,
            // and it becomes 0 only when no ECU has a mark left.
            const std::uint8_t tutte = std::uint8_t(p.aree[0] | p.aree[1] | p.ignota);
            EXPECT_EQ(ecu::statoProgrammazione().AreeNonIntegre, tutte);
            EXPECT_EQ(ecu::statoProgrammazione().EcuNonIntegra, tutte != 0) << "some ECU of the session";
            // The order counts: the sentence for the ECU connected comes first, then those naming
            // the others, joined by one blank; with nothing marked the text is empty.
            EXPECT_EQ(ecu::TestoEcuNonIntegra(), p.testo.join(u' '));
            // The status line is told when an ECU is marked or whole again, and only then.
            EXPECT_EQ(cambi - cambiPrima, segnate() != prima ? 1 : 0);
        }
        // Removed before cambi goes out of scope, since the observer holds a reference to it.
        ecu::OsservoEcuNonIntegra({});
    }
}

} // namespace areenonintegre
