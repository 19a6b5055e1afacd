// The online changeover screen end to end on the fake line against the simulated ECU: the
// opening with the working file's values and then the ECU's in both layouts, the whole-set
// write after an edit with the untouched words as read, the key filter, the advanced page and
// its limits by model, the three exit answers and a refused Yes, and the link's failures: a
// refused or unanswered edit, an unanswered exit write.
#include "screens/changeover/LineaCommutazione.h"

#include "kline/ListeSeguite.h"
#include "kline/Trama.h"
#include "platform/forms/NumberFormat.h"
#include "platform/forms/Pointer.h"
#include "support/RispostaBox.h"

using namespace provacommutazione;

namespace {

constexpr platform::Colour Rosso = platform::Rgb(255, 0, 0);
constexpr platform::Colour Bianco = platform::Rgb(255, 255, 255);

class CommutazioneLinea : public LineaCommutazione
{
protected:
    void SetUp() override
    {
        LineaCommutazione::SetUp();
        shell::stato().OpzioneScelta = 7;
    }
    // Item 3 typed 20 and left: the whole set written and confirmed.
    void Modifico()
    {
        const qsizetype n = commutazione.scritture.size();
        Casella(3, QStringLiteral("20"));
        Attendo(n + 1);
        ASSERT_EQ(commutazione.Record(204), 100);
    }
};

} // namespace

TEST_F(CommutazioneLinea, Opening_ShowsTheFileValuesThenTheEcus_InBothLayouts_KeepAliveAlone)
{
    for (bool lunga : {false, true}) {
        SCOPED_TRACE(lunga ? "long layout" : "normal layout");
        estesa = lunga;
        Preparo("93 KPW", {{201, 20}, {203, 600}, {219, 16384}, {223, 150}});
        Apro(false);
        // The working file's values at once, the screen waiting for the ECU.
        EXPECT_EQ(Testo(0), "10");
        EXPECT_EQ(Testo(2), "39.8");
        EXPECT_EQ(Testo(17), "90.0");
        const auto &link = kline::stato();
        EXPECT_EQ(link.MessaggiCiclici[0], kline::CreoTrama(QByteArray(1, char(0x3E))));
        EXPECT_TRUE(link.MessaggiCiclici[1].isEmpty());
        EXPECT_EQ(link.IntervalloCiclico, link.Parametri.Distanza_TP);
        EXPECT_EQ(link.TimeOutCiclico, link.Parametri.Tempo_TP);
        EXPECT_EQ(link.CodaMessaggi.PosizioneLista, -1);
        EXPECT_FALSE(schermo->InUscita());

        ASSERT_TRUE(Avanzo([this] { return Pronto(); })) << Traccia();
        EXPECT_EQ(Testo(0), "20");
        EXPECT_EQ(Testo(2), "78.6");
        // Item 17 from the fraction, or in the long layout from the whole percent.
        EXPECT_EQ(Testo(17), lunga ? "150.0" : "50.0");
        EXPECT_EQ(schermo->DatoComm(17).toolTip(), lunga ? "50.0...199.0" : "50.0...100.0");
        EXPECT_EQ(schermo->DatoComm(1).toolTip(), "-5.0...90.0");
        EXPECT_EQ(ecu::commutazione().CommutazioneEstesa, lunga);
        EXPECT_TRUE(schermo->isEnabled());
        // The read once, then the keep-alive alone.
        Polls();
        EXPECT_EQ(Fatte(), QStringList({"21 c3"}));
        delete schermo.data();
        for (auto [record, valore] : {std::pair{201, 10}, {203, 566}, {219, 29491}, {223, 90}})
            commutazione.Scrivo(record, valore);
    }
}

