// Block reads of the ECU image against the simulated ECU's memory, the requests answered one at
// a time as the link would (each request written by the arms is answered by the memory).
#include "../Ambiente.h"
#include "../../simulator/Memoria.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "kline/Avvisi.h"
#include "kline/StatoLink.h"
#include "support/TempFolder.h"

#include <QFile>

#include <deque>
#include <functional>
#include "support/Hex.h"
#include "ecu/Prove.h"

namespace {

using ecu::CodiceLettura::OrbMappe;
using ecu::CodiceLettura::OrbParametri;

// The pauses taken so far on the fake clock the surroundings install.
int PauseFatte()
{
    return dynamic_cast<platform::FakeClock &>(platform::clock()).pauseCount();
}

// The link seen from the reads: the requests written, the pending one, the list states.
class CanaleFinto final : public ecu::CanaleBlocchi
{
public:
    explicit CanaleFinto(ecutest::RichiesteFinte &r) : richieste_(r) {}

    std::deque<QByteArray> daRispondere;
    QList<QByteArray> inviate;
    std::vector<int> pausePrimaDellInvio;   // the pauses taken before each request
    int codiceCoda0 = -1;
    int timeOutCoda0 = 2000;
    int fermateCoda = 0;
    int fermateSequenza = 0;

    void Invio(const QByteArray &payload) override
    {
        pausePrimaDellInvio.push_back(PauseFatte());
        inviate.append(payload);
        daRispondere.push_back(payload);
        richieste_.timeOutAttivo = true;
    }
    void AvvioDifferito(const QByteArray &payload, int codice, int timeOutMs, int) override
    {
        codiceCoda0 = codice;
        timeOutCoda0 = timeOutMs;
        richieste_.codice = codice;   // the send timer sends it at its next tick
        Invio(payload);
    }
    void FermoLista(ecu::Lista lista) override
    {
        ++(lista == ecu::Lista::CodaMessaggi ? fermateCoda : fermateSequenza);
        if (lista == ecu::Lista::CodaMessaggi)
            codiceCoda0 = -1;
    }
    int CodiceCoda0() const override { return codiceCoda0; }
    int TimeOutCoda0() const override { return timeOutCoda0; }
    void ImpostoIntervalloTimeOut(int ms) override { richieste_.intervalloTimeOut = ms; }

private:
    ecutest::RichiesteFinte &richieste_;
};

class VideataLetturaFinta final : public ecu::VideataLettura
{
public:
    int valore = -1, massimo = -1;
    std::vector<std::pair<int, int>> barre;   // (value, max) at the end of each area
    QStringList messaggi;
    std::vector<int> fini;
    bool barraNascosta = false;
    std::vector<int> pausePrimaDelPasso;   // the pauses taken before each step of the bar
    void Avanzamento(int v, int m) override
    {
        valore = v;
        massimo = m;
        pausePrimaDelPasso.push_back(PauseFatte());
    }
    void Messaggio(const QString &t) override { messaggi << t; }
    void NascondoBarra() override { barraNascosta = true; }
    void FineParametri() override
    {
        barre.emplace_back(valore, massimo);
        VideataLettura::FineParametri();
    }
    void FineMappe(int codice) override
    {
        barre.emplace_back(valore, massimo);
        fini.push_back(codice);
        VideataLettura::FineMappe(codice);
    }
};

class LetturaBlocchi : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        shell::stato().PercorsoApp = cartella.path();
        shell::edizione().EstMappe = QStringLiteral(".A93");
        shell::edizione().EstParametri = QStringLiteral(".M93");
        shell::edizione().EstImmagine = QStringLiteral(".F93");
        shell::stato().GruppoAttivo = shell::Gruppo::MessaPunto;
        shell::stato().OpzioneScelta = 0;
        ecu::statoLettura().reset();
        ecu::RegistroBracciBlocchi();
        ecu::prove::ImpostoCanaleBlocchi(&canale);
        ecu::ImpostoVideataLettura(ecu::Operazione::LeggoOrb, &schermo);
        ecu::ImpostoAperturaScelta([this](int g, int o) { aperte.emplace_back(g, o); });
        ecu::ImpostoChiusuraLeggoOrb([this] { ++chiusure; });
    }
    void TearDown() override
    {
        ecu::ImpostoChiusuraLeggoOrb(nullptr);
        ecu::ImpostoAperturaScelta(nullptr);
        ecu::ImpostoConversioneImmagine(nullptr);
        for (auto op : {ecu::Operazione::LeggoOrb, ecu::Operazione::InizioTunnel, ecu::Operazione::UpLoad,
                        ecu::Operazione::ProgUPG})
            ecu::ImpostoVideataLettura(op, nullptr);
        ecu::prove::ImpostoCanaleBlocchi(nullptr);
        AmbienteEcu::TearDown();
    }

    // Answers every request until none is left; guasto may change (or drop) the answer to the
    // n-th request. Returns the number of requests answered.
    using Guasto = std::function<std::optional<QByteArray>(int n, const QByteArray &richiesta, QByteArray risposta)>;
    int Rispondo(const Guasto &guasto = {})
    {
        int n = 0;
        while (!canale.daRispondere.empty()) {
            const QByteArray richiesta = canale.daRispondere.front();
            canale.daRispondere.pop_front();
            std::optional<QByteArray> risposta = memoria.Servo(richiesta);
            if (guasto)
                risposta = guasto(n, richiesta, risposta.value_or(QByteArray()));
            ++n;
            if (!risposta)
                break;   // silence: the link's time-out takes over
            if (risposta->at(0) == char(0x61))
                ecu::InterpretoLetturaParametri(*risposta);
        }
        return n;
    }

    QByteArray Record(const QString &nome, int n) const
    {
        return cartella.read(nome).mid(8 * (n - 1), 6);
    }
    int Records(const QString &nome) const { return int(cartella.read(nome).size() / 8); }
    int Inviate(std::uint8_t lid) const
    {
        int n = 0;
        for (const QByteArray &r : canale.inviate)
            n += std::uint8_t(r[1]) == lid;
        return n;
    }

    // An ECU programmed with a set of the edition's maps folder: its type flag (record 23)
    // non-zero, which the working copy writes as 0 and the update's backup keeps.
    static ecusim::MemoriaEcu MemoriaConTipo()
    {
        ecusim::MemoriaEcu m;
        m.ScrivoParola(ecusim::MemoriaEcu::IndirizzoMappa(ecusim::MemoriaEcu::RecordTipo), 0x0005);
        return m;
    }

    testsupport::TempFolder cartella;
    ecusim::MemoriaEcu memoria = MemoriaConTipo();
    CanaleFinto canale{richieste};
    VideataLetturaFinta schermo;
    std::vector<std::pair<int, int>> aperte;
    int chiusure = 0;
};


