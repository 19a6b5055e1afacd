// The outcome of the online transient screen's writes, end to end against the simulated ECU: a
// cold-start write the ECU never answers is given up after its attempts, told by the setting's
// name, the box marked and the screen usable; a restore (No) refused or never answered keeps
// the screen open with its message; the cold start is checked and written with the transient,
// release and changeover tabs disabled; afterwards the working file holds what the ECU holds.
#include "screens/transients/LineaTranRil.h"

#include "kline/ListeSeguite.h"
#include "screens/ScrittureVideata.h"

using namespace screens;
using namespace provatranril;

namespace {

class TranRilScritture : public LineaTranRil
{
protected:
    bool Chiuso() const { return shell::stato().VideataAttiva != CodiceTranRil; }
    QString Nome() const { return schermo->LabFreddo(0).Caption().trimmed(); }
    // Every cold-start request the ECU gets goes unanswered (and is not carried out).
    void Muto()
    {
        linea->Muta = [](const QByteArray &r) { return r.startsWith(QByteArray("\x3B\xD7", 2)); };
    }
    // The classic set of the simulator, cold start -20.0 % (819) between 11.8 C and 78.6 C.
    void AproClassica()
    {
        Preparo("93 KPW", Famiglia::Classica, 9);
        AproAttivo();
        schermo->Cartelle.setTab(TelaioTranRil::SchedaFreddo);
    }
    // The enleanment's record in the ECU and in the working file agree.
    void EcuComeFile() const { EXPECT_EQ(Record(320).toInt(), transitori.Record(320)); }
    bool Fermo()
    {
        return Avanzo([this] {
            return !avvisi.isEmpty() && Pronto() && kline::stato().CodiceRichiesta == -1
                && kline::stato().Riletture.isEmpty() && kline::stato().Collegato;
        }, 8000);
    }
    void RipristinoNonPreso(bool senzaRisposta);
};

} // namespace

TEST_F(TranRilScritture, AColdStartWriteNeverAnswered_GivenUp_ToldMarkedAndUsable_YesKeepsTheEcusValue)
{
    AproClassica();
    Muto();
    Casella(schermo->DatoFreddo(0), QStringLiteral("-12.5"));
    ASSERT_TRUE(Fermo()) << Traccia();
    EXPECT_EQ(Richieste("\x3B\xD7"), kline::TentativiScrittura);
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].contains(Nome())) << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains(kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura)))
        << avvisi[0].toStdString();
    EXPECT_FALSE(avvisi[0].contains(QStringLiteral("D7"))) << avvisi[0].toStdString();
    EXPECT_EQ(schermo->DatoFreddo(0).BackColor(), ColoreNonPreso);
    EXPECT_EQ(schermo->DatoFreddo(0).Text().trimmed(), QStringLiteral("-12.5"));
    EXPECT_TRUE(schermo->isEnabled() && schermo->Esci.Enabled());
    // Nothing more goes for it.
    const int scritte = Richieste("\x3B\xD7");
    Polls();
    EXPECT_EQ(Richieste("\x3B\xD7"), scritte);

    linea->Muta = {};
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(transitori.Record(320), 819);
    EcuComeFile();
}

// No after a cold-start edit the ECU took, the restore refused or never answered: the screen
// stays open with its message, and Yes then keeps what the ECU holds.
void TranRilScritture::RipristinoNonPreso(bool senzaRisposta)
{
    AproClassica();
    Casella(schermo->DatoFreddo(0), QStringLiteral("-12.5"));
    Attendo(1);
    ASSERT_EQ(transitori.Record(320), 896);
    avvisi.clear();
    if (senzaRisposta)
        Muto();
    else
        rifiuto = QByteArray("\x3B\xD7", 2) + Parole({819, 540, 600});
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Fermo()) << Traccia();
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(schermo->isEnabled() && schermo->Esci.Enabled());
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione("RIPRISTINONONPRESO").left(20))) << avvisi[0].toStdString();
    // The restore carries the whole group: the group is named.
    EXPECT_TRUE(avvisi[0].contains(kline::NomeInsieme(QByteArray("\x3B\xD7", 2)))) << avvisi[0].toStdString();
    EXPECT_FALSE(avvisi[0].contains(QStringLiteral("D7"))) << avvisi[0].toStdString();
    EXPECT_EQ(transitori.Record(320), 896);
    EXPECT_EQ(Record(320).toInt(), 819) << "the working file not written by the leaving";

    linea->Muta = {};
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(transitori.Record(320), 896);
    EcuComeFile();
}

TEST_F(TranRilScritture, ExitNo_ARestoreRefused_KeepsTheScreenOpenWithItsMessage)
{
    RipristinoNonPreso(false);
}

TEST_F(TranRilScritture, ExitNo_ARestoreNeverAnswered_KeepsTheScreenOpenWithItsMessage)
{
    RipristinoNonPreso(true);
}

TEST_F(TranRilScritture, WithTheTransientReleaseAndChangeoverTabsDisabled_TheColdStartIsCheckedWrittenAndAsked)
{
    Preparo("93", Famiglia::Classica, 9);
    transitori.Scrivo(162, 2);      // no changeover to petrol
    transitori.Scrivo(163, 0x10);   // no throttle sensor
    AproAttivo();
    ASSERT_TRUE(Avanzo([this] { return transitori.scritture.size() == 4 && Pronto(); })) << Traccia();
    for (int tab : {TelaioTranRil::SchedaTransitori, TelaioTranRil::SchedaRilasci, TelaioTranRil::SchedaRitorno})
        EXPECT_FALSE(schermo->Cartelle.TabEnabled(tab));
    schermo->Cartelle.setTab(TelaioTranRil::SchedaFreddo);
    // Out of its limits: refused, told and marked, nothing sent.
    Casella(schermo->DatoFreddo(0), QStringLiteral("150"));
    EXPECT_EQ(schermo->DatoFreddo(0).BackColor(), platform::Rgb(255, 0, 0));
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_TRUE(domande[0].testo.startsWith(QStringLiteral("Cold start tab, Cold-start enleanment: 150.0")))
        << domande[0].testo.toStdString();
    Polls();
    EXPECT_EQ(transitori.scritture.size(), 4);
    Casella(schermo->DatoFreddo(0), QStringLiteral("-12.5"));
    Attendo(5);
    EXPECT_EQ(transitori.Record(320), 896);
    // Leaving asks; Yes saves what the ECU holds.
    domande.clear();
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(domande.size(), 1u);
    EcuComeFile();
}