TEST_F(CommutazioneLinea, Edit_TheWholeSetGoesUnder402_UntouchedWordsAsRead_TextRightAligned)
{
    Preparo("93 KPW", {{205, 12}});
    Apro();
    EXPECT_EQ(Testo(4), "2");   // 2.4 s shown in whole seconds
    // Leaving a box with no item changed sends nothing.
    Casella(0, QStringLiteral("10"));
    Polls();
    EXPECT_TRUE(commutazione.scritture.isEmpty());
    EXPECT_EQ(Testo(0), "      10");

    Casella(3, QStringLiteral("5"));
    EXPECT_EQ(Testo(3), "       5");
    Attendo(1);
    ASSERT_EQ(commutazione.scritture.size(), 1);
    const QByteArray scrittura = commutazione.scritture[0];
    EXPECT_EQ(scrittura.size(), 2 + 42);
    const std::vector<int> w = Parole(scrittura);
    EXPECT_EQ(w[3], 25);
    EXPECT_EQ(w[4], 12);
    EXPECT_EQ(w, std::vector<int>({10, 557, 566, 25, 12, 1000, 4000, 1100, 800, 5000, 1200, 15, 50, 10, 25, 300, 1000,
                                   29491, 31130, 850, 509}));
    EXPECT_EQ(codici, QList<int>({402}));
    // The confirmation leaves the saved copies: any box left sends the whole set again.
    EXPECT_TRUE(ecu::ControlloCambiamentiCommutazione());
    Casella(0, QStringLiteral("10"));
    Attendo(2);
    EXPECT_EQ(commutazione.scritture[1], scrittura);
    EXPECT_EQ(codici, QList<int>({402, 402}));
}

TEST_F(CommutazioneLinea, LongLayout_TheEditGoesWith44Bytes_TheWholePercentLast)
{
    estesa = true;
    Preparo("93 KPW", {{223, 120}});
    Apro();
    Modifico();
    const QByteArray scrittura = commutazione.scritture.back();
    EXPECT_EQ(scrittura.size(), 2 + 44);
    const std::vector<int> w = Parole(scrittura);
    EXPECT_EQ(w[17], 29491);   // the fraction as read, the item untouched
    EXPECT_EQ(w[21], 120);
}

// An ECU of the long layout that sends a word more after the set: read as the long layout,
// the edit written back with the set's 44 bytes.
TEST_F(CommutazioneLinea, LongLayoutWithBytesAfterTheSet_OpensAndTheEditGoesWith44Bytes)
{
    estesa = true;
    lettura = [](const QByteArray &a) { return a + QByteArray::fromHex("3412"); };
    Preparo("93 KPW", {{223, 120}});
    Apro();
    EXPECT_EQ(Richieste("\x21\xC3"), 1);
    EXPECT_FALSE(linea->Lette.mid(primaRichiesta).contains(QByteArray("\x81", 1)));
    EXPECT_TRUE(ecu::commutazione().CommutazioneEstesa);
    EXPECT_EQ(Testo(17), "120.0");
    Modifico();
    const QByteArray scrittura = commutazione.scritture.back();
    EXPECT_EQ(scrittura.size(), 2 + 44);
    EXPECT_EQ(Parole(scrittura)[21], 120);
}

// An ECU whose long layout cuts the percentage word to a byte: a word the writes would send
// back is missing, so the answer is refused; after the third refusal alike the read is given
// up with its notice, the link kept, the screen usable on the working file's values.
TEST_F(CommutazioneLinea, AnswerRefusedThreeTimesAlike_TheReadGivenUpWithItsNotice_NoMoreRebuilds)
{
    estesa = true;
    lettura = [](const QByteArray &a) { return a.left(2 + 43); };
    Preparo("93 KPW", {{201, 20}});
    Apro(false);
    ASSERT_TRUE(Avanzo([this] { return Pronto(); }, 6000)) << Traccia();
    EXPECT_EQ(Richieste("\x21\xC3"), 3) << Traccia();
    EXPECT_EQ(int(linea->Lette.mid(primaRichiesta).count(QByteArray("\x81", 1))), 2);
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_EQ(avvisi[0], kline::TestoInterruzione("LETTURE").arg(kline::NomeInsieme(QByteArray("\x21\xC3", 2)),
                                                               kline::TestoInterruzione("MOTIVO.RIFIUTATA")));
    EXPECT_EQ(Testo(0), "10");   // the working file's value, not the ECU's 20
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_TRUE(kline::stato().Collegato);
    // The link goes on with its keep-alive alone: no read, no rebuild.
    Polls(3);
    EXPECT_EQ(Richieste("\x21\xC3"), 3);
    EXPECT_EQ(int(linea->Lette.mid(primaRichiesta).count(QByteArray("\x81", 1))), 2);
    // A fresh opening tries the read again.
    ASSERT_TRUE(schermo->EsciClick());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    lettura = {};
    Apro();
    EXPECT_EQ(Testo(0), "20");
}

