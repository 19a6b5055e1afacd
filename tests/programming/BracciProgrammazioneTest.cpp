// The write confirmations of the programming runs, one answer at a time on the fake port:
// the date write, the step chosen after the date, the clearing chain and the ends of a queued
// map image by code, the programming screens' breakpoints write, the changeover command under
// 900 and 625, and the answers that are dropped or fail.
#include "AmbienteDownload.h"

#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/StatoLink.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include "support/Hex.h"

using ecu::SchermoProgrammazione;
using provadownload::Testo;

namespace {

// Builds the positive answer to a write: 0x7B is the write service 0x3B plus 0x40, followed by the
// identifier being confirmed. Conferma(0x98) gives 7B 98. The tests vary only this identifier and
// the code in flight, since the two together select what the tool does next.
QByteArray Conferma(std::uint8_t lid)
{
    QByteArray b(1, char(0x7B));
    return b.append(char(lid));
}

// Some message texts carry the placeholder Axx for the map file's extension. The expected text
// needs the same substitution that the tool makes, here always with A93.
QString ConA93(const char *sezione, const char *chiave)
{
    return Testo(sezione, chiave).replace(QStringLiteral("Axx"), QStringLiteral("A93"));
}

class BracciProgrammazione : public provadownload::AmbienteDownload
{
protected:
    // The table of arms, the message queue, the reading area and the link state are globals, so
    // each test has to start from known values. The old arms are cleared before the new ones are
    // registered.
    BracciProgrammazione()
    {
        ecu::AzzeroBracci();
        ecu::RegistroBracciProgrammazione();
        ecu::images::RegistroInvioMappa();
        kline::stato().CodaMessaggi.Svuoto();
        // The clock is fixed because the date write puts today's date in its payload: 14/12/2024
        // becomes 07E8 0C 0E.
        ambiente.orologio.setDate(QDate(2024, 12, 14));
        // These two bounds come back in the erase request for the parameter range, 31 02 0E0000
        // 0E3FF0. Changing them here means changing CancelloParametri as well.
        ecu::statoLettura().InizioArea = 0xE0000;
        ecu::statoLettura().FineArea = 0xE3FF0;
    }
    // Empties the table again, so that the arms registered here do not stay in the global state
    // after the test.
    ~BracciProgrammazione() override { ecu::AzzeroBracci(); }

    // One confirmation answered under the code; the payloads it made the tool send.
    QList<QByteArray> Confermo(int codice, std::uint8_t lid)
    {
        // The code must be in flight before the answer arrives, because the same identifier is
        // handled differently, or dropped, according to that code. An empty list as the result
        // means the answer caused no send.
        InVolo(codice);
        Rispondo(Conferma(lid));
        return Inviate();
    }
    int Codice() const { return kline::stato().CodiceRichiesta; }
    int Intervallo() const { return kline::stato().TimeOutReq.interval(); }
    bool TimeOutAttivo() const { return kline::stato().TimeOutReq.enabled(); }

