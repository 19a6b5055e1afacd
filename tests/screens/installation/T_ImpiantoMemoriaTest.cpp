// The online installation screen on the simulated ECU's one memory, end to end: the real link
// on a fake port and a fake clock. The screen shows the installation records the ECU's image
// holds (as a download or another screen left them), and its exit write lands at those records,
// where every other set that carries them reads it.
#include "AmbienteSimulatore.h"

using namespace screens;
using namespace provaimpianto;
using ecusim::ImpiantoSimulato;

namespace {

class T_ImpiantoMemoria : public AmbienteSimulatorePonte
{
protected:
    int Letture(const QByteArray &inizio) const
    {
        int n = 0;
        for (const QByteArray &r : ecu.richieste)
            n += r.startsWith(inizio) ? 1 : 0;
        return n;
    }
    int Record(int n) { return ecu.light().Record(n); }
};

TEST_F(T_ImpiantoMemoria, TheScreenShowsTheImagesRecordsAndItsWriteLandsThere)
{
    // The displacement the image holds, not the one a fresh set would carry.
    ecu.tarature().Scrivo(RecordImpianto::CilindrataMotore, 1750);
    schermo = new T_Impianto;
    schermo->resize(1000, 700);
    ASSERT_TRUE(Avanzo([this] { return Letture(QByteArray("\x21\xC6", 2)) == 1 && kline::stato().CodiceRichiesta == -1; }));
    EXPECT_EQ(schermo->Cilindrata.Text().trimmed(), QStringLiteral("1750"));
    const QByteArray letto = sim.Impianto();

    p.CilindrataMotore.Valore = 1800;
    schermo->Cilindrata.setText(QStringLiteral("1800"));
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] {
        return shell::stato().VideataAttiva != CodiceT_Impianto && kline::stato().CodaMessaggi.PosizioneLista == -1;
    }));
    ASSERT_EQ(sim.scritture.size(), 3);
    // The record, the installation set, the light set that copies it and the working file.
    EXPECT_EQ(Record(RecordImpianto::CilindrataMotore), 1800);
    EXPECT_EQ(sim.Impianto().mid(5, 2), ImpiantoSimulato::Parola(1800));
    EXPECT_EQ(ecu.light().Rispondo(QByteArray("\x21\xD0", 2)).value_or(QByteArray()).mid(12, 2), ImpiantoSimulato::Parola(1800));
    EXPECT_EQ(LeggoRecord(Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001800"));
    // The records the screen did not change went back as the image held them.
    EXPECT_EQ(sim.scritture[1], ImpiantoSimulato::Byte({0x3B, 0xC5}) + QByteArray(letto).replace(5, 2, ImpiantoSimulato::Parola(1800)));
}

} // namespace