// A value the check refuses for the box it was typed in (its limits, or its order with the
// other item of its pair) is told from that box's side, the range or both values in the unit
// shown; the box shows the value it held again, selected under the focus, and nothing is sent.
TEST_F(CommutazioneLinea, FailedCheck_ToldFromTheBoxTyped_ItsValueBackSelectedWithTheFocus_NothingSent)
{
    Preparo();
    Apro();
    const QString caldo = Testo(1).trimmed();   // the cold engine's changeover temperature
    const auto &voci = p.ParametriCommutazione;
    auto ordine = [this](const char *chiave, int questa, int altra, const QString &v, const QString &w) {
        return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave))
            .arg(schermo->NomeVoce(questa), schermo->NomeVoce(altra), v, w);
    };
    const struct
    {
        const char *nome;
        int voce;
        const char *testo;
        const char *prima;
        QString detto;
    } casi[] = {
        {"the warm engine's delay not below the cold one's", 4, "10", "5",
         ordine("FUORIORDINE_SOTTO", 4, 3, QStringLiteral("10 s"), QStringLiteral("10 s"))},
        {"the cold engine's delay not above the warm one's", 3, "5", "10",
         ordine("FUORIORDINE", 3, 4, QStringLiteral("5 s"), QStringLiteral("5 s"))},
        {"the warm engine's temperature not above the cold one's", 2, "20", "39.8",
         ordine("FUORIORDINE", 2, 1, QStringLiteral("20.0 °C"), caldo + QStringLiteral(" °C"))},
        {"the cold engine's temperature not below the warm one's", 1, "50", "",
         ordine("FUORIORDINE_SOTTO", 1, 2, QStringLiteral("50.0 °C"), QStringLiteral("39.8 °C"))},
        {"a temperature beyond its limits", 1, "999", "",
         shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FUORILIMITI_CAMPO"))
             .arg(schermo->NomeVoce(1), QStringLiteral("999.0"), platform::formatNumber(voci[1].Minimo, u"#0.0"),
                  platform::formatNumber(voci[1].Massimo, u"#0.0") + QStringLiteral(" °C"))},
    };
    EXPECT_TRUE(schermo->NomeVoce(3).contains(schermo->BoxMacchina(1).Caption().trimmed()));
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString prima = *c.prima ? QString::fromLatin1(c.prima) : caldo;
        const double valore = voci[std::size_t(c.voce)].Valore;
        domande.clear();
        const int bip = platform::beepCount();
        Casella(c.voce, QString::fromLatin1(c.testo));
        EXPECT_EQ(platform::beepCount(), bip + 1);
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo, c.detto);
        platform::TextBox &box = schermo->DatoComm(c.voce);
        EXPECT_TRUE(box.hasFocus());
        EXPECT_EQ(Testo(c.voce).trimmed(), prima);
        EXPECT_EQ(box.selectedText().trimmed(), prima);
        EXPECT_NE(box.BackColor(), Rosso);
        EXPECT_EQ(voci[std::size_t(c.voce)].Valore, valore);
        Polls();
        EXPECT_TRUE(commutazione.scritture.isEmpty()) << Traccia();
    }
    // Nothing refused stays on the screen: a value the check takes goes with the others as read.
    domande.clear();
    Casella(3, QStringLiteral("20"));
    Attendo(1);
    EXPECT_TRUE(domande.empty());
    ASSERT_EQ(commutazione.scritture.size(), 1);
    const std::vector<int> parole = Parole(commutazione.scritture[0]);
    EXPECT_EQ(parole[3], 100);
    EXPECT_EQ(parole[1], 557);
    EXPECT_EQ(parole[4], 27);
}

