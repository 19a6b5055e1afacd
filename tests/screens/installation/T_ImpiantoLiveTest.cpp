// The installation live record on the online installation screen: the status bytes and the
// electrical values of the sensors, the last two only when the answer carries them.
#include "AmbienteImpianto.h"

#include "ecu/Risposta.h"
#include "screens/installation/T_Impianto.h"
#include "shell/Testi.h"

#include <QPointer>
#include <ostream>

using namespace screens;
using namespace provaimpianto;

namespace {

struct CasoLive
{
    QByteArray dati;            // after 0x61 0xA6
    QStringList etichette;      // DatoTar(0..4)
    int stato1;
};

void PrintTo(const CasoLive &c, std::ostream *os)
{
    *os << c.dati.size() << " bytes of live data";
}

class LiveImpianto : public AmbienteImpianto, public ::testing::WithParamInterface<CasoLive>
{
protected:
    void TearDown() override
    {
        delete schermo.data();
        AmbienteImpianto::TearDown();
    }
    QPointer<T_Impianto> schermo;
};

TEST_P(LiveImpianto, ValuesGoToTheLabelsAndTheLiveSlotsAndMissingOnesShowDashes)
{
    kline::stato().VersioneSoftware = 23;
    schermo = new T_Impianto;
    const CasoLive &c = GetParam();
    schermo->DatiImpianto(ecu::Risposta(QByteArray("\x61\xA6", 2) + c.dati));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(schermo->DatoTar(i).Caption(), c.etichette[i]) << i;
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[1], c.stato1);
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Dato[2], QStringLiteral("     500"));
}

const char kPieno[] = "\x01\x03\xF4\x01\x2C\x01\x64\x00\xE8\x03\x07\x00";

INSTANTIATE_TEST_SUITE_P(
    Lunghezze, LiveImpianto,
    ::testing::Values(
        CasoLive{QByteArray(kPieno, 12), {"500", "300", "100", "1000", "7"}, 1},
        CasoLive{QByteArray(kPieno, 10), {"500", "300", "100", "1000", "--------"}, 1},
        CasoLive{QByteArray(kPieno, 8), {"500", "300", "100", "--------", "--------"}, 1}));

// The live answers leave the message line alone while nothing changes: a refused value's
// message stays; the lock's notice goes when the lock ends.
TEST_F(LiveImpianto, MessageLineKeepsItsTextUntilTheLockEnds)
{
    kline::stato().VersioneSoftware = 23;
    schermo = new T_Impianto;
    ecu::parametri().ConfigSensori.Valore = 2;   // MAP sensor fitted
    const QByteArray libero("\x61\xA6\x01\x00", 4), bloccato("\x61\xA6\x01\x01", 4);
    schermo->Avviso(QStringLiteral("refused"));
    schermo->DatiImpianto(ecu::Risposta(libero + QByteArray(6, '\0')));
    EXPECT_EQ(schermo->Segnalazione.Caption(), QStringLiteral("refused"));
    schermo->DatiImpianto(ecu::Risposta(bloccato + QByteArray(6, '\0')));
    EXPECT_FALSE(schermo->Segnalazione.Caption().isEmpty());
    schermo->DatiImpianto(ecu::Risposta(libero + QByteArray(6, '\0')));
    EXPECT_TRUE(schermo->Segnalazione.Caption().isEmpty());
}

// A refusal put right takes only the refusal away: the lock's notice, worded as the refusal
// was, stays; a refusal worded as the lock's notice and shown after it goes.
TEST_F(LiveImpianto, ARefusalPutRightTakesOnlyItself_TheLocksNoticeWordedAlikeStays)
{
    kline::stato().VersioneSoftware = 23;
    ecu::parametri().ConfigSensori.Valore = 2;   // MAP sensor fitted
    const QByteArray bloccato("\x61\xA6\x01\x01", 4);
    const QString blocco = shell::TestoSegnalazioni("SEGNALAZIONE_79");
    struct Caso
    {
        const char *nome;
        bool rifiutoPrima;   // the refusal shown before the lock's notice
        bool resta;
    };
    const Caso casi[] = {{"the notice shown after the refusal", true, true}, {"the refusal shown after the notice", false, false}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        delete schermo.data();
        schermo = new T_Impianto;
        if (c.rifiutoPrima)
            schermo->Avviso(blocco);
        schermo->DatiImpianto(ecu::Risposta(bloccato + QByteArray(6, '\0')));
        if (!c.rifiutoPrima)
            schermo->Avviso(blocco);
        ASSERT_EQ(schermo->Segnalazione.Caption(), blocco);
        schermo->PulisoAvviso();
        EXPECT_EQ(schermo->Segnalazione.Caption(), c.resta ? blocco : QString());
    }
}

