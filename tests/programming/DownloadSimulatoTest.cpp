// Downloads end to end against the simulated ECU on the fake line, from the answer to the
// first RequestDownload: what the flash holds afterwards, a lost answer in the middle, a
// refused download; and the simulated flash itself.
#include "AmbienteDownload.h"

#include "EcuSimulata.h"
#include "Flash.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/images/ConversioniDownload.h"
#include "ecu/images/RecordS19.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "programming/Trasferimento.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

using namespace programming;
using supporto::S2;

namespace {

// A parameter image of so many bytes from 0xE0000, in records of 42 words, with its header
// and end records; and the bytes it holds.
QStringList Immagine(int byte, QByteArray *dati = nullptr)
{
    QByteArray d;
    // The step of 7 is odd, so any 256 consecutive bytes all differ, and data programmed at a
    // slightly wrong offset fails the comparison.
    for (int i = 0; i < byte; ++i)
        d.append(char((i * 7 + 3) & 0xFF));
    // The bytes are optional because some callers need just the lines, or their number.
    if (dati)
        *dati = d;
    QStringList righe{supporto::Record('0', 0, QByteArray("IMAGE"))};
    // The last record takes what is left: 300 bytes give records of 84, 84, 84 and 48 bytes, six
    // lines with header and end.
    for (int i = 0; i < byte; i += 84)
        righe << S2(0xE0000 + std::uint32_t(i), d.mid(i, 84));
    // Count 04 and a zero address sum to 04, whose complement is the checksum FB.
    righe << QStringLiteral("S804000000FB");
    return righe;
}

// Brings the link up over a blank flash; a test then writes its files, calls Corsa and Avvio, and
// advances the bridge until the ECU has received what it waits for.
class DownloadSimulato : public testing::Test
{
protected:
    DownloadSimulato()
    {
        provadownload::CopioTestiInglesi(ambiente);
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
        ecu::CollegoAlLink();
        RegistroTrasferimento();
        // Counts the enabling signals and ignores the disabling ones; contesto is the connection's
        // context, so the connection ends with the fixture.
        QObject::connect(&kline::avvisi(), &kline::Avvisi::videataAbilitata, &contesto,
                         [this](bool abilitata) { abilitazioni += abilitata ? 1 : 0; });
        kline::AvvioCollegamento();
        ponte.avanzo(1000);
        // EXPECT, because gtest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(kline::stato().Collegato);
        // The simulated flash refuses data over programmed bytes, so the whole of it must be blank
        // before a download.
        ecu.flash().Cancello(ecusim::FlashEcu::Inizio, ecusim::FlashEcu::Fine);
    }
    // Both states are reached through free functions rather than held by the fixture, so they are
    // cleared here too and nothing of the run passes to the next test.
    ~DownloadSimulato() override
    {
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
    }

    QString Scrivo(const QString &nome, const QStringList &righe)
    {
        ambiente.cartella.write(nome, supporto::Testo(righe));
        return ambiente.cartella.file(nome);
    }
    // The run's files and range, as the screen prepares them before its erase.
    void Corsa(const QString &parametri, const QString &software, std::uint32_t fine)
    {
        ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
        provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Parametri, parametri);
        if (!software.isEmpty())
            provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Software, software);
        // An empty software path makes a parameter-only run, with one range opened instead of two.
        p.InvioSoftware = !software.isEmpty();
        ecu::StatoLettura &l = ecu::statoLettura();
        l.InizioArea = 0xE0000;
        l.FineArea = std::int32_t(fine);
        l.ContatoreAvanzamento = 0;
        // The total is the size of the files as text, not of the bytes they program, so both files
        // must be on disk before this call.
        l.TotaleDownload = std::int32_t(QFileInfo(parametri).size() + (software.isEmpty() ? 0 : QFileInfo(software).size()));
    }
    // The first RequestDownload of the run, as the erase result's step sends it.
    void Avvio(std::uint32_t fine)
    {
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(kline::stato().PossoInviare) << "no request in flight";
        kline::InvioRichiesta(RichiestaDownload(0xE0000, FormatoS19, fine), 110, TimeOutDownload);
    }
    // Advances in steps of 10 ms and tests the condition before each step and once more at the
    // end, so it must have no side effects. A condition already true costs no time; a limit of 25
    // ms would run three steps, 30 ms.
    bool AvanzoFinche(const std::function<bool()> &fine, int ms)
    {
        for (int t = 0; t < ms && !fine(); t += 10)
            ponte.avanzo(10);
        return fine();
    }
    int Richieste(char servizio) const
    {
        return int(std::count_if(ecu.richieste.begin(), ecu.richieste.end(), [servizio](const QByteArray &r) { return r.at(0) == servizio; }));
    }
    // True once the ECU has received the exit request as its latest one, whatever becomes of the
    // answer. The empty check must come first, since back() needs an element.
    bool UscitaInviata() const { return !ecu.richieste.isEmpty() && ecu.richieste.back() == QByteArray(1, char(0x37)); }

    // The bridge is built on the environment and the ECU, so it must be declared after both: it is
    // then built last and destroyed before them.
    provalink::Ambiente ambiente{QStringLiteral("93")};
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte{ambiente, ecu};
    QObject contesto;
    int abilitazioni = 0;
};