// A set the ECU holds that fails the check: an edit of another box marks the box at fault on its
// page and tells it, nothing sent; that box left as it is lets the focus go, so the other item of
// its pair can be mended, and the set goes.
TEST_F(CommutazioneLinea, FailedCheckOfTheEcusSet_MarksTheBoxAtFaultOnItsPage_LeftAsItIsTheFocusGoesOn)
{
    Preparo("93 KPW", {{206, 4500}});   // item 5 above item 6 (4000 rpm)
    Apro();
    const int bip = platform::beepCount();
    Casella(0, QStringLiteral("11"));
    EXPECT_EQ(platform::beepCount(), bip + 1);
    EXPECT_TRUE(schermo->AvanzataAperta());
    platform::TextBox &quinta = schermo->DatoComm(5);
    EXPECT_EQ(quinta.BackColor(), Rosso);
    EXPECT_TRUE(quinta.hasFocus());
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FUORIORDINE_SOTTO"))
                                    .arg(schermo->NomeVoce(5), schermo->NomeVoce(6), QStringLiteral("4500 rpm"),
                                         QStringLiteral("4000 rpm")));
    Polls();
    EXPECT_TRUE(commutazione.scritture.isEmpty());

    QTest::keyClick(&quinta, Qt::Key_Tab);
    EXPECT_FALSE(quinta.hasFocus());
    EXPECT_EQ(domande.size(), 1u);
    Polls();
    EXPECT_TRUE(commutazione.scritture.isEmpty());
    Casella(6, QStringLiteral("5000"));
    Attendo(1);
    EXPECT_EQ(domande.size(), 1u);
    ASSERT_EQ(commutazione.scritture.size(), 1);
    const std::vector<int> parole = Parole(commutazione.scritture[0]);
    EXPECT_EQ(parole[0], 11);
    EXPECT_EQ(parole[5], 4500);
    EXPECT_EQ(parole[6], 5000);
    EXPECT_EQ(quinta.BackColor(), Bianco);
}

// The refusal told in the program's own message box, which takes the keyboard from the screen:
// once it is answered the box typed in has the keys again with the value it held selected, so
// that the next value typed replaces it, and goes out.
TEST_F(CommutazioneLinea, ARefusedValue_AfterItsMessageBox_TheBoxTypedHasItsValueSelected)
{
    Preparo();
    Apro();
    provabox::RispostaBox risposte;
    platform::TextBox &caldo = schermo->DatoComm(4);
    caldo.setFocus();
    QTest::keyClicks(&caldo, QStringLiteral(" 10"));
    QTest::keyClick(&caldo, Qt::Key_Return);
    ASSERT_EQ(risposte.domande.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return schermo->isActiveWindow() && caldo.hasFocus(); }, 2000));
    EXPECT_EQ(caldo.SelText(), QStringLiteral("5"));
    QTest::keyClicks(&caldo, QStringLiteral("3"));
    EXPECT_EQ(Testo(4), "3");
    QTest::keyClick(&caldo, Qt::Key_Tab);
    Attendo(1);
    EXPECT_EQ(commutazione.Record(205), 15);   // 3 s in fifths
    EXPECT_EQ(risposte.domande.size(), 1);
}

// A temperature typed between two steps of its word is refused with the value its word would
// hold (never stored as another one without a word), nothing sent, the box showing what it
// held; the value told is taken as typed, and its word goes back unchanged with the next write.
TEST_F(CommutazioneLinea, Temperature_AValueItsWordCannotHoldIsToldWithTheOneItHolds_ThatOneIsTaken)
{
    Preparo();
    Apro();
    const QString prima = Testo(1).trimmed();
    const QString nome = schermo->NomeVoce(1);
    const QString unita = schermo->MisComm(1).Caption().trimmed();
    for (const char *digitato : {"35.0", "35.5", "35,5"}) {
        SCOPED_TRACE(digitato);
        provabox::RispostaBox risposte;
        Casella(1, QString::fromLatin1(digitato));
        ASSERT_EQ(risposte.domande.size(), 1);
        const QString tenuto = QString::fromLatin1(digitato).replace(u',', u'.');
        EXPECT_EQ(risposte.domande[0].toStdString(),
                  shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("RISOLUZIONE_CAMPO"),
                                       {nome, tenuto + u' ' + unita, QStringLiteral("35.4 ") + unita})
                      .toStdString());
        EXPECT_EQ(Testo(1).trimmed(), prima);
        Avanzo([] { return false; }, 20);
        EXPECT_TRUE(commutazione.scritture.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return schermo->isActiveWindow(); }, 2000));
    }
    Casella(1, QStringLiteral("35.4"));
    Attendo(1);
    ASSERT_EQ(commutazione.scritture.size(), 1);
    EXPECT_EQ(Parole(commutazione.scritture[0])[1], 562);
    EXPECT_EQ(Testo(1).trimmed(), QStringLiteral("35.4"));
    EXPECT_EQ(p.ParametriCommutazione[1].Valore, 35.4);
    Casella(0, QStringLiteral("11"));
    Attendo(2);
    EXPECT_EQ(Parole(commutazione.scritture[1])[1], 562);
    EXPECT_EQ(Testo(1).trimmed(), QStringLiteral("35.4"));
}

