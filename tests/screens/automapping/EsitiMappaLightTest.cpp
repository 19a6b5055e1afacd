// The outcome of the on-road auto-mapping screen's writes, end to end against the simulated
// ECU: the run's line, the line kept with Yes and the restore of No, each refused once or
// never answered, are told at once in the installer's words (the set and why, no LID), the
// line box marked, the unanswered write given up after the link's attempts; the screen stays
// usable and can be left, Yes saving only the line the ECU holds, so that afterwards the ECU's
// line and the working files agree.
#include "EsitiLight.h"
#include "screens/GuastiSalvataggio.h"

#include "screens/ScrittureVideata.h"
#include "screens/automapping/MappaLight.h"
#include "shell/Prove.h"

using namespace screens;
using namespace provalight;

namespace {

namespace S = ecu::SlotLight;

class EsitiMappaLight : public EsitiLight
{
protected:
    void SetUp() override
    {
        EsitiLight::SetUp();
        FileComeEcu();
    }
    // The line the run measured, other than the ECU's 2048 / -1000.
    void LineaDellaCorsa()
    {
        p.ParametriLight[S::M].Valore = 3000;
        p.ParametriLight[S::Q].Valore = -1500;
    }
    // The screen opened on the ECU's line with the run's line measured, before a save the
    // working files refuse: the file the fault is laid on.
    QString CorsaVersoIlGuasto(provasalvataggio::Guasto guasto)
    {
        light.ImpostoLinea(2048, -1000, 350);
        FileComeEcu();
        Apro();
        LineaDellaCorsa();
        return guasto == provasalvataggio::Guasto::MappaNonIntera ? Mappe() : Parametri();
    }
    // The next write starting so goes unanswered every time (and is not carried out), or is
    // refused once.
    void Guasto(const char *inizio, bool senzaRisposta)
    {
        const QByteArray i = Hex(inizio);
        if (senzaRisposta)
            linea->Muta = [i](const QByteArray &r) { return r.startsWith(i); };
        else
            rifiuto = i;
    }
    void Riparo()
    {
        linea->Muta = {};
        rifiuto.reset();
    }
    bool Quieto() { return EsitiLight::Quieto(*schermo); }
    // The line kept with the ECU answering: the screen closes, the files with the ECU's line.
    void EscoConSi()
    {
        Riparo();
        avvisi.clear();
        risposta = shell::Risposta::Si;
        schermo->Esci.Click();
        ASSERT_TRUE(Avanzo([this] { return Chiusa(); }, 3000)) << Ultime();
        EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
        EXPECT_EQ(light.M(), 3000u);
    }
    static QString Linea() { return kline::NomeInsieme(Hex("3bd0")); }
    static QString Correzione() { return kline::NomeInsieme(Hex("3b7c")); }
    // A run from the start with the ECU on its own line: the first two petrol points taken,
    // the car at the third, whose end writes the correction and the run's line.
    void AlTerzoPunto()
    {
        light.ImpostoLinea(2048, -1000, 350);
        light.strada.Avvio();
        FileComeEcu();
        Apro();
        ASSERT_TRUE(Punto(1, 5)) << Ultime();
        Prossima();
        ASSERT_TRUE(Punto(5, 8)) << Ultime();
        Prossima();
        ASSERT_TRUE(Avanzo([this] { return s.FaseLight == 8 && schermo->TastoStart.isEnabled(); }, 5000)) << Ultime();
        LineaDellaCorsa();
    }
};

TEST_F(EsitiMappaLight, TheRunsLineRefusedOrUnanswered_ToldMarkedAndUsable_YesThenKeepsItInTheEcuAndTheFiles)
{
    for (bool senzaRisposta : {false, true}) {
        SCOPED_TRACE(senzaRisposta ? "unanswered" : "refused");
        AlTerzoPunto();
        if (HasFatalFailure())
            return;
        avvisi.clear();
        const int scritte = Richieste("\x3B\xD0");
        Guasto("3bd0", senzaRisposta);
        schermo->TastoStart.Click();
        ASSERT_TRUE(Quieto()) << Ultime();
        Detto("NONPRESA", {Linea()}, senzaRisposta);
        if (senzaRisposta) {
            EXPECT_EQ(Richieste("\x3B\xD0") - scritte, kline::TentativiScrittura);
        }
        EXPECT_EQ(light.M(), 2048u);
        EXPECT_EQ(schermo->DatiG(4).BackColor(), ColoreNonPreso);
        EXPECT_EQ(schermo->DatiG(8).BackColor(), ColoreNonPreso);
        EXPECT_TRUE(schermo->isEnabled() && schermo->Esci.isEnabled());
        EXPECT_EQ(RecordFile(ecu::RecordLight::MBassa), 2048);
        EscoConSi();
        EcuComeFile();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(EsitiMappaLight, ACorrectionRefused_ToldByTheSetAndWhy_ThePointsLineNamesTheRefusalNotALostLink)
{
    AlTerzoPunto();
    if (HasFatalFailure())
        return;
    avvisi.clear();
    Guasto("3b7c", false);
    schermo->TastoStart.Click();
    ASSERT_TRUE(Quieto()) << Ultime();
    Detto("NONPRESA", {Correzione()}, false);
    const QString rifiutata = TestoLight("CORREZIONERIFIUTATA");
    ASSERT_TRUE(Avanzo([&] { return schermo->Segnalazione1.Caption() == rifiutata; }, 3000))
        << schermo->Segnalazione1.Caption().toStdString();
    EXPECT_TRUE(kline::stato().Collegato);
    EXPECT_TRUE(schermo->TastoStart.isEnabled());
}

struct CasoUscita
{
    const char *nome;
    int risposta;
    bool linea;             // the line fails, or else the correction
    bool senzaRisposta;
    const char *avviso;     // the notice's key; nullptr: none
    bool chiusa;            // the leaving ends with the screen closed
};

TEST_F(EsitiMappaLight, AnExitWriteRefusedOrUnanswered_YesSavesTheEcusLine_NoStaysWithItsMessage)
{
    const CasoUscita casi[] = {
        {"Yes, the line refused", shell::Risposta::Si, true, false, "USCITANONPRESA", true},
        {"Yes, the line unanswered", shell::Risposta::Si, true, true, "USCITANONPRESA", true},
        {"No, the correction refused", shell::Risposta::No, false, false, "RIPRISTINONONPRESO", false},
        {"No, the correction unanswered", shell::Risposta::No, false, true, "RIPRISTINONONPRESO", false},
        // The ECU refuses to take back the line it holds already: nothing is wrong.
        {"No, the line refused with the ECU's line unchanged", shell::Risposta::No, true, false, nullptr, true},
    };
    for (const CasoUscita &c : casi) {
        SCOPED_TRACE(c.nome);
        Riparo();
        light.ImpostoLinea(2048, -1000, 350);
        FileComeEcu();
        Apro();
        LineaDellaCorsa();
        avvisi.clear();
        const char *scrittura = c.linea ? "\x3B\xD0" : "\x3B\x7C";
        const int scritte = Richieste(scrittura);
        Guasto(c.linea ? "3bd0" : "3b7c", c.senzaRisposta);
        risposta = c.risposta;
        schermo->Esci.Click();
        if (c.chiusa) {
            ASSERT_TRUE(Avanzo([this] { return Chiusa(); }, 8000)) << Ultime();
            EXPECT_NE(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB")) << "no image to save";
        } else {
            ASSERT_TRUE(Quieto()) << Ultime();
            EXPECT_FALSE(Chiusa()) << "the screen stays with its message";
            EXPECT_TRUE(schermo->isEnabled() && schermo->Esci.isEnabled());
        }
        if (c.avviso)
            Detto(c.avviso, {c.linea ? Linea() : Correzione()}, c.senzaRisposta);
        else
            EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
        if (c.senzaRisposta) {
            EXPECT_EQ(Richieste(scrittura) - scritte, kline::TentativiScrittura);
        }
        EXPECT_EQ(light.M(), 2048u) << "the ECU keeps its line";
        if (!Chiusa())
            EscoConSi();
        EcuComeFile();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A whole run kept with Yes: its petrol points and minimum injection time go into the working
// files alone. When the leaving's write of the line is refused or never answered, the screen
// closes with the leaving's message and then the notice that those acquisitions wait there
// for the write-back; when the ECU takes the line, nothing is told and the save screen opens.
TEST_F(EsitiMappaLight, AWholeRunKept_TheLineNotTaken_ThePointsAndTheMinimumToldWaitingForTheWriteBack)
{
    RegistroMenuESalvataggio();
    struct Caso
    {
        const char *nome;
        std::optional<bool> senzaRisposta;   // the exit write refused or unanswered; taken: none
    };
    // The save screen of the last case stays open.
    const Caso casi[] = {{"refused", false}, {"unanswered", true}, {"taken", std::nullopt}};
    const QString inAttesa =
        shell::CompongoTesto(QStringLiteral("MappaLight"), QStringLiteral("ATTESARISCRITTURA"),
                             {TestoLight("ACQUISIZIONE.0") + QStringLiteral(", ") + TestoLight("ACQUISIZIONE.1")});
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Riparo();
        light.ImpostoLinea(2048, -1000, 350);
        light.strada.Avvio();
        light.fattoreCorrezione = 1024;
        FileComeEcu();
        Apro();
        ASSERT_TRUE(Corsa()) << "stopped in state " << s.FaseLight << ": " << Ultime();
        ASSERT_TRUE(s.TOnMinCutOffLight) << "the run derived a minimum injection time";
        const std::uint32_t lineaCorsa = light.M();
        avvisi.clear();
        if (c.senzaRisposta)
            Guasto("3bd0", *c.senzaRisposta);
        risposta = shell::Risposta::Si;
        schermo->Esci.Click();
        ASSERT_TRUE(Avanzo([this] { return Chiusa(); }, 8000)) << Ultime();
        EXPECT_EQ(light.M(), lineaCorsa) << "the ECU holds the run's line either way";
        EXPECT_EQ(RecordFile(373), std::round(*s.TOnMinCutOffLight));
        if (!c.senzaRisposta) {
            EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
            EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
        } else {
            ASSERT_EQ(avvisi.size(), 2) << avvisi.join(u'\n').toStdString();
            EXPECT_TRUE(avvisi[0].contains(Linea())) << avvisi[0].toStdString();
            EXPECT_EQ(avvisi[1], inAttesa);
            EXPECT_NE(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
        }
        EXPECT_TRUE(shell::stato().ParametriModificati) << "the save screen offered for the write-back";
        shell::stato().ParametriModificati = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

namespace {

// The leaving's questions, each answered in turn; nothing left: the last again.
struct CasoDomande
{
    const char *nome;
    bool guidata;           // left by the guided installation's ESCI
    std::vector<int> risposte;
    bool ancora;            // the exit's own write of the line refused too
    const char *avviso;     // [INTERRUZIONI] key of the one notice; nullptr: none
    bool chiusa;
    std::uint32_t lineaEcu; // the M the ECU holds at the end
    // After the leaving's message, the notice that the run's petrol points wait in the working
    // files for the write-back.
    bool puntiInAttesa = false;
};

// The third petrol point ends and its line goes to the ECU; Esc (or the guided ESCI) at once,
// the write in flight as the leaving's questions open (the run's, then "Save the changes?" or
// the guided quit), and the ECU refuses it meanwhile. The refusal is told once, never while a
// question waits, in the words true where it is read: with the screen open where it stays;
// Yes sends the line again (taken: nothing to tell; refused again: the leaving's message once
// the screen has closed); No, and quitting the guided installation, leave the ECU's line with
// nothing to tell.
TEST_F(EsitiMappaLight, LineRefusedDuringTheExitQuestions_ToldOnceWhereTrue)
{
    namespace R = shell::Risposta;
    const CasoDomande casi[] = {
        {"Yes", false, {R::Si, R::Si}, false, nullptr, true, 3000},
        {"Yes, the line refused again", false, {R::Si, R::Si}, true, "USCITANONPRESA", true, 2048, true},
        {"No", false, {R::Si, R::No}, false, nullptr, true, 2048},
        {"Cancel", false, {R::Si, R::Annulla}, false, "NONPRESA", false, 2048},
        {"the run kept", false, {R::No}, false, "NONPRESA", false, 2048},
        {"guided, quit", true, {R::Si, R::Si}, false, nullptr, true, 2048},
        {"guided, not quit", true, {R::Si, R::No}, false, "NONPRESA", false, 2048},
    };
    for (const CasoDomande &c : casi) {
        SCOPED_TRACE(c.nome);
        Riparo();
        shell::stato().ProceduraGuidataAttiva = c.guidata;
        shell::stato().PassoGuidato = 7;
        AlTerzoPunto();
        if (HasFatalFailure())
            return;
        const int linee = Richieste("\x3B\xD0");
        Guasto("3bd0", false);
        schermo->TastoStart.Click();
        // Until the line's write is on the wire, not read by the ECU yet.
        ASSERT_TRUE(Avanzo([this, linee] {
            return kline::stato().UltimaTrama.mid(3, 2) == Hex("3bd0") && Richieste("\x3B\xD0") == linee;
        }, 5000)) << Ultime();
        avvisi.clear();
        std::size_t domanda = 0;
        bool inDomanda = false;
        std::vector<std::pair<bool, bool>> quando;   // told during a question, with the screen
        const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta, [&] {
            quando.emplace_back(inDomanda, !Chiusa());
        });
        shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int) {
            messaggi << testo;
            const int r = c.risposte[std::min(domanda, c.risposte.size() - 1)];
            if (domanda++ == 0) {
                inDomanda = true;
                EXPECT_TRUE(Avanzo([this] { return !rifiuto && !kline::stato().CodaSeguita.Attiva; })) << Ultime();
                inDomanda = false;
                if (c.ancora)
                    rifiuto = Hex("3bd0");
            }
            return r;
        });
        if (c.guidata)
            schermo->EsciTar.Click();
        else
            schermo->Esci.Click();
        if (c.chiusa) {
            ASSERT_TRUE(Avanzo([this] { return Chiusa(); }, 8000)) << Ultime();
        } else {
            Polls(2);
            EXPECT_FALSE(Chiusa());
            EXPECT_TRUE(schermo->isEnabled());
            EXPECT_EQ(schermo->DatiG(4).BackColor(), ColoreNonPreso);
        }
        QObject::disconnect(connessione);
        ASSERT_GE(domanda, c.risposte.size());
        if (!c.avviso) {
            EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
        } else {
            if (c.puntiInAttesa) {
                ASSERT_EQ(avvisi.size(), 2) << avvisi.join(u'\n').toStdString();
                EXPECT_EQ(avvisi[1], shell::CompongoTesto(QStringLiteral("MappaLight"),
                                                          QStringLiteral("ATTESARISCRITTURA"),
                                                          {TestoLight("ACQUISIZIONE.0")}));
                ASSERT_EQ(quando.size(), 2u);
                EXPECT_EQ(quando[1], std::make_pair(false, false)) << "told after the leaving's message";
                avvisi.removeLast();
                quando.pop_back();
            }
            Detto(c.avviso, {Linea()}, false);
            ASSERT_EQ(quando.size(), 1u);
            EXPECT_FALSE(quando[0].first) << "told while a question was open";
            EXPECT_EQ(quando[0].second, !c.chiusa) << "told with the screen it speaks of";
        }
        EXPECT_EQ(light.M(), c.lineaEcu);
        risposta = shell::Risposta::No;
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int) {
            messaggi << testo;
            return risposta;
        });
        if (!Chiusa()) {
            shell::stato().ProceduraGuidataAttiva = false;
            risposta = shell::Risposta::Si;
            schermo->Chiudo(false);
        }
        EcuComeFile();
        shell::stato().ProceduraGuidataAttiva = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

namespace {

// Yes keeps the run, the ECU takes its line, and the working files refuse the save (the map
// file not whole, the parameter file's folder taking nothing): one notice names the file and
// why, the files stay as they were.
TEST_F(EsitiMappaLight, WorkingFilesRefuseTheSave_NamedWithTheReason_TheFilesAsTheyWere)
{
    for (const provasalvataggio::CasoGuasto &g : provasalvataggio::Guasti) {
        SCOPED_TRACE(g.nome);
        const QString file = CorsaVersoIlGuasto(g.guasto);
        const provasalvataggio::GuastoSuFile guasto(g.guasto, file);
        // The line's records: the confirmed write brings the installation copies it carried into
        // the parameter file whatever the save does.
        std::vector<double> linea;
        for (int n = ecu::RecordLight::MAlta; n <= ecu::RecordLight::TonMin; ++n)
            linea.push_back(RecordFile(n));
        const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
        avvisi.clear();
        risposta = shell::Risposta::Si;
        schermo->Esci.Click();
        ASSERT_TRUE(Avanzo([this] { return Chiusa(); }, 3000)) << Ultime();
        ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
        EXPECT_TRUE(avvisi[0].startsWith(TestoLight("NONSALVATO") + QStringLiteral(" ("))) << avvisi[0].toStdString();
        EXPECT_TRUE(avvisi[0].contains(provasalvataggio::Motivo(g.guasto, file))) << avvisi[0].toStdString();
        for (int n = ecu::RecordLight::MAlta; n <= ecu::RecordLight::TonMin; ++n)
            EXPECT_EQ(RecordFile(n), linea[std::size_t(n - ecu::RecordLight::MAlta)]) << "record " << n;
        EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), mappe);
        EXPECT_EQ(light.M(), 3000u) << "the ECU took the line";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

namespace {

// Yes keeps the run, the ECU refuses its line and the working files refuse the save: the one
// notice names the line not taken and the file with the reason, never that the files were
// saved.
TEST_F(EsitiMappaLight, LineAndSaveRefused_OneNoticeNamesTheFileAndTheReason_NeverThatTheySaved)
{
    for (const provasalvataggio::CasoGuasto &g : provasalvataggio::Guasti) {
        SCOPED_TRACE(g.nome);
        Riparo();
        const QString file = CorsaVersoIlGuasto(g.guasto);
        const provasalvataggio::GuastoSuFile guasto(g.guasto, file);
        const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
        avvisi.clear();
        Guasto("3bd0", false);
        risposta = shell::Risposta::Si;
        schermo->Esci.Click();
        ASSERT_TRUE(Avanzo([this] { return Chiusa(); }, 8000)) << Ultime();
        Detto("USCITANONSALVATA", {Linea()}, false);
        ASSERT_EQ(avvisi.size(), 1);
        EXPECT_TRUE(avvisi[0].contains(provasalvataggio::Motivo(g.guasto, file))) << avvisi[0].toStdString();
        EXPECT_FALSE(avvisi[0].contains(kline::TestoInterruzione("USCITANONPRESA").section(u'.', 0, 0)));
        EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), mappe);
        EXPECT_EQ(light.M(), 2048u) << "the ECU keeps its line";
        Riparo();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