// The guided installation with the engine off locks the installation: the line shows the
// lock's notice, [SALVAORB] "SEGNALAZIONE1.2"; AVANTI refused while locked repeats it.
TEST_F(LiveImpianto, GuidedLockWithTheEngineOff_ShowsTheSaveScreensEngineNotice)
{
    shell::stato().ProceduraGuidataAttiva = true;
    kline::stato().VersioneSoftware = 23;
    schermo = new T_Impianto;
    const QString avviso = shell::LeggoTesto(QStringLiteral("SALVAORB"), QStringLiteral("SEGNALAZIONE1.2"));
    ASSERT_FALSE(avviso.isEmpty());
    schermo->DatiImpianto(ecu::Risposta(QByteArray("\x61\xA6\x00\x00", 4) + QByteArray(6, '\0')));
    EXPECT_EQ(schermo->Segnalazione.Caption(), avviso);
    EXPECT_FALSE(schermo->TurboAsp.isEnabled());
    EXPECT_TRUE(schermo->NCilindri.isEnabled());
    schermo->Segnalazione.setCaption(QString());
    EXPECT_FALSE(schermo->Uscita());
    EXPECT_EQ(schermo->Segnalazione.Caption(), avviso);
    shell::stato().ProceduraGuidataAttiva = false;
}

// AVANTI refused while the guided lock holds shows the lock's notice again as the lock's own
// message: a refusal put right afterwards leaves it, and it goes when the lock ends.
TEST_F(LiveImpianto, ARefusalPutRightTakesOnlyItself_TheLocksNoticeRepeatedAtAvantiStays)
{
    shell::stato().ProceduraGuidataAttiva = true;
    kline::stato().VersioneSoftware = 23;
    schermo = new T_Impianto;
    ecu::parametri().ConfigSensori.Valore = 2;   // MAP sensor fitted
    const QString avviso = shell::LeggoTesto(QStringLiteral("SALVAORB"), QStringLiteral("SEGNALAZIONE1.2"));
    ASSERT_FALSE(avviso.isEmpty());
    schermo->DatiImpianto(ecu::Risposta(QByteArray("\x61\xA6\x00\x00", 4) + QByteArray(6, '\0')));
    schermo->Avviso(QStringLiteral("refused"));
    EXPECT_FALSE(schermo->Uscita());
    ASSERT_EQ(schermo->Segnalazione.Caption(), avviso);
    schermo->PulisoAvviso();
    EXPECT_EQ(schermo->Segnalazione.Caption(), avviso);
    schermo->DatiImpianto(ecu::Risposta(QByteArray("\x61\xA6\x01\x00", 4) + QByteArray(6, '\0')));
    EXPECT_EQ(schermo->Segnalazione.Caption(), QString());
    shell::stato().ProceduraGuidataAttiva = false;
}

// When a lock ends only its notice goes: a refusal shown since it was written stays, for
// either lock.
TEST_F(LiveImpianto, TheLockEndingTakesOnlyItsNotice_ARefusalShownSinceStays)
{
    kline::stato().VersioneSoftware = 23;
    const QByteArray libero("\x61\xA6\x01\x00", 4);
    struct Caso
    {
        const char *nome;
        bool guidata;
        QByteArray bloccato;
        bool rifiutoDopo;   // a refusal shown after the lock's notice
    };
    const Caso casi[] = {
        {"ECU lock, notice alone", false, QByteArray("\x61\xA6\x01\x01", 4), false},
        {"ECU lock, refusal after", false, QByteArray("\x61\xA6\x01\x01", 4), true},
        {"guided lock, notice alone", true, QByteArray("\x61\xA6\x00\x00", 4), false},
        {"guided lock, refusal after", true, QByteArray("\x61\xA6\x00\x00", 4), true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        shell::stato().ProceduraGuidataAttiva = c.guidata;
        delete schermo.data();
        schermo = new T_Impianto;
        ecu::parametri().ConfigSensori.Valore = 2;   // MAP sensor fitted
        schermo->DatiImpianto(ecu::Risposta(c.bloccato + QByteArray(6, '\0')));
        ASSERT_FALSE(schermo->Segnalazione.Caption().isEmpty());
        if (c.rifiutoDopo)
            schermo->Avviso(QStringLiteral("refused"));
        schermo->DatiImpianto(ecu::Risposta(libero + QByteArray(6, '\0')));
        EXPECT_EQ(schermo->Segnalazione.Caption(), c.rifiutoDopo ? QStringLiteral("refused") : QString());
        EXPECT_TRUE(schermo->TurboAsp.isEnabled());
    }
    shell::stato().ProceduraGuidataAttiva = false;
}

} // namespace