TEST_F(CommutazioneLinea, KeyFilter_OnlyWhatMakesANumberGetsIn)
{
    Preparo();
    Apro();
    struct Caso
    {
        const char *nome, *prima, *tasti, *dopo;
    };
    const Caso casi[] = {
        {"space empties", "12", " ", ""},
        {"minus into an empty box", "", "-5", "-5"},
        {"a second minus", "", "--5", "-5"},
        {"minus after digits", "", "5-", "5"},
        {"a second separator", "", "1.2.3", "1.23"},
        {"letters", "", "a1b", "1"},
        {"backspace", "", "12\b", "1"},
    };
    platform::TextBox &box = schermo->DatoComm(1);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        schermo->DatoComm(0).setFocus();
        box.setText(QString::fromLatin1(c.prima));
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        for (char t : std::string(c.tasti)) {
            if (t == '\b')
                QTest::keyClick(&box, Qt::Key_Backspace);
            else
                QTest::keyClicks(&box, QString(QChar::fromLatin1(t)));
        }
        EXPECT_EQ(box.Text(), QString::fromLatin1(c.dopo));
    }
    // Enter moves on as Tab; an empty box left gets its earlier text back.
    box.setText(QStringLiteral("30.0"));
    schermo->DatoComm(0).setFocus();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Space);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.hasFocus());
    EXPECT_EQ(box.Text(), "    30.0");
    EXPECT_TRUE(commutazione.scritture.isEmpty());
}

TEST_F(CommutazioneLinea, AdvancedPage_OkChecksTheLimitsOnly_EscIgnoredThere)
{
    Preparo();
    Apro();
    schermo->Avanzate.Click();
    EXPECT_TRUE(schermo->BoxCom(1).isVisible());
    EXPECT_FALSE(schermo->BoxCom(0).isVisible());
    EXPECT_FALSE(schermo->Esci.Enabled());
    EXPECT_FALSE(schermo->DatoComm(19).isVisible());
    EXPECT_EQ(Testo(6), "4000");
    Rispondo(shell::Risposta::Si);
    QTest::keyClick(schermo, Qt::Key_Escape);
    EXPECT_TRUE(domande.empty());
    EXPECT_FALSE(Chiuso());

    // Out of its limits: marked, the page stays; item 6 below item 5 is no matter here.
    schermo->DatoComm(6).setText(QStringLiteral("1999"));
    schermo->TastoOKR.Click();
    EXPECT_TRUE(schermo->BoxCom(1).isVisible());
    EXPECT_EQ(schermo->DatoComm(6).BackColor(), Rosso);
    schermo->DatoComm(6).setText(QStringLiteral("2000"));
    schermo->DatoComm(5).setText(QStringLiteral("3000"));
    schermo->TastoOKR.Click();
    EXPECT_TRUE(schermo->BoxCom(0).isVisible());
    EXPECT_TRUE(schermo->Esci.Enabled());
    EXPECT_EQ(p.ParametriCommutazione[6].Valore, 2000);
    EXPECT_EQ(p.ParametriCommutazione[5].Valore, 3000);
    EXPECT_TRUE(commutazione.scritture.isEmpty());

    // Cancel leaves the values as they are.
    schermo->Avanzate.Click();
    schermo->DatoComm(7).setText(QStringLiteral("1500"));
    schermo->TastoAnnullaR.Click();
    EXPECT_TRUE(schermo->BoxCom(0).isVisible());
    EXPECT_EQ(p.ParametriCommutazione[7].Valore, 1100);
}