    // A map file of zeros (a whole A93 file of 848 records).
    QString MappaZeri(const QString &nome = QStringLiteral("M.A93"))
    {
        QByteArray t;
        // Each record is six digits and a line end. With every record zero, the stored checksum in
        // record 0 is zero too, and the check of the backups accepts the file.
        for (int i = 0; i < ecu::images::RecordFileMappa; ++i)
            t += "000000\r\n";
        ambiente.cartella.write(nome, t);
        return ambiente.cartella.file(nome);
    }
};

// --- Tester identity: the date written -----------------------------------------------------

struct CasoData
{
    // The name becomes the suffix of the test's name through the lambda given to the
    // instantiation, so it must be unique in the table and hold only letters, digits and
    // underscores.
    const char *nome;
    QString prima;
    QByteArray payload;
    // The dates expected in the identity after the write. The first date changes only when it was
    // blank, while the last date takes the date that was sent.
    QString primaDopo, ultimaDopo;
};

// GoogleTest finds this overload by its name and prints the case's name in a failure, instead of a
// dump of the structure's bytes.
void PrintTo(const CasoData &c, std::ostream *os)
{
    *os << c.nome;
}

class DataProgrammazione : public BracciProgrammazione, public testing::WithParamInterface<CasoData>
{};

TEST_P(DataProgrammazione, TheIdentityConfirmationWritesTheChosenDateUnderTheNextCode)
{
    const CasoData &c = GetParam();
    kline::IdentitaCentralina &id = kline::stato().IdentificazioneECU;
    id.DataPrimaProgrammazione = c.prima;
    // An old date that no row expects, so a last date left untouched would show up in the final
    // check.
    id.DataUltimaProgrammazione = QStringLiteral("02/01/2020");
    EXPECT_EQ(Confermo(602, 0x98), QList<QByteArray>{c.payload});
    EXPECT_EQ(Codice(), 603);
    EXPECT_EQ(Intervallo(), TimeOutIniziale) << "the interval is left as it was";
    EXPECT_TRUE(TimeOutAttivo());
    EXPECT_EQ(id.DataPrimaProgrammazione, c.primaDopo);
    EXPECT_EQ(id.DataUltimaProgrammazione, c.ultimaDopo);
}

// The payload is 3B 99, then the year on two bytes, high byte first, the month and the day. A
// first date later than today is sent as it stands, 01/01/2030 giving 07EE 01 01. A blank, earlier
// or invalid one makes the tool send today. The row with month 13 also shows that an unreadable
// first date is kept in the identity as it was.
INSTANTIATE_TEST_SUITE_P(
    Date, DataProgrammazione,
    testing::Values(CasoData{"BlankFirstDateGivesTodayToBoth", QStringLiteral("          "), Hex("3B9907E80C0E"),
                             QStringLiteral("14/12/2024"), QStringLiteral("14/12/2024")},
                    CasoData{"FirstDateLaterThanTodayIsWritten", QStringLiteral("01/01/2030"), Hex("3B9907EE0101"),
                             QStringLiteral("01/01/2030"), QStringLiteral("01/01/2030")},
                    CasoData{"FirstDateBeforeTodayGivesToday", QStringLiteral("15/03/2020"), Hex("3B9907E80C0E"),
                             QStringLiteral("15/03/2020"), QStringLiteral("14/12/2024")},
                    CasoData{"InvalidMonthGivesToday", QStringLiteral("01/13/2030"), Hex("3B9907E80C0E"),
                             QStringLiteral("01/13/2030"), QStringLiteral("14/12/2024")}),
    [](const testing::TestParamInfo<CasoData> &info) { return std::string(info.param.nome); });

TEST_F(BracciProgrammazione, EveryRunConfirmsItsIdentityAtItsOwnCode)
{
    // Each run has its own base code: the identity is confirmed at base + 2 and the date write
    // goes out under base + 3. Base 100, for example, goes from 102 to 103, and 103 is where the
    // DopoData cases take over.
    for (int base : {100, 160, 600, 800, 1020, 1040, 1060, 1080, 1500}) {
        ASSERT_EQ(Confermo(base + 2, 0x98).size(), 1) << base;
        EXPECT_EQ(Codice(), base + 3);
    }
}

// --- Date confirmed: the next step by code --------------------------------------------------

struct CasoDopoData
{
    const char *nome;
    int codice;
    QString software, caricatore;   // identity ("" keeps the default)
    // Set apart from the loader's version text, because the two are separate fields of the link
    // state. The rows keep them in step, CARV93A0010 with 10.
    int livello;
    QByteArray richiesta;
    int codiceDopo;
    SchermoProgrammazione schermo;
    provadownload::EventoAtteso evento;
};

void PrintTo(const CasoDopoData &c, std::ostream *os)
{
    *os << c.nome;
}

class DopoData : public BracciProgrammazione, public testing::WithParamInterface<CasoDopoData>
{};

// A clearing write: 3B B7, the address low byte first (80 0E is 0x0E80), the length 8 and eight
// zero bytes.
const QByteArray Azzeramento0E80 = Hex("3BB7800E080000000000000000");
// The erase requests are 31 02 followed by the start and end addresses on three bytes each, high
// byte first. This one runs from 0E0000 to 0FBFF0, the next covers only the parameter range set in
// the fixture, and the third goes from 0E4000 to 0E8000.
const QByteArray Totale = Hex("31020E00000FBFF0");
const QByteArray CancelloParametri = Hex("31020E00000E3FF0");
const QByteArray CancelloCaricatore = Hex("31020E40000E8000");

TEST_P(DopoData, TheDateConfirmationStartsTheRunsNextStepWithItsTextAndTenSeconds)
{
    const CasoDopoData &c = GetParam();
    kline::StatoLink &s = kline::stato();
    s.IdentificazioneECU.SoftwareCentralina = c.software;
    s.IdentificazioneECU.VersioneCaricatore = c.caricatore;
    s.LivelloCaricatore = c.livello;
    // No file exists in this serial's backup folder, so the rows at 1043 and 1083 with level 14
    // have nothing to restore and go straight to the full erase.
    ecu::statoLettura().MatricolaAggiornata = QStringLiteral("SN000000042");
    EXPECT_EQ(Confermo(c.codice, 0x99), QList<QByteArray>{c.richiesta});
    EXPECT_EQ(Codice(), c.codiceDopo);
    // The confirmation raises the interval from its initial value to ten seconds for both clearing
    // and erasing, unlike the date write, which leaves it alone.
    EXPECT_EQ(Intervallo(), 10000);
    EXPECT_TRUE(TimeOutAttivo());
    // The table holds the section and key of the expected text; Risolvo turns them into the text
    // itself while the test runs.
    EXPECT_EQ(Videata(c.schermo).eventi, provadownload::Risolvo({c.evento}));
    if (c.richiesta == Azzeramento0E80) {
        // The address sent is also stored, because the next confirmation works out the following
        // write from it.
        EXPECT_EQ(ecu::statoProgrammazione().IndirizzoAzzeramento, 0x0E80);
    }
}

const QString Sw24 = QStringLiteral("V93AA024A01");
const QString Car14 = QStringLiteral("CARV93A0014");

// At 163 the full erase needs both software version 4 and loader level 10: version 5, level 9 or a
// blank software each fall back to the parameter range, under 164 instead of 166. At 1043 the
// level decides, 13 erasing the loader's range and 14 moving on to the full erase under 1084. At
// 1063 the loader's range is erased even with level 14.
INSTANTIATE_TEST_SUITE_P(
    Codici, DopoData,
    testing::Values(
        CasoDopoData{"Programming103Clears", 103, Sw24, Car14, 14, Azzeramento0E80, 130, SchermoProgrammazione::TaraturaA,
                     {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_66"}},
        CasoDopoData{"Save603Clears", 603, Sw24, Car14, 14, Azzeramento0E80, 660, SchermoProgrammazione::SalvaORB,
                     {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_66"}},
        CasoDopoData{"Tunnel803Clears", 803, Sw24, Car14, 14, Azzeramento0E80, 840, SchermoProgrammazione::InizioTunnel,
                     {"Segnalazione", "SEGNALAZIONI", "SEGNALAZIONE_66"}},
        CasoDopoData{"Update1023ClearsUnder1200", 1023, Sw24, Car14, 14, Azzeramento0E80, 1200, SchermoProgrammazione::ProgUPG,
                     {"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.9"}},
        CasoDopoData{"Erase1503Clears", 1503, Sw24, Car14, 14, Azzeramento0E80, 1504, SchermoProgrammazione::CancECU,
                     {"Segnalazione", "SEGNALAZIONI", "SEGNALAZIONE_66"}},
        CasoDopoData{"Loader163Version4Level10ErasesAll", 163, QStringLiteral("V93AA004A01"), QStringLiteral("CARV93A0010"), 10,
                     Totale, 166, SchermoProgrammazione::TaraturaA, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_23"}},
        CasoDopoData{"Loader163Version5ErasesTheRange", 163, QStringLiteral("V93AA005A01"), QStringLiteral("CARV93A0010"), 10,
                     CancelloParametri, 164, SchermoProgrammazione::TaraturaA, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_23"}},
        CasoDopoData{"Loader163Level9ErasesTheRange", 163, QStringLiteral("V93AA004A01"), QStringLiteral("CARV93A0009"), 9,
                     CancelloParametri, 164, SchermoProgrammazione::TaraturaA, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_23"}},
        CasoDopoData{"Loader163BlankSoftwareErasesTheRange", 163, QString(), QStringLiteral("CARV93A0010"), 10, CancelloParametri, 164,
                     SchermoProgrammazione::TaraturaA, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_23"}},
        CasoDopoData{"Update1043Level13ErasesTheLoader", 1043, Sw24, QStringLiteral("CARV93A0013"), 13, CancelloCaricatore, 1044,
                     SchermoProgrammazione::ProgUPG, {"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.11"}},
        CasoDopoData{"Update1043Level14WithoutBackupErasesAll", 1043, Sw24, Car14, 14, Totale, 1084, SchermoProgrammazione::ProgUPG,
                     {"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.10"}},
        CasoDopoData{"Update1063ErasesTheLoader", 1063, Sw24, Car14, 14, CancelloCaricatore, 1064, SchermoProgrammazione::ProgUPG,
                     {"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.11"}},
        CasoDopoData{"Update1083WithoutBackupErasesAll", 1083, Sw24, Car14, 14, Totale, 1084, SchermoProgrammazione::ProgUPG,
                     {"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.10"}}),
    [](const testing::TestParamInfo<CasoDopoData> &info) { return std::string(info.param.nome); });

TEST_F(BracciProgrammazione, TheRestoreSendsTheBackedUpImagesFirstBlockUnder1150)
{
    // The spaces around the serial are deliberate: the backup must still be found in the folder
    // and file named without them.
    ecu::statoLettura().MatricolaAggiornata = QStringLiteral(" SN000000042 ");
    ASSERT_TRUE(shell::CreoPercorso(shell::PercorsoProgramma(QStringLiteral("TEMP\\SN000000042\\"))));
    MappaZeri(QStringLiteral("TEMP/SN000000042/SN000000042.A93"));
    kline::stato().LivelloCaricatore = 14;

    const QList<QByteArray> inviate = Confermo(1083, 0x99);
    ASSERT_EQ(inviate.size(), 1);
    // The first block is written at 0x0960, low byte first, with length 0x10 and sixteen zeros
    // taken from the backup. That makes 5 + 16 = 21 bytes, which is the progress count expected
    // below. The erase comes only later, when the queue under 1150 has been confirmed to its end.
    EXPECT_EQ(inviate[0].toHex(), (Hex("3BB7600910") + QByteArray(16, '\0')).toHex());
    EXPECT_EQ(Codice(), 1150);
    EXPECT_EQ(Intervallo(), 2000);
    EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, 21);
    EXPECT_EQ(Videata(SchermoProgrammazione::ProgUPG).eventi,
              (QStringList{"Segnalazione1 " + Testo("ProgUPG", "SEGNALAZIONE1.15"), QStringLiteral("Barra 1")}));
}

// The map backup goes as the check of the backups read it: cut or removed on the disk
// right after that check, the restore still sends the checked records.
TEST_F(BracciProgrammazione, TheRestoreSendsTheMapBackupAsItsCheckReadIt)
{
    ecu::statoLettura().MatricolaAggiornata = QStringLiteral("SN000000042");
    ASSERT_TRUE(shell::CreoPercorso(shell::PercorsoProgramma(QStringLiteral("TEMP\\SN000000042\\"))));
    const QString backup = MappaZeri(QStringLiteral("TEMP/SN000000042/SN000000042.A93"));
    kline::stato().LivelloCaricatore = 14;
    // Two rounds, because a shortened file can still be opened while a removed one cannot. In
    // both, the sixteen zeros must come from the records already read, not from a second reading
    // of the disk.
    for (const bool tolta : {false, true}) {
        SCOPED_TRACE(tolta ? "removed" : "cut to one record");
        Videata(SchermoProgrammazione::ProgUPG).eventi.clear();
        // The hook runs between the check of the backups and the building of the queue, the one
        // moment at which a second reading of the file would give something different.
        Videata(SchermoProgrammazione::ProgUPG).dopoBackupIntegri = [&] {
            if (tolta)
                QFile::remove(backup);
            else
                ambiente.cartella.write(QStringLiteral("TEMP/SN000000042/SN000000042.A93"), "000000\r\n");
        };
        const QList<QByteArray> inviate = Confermo(1083, 0x99);
        // The hook captures the loop variable by reference, so it must be removed before the round
        // ends. Left in place, it could be called after that variable is gone.
        Videata(SchermoProgrammazione::ProgUPG).dopoBackupIntegri = nullptr;
        ASSERT_EQ(inviate.size(), 1);
        EXPECT_EQ(inviate[0].toHex(), (Hex("3BB7600910") + QByteArray(16, '\0')).toHex());
        EXPECT_EQ(Codice(), 1150);
        EXPECT_EQ(Videata(SchermoProgrammazione::ProgUPG).eventi,
                  (QStringList{"Segnalazione1 " + Testo("ProgUPG", "SEGNALAZIONE1.15"), QStringLiteral("Barra 1")}));
        // The whole backup is put back, so that the next round's check finds it complete before
        // the hook removes it.
        MappaZeri(QStringLiteral("TEMP/SN000000042/SN000000042.A93"));
    }
}

TEST_F(BracciProgrammazione, ABackupThatCannotBeQueuedStopsTheUpdateWithNothingSent)
{
    ecu::statoLettura().MatricolaAggiornata = QStringLiteral("SN000000042");
    ASSERT_TRUE(shell::CreoPercorso(shell::PercorsoProgramma(QStringLiteral("TEMP\\SN000000042\\"))));
    // Whole, with its own checksum, and a record no write request carries: the check of the
    // backups takes it, the queue is not built.
    std::vector<std::int32_t> valori(std::size_t(ecu::images::RecordFileMappa), 0);
    valori[99] = 99999;
    // The checksum goes into record 0 and is computed after the odd value is in place. The other
    // way round it would not match, and the file would be refused by the check instead of by the
    // queue.
    valori[0] = ecu::images::ChecksumMappa(valori);
    QByteArray t;
    for (const std::int32_t v : valori)
        t += QByteArray::number(v).rightJustified(6, '0') + "\r\n";
    ambiente.cartella.write(QStringLiteral("TEMP/SN000000042/SN000000042.A93"), t);
    kline::stato().LivelloCaricatore = 14;

    // Level 14 sends 1043 to the restore, where level 13 would have erased the loader's range. The
    // backup exists but cannot be sent, so the run ends here and does not fall through to the full
    // erase used when there is no backup.
    EXPECT_TRUE(Confermo(1043, 0x99).isEmpty());
    // Code -1 together with PossoInviare true and the time-out stopped is the idle state of the
    // link: no request is waiting and a new one may go out.
    EXPECT_EQ(Codice(), -1);
    EXPECT_TRUE(kline::stato().PossoInviare);
    EXPECT_FALSE(TimeOutAttivo());
    EXPECT_EQ(puntatoriRipristinati, 1);
    EXPECT_EQ(Videata(SchermoProgrammazione::ProgUPG).eventi,
              (QStringList{QStringLiteral("BarraNascosta"), "Segnalazione1 " + ConA93("ProgUPG", "SEGNALAZIONE1.22"),
                           QStringLiteral("Abilito")}));
}

TEST_F(BracciProgrammazione, ASerialThatIsNotAPlainNameCountsAsNoBackup)
{
    // The separators and dots would lead out of the backup folder, so the serial is not used to
    // build a path. The run continues as it does with no backup, with the full erase under 1084.
    ecu::statoLettura().MatricolaAggiornata = QStringLiteral("..\\..\\X");
    kline::stato().LivelloCaricatore = 14;
    EXPECT_EQ(Confermo(1083, 0x99), QList<QByteArray>{Totale});
    EXPECT_EQ(Codice(), 1084);
}

// --- Clearing chain -------------------------------------------------------------------------

TEST_F(BracciProgrammazione, TwelveClearingWritesThenTheRunsNextStep)
{
    struct Caso
    {
        int codice;
        // What the twelfth confirmation sends: the full erase for the runs at 1200 and 1504, the
        // parameter range for the other three.
        QByteArray fine;
        int codiceFine;
        SchermoProgrammazione schermo;
        QString evento;
    };
    const Caso casi[] = {
        {1200, Totale, 1024, SchermoProgrammazione::ProgUPG, "Segnalazione1 " + Testo("ProgUPG", "SEGNALAZIONE1.10")},
        {1504, Totale, 1505, SchermoProgrammazione::CancECU, "Segnalazione " + Testo("SEGNALAZIONI", "SEGNALAZIONE_69")},
        {130, CancelloParametri, 104, SchermoProgrammazione::TaraturaA, "Segnalazione1 " + Testo("SEGNALAZIONI", "SEGNALAZIONE_23")},
        {660, CancelloParametri, 604, SchermoProgrammazione::SalvaORB, "Segnalazione1 " + Testo("SEGNALAZIONI", "SEGNALAZIONE_23")},
        {840, CancelloParametri, 804, SchermoProgrammazione::InizioTunnel, "Segnalazione " + Testo("SEGNALAZIONI", "SEGNALAZIONE_23")},
    };
    for (const Caso &c : casi) {
        // Each run must start again from the first address, because the case before it left the
        // stored address at the end of the chain.
        ecu::statoProgrammazione().IndirizzoAzzeramento = 0x0E80;
        Videata(c.schermo).eventi.clear();
        QList<QByteArray> inviate;
        // The first write, at 0x0E80, was already sent by the date confirmation. Twelve answers
        // therefore bring eleven more writes, 0x0E88 to 0x0ED8, and then the erase. In total 12 x
        // 8 = 96 bytes are cleared, from 0x0E80 to 0x0EDF.
        for (int i = 0; i < 12; ++i) {
            InVolo(c.codice);
            // Ten seconds is what the date step leaves behind; setting it here lets the checks
            // below show that the chain keeps it.
            kline::stato().TimeOutReq.setInterval(10000);
            // The answers alternate between B7 and BD because the chain must advance on either
            // identifier.
            Rispondo(Conferma(i % 2 ? 0xBD : 0xB7));
            inviate += Inviate();
            if (i < 11) {
                EXPECT_EQ(Codice(), c.codice);
                EXPECT_EQ(Intervallo(), 10000);
            }
        }
        ASSERT_EQ(inviate.size(), 12) << c.codice;
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(inviate[i], ecu::RichiestaAzzeramento(0x0E88 + 8 * i)) << c.codice << " write " << i;
        // The last address, 0x0ED8, checked on the raw bytes: low byte first, independently of the
        // helper that built the expected requests above.
        EXPECT_EQ(inviate[10].mid(2, 2).toHex(), "d80e");
        EXPECT_EQ(inviate[11], c.fine) << c.codice;
        EXPECT_EQ(Codice(), c.codiceFine);
        EXPECT_EQ(Intervallo(), 10000);
        EXPECT_EQ(Videata(c.schermo).eventi, QStringList{c.evento}) << c.codice;
    }
}

TEST_F(BracciProgrammazione, TheClearingsEndSendsAQueuedMapImageFromItsFirstEntry)
{
    ASSERT_TRUE(ecu::images::PreparoInvioMappa(MappaZeri(), 650, true, true, 0, false));
    ecu::statoProgrammazione().MappeDaScrivere = true;
    // The address of the last clearing write, so a single confirmation is enough to end the chain.
    // With MappeDaScrivere set and a queue ready, the map image goes out in place of the erase.
    ecu::statoProgrammazione().IndirizzoAzzeramento = 0x0ED8;
    const QList<QByteArray> inviate = Confermo(660, 0xB7);
    ASSERT_EQ(inviate.size(), 1);
    EXPECT_EQ(inviate[0], kline::stato().CodaMessaggi.MessaggioLista[0]);
    EXPECT_EQ(Codice(), 650);
    // Map writes use a two-second interval, against the ten seconds of the clearing and erase
    // requests.
    EXPECT_EQ(Intervallo(), 2000);
    EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, 21);
    EXPECT_EQ(Videata(SchermoProgrammazione::SalvaORB).eventi,
              (QStringList{"Segnalazione1 " + ConA93("SEGNALAZIONI", "SEGNALAZIONE_28"), QStringLiteral("Barra 1")}))
        << "21 bytes of 3674, rounded";
}

// --- The end of a queued map image -----------------------------------------------------------

struct CasoFineCoda
{
    const char *nome;
    int codice;
    bool parametri;             // a parameter file follows
    QByteArray richiesta;
    int codiceDopo;
    SchermoProgrammazione schermo;
    std::vector<provadownload::EventoAtteso> eventi;
};

void PrintTo(const CasoFineCoda &c, std::ostream *os)
{
    *os << c.nome;
}

class FineCoda : public BracciProgrammazione, public testing::WithParamInterface<CasoFineCoda>
{};

TEST_P(FineCoda, TheLastConfirmationErasesWhenAParameterFileFollowsElseResets)
{
    const CasoFineCoda &c = GetParam();
    // With only the first of the two flags set, the queue has 58 entries, at positions 0 to 57,
    // and 1890 bytes in all.
    ASSERT_TRUE(ecu::images::PreparoInvioMappa(MappaZeri(), c.codice, true, false, 0, false));
    if (c.parametri)
        ecu::statoProgrammazione().PercorsoParametri = QStringLiteral("IMG.F93");
    // The group the save screen has to reopen at the end; it comes back as the event "Gruppo 1" in
    // the 650 case without parameters.
    Videata(SchermoProgrammazione::SalvaORB).labMenu = QStringLiteral("1");
    kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
    // Places the queue on its last entry but one. The first confirmation then sends entry 57 and
    // the second finds nothing left, which starts the end of the queue.
    coda.PosizioneLista = 56;
    // The last entry is 35 bytes long, so the count goes from 1855 to 1890 and the bar reaches
    // 100.
    ecu::statoLettura().ContatoreAvanzamento = 1890 - 35;

    const QList<QByteArray> penultima = Confermo(c.codice, 0xBD);
    ASSERT_EQ(penultima, QList<QByteArray>{coda.MessaggioLista[57]});
    EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, 1890);
    // takeLast also removes the bar event, leaving only the events of the queue's end for the
    // comparison further down.
    EXPECT_EQ(Videata(c.schermo).eventi.takeLast(), QStringLiteral("Barra 100"));

    EXPECT_EQ(Confermo(c.codice, 0xBD), QList<QByteArray>{c.richiesta});
    EXPECT_EQ(Codice(), c.codiceDopo);
    EXPECT_EQ(coda.PosizioneLista, -1);
    EXPECT_EQ(Videata(c.schermo).eventi, provadownload::Risolvo(c.eventi));
    if (c.parametri && c.codice != 1150) {
        // The count starts again from zero for the parameter file that follows. The restore at
        // 1150 is left out because it goes to the full erase whether or not a parameter file is
        // set.
        EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, 0);
    }
    // Requests starting with 0x31 are erases and get ten seconds; 11 01 is the reset.
    EXPECT_EQ(Intervallo(), c.richiesta.startsWith('\x31') ? 10000 : TimeOutIniziale) << "a reset keeps the interval";
}

// After the map, a run with a parameter file returns to the code that follows its erase, such as
// 104 for programming, and a run with maps only goes to its reset code, such as 125. The restore
// has a single outcome, the full erase under 1084.
INSTANTIATE_TEST_SUITE_P(
    Codici, FineCoda,
    testing::Values(
        CasoFineCoda{"Programming158WithParametersErases", 158, true, CancelloParametri, 104, SchermoProgrammazione::TaraturaA,
                     {{"BarraNascosta"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_23"}}},
        CasoFineCoda{"Programming158MapsOnlyResets", 158, false, Hex("1101"), 125, SchermoProgrammazione::TaraturaA,
                     {{"BarraNascosta"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_69"}}},
        CasoFineCoda{"Save650WithParametersErases", 650, true, CancelloParametri, 604, SchermoProgrammazione::SalvaORB,
                     {{"BarraNascosta"}, {"Segnalazione1", "SEGNALAZIONI", "SEGNALAZIONE_23"}}},
        CasoFineCoda{"Save650MapsOnlyReopensTheGroupAndResets", 650, false, Hex("1101"), 625, SchermoProgrammazione::SalvaORB,
                     {{"BarraNascosta"}, {"Gruppo 1"}, {"Segnalazione1", "SalvaORB", "SEGNALAZIONE1.4"}}},
        CasoFineCoda{"Tunnel848WithParametersErases", 848, true, CancelloParametri, 804, SchermoProgrammazione::InizioTunnel,
                     {{"BarraNascosta"}, {"Segnalazione", "SEGNALAZIONI", "SEGNALAZIONE_23"}}},
        CasoFineCoda{"Tunnel848MapsOnlyResets", 848, false, Hex("1101"), 825, SchermoProgrammazione::InizioTunnel,
                     {{"BarraNascosta"}, {"Segnalazione1", "InizioTunnel", "SEGNALAZIONE.14"}, {"Segnalazione "}}},
        CasoFineCoda{"Restore1150ErasesAllWithParameters", 1150, true, Totale, 1084, SchermoProgrammazione::ProgUPG,
                     {{"BarraNascosta"}, {"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.10"}}},
        CasoFineCoda{"Restore1150ErasesAll", 1150, false, Totale, 1084, SchermoProgrammazione::ProgUPG,
                     {{"BarraNascosta"}, {"Segnalazione1", "ProgUPG", "SEGNALAZIONE1.10"}}}),
    [](const testing::TestParamInfo<CasoFineCoda> &info) { return std::string(info.param.nome); });

TEST_F(BracciProgrammazione, TheSendBackDropsTheWorkingFilesOnlyWhenTheyWereChanged)
{
    for (bool modificate : {false, true}) {
        ambiente.cartella.write(QStringLiteral("ORBMAPPA.TMP"), "000000\r\n");
        ambiente.cartella.write(QStringLiteral("MAPPA.TMP"), "000000\r\n");
        // These flags must be cleared in both rounds, whereas the working files disappear only
        // when MappeModificate is true.
        shell::stato().VideataModificata.fill(true);
        shell::stato().MappeModificate = modificate;
        ASSERT_TRUE(ecu::images::PreparoInvioMappa(MappaZeri(), 650, false, true, 0, false));
        // With only the second flag set, the queue has 49 entries, so position 48 is the last one
        // and its confirmation sends the reset at once.
        kline::stato().CodaMessaggi.PosizioneLista = 48;
        ASSERT_EQ(Confermo(650, 0xBC), QList<QByteArray>{Hex("1101")});
        EXPECT_EQ(QFileInfo::exists(ecu::FileMappe::PercorsoLavoro()), !modificate);
        EXPECT_EQ(QFileInfo::exists(ecu::FileParametri::PercorsoLavoro()), !modificate);
        for (bool v : shell::stato().VideataModificata)
            EXPECT_FALSE(v);
    }
}

// --- The breakpoints write of part B on the programming screens ------------------------------

TEST_F(BracciProgrammazione, TheBreakpointsConfirmationAdvancesTheQueueOnTheProgrammingScreens)
{
    struct Caso
    {
        // The active screen decides together with the code whether a B4 confirmation is taken. The
        // first-installation and save screens each refuse a code belonging to another run,
        // TaraturaA accepts even 777, and ProgUPG refuses its own restore code 1150.
        int videata, codice;
        bool accettata;
    };
    const Caso casi[] = {
        {shell::CodiceVideata::InizioTunnel, 848, true}, {shell::CodiceVideata::InizioTunnel, 650, false},
        {shell::CodiceVideata::TaraturaA, 158, true},    {shell::CodiceVideata::TaraturaA, 777, true},
        {shell::CodiceVideata::SalvaORB, 650, true},     {shell::CodiceVideata::SalvaORB, 158, false},
        {shell::CodiceVideata::ProgUPG, 1150, false},
    };
    for (const Caso &c : casi) {
        ASSERT_TRUE(ecu::images::PreparoInvioMappa(MappaZeri(), c.codice, false, true, 0, false));
        shell::stato().VideataAttiva = c.videata;
        // The size of the breakpoints write just confirmed, 2 bytes of header and 102 of data. The
        // entry sent next adds 35, which gives 139.
        ecu::statoLettura().ContatoreAvanzamento = 104;
        const QList<QByteArray> inviate = Confermo(c.codice, 0xB4);
        if (!c.accettata) {
            EXPECT_TRUE(inviate.isEmpty()) << c.videata << "/" << c.codice;
            EXPECT_EQ(Codice(), c.codice);
            EXPECT_TRUE(TimeOutAttivo()) << "dropped: the time-out runs on";
            continue;
        }
        EXPECT_EQ(inviate, QList<QByteArray>{kline::stato().CodaMessaggi.MessaggioLista[1]}) << c.videata << "/" << c.codice;
        EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, 104 + 35);
    }
}

TEST_F(BracciProgrammazione, AQueueEndingAtTheBreakpointsFollowsTheProgrammingScreensOwnEnd)
{
    // Only the breakpoints write queued: its confirmation is the queue's last.
    kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
    // Fills the queue by hand with a single entry, because the queues built by PreparoInvioMappa
    // in these tests have other writes after the breakpoints.
    const auto soloLimiti = [&coda](int codice) {
        coda.Svuoto();
        coda.MessaggioLista[0] = Hex("3BB4") + QByteArray(102, '\0');
        coda.CodiceLista[0] = codice;
        coda.PosizioneLista = 0;
    };
    // No parameter file is set yet, so this case has to come before the two below. The end on this
    // screen closes the session and frees the link, while the same code ended by a BD confirmation
    // sends a reset under 125.
    shell::stato().VideataAttiva = shell::CodiceVideata::TaraturaA;
    soloLimiti(158);
    EXPECT_TRUE(Confermo(158, 0xB4).isEmpty()) << "no reset on the programming screen";
    EXPECT_EQ(Codice(), -1);
    EXPECT_TRUE(kline::stato().PossoInviare);
    EXPECT_EQ(Videata(SchermoProgrammazione::TaraturaA).eventi,
              (QStringList{QStringLiteral("BarraNascosta"), "Segnalazione1 " + Testo("SEGNALAZIONI", "SEGNALAZIONE_19"),
                           QStringLiteral("Abilito")}));

    // From here on a parameter file follows, so the end of the queue on the next two screens sends
    // the erase of the parameter range.
    ecu::statoProgrammazione().PercorsoParametri = QStringLiteral("IMG.F93");
    shell::stato().VideataAttiva = shell::CodiceVideata::SalvaORB;
    soloLimiti(650);
    ecu::statoLettura().ContatoreAvanzamento = 104;
    EXPECT_EQ(Confermo(650, 0xB4), QList<QByteArray>{CancelloParametri});
    EXPECT_EQ(Codice(), 604);
    EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, 0);

    shell::stato().VideataAttiva = shell::CodiceVideata::InizioTunnel;
    soloLimiti(848);
    ecu::statoLettura().ContatoreAvanzamento = 104;
    EXPECT_EQ(Confermo(848, 0xB4), QList<QByteArray>{CancelloParametri});
    EXPECT_EQ(Codice(), 804);
    // This differs from the queue ended by a BD confirmation at 848, where the count goes back to
    // zero before the erase.
    EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, 104) << "kept on the first-installation screen";
}

// --- Changeover command ----------------------------------------------------------------------

class VistaUpload final : public ecu::VideataLettura
{
public:
    // Progress and messages go into one list, so the test checks their order as well as their
    // values.
    QStringList eventi;
    void Avanzamento(int valore, int massimo) override { eventi << QStringLiteral("Barra %1/%2").arg(valore).arg(massimo); }
    void Messaggio(const QString &testo) override { eventi << "Messaggio " + testo; }
};

TEST_F(BracciProgrammazione, TheCommandBeforeTheUploadStartsTheParameterRead)
{
    VistaUpload vista;
    // The view must be registered before the answer arrives, since the bar and the message are
    // produced while that answer is handled.
    ecu::ImpostoVideataLettura(ecu::Operazione::UpLoad, &vista);
    // A working file left by an earlier read. It must be gone once the new read starts, so that
    // old records do not mix with new ones.
    ambiente.cartella.write(QStringLiteral("ORBMAPPA.TMP"), "000001\r\n");
    EXPECT_EQ(Confermo(900, 0xCE), QList<QByteArray>{Hex("21F000000E32")});
    // The registry holds a pointer to a local object, so the pointer is withdrawn before the test
    // returns.
    ecu::ImpostoVideataLettura(ecu::Operazione::UpLoad, nullptr);
    EXPECT_EQ(Codice(), 900);
    EXPECT_EQ(Intervallo(), TimeOutIniziale);
    EXPECT_FALSE(QFileInfo::exists(ecu::FileParametri::PercorsoLavoro()));
    EXPECT_EQ(ecu::statoLettura().InizioArea, 0xE0000);
    // The end set by the fixture, E3FF0, is replaced by the end of the area to be read, while the
    // start stays at E0000.
    EXPECT_EQ(ecu::statoLettura().FineArea, 0xE1865);
    EXPECT_EQ(vista.eventi, (QStringList{QStringLiteral("Barra 0/63"),
                                         "Messaggio " + Testo("UpLoad", "SEGNALAZIONE1.5").replace("Fxx", "F93")}));
}

TEST_F(BracciProgrammazione, TheSaveScreensRefusalResetsUnderItsOwnCode)
{
    // The identifier is the one that starts a read under 900. Under 625 it brings a reset instead,
    // and the code does not move on.
    EXPECT_EQ(Confermo(625, 0xCE), QList<QByteArray>{Hex("1101")});
    EXPECT_EQ(Codice(), 625);
    EXPECT_EQ(Intervallo(), TimeOutIniziale);
}

// --- Dropped answers and the failure path ------------------------------------------------------

TEST_F(BracciProgrammazione, AConfirmationUnderACodeItsArmDoesNotTakeIsDropped)
{
    // Each identifier here is accepted under some other code. The first two pairs swap the
    // identity and date confirmations, 98 belonging to 102 and 99 to 103; 1150 takes B7 and BD but
    // not BC.
    const std::pair<int, std::uint8_t> casi[] = {
        {102, 0x99}, {103, 0x98}, {104, 0x98}, {125, 0xB7}, {164, 0x99}, {1505, 0xB7}, {206, 0xBC},
        {1150, 0xBC}, {420, 0xCE}, {901, 0xCE}, {1024, 0xBD},
    };
    for (const auto &[codice, lid] : casi) {
        EXPECT_TRUE(Confermo(codice, lid).isEmpty()) << codice << " / " << int(lid);
        // A dropped answer leaves the request as it was, with the same code and interval and the
        // time-out running, so the wait ends through the time-out unless a fitting answer comes.
        EXPECT_EQ(Codice(), codice);
        EXPECT_TRUE(TimeOutAttivo());
        EXPECT_EQ(Intervallo(), TimeOutIniziale);
    }
}

TEST_F(BracciProgrammazione, AFaultInsideAnArmRestoresTheCodeAndLeavesItToTheTimeOut)
{
    // A queued entry too long for a frame: the send fails inside the arm.
    ASSERT_TRUE(ecu::images::PreparoInvioMappa(MappaZeri(), 158, true, false, 0, false));
    // Entry 0 is the one being confirmed, so the oversized entry is the next to be sent and the
    // failure happens after the arm has begun its work.
    kline::stato().CodaMessaggi.MessaggioLista[1] = QByteArray(200, '\x3B');
    EXPECT_TRUE(Confermo(158, 0xB7).isEmpty());
    EXPECT_EQ(Codice(), 158);
    // The failure sets its own interval in place of the two seconds of a map write, and the
    // time-out stays enabled so that it can close the request.
    EXPECT_EQ(Intervallo(), ecu::TimeOutFallimento);
    EXPECT_TRUE(TimeOutAttivo());
}

} // namespace
