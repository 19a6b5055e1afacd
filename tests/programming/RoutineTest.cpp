// The transfer exit, routine and reset handlers on the fake port, one table per handler from
// the run's rows: the answer at a step code gives the bytes sent, the next code, the answer
// time-out, the waits and what the band's screen shows.
#include "AmbienteDownload.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/FileULP.h"
#include "ecu/images/RecordS19.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "kline/Traccia.h"
#include "programming/Aggiornamento.h"
#include "programming/Routine.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "support/PercorsoMostrato.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <gtest/gtest.h>

using ecu::SchermoProgrammazione;
using provadownload::EventoAtteso;

namespace {

// What the handler left besides the bytes it wrote.
enum class Esito {
    Ignorata,       // nothing changed: code and time-out as they were
    Fallimento,     // the failure path: code kept, time-out re-armed at 200 ms
    Invio,          // a request sent under the next code
    Differita,      // the pending request set, nothing written
    Ricollego,      // the link rebuilt after 50 ms under the next code
    Fine,           // the run over with the link kept: nothing in flight
    Uscita,         // the program ended
};

// Rows fill these fields by position, so a row that needs a late field must spell out the ones
// before it: the rows that set labMenu also pass an empty event list and level 14. Fields left off
// keep the defaults given here.
struct Caso
{
    const char *nome;
    int codice;
    const char *risposta;           // hex
    // Chooses the branch of the switch in the test body, and with it which of the fields below are
    // compared with the link's state.
    Esito esito;
    const char *inviata = "";       // the payload written, hex
    // Compared for Invio, Differita and Ricollego only. For Differita it is the code expected
    // after the send timer's tick, since until then the code must be -1.
    int codiceDopo = 0;
    // Compared for Invio only; the other outcomes have their intervals fixed in the switch, so
    // their rows leave 0 here.
    int timeOut = 0;                // the answer time-out running after it
    double attese = 0;              // seconds paused in all (pause between messages 0.02 s)
    SchermoProgrammazione schermo = SchermoProgrammazione::TaraturaA;
    // Expected in this order and in this number, each one as a prefix of the recorded event. An
    // empty list means that the band must have recorded nothing besides what SenzaBarra filters
    // out.
    std::vector<EventoAtteso> eventi = {};
    int livello = 14;
    // Menu choice placed on the SalvaORB band. At step 625 the row with "4" expects a
    // reconnection, the row with "99" expects the program to end.
    const char *labMenu = "3";
    bool uscitaRichiesta = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure;
// without it the message would show the raw bytes of the struct.
void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

// Differs from the time-outs the handlers are expected to set (200, 400, 2000, 5000, 10000), so a
// row that expects it proves that the running time-out was left alone.
constexpr int Iniziale = 4321;   // the time-out the surroundings leave running
constexpr double P = 0.02;   // PausaTraMessaggi of the surroundings

// Fixture shared by the tables and the two single tests. It installs counting hooks for the
// program's end and for the closing of files, so a test can tell not only whether the program
// ended but also whether the files were closed before it.
class Routine : public provadownload::AmbienteDownload, public testing::WithParamInterface<Caso>
{
protected:
    Routine()
    {
        programming::RegistroRoutine();
        // The closing count is checked inside the hook because only there is the order visible:
        // afterwards both counters would read 1 whichever came first.
        programming::ImpostoFineProgramma([this] {
            ++fini;
            EXPECT_EQ(chiusure, 1);
        });
        // Earlier registrations are dropped first, so that chiusure counts the one hook added next
        // and a single closing gives exactly 1.
        ecu::AzzeroChiusureFile();
        ecu::RegistroChiusuraFile([this] { ++chiusure; });
        // End of the range the rows expect in the requests: 0xE3FF0 appears as 0e3ff0 in
        // 31010e00000e3ff00000 and in 340e0000000e3ff0. Changing it means changing those rows too.
        ecu::statoLettura().FineArea = 0xE3FF0;
    }
    ~Routine() override
    {
        // Both hooks capture this fixture by pointer, so they must be gone before it is destroyed;
        // a later call would otherwise write to counters that no longer exist.
        programming::ImpostoFineProgramma(nullptr);
        ecu::AzzeroChiusureFile();
    }