// The simulated ECU as it starts: a read and the write-back of the working map file change no
// map word, the type flag and the checksum included (its record 1 is the checksum its maps give).
TEST_F(LetturaBlocchi, ARead_ThenTheWriteBackOfTheWorkingMapFile_ChangesNoMapWord)
{
    memoria = ecusim::MemoriaEcu();
    ASSERT_EQ(memoria.Parola(ecusim::MemoriaEcu::InizioMappe), memoria.ChecksumMappe());
    const ecusim::MemoriaEcu prima = memoria;
    shell::stato().OpzioneScelta = 4;
    shell::stato().ModoLettura = 1;
    EXPECT_EQ(ecu::CaricoLetturaOrb(1), "SEGNALAZIONE.0");
    Rispondo();
    ASSERT_EQ(Records("MAPPA.TMP"), ecu::FileMappe::NumeroRighe);

    ASSERT_TRUE(ecu::images::PreparoInvioMappa(cartella.file("MAPPA.TMP"), 158, true, true, 0, false));
    const kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
    for (int i = 0; coda.CodiceLista[std::size_t(i)] != -1; ++i)
        ASSERT_EQ(memoria.Servo(coda.MessaggioLista[std::size_t(i)]).value_or(QByteArray()).left(1), QByteArray("\x7B")) << i;
    for (int n = 1; n <= 80; ++n)
        EXPECT_EQ(memoria.Parola(ecusim::MemoriaEcu::IndirizzoMappa(n)), prima.Parola(ecusim::MemoriaEcu::IndirizzoMappa(n)))
            << "map record " << n;
    EXPECT_EQ(memoria.mappe, prima.mappe);
    EXPECT_EQ(memoria.ChecksumMappe(), memoria.Parola(ecusim::MemoriaEcu::InizioMappe));
}