TEST_F(CommutazioneLinea, ConsumptionThreshold_ByModel_LimitsAndUnit)
{
    struct Caso
    {
        const char *edizione, *unita;
        std::initializer_list<std::pair<const char *, bool>> testi;
    };
    const Caso casi[] = {
        {"93 KPW", "", {{"1", true}, {"30000", true}, {"0.5", false}, {"30001", false}}},
        {"V93M KPW", "units", {{"0.1", true}, {"9.6", true}, {"0", false}, {"9.7", false}}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.edizione);
        Preparo(c.edizione);
        Apro();
        EXPECT_EQ(schermo->MisComm(16).Caption(), QString::fromLatin1(c.unita));
        for (auto [testo, buono] : c.testi) {
            SCOPED_TRACE(testo);
            if (!schermo->AvanzataAperta())
                schermo->Avanzate.Click();
            schermo->DatoComm(16).setText(QString::fromLatin1(testo));
            schermo->TastoOKR.Click();
            EXPECT_EQ(schermo->AvanzataAperta(), !buono);
        }
        delete schermo.data();
    }
}

TEST_F(CommutazioneLinea, ExitYes_SavesTheWorkingFileWith223_SendsNothing_Closes)
{
    Preparo();
    Apro();
    Modifico();
    Record(223, 0);
    const qsizetype scritte = commutazione.scritture.size();
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->EsciClick());
    EXPECT_TRUE(Chiuso());
    EXPECT_EQ(Record(204), "000100");
    EXPECT_EQ(Record(205), "000027");   // untouched: the word as read
    EXPECT_EQ(Record(223), "000090");
    EXPECT_TRUE(shell::stato().VideataModificata[7]);
    EXPECT_TRUE(shell::stato().ParametriModificati);
    Polls();
    EXPECT_EQ(commutazione.scritture.size(), scritte);
}

TEST_F(CommutazioneLinea, ExitNo_TheSavedValuesUnder401_ClosesOnTheirConfirmation)
{
    Preparo();
    Apro();
    Modifico();
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->EsciClick());
    EXPECT_FALSE(Chiuso());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(codici, QList<int>({402, 401}));
    EXPECT_EQ(commutazione.Record(204), 52);   // 10.4 s back as the word read
    EXPECT_EQ(Record(204), "000052");          // the working file untouched
}

TEST_F(CommutazioneLinea, ExitCancel_OrYesWithABadValue_Stays)
{
    Preparo();
    Apro();
    Modifico();
    Rispondo(shell::Risposta::Annulla);
    EXPECT_FALSE(schermo->EsciClick());
    EXPECT_FALSE(Chiuso());
    EXPECT_FALSE(schermo->InUscita());

    // A bad value on the advanced page: marked there, nothing saved.
    schermo->DatoComm(9).setText(QStringLiteral("100"));
    Rispondo(shell::Risposta::Si);
    EXPECT_FALSE(schermo->EsciClick());
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(schermo->AvanzataAperta());
    EXPECT_EQ(schermo->DatoComm(9).BackColor(), Rosso);
    EXPECT_EQ(Record(204), "000052");
}

TEST_F(CommutazioneLinea, ExitUnchanged_ClosesWithoutAQuestion)
{
    Preparo();
    Apro();
    ASSERT_TRUE(schermo->EsciClick());
    EXPECT_TRUE(Chiuso());
    EXPECT_TRUE(domande.empty());
}

TEST_F(CommutazioneLinea, ExitNoWithTheLinkDown_SendsNothingAndStays)
{
    Preparo();
    Apro();
    p.ParametriCommutazione[0].Valore = 12;
    kline::stato().Collegato = false;
    Rispondo(shell::Risposta::No);
    EXPECT_FALSE(schermo->EsciClick());
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(schermo->Esci.Enabled());
}

TEST_F(CommutazioneLinea, EditRefused_TheScreenEnabledAndOpen_TheEditKept)
{
    Preparo();
    Apro();
    rifiuto = QByteArray("\x3B\xC3", 2);
    Casella(3, QStringLiteral("20"));
    ASSERT_TRUE(Avanzo([this] { return !rifiuto && Pronto(); })) << Traccia();
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_EQ(Testo(3).trimmed(), "20");
    EXPECT_EQ(commutazione.Record(204), 52);
    EXPECT_EQ(Richieste("\x21\xC3"), 1);
    // The next box left sends it again.
    Casella(0, QStringLiteral("10"));
    Attendo(1);
    EXPECT_EQ(commutazione.Record(204), 100);
}