TEST_F(DownloadSimulato, TheFlashHoldsExactlyTheParameterAndSoftwareFiles)
{
    QByteArray parametri;
    const QString immagine = Scrivo(QStringLiteral("IMG.F93"), Immagine(300, &parametri));
    // A software image over the whole flash leaves the parameter area blank.
    QStringList software{supporto::Intestazione(QStringLiteral("V93AA012002"))};
    // Three blank lines cover 378 bytes, more than the 300 of the parameters; the rest brings the
    // stream to 892 bytes, seven lines of 126 and one of 10.
    QByteArray flusso;
    for (int i = 0; i < 3; ++i)
        flusso += QByteArray(126, char(0xFF));
    for (int i = 0; i < 4; ++i)
        flusso += supporto::Sequenza(126, std::uint8_t(0x11 * i));
    flusso += supporto::Sequenza(10, 0xA0);
    for (int i = 0; i < flusso.size(); i += 126)
        software << QString::fromLatin1(flusso.mid(i, 126).toHex().toUpper());
    Corsa(immagine, Scrivo(QStringLiteral("SW.S19"), software), 0xFBFF0);

    Avvio(0xFBFF0);
    ASSERT_TRUE(AvanzoFinche([this] { return UscitaInviata(); }, 20000));

    EXPECT_EQ(kline::stato().CodiceRichiesta, 151);
    // Both ranges have the same start and end; the format byte between them differs, 00 for the
    // S-records and 05 for the raw software lines.
    EXPECT_EQ(ecu.flash().Aperture, (QList<QByteArray>{QByteArray::fromHex("340E0000000FBFF0"), QByteArray::fromHex("340E0000050FBFF0")}));
    // Six parameter lines, header and end record included, and eight software lines: 14 transfers.
    EXPECT_EQ(Richieste(0x36), Immagine(300).size() + software.size() - 1) << "every data line once, no name line";
    // The software stream starts at the same address as the parameters, so the expected flash is
    // that stream with its first 300 bytes replaced by them.
    QByteArray atteso = flusso;
    atteso.replace(0, parametri.size(), parametri);
    EXPECT_EQ(ecu.flash().Leggo(0xE0000, int(atteso.size())).toHex(), atteso.toHex());
    EXPECT_TRUE(ecu.flash().Cancellato(0xE0000 + std::uint32_t(atteso.size())));
    // Byte 300 lies past the parameters but still within the 378 blank software bytes.
    EXPECT_TRUE(ecu.flash().Cancellato(0xE0000 + std::uint32_t(parametri.size()))) << "blank software bytes program nothing";
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
    EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, ecu::statoLettura().TotaleDownload);
}