TEST_F(LetturaBlocchi, TheReadingScreenReadsTheWholeImageAndOpensTheChosenScreen)
{
    // The map-row form's sign cases: an erased petrol word and the highest state word.
    memoria.mappe[0][0][0] = 0xFFFF;
    memoria.mappe[2][15][15] = 0x7FFF;
    shell::stato().OpzioneScelta = 4;
    shell::stato().ModoLettura = 1;
    EXPECT_EQ(ecu::CaricoLetturaOrb(1), "SEGNALAZIONE.0");
    Rispondo();

    EXPECT_EQ(Inviate(0xF0), 63);
    EXPECT_EQ(Inviate(0xB7), 10);
    EXPECT_EQ(Inviate(0xBC), 48);
    ASSERT_EQ(canale.inviate.size(), 121);
    EXPECT_EQ(canale.inviate[0], Hex("21f000000e32"));
    EXPECT_EQ(canale.inviate[1], Hex("21f064000e32"));
    EXPECT_EQ(canale.inviate[62], Hex("21f038180e17"));
    EXPECT_EQ(canale.inviate[63], Hex("21b7600910"));
    EXPECT_EQ(canale.inviate[72], Hex("21b7f00910"));
    EXPECT_EQ(canale.inviate[73], Hex("21bc10"));
    EXPECT_EQ(canale.inviate[88], Hex("21bc1f"));
    EXPECT_EQ(canale.inviate[89], Hex("21bc20"));
    EXPECT_EQ(canale.inviate[120], Hex("21bc3f"));

    // The parameter file: every word at its record, 481..489 unsigned, record 2 zeroed.
    ASSERT_EQ(Records("ORBMAPPA.TMP"), 3123);
    EXPECT_EQ(Record("ORBMAPPA.TMP", 2), "000000");
    EXPECT_EQ(Record("ORBMAPPA.TMP", 480), "-00001");
    EXPECT_EQ(Record("ORBMAPPA.TMP", 485), "065535");
    EXPECT_EQ(Record("ORBMAPPA.TMP", 490), "-00001");
    EXPECT_EQ(Record("ORBMAPPA.TMP", 491), "-32768");
    for (int n : {1, 3, 9, 481, 489, 1500, 3123}) {
        const std::uint16_t parola = memoria.Parola(ecusim::MemoriaEcu::IndirizzoRecord(n));
        EXPECT_EQ(Record("ORBMAPPA.TMP", n), ecu::FormaStandard(ecu::ParolaInValore(parola, !ecu::FileParametri::SenzaSegno(n))))
            << "record " << n;
    }

    // The map file: checksum on line 1, line 23 zero, the rows in the map-row form.
    ASSERT_EQ(Records("MAPPA.TMP"), 848);
    EXPECT_EQ(Record("MAPPA.TMP", 23), "000000");
    EXPECT_EQ(Record("MAPPA.TMP", 2), "000015");
    EXPECT_EQ(Record("MAPPA.TMP", 81), "0000-1");
    EXPECT_EQ(Record("MAPPA.TMP", 848), "032767");
    EXPECT_EQ(Record("MAPPA.TMP", 82), ecu::FormaRigaMappa(memoria.mappe[0][0][1]));
    EXPECT_EQ(Record("MAPPA.TMP", 1), ecu::FormaStandard(ecu::stato().ChecksumImmagine));
    const QByteArray primaRiga = Record("MAPPA.TMP", 1);
    ecu::AggiornoChecksumMappa(cartella.file("MAPPA.TMP"));
    EXPECT_EQ(Record("MAPPA.TMP", 1), primaRiga);

    // The bar ends at 62 of 63, then at 57 of 57; the chosen screen opens.
    ASSERT_EQ(schermo.barre.size(), 2u);
    EXPECT_EQ(schermo.barre[0], std::make_pair(62, 63));
    EXPECT_EQ(schermo.barre[1], std::make_pair(57, 57));
    EXPECT_TRUE(shell::stato().DatiLetti);
    EXPECT_TRUE(shell::stato().MappeLette);
    EXPECT_EQ(richieste.codice, -1);
    EXPECT_TRUE(richieste.possoInviare);
    ASSERT_EQ(aperte.size(), 1u);
    EXPECT_EQ(aperte[0], std::make_pair(int(shell::Gruppo::MessaPunto), 4));
}