TEST_F(CommutazioneLinea, EditUnanswered_ReadAgainAfterTheRebuild_TheEditKeptAndSentAgain)
{
    Preparo();
    Apro();
    int silenzi = 1;
    linea->Muta = [this, &silenzi](const QByteArray &r) {
        if (!r.startsWith(QByteArray("\x3B\xC3", 2)) || silenzi-- <= 0)
            return false;
        // Meanwhile the ECU's item 0 changed: the re-read shows it.
        commutazione.Scrivo(201, 20);
        return true;
    };
    Casella(3, QStringLiteral("20"));
    ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xC3") >= 2 && commutazione.scritture.size() == 1 && Pronto(); },
                       5000))
        << Traccia();
    EXPECT_FALSE(Chiuso());
    EXPECT_EQ(Testo(0), "20");
    EXPECT_EQ(Testo(3), "20");
    EXPECT_EQ(commutazione.Record(204), 100);
    EXPECT_EQ(commutazione.Record(201), 20);
    EXPECT_EQ(Richieste("\x3B\xC3"), 2);
    // The saved copy stays the value read at opening: the exit still offers it.
    EXPECT_EQ(p.ParametriCommutazione[3].ValoreSalvato, 10);
    EXPECT_EQ(p.ParametriCommutazione[0].ValoreSalvato, 20);
}

TEST_F(CommutazioneLinea, ExitWriteUnanswered_SentAgainAfterTheRebuildNotTheRead_ThenCloses)
{
    Preparo();
    Apro();
    Modifico();
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith(QByteArray("\x3B\xC3", 2)) && silenzi-- > 0; };
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->EsciClick());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 5000)) << Traccia();
    EXPECT_EQ(Richieste("\x3B\xC3"), 3);   // the edit, the exit write lost, the exit write again
    EXPECT_EQ(Richieste("\x21\xC3"), 1);   // the opening read only
    EXPECT_EQ(codici, QList<int>({402, 401}));   // the lost one never reached the ECU
    EXPECT_EQ(commutazione.Record(204), 52);
}

TEST_F(CommutazioneLinea, ExitWriteRefused_TheScreenStaysOpen_EsciAsksAgain)
{
    Preparo();
    Apro();
    Modifico();
    rifiuto = QByteArray("\x3B\xC3", 2);
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->EsciClick());
    ASSERT_TRUE(Avanzo([this] { return !rifiuto && Pronto(); })) << Traccia();
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(schermo->isEnabled() && schermo->Esci.Enabled());
    EXPECT_EQ(commutazione.Record(204), 100);
    // Pressed again, the question comes back and No now closes on the confirmation.
    const std::size_t domandePrima = domande.size();
    ASSERT_TRUE(schermo->EsciClick());
    EXPECT_EQ(domande.size(), domandePrima + 1);
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(commutazione.Record(204), 52);
}

TEST_F(CommutazioneLinea, ValidateWithNoNumberToPutBack_KeepsTheFocus)
{
    Preparo();
    Apro();
    platform::TextBox &box = schermo->DatoComm(0);
    box.setText(QString());
    schermo->DatoComm(1).setFocus();
    box.setFocus();   // TestoPrecedente is empty
    ASSERT_TRUE(box.hasFocus());
    QTest::keyClick(&box, Qt::Key_Tab);
    EXPECT_TRUE(box.hasFocus());
    QTest::keyClicks(&box, QStringLiteral("12"));
    QTest::keyClick(&box, Qt::Key_Tab);
    EXPECT_FALSE(box.hasFocus());
    EXPECT_EQ(box.Text(), "      12");
}

TEST_F(CommutazioneLinea, EditWhileTheLinkIsRebuilt_KeptThroughTheReadAndSentWithTheOthers)
{
    Preparo();
    Apro();
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith(QByteArray("\x3B\xC3", 2)) && silenzi-- > 0; };
    Casella(3, QStringLiteral("20"));
    ASSERT_TRUE(Avanzo([] { return !kline::stato().Collegato; }, 5000)) << Traccia();
    // The link down: the screen usable, the edit stored and not sent.
    ASSERT_TRUE(schermo->isEnabled());
    Casella(0, QStringLiteral("12"));
    EXPECT_EQ(Testo(0), "      12");
    ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xC3") >= 2 && commutazione.scritture.size() == 1 && Pronto(); },
                       5000))
        << Traccia();
    EXPECT_EQ(Testo(0), "12");
    EXPECT_EQ(commutazione.Record(201), 12);
    EXPECT_EQ(commutazione.Record(204), 100);
}

