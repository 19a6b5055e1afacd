// The online mapping-mode editor end to end against the simulated ECU on the fake line: the
// opening (the 0xD0 read under 280, the live records polled, the two charts fed), the MARCIA
// and MINIMO corrections and the TON min field with the writes they send, the changeover
// button, the answers to leaving (Yes, No with and without the link, Cancel, nothing changed),
// a late answer to the exit write, negative answers with the set refused or not, the layout.
#include "LineaMappaLight.h"
#include "screens/GuastiSalvataggio.h"
#include "screens/GuidaUtente.h"

#include "ecu/FileLavoro.h"
#include "ecu/live/CampioneGrafico.h"
#include "kline/Avvisi.h"
#include "kline/ListeSeguite.h"
#include "screens/automapping/ComandiModiLight.h"
#include "screens/automapping/ModiLight.h"
#include "screens/GuidaUtente.h"
#include "shell/Conversioni.h"
#include "platform/forms/NumberFormat.h"
#include "shell/Testi.h"
#include "support/PercorsoMostrato.h"

#include <QDir>

using namespace screens;
using namespace provalight;

namespace {

namespace S = ecu::SlotLight;

class ModiLightVideata : public LineaMappaLight
{
protected:
    void SetUp() override
    {
        LineaMappaLight::SetUp();
        light.strada.attiva = false;
        screens::RegistroModiLight();
        shell::edizione().EsponenteLight = 8;
        shell::stato().OpzioneScelta = 9;
        // M 1000, Q 4000, TON min 256 ticks: the minimum QD is 5000.
        light.ImpostoLinea(1000, 4000, 256);
    }
    void TearDown() override
    {
        delete modi.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LineaMappaLight::TearDown();
    }
    void AproModi(int polls = 2)
    {
        primaRichiesta = int(linea->Lette.size());
        ASSERT_TRUE(shell::AproVideata(QStringLiteral("ModiLight")));
        modi = ModiLightAperta();
        ASSERT_TRUE(modi);
        modi->resize(1000, 700);
        ASSERT_TRUE(Avanzo([this, polls] {
            return modi->isEnabled() && kline::stato().CodaMessaggi.PosizioneLista == -1
                   && Richieste("\x21\xA8") >= polls && Richieste("\x21\xA9") >= 1;
        })) << Ultime();
    }
    bool ChiusaModi() const { return shell::stato().VideataAttiva != shell::CodiceVideata::ModiLight; }
    // The writes confirmed: the screen enabled, nothing in flight.
    bool Quieto()
    {
        const kline::StatoLink &l = kline::stato();
        return Avanzo([this, &l] {
            return modi->isEnabled() && l.PossoInviare && l.MessaggioDifferito.Messaggio.isEmpty()
                   && l.CodaMessaggi.PosizioneLista == -1;
        });
    }
    static QString TestoModi(const char *chiave) { return shell::LeggoTesto(QStringLiteral("ModiLight"), QString::fromLatin1(chiave)); }
    double Valore(int slot) const { return p.ParametriLight[std::size_t(slot)].Valore; }
    double Record(int n) const { return ecu::FileRecord(Parametri(), ecu::FileRecord::Apertura::Lettura).Valore(n).value_or(-99999); }
    double Riga(int n) const { return ecu::FileRecord(Mappe(), ecu::FileRecord::Apertura::Lettura).Valore(n).value_or(-99999); }
    void Ton(const QString &testo)
    {
        modi->DatoTOn.GotFocus();
        modi->DatoTOn.setText(testo);
        modi->DatoTOn.LostFocus();
    }