// Each answer's step of the bar is shown before the pause that follows the answer, so that
// the pause, counted from the answer, takes the display in: in all three areas the bar moves
// with as many pauses behind it as the request it answers had.
TEST_F(LetturaBlocchi, EachAnswersProgressIsShownWithinItsPause)
{
    shell::stato().ModoLettura = 1;
    ecu::CaricoLetturaOrb(1);
    Rispondo();
    ASSERT_EQ(canale.inviate.size(), 121);
    // The steps of the answers: 62 parameter blocks, 10 map blocks, 47 rows; the steps that
    // set a bar's start (0 of 63, 0 of 57) are shown before any answer of their area.
    std::vector<int> passi;
    for (std::size_t i = 0; i < schermo.pausePrimaDelPasso.size(); ++i)
        if (i != 0 && i != 63)
            passi.push_back(schermo.pausePrimaDelPasso[i]);
    ASSERT_EQ(passi.size(), 62u + 10u + 47u);
    const auto risposta = [&](std::size_t passo) { return passo < 62 ? passo : passo + 1; };   // no step for block 63
    for (std::size_t k = 0; k < passi.size(); ++k)
        EXPECT_EQ(passi[k], canale.pausePrimaDellInvio[risposta(k)])
            << "answer to request " << risposta(k) + 1 << " (" << canale.inviate[qsizetype(risposta(k))].toHex().toStdString() << ")";
}

TEST_F(LetturaBlocchi, AnAnswerUnderAnotherCodeIsIgnored)
{
    ecu::CaricoLetturaOrb(1);
    richieste.codice = 420;
    Rispondo();
    EXPECT_EQ(canale.inviate.size(), 1);
    EXPECT_FALSE(cartella.exists("ORBMAPPA.TMP"));
    EXPECT_EQ(richieste.riarmi, 0);
}

// A wrong answer at one point of the read: never appended; the failure path (code kept,
// time-out re-armed at 200 ms) hands over to the link, and a new read comes out right.
struct CasoGuasto
{
    const char *nome;
    int richiesta;                                  // index of the request whose answer is wrong
    std::function<QByteArray(QByteArray)> altero;
    int codice;
    const char *file;
    int recordPrima;                                // records of the file before the answer
};

class RisposteErrate : public LetturaBlocchi, public ::testing::WithParamInterface<CasoGuasto> {};

TEST_P(RisposteErrate, AreNeverAppendedAndTheNextReadIsWhole)
{
    const CasoGuasto &caso = GetParam();
    ecu::CaricoLetturaOrb(1);
    Rispondo([&](int n, const QByteArray &, QByteArray risposta) -> std::optional<QByteArray> {
        if (n == caso.richiesta)
            return caso.altero(risposta);
        return risposta;
    });
    EXPECT_EQ(richieste.codice, caso.codice);
    EXPECT_EQ(richieste.intervalloTimeOut, ecu::TimeOutFallimento);
    EXPECT_EQ(Records(caso.file), caso.recordPrima);
    EXPECT_EQ(canale.inviate.size(), caso.richiesta + 1);   // nothing asked after it
    EXPECT_FALSE(shell::stato().MappeLette);

    // The next option reads both areas again from the start.
    canale.inviate.clear();
    shell::stato().ModoLettura = 1;
    ecu::CaricoLetturaOrb(1);
    Rispondo();
    EXPECT_EQ(canale.inviate.size(), 121);
    EXPECT_EQ(Records("ORBMAPPA.TMP"), 3123);
    EXPECT_EQ(Records("MAPPA.TMP"), 848);
    EXPECT_EQ(Record("ORBMAPPA.TMP", 3123),
              ecu::FormaStandard(ecu::ParolaInValore(memoria.Parola(ecu::FileParametri::UltimoIndirizzo - 1), true)));
    EXPECT_TRUE(shell::stato().MappeLette);
}

