// Every programming run with a security access, end to end against the simulated ECU on the
// fake line: from 0x27 0x01 under the run's base code, the ECU's request log after the access
// is the run's order to the byte (identity, date, clearing, map writes, erase or reset), and
// each screen's stub view records the run's texts in order.
#include "AmbienteDownload.h"

#include "EcuSimulata.h"
#include "ImpiantoSimulato.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/Stato.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/AccessoSicuro.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using ecu::SchermoProgrammazione;
using provadownload::EventoAtteso;

namespace {

using supporto::MappaDiProva;
using supporto::TestoMappa;

// Used for two fields of Corsa: the maps queued before the run and the ones restored from a
// backup. Parti turns either into the expected write requests; Entrambe differs from ParteA only
// in the last flag passed to the image builder.
enum class Mappe { Nessuna, ParteA, Entrambe };

// One row of the table: how the test prepares the run, then what it must find in the request log
// and on the screen. The rows are filled by position and three bools stand side by side, so
// swapping or inserting a field can still compile while shifting the meaning of the rows.
struct Corsa
{
    // Becomes the test's name through the lambda at the end of the table, so it must be unique and
    // hold only letters, digits and underscores, as googletest demands.
    const char *nome;
    const char *edizione;
    const char *profilo;
    const char *software;          // the identity's software and loader, "" as the profile has them
    const char *caricatore;
    int base;
    int videata;                   // VideataAttiva during the run
    int codiceMappa;               // the queued map image's code, 0 for none
    Mappe mappe;
    bool parametri;                // a parameter file follows the maps
    bool backup;                   // the software update's backed-up map image exists
    bool azzeramento;              // twelve clearing writes after the date
    // Adds requests to the expected log and prepares nothing: the file itself comes from the
    // backup flag, so a row needs both to agree, as the 1080 row with a backup does.
    Mappe ripristino;              // the backup's part A restored under 1150
    const char *fine;              // the last request, hex
    // What CodiceRichiesta holds once the last request is out. It depends on the branch taken as
    // well as on the base: base 100 ends at 125 with maps only, but at 104 without maps.
    int codiceFine;
    SchermoProgrammazione schermo;
    std::vector<EventoAtteso> testi;
};

// googletest finds this overload by the parameter's type and prints the row's name in failures,
// where it would otherwise dump the struct's bytes.
void PrintTo(const Corsa &c, std::ostream *os)
{
    *os << c.nome;
}

class SequenzeSimulate : public testing::TestWithParam<Corsa>
{
protected:
    // The order matters. Texts and the INI file are on disk before the link starts, and the
    // programming and reading states, which outlive a single test, are reset before the arms are
    // registered and the link comes up.
    SequenzeSimulate()
        : ambiente(QString::fromLatin1(GetParam().edizione)), ecu(Profilo()), ponte(ambiente, ecu)
    {
        provadownload::CopioTestiInglesi(ambiente);
        // The INI entry and the ECU's chiaveAccesso carry the same digits. The two sides must
        // agree for the access to be granted, so change them together.
        ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n");
        ecu.chiaveAccesso = 0x12345678;
        impianto.memoria = ecu.memoriaCondivisa();   // the breakpoints are the ECU's map memory
        // The handler captures this, which holds because ecu and impianto are members of the same
        // fixture and go away together.
        ecu.aggiungoServizio(0x3B, 0xB4, [this](ecusim::EcuSimulata &, const QByteArray &r) { return impianto.Rispondo(r); });
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
        ecu::CollegoAlLink();
        ecu::AzzeroBracci();
        ecu::RegistroBracciProgrammazione();
        ecu::images::RegistroInvioMappa();
        // The programming code is given bare addresses of the stub views, so each of them has to
        // be taken back before the array is destroyed; the destructor does that.
        for (int i = 0; i < int(videate.size()); ++i)
            ecu::ImpostoVideataProgrammazione(SchermoProgrammazione(i), &videate[i]);
        kline::AvvioCollegamento();
        // Lets the link come up on the fake clock. The test asserts Collegato first, so a link too
        // slow for this shows there and not as a wrong log.
        ponte.avanzo(1500);
    }
    // Clears what the constructor put into shared state, views first, so that the next test finds
    // no pointer into this fixture.
    ~SequenzeSimulate() override
    {
        for (int i = 0; i < int(videate.size()); ++i)
            ecu::ImpostoVideataProgrammazione(SchermoProgrammazione(i), nullptr);
        ecu::AzzeroBracci();
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
    }

