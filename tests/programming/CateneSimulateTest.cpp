// Each run's end against the simulated ECU on the fake line, from its erase request to the
// reconnection, the TesterPresent test or the end of the program: the requests the ECU served
// in order, what its flash holds, the identification after the reset, the waits on the fake
// clock. The screens are the recording stand-ins.
#include "AmbienteDownload.h"

#include "EcuSimulata.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/Interprete.h"
#include "ecu/images/ConversioniDownload.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/images/RecordS19.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "programming/Routine.h"
#include "programming/Trasferimento.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using ecu::SchermoProgrammazione;
using programming::FormatoEsadecimale;
using supporto::S2;

namespace {

// Bytes from 0xE0000 as S2 records of 42 words, with header and end records.
QStringList Immagine(const QByteArray &dati)
{
    // S2 data records carry their own address, so the flash position of each slice is written into
    // its line. With 300 bytes the loop gives slices of 84, 84, 84 and 48 bytes at 0xE0000,
    // 0xE0054, 0xE00A8 and 0xE00FC; mid() shortens the last one. Empty data leaves only the header
    // and end records.
    QStringList righe{supporto::Record('0', 0, QByteArray("IMAGE"))};
    for (int i = 0; i < dati.size(); i += 84)
        righe << S2(0xE0000 + std::uint32_t(i), dati.mid(i, 84));
    // S8 is the end record that goes with 24-bit S2 addresses. Its count is 04 and its address
    // zero, so the checksum is the complement of 04, FB.
    righe << QStringLiteral("S804000000FB");
    return righe;
}

// A hexadecimal-line file: its name line, then the bytes in lines of 126.
QStringList Esadecimale(const QString &identificativo, const QByteArray &dati)
{
    // These lines hold no address: a byte's place follows from its position in the file alone, so
    // blank bytes must be written out to reach a later address. The 211 bytes of a test loader
    // become one line of 126 and one of 85.
    QStringList righe{supporto::Intestazione(identificativo)};
    for (int i = 0; i < dati.size(); i += 126)
        righe << QString::fromLatin1(dati.mid(i, 126).toHex().toUpper());
    return righe;
}

// The parameter bytes of a run: the ECU code, the software identifier at 0xE0004, data.
QByteArray Parametri(const QByteArray &software, int n = 300)
{
    // The explicit length 4 keeps the two zero bytes, which would otherwise end the C string.
    // These four bytes are what puts the identifier at offset 4, that is 0xE0004 when the image
    // starts at 0xE0000.
    QByteArray d = QByteArray("\x12\x34\x00\x00", 4) + software;
    // The filler depends on the offset, so bytes written at the wrong place show up in the
    // comparison. After an 11-character identifier it starts at offset 15 with 15 * 7 + 3 = 108.
    // An n below the header's length cuts nothing: the header comes back whole.
    while (d.size() < n)
        d.append(char((d.size() * 7 + 3) & 0xFF));
    return d;
}

// One row of the table below. The test sends the erase request with the row's code and range, lets
// the registered handlers carry the run on by themselves, and compares where it stopped with the
// remaining fields. Members are filled by position, so a new field belongs at the end with a
// default, or every row has to change.
struct Catena
{
    // Also becomes the googletest case name, so it must be unique in the table and made of
    // letters, digits and underscores only.
    const char *nome;
    const char *profilo;
    int videata;                    // VideataAttiva
    int codice;                     // the erase request's code
    std::uint32_t inizio, fine;     // its range
    // The run's files and settings before the erase.
    std::function<void(provalink::Ambiente &, ecusim::EcuSimulata &)> preparo;
    // Compared as one string up to the first 0x81 request. Because repeats are folded, a retried
    // routine or a longer transfer leaves it unchanged; rows that care about the number of repeats
    // count them in verifico.
    const char *servizi;            // the services served from the erase on, repeats folded
    int codiceFine;                 // the code left at the end
    bool ricollegato;               // the link rebuilt (else kept)
    // A lower bound: the measured pauses must reach it and stay below it plus 2. A row with 3
    // accepts from 3 to just under 5 seconds.
    double attesa;                  // the restart wait (2, 3 or 5 s) among the pauses
    SchermoProgrammazione schermo;
    // Matched against the tail of the recorded events, each by its beginning. An empty list
    // compares no event at all, as in the 166 row.
    std::vector<provadownload::EventoAtteso> ultimi;   // the screen's last events
    std::function<void(ecusim::EcuSimulata &)> verifico = {};
    // Needs a row whose ultimi is not empty, since the text searched is the first of those last
    // events.
    const char *stato = nullptr;    // the check status answered (hex): kept out of the result texts
};

// googletest finds this by argument-dependent lookup and uses it for the parameter in its
// messages; without it a failure would show the raw bytes of the struct.
void PrintTo(const Catena &c, std::ostream *os)
{
    *os << c.nome;
}

// The simulated ECU on the fake line with the programming handlers registered and a
// recording stand-in for each programming screen.
class Banco
{
public:
    // The profile lookup is dereferenced directly, so the name must be one the simulator knows.
    // The body then puts the process-wide state back to its start before anything is registered,
    // and brings the link up last, when the handlers and screens are already in place.
    explicit Banco(const char *profilo) : ecu(*ecusim::Profilo(QString::fromLatin1(profilo))), ponte(ambiente, ecu)
    {
        provadownload::CopioTestiInglesi(ambiente);
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
        ecu::CollegoAlLink();
        // The handlers live outside this object, so those left by an earlier case are removed
        // before the registration that follows.
        ecu::AzzeroBracci();
        ecu::RegistroBracciProgrammazione();
        ecu::images::RegistroInvioMappa();
        programming::RegistroTrasferimento();
        programming::RegistroRoutine();
        // The program's end is replaced by a counter, which lets the tests tell a requested end
        // from a run that simply stopped.
        programming::ImpostoFineProgramma([this] { ++fini; });
        // The programming code keeps plain pointers to these recorders, which is why the
        // destructor has to take them back.
        for (int i = 0; i < int(videate.size()); ++i)
            ecu::ImpostoVideataProgrammazione(SchermoProgrammazione(i), &videate[i]);
        // The connection is tied to contesto, so it ends with this object. Without a context the
        // lambda would stay connected to the global sender and write to a destroyed abilitata.
        QObject::connect(&kline::avvisi(), &kline::Avvisi::videataAbilitata, &contesto,
                         [this](bool a) { abilitata = a; });
        kline::AvvioCollegamento();
        ponte.avanzo(1500);
    }
    // Runs before any member is destroyed, so the callback and the screen pointers are withdrawn
    // while their targets still exist. The shared states are reset as well, so that the next case
    // does not inherit open files or ranges.
    ~Banco()
    {
        programming::ImpostoFineProgramma(nullptr);
        for (int i = 0; i < int(videate.size()); ++i)
            ecu::ImpostoVideataProgrammazione(SchermoProgrammazione(i), nullptr);
        ecu::AzzeroBracci();
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
    }