INSTANTIATE_TEST_SUITE_P(
    Guasti, RisposteErrate,
    ::testing::Values(
        CasoGuasto{"ShortParameterBlock", 5, [](QByteArray r) { return r.left(r.size() - 2); }, OrbParametri, "ORBMAPPA.TMP", 250},
        CasoGuasto{"LongParameterBlock", 5, [](QByteArray r) { return r + Hex("0102"); }, OrbParametri, "ORBMAPPA.TMP", 250},
        CasoGuasto{"OddParameterBlock", 62, [](QByteArray r) { return r.left(r.size() - 1); }, OrbParametri, "ORBMAPPA.TMP", 3100},
        CasoGuasto{"ShortMapBlock", 65, [](QByteArray r) { return r.left(10); }, OrbMappe, "MAPPA.TMP", 16},
        CasoGuasto{"LongMapBlock", 63, [](QByteArray r) { return r + Hex("00"); }, OrbMappe, "MAPPA.TMP", 0},
        CasoGuasto{"WrongRow", 80, [](QByteArray r) { r[2] = char(r[2] + 1); return r; }, OrbMappe, "MAPPA.TMP", 80 + 7 * 16},
        CasoGuasto{"ShortRow", 73, [](QByteArray r) { return r.left(r.size() - 2); }, OrbMappe, "MAPPA.TMP", 80},
        CasoGuasto{"LongRow", 120, [](QByteArray r) { return r + Hex("0000"); }, OrbMappe, "MAPPA.TMP", 848 - 16}),
    [](const ::testing::TestParamInfo<CasoGuasto> &i) { return std::string(i.param.nome); });

TEST_F(LetturaBlocchi, ALinkFailureClosesTheReadingScreenKeepsTheFlagsAndSaysWhy)
{
    cartella.copyDelivered(QStringLiteral("INGLESE.L93"));
    shell::stato().Lingua = QStringLiteral("INGLESE");
    QStringList avvisi;
    const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                              [&](const QString &t) { avvisi << t; });
    ecu::CaricoLetturaOrb(1);
    Rispondo([](int n, const QByteArray &, QByteArray r) -> std::optional<QByteArray> {
        if (n == 63 + 4)
            return std::nullopt;
        return r;
    });
    ecu::InterrompoLetturaOrb(QStringLiteral("no answer from the ECU"));
    QObject::disconnect(connessione);
    EXPECT_EQ(chiusure, 1);
    EXPECT_GE(canale.fermateCoda, 1);
    EXPECT_TRUE(shell::stato().DatiLetti);
    EXPECT_FALSE(shell::stato().MappeLette);
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].contains(QStringLiteral("interrupted. Reason: no answer from the ECU."))) << avvisi[0].toStdString();

    // Without a reading screen open nothing is closed and nothing told.
    ecu::ImpostoChiusuraLeggoOrb(nullptr);
    ecu::InterrompoLetturaOrb(QStringLiteral("x"));
    EXPECT_EQ(chiusure, 1);
}

TEST_F(LetturaBlocchi, ReadingAgainClearsTheReadFlagsUntilTheImageIsWhole)
{
    shell::stato().DatiLetti = true;
    shell::stato().MappeLette = true;
    ecu::CaricoLetturaOrb(1);
    EXPECT_FALSE(shell::stato().DatiLetti);
    EXPECT_FALSE(shell::stato().MappeLette);
    Rispondo();
    EXPECT_TRUE(shell::stato().DatiLetti);
    EXPECT_TRUE(shell::stato().MappeLette);
}

// The operations of the other screens: the same reads under their codes, ending with their
// screen's end after the checksum.
struct CasoOperazione
{
    int codiceParametri;
    int codiceMappe;
    ecu::Operazione operazione;
};

