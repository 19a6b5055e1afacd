// Record 163 (AbilSensori) with bit 6 set in the ECU, end to end: the real link on a fake port
// and a fake clock, the online installation screen opened and left. The current copy drops
// bit 6 at the read while the saved copy keeps the byte as received, so the set shows as
// changed with nothing edited, and the write after the installer's Yes puts the byte into
// the ECU without bit 6, every other bit and every other byte of the set as they were.
#include "AmbienteSimulatore.h"

#include "screens/installation/Impianto.h"

#include <algorithm>
#include <ostream>

using namespace screens;
using namespace provaimpianto;
using ecusim::ImpiantoSimulato;

namespace {

// The byte of record 163 in the installation set (records 161, 162, 163 ...).
constexpr int PostoAbilSensori = 2;

struct CasoBit6
{
    const char *nome;
    std::uint8_t abilSensori;   // as the ECU holds it
};

void PrintTo(const CasoBit6 &c, std::ostream *os)
{
    *os << c.nome;
}

class AbilSensoriBit6 : public AmbienteSimulatorePonte, public ::testing::WithParamInterface<CasoBit6>
{
protected:
    qsizetype Richieste(const QByteArray &inizio) const
    {
        return std::count_if(ecu.richieste.cbegin(), ecu.richieste.cend(),
                             [&](const QByteArray &r) { return r.startsWith(inizio); });
    }
};

TEST_P(AbilSensoriBit6, StoredBit6ShowsAsAChange_TheWriteAfterYesClearsItAlone)
{
    const CasoBit6 &c = GetParam();
    QByteArray impianto = sim.Impianto();
    ASSERT_GT(impianto.size(), PostoAbilSensori);
    impianto[PostoAbilSensori] = char(c.abilSensori);
    sim.ImpostoImpianto(impianto);

    schermo = new T_Impianto;
    schermo->resize(1000, 700);
    ASSERT_TRUE(Avanzo([this] {
        return Richieste(QByteArray("\x21\xC6", 2)) == 1 && kline::stato().CodiceRichiesta == -1;
    }));
    const auto &abil = ecu::parametri().AbilSensori;
    EXPECT_EQ(int(abil.ValoreSalvato), c.abilSensori) << "the saved copy keeps the byte as received";
    EXPECT_EQ(int(abil.Valore), c.abilSensori & ~0x40) << "the current copy drops bit 6";
    EXPECT_TRUE(ControlloCambiamentiImpianto()) << "nothing edited";

    QStringList domande;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int) {
        domande << testo;
        return int(shell::Risposta::Si);
    });
    const qsizetype scritture = Richieste(QByteArray("\x3B\xC5", 2));
    EXPECT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] {
        const auto &s = kline::stato();
        return shell::stato().VideataAttiva != CodiceT_Impianto && s.CodaMessaggi.PosizioneLista == -1
               && s.MessaggioDifferito.Messaggio.isEmpty() && !s.CodaSeguita.Attiva;
    }));
    EXPECT_EQ(domande.size(), 1) << "the question on leaving a changed set: " << domande.join(u'\n').toStdString();
    EXPECT_EQ(Richieste(QByteArray("\x3B\xC5", 2)), scritture + 1);
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();

    QByteArray atteso = impianto;
    atteso[PostoAbilSensori] = char(c.abilSensori & ~0x40);
    EXPECT_EQ(sim.Impianto().toHex().toStdString(), atteso.toHex().toStdString());
    EXPECT_EQ(LeggoRecord(Parametri(), RecordImpianto::AbilSensori),
              QByteArray::number(c.abilSensori & ~0x40).rightJustified(6, '0'));
}

INSTANTIATE_TEST_SUITE_P(Valori, AbilSensoriBit6,
                         ::testing::Values(CasoBit6{"Bit6Alone", 0x40}, CasoBit6{"Bit6AndBit0", 0x41},
                                           CasoBit6{"Bit6AmongOthers", 0xD1}),
                         [](const ::testing::TestParamInfo<CasoBit6> &i) { return std::string(i.param.nome); });

} // namespace