    QPointer<ModiLight> modi;
};

TEST_F(ModiLightVideata, Opening_ReadsTheLine_PollsTheLiveRecords_TheChartsAndTheLayout)
{
    ecu::statoLight().CorrezioniLight = {5, -3};
    AproModi(4);
    EXPECT_EQ(Fatte().front(), "21 d0");
    EXPECT_EQ(codiciScritture, QList<int>{});
    EXPECT_EQ(modi->DatoDC(5).Caption(), "1000");
    EXPECT_EQ(modi->DatoDC(1).Caption(), "4000");
    EXPECT_EQ(modi->DatoTOn.Text(), "1.67");
    EXPECT_EQ(modi->DatoDC(4).Caption(), "5000");   // model 93: unconverted
    // The sliders back where they were, without acting.
    EXPECT_EQ(modi->ModiQD.Value(), 5);
    EXPECT_EQ(modi->ModiM.Value(), -3);
    EXPECT_EQ(modi->DatoDC(3).Caption(), "5");
    EXPECT_TRUE(Scritte().isEmpty());
    EXPECT_DOUBLE_EQ(s.AcquisizioniGas.Portata[1], 5000 * 100.0 / 105);
    EXPECT_TRUE(modi->BoxTar(0).isEnabled() && modi->BoxTar(1).isEnabled() && modi->Avanzate.isEnabled());
    EXPECT_EQ(modi->Segnalazione.Caption(), "");
    // The live values and the petrol-time chart fed by the 0xA8 answers.
    EXPECT_FALSE(modi->DatoM(0).Caption().isEmpty());
    // Every changeover value of the 0xA9 answers has its place: none fails the answer.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(modi->DatoTT2(i).Caption().isEmpty()) << i;
    EXPECT_EQ(linea->Lette.mid(primaRichiesta).count(QByteArray("\x81", 1)), 0) << "the link was never rebuilt";
    EXPECT_FALSE(modi->Grafico1.toolTip().isEmpty());
    EXPECT_GE(ecu::statoLive().CampioneVideata, 2);
    EXPECT_FALSE(modi->Commutatore.Visible()) << "model 93 has no changeover button";
    EXPECT_EQ(provaschermi::DifettiDisposizione(*modi).join(QStringLiteral("; ")).toStdString(), "");
    modi->Avanzate.Click();
    EXPECT_TRUE(modi->BoxMolt.Visible());
    EXPECT_FALSE(modi->Avanzate.isEnabled());
    modi->OKErr.Click();
    EXPECT_FALSE(modi->BoxMolt.Visible());
    EXPECT_TRUE(modi->Avanzate.isEnabled());
}

TEST_F(ModiLightVideata, Marcia_ScalesTheSavedM_QFollows_EachMoveOneWriteOfTheLine)
{
    AproModi();
    struct Caso
    {
        int posizione;
        double m, q;
    };
    // QD min 5000 stays; Q = 5000 - 256 x M / 256.
    for (const Caso &c : {Caso{10, 1100, 3900}, Caso{-100, 0, 5000}, Caso{100, 2000, 3000}}) {
        codiciScritture.clear();
        modi->ModiM.setValue(c.posizione);
        EXPECT_DOUBLE_EQ(Valore(S::M), c.m) << c.posizione;
        EXPECT_DOUBLE_EQ(Valore(S::Q), c.q) << c.posizione;
        EXPECT_DOUBLE_EQ(s.AcquisizioniGas.Portata[0], 5000) << c.posizione;
        EXPECT_EQ(s.CorrezioniLight[1], c.posizione);
        EXPECT_EQ(modi->DatoDC(0).Caption(), QString::number(c.posizione));
        EXPECT_EQ(modi->DatoDC(5).Caption(), QString::number(c.m));
        ASSERT_TRUE(Quieto()) << Ultime();
        EXPECT_EQ(codiciScritture, QList<int>{281}) << c.posizione;
        EXPECT_EQ(light.M(), std::uint32_t(c.m));
        EXPECT_EQ(light.Q(), int(c.q));
        EXPECT_EQ(light.TonMin(), 256);
    }
    // With the link down a move does nothing at all.
    kline::stato().Collegato = false;
    codiciScritture.clear();
    modi->ModiM.setValue(20);
    EXPECT_DOUBLE_EQ(Valore(S::M), 2000);
    EXPECT_EQ(modi->DatoDC(0).Caption(), "100");
    kline::stato().Collegato = true;
}

TEST_F(ModiLightVideata, Minimo_ScalesTheBaseQD_MinusHundredGoesOnToMinusNinetyNine_OneWrite)
{
    AproModi();
    modi->ModiQD.setValue(20);
    EXPECT_DOUBLE_EQ(s.AcquisizioniGas.Portata[0], 6000);
    EXPECT_DOUBLE_EQ(s.AcquisizioniGas.Portata[1], 5000);
    EXPECT_DOUBLE_EQ(Valore(S::Q), 6000 - 1000);
    ASSERT_TRUE(Quieto()) << Ultime();

    // A write not yet sent is replaced by the newer one: a single write with the -99 values.
    codiciScritture.clear();
    modi->ModiQD.setValue(-100);
    EXPECT_EQ(modi->ModiQD.Value(), -99);
    EXPECT_EQ(s.CorrezioniLight[0], -99);
    EXPECT_EQ(modi->DatoDC(3).Caption(), "-99");
    EXPECT_DOUBLE_EQ(s.AcquisizioniGas.Portata[0], 50);
    EXPECT_DOUBLE_EQ(s.AcquisizioniGas.Portata[1], 5000);
    ASSERT_TRUE(Quieto()) << Ultime();
    EXPECT_EQ(codiciScritture, QList<int>{281});
    EXPECT_EQ(light.Q(), 50 - 1000);
    EXPECT_EQ(light.M(), 1000u);

    // Put by code (disabled meanwhile) a position sends nothing.
    codiciScritture.clear();
    modi->PosizionoCorrezioni(7, 7);
    Polls(2);
    EXPECT_TRUE(codiciScritture.isEmpty());
}

TEST_F(ModiLightVideata, TonMin_Within1And20_TicksByTheEcuTick_BeyondRefusedWithTheRange_TheSameValueSendsNothing)
{
    AproModi();
    const QString rifiuto = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FUORILIMITI_CAMPO"));
    struct Caso
    {
        const char *testo;
        const char *mostrato;
        double tick;
        double ms;
        bool rifiutato;
    };
    // 0.5 and 25 ms are refused, not held at 1 and 20: the field takes its text back, TON min
    // keeps its value and nothing goes to the ECU.
    for (const Caso &c : {Caso{"10", "10.00", 8.0, 10.0, false}, Caso{"0.5", "10.00", 8.0, 10.0, true},
                          Caso{"25", "10.00", 8.0, 10.0, true}, Caso{"1", " 1.00", 6.510417, 1.0, false},
                          Caso{"20", "20.00", 6.510417, 20.0, false}, Caso{"10", "10.00", 6.510417, 10.0, false}}) {
        SCOPED_TRACE(c.testo);
        shell::edizione().TickCentralina = c.tick;
        messaggi.clear();
        modi->DatoTOn.setText(QStringLiteral("10.00"));
        if (!c.rifiutato)
            modi->DatoTOn.setText(QStringLiteral("3.00"));
        Ton(c.testo);
        EXPECT_EQ(modi->DatoTOn.Text(), c.mostrato);
        EXPECT_EQ(Valore(S::TonMin), shell::ConvertoMsInTick(c.ms));
        if (c.rifiutato) {
            ASSERT_EQ(messaggi.size(), 1);
            EXPECT_EQ(messaggi[0], rifiuto.arg(TestoModi("LABTT.3"), QString::fromLatin1(c.testo),
                                               QStringLiteral("1.00"), QStringLiteral("20.00")));
        } else {
            EXPECT_TRUE(messaggi.isEmpty());
        }
        ASSERT_TRUE(Quieto()) << Ultime();
    }
    EXPECT_EQ(light.TonMin(), 1536);
    // Q kept: only the minimum QD moved.
    EXPECT_DOUBLE_EQ(Valore(S::Q), 4000);
    EXPECT_DOUBLE_EQ(s.AcquisizioniGas.Portata[0], 1536 * 1000 / 256.0 + 4000);

    codiciScritture.clear();
    Ton("10.00");
    Ton("abc");
    EXPECT_EQ(modi->DatoTOn.Text(), "10.00") << "a text that is no number takes the previous back";
    Polls(2);
    EXPECT_TRUE(codiciScritture.isEmpty());
}

TEST_F(ModiLightVideata, TonMin_AnUneditedWordGoesBackAsRead)
{
    // 1537 ticks show 10.01 ms, which would go back as 1538.
    light.ImpostoLinea(1000, 4000, 1537);
    AproModi();
    EXPECT_EQ(modi->DatoTOn.Text(), "10.01");
    modi->ModiM.setValue(10);
    ASSERT_TRUE(Quieto()) << Ultime();
    EXPECT_EQ(light.TonMin(), 1537);
    EXPECT_EQ(light.M(), 1100u);
}

TEST_F(ModiLightVideata, Leaving_NoChange_Cancel_Yes_NoWithAndWithoutTheLink)
{
    AproModi();
    // Nothing changed: closed at once.
    modi->Esci.Click();
    EXPECT_TRUE(ChiusaModi());
    EXPECT_TRUE(messaggi.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Cancel stays; No without the link cannot put back the line the ECU took: the screen
    // stays with that said, nothing written; Yes then keeps the ECU's line.
    AproModi();
    modi->ModiM.setValue(10);
    ASSERT_TRUE(Quieto());
    risposta = shell::Risposta::Annulla;
    modi->Esci.Click();
    EXPECT_FALSE(ChiusaModi());
    EXPECT_DOUBLE_EQ(Valore(S::M), 1100);
    QStringList detti;
    const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                              [&detti](const QString &t) { detti << t; });
    kline::stato().Collegato = false;
    codiciScritture.clear();
    risposta = shell::Risposta::No;
    int tasto = platform::key::Escape;
    modi->KeyDown(tasto, 0);
    EXPECT_FALSE(ChiusaModi());
    EXPECT_TRUE(codiciScritture.isEmpty());
    EXPECT_EQ(messaggi.size(), 2);
    EXPECT_EQ(detti, QStringList{kline::TestoInterruzione("SENZACOLLEGAMENTO")});
    QObject::disconnect(connessione);
    kline::stato().Collegato = true;
    risposta = shell::Risposta::Si;
    modi->Esci.Click();
    EXPECT_TRUE(ChiusaModi());
    EXPECT_EQ(Record(ecu::RecordLight::MBassa), 1100);
}

// Yes with the working files refusing the save (the map file not whole, the parameter file's
// folder taking nothing): the screen stays with the trim, its message names the file and why,
// the files are as they were.
TEST_F(ModiLightVideata, YesWithTheWorkingFilesRefused_NamedWithTheReason_TheFilesAsTheyWere)
{
    for (const provasalvataggio::CasoGuasto &g : provasalvataggio::Guasti) {
        SCOPED_TRACE(g.nome);
        AproModi();
        modi->ModiM.setValue(10);
        ASSERT_TRUE(Quieto()) << Ultime();
        const QString file = g.guasto == provasalvataggio::Guasto::MappaNonIntera ? Mappe() : Parametri();
        std::optional<provasalvataggio::GuastoSuFile> guasto(std::in_place, g.guasto, file);
        const QByteArray parametri = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
        const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
        messaggi.clear();
        risposta = shell::Risposta::Si;
        modi->Esci.Click();
        EXPECT_FALSE(ChiusaModi());
        ASSERT_EQ(messaggi.size(), 2) << messaggi.join(u'\n').toStdString();
        EXPECT_TRUE(messaggi[1].startsWith(TestoModi("NONSALVATO") + QStringLiteral(" ("))) << messaggi[1].toStdString();
        EXPECT_TRUE(messaggi[1].contains(provasalvataggio::Motivo(g.guasto, file))) << messaggi[1].toStdString();
        EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), parametri);
        EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), mappe);
        EXPECT_DOUBLE_EQ(Valore(S::M), 1100) << "the trim stays on the screen";
        // The user guide quotes the reason's text.
        const char *chiave = g.guasto == provasalvataggio::Guasto::MappaNonIntera ? "MAPPA_NON_INTERA" : "FILE_NON_SCRITTO";
        EXPECT_TRUE(provaguida::TestoGuida().contains(provaguida::CitazioneGuida(shell::TestoSegnalazioni(chiave)))) << chiave;
        guasto.reset();
        risposta = shell::Risposta::No;
        modi->Esci.Click();
        ASSERT_TRUE(Avanzo([this] { return ChiusaModi(); })) << Ultime();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ModiLightVideata, Yes_SavesTheFilesOnly_NoAtTheReopeningPutsBackTheLineOfThisOpening_TheTrimStays)
{
    AproModi();
    modi->ModiM.setValue(10);
    modi->ModiQD.setValue(20);
    ASSERT_TRUE(Quieto()) << Ultime();
    const double m = Valore(S::M), q = Valore(S::Q);
    codiciScritture.clear();
    risposta = shell::Risposta::Si;
    modi->Esci.Click();
    EXPECT_TRUE(ChiusaModi());
    EXPECT_TRUE(codiciScritture.isEmpty()) << "the ECU holds the line already";
    EXPECT_EQ(Record(ecu::RecordLight::MBassa), m);
    EXPECT_EQ(Record(ecu::RecordLight::QBassa), std::round(q));
    EXPECT_EQ(Riga(18), m);
    EXPECT_TRUE(shell::stato().VideataModificata[9]);
    EXPECT_EQ(s.CorrezioniLight, (std::array<int, 2>{20, 10}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Reopened: the sliders where they were, the saved copies (the sliders' base) those before
    // the first opening's edits. A further trim, then No: the ECU goes back to the line read
    // at this opening with its sliders, and the trim saved with Yes stays in the files.
    AproModi();
    EXPECT_EQ(modi->ModiM.Value(), 10);
    EXPECT_EQ(modi->ModiQD.Value(), 20);
    EXPECT_DOUBLE_EQ(p.ParametriLight[S::M].ValoreSalvato, 1000);
    EXPECT_DOUBLE_EQ(Valore(S::M), 1100);
    const std::uint32_t mLetta = light.M();
    const int qLetta = light.Q();
    modi->ModiM.setValue(30);
    ASSERT_TRUE(Quieto()) << Ultime();
    EXPECT_EQ(light.M(), 1300u);
    codiciScritture.clear();
    risposta = shell::Risposta::No;
    modi->Esci.Click();
    ASSERT_TRUE(Avanzo([this] { return ChiusaModi(); })) << Ultime();
    EXPECT_EQ(codiciScritture, QList<int>{282});
    EXPECT_EQ(light.M(), mLetta);
    EXPECT_EQ(light.Q(), qLetta);
    EXPECT_EQ(s.CorrezioniLight, (std::array<int, 2>{20, 10}));
    if (modi) {
        EXPECT_EQ(modi->ModiM.Value(), 10) << "the slider back where this opening found it";
    }
    EXPECT_TRUE(shell::stato().VideataModificata[9]);
    EXPECT_TRUE(shell::stato().ParametriModificati) << "the earlier Yes still to be saved";
    EXPECT_EQ(Record(ecu::RecordLight::MBassa), m);
    EXPECT_EQ(Record(ecu::RecordLight::QBassa), std::round(q));
    EXPECT_EQ(Riga(18), m);
    // Reopened, the sliders where the earlier Yes left them; the user guide says this choice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AproModi();
    EXPECT_EQ(modi->ModiM.Value(), 10);
    EXPECT_EQ(modi->ModiQD.Value(), 20);
    // Nothing touched at this opening: leaving asks nothing, the line kept with Yes being no
    // change of this opening.
    ASSERT_TRUE(Quieto()) << Ultime();
    messaggi.clear();
    codiciScritture.clear();
    modi->Esci.Click();
    EXPECT_TRUE(ChiusaModi());
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    EXPECT_TRUE(codiciScritture.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AproModi();
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
        "No undoes this opening only: the ECU goes back to the line this opening read and the sliders to where this "
        "opening found them, while a line kept with Yes at an earlier opening stays in the ECU and the working files, and "
        "leaving the tuning group still opens the save screen for it.")));
}

// Each line write carries the installation copies the live record gave (bytes 163 and 164)
// and the displacement: once the ECU has confirmed it, the working file holds those words as
// the ECU does, here with the ECU's sensor byte apart from the file's (ecusim's "light
// sensors"); Yes then saves the line beside them, No puts the line back and the words stay.
TEST_F(ModiLightVideata, EachLineWriteConfirmed_TheFileHoldsTheInstallationWordsItCarried)
{
    for (const auto &[r, posizione] : {std::pair{shell::Risposta::Si, 10}, std::pair{shell::Risposta::No, 20}}) {
        SCOPED_TRACE(r == shell::Risposta::Si ? "Yes" : "No");
        provaimpianto::ScrivoRecord(Parametri(), 163, 0x0119);
        provaimpianto::ScrivoRecord(Parametri(), 164, 0x22);
        provaimpianto::ScrivoRecord(Parametri(), 166, 1598);
        memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(163), 0x0119);
        light.ImpostoSensori(0x39);
        shell::stato().ParametriModificati = false;
        AproModi();
        modi->ModiM.setValue(posizione);
        ASSERT_TRUE(Quieto()) << Ultime();
        const auto uguali = [this] {
            for (int n : {163, 164, 166})
                EXPECT_EQ(Record(n), std::int16_t(memoria.Parola(ecusim::MemoriaEcu::IndirizzoRecord(n)))) << n;
        };
        EXPECT_EQ(light.Record(163), 0x0139) << "the ECU's own byte went back";
        uguali();
        EXPECT_TRUE(shell::stato().ParametriModificati);
        risposta = r;
        modi->Esci.Click();
        ASSERT_TRUE(Avanzo([this] { return ChiusaModi(); })) << Ultime();
        uguali();
        EXPECT_EQ(Record(163), 0x0139);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A working file whose record 164 holds no word is refused when the screen opens, naming the
// file and the line: a slider moved writes no line, and the file stays as it was.
TEST_F(ModiLightVideata, AWorkingFileRecordNotANumber_ToldAtTheOpening_NoLineWritten_TheFileAsItWas)
{
    ecu::FileRecord(Parametri()).Scrivo(164, "00AB00");
    light.ImpostoSensori(0x39);
    const QByteArray prima = ecu::FileRecord(Parametri(), ecu::FileRecord::Apertura::Lettura).Tutto();
    AproModi();
    const QString riga = shell::TestoSegnalazioni("RIGA_NON_PAROLA")
                             .arg(testsupport::PercorsoMostrato(Parametri()), QStringLiteral("164"), QStringLiteral("00AB00"));
    ASSERT_EQ(messaggi.filter(riga).size(), 1) << messaggi.join(QStringLiteral(" / ")).toStdString();
    codiciScritture.clear();
    modi->ModiM.setValue(10);
    ASSERT_TRUE(Quieto()) << Ultime();
    EXPECT_EQ(codiciScritture, QList<int>{}) << "no line written";
    EXPECT_EQ(ecu::FileRecord(Parametri(), ecu::FileRecord::Apertura::Lettura).Tutto(), prima);
}

TEST_F(ModiLightVideata, No_SlidersToZeroWithoutAWrite_OneRestoringWrite_ClosedOnItsConfirmation)
{
    AproModi();
    modi->ModiM.setValue(30);
    modi->ModiQD.setValue(-10);
    ASSERT_TRUE(Quieto()) << Ultime();
    codiciScritture.clear();
    risposta = shell::Risposta::No;
    modi->Esci.Click();
    EXPECT_FALSE(ChiusaModi()) << "it waits for the confirmation";
    EXPECT_EQ(modi->ModiM.Value(), 0);
    EXPECT_EQ(modi->ModiQD.Value(), 0);
    ASSERT_TRUE(Avanzo([this] { return ChiusaModi(); })) << Ultime();
    EXPECT_EQ(codiciScritture, QList<int>{282});
    EXPECT_EQ(light.M(), 1000u);
    EXPECT_EQ(light.Q(), 4000);
    EXPECT_EQ(s.CorrezioniLight, (std::array<int, 2>{0, 0}));
}

TEST_F(ModiLightVideata, AnExitWriteUnanswered_GoesAgainAfterTheRebuild_ThenCloses)
{
    AproModi();
    modi->ModiM.setValue(30);
    ASSERT_TRUE(Quieto()) << Ultime();
    risposta = shell::Risposta::No;
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xD0") && silenzi-- > 0; };
    codiciScritture.clear();
    const int prima = Richieste("\x3B\xD0");
    modi->Esci.Click();
    ASSERT_TRUE(Avanzo([this] { return ChiusaModi(); }, 5000)) << Ultime();
    EXPECT_EQ(Richieste("\x3B\xD0") - prima, 2) << "sent, unanswered, sent again";
    EXPECT_EQ(codiciScritture, QList<int>{282}) << "the one answered";
    EXPECT_EQ(Richieste("\x21\xD0"), 1) << "the set is not read again";
    EXPECT_EQ(light.M(), 1000u);
}

TEST_F(ModiLightVideata, AnEditUnanswered_TheLineGoesAgainAfterTheRebuild_ARefusedOneIsTold)
{
    AproModi();
    QStringList detti;
    const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                              [&detti](const QString &t) { detti << t; });
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xD0") && silenzi-- > 0; };
    const int prima = Richieste("\x3B\xD0");
    const int ricostruzioni = int(linea->Lette.count(QByteArray("\x81", 1)));
    codiciScritture.clear();
    modi->ModiM.setValue(10);
    const kline::StatoLink &l = kline::stato();
    ASSERT_TRUE(Avanzo([this, &l] {
        return light.M() == 1100u && l.Collegato && modi->isEnabled() && l.MessaggioDifferito.Messaggio.isEmpty();
    }, 5000)) << Ultime();
    ASSERT_TRUE(Quieto()) << Ultime();
    EXPECT_GT(linea->Lette.count(QByteArray("\x81", 1)), ricostruzioni) << "the link was rebuilt";
    EXPECT_EQ(Richieste("\x3B\xD0") - prima, 2) << "sent, unanswered, sent again";
    EXPECT_EQ(codiciScritture, QList<int>{281}) << "the one answered";
    EXPECT_EQ(light.Q(), 3900);
    EXPECT_EQ(light.TonMin(), 256);
    EXPECT_EQ(Richieste("\x21\xD0"), 1) << "the set is not read again over the edit";
    EXPECT_DOUBLE_EQ(Valore(S::M), 1100);
    EXPECT_TRUE(detti.isEmpty()) << detti.join(QStringLiteral("; ")).toStdString();

    // A line the ECU refuses is told, and the screen stays.
    rifiuto = Hex("3bd0");
    modi->ModiM.setValue(20);
    ASSERT_TRUE(Quieto()) << Ultime();
    EXPECT_EQ(detti.size(), 1);
    EXPECT_EQ(light.M(), 1100u);
    EXPECT_FALSE(ChiusaModi());
    QObject::disconnect(connessione);
}

TEST_F(ModiLightVideata, NegativeAnswers_TheQueueStopped_TheFramesEnabledUnlessRefused)
{
    for (bool rifiutata : {false, true}) {
        provaimpianto::ScrivoRecord(Parametri(), ecu::RecordLight::Rifiuto, rifiutata ? 1 : 0);
        AproModi();
        EXPECT_EQ(modi->Segnalazione.Caption(), rifiutata ? TestoModi("SEGNALAZIONE.0") : QString());
        EXPECT_EQ(modi->BoxTar(0).isEnabled(), !rifiutata);
        // The TON field is inside the advanced box: reached through code when refused.
        rifiuto = Hex("3bd0");
        Ton("12");
        ASSERT_TRUE(Quieto()) << Ultime();
        EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1);
        EXPECT_TRUE(modi->isEnabled());
        EXPECT_FALSE(ChiusaModi());
        EXPECT_EQ(modi->BoxTar(1).isEnabled(), !rifiutata) << rifiutata;
        EXPECT_EQ(modi->Avanzate.isEnabled(), !rifiutata);
        // The TON min the ECU did not take is said on the message line, unless the refusal of
        // the mapping holds it.
        EXPECT_EQ(modi->Segnalazione.Caption(), rifiutata ? TestoModi("SEGNALAZIONE.0")
                                                          : kline::TestoInterruzione("RIGANONPRESE").arg(TestoModi("LABTT.3")));
        // A refused restore of the line the ECU holds already closes the screen.
        risposta = shell::Risposta::No;
        rifiuto = Hex("3bd0");
        modi->Esci.Click();
        ASSERT_TRUE(Avanzo([this] { return ChiusaModi(); })) << Ultime();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ModiLightVideata, Changeover_ByTheSwitchPosition_QDInMgPerStroke_OnTheChangeoverModels)
{
    shell::ImpostoEdizione(QStringLiteral("V93M"));
    shell::edizione().EsponenteLight = 8;
    AproModi();
    EXPECT_TRUE(modi->Commutatore.Visible());
    EXPECT_TRUE(modi->LabTT(18).Visible());
    EXPECT_EQ(modi->DatoDC(4).Caption(), platform::formatNumber(5000 / 1024.0, u"#0.00"));
    for (int posizione : {1, 0}) {
        light.posizioneCommutatore = posizione;
        Polls(3);
        codiciScritture.clear();
        int tasto = platform::key::F1 + 4;
        modi->KeyDown(tasto, 0);
        ASSERT_TRUE(Quieto()) << Ultime();
        EXPECT_EQ(codiciScritture, QList<int>{281});
        EXPECT_EQ(Scritte().back(), QByteArray::fromHex(posizione ? "3bce00" : "3bce01"));
    }
    EXPECT_EQ(provaschermi::DifettiDisposizione(*modi).join(QStringLiteral("; ")).toStdString(), "");
}

} // namespace