class AltreOperazioni : public LetturaBlocchi, public ::testing::WithParamInterface<CasoOperazione> {};

TEST_P(AltreOperazioni, ReadBothAreasAndEndOnTheirScreen)
{
    const CasoOperazione &caso = GetParam();
    VideataLetturaFinta altra;
    ecu::ImpostoVideataLettura(caso.operazione, &altra);
    ecu::AvvioLetturaParametri(caso.codiceParametri);
    EXPECT_EQ(canale.inviate[0], Hex("21f000000e32"));
    Rispondo();
    EXPECT_EQ(canale.inviate.size(), 121);
    EXPECT_EQ(canale.inviate[63], Hex("21b7600910"));
    EXPECT_EQ(Record("ORBMAPPA.TMP", 2), "000000");
    EXPECT_EQ(Record("MAPPA.TMP", 23), "000000");
    EXPECT_EQ(Records("MAPPA.TMP"), 848);
    ASSERT_EQ(altra.fini.size(), 1u);
    EXPECT_EQ(altra.fini[0], caso.codiceMappe);
    EXPECT_EQ(altra.barre.back(), std::make_pair(57, 57));
    EXPECT_EQ(richieste.codice, -1);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_TRUE(aperte.empty());
}

INSTANTIATE_TEST_SUITE_P(Operazioni, AltreOperazioni,
                         ::testing::Values(CasoOperazione{847, 848, ecu::Operazione::InizioTunnel},
                                           CasoOperazione{900, 901, ecu::Operazione::UpLoad}));

class BackupAggiornamento : public LetturaBlocchi
{
protected:
    void SetUp() override
    {
        LetturaBlocchi::SetUp();
        ecu::ImpostoVideataLettura(ecu::Operazione::ProgUPG, &progUPG);
        ecu::ImpostoConversioneImmagine([this](const QString &parametri, const QString &base) {
            conversioni << parametri << base;
            return 0;
        });
        ecu::statoLettura().MatricolaAggiornata = QStringLiteral("AB-12_345  ");
        ecu::statoLettura().NumeroIdent48 = QStringLiteral("12345");
    }
    VideataLetturaFinta progUPG;
    QStringList conversioni;
};

TEST_F(BackupAggiornamento, KeepsTheImageAsReadAndGoesOnWithTheSecurityAccess)
{
    ecu::AvvioBackupAggiornamento();
    Rispondo();
    ASSERT_EQ(canale.inviate.size(), 122);
    EXPECT_EQ(canale.inviate.last(), Hex("2701"));
    EXPECT_EQ(richieste.codice, ecu::CodiceLettura::AccessoAggiornamento);
    ASSERT_EQ(conversioni.size(), 2);
    EXPECT_EQ(conversioni[0], cartella.file("TEMP/ORBMAPPA.TMP"));
    const QByteArray parametri = cartella.read("TEMP/ORBMAPPA.TMP");
    EXPECT_EQ(parametri.mid(8, 6), "004660");        // record 2 kept as read
    EXPECT_EQ(parametri.mid(8 * 484, 6), "-00001");  // every record signed
    EXPECT_FALSE(cartella.exists("TEMP/MAPPA.TMP"));
    const QByteArray mappe = cartella.read("TEMP/AB-12_345/AB-12_345.A93");
    ASSERT_EQ(mappe.size(), 848 * 8);
    EXPECT_EQ(mappe.mid(8 * 22, 6), "000005");       // line 23 kept
    EXPECT_EQ(std::make_pair(progUPG.valore, progUPG.massimo), std::make_pair(100, 100));
    EXPECT_TRUE(progUPG.barraNascosta);
}

TEST_F(BackupAggiornamento, WithoutTheMapIdentifierSkipsTheMapArea)
{
    ecu::statoLettura().NumeroIdent48 = QStringLiteral("     ");
    ecu::AvvioBackupAggiornamento();
    Rispondo();
    EXPECT_EQ(canale.inviate.size(), 64);
    EXPECT_EQ(canale.inviate.last(), Hex("2701"));
    EXPECT_EQ(richieste.codice, ecu::CodiceLettura::AccessoAggiornamento);
}