    // Advances the fake line in steps of 10 ms and tests the condition before each step, so a
    // condition already true costs no time. The last evaluation is the result, which lets a
    // condition met by the final step count. With 3000 ms there are at most 300 steps.
    bool AvanzoFinche(const std::function<bool()> &fine, int ms)
    {
        for (int t = 0; t < ms && !fine(); t += 10)
            ponte.avanzo(10);
        return fine();
    }

    // The order of declaration matters: ponte is built from ambiente and ecu, so both must come
    // first, and it is destroyed before them.
    provalink::Ambiente ambiente{QStringLiteral("93 KPW")};
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte;
    std::array<provadownload::VideataRegistrata, 5> videate;
    int fini = 0;
    QObject contesto;
    bool abilitata = true;     // the link's last word on the screen in front
};

// googletest sets the parameter before it builds the fixture, so GetParam() can already choose the
// profile in the constructor. Each row gets its own bench, hence its own ECU and flash.
class CateneSimulate : public testing::TestWithParam<Catena>, public Banco
{
protected:
    CateneSimulate() : Banco(GetParam().profilo) {}
};

// The services of the requests from one on, a run of the same service folded into one.
QString Servizi(const QList<QByteArray> &richieste, qsizetype da, qsizetype a)
{
    // Looks only at the first byte of each request and adds it when it differs from the last one
    // added. Requests starting 31, 33, 33, 34, 36, 36, 37 give "31 33 34 36 37"; a service that
    // comes back after another one is listed again.
    QStringList s;
    for (qsizetype i = da; i < a; ++i) {
        const QString servizio = QString::fromLatin1(richieste[i].left(1).toHex().toUpper());
        if (s.isEmpty() || s.back() != servizio)
            s << servizio;
    }
    return s.join(u' ');
}

TEST_P(CateneSimulate, FromTheEraseToTheRunsEnd)
{
    const Catena &c = GetParam();
    kline::StatoLink &s = kline::stato();
    ASSERT_TRUE(s.Collegato);
    // Being connected is not enough: the link must also be free to send, or the erase request
    // could not start the run.
    ASSERT_TRUE(AvanzoFinche([&s] { return s.PossoInviare; }, 3000));
    shell::stato().VideataAttiva = c.videata;
    // Every flag is raised beforehand so that a run that clears them can be told from one that
    // leaves them alone; the first row checks this.
    shell::stato().VideataModificata.fill(true);
    ecu::StatoLettura &l = ecu::statoLettura();
    // The run begins at the erase, so the area and the serial number it reads from the shared
    // state are set here by hand, with the same range the request carries.
    l.InizioArea = std::int32_t(c.inizio);
    l.FineArea = std::int32_t(c.fine);
    l.MatricolaAggiornata = s.IdentificazioneECU.Matricola;
    // Called with the link up, because a row may need the ECU's identification: the 1084 row
    // builds its folder name from it. The counters are read after it, so that only the run itself
    // is measured.
    c.preparo(ambiente, ecu);
    const int identificazioni = ambiente.registro.stabiliti;

    const qsizetype prima = ecu.richieste.size();
    const double pausaPrima = ambiente.orologio.pausedSeconds();
    // From here the test only lets time pass; each next request comes from the handler of the
    // previous answer. The wait below needs all its conditions together, since the end code alone
    // can be set while the last answer or the reconnection is still to come.
    kline::InvioRichiesta(ecu::RichiestaCancellazione(c.inizio, c.fine), c.codice, 10000);
    // Until the run is over: the link rebuilt, or kept with nothing in flight.
    ASSERT_TRUE(AvanzoFinche([&] { return s.CodiceRichiesta == c.codiceFine && s.PossoInviare && s.Collegato
                                          && s.MessaggioDifferito.Messaggio.isEmpty()
                                          && (ambiente.registro.stabiliti > identificazioni) == c.ricollegato; },
                             120000))
        << "code " << s.CodiceRichiesta << " after " << Servizi(ecu.richieste, prima, ecu.richieste.size()).toStdString();
    ponte.avanzo(20);

    // The services up to the reset (or the run's end); the reconnection's own after it.
    qsizetype fine = prima;
    // 0x81 opens communication, so the first one after the erase marks the reconnection. When the
    // link is kept there is none and the scan reaches the end of the list. The cast is needed
    // because a plain char may be signed.
    while (fine < ecu.richieste.size() && ecu.richieste[fine].at(0) != char(0x81))
        ++fine;
    EXPECT_EQ(Servizi(ecu.richieste, prima, fine), QString::fromLatin1(c.servizi));
    const double pause = ambiente.orologio.pausedSeconds() - pausaPrima;
    // The fake clock adds up every pause, including the short ones between messages, so the total
    // is checked as a band. A restart wait of 5 seconds would fail in a row that expects 2 or 3.
    EXPECT_GE(pause, c.attesa);
    EXPECT_LT(pause, c.attesa + 2) << "the waits and the pauses between messages only";
    EXPECT_EQ(fini, 0);
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
    // Progress bar events are taken out first, because their number depends on the length of the
    // transfer and would hide the closing ones.
    const QStringList eventi = provadownload::SenzaBarra(videate[int(c.schermo)].eventi);
    const QStringList attesi = provadownload::Risolvo(c.ultimi);
    ASSERT_GE(eventi.size(), attesi.size()) << eventi.join(u'|').toStdString();
    // Aligns both lists at their ends: with 6 events and 4 expected, entries 2 to 5 are compared.
    // Matching the beginning only leaves room for text that varies after it.
    for (qsizetype i = 0; i < attesi.size(); ++i)
        EXPECT_TRUE(eventi[eventi.size() - attesi.size() + i].startsWith(attesi[i]))
            << eventi.join(u'|').toStdString();
    if (c.verifico)
        c.verifico(ecu);
    if (c.stato) {
        // The first of the last events is the result text: no code the installer cannot use.
        const QString &fine = eventi[eventi.size() - attesi.size()];
        EXPECT_FALSE(fine.contains(QString::fromLatin1(c.stato) + u'H')) << fine.toStdString();
    }
}

QByteArray Flusso(int n, std::uint8_t primo)
{
    return supporto::Sequenza(n, primo);
}

// Writes the run's files into the test folder and hands their paths to the programming state. With
// no software lines neither the software path nor InvioSoftware is touched, so the run opens a
// single download for the parameters.
void Corsa(provalink::Ambiente &a, const QByteArray &parametri, const QStringList &software)
{
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    a.cartella.write(QStringLiteral("IMG.F93"), supporto::Testo(Immagine(parametri)));
    provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Parametri, a.cartella.file(QStringLiteral("IMG.F93")));
    if (!software.isEmpty()) {
        a.cartella.write(QStringLiteral("SW.S19"), supporto::Testo(software));
        provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Software, a.cartella.file(QStringLiteral("SW.S19")));
        p.InvioSoftware = true;
    }
}

