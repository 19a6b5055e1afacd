// The leaving of the online transient screen offscreen, the link stood in for by the write
// queue's stand-in: Esc and Esci, the save question and its three answers, the exit queue of
// each family and case, left to the link to send again after a late answer.
#include "screens/transients/AmbienteTranRil.h"

#include "screens/transients/VisualizzoTranRil.h"
#include "shell/Testi.h"
#include "support/PercorsoMostrato.h"

using namespace screens;
using namespace provasensori;
using namespace provatranril;

namespace {

class UscitaTranRilTest : public AmbienteTranRil
{
protected:
    // The consistent set on the screen, the open-loop table at 90 %, the strategy on, delta 10;
    // cold start 10 % between 20 and 80 C; the changeover with values within their limits.
    TranRil &Apro(const char *edizione = "93", double sensori = 1, double segnale = 1)
    {
        TranRil &t = Creo(QString::fromLatin1(edizione));
        shell::stato().VideataAttiva = CodiceTranRil;
        p.AbilSensoriTranRil.Valore = sensori;
        p.SegnaleGiriTranRil.Valore = segnale;
        ImpostoInsieme();
        for (auto &r : p.ParametriOL)
            Imposto(r, 90);
        Imposto(p.AbilStrategiaOL, 1);
        Imposto(p.DeltaOL, 10);
        const double ritorno[12] = {1000, 2000, 5, 3000, 5, -20, 100, 100, -50, 5, 4000, 50};
        for (std::size_t i = 0; i < 12; ++i)
            Imposto(p.DatiRitorno[i], ritorno[i]);
        const double freddo[3] = {10, 20, 80};
        for (std::size_t i = 0; i < 3; ++i)
            p.DatiFreddo.Valore[i] = p.DatiFreddo.ValoreFile[i] = p.DatiFreddo.ValoreSalvato[i] = freddo[i];
        VisualizzoDatiTranRil(t);
        Mostro();
        return t;
    }
    bool Chiuso() const { return shell::stato().VideataAttiva != CodiceTranRil; }
};

} // namespace