TEST_F(BackupAggiornamento, ASerialThatIsNotAPlainNameStopsTheUpdate)
{
    for (const char *serie : {"..\\..\\X", "A/B", "", "A:B", "AB 12"}) {
        SCOPED_TRACE(serie);
        canale.inviate.clear();
        conversioni.clear();
        ecu::statoLettura().MatricolaAggiornata = QString::fromLatin1(serie);
        ecu::AvvioBackupAggiornamento();
        Rispondo();
        EXPECT_EQ(canale.inviate.size(), 63);
        EXPECT_TRUE(conversioni.isEmpty());
        EXPECT_EQ(richieste.codice, -1);
        EXPECT_TRUE(richieste.possoInviare);
        EXPECT_FALSE(cartella.exists("TEMP/ORBMAPPA.TMP"));
    }
    EXPECT_FALSE(cartella.exists("X"));
}

TEST(MatricolaBackup, OnlyPlainNamesMakeAPath)
{
    EXPECT_TRUE(ecu::MatricolaValida("AB12_3-4 "));
    for (const char *m : {"", "..", "a/b", "a\\b", "a.b", "a b", "a:b", "\x01"})
        EXPECT_FALSE(ecu::MatricolaValida(QString::fromLatin1(m))) << m;
    EXPECT_TRUE(ecu::BaseBackup("..").isEmpty());
}

} // namespace

// A backup kept from an earlier update stays until the new read is converted whole: a
// conversion that fails puts it back as it was, one that succeeds takes its place; nothing
// moved aside is left behind.
TEST_F(BackupAggiornamento, AKeptBackupStaysUntilTheNewReadIsConvertedWhole)
{
    struct Caso
    {
        const char *nome;
        int esito;              // the conversion's answer: 0 whole
        QByteArray immagine;    // the image file afterwards
    };
    const Caso casi[] = {
        {"the conversion fails", 1, "KEPT"},
        {"the conversion succeeds", 0, "NEW"},
    };
    const QString base = QStringLiteral("TEMP/AB-12_345/AB-12_345");
    const QString immagine = base + shell::edizione().EstImmagine;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        canale.inviate.clear();
        cartella.write(immagine, "KEPT");
        const int esito = c.esito;
        ecu::ImpostoConversioneImmagine([this, esito](const QString &, const QString &b) {
            // What a conversion writes before it gives up, or all of it.
            QFile f(b + shell::edizione().EstImmagine);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(esito == 0 ? "NEW" : "HALF");
            return esito;
        });
        ecu::AvvioBackupAggiornamento();
        Rispondo();
        EXPECT_EQ(cartella.read(immagine), c.immagine);
        EXPECT_FALSE(cartella.exists(immagine + QStringLiteral(".OLD")));
        EXPECT_EQ(richieste.codice, c.esito == 0 ? ecu::CodiceLettura::AccessoAggiornamento : -1);
    }
}

// A map backup kept in the folder is read over after the parameters only when the installer
// chose to read the ECU again; otherwise it is kept and the update goes on with its access.
TEST_F(BackupAggiornamento, AKeptMapBackupIsReadOverOnlyWhenTheEcuIsReadAgain)
{
    struct Caso
    {
        const char *nome;
        bool rileggo;
        int inviate;
    };
    const Caso casi[] = {
        {"the kept backup taken", false, 64},
        {"the ECU read again", true, 122},
    };
    const QString mappe = QStringLiteral("TEMP/AB-12_345/AB-12_345.A93");
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        canale.inviate.clear();
        cartella.write(mappe, "KEPT");
        ecu::statoLettura().RileggoBackupMappe = c.rileggo;
        ecu::AvvioBackupAggiornamento();
        Rispondo();
        EXPECT_EQ(canale.inviate.size(), c.inviate);
        EXPECT_EQ(canale.inviate.last(), Hex("2701"));
        EXPECT_EQ(cartella.read(mappe).size(), c.rileggo ? 848 * 8 : 4);
        EXPECT_FALSE(ecu::statoLettura().RileggoBackupMappe) << "used once";
    }
}