    int fini = 0;
    int chiusure = 0;
};

// Runs one row: the state is prepared, the step code put in flight, the answer delivered, then
// bytes, pauses, screen events and link state are compared. Checks common to all the outcomes come
// first, those of the single outcome in the switch.
TEST_P(Routine, TheAnswerAtItsCodeDoesWhatTheRowSays)
{
    const Caso &c = GetParam();
    kline::StatoLink &s = kline::stato();
    s.LivelloCaricatore = c.livello;
    // The rows that expect the request 3e also expect an answer time-out of 400, the same figure
    // as here.
    s.Parametri.Tempo_TP = 400;
    // Started at 3000 so that the 1000 ms expected for Differita and the 50 ms for Ricollego can
    // only be there if the handler set them.
    s.InvioMessaggio.avvio(3000);
    // Set on the SalvaORB band for every row, whatever band the row names in schermo, because
    // schermo only selects whose events are compared.
    videate[int(SchermoProgrammazione::SalvaORB)].labMenu = QString::fromLatin1(c.labMenu);
    shell::stato().UscitaRichiesta = c.uscitaRichiesta;
    shell::stato().VideataModificata.fill(true);
    InVolo(c.codice);
    // Read after the step is put in flight, so that only the pauses made while answering count
    // towards attese.
    const double prima = ambiente.orologio.pausedSeconds();

    Rispondo(QByteArray::fromHex(c.risposta));

    const QList<QByteArray> inviate = Inviate();
    // An empty list is read as an empty payload, so a row with no inviata checks here that nothing
    // was written. For Differita this also proves that the request was held back until the tick.
    EXPECT_EQ(inviate.isEmpty() ? QByteArray() : inviate.front().toHex(), QByteArray(c.inviata)) << "sent";
    EXPECT_LE(inviate.size(), 1);
    // The pauses are sums of floating-point seconds, so they are compared with a tolerance. A row
    // with P expects a single 0.02 s pause between messages, one with 3 expects three seconds in
    // all.
    EXPECT_NEAR(ambiente.orologio.pausedSeconds() - prima, c.attese, 1e-9);
    // A result text may be followed by the check routine's status: each event begins as expected.
    const QStringList eventi = provadownload::SenzaBarra(Videata(c.schermo).eventi);
    const QStringList attesi = provadownload::Risolvo(c.eventi);
    EXPECT_EQ(eventi.size(), attesi.size()) << eventi.join(u'|').toStdString();
    // Stops at the shorter list: a difference in size has already been reported above, and going
    // on would index past the end of one of them.
    for (qsizetype i = 0; i < std::min(eventi.size(), attesi.size()); ++i)
        EXPECT_TRUE(eventi[i].startsWith(attesi[i])) << eventi[i].toStdString() << " / " << attesi[i].toStdString();
    switch (c.esito) {
    // The request must still count as unanswered: same code, same time-out running, and sending
    // not yet allowed.
    case Esito::Ignorata:
        EXPECT_EQ(s.CodiceRichiesta, c.codice);
        EXPECT_TRUE(s.TimeOutReq.enabled());
        EXPECT_EQ(s.TimeOutReq.interval(), Iniziale);
        EXPECT_FALSE(s.PossoInviare);
        break;
    // The code stays, so the step can still be told when the 200 ms time-out expires. The rows
    // reach this with answers too short for their step, such as 7102 without its status at 104.
    case Esito::Fallimento:
        EXPECT_EQ(s.CodiceRichiesta, c.codice);
        EXPECT_TRUE(s.TimeOutReq.enabled());
        EXPECT_EQ(s.TimeOutReq.interval(), 200);
        break;
    case Esito::Invio:
        EXPECT_EQ(s.CodiceRichiesta, c.codiceDopo);
        EXPECT_TRUE(s.TimeOutReq.enabled());
        EXPECT_EQ(s.TimeOutReq.interval(), c.timeOut);
        EXPECT_FALSE(s.PossoInviare);
        break;
    // Two stages are checked. After the answer the request 3301 only waits in MessaggioDifferito,
    // with code -1 and no answer time-out; after one tick it is written, and code and time-out
    // take the values that were stored with it.
    case Esito::Differita:
        EXPECT_EQ(s.CodiceRichiesta, -1);
        EXPECT_FALSE(s.TimeOutReq.enabled());
        EXPECT_TRUE(s.PossoInviare);
        EXPECT_EQ(s.ContaRitentativi, 0);
        EXPECT_EQ(s.MessaggioDifferito.Messaggio.toHex(), "3301");
        EXPECT_EQ(s.MessaggioDifferito.Codice, c.codiceDopo);
        EXPECT_EQ(s.MessaggioDifferito.TimeOut, 4000);
        EXPECT_EQ(s.InvioMessaggio.interval(), 1000);
        EXPECT_TRUE(s.InvioMessaggio.enabled());
        // The send timer's next tick sends it under the next code.
        kline::TickInvioMessaggio();
        EXPECT_EQ(Inviate(), QList<QByteArray>{QByteArray::fromHex("3301")});
        EXPECT_EQ(s.CodiceRichiesta, c.codiceDopo);
        EXPECT_EQ(s.TimeOutReq.interval(), 4000);
        break;
    // The code is already that of the step to resume while the link is down. No answer is awaited,
    // so the answer time-out is off and the send timer, due in 50 ms, is what carries the run on.
    case Esito::Ricollego:
        EXPECT_EQ(s.CodiceRichiesta, c.codiceDopo);
        EXPECT_FALSE(s.Collegato);
        EXPECT_TRUE(s.PossoInviare);
        EXPECT_FALSE(s.TimeOutReq.enabled());
        EXPECT_TRUE(s.InvioMessaggio.enabled());
        EXPECT_EQ(s.InvioMessaggio.interval(), 50);
        break;
    // Told apart from Ricollego by Collegato, which stays true, and by the code, which goes to -1
    // because no step is left to resume.
    case Esito::Fine:
        EXPECT_EQ(s.CodiceRichiesta, -1);
        EXPECT_TRUE(s.PossoInviare);
        EXPECT_FALSE(s.TimeOutReq.enabled());
        EXPECT_TRUE(s.Collegato);
        break;
    // The link's state is not compared here, since the program is over; what matters is that it
    // ended once and that the files were closed once, the order being checked in the fixture's
    // hook.
    case Esito::Uscita:
        EXPECT_EQ(fini, 1);
        EXPECT_EQ(chiusure, 1) << "the open files closed first";
        break;
    }
    // Guards the other outcomes against ending the program by the way, which their own branches
    // would not notice.
    if (c.esito != Esito::Uscita) {
        EXPECT_EQ(fini, 0);
    }
}

using E = EventoAtteso;
using S = SchermoProgrammazione;
const char *const Controllo21 = "SEGNALAZIONE_21";

// The check request is 3101, start, end and 0000; the first row splits the literal to show it.
// With FineArea at 0xE3FF0 most rows end at 0e3ff0, while 1048 and 1068 expect 0e4000 to 0e8000
// and 1092 expects 0e0000 to 0fbff0 regardless. The code does not move: the answer 7101 to this
// request is awaited under the same number, as the next table shows for 121.
INSTANTIATE_TEST_SUITE_P(
    UscitaTrasferimento, Routine,
    testing::Values(
        Caso{"Exit121StartsTheCheckOverTheRange", 121, "77", Esito::Invio, "3101" "0e0000" "0e3ff0" "0000", 121, Iniziale, P,
             S::TaraturaA, {{"Segnalazione1", "SEGNALAZIONI", Controllo21}}},
        Caso{"Exit151", 151, "77", Esito::Invio, "31010e00000e3ff00000", 151, Iniziale, P, S::TaraturaA,
             {{"Segnalazione1", "SEGNALAZIONI", Controllo21}}},
        Caso{"Exit181", 181, "7700", Esito::Invio, "31010e00000e3ff00000", 181, Iniziale, P, S::TaraturaA,
             {{"Segnalazione1", "SEGNALAZIONI", Controllo21}}},
        Caso{"Exit621", 621, "77", Esito::Invio, "31010e00000e3ff00000", 621, Iniziale, P, S::SalvaORB,
             {{"Segnalazione1", "SEGNALAZIONI", Controllo21}}},
        Caso{"Exit821OnTheFirstLabel", 821, "77", Esito::Invio, "31010e00000e3ff00000", 821, Iniziale, P, S::InizioTunnel,
             {{"Segnalazione", "SEGNALAZIONI", Controllo21}}},
        Caso{"Exit851", 851, "77", Esito::Invio, "31010e00000e3ff00000", 851, Iniziale, P, S::InizioTunnel,
             {{"Segnalazione", "SEGNALAZIONI", Controllo21}}},
        Caso{"Exit1048TheLoaderAreaWhateverTheRange", 1048, "77", Esito::Invio, "31010e40000e80000000", 1048, Iniziale, P,
             S::ProgUPG, {{"Segnalazione1", "SEGNALAZIONI", Controllo21}}},
        Caso{"Exit1068", 1068, "77", Esito::Invio, "31010e40000e80000000", 1068, Iniziale, P, S::ProgUPG,
             {{"Segnalazione1", "SEGNALAZIONI", Controllo21}}},
        Caso{"Exit1092TheWholeFlashWhateverTheRange", 1092, "77", Esito::Invio, "31010e00000fbff00000", 1092, Iniziale, P,
             S::ProgUPG, {{"Segnalazione1", "SEGNALAZIONI", Controllo21}}},
        Caso{"ExitAtAForeignCodeIgnored", 120, "77", Esito::Ignorata}),
    [](const testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

// The second byte tells the routine: 7101 leaves 3301 pending, 7102 with status 00 sends 3302 at
// once, both under the code plus one, as 121 to 122 and 104 to 105. The two sets of codes do not
// mix, so 710200 at 121 is ignored. The code is looked at before the length: 71 alone is ignored
// at 500 but fails at 1505.
INSTANTIATE_TEST_SUITE_P(
    AvvioRoutine, Routine,
    testing::Values(
        Caso{"Check121SendsNothingUntilTheNextTick", 121, "7101", Esito::Differita, "", 122, 0, P},
        Caso{"Check1092AnyFurtherBytes", 1092, "710155", Esito::Differita, "", 1093, 0, P, S::ProgUPG},
        Caso{"Check821", 821, "7101", Esito::Differita, "", 822, 0, P, S::InizioTunnel},
        Caso{"Erase104AcceptedAsksForItsResult", 104, "710200", Esito::Invio, "3302", 105, 10000, P},
        Caso{"Erase166", 166, "710200", Esito::Invio, "3302", 167, 10000, P},
        Caso{"Erase1084", 1084, "710200", Esito::Invio, "3302", 1085, 10000, P, S::ProgUPG},
        Caso{"Erase1505", 1505, "710200", Esito::Invio, "3302", 1506, 10000, P, S::CancECU},
        Caso{"EraseStatus01Ignored", 104, "710201", Esito::Ignorata},
        Caso{"EraseAnswerAtACheckCodeIgnored", 121, "710200", Esito::Ignorata},
        Caso{"CheckAnswerAtAnEraseCodeIgnored", 104, "7101", Esito::Ignorata},
        Caso{"ForeignCodeIgnoredShortAsItIs", 500, "71", Esito::Ignorata},
        Caso{"EraseWithoutItsStatusFails", 104, "7102", Esito::Fallimento},
        Caso{"NoRoutineByteFails", 1505, "71", Esito::Fallimento}),
    [](const testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

// The status after 7301 does not change the course: 00, 55 or none at all lead to the same reset
// from 122 or 152. What follows depends on the step alone: a reset request 1101, a rebuilt link
// after three seconds at 1049 and 1069, or the end of the run at 182.
INSTANTIATE_TEST_SUITE_P(
    RisultatoControllo, Routine,
    testing::Values(
        Caso{"Check122ResetsTheEcu", 122, "730100", Esito::Invio, "1101", 125, Iniziale, 0, S::TaraturaA,
             {{"BarraNascosta"}, {"Disabilito"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_76"}}},
        Caso{"Check152StatusGoesOnAsZero", 152, "730155", Esito::Invio, "1101", 125, Iniziale, 0, S::TaraturaA,
             {{"BarraNascosta"}, {"Disabilito"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_76"}}},
        Caso{"Check182EndsTheLoaderWithoutReset", 182, "730100", Esito::Fine, "", 0, 0, 5, S::TaraturaA,
             {{"BarraNascosta"}, {"Abilito"}, {"SegnalazioneCar", "SEGNALAZIONI", "SEGNALAZIONE_70"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_70"}, {"NascondoProgrammaC"},
              {"FuocoAnnullaCar"}}},
        Caso{"Check622", 622, "730100", Esito::Invio, "1101", 625, Iniziale, 0, S::SalvaORB,
             {{"BarraNascosta"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_76"}}},
        Caso{"Check822", 822, "730100", Esito::Invio, "1101", 825, Iniziale, 0, S::InizioTunnel,
             {{"Segnalazione1", "InizioTunnel", "SEGNALAZIONE.14"}, {"Segnalazione "}, {"BarraNascosta"}}},
        Caso{"Check1049ReconnectsAt1050", 1049, "730100", Esito::Ricollego, "", 1050, 0, 3, S::ProgUPG,
             {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.18"}, {"BarraNascosta"}}},
        Caso{"Check1069", 1069, "730100", Esito::Ricollego, "", 1070, 0, 3, S::ProgUPG, {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.18"}, {"BarraNascosta"}}},
        Caso{"Check1093", 1093, "730100", Esito::Invio, "1101", 1100, Iniziale, 0, S::ProgUPG,
             {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.18"}, {"BarraNascosta"}}},
        Caso{"CheckWithoutItsStatusResetsAsWithIt", 122, "7301", Esito::Invio, "1101", 125, Iniziale, 0, S::TaraturaA,
             {{"BarraNascosta"}, {"Disabilito"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_76"}}},
        Caso{"CheckAtAnEraseCodeIgnored", 105, "730100", Esito::Ignorata}),
    [](const testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

// Status 00 opens the download with 34, start, one byte and end, or asks for a reset with 1101.
// That middle byte is 00 or 05 according to the step, as in 340e0000000e3ff0 at 105 and
// 340e0000050e3ff0 at 165. At 1045 the level decides as well: level 11 goes on to 1046 with 00,
// level 12 goes straight to 1066 with 05, where 1065 also leads.
INSTANTIATE_TEST_SUITE_P(
    RisultatoCancellazione, Routine,
    testing::Values(
        Caso{"Erase105DownloadsTheParameters", 105, "730200", Esito::Invio, "340e0000000e3ff0", 110, 5000, P},
        Caso{"Erase165TheLoaderInHexLines", 165, "730200", Esito::Invio, "340e0000050e3ff0", 170, 5000, P},
        Caso{"Erase605", 605, "730200", Esito::Invio, "340e0000000e3ff0", 610, 5000, P, S::SalvaORB},
        Caso{"Erase805", 805, "730200", Esito::Invio, "340e0000000e3ff0", 810, 5000, P, S::InizioTunnel},
        Caso{"Erase167ResetsUnderTheRunningTimeOut", 167, "730200", Esito::Invio, "1101", 168, Iniziale, P},
        Caso{"Erase1025ResetsWithoutPause", 1025, "730200", Esito::Invio, "1101", 1030, 2000, 0, S::ProgUPG,
             {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.18"}}},
        Caso{"Erase1045Level11SRecords", 1045, "730200", Esito::Invio, "340e4000000e8000", 1046, 5000, P, S::ProgUPG,
             {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.12"}}, 11},
        Caso{"Erase1045Level12HexLinesSkipTheLevel12Loader", 1045, "730200", Esito::Invio, "340e4000050e8000", 1066, 5000, P,
             S::ProgUPG, {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.14"}}, 12},
        Caso{"Erase1065", 1065, "730200", Esito::Invio, "340e4000050e8000", 1066, 5000, P, S::ProgUPG,
             {{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.14"}}, 11},
        Caso{"Erase1506ResetsTheErasedEcu", 1506, "730200", Esito::Invio, "1101", 1510, 2000, P, S::CancECU,
             {{"Segnalazione", "SEGNALAZIONI", "SEGNALAZIONE_76"}}},
        Caso{"EraseStatus01Ignored", 105, "730201", Esito::Ignorata},
        Caso{"EraseWithoutItsStatusFails", 1506, "7302", Esito::Fallimento},
        Caso{"ForeignCodeIgnored", 400, "730200", Esito::Ignorata}),
    [](const testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

// After 5101 most steps pause and rebuild the link, some under their own code and some under a new
// one, such as 1030 to 1035, 625 to 626 and 1510 to 1511. Others keep the link and send 3e. A wish
// to quit, through menu "99" at 625 or UscitaRichiesta at 925, is honoured without any pause.
INSTANTIATE_TEST_SUITE_P(
    Reset, Routine,
    testing::Values(
        Caso{"Base100WaitsAndReconnects", 100, "5101", Esito::Ricollego, "", 100, 0, 3},
        Caso{"Step1030BecomesStep1035", 1030, "5101", Esito::Ricollego, "", 1035, 0, 3, S::ProgUPG},
        Caso{"Step1100Kept", 1100, "5101", Esito::Ricollego, "", 1100, 0, 3, S::ProgUPG},
        Caso{"Step168", 168, "5101", Esito::Ricollego, "", 168, 0, 3},
        Caso{"Erase1500KeepsItsCode", 1500, "5101", Esito::Ricollego, "", 1500, 0, 5, S::CancECU},
        Caso{"Erase1510Becomes1511", 1510, "5101", Esito::Ricollego, "", 1511, 0, 5, S::CancECU},
        Caso{"Refused9999PlainReconnection", 9999, "5101", Esito::Ricollego, "", 9999, 0, 3},
        Caso{"Save625ReconnectsAt626", 625, "5101", Esito::Ricollego, "", 626, 0, 3, S::SalvaORB, {}, 14, "4"},
        Caso{"Save625QuitEndsTheProgramAtOnce", 625, "5101", Esito::Uscita, "", 0, 0, 0, S::SalvaORB, {}, 14, "99"},
        Caso{"Tunnel825TestsTheLink", 825, "5101", Esito::Invio, "3e", 826, 400, 2, S::InizioTunnel},
        Caso{"Refused890TestsTheLink", 890, "5101", Esito::Invio, "3e", 891, 400, 2, S::InizioTunnel},
        Caso{"Loader185TestsTheLink", 185, "5101", Esito::Invio, "3e", 186, 400, 3},
        Caso{"Upload925TestsTheLinkUnderNoCode", 925, "5101", Esito::Invio, "3e", -1, 400, 2},
        Caso{"Upload925QuitEndsTheProgram", 925, "5101", Esito::Uscita, "", 0, 0, 0, S::TaraturaA, {}, 14, "3", true},
        Caso{"Programming135EndsWithTheLinkKept", 135, "5101", Esito::Fine, "", 0, 0, 2, S::TaraturaA,
             {{"BarraNascosta"}, {"Abilito"}, {"FuocoEsci"}}},
        Caso{"Reset51_02Ignored", 1500, "5102", Esito::Ignorata},
        Caso{"ForeignCodeIgnored", 400, "5101", Esito::Ignorata},
        Caso{"ResetWithoutItsByteFails", 1510, "51", Esito::Fallimento}),
    [](const testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

// The check routine's status is no code the installer can act on: the run's result texts
// stay as the language file writes them, "00" as any other status; the status is written
// into the trace.
TEST_F(Routine, TheCheckStatusStaysInTheTraceOutOfTheResultTexts)
{
    shell::ImpostoEdizione(QStringLiteral("93 KPW"));
    // One status of zero and one that is not, run through the same steps, so that a text treating
    // either of them specially would show.
    for (const char *stato : {"00", "55"}) {
        SCOPED_TRACE(stato);
        // Kept as a reference because the events go on arriving through both answers; it is
        // cleared on each pass so that the second status is not judged on the first one's events.
        provadownload::VideataRegistrata &v = Videata(SchermoProgrammazione::TaraturaA);
        v.eventi.clear();
        InVolo(122);
        // Builds 730100 and then 730155, the check's result at step 122.
        Rispondo(QByteArray::fromHex(QByteArray("7301") + stato));
        kline::StatoLink &s = kline::stato();
        // Fatal, because the reset answer sent next only means something at 125.
        ASSERT_EQ(s.CodiceRichiesta, 125);
        Rispondo(QByteArray::fromHex("5101"));
        // The list is searched for a whole element, not a prefix as in the tables, so a status
        // appended to the text would make this fail.
        EXPECT_TRUE(v.eventi.contains("Segnalazione1 " + provadownload::Testo("SEGNALAZIONI", "SEGNALAZIONE_76")))
            << v.eventi.join(u'|').toStdString();
        // The programming's end is said by the screen once it is usable again, after the
        // reconnection.
        EXPECT_FALSE(v.eventi.contains("Segnalazione1 " + provadownload::Testo("SEGNALAZIONI", "SEGNALAZIONE_70")));
        // Looks for the status in the form the trace uses, "00H" or "55H", in each event and not
        // just in the result text.
        for (const QString &evento : std::as_const(v.eventi))
            EXPECT_FALSE(evento.contains(QString::fromLatin1(stato) + u'H')) << evento.toStdString();
        // Read while the trace is still in use, so the line must already have reached the disk. On
        // the second pass the file may hold both lines; the status in the searched text tells them
        // apart.
        QFile traccia(shell::PercorsoProgramma(QString::fromLatin1(shell::NomeFileMessaggi)));
        ASSERT_TRUE(traccia.open(QIODevice::ReadOnly));
        EXPECT_TRUE(traccia.readAll().contains("check routine status " + QByteArray(stato) + "H at step 122"));
        EXPECT_TRUE(v.eventi.contains(QStringLiteral("FuocoEsci")));
        // The reset answer at 125 leaves 126 to a short time-out that rebuilds the link.
        EXPECT_EQ(s.CodiceRichiesta, 126);
        EXPECT_TRUE(s.PossoInviare);
        EXPECT_TRUE(s.TimeOutReq.enabled());
        EXPECT_EQ(s.TimeOutReq.interval(), 100);
        // Compares all fourteen flags at once with a zero-initialised array, that is, with every
        // flag false.
        EXPECT_EQ(shell::stato().VideataModificata, (std::array<bool, 14>{}));
    }
    // Closed once after both passes, since the second one still writes to the trace.
    kline::ChiudoTraccia();
}

// Step 1085: FILEULP.ULP is built from the backed-up image for the standard software and sent
// over the whole flash; without the backup, with one it cannot be built from, or with the file
// not written, the update ends with the link kept, the file named with the reason.
TEST_F(Routine, Step1085BuildsTheParameterFileFromTheBackupOrEndsTheUpdateNamingTheFileAndTheReason)
{
    // The folder and the file both bear the serial number used in the table below, so the path
    // must change together with matricola.
    const QString immagine = ambiente.cartella.file(QStringLiteral("TEMP/SN000000042/SN000000042.F93"));
    const QString ulp = ambiente.cartella.file(QStringLiteral("TEMP/") + QLatin1String(ecu::images::NomeFileULP));
    const auto mostrato = [](const QString &f) { return testsupport::PercorsoMostrato(f); };
    // Hides the outer Caso inside this test; the rows here describe files on disk, not an answer
    // and its outcome.
    struct Caso
    {
        const char *nome;
        const char *matricola;
        // "S" writes the whole backup, any other text that is not empty writes the damaged one.
        const char *immagine;   // "" for no backup
        bool bloccato;          // the place of FILEULP.ULP taken by a folder that cannot be removed
        QString perche;         // the file and the reason told ("" when built)
    };
    // A whole backup: its first record with the identifier, then the parameter area to its last word.
    QStringList buono{supporto::S2(0xE0000, QByteArray("\x12\x34\x00\x00" "V93AA011A01" "\x00", 16))};
    // Starts right after the first record's 16 bytes and goes on 84 bytes at a time. The last
    // record is cut to end at 0xE1865: from 0xE0010 there are 6230 bytes, so 74 full records and
    // one of 14 at 0xE1858.
    for (std::uint32_t a = 0xE0010; a <= 0xE1865; a += 84)
        buono << supporto::S2(a, QByteArray(int(std::min<std::uint32_t>(84, 0xE1866 - a)), '\0'));
    // The S8 record that terminates a file with 24-bit addresses; its checksum FB is the
    // complement of the count 04, the address being zero.
    buono << QStringLiteral("S804000000FB");
    // The reason for the unwritten file is cut before its "%2", because what fills that place
    // comes from the run and is not known here; the comparison below is by prefix for this.
    const Caso casi[] = {
        {"WithTheBackup", "SN000000042", "S", false, {}},
        {"WithoutTheBackup", "SN000000042", "", false, shell::TestoSegnalazioni("FILE_MANCANTE").arg(mostrato(immagine))},
        {"WithoutASerialNumber", "", "", false, shell::TestoSegnalazioni("BACKUP_SENZA_MATRICOLA")},
        // A blank line before the damaged record: the record's own line is named, as the check
        // of the backups refused it.
        {"WithADamagedBackup", "SN000000042", "X", false,
         ecu::images::TestoScarto(immagine, {2, ecu::images::MotivoScarto::RecordErrato})},
        {"WithTheFileNotWritten", "SN000000042", "S", true,
         shell::TestoSegnalazioni("FILE_NON_SCRITTO").section(QStringLiteral("%2"), 0, 0).arg(mostrato(ulp))},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case starts without the files of the one before: a backup left over from the first
        // would make the case without one succeed.
        QDir(ambiente.cartella.file(QStringLiteral("TEMP"))).removeRecursively();
        Videata(SchermoProgrammazione::ProgUPG).eventi.clear();
        // Must be set before the backup check further down, which derives from it the base name of
        // the backup to read.
        ecu::statoLettura().MatricolaAggiornata = QString::fromLatin1(c.matricola);
        ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
        p.PercorsoSoftwareStandard = Scrivo(QStringLiteral("SOFTWARE.S19"), {supporto::Intestazione(QStringLiteral("V93AA024A01")), "0A0B"});
        p.SoftwareULP = QStringLiteral("V93AA024A01");
        // With an empty string neither the folder nor the file is made, so the backup is missing
        // altogether and not merely empty.
        if (*c.immagine) {
            ASSERT_TRUE(shell::CreoPercorso(shell::PercorsoProgramma("TEMP\\SN000000042\\")));
            ambiente.cartella.write(QStringLiteral("TEMP/SN000000042/SN000000042.F93"),
                                    supporto::Testo(*c.immagine == 'S' ? buono
                                                                       : QStringList{QString(), QStringLiteral("S2FFnot a record"),
                                                                                     QStringLiteral("S804000000FB")}));
        }
        // A folder bearing the file's name cannot be opened for writing, and the file x inside
        // keeps a plain folder removal from clearing the way.
        if (c.bloccato) {
            ASSERT_TRUE(QDir().mkpath(ulp));
            ambiente.cartella.write(QStringLiteral("TEMP/") + QLatin1String(ecu::images::NomeFileULP) + QStringLiteral("/x"), "x");
        }
        // The backups as the stage's last check of them read them.
        programming::ControlloBackup(ecu::BaseBackup(ecu::statoLettura().MatricolaAggiornata), &p.BackupParametri);
        // Comes after the files and the backup check, because the answer 730200 makes the step use
        // them at once.
        InVolo(1085);
        Rispondo(QByteArray::fromHex("730200"));
        const QList<QByteArray> inviate = Inviate();
        kline::StatoLink &s = kline::stato();
        const QStringList &eventi = Videata(SchermoProgrammazione::ProgUPG).eventi;
        // An empty reason marks the case that must succeed. Its download request ends at 0fbff0
        // and not at the fixture's FineArea, as this step covers the whole flash, and the run goes
        // on at 1086.
        if (c.perche.isEmpty()) {
            ASSERT_EQ(inviate.size(), 1);
            EXPECT_EQ(inviate[0].toHex(), "340e0000000fbff0");
            EXPECT_EQ(s.CodiceRichiesta, 1086);
            EXPECT_EQ(s.TimeOutReq.interval(), 5000);
            EXPECT_TRUE(QFileInfo(ulp).isFile());
            EXPECT_EQ(eventi, provadownload::Risolvo({{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.16"}}));
        } else {
            // Nothing may have been sent: the update ends before the download is asked for, with
            // no step left in flight and the link free for other requests.
            EXPECT_TRUE(inviate.isEmpty());
            EXPECT_EQ(s.CodiceRichiesta, -1);
            EXPECT_TRUE(s.PossoInviare);
            EXPECT_FALSE(s.TimeOutReq.enabled());
            // Fatal, because the three events are read by index below. Their order counts too: the
            // bar is hidden, the reason told, and then the screen enabled again.
            ASSERT_EQ(eventi.size(), 3) << eventi.join(u'|').toStdString();
            EXPECT_EQ(eventi[0], QStringLiteral("BarraNascosta"));
            const QString segnalazione = provadownload::Risolvo({{"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.2"}})[0];
            // The reason must follow the screen's own text after a single space; comparing the
            // beginning only leaves room for the part cut from the unwritten file's message.
            EXPECT_TRUE(eventi[1].startsWith(segnalazione + u' ' + c.perche)) << eventi[1].toStdString();
            EXPECT_EQ(eventi[2], QStringLiteral("Abilito"));
        }
        // The place may hold a folder in the blocked case or a file in the built one, and each
        // call removes just its own kind, so both are needed.
        QDir(ulp).removeRecursively();
        QFile::remove(ulp);
    }
}

} // namespace