TEST_F(UscitaTranRilTest, Esc_OnlyWithoutModifiersAndWithEsciEnabled_NothingChangedCloses)
{
    TranRil &t = Apro();
    // The key reaches the screen through the control holding the focus.
    t.Cartelle.setTab(TelaioTranRil::SchedaFreddo);
    t.DatoFreddo(1).setFocus();
    QTest::keyClick(&t.DatoFreddo(1), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_FALSE(Chiuso());
    t.Esci.setEnabled(false);
    QTest::keyClick(&t.DatoFreddo(1), Qt::Key_Escape);
    EXPECT_FALSE(Chiuso());
    t.Esci.setEnabled(true);
    QTest::keyClick(&t.DatoFreddo(1), Qt::Key_Escape);
    EXPECT_TRUE(Chiuso());
    EXPECT_TRUE(domande.empty());
    EXPECT_TRUE(Scritture().isEmpty());
}

TEST_F(UscitaTranRilTest, Yes_ABadValueStaysOnItsTab_ThenSavesAndClosesSendingNothing)
{
    shell::stato().OpzioneScelta = 8;
    TranRil &t = Apro();
    p.DatiFreddo.Valore[0] = 150;
    t.DatoFreddo(0).setText(QStringLiteral("150.0"));
    t.Cartelle.setTab(TelaioTranRil::SchedaTransitori);
    Rispondo(shell::Risposta::Si);
    EXPECT_FALSE(t.Uscita());
    // The question, then the refusal by the field's name, its tab and its range.
    ASSERT_EQ(domande.size(), 2u);
    EXPECT_EQ(domande[1].testo, Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO")
                                    .arg(QStringLiteral("Cold start tab, Cold-start enleanment"), QStringLiteral("150.0"),
                                         QStringLiteral("-100.0"), QStringLiteral("100.0 %")));
    EXPECT_FALSE(Chiuso());
    EXPECT_EQ(t.Cartelle.Tab(), TelaioTranRil::SchedaFreddo);
    EXPECT_TRUE(t.DatoFreddo(0).hasFocus());
    EXPECT_EQ(t.DatoFreddo(0).BackColor(), Rosso);
    EXPECT_FALSE(shell::stato().VideataModificata[8]);

    p.DatiFreddo.Valore[0] = 15;
    t.DatoFreddo(0).setText(QStringLiteral("15.0"));
    const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    EXPECT_TRUE(t.Uscita());
    EXPECT_TRUE(Chiuso());
    EXPECT_TRUE(shell::stato().VideataModificata[8]);
    EXPECT_NE(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
    EXPECT_TRUE(Scritture().isEmpty());
}

TEST_F(UscitaTranRilTest, Yes_AWorkingFileThatCannotBeWritten_ToldAndTheScreenStays)
{
    TranRil &t = Apro();
    p.DatiFreddo.Valore[0] = 15;
    t.DatoFreddo(0).setText(QStringLiteral("15.0"));
    ASSERT_TRUE(QFile::remove(Parametri()));
    ASSERT_TRUE(QDir().mkdir(Parametri()));
    Rispondo(shell::Risposta::Si);
    // The leaving goes on once no write is in flight (none here): the save fails at once.
    t.Uscita();
    EXPECT_FALSE(Chiuso());
    ASSERT_EQ(domande.size(), 2u);
    // The screen's text, with the file and why.
    EXPECT_TRUE(domande[1].testo.startsWith(shell::LeggoTesto(QStringLiteral("TranRil"), QStringLiteral("SEGNALAZIONE.0"))))
        << domande[1].testo.toStdString();
    EXPECT_TRUE(domande[1].testo.contains(shell::TestoSegnalazioni("FILE_MANCANTE").arg(testsupport::PercorsoMostrato(Parametri()))))
        << domande[1].testo.toStdString();
    EXPECT_TRUE(Scritture().isEmpty());
}

TEST_F(UscitaTranRilTest, No_TheSavedValuesQueuedByFamilyAndCase_UnlinkedClosesAtOnce_CancelStays)
{
    const struct { const char *edizione; double sensori, segnale; QList<int> coda; } casi[] = {
        {"V93M", 1, 1, {0xD8, 0xD7, 0xC9, 0xDB}},
        {"93", 1, 1, {0xB0, 0xB1, 0xB2, 0xB3, 0xD7, 0xC9}},
        {"93", 1, 0, {0xD7, 0xB0, 0xB1, 0xB2, 0xB3}},
        {"93", 0, 1, {0xD7, 0xC9}},
        {"93", 0, 2, {0xD7}}};
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << c.edizione << " " << c.sensori << " " << c.segnale);
        TranRil &t = Apro(c.edizione, c.sensori, c.segnale);
        coda.avvii.clear();
        codaMessaggi().Svuoto();
        p.DatiFreddo.Valore[0] = 15;
        Rispondo(shell::Risposta::Annulla);
        EXPECT_FALSE(t.Uscita());
        EXPECT_TRUE(Scritture().isEmpty());
        Rispondo(shell::Risposta::No);
        EXPECT_TRUE(t.Uscita());
        EXPECT_FALSE(Chiuso());
        EXPECT_EQ(Coda(ecu::CodiceTranRil::Uscita), c.coda);
        ASSERT_EQ(Scritture().size(), 1);
        EXPECT_EQ(coda.avvii.back().codice, ecu::CodiceTranRil::Uscita);
        // The saved copy goes: the cold-start enleanment as it was saved (10 % as 1126).
        for (std::size_t i = 0; i < std::size_t(c.coda.size()); ++i)
            if (c.coda[qsizetype(i)] == 0xD7) {
                EXPECT_EQ(codaMessaggi().MessaggioLista[i].mid(2, 2).toHex(), QByteArray("6604"));
            }

        // A late answer: the link sends the whole queue again once it is up (end to end in
        // UscitaTranRilLineaTest), the screen queues nothing of its own.
        codaMessaggi().Svuoto();
        t.TimeOutRichiesta(ecu::CodiceTranRil::Uscita);
        t.RipresaCollegamento();
        EXPECT_TRUE(Coda(ecu::CodiceTranRil::Uscita).isEmpty());
        EXPECT_EQ(Scritture().size(), 1);
    }
    kline::stato().Collegato = false;
    coda.avvii.clear();
    EXPECT_TRUE(schermo->Uscita());
    EXPECT_TRUE(Chiuso());
    EXPECT_TRUE(Scritture().isEmpty());
}