    // Static because it runs in the constructor's initializer list, before ecu exists. It works on
    // a copy, so an override stays within its row; the profile name must be a known one, as the
    // result is dereferenced at once.
    static ecusim::ProfiloEcu Profilo()
    {
        const Corsa &c = GetParam();
        ecusim::ProfiloEcu p = *ecusim::Profilo(QString::fromLatin1(c.profilo));
        // The two Loader160 rows show the effect: their inputs differ in this software string
        // alone, and the expected last request moves from Totale to Schermo.
        if (*c.software)
            p.software = c.software;
        if (*c.caricatore)
            p.versioneCaricatore = c.caricatore;
        return p;
    }

    // Advances in steps of 10 ms and tests the condition before each step, so one already true
    // costs no time. The call after the loop counts a condition met by the very last step: 3000 ms
    // means at most 300 steps, then one more test.
    bool AvanzoFinche(const std::function<bool()> &fine, int ms)
    {
        for (int t = 0; t < ms && !fine(); t += 10)
            ponte.avanzo(10);
        return fine();
    }

    // ponte is built from ambiente and ecu, so both must be declared before it: members are built
    // in this order and destroyed in reverse.
    provalink::Ambiente ambiente;
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte;
    ecusim::ImpiantoSimulato impianto;
    std::array<provadownload::VideataRegistrata, 5> videate;
};

// The expected map writes, part A followed by part B. The bytes come from the program's own image
// builder, so the comparison proves what reached the line and in which order, not the image format
// itself.
QList<QByteArray> Parti(const std::vector<std::int32_t> &mappa, Mappe mappe)
{
    if (mappe == Mappe::Nessuna)
        return {};
    const auto invio = ecu::images::CostruiscoInvioMappa(mappa, true, mappe == Mappe::Entrambe);
    return invio->parteA + invio->parteB;
}

TEST_P(SequenzeSimulate, TheRequestLogAfterTheAccessIsTheRunsOrder)
{
    const Corsa &c = GetParam();
    kline::StatoLink &s = kline::stato();
    ASSERT_TRUE(s.Collegato);
    shell::stato().VideataAttiva = c.videata;
    ecu::StatoLettura &l = ecu::statoLettura();
    // These bounds return in the erase request: Schermo is 31 02, then 0E0000 and 0E3FF0. Changing
    // either one here means changing that constant too.
    l.InizioArea = 0xE0000;
    l.FineArea = 0xE3FF0;
    l.MatricolaAggiornata = s.IdentificazioneECU.Matricola;

    const std::vector<std::int32_t> mappa = MappaDiProva();
    ambiente.cartella.write(QStringLiteral("SET.A93"), TestoMappa(mappa));
    // The two flags are the same ones Parti passes to the builder, which keeps the queued image
    // and the expected one alike.
    if (c.codiceMappa) {
        ASSERT_TRUE(ecu::images::PreparoInvioMappa(ambiente.cartella.file(QStringLiteral("SET.A93")), c.codiceMappa, true,
                                                   c.mappe == Mappe::Entrambe, 0, false));
        ecu::statoProgrammazione().MappeDaScrivere = true;
    }
    // Only the path is set; no such file is written here. It decides the expected end of the 100
    // and 600 rows: with a path the run closes with an erase, while maps alone close with Reset.
    if (c.parametri)
        ecu::statoProgrammazione().PercorsoParametri = QStringLiteral("SET.F93");
    if (c.backup) {
        const QString m = s.IdentificazioneECU.Matricola.trimmed();
        ASSERT_TRUE(shell::CreoPercorso(shell::PercorsoProgramma("TEMP\\" + m + "\\")));
        ambiente.cartella.write("TEMP/" + m + "/" + m + shell::edizione().EstMappe, TestoMappa(mappa));
    }

    // Identity and date open the log of each row. The date is a literal, so the run's clock has to
    // stand on that same day.
    QList<QByteArray> attese{QByteArray("\x3B\x98", 2) + kline::IdentitaTester(), ecu::RichiestaData(QStringLiteral("14/12/2026"))};
    // From 0x0E80 to 0x0ED8 in steps of 8 is 0x58 / 8 + 1 = 12 requests, both ends included.
    if (c.azzeramento)
        for (int a = 0x0E80; a <= 0x0ED8; a += 8)
            attese << ecu::RichiestaAzzeramento(a);
    // No row fills both lists, so the order between queued and restored maps is not something this
    // table settles.
    attese += Parti(mappa, c.mappe);
    attese += Parti(mappa, c.ripristino);
    attese << QByteArray::fromHex(c.fine);

    ASSERT_TRUE(AvanzoFinche([&s] { return s.PossoInviare; }, 3000));
    // Marks where the log stood before the access, which leaves the requests of the link-up out of
    // the comparison.
    const qsizetype prima = ecu.richieste.size();
    kline::InvioRichiesta(QByteArray("\x27\x01", 2), c.base, 2000);
    // The access itself takes two requests, 27 01 and the one that follows it. With 40 requests
    // logged before, the run's own order starts at index 42.
    const qsizetype dopoAccesso = prima + 2;
    ASSERT_TRUE(AvanzoFinche([&] { return ecu.richieste.size() >= dopoAccesso + attese.size(); }, 60000))
        << "stopped after " << (ecu.richieste.size() - dopoAccesso) << " of " << attese.size() << " requests";
    // The wait above ends as soon as the count is reached. This extra time lets the last answer be
    // handled and lets a surplus request show up in the size check below.
    ponte.avanzo(300);

    EXPECT_EQ(ecu.richieste.mid(prima, 2).first().toHex(), "2701");
    const QList<QByteArray> log = ecu.richieste.mid(dopoAccesso);
    // Checked before the loop, because the loop runs over the log and indexes attese with the same
    // i.
    ASSERT_EQ(log.size(), attese.size());
    for (qsizetype i = 0; i < log.size(); ++i)
        ASSERT_EQ(log[i].toHex(), attese[i].toHex()) << "request " << i << " after the access";
    EXPECT_EQ(s.CodiceRichiesta, c.codiceFine);
    EXPECT_EQ(provadownload::SenzaBarra(videate[int(c.schermo)].eventi), provadownload::Risolvo(c.testi));
    // Only runs that send maps fill the bar. When a parameter file follows, the transfer counter
    // is expected back at 0; otherwise it must have reached the total.
    if (c.codiceMappa || c.ripristino != Mappe::Nessuna) {
        EXPECT_TRUE(videate[int(c.schermo)].eventi.contains(QStringLiteral("Barra 100")));
        EXPECT_EQ(l.ContatoreAvanzamento, c.parametri ? 0 : l.TotaleTrasferimento);
    }
}

// Service bytes 31 02 followed by two three-byte addresses, 0E0000 and 0FBFF0. It shares its start
// with Schermo and reaches further.
constexpr const char *Totale = "31020E00000FBFF0";
constexpr const char *Schermo = "31020E00000E3FF0";
constexpr const char *Reset = "1101";

// Several rows come in pairs that change one condition, such as 1080 with and without a backup, so
// a failure in one of the two points at that condition. The loader 13 row writes out its own erase
// range, 0E4000 to 0E8000.
INSTANTIATE_TEST_SUITE_P(
    Basi, SequenzeSimulate,
    testing::Values(
        Corsa{"Save600PartAOnlyOnTkr", "TKR", "tkr", "", "", 600, shell::CodiceVideata::SalvaORB, 650, Mappe::ParteA, true, false,
              true, Mappe::Nessuna, Schermo, 604, SchermoProgrammazione::SalvaORB,
              {{"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_66"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_28"},
               {"BarraNascosta"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_23"}}},
        Corsa{"Save600BothPartsOnModel93", "93", "principale", "", "", 600, shell::CodiceVideata::SalvaORB, 650, Mappe::Entrambe,
              true, false, true, Mappe::Nessuna, Schermo, 604, SchermoProgrammazione::SalvaORB,
              {{"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_66"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_28"},
               {"BarraNascosta"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_23"}}},
        Corsa{"Programming100MapsOnlyResets", "93", "principale", "", "", 100, shell::CodiceVideata::TaraturaA, 158,
              Mappe::Entrambe, false, false, true, Mappe::Nessuna, Reset, 125, SchermoProgrammazione::TaraturaA,
              {{"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_66"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_28"},
               {"BarraNascosta"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_69"}}},
        Corsa{"Programming100WithoutMapsErases", "93", "principale", "", "", 100, shell::CodiceVideata::TaraturaA, 0,
              Mappe::Nessuna, true, false, true, Mappe::Nessuna, Schermo, 104, SchermoProgrammazione::TaraturaA,
              {{"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_66"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_23"}}},
        Corsa{"Loader160Version4Loader10ErasesAll", "93", "principale", "V93AA004A01", "CARV93A0010", 160,
              shell::CodiceVideata::TaraturaA, 0, Mappe::Nessuna, false, false, false, Mappe::Nessuna, Totale, 166,
              SchermoProgrammazione::TaraturaA, {{"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_23"}}},
        Corsa{"Loader160Version5ErasesTheRange", "93", "principale", "V93AA005A01", "CARV93A0010", 160,
              shell::CodiceVideata::TaraturaA, 0, Mappe::Nessuna, false, false, false, Mappe::Nessuna, Schermo, 164,
              SchermoProgrammazione::TaraturaA, {{"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_23"}}},
        Corsa{"Update1040Loader13ErasesTheLoader", "93", "caricatore13", "", "", 1040, shell::CodiceVideata::ProgUPG, 0,
              Mappe::Nessuna, false, false, false, Mappe::Nessuna, "31020E40000E8000", 1044, SchermoProgrammazione::ProgUPG,
              {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.11"}}},
        Corsa{"Update1080WithBackupRestoresThenErasesAll", "93", "principale", "", "", 1080, shell::CodiceVideata::ProgUPG, 0,
              Mappe::Nessuna, false, true, false, Mappe::ParteA, Totale, 1084, SchermoProgrammazione::ProgUPG,
              {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.15"}, {"BarraNascosta"}, {"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.10"}}},
        Corsa{"Update1080WithoutBackupErasesAll", "93", "principale", "", "", 1080, shell::CodiceVideata::ProgUPG, 0,
              Mappe::Nessuna, false, false, false, Mappe::Nessuna, Totale, 1084, SchermoProgrammazione::ProgUPG,
              {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.10"}}},
        Corsa{"Update1020ClearsThenErasesAll", "93", "principale", "", "", 1020, shell::CodiceVideata::ProgUPG, 0, Mappe::Nessuna,
              false, false, true, Mappe::Nessuna, Totale, 1024, SchermoProgrammazione::ProgUPG,
              {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.9"}, {"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.10"}}},
        Corsa{"Erase1500ClearsThenErasesAll", "93", "principale", "", "", 1500, shell::CodiceVideata::CancECU, 0, Mappe::Nessuna,
              false, false, true, Mappe::Nessuna, Totale, 1505, SchermoProgrammazione::CancECU,
              {{"Segnalazione", "SEGNALAZIONI", "SEGNALAZIONE_66"}, {"Segnalazione", "SEGNALAZIONI", "SEGNALAZIONE_69"}}},
        Corsa{"Tunnel800MapsOnlyResets", "93", "principale", "", "", 800, shell::CodiceVideata::InizioTunnel, 848, Mappe::Entrambe,
              false, false, true, Mappe::Nessuna, Reset, 825, SchermoProgrammazione::InizioTunnel,
              {{"Segnalazione", "SEGNALAZIONI", "SEGNALAZIONE_66"}, {"Segnalazione", "SEGNALAZIONI", "SEGNALAZIONE_28"},
               {"BarraNascosta"}, {"Segnalazione1", "InizioTunnel", "SEGNALAZIONE.14"}, {"Segnalazione "}}}),
    [](const testing::TestParamInfo<Corsa> &info) { return std::string(info.param.nome); });

// The simulator's seeded maps, read over the line into the working map file: the sum the
// working files keep equals the one part A sends, and the check accepts the file.
TEST(MappeSimulate, TheSeededMapsChecksumIsTheOnePartASends)
{
    // Set up by hand instead of through the fixture, since it takes no row and registers the
    // reading arms in place of the programming ones.
    provalink::Ambiente ambiente(QStringLiteral("93"));
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte(ambiente, ecu);
    ecu::statoLettura().reset();
    ecu::CollegoAlLink();
    ecu::AzzeroBracci();
    ecu::RegistroBracciBlocchi();
    kline::AvvioCollegamento();
    ponte.avanzo(1500);
    ASSERT_TRUE(kline::stato().Collegato);
    for (int t = 0; t < 3000 && !kline::stato().PossoInviare; t += 10)
        ponte.avanzo(10);

    ecu::AvvioLetturaMappe(ecu::CodiceLettura::UploadMappe);
    const QString file = ecu::FileMappe::PercorsoLavoro();
    // The read is over when CodiceRichiesta leaves UploadMappe. The loop gives up after 20 s of
    // fake time, and the record count below then tells whether the file is complete.
    for (int t = 0; t < 20000 && kline::stato().CodiceRichiesta == ecu::CodiceLettura::UploadMappe; t += 10)
        ponte.avanzo(10);
    ecu::AzzeroBracci();
    ecu::FileRecord letto(file, ecu::FileRecord::Apertura::Lettura);
    ASSERT_EQ(letto.NumeroRecord(), ecu::images::RecordFileMappa);
    // Record 1 holds the checksum. It is taken before AggiornoChecksumMappa runs, so the value
    // stored by the read is set against a fresh computation.
    const std::int32_t registrato = std::int32_t(*letto.Valore(1));
    ecu::AggiornoChecksumMappa(file);
    EXPECT_EQ(ecu::stato().ChecksumImmagine, registrato);

    ASSERT_TRUE(ecu::images::PreparoInvioMappa(file, 650, true, false, 0, false));
    EXPECT_EQ(ecu::stato().ChecksumImmagine, registrato);
    const QByteArray &primo = kline::stato().CodaMessaggi.MessaggioLista[0];
    // The first queued message carries the sum in bytes 5 and 6, high byte first: 12 and 34 hex
    // give 0x1234.
    EXPECT_EQ(std::uint8_t(primo[5]) << 8 | std::uint8_t(primo[6]), registrato);
    EXPECT_TRUE(ecu::images::ControlloFileMappa(file, QStringLiteral("USER_MAPS"))) << "a map read is a user file (type 0)";
    ecu::statoLettura().reset();
}

} // namespace