namespace {

// A value typed without Tab, then the screen left by Esc or by a click on Exit: both leave the
// box first, so the value is taken, written and asked about the same way; Yes keeps it in the
// ECU and the working file.
TEST_F(CommutazioneLinea, TypedWithoutTab_EscLeavesAsAClickOnExitDoes_TheValueTakenAndAskedAbout)
{
    const struct
    {
        bool esc;
        const char *testo;
        int parola;
    } casi[] = {{true, "20", 100}, {false, "30", 150}};
    for (const auto &c : casi) {
        const bool esc = c.esc;
        SCOPED_TRACE(esc ? "Esc" : "click on Exit");
        domande.clear();
        Preparo();
        Apro();
        platform::TextBox &box = schermo->DatoComm(3);
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        QTest::keyClicks(&box, QStringLiteral(" ") + QLatin1String(c.testo));
        Rispondo(shell::Risposta::Si);
        if (esc)
            QTest::keyClick(&box, Qt::Key_Escape);
        else
            QTest::mouseClick(&schermo->Esci, Qt::LeftButton);
        ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo, AmbienteSensori::Testo("SEGNALAZIONI", "SEGNALAZIONE_55"));
        EXPECT_EQ(commutazione.Record(204), c.parola);
        EXPECT_EQ(Record(204), ecu::FormaStandard(c.parola));
        delete schermo.data();
    }
}

} // namespace

namespace {

// "Save the changes?" answered Yes while the link is being rebuilt (the ECU silent since the
// question opened): the answer is acted on, the working file saved with what the ECU took, and
// the screen closes with ECU and file equal.
TEST_F(CommutazioneLinea, ExitYesWhileTheLinkIsRebuilt_ActedOn_EcuAndFileEqual)
{
    Preparo();
    Apro();
    Modifico();
    bool rotto = false;
    // The ECU falls silent while the question waits: the link is lost and being rebuilt.
    Rispondo(shell::Risposta::Si, [this, &rotto] {
        linea->Muta = [](const QByteArray &) { return true; };
        rotto = Avanzo([] { return !kline::stato().Collegato; }, 3000);
    });
    QTest::mouseClick(&schermo->Esci, Qt::LeftButton);
    ASSERT_TRUE(rotto) << Traccia();
    linea->Muta = {};
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 6000)) << Traccia();
    EXPECT_EQ(domande.size(), 1u);
    EXPECT_EQ(commutazione.Record(204), 100);
    EXPECT_EQ(Record(204), "000100");
}

} // namespace

// A record of the set written "00X000" in the working file: the screen tells the file and the
// line when it opens; no edit goes to the ECU, and its leaving writes neither the file nor the
// ECU.
TEST_F(CommutazioneLinea, WorkingFileRecordNotANumber_RefusalToldWithTheLine_NothingWrittenToTheFileOrTheEcu)
{
    Preparo();
    ecu::FileRecord(cartella.file(QStringLiteral("ORBMAPPA.TMP"))).Scrivo(205, "00X000");
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    provabox::RispostaBox risposte;
    Apro();
    ASSERT_EQ(risposte.domande.size(), 1);
    EXPECT_TRUE(risposte.domande[0].contains(QStringLiteral("line 205: \"00X000\""))) << risposte.domande[0].toStdString();
    EXPECT_TRUE(risposte.domande[0].contains(QStringLiteral("ORBMAPPA.TMP"))) << risposte.domande[0].toStdString();
    Casella(3, QStringLiteral("5"));
    Polls();
    EXPECT_TRUE(commutazione.scritture.isEmpty());
    EXPECT_TRUE(schermo->EsciClick());
    EXPECT_TRUE(Avanzo([this] { return Chiuso(); }));
    Polls();
    EXPECT_TRUE(commutazione.scritture.isEmpty()) << "nothing written to the ECU";
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
    EXPECT_EQ(risposte.domande.size(), 1);
}