// The software image over the whole flash: blank over the parameters, then its bytes.
QByteArray SoftwareTotale(int parametri)
{
    // Rounds the blank part up to whole lines of 126, so the software's own bytes start on a new
    // line. For 300 parameter bytes (300 + 125) / 126 is 3, which gives 378 blank bytes; the row
    // that reads the software back uses this same offset.
    return QByteArray(((parametri + 125) / 126) * 126, char(0xFF)) + Flusso(300, 0x40);
}

// A loader whose first 11 bytes are its identifier (the test loaders' convention).
QByteArray Caricatore(const char *identificativo)
{
    // 11 identifier bytes and 200 of data make the 211 bytes the loader rows read back from
    // 0xE4000.
    return QByteArray(identificativo) + Flusso(200, 0x10);
}

using E = provadownload::EventoAtteso;
using S = SchermoProgrammazione;
namespace V = shell::CodiceVideata;

// Rows that reset the ECU show 11 in their services, and those that end on the link test show 3E
// last. A negative end code goes with a link that was kept.
INSTANTIATE_TEST_SUITE_P(
    Bande, CateneSimulate,
    testing::Values(
        Catena{"Programming104ParametersOnly", "principale", V::TaraturaA, 104, 0xE0000, 0xE3FF0,
               [](provalink::Ambiente &a, ecusim::EcuSimulata &e) {
                   Corsa(a, Parametri("V93AA024A01"), {});
                   // The one-byte answer change: the check answered 0x73 0x01 0x55.
                   e.aggiungoRegola({0x33, 0x01, ecusim::TipoGuasto::ByteCambiato, 2, 0, 1, 0x55});
               },
               "31 33 34 36 37 31 33 11 3E", 126, true, 2, S::TaraturaA,
               {{"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_76"}, {"BarraNascosta"}, {"Abilito"}, {"FuocoEsci"}},
               [](ecusim::EcuSimulata &e) {
                   // The data must be in place and the rest of the erased area still blank, which
                   // also catches a transfer that writes past its 300 bytes.
                   EXPECT_EQ(e.flash().Leggo(0xE0000, 300), Parametri("V93AA024A01"));
                   EXPECT_TRUE(e.flash().Vuota(0xE0000 + 300, 0xE3FF0));
                   EXPECT_EQ(e.software(), QByteArray("V93AA024A01"));
                   EXPECT_EQ(shell::stato().VideataModificata, (std::array<bool, 14>{}));
               },
               "55"},
        Catena{"Programming104CheckWithoutStatusStillResets", "principale", V::TaraturaA, 104, 0xE0000, 0xE3FF0,
               [](provalink::Ambiente &a, ecusim::EcuSimulata &e) {
                   Corsa(a, Parametri("V93AA024A01"), {});
                   // Empties the optional status, so the check's answer comes without one. The run
                   // must go on to the reset just as it does with a status.
                   e.routine.statoControllo.reset();
               },
               "31 33 34 36 37 31 33 11 3E", 126, true, 2, S::TaraturaA,
               {{"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_76"}, {"BarraNascosta"}, {"Abilito"}, {"FuocoEsci"}},
               [](ecusim::EcuSimulata &e) {
                   EXPECT_EQ(e.flash().Leggo(0xE0000, 300), Parametri("V93AA024A01"));
                   EXPECT_EQ(e.richieste.count(QByteArray::fromHex("1101")), 1) << "the reset follows the check";
               }},
        Catena{"Programming104WithSoftwareAndRetries", "principale", V::TaraturaA, 104, 0xE0000, 0xFBFF0,
               [](provalink::Ambiente &a, ecusim::EcuSimulata &e) {
                   // Parameters and software go in two downloads, hence 34 36 twice, with a single
                   // 37 after the second. The software file covers the parameter area with blanks,
                   // yet the identifier from the parameters must survive.
                   Corsa(a, Parametri("V93AA025A01"), Esadecimale(QStringLiteral("V93AA025A01"), SoftwareTotale(300)));
                   // Three pending answers to the erase result and two busy ones to the check
                   // result. Each costs one more request, so 3302 is sent 3 + 1 = 4 times and 3301
                   // 2 + 1 = 3 times.
                   e.routine.inAttesa = 3;
                   e.routine.occupato = 2;
                   e.routine.statoControllo = 0x55;
               },
               "31 33 34 36 34 36 37 31 33 11 3E", 126, true, 2, S::TaraturaA,
               {{"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_76"}, {"BarraNascosta"}, {"Abilito"}, {"FuocoEsci"}},
               [](ecusim::EcuSimulata &e) {
                   EXPECT_EQ(e.software(), QByteArray("V93AA025A01")) << "the identification reports it";
                   EXPECT_EQ(kline::stato().IdentificazioneECU.SoftwareCentralina, QStringLiteral("V93AA025A01"));
                   EXPECT_EQ(e.flash().Leggo(0xE0000 + 378, 300), Flusso(300, 0x40));
                   const auto conto = [&e](const char *hex) { return e.richieste.count(QByteArray::fromHex(hex)); };
                   EXPECT_EQ(conto("3302"), 4) << "three pending answers repeated";
                   EXPECT_EQ(conto("3301"), 3) << "two busy answers repeated";
               }},
        Catena{"Loader164EndsWithoutReset", "principale", V::TaraturaA, 164, 0xE4000, 0xE8000,
               [](provalink::Ambiente &a, ecusim::EcuSimulata &) {
                   // The loader goes in through the software file, while InvioSoftware stays
                   // unset. The run ends with a link test instead of a reset, so the connection is
                   // kept and no new identification takes place.
                   a.cartella.write(QStringLiteral("CAR.S19"),
                                    supporto::Testo(Esadecimale(QStringLiteral("CARV93A0015"), Caricatore("CARV93A0015"))));
                   provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Software, a.cartella.file(QStringLiteral("CAR.S19")));
               },
               "31 33 34 36 37 31 33 3E", -1, false, 5, S::TaraturaA,
               {{"SegnalazioneCar", "SEGNALAZIONI", "SEGNALAZIONE_70"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_70"},
                {"NascondoProgrammaC"}, {"FuocoAnnullaCar"}},
               [](ecusim::EcuSimulata &e) { EXPECT_EQ(e.flash().Leggo(0xE4000, 211), Caricatore("CARV93A0015")); }},
        Catena{"Loader164CheckWithoutStatusEndsDone", "principale", V::TaraturaA, 164, 0xE4000, 0xE8000,
               [](provalink::Ambiente &a, ecusim::EcuSimulata &e) {
                   a.cartella.write(QStringLiteral("CAR.S19"),
                                    supporto::Testo(Esadecimale(QStringLiteral("CARV93A0015"), Caricatore("CARV93A0015"))));
                   provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Software, a.cartella.file(QStringLiteral("CAR.S19")));
                   e.routine.statoControllo.reset();
               },
               "31 33 34 36 37 31 33 3E", -1, false, 5, S::TaraturaA,
               {{"SegnalazioneCar", "SEGNALAZIONI", "SEGNALAZIONE_70"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_70"},
                {"NascondoProgrammaC"}, {"FuocoAnnullaCar"}},
               [](ecusim::EcuSimulata &e) { EXPECT_EQ(e.flash().Leggo(0xE4000, 211), Caricatore("CARV93A0015")); }},
        Catena{"Loader166WholeFlashReconnectsAt168", "principale", V::TaraturaA, 166, 0xE0000, 0xFBFF0,
               [](provalink::Ambiente &, ecusim::EcuSimulata &) {}, "31 33 11", 168, true, 3, S::TaraturaA, {},
               [](ecusim::EcuSimulata &e) {
                   // No file is prepared: the run only erases and resets. The erased range
                   // includes 0xE0004, so the identifier reported afterwards is 11 bytes of 0xFF.
                   EXPECT_TRUE(e.flash().Vuota(0xE0000, 0xFBFF0));
                   EXPECT_EQ(e.software(), QByteArray(11, char(0xFF))) << "blank after the erase";
               }},
        Catena{"Save604ReconnectsAt626", "principale", V::SalvaORB, 604, 0xE0000, 0xE3FF0,
               [](provalink::Ambiente &a, ecusim::EcuSimulata &) { Corsa(a, Parametri("V93AA024A01"), {}); },
               "31 33 34 36 37 31 33 11", 626, true, 3, S::SalvaORB,
               {{"BarraNascosta"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_76"}}},
        Catena{"Tunnel804TestsTheLinkAt826", "principale", V::InizioTunnel, 804, 0xE0000, 0xE3FF0,
               [](provalink::Ambiente &a, ecusim::EcuSimulata &) { Corsa(a, Parametri("V93AA024A01"), {}); },
               "31 33 34 36 37 31 33 11 3E", 826, true, 2, S::InizioTunnel,
               {{"Segnalazione1", "InizioTunnel", "SEGNALAZIONE.14"}, {"Segnalazione "}, {"BarraNascosta"}}},
        Catena{"Update1024ErasesAllAndReconnectsAt1035", "principale", V::ProgUPG, 1024, 0xE0000, 0xFBFF0,
               [](provalink::Ambiente &, ecusim::EcuSimulata &) {}, "31 33 11", 1035, true, 3, S::ProgUPG,
               {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.18"}}},
        Catena{"Update1044Level9TheLevel12LoaderReconnectsAt1050", "caricatore9", V::ProgUPG, 1044, 0xE4000, 0xE8000,
               [](provalink::Ambiente &a, ecusim::EcuSimulata &) {
                   // The level-12 loader is stored scrambled; the settings hold its scheme.
                   a.cartella.write(QStringLiteral("VARODEX93.INI"), supporto::SezioneSchemaDiProva());
                   const ecu::images::SchemaCaricatore schema = supporto::SchemaDiProva();
                   // Cutting 211 bytes to 200 gives five full records of 40 bytes. Only these
                   // records are scrambled below; the name line is added in clear.
                   const QByteArray dati = Caricatore("CARV93A0012").left(200);
                   QStringList righe{supporto::Intestazione(QStringLiteral("CARV93A0012"))};
                   for (int i = 0; i < dati.size(); i += 40)
                       righe << supporto::Cifro(S2(0xE4000 + std::uint32_t(i), dati.mid(i, 40)), schema);
                   a.cartella.write(QStringLiteral("CAR12.S19"), supporto::Testo(righe));
                   provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Caricatore12, a.cartella.file(QStringLiteral("CAR12.S19")));
               },
               "31 33 34 36 37 31 33", 1050, true, 3, S::ProgUPG,
               {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.18"}, {"BarraNascosta"}},
               [](ecusim::EcuSimulata &e) {
                   // The opening holds the service 34, the start 0E4000, a format byte and the end
                   // 0E8000. The format is 00 here, while the hexadecimal-line loader of the next
                   // row is opened with 05.
                   EXPECT_EQ(e.flash().Aperture.back().toHex(), "340e4000000e8000") << "S-record lines below level 12";
                   EXPECT_EQ(e.flash().Leggo(0xE4000, 200), Caricatore("CARV93A0012").left(200));
               }},
        Catena{"Update1044Level13LoaderReconnectsAt1070", "caricatore13", V::ProgUPG, 1044, 0xE4000, 0xE8000,
               [](provalink::Ambiente &a, ecusim::EcuSimulata &) {
                   a.cartella.write(QStringLiteral("CAR14.S19"),
                                    supporto::Testo(Esadecimale(QStringLiteral("CARV93A0014"), Caricatore("CARV93A0014"))));
                   provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Caricatore14, a.cartella.file(QStringLiteral("CAR14.S19")));
               },
               "31 33 34 36 37 31 33", 1070, true, 3, S::ProgUPG,
               {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.18"}, {"BarraNascosta"}},
               [](ecusim::EcuSimulata &e) {
                   EXPECT_EQ(e.flash().Leggo(0xE4000, 211), Caricatore("CARV93A0014"));
                   EXPECT_EQ(e.flash().Aperture.back().toHex(), "340e4000050e8000");
                   // No reset at this step: the ECU reports the new loader after its next reset.
                   EXPECT_EQ(e.flash().CaricatoreProgrammato(), QByteArray("CARV93A0014"));
               }},
        Catena{"Update1064SecondLoaderReconnectsAt1070", "principale", V::ProgUPG, 1064, 0xE4000, 0xE8000,
               [](provalink::Ambiente &a, ecusim::EcuSimulata &) {
                   // This file takes the same Caricatore14 place as in the level 13 row, and both
                   // runs reconnect at 1070; they differ in the starting profile and in the erase
                   // code.
                   a.cartella.write(QStringLiteral("CAR16.S19"),
                                    supporto::Testo(Esadecimale(QStringLiteral("CARV93A0016"), Caricatore("CARV93A0016"))));
                   provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Caricatore14, a.cartella.file(QStringLiteral("CAR16.S19")));
               },
               "31 33 34 36 37 31 33", 1070, true, 3, S::ProgUPG,
               {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.18"}, {"BarraNascosta"}},
               [](ecusim::EcuSimulata &e) { EXPECT_EQ(e.flash().Leggo(0xE4000, 211), Caricatore("CARV93A0016")); }},
        Catena{"Update1084ParametersAndSoftwareReconnectAt1100", "principale", V::ProgUPG, 1084, 0xE0000, 0xFBFF0,
               [](provalink::Ambiente &a, ecusim::EcuSimulata &) {
                   // The backup is stored under the ECU's serial number, used for both folder and
                   // file name, so it is trimmed first. It is known only because the link was
                   // identified before this preparation ran.
                   const QString m = kline::stato().IdentificazioneECU.Matricola.trimmed();
                   ASSERT_TRUE(shell::CreoPercorso(shell::PercorsoProgramma("TEMP\\" + m + "\\")));
                   a.cartella.write("TEMP/" + m + "/" + m + ".F93", supporto::Testo(Immagine(Parametri("V93AA011A01"))));
                   a.cartella.write(QStringLiteral("STD.S19"),
                                    supporto::Testo(Esadecimale(QStringLiteral("V93AA026A01"), SoftwareTotale(300))));
                   ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
                   provadownload::FileDellaCorsa(ecu::FileDellaCorsa::SoftwareStandard, a.cartella.file(QStringLiteral("STD.S19")));
                   // The backup carries V93AA011A01, and the flash must end up with this
                   // identifier at 0xE0004 instead. Using two different values shows that the old
                   // one was replaced during the run.
                   p.SoftwareULP = QStringLiteral("V93AA026A01");
                   // The backup's records as the update's check of its backups hands them on (the
                   // chain starts past that check, with a short image).
                   ASSERT_TRUE(ecu::images::ScorroRecordS19(a.cartella.file("TEMP/" + m + "/" + m + ".F93"),
                                                            [&p](const ecu::images::RecordDelFile &r) {
                                                                p.BackupParametri.record.push_back(r);
                                                                return true;
                                                            }));
               },
               "31 33 34 36 34 36 37 31 33 11", 1100, true, 3, S::ProgUPG,
               {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.18"}, {"BarraNascosta"}},
               [](ecusim::EcuSimulata &e) {
                   EXPECT_EQ(e.flash().Leggo(0xE0004, 11), QByteArray("V93AA026A01")) << "FILEULP.ULP's identifier";
                   EXPECT_EQ(kline::stato().IdentificazioneECU.SoftwareCentralina, QStringLiteral("V93AA026A01"));
               }},
        Catena{"Erase1505ReconnectsAt1511WithTheFlashBlank", "principale", V::CancECU, 1505, 0xE0000, 0xFBFF0,
               [](provalink::Ambiente &, ecusim::EcuSimulata &e) { e.routine.inAttesa = 2; }, "31 33 11", 1511, true, 5,
               S::CancECU, {{"Segnalazione", "SEGNALAZIONI", "SEGNALAZIONE_76"}},
               [](ecusim::EcuSimulata &e) {
                   EXPECT_TRUE(e.flash().Vuota(0xE0000, 0xFBFF0));
                   // The erase also covers 0xE4000, but a blank loader area does not change the
                   // reported loader, so the identifier and level remain those of the profile.
                   EXPECT_EQ(e.profilo().versioneCaricatore, QByteArray("CARV93A0014")) << "nothing programmed there";
                   EXPECT_EQ(kline::stato().LivelloCaricatore, 14);
               }}),
    [](const testing::TestParamInfo<Catena> &i) { return std::string(i.param.nome); });

// The save screen opened to quit, and the upload with the menu's quit asked: the reset answer
// ends the program at once, the trace closed first; without the quit the upload tests the link.
TEST(FineProgrammaSimulata, TheResetAnswerEndsTheProgramWhenTheQuitWasAsked)
{
    // Each case sends the reset request directly, without the erase chain before it. The two 925
    // cases differ only in uscita, while the 625 case ends the program with uscita false and the
    // menu label "99".
    struct Caso
    {
        const char *nome;
        int codice;
        const char *labMenu;
        bool uscita;
        int fini;
        // When the program ends nothing more is sent, so the code stays that of the reset request;
        // the link test replaces it with -1.
        int codiceDopo;
    };
    const Caso casi[] = {
        {"SaveForTheQuit", 625, "99", false, 1, 625},
        {"UploadWithTheQuit", 925, "3", true, 1, 925},
        {"UploadTestsTheLink", 925, "3", false, 0, -1},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        provalink::Ambiente ambiente(QStringLiteral("93 KPW"));
        ecusim::EcuSimulata ecu;
        provalink::Ponte ponte(ambiente, ecu);
        provadownload::VideataRegistrata salva;
        salva.labMenu = QString::fromLatin1(c.labMenu);
        // salva and fini live for one pass of the loop, so the pointer and the callback registered
        // here are removed at the bottom, before both go out of scope.
        ecu::ImpostoVideataProgrammazione(SchermoProgrammazione::SalvaORB, &salva);
        ecu::CollegoAlLink();
        programming::RegistroRoutine();
        int fini = 0;
        programming::ImpostoFineProgramma([&fini] { ++fini; });
        shell::stato().UscitaRichiesta = c.uscita;
        kline::AvvioCollegamento();
        ponte.avanzo(1500);
        for (int t = 0; t < 3000 && !kline::stato().PossoInviare; t += 10)
            ponte.avanzo(10);
        ASSERT_TRUE(kline::stato().Collegato);
        // Both counters are read just before the reset, since connecting has already added to
        // them.
        const double pausa = ambiente.orologio.pausedSeconds();
        const int persi = ambiente.registro.persi;
        // The length is given because the payload is binary. The code sent along decides which
        // handler path the answer takes.
        kline::InvioRichiesta(QByteArray("\x11\x01", 2), c.codice, 2000);
        ponte.avanzo(100);
        EXPECT_EQ(fini, c.fini);
        if (c.fini == 0) {
            EXPECT_NEAR(ambiente.orologio.pausedSeconds() - pausa, 2, 0.5);
            EXPECT_EQ(ecu.richieste.back().toHex(), "3e");
            EXPECT_EQ(kline::stato().CodiceRichiesta, c.codiceDopo);
            // The restarted ECU needs a new initialisation: the test's time-out rebuilds the link.
            ponte.avanzo(kline::stato().Parametri.Tempo_TP + 1500);
            EXPECT_EQ(ambiente.registro.persi, persi + 1);
            EXPECT_TRUE(kline::stato().Collegato);
        } else {
            EXPECT_LT(ambiente.orologio.pausedSeconds() - pausa, 0.5) << "at once";
            EXPECT_EQ(kline::stato().CodiceRichiesta, c.codiceDopo);
        }
        programming::ImpostoFineProgramma(nullptr);
        ecu::ImpostoVideataProgrammazione(SchermoProgrammazione::SalvaORB, nullptr);
        // The shell state outlives the loop, and a quit left set would reach whatever test runs
        // next.
        shell::stato().UscitaRichiesta = false;
    }
}

// The fault soak of the programming and save runs: each step from the erase on with its
// answer lost once, or with a wrong tested byte, ends on the time-out path: no success, the
// screen enabled, no file open, the link rebuilt with no operation to resume.
TEST(GuastiCateneSimulate, EachStepLostOrWrongEndsWithoutSuccess)
{
    // Service and lid select the answer to spoil; a lid of -1 stands for requests that carry none.
    // indice counts from the service byte, so 1 is the byte right after it.
    struct Passo
    {
        const char *nome;
        std::uint8_t servizio;
        int lid;
        int indice;     // the answer byte changed; -1: the answer has no byte tested
        int valore;
    };
    // The check result is altered at byte 1, not at the status in byte 2, because a different
    // status there does not stop a run. Six of the eight steps have a tested byte, so each band
    // runs 8 lost answers and 6 wrong ones, 28 cases in all.
    const Passo passi[] = {
        {"EraseStart", 0x31, 0x02, 2, 0x01}, {"EraseResult", 0x33, 0x02, 2, 0x01}, {"Download", 0x34, -1, 1, 0x80},
        {"FirstLine", 0x36, -1, -1, 0},      {"TransferExit", 0x37, -1, -1, 0},  {"CheckStart", 0x31, 0x01, 1, 0x03},
        {"CheckResult", 0x33, 0x01, 1, 0x03}, {"Reset", 0x11, -1, 1, 0x02},
    };
    struct Banda
    {
        const char *nome;
        int videata;
        int cancellazione;
        S schermo;
    };
    const Banda bande[] = {{"TaraturaA", V::TaraturaA, 104, S::TaraturaA}, {"SalvaORB", V::SalvaORB, 604, S::SalvaORB}};
    for (const Banda &b : bande) {
        for (const Passo &p : passi) {
            for (const bool perso : {true, false}) {
                if (!perso && p.indice < 0)
                    continue;
                SCOPED_TRACE(std::string(b.nome) + " " + p.nome + (perso ? " lost" : " wrong byte"));
                // A new bench for every combination, so that neither the flash nor a fault rule
                // carries over to the next.
                Banco banco("principale");
                kline::StatoLink &s = kline::stato();
                ASSERT_TRUE(banco.AvanzoFinche([&s] { return s.Collegato && s.PossoInviare; }, 3000));
                shell::stato().VideataAttiva = b.videata;
                ecu::StatoLettura &l = ecu::statoLettura();
                l.InizioArea = 0xE0000;
                l.FineArea = 0xE3FF0;
                Corsa(banco.ambiente, Parametri("V93AA024A01"), {});
                ecusim::RegolaGuasto r;
                r.servizio = p.servizio;
                r.lid = p.lid;
                // The fault strikes once, so the same service is answered normally if it is asked
                // again after the link is rebuilt.
                r.volte = 1;
                r.tipo = perso ? ecusim::TipoGuasto::Silenzio : ecusim::TipoGuasto::ByteCambiato;
                r.parametro = p.indice;
                r.valore = p.valore;
                banco.ecu.aggiungoRegola(r);
                const int persi = banco.ambiente.registro.persi;
                kline::InvioRichiesta(ecu::RichiestaCancellazione(0xE0000, 0xE3FF0), b.cancellazione, 10000);
                // Waits for a loss counted after the erase was sent and then for the link to be
                // back; the connected state alone would already be true at the start.
                ASSERT_TRUE(banco.AvanzoFinche([&] { return banco.ambiente.registro.persi > persi && s.Collegato
                                                            && s.PossoInviare; }, 60000))
                    << "code " << s.CodiceRichiesta;
                // Time for an operation to show itself if one were resumed: its request would
                // change the code checked next.
                banco.ponte.avanzo(500);
                EXPECT_EQ(s.CodiceRichiesta, 1) << "a plain connection: nothing resumes";
                EXPECT_TRUE(banco.abilitata);
                EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
                EXPECT_EQ(banco.fini, 0);
                const QString successo = provadownload::Testo("SEGNALAZIONI", "SEGNALAZIONE_70");
                // Every string contains the empty one, so a text that failed to load would make
                // the loop below fail for the wrong reason.
                ASSERT_FALSE(successo.isEmpty());
                for (const QString &e : banco.videate[int(b.schermo)].eventi)
                    EXPECT_FALSE(e.contains(successo)) << e.toStdString();
            }
        }
    }
}

// The identification after a reset reports what the flash holds: a loader programmed at
// 0xE4000 gives its identifier (a flash nothing touched there leaves the profile's own); the
// software identifier is always the one at 0xE0004, the profile's in a fresh image, blank
// after an erase.
TEST(IdentitaSimulata, TheResetReportsTheProgrammedIdentifiers)
{
    // Works on the ECU alone, with no link or bridge: each payload is framed as coming from the
    // tester and handed straight to it, and the result is read from its state.
    ecusim::EcuSimulata ecu;
    const auto invio = [&ecu](const QByteArray &payload) {
        ecu.ricevo(ecusim::Incornicio(payload, ecu.indirizzo(), ecusim::Tester));
    };
    invio(QByteArray(1, char(0x81)));
    invio(QByteArray("\x11\x01", 2));
    EXPECT_EQ(ecu.software(), QByteArray("V93AA024001"));
    EXPECT_EQ(ecu.profilo().versioneCaricatore, QByteArray("CARV93A0014"));

    // Communication is opened again after each reset, before any other service.
    invio(QByteArray(1, char(0x81)));
    // The range covers both 0xE0004 and 0xE4000, but only the loader is written afterwards. The
    // software identifier therefore reads blank while the loader's comes from the new bytes.
    invio(ecu::RichiestaCancellazione(0xE0000, 0xE8000));
    invio(programming::RichiestaDownload(0xE4000, FormatoEsadecimale, 0xE8000));
    invio(QByteArray(1, char(0x36)) + QByteArray("CARV93A0016"));
    invio(QByteArray(1, char(0x37)));
    invio(QByteArray("\x11\x01", 2));
    EXPECT_EQ(ecu.software(), QByteArray(11, char(0xFF)));
    EXPECT_EQ(ecu.profilo().versioneCaricatore, QByteArray("CARV93A0016"));

    // Some of the identifier erased again: the loader's identifier stays the last reported.
    invio(QByteArray(1, char(0x81)));
    // Blanks only the first bytes of the identifier. The flash then no longer yields a complete
    // one, so the reset leaves the reported version as it was instead of showing a damaged text.
    invio(ecu::RichiestaCancellazione(0xE4000, 0xE4003));
    invio(QByteArray("\x11\x01", 2));
    EXPECT_EQ(ecu.profilo().versioneCaricatore, QByteArray("CARV93A0016"));
    EXPECT_FALSE(ecu.flash().CaricatoreProgrammato());
}

} // namespace