TEST_F(DownloadSimulato, AParameterRunProgramsTheImageAsAnIndependentReaderSeesIt)
{
    // The whole parameter area: 3123 words.
    QByteArray parametri;
    // 6246 bytes make 74 full records and one of 30 bytes, ending at 0xE1865, inside the range
    // opened.
    const QString immagine = Scrivo(QStringLiteral("IMG.F93"), Immagine(2 * 3123, &parametri));
    Corsa(immagine, QString(), 0xE3FF0);
    Avvio(0xE3FF0);
    ASSERT_TRUE(AvanzoFinche([this] { return UscitaInviata(); }, 60000));
    EXPECT_EQ(kline::stato().CodiceRichiesta, 121);

    const QByteArray flash = ecu.flash().Leggo(0xE0000, int(parametri.size()));
    EXPECT_EQ(flash, parametri);
    // The comparison above has already run, so without the tool the test skips just the second
    // reading.
    const QString srecCat = QStandardPaths::findExecutable(QStringLiteral("srec_cat"));
    if (srecCat.isEmpty())
        GTEST_SKIP() << "srec_cat (srecord) is not installed: the flash was compared with the image's own data";
    QProcess p;
    // The offset moves the image to address 0; otherwise the binary output would begin with
    // 0xE0000 bytes of filler.
    p.start(srecCat, {immagine, QStringLiteral("-offset"), QStringLiteral("-0xE0000"), QStringLiteral("-o"), QStringLiteral("-"),
                      QStringLiteral("-binary")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput(), flash);
}

TEST_F(DownloadSimulato, ALostAnswerEndsOnTheTimeOutPathWithNothingMoreSent)
{
    const QString immagine = Scrivo(QStringLiteral("IMG.F93"), Immagine(600));
    Corsa(immagine, QString(), 0xE3FF0);
    ecusim::RegolaGuasto silenzio;
    silenzio.servizio = 0x36;
    silenzio.tipo = ecusim::TipoGuasto::Silenzio;
    // Three transfers are answered and the fourth is not; 600 bytes make ten lines, so the silence
    // falls mid-file.
    silenzio.salta = 3;
    ecu.aggiungoRegola(silenzio);

    Avvio(0xE3FF0);
    ASSERT_TRUE(AvanzoFinche([this] { return Richieste(0x36) == 4; }, 5000));
    // Waits past the time-out with 2 seconds to spare, so that a repeated or further transfer
    // would show in the counts below.
    ponte.avanzo(TimeOutDownload + 2000);

    EXPECT_EQ(Richieste(0x36), 4) << "nothing sent after the lost answer";
    EXPECT_EQ(Richieste(0x37), 0);
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
    EXPECT_EQ(ambiente.registro.persi, 1);
    EXPECT_GE(abilitazioni, 1) << "the screen in front enabled";
    EXPECT_NE(kline::stato().CodiceRichiesta, 120);
}

TEST_F(DownloadSimulato, ADownloadTheEcuDoesNotAcceptSendsNoData)
{
    Corsa(Scrivo(QStringLiteral("IMG.F93"), Immagine(100)), QString(), 0xE3FF0);
    ecusim::RegolaGuasto rifiuto;
    rifiuto.servizio = 0x34;
    // The ECU still answers, unlike in the silence test, but with one byte of the answer changed
    // to 0x80; the flash's normal acceptance is 74 FF.
    rifiuto.tipo = ecusim::TipoGuasto::ByteCambiato;
    rifiuto.parametro = 1;
    rifiuto.valore = 0x80;
    ecu.aggiungoRegola(rifiuto);

    Avvio(0xE3FF0);
    // Well short of the time-out: the altered answer must neither start the data nor stop the
    // timer. The request counts as lost only after the second advance.
    ponte.avanzo(1000);
    EXPECT_EQ(Richieste(0x36), 0);
    EXPECT_EQ(kline::stato().CodiceRichiesta, 110);
    EXPECT_TRUE(kline::stato().TimeOutReq.enabled()) << "the running time-out decides";
    ponte.avanzo(TimeOutDownload);
    EXPECT_EQ(ambiente.registro.persi, 1);
}

// The simulated flash on its own.
TEST(FlashSimulata, ProgramsWhatARealFlashWouldAndRefusesTheRest)
{
    // The flash works on this memory, so what it programs can be read back through either object.
    ecusim::MemoriaEcu memoria;
    ecusim::FlashEcu flash(memoria);
    // A transfer request is the service byte 0x36 followed by the record converted to bytes.
    const auto dati = [](const QString &record) { return QByteArray(1, char(0x36)) + ecu::images::ConvertoRigaS19InByte(record); };
    const QString r0 = S2(0xE0000, QByteArray::fromHex("0102030405060708"));
    struct Passo { const char *nome; QByteArray richiesta; QByteArray risposta; };
    // The steps run in order on one flash, each depending on the state left by those before. The
    // memory starts unerased, hence the refusal of the last record; the range opened just before
    // it stays open for the second table.
    const Passo passi[] = {
        {"data with no range", dati(r0), QByteArray::fromHex("7F3624")},
        {"short download request", QByteArray::fromHex("340E0000000E3F"), QByteArray::fromHex("7F3413")},
        {"unknown format", QByteArray::fromHex("340E0000030E3FF0"), QByteArray::fromHex("7F3412")},
        {"range past the flash", QByteArray::fromHex("340E0000000FBFF1"), QByteArray::fromHex("7F3431")},
        {"parameter range", QByteArray::fromHex("340E0000000E3FF0"), QByteArray::fromHex("74FF")},
        {"record on programmed bytes", dati(r0), QByteArray::fromHex("7F3672")},
    };
    for (const Passo &p : passi)
        EXPECT_EQ(flash.Servo(p.richiesta)->toHex(' '), p.risposta.toHex(' ')) << p.nome;

    // Erasing leaves the open range in place: the next record is accepted without a new download
    // request.
    flash.Cancello(0xE0000, 0xE3FF0);
    // The range end is inclusive: three bytes from 0xE3FEF would reach 0xE3FF1, one past 0xE3FF0,
    // and the whole record is refused. Count 03 is too small because an S2 record needs at least
    // 4, three address bytes and the checksum.
    const Passo dopo[] = {
        {"record", dati(r0), QByteArray::fromHex("76")},
        {"the same bytes again", dati(r0), QByteArray::fromHex("7F3672")},
        {"blank bytes over programmed ones", dati(S2(0xE0000, QByteArray(8, char(0xFF)))), QByteArray::fromHex("76")},
        {"record past the range", dati(S2(0xE3FEF, QByteArray::fromHex("AABBCC"))), QByteArray::fromHex("7F3631")},
        {"bad checksum", dati(supporto::ChecksumErrato(S2(0xE0100, QByteArray::fromHex("AA")))), QByteArray::fromHex("7F3672")},
        {"count too small", QByteArray::fromHex("365332030E0100AA"), QByteArray::fromHex("7F3672")},
        {"header record", dati(supporto::Record('0', 0, QByteArray("HDR"))), QByteArray::fromHex("76")},
        {"end record", dati(QStringLiteral("S804000000FB")), QByteArray::fromHex("76")},
        {"a new range closes the open one", QByteArray::fromHex("340E4000050E4003"), QByteArray::fromHex("74FF")},
        {"raw bytes from the start", QByteArray::fromHex("36010203"), QByteArray::fromHex("76")},
        {"raw bytes past the end", QByteArray::fromHex("360405"), QByteArray::fromHex("7F3631")},
        {"transfer exit", QByteArray::fromHex("37"), QByteArray::fromHex("77")},
        {"transfer exit with none open", QByteArray::fromHex("37"), QByteArray::fromHex("7F3724")},
    };
    // The earlier erase stopped at 0xE3FF0, so the second range needs its own before the raw bytes
    // can be programmed.
    flash.Cancello(0xE4000, 0xE4003);
    for (const Passo &p : dopo)
        EXPECT_EQ(flash.Servo(p.richiesta)->toHex(' '), p.risposta.toHex(' ')) << p.nome;

    EXPECT_EQ(flash.Leggo(0xE0000, 8), QByteArray::fromHex("0102030405060708"));
    EXPECT_EQ(memoria.Leggo(0xE0000), 0x01) << "the flash and the parameter area are the same bytes";
    // The first raw transfer fills 0xE4000 to 0xE4002; the second would need 0xE4003 and 0xE4004,
    // past the end, so not even its first byte is written.
    EXPECT_EQ(flash.Leggo(0xE4000, 4), QByteArray::fromHex("010203FF"));
    EXPECT_TRUE(flash.Cancellato(0xE4003)) << "a refused request programs nothing";
    EXPECT_TRUE(flash.Cancellato(0xE3FEF));
    // Counts every 0x36 request of both tables, refused ones included: two in the first and ten in
    // the second.
    EXPECT_EQ(flash.Trasferiti.size(), 12);
}

} // namespace
