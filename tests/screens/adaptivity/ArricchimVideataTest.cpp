// The online self-adaptivity screen end to end: the real link on a fake line, the simulated
// ECU answering the breakpoints and the installation set, its memory the three maps and the
// enable byte, the light set M and Q, the lambda-probe set and the live record 0xAA. The
// start reads in order, the maps on the grids and in the planes, the enable byte on boxes and
// tabs, the live data and the working point, the leaving (Yes, No, Cancel, a lost or refused
// exit write), a bad row answer and a lost answer during the reads.
#include "screens/sensors/AmbienteLinea.h"
#include "screens/DifettiDisposizione.h"
#include "screens/GuastiSalvataggio.h"
#include "screens/GuidaUtente.h"

#include "simulator/ImpiantoSimulato.h"
#include "simulator/LambdaSimulata.h"
#include "simulator/LightSimulata.h"
#include "simulator/LiveData.h"

#include "ecu/installation/Installazione.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/live/CollegamentoLive.h"
#include "ecu/live/TestiLive.h"
#include "kline/ListeSeguite.h"
#include "screens/ScrittureVideata.h"
#include "screens/adaptivity/Arricchim.h"
#include "screens/adaptivity/MappePredefinite.h"
#include "MappePredefiniteProva.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "screens/automapping/BracciLight.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Videate.h"

#include <QPointer>
#include <QTest>

using namespace screens;
using namespace provasensori;
using M = MappaArricchim;

namespace {

constexpr std::uint32_t Bianco = 0xFFFFFF;

class LineaArricchimVideata : public AmbienteLinea
{
protected:
    void SetUp() override
    {
        AmbienteLinea::SetUp();
        Edizione(QStringLiteral("93 KPW"));
        ecu::CollegoDatiLive();
        ecu::RegistroBracciImpianto(ecu::BracciLettura());
        ecu::RegistroBracciLambda(ecu::BracciLettura());
        RegistroBracciLight();
        RegistroBracciArricchim();
        RegistroArricchim();
        // States 0 to 7, as the ECU and the tool leave them (a cell without colour among them).
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                memoria.mappe[2][std::size_t(r)][std::size_t(c)] = std::uint16_t((r + c) % 8);
        live.copione = [this](int k) {
            ecusim::ValoriLive v = ecusim::ValoriGenerati(k);
            v.m = std::int32_t(light.M());
            v.q = light.Q();
            if (valori)
                valori(v);
            return v;
        };
    }
    void TearDown() override
    {
        delete schermo.data();
        AmbienteLinea::TearDown();
    }
    std::optional<QByteArray> SetSimulati(const QByteArray &r) override
    {
        richieste.push_back({r, kline::stato().CodiceRichiesta});
        if (rifiuto && r == *rifiuto) {
            rifiuto.reset();
            return QByteArray(1, char(0x7F)) + r[0] + char(0x22);
        }
        if (risposta)
            if (auto a = risposta(r))
                return a;
        if (auto a = impianto.Rispondo(r))
            return a;
        if (auto a = lambda.Rispondo(r))
            return a;
        if (auto a = light.Rispondo(r))
            return a;
        if (auto a = live.Rispondo(r))
            return a;
        return AmbienteLinea::SetSimulati(r);
    }
    bool Pronto() const
    {
        return schermo && schermo->LetturaConclusa() && schermo->isEnabled()
               && kline::stato().SequenzaMessaggi.PosizioneLista == -1;
    }
    int Letture(const char *inizio, std::size_t da = 0) const
    {
        int k = 0;
        for (std::size_t i = da; i < richieste.size(); ++i)
            k += richieste[i].payload.startsWith(QByteArray(inizio, 2)) ? 1 : 0;
        return k;
    }
    // Opened by the menu's way, its reads run and the live record polled a few times.
    void Apro(int polls = 2)
    {
        ASSERT_TRUE(shell::AproVideata(QStringLiteral("Arricchim")));
        schermo = ArricchimAperto();
        ASSERT_TRUE(schermo);
        schermo->resize(1000, 700);
        const std::size_t da = richieste.size();
        ASSERT_TRUE(Avanzo([this, polls, da] { return Pronto() && Letture("\x21\xAA", da) >= polls; }));
    }
    // The petrol map in order (rising along its rows and columns), the screen opened, shown
    // and active, its petrol tab in front.
    void AproInOrdine()
    {
        shell::stato().SeparatoreDecimale = u'.';
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                memoria.mappe[0][std::size_t(r)][std::size_t(c)] = std::uint16_t(400 + 40 * c + 20 * r);
        Apro();
        if (HasFatalFailure())
            return;
        schermo->show();
        QApplication::setActiveWindow(schermo);
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
        schermo->ImpostoSchedaCorrente(SchedaBenzina);
    }
    void Poll(int n = 2)
    {
        const std::size_t da = richieste.size();
        ASSERT_TRUE(Avanzo([this, n, da] { return Letture("\x21\xAA", da) >= n; }));
    }
    // Until the screen is gone, or false.
    bool Chiusa(int passi = 3000)
    {
        const bool chiusa = Avanzo([] { return shell::stato().VideataAttiva != CodiceArricchimVideata; }, passi);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return chiusa && !ArricchimAperto();
    }
    // The live record's working point from now on.
    void Punto(int riga, int benzina, int arricchimento)
    {
        valori = [=](ecusim::ValoriLive &v) {
            v.rigaLavoro = riga;
            v.colonnaBenzina = benzina;
            v.colonnaArricchimento = arricchimento;
        };
    }
    std::uint32_t Colore(M m, int r, int c) const { return schermo->Griglia(m).cellBackColor(r, c); }
    // 25 % typed into the enrichment cell of row 3, column 4, and Enter: its row goes.
    void Digito25()
    {
        Arricchim &a = *schermo;
        a.ImpostoSchedaCorrente(SchedaArricchimento);
        a.MappaArr.setRow(2);
        a.MappaArr.setCol(3);
        a.MappaArr.GotFocus();
        ASSERT_TRUE(a.MappaP.Enabled());
        QTest::keyClicks(&a.MappaP, QStringLiteral("25"));
        QTest::keyClick(&a.MappaP, Qt::Key_Return);
    }
    void ControlloMappe(const char *quando) const
    {
        for (int m = 0; m < 3; ++m)
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c) {
                    const std::uint16_t w = memoria.mappe[std::size_t(m)][std::size_t(r)][std::size_t(c)];
                    ASSERT_EQ(schermo->TestoCella(M(m), r, c), TestoCella(M(m), ValoreMostrato(M(m), w)))
                        << quando << " map " << m << " " << r << "," << c;
                    ASSERT_EQ(statoArricchim().ParoleEcu[std::size_t(m)][std::size_t(r)][std::size_t(c)], w);
                }
    }

    struct Richiesta
    {
        QByteArray payload;
        int codice;
    };
    std::vector<Richiesta> richieste;
    ecusim::ImpiantoSimulato impianto;
    ecusim::LambdaSimulata lambda{memoria};
    ecusim::LightSimulata light{memoria};
    ecusim::DatiLive live;
    std::function<void(ecusim::ValoriLive &)> valori;
    std::function<std::optional<QByteArray>(const QByteArray &)> risposta;
    std::optional<QByteArray> rifiuto;
    QPointer<Arricchim> schermo;

    // The screen opened on the petrol map, 99 typed over its cell (1, 0), out of order, and
    // the order question answered with risposta after the link was lost and rebuilt under it
    // (the maps read again).
    struct DomandaRiletta
    {
        bool riletta = false;
        QString sottoDomanda;   // the cell's text while the question was still open
        QString ecu;            // its text before the value was typed
    };
    DomandaRiletta DomandaSopraCollegamentoPerso(int risposta)
    {
        shell::stato().SeparatoreDecimale = u'.';
        Apro();
        DomandaRiletta d;
        Arricchim &a = *schermo;
        a.ImpostoSchedaCorrente(SchedaBenzina);
        int persi = 0;
        Rispondo(risposta, [&] {
            const std::size_t da = richieste.size();
            linea->Muta = [&persi](const QByteArray &r) { return r == QByteArray("\x21\xAA", 2) && ++persi == 1; };
            d.riletta = Avanzo([this, da] { return Letture("\x21\xB4", da) >= 1 && Pronto(); });
            linea->Muta = nullptr;
            d.sottoDomanda = a.TestoCella(M::Benzina, 1, 0);
        });
        a.MappaBenz.setRow(1);
        a.MappaBenz.setCol(0);
        a.MappaBenz.GotFocus();
        EXPECT_TRUE(a.MappaA.Enabled());
        d.ecu = a.TestoCella(M::Benzina, 1, 0);
        // Typed over the cell's selected text and taken with Enter, as the installer does.
        QTest::keyClicks(&a.MappaA, QStringLiteral("99"));
        QTest::keyClick(&a.MappaA, Qt::Key_Return);
        EXPECT_EQ(domande.size(), 1u);
        if (!domande.empty()) {
            EXPECT_EQ(domande[0].testo, shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_56")));
        }
        EXPECT_EQ(persi, 1);
        return d;
    }
};

} // namespace

TEST_F(LineaArricchimVideata, Open_ReadsInOrder_MapsAxesAndPlanesAsTheEcuHolds)
{
    Apro();
    std::vector<Richiesta> lette;
    for (const Richiesta &r : richieste)
        if (r.payload != QByteArray("\x3E", 1))
            lette.push_back(r);
    ASSERT_GE(lette.size(), 53u);
    const std::vector<ecu::VoceLista> attese = ListaLettureArricchim();
    ASSERT_EQ(attese.size(), 53u);
    for (std::size_t i = 0; i < attese.size(); ++i) {
        EXPECT_EQ(lette[i].payload, attese[i].messaggio) << i;
        EXPECT_EQ(lette[i].codice, i == 0 ? 201 : 202) << i;
    }
    EXPECT_EQ(lette[49].payload, QByteArray("\x21\xBC\x40", 3));
    EXPECT_TRUE(lette[53].payload.startsWith(QByteArray("\x21\xAA", 2)));
    ControlloMappe("at the opening");

    // Planes: the opening copies hold the ECU's words; petrol as shown.
    const StatoArricchim &s = statoArricchim();
    EXPECT_EQ(s.Iniziale[1][3][4].Parola, memoria.mappe[1][3][4]);
    EXPECT_EQ(s.MappaBenzinaSalvata[5][6].Valore, ValoreMostrato(M::Benzina, memoria.mappe[0][5][6]));
    EXPECT_EQ(s.AbilitazioneEcu, 0x0F);
    // State colours on the petrol and enrichment grids.
    for (int c = 0; c < 16; ++c) {
        const qint32 atteso = shell::PrendoColoreStato((3 + c) % 8);
        if (atteso != -1) {
            EXPECT_EQ(Colore(M::Benzina, 3, c), std::uint32_t(atteso)) << c;
            EXPECT_EQ(Colore(M::Arricchimento, 3, c), std::uint32_t(atteso)) << c;
        }
    }
    // Axes: the mean of two breakpoints, throttle in percent.
    EXPECT_EQ(schermo->VettGiriC.TextMatrix(0, 0), QStringLiteral("988"));   // (800 + 1175) / 2
    EXPECT_EQ(schermo->VettGiriS.TextMatrix(15, 0), QStringLiteral("6613"));
    EXPECT_EQ(schermo->VettMAPC.TextMatrix(0, 2), QStringLiteral("550"));
    EXPECT_EQ(schermo->VettMapP.TextMatrix(0, 0), schermo->VettMAPS.TextMatrix(0, 0));
    EXPECT_FALSE(schermo->MappaStato.toolTip().isEmpty());
    // M and Q of the light set are the opening values.
    EXPECT_EQ(ecu::parametri().ValoriAutoadattativita[0].ValoreSalvato, double(light.M()));
    EXPECT_TRUE(schermo->AbilTab.isEnabled());
    EXPECT_TRUE(provaschermi::DifettiDisposizione(*schermo).isEmpty()) << provaschermi::DifettiDisposizione(*schermo).join('\n').toStdString();
}

TEST_F(LineaArricchimVideata, EnableByte_BoxesAndTabs_KpwAndNot)
{
    const struct { int byte; bool tabella, auto_; bool tab0, tab1; int corrente; } casi[] = {
        {0x00, false, false, false, false, SchedaStato},
        {0x05, true, false, false, true, SchedaStato},
        {0x0A, false, true, true, false, SchedaStato},
        {0x0F, true, true, true, true, -1},
        // By the byte's masks: bits 4 to 7 set read both off.
        {0x15, false, false, false, false, SchedaStato},
        {0x1F, false, false, false, false, SchedaStato},
        {0x25, false, false, false, false, SchedaStato},
    };
    for (bool kpw : {true, false}) {
        for (const auto &c : casi) {
            Edizione(QString::fromLatin1(kpw ? "93 KPW" : "93"));
            memoria.ImpostoAbilitazione(std::uint8_t(c.byte));
            Apro(1);
            const auto &a = ecu::parametri().AbilArricchimento;
            const std::string caso = (kpw ? "KPW " : "") + std::to_string(c.byte);
            EXPECT_EQ(a[0].ValoreSalvato, c.tabella ? 1.0 : 0.0) << caso;
            EXPECT_EQ(a[1].ValorePrecedente, c.auto_ ? 1.0 : 0.0) << caso;
            EXPECT_EQ(schermo->AbilTab.Value() != 0, c.tabella) << caso;
            EXPECT_EQ(schermo->AbilMB.Value() != 0, c.auto_) << caso;
            EXPECT_EQ(schermo->AbilMB.isEnabled(), kpw && c.tabella) << caso;
            EXPECT_EQ(schermo->TabMappe.TabVisible(SchedaBenzina), kpw) << caso;
            EXPECT_EQ(schermo->TabMappe.TabEnabled(SchedaBenzina), kpw && c.tab0) << caso;
            EXPECT_EQ(schermo->TabMappe.TabEnabled(SchedaArricchimento), c.tab1) << caso;
            EXPECT_TRUE(schermo->TabMappe.TabEnabled(schermo->TabMappe.Tab())) << caso;
            if (c.corrente >= 0) {
                EXPECT_EQ(schermo->TabMappe.Tab(), c.corrente) << caso;
            }
            // Nothing was written by setting the boxes.
            EXPECT_EQ(Letture("\x3B\xBC"), 0) << caso;
            schermo->ClickEsci();
            ASSERT_TRUE(Chiusa()) << caso;
        }
    }
}

// The enable byte through every way it goes: read from the ECU by its masks, saved into
// "MAPPA.TMP" on Yes by the online rule over the word the read left there, sent with the
// maps on No as the flags read, and a predefined map file's line 2 taken by the online
// reader's bits and sent so. The ECU keeps the byte it is sent; the test reads it back through
// the simulator's own answer to 0x21 0xBC 0x40. A byte read off is never written back on.
TEST_F(LineaArricchimVideata, EnableByte_ReadSavedAndSent_AByteReadOffNeverGoesBackOn)
{
    namespace FM = ecu::FileMappe;
    ecu::parametri().SegnaleGiri.Valore = 1;
    ecu::parametri().AbilSensori.Valore = 1;
    struct Caso
    {
        int byte;
        bool tabella, autoadattativita;   // as read from the ECU
        int salvata;                      // line 2 after Yes
        int mandata;                      // the ECU's byte after No
        int predefinita;                  // the ECU's byte after a predefined file with line 2 = byte
    } const casi[] = {
        {0x05, true, false, 0x05, 0x05, 0x05}, {0x0A, false, true, 0x0A, 0x0A, 0x0A},
        {0x0F, true, true, 0x0F, 0x0F, 0x0F},  {0x15, false, false, 0x00, 0x00, 0x05},
        {0x1F, false, false, 0x00, 0x00, 0x0F}, {0x25, false, false, 0x00, 0x00, 0x05},
    };
    auto Ecu = [this] {
        const std::optional<QByteArray> r = memoria.Servo(QByteArray("\x21\xBC\x40", 3));
        return r && r->size() == 4 ? int(std::uint8_t(r->at(3))) : -1;
    };
    auto Riga2 = [this] { return cartella.read(QStringLiteral("MAPPA.TMP")).mid(8, 6).toInt(); };
    for (const Caso &c : casi) {
        const std::string caso = std::to_string(c.byte);
        memoria.ImpostoAbilitazione(std::uint8_t(c.byte));
        letta = false;
        LeggoImmagine();
        ASSERT_EQ(Riga2(), c.byte) << caso;

        // The read, and Yes: the file takes the flags read, nothing is sent.
        Apro(1);
        EXPECT_EQ(schermo->AbilTab.Value() != 0, c.tabella) << caso;
        EXPECT_EQ(schermo->AbilMB.Value() != 0, c.autoadattativita) << caso;
        shell::stato().ModificheVideata = true;
        Rispondo(shell::Risposta::Si);
        std::size_t da = richieste.size();
        schermo->ClickEsci();
        ASSERT_TRUE(Chiusa()) << caso;
        EXPECT_EQ(Letture("\x3B\xBC", da), 0) << caso;
        EXPECT_EQ(Riga2(), c.salvata) << caso;
        EXPECT_EQ(Ecu(), c.byte) << caso;

        // No: the opening maps go back with the byte of the flags read.
        Apro(1);
        shell::stato().ModificheVideata = true;
        memoria.scrittureConfermate.clear();
        Rispondo(shell::Risposta::No);
        schermo->ClickEsci();
        ASSERT_TRUE(Chiusa(6000)) << caso;
        EXPECT_EQ(memoria.scrittureConfermate.size(), 49u) << caso;
        EXPECT_EQ(Ecu(), c.mandata) << caso;
        EXPECT_EQ(FM::LeggoAbilitazione(Ecu()), (FM::FlagAbilitazione{c.tabella, c.autoadattativita})) << caso;

        // A predefined map file whose line 2 is the byte: its bits, sent with its maps.
        memoria.ImpostoAbilitazione(std::uint8_t(c.byte));
        Apro(1);
        provaarricchim::FilePredefinito(QStringLiteral("PRED.A93"), c.byte);
        schermo->MappeDefault.Click();
        ASSERT_TRUE(schermo->BoxDefAperto()) << caso;
        ASSERT_TRUE(schermo->ListaARR.setFileName(QStringLiteral("PRED.A93")));
        schermo->ListaARR.Click();
        memoria.scrittureConfermate.clear();
        schermo->TastoOKMappe.Click();
        ASSERT_TRUE(Avanzo([this] { return memoria.scrittureConfermate.size() == 49; }, 6000)) << caso;
        EXPECT_EQ(Ecu(), c.predefinita) << caso;
        ASSERT_TRUE(Avanzo([this] { return Pronto(); })) << caso;
        Rispondo(shell::Risposta::Si);
        schermo->ClickEsci();
        ASSERT_TRUE(Chiusa()) << caso;
    }
}

TEST_F(LineaArricchimVideata, Live_DeviationColourAndValues)
{
    Apro();
    const struct { int gas; int riferimento; const char *testo; std::optional<std::uint32_t> colore; } casi[] = {
        {900, 0, "--------", std::nullopt},
        {1200, 1000, nullptr, Bianco},
        {1050, 1000, nullptr, 0x00FF00},
    };
    for (const auto &c : casi) {
        valori = [&c](ecusim::ValoriLive &v) {
            v.tempoGas = c.gas;
            v.tempoRiferimento = c.riferimento;
            v.m = 0;
        };
        Poll();
        const QString testo = schermo->DatoArr(0).Caption();
        if (c.testo) {
            EXPECT_EQ(testo, QString::fromLatin1(c.testo));
        } else {
            // Both times as their labels show them; the percent as the number it is.
            const double riferimento = shell::ConvertoTestoInNumero(schermo->DatoArr(8).Caption());
            const double atteso = (shell::ConvertoTestoInNumero(schermo->DatoArr(7).Caption()) - riferimento) / riferimento * 100;
            EXPECT_EQ(testo, QString::number(atteso, 'g', 15)) << c.gas;
            EXPECT_EQ(schermo->DatoArr(0).BackColor(), *c.colore) << c.gas;
        }
    }
    EXPECT_EQ(schermo->DatoArr(17).Caption().trimmed(), QStringLiteral("0"));
    EXPECT_EQ(ecu::parametri().ValoriAutoadattativita[0].Valore, 0.0);
    EXPECT_FALSE(schermo->Grafico.toolTip().isEmpty());
    EXPECT_EQ(schermo->DatoArr(10).Caption().trimmed(),
              QString::number(shell::ConvertoTestoInNumero(schermo->DatoArr(9).Caption())
                              - shell::ConvertoTestoInNumero(schermo->DatoArr(5).Caption())));

    // An answer that ends before the pressure P1: no pressure difference.
    risposta = [this](const QByteArray &r) -> std::optional<QByteArray> {
        if (r != QByteArray("\x21\xAA", 2))
            return std::nullopt;
        return live.Rispondo(r)->left(25);
    };
    Poll();
    EXPECT_EQ(schermo->DatoArr(9).Caption(), QStringLiteral("--------"));
    EXPECT_EQ(schermo->DatoArr(10).Caption(), QStringLiteral("--------"));
}

TEST_F(LineaArricchimVideata, Live_WorkingPoint_PaintedOnChangeSelectionKeptBadIndexPaintsNothing)
{
    Apro();
    // The grids' own colour, which a cell without a state colour takes back: not the white
    // of the working point.
    const QColor grigio(200, 200, 200);
    for (M m : {M::Benzina, M::Arricchimento}) {
        QPalette pal = schermo->Griglia(m).palette();
        pal.setColor(QPalette::Base, grigio);
        schermo->Griglia(m).setPalette(pal);
    }
    const std::uint32_t propria = std::uint32_t(platform::fromQColor(grigio));
    Punto(3, 4, 5);
    Poll();
    EXPECT_EQ(Colore(M::Benzina, 3, 4), Bianco);
    EXPECT_EQ(Colore(M::Arricchimento, 3, 5), Bianco);
    EXPECT_EQ(schermo->VettGiriP.Row(), 3);
    EXPECT_EQ(schermo->VettMAPC.Col(), 4);
    EXPECT_EQ(schermo->VettMAPS.Col(), 5);
    // The same point again repaints nothing.
    schermo->ColoroCella(M::Benzina, 3, 4, 0x123456);
    Poll();
    EXPECT_EQ(Colore(M::Benzina, 3, 4), 0x123456u);

    // A selection of several cells holding the new point keeps its colour and its anchor; the
    // old point gets its state colour back.
    statoArricchim().RigaGriglia = 9;
    statoArricchim().ColonnaGriglia = 8;
    const SelezioneGriglia selezione{9, 8, 7, 6};
    schermo->ImpostoSelezione(M::Arricchimento, selezione);
    const std::uint32_t prima = Colore(M::Arricchimento, 8, 7);
    Punto(8, 7, 7);
    Poll();
    EXPECT_EQ(Colore(M::Arricchimento, 8, 7), prima);
    EXPECT_EQ(schermo->Selezione(M::Arricchimento), selezione);
    const qint32 stato = shell::PrendoColoreStato((3 + 5) % 8);
    EXPECT_EQ(Colore(M::Arricchimento, 3, 5), stato == -1 ? propria : std::uint32_t(stato));
    EXPECT_EQ(Colore(M::Benzina, 8, 7), Bianco);

    // Index 16: only the old point gets its colours back. Then a 30-byte answer: nothing
    // painted. The link stays up throughout.
    const int letture = Letture("\x21\xB4");
    auto colori = [this] {
        std::vector<std::uint32_t> v;
        for (M m : {M::Benzina, M::Arricchimento})
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c)
                    v.push_back(r == 8 && c == 7 ? 0u : Colore(m, r, c));
        return v;
    };
    const std::vector<std::uint32_t> primaDi16 = colori();
    Punto(16, 7, 7);
    Poll();
    EXPECT_EQ(schermo->DatoArr(2).Caption().trimmed(), QStringLiteral("16"));
    EXPECT_EQ(colori(), primaDi16);
    const qint32 stato87 = shell::PrendoColoreStato((8 + 7) % 8);
    EXPECT_EQ(Colore(M::Benzina, 8, 7), stato87 == -1 ? propria : std::uint32_t(stato87));
    const std::vector<std::uint32_t> dopo16 = colori();
    risposta = [](const QByteArray &r) -> std::optional<QByteArray> {
        if (r == QByteArray("\x21\xAA", 2)) {
            QByteArray a("\x61\xAA", 2);
            a += QByteArray(28, char(2));
            return a;
        }
        return std::nullopt;
    };
    Poll(3);
    EXPECT_EQ(schermo->DatoArr(17).Caption(), ecu::TestoMancante());
    EXPECT_EQ(colori(), dopo16);
    EXPECT_TRUE(kline::stato().Collegato);
    EXPECT_EQ(Letture("\x21\xB4"), letture);
}

TEST_F(LineaArricchimVideata, Exit_NoChangeClosesYesSavesCancelStays)
{
    Apro();
    schermo->ClickEsci();
    EXPECT_TRUE(domande.empty());
    ASSERT_TRUE(Chiusa());

    // Yes: "MAPPA.TMP" holds the ECU's words, nothing is sent.
    LeggoImmagine();
    Apro();
    shell::stato().ModificheVideata = true;
    shell::stato().OpzioneScelta = 11;
    Rispondo(shell::Risposta::Si);
    const std::size_t da = richieste.size();
    schermo->ClickEsci();
    ASSERT_TRUE(Chiusa());
    EXPECT_EQ(Letture("\x3B\xBC", da), 0);
    EXPECT_TRUE(shell::stato().VideataModificata[11]);
    const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
    EXPECT_EQ(mappe.mid((337 + 16 * 2 + 3 - 1) * 8, 6).toInt(), std::int16_t(memoria.mappe[1][2][3]));

    // Cancel stays, usable; Yes without the working file, or with a working file whose records
    // no longer agree with its checksum, stays too, nothing marked, the reason told.
    Apro();
    shell::stato().ModificheVideata = true;
    Rispondo(shell::Risposta::Annulla);
    schermo->TabMappe.setEnabled(false);
    schermo->ClickEsci();
    EXPECT_TRUE(ArricchimAperto());
    EXPECT_TRUE(schermo->TabMappe.isEnabled());
    QFile::remove(cartella.file(QStringLiteral("MAPPA.TMP")));
    shell::stato().VideataModificata[11] = false;
    Rispondo(shell::Risposta::Si);
    domande.clear();
    schermo->ClickEsci();
    EXPECT_TRUE(ArricchimAperto());
    ASSERT_EQ(domande.size(), 2u);
    const QString mostrato = shell::PercorsoMostrato(cartella.file(QStringLiteral("MAPPA.TMP")));
    EXPECT_EQ(domande[1].testo, Testo("Arricchim", "NONSALVATO") + QStringLiteral(" (")
                                    + Testo("SEGNALAZIONI", "FILE_MANCANTE").arg(mostrato) + u')');
    EXPECT_FALSE(shell::stato().VideataModificata[11]);

    cartella.write(QStringLiteral("MAPPA.TMP"), mappe);
    provaimpianto::ScrivoRecord(cartella.file(QStringLiteral("MAPPA.TMP")), 40, 1234);   // line 1 left as it was
    const QByteArray guasta = cartella.read(QStringLiteral("MAPPA.TMP"));
    domande.clear();
    schermo->ClickEsci();
    EXPECT_TRUE(ArricchimAperto());
    ASSERT_EQ(domande.size(), 2u);
    EXPECT_TRUE(domande[1].testo.startsWith(Testo("Arricchim", "NONSALVATO"))) << domande[1].testo.toStdString();
    EXPECT_TRUE(domande[1].testo.contains(mostrato + QStringLiteral(" is not a whole map file"))) << domande[1].testo.toStdString();
    EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), guasta) << "no fresh checksum over the change";
    EXPECT_FALSE(shell::stato().VideataModificata[11]);
}

// Yes with the working map file refused by its save: the screen stays, its message names the
// file and why, and the file is as it was.
TEST_F(LineaArricchimVideata, YesWithTheWorkingMapFileRefused_NamedWithTheReason_TheFileAsItWas)
{
    LeggoImmagine();
    const QString file = cartella.file(QStringLiteral("MAPPA.TMP"));
    const QByteArray letto = cartella.read(QStringLiteral("MAPPA.TMP"));
    for (const provasalvataggio::CasoGuasto &g : provasalvataggio::Guasti) {
        SCOPED_TRACE(g.nome);
        cartella.write(QStringLiteral("MAPPA.TMP"), letto);
        Apro();
        shell::stato().ModificheVideata = true;
        std::optional<provasalvataggio::GuastoSuFile> guasto(std::in_place, g.guasto, file);
        const QByteArray prima = cartella.read(QStringLiteral("MAPPA.TMP"));
        Rispondo(shell::Risposta::Si);
        domande.clear();
        schermo->ClickEsci();
        EXPECT_TRUE(ArricchimAperto());
        ASSERT_EQ(domande.size(), 2u);
        EXPECT_TRUE(domande[1].testo.startsWith(Testo("Arricchim", "NONSALVATO") + QStringLiteral(" (")))
            << domande[1].testo.toStdString();
        EXPECT_TRUE(domande[1].testo.contains(provasalvataggio::Motivo(g.guasto, file))) << domande[1].testo.toStdString();
        EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), prima);
        guasto.reset();
        Rispondo(shell::Risposta::No);
        schermo->ClickEsci();
        ASSERT_TRUE(Chiusa());
    }
}

TEST_F(LineaArricchimVideata, Exit_MMovedInTheEcuAsks)
{
    Apro();
    valori = [](ecusim::ValoriLive &v) { v.m += 5; };
    Poll();
    Rispondo(shell::Risposta::Annulla);
    schermo->ClickEsci();
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_55"));
}

TEST_F(LineaArricchimVideata, Exit_NoSendsTheOpeningWordsAndClosesOn209_EvenAfterALostAnswer)
{
    for (bool persa : {false, true}) {
        Apro();
        const auto iniziale = memoria.mappe;
        const std::uint8_t abilitazione = memoria.Abilitazione();
        // The ECU's maps changed since the opening (as the installer's writes leave them).
        memoria.mappe[1][4][4] ^= 0x10;
        memoria.mappe[0][0][1] += 7;
        memoria.ImpostoAbilitazione(0x05);
        shell::stato().ModificheVideata = true;
        memoria.scrittureConfermate.clear();
        int scritture = 0;
        if (persa)
            linea->Muta = [&scritture](const QByteArray &r) { return r.startsWith('\x3B') && ++scritture == 10; };
        Rispondo(shell::Risposta::No);
        schermo->ClickEsci();
        ASSERT_TRUE(Chiusa(6000)) << persa;
        linea->Muta = nullptr;
        EXPECT_EQ(memoria.mappe, iniziale) << persa;
        EXPECT_EQ(memoria.Abilitazione(), abilitazione) << persa;
        // 49 writes, all of them again after the rebuild.
        EXPECT_EQ(memoria.scrittureConfermate.size(), persa ? 9u + 49u : 49u) << persa;
        EXPECT_FALSE(statoArricchim().ChiusuraDopoInvio);
    }
}

TEST_F(LineaArricchimVideata, Exit_NoRefusedKeepsTheScreenAndALaterWriteDoesNotClose)
{
    Apro();
    shell::stato().ModificheVideata = true;
    std::array<std::uint16_t, 16> riga{};
    for (int c = 0; c < 16; ++c)
        riga[std::size_t(c)] = memoria.mappe[0][2][std::size_t(c)];
    rifiuto = PayloadRiga(M::Benzina, 2, riga);
    Rispondo(shell::Risposta::No);
    schermo->ClickEsci();
    ASSERT_TRUE(Avanzo([this] { return !rifiuto && schermo->isEnabled(); }));
    Poll();
    EXPECT_TRUE(ArricchimAperto());
    EXPECT_FALSE(statoArricchim().ChiusuraDopoInvio);
    EXPECT_TRUE(schermo->TabMappe.isEnabled());
    // Told at once by the map and row not taken back, never by a LID.
    ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
    EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione("RIPRISTINONONPRESO").section(u'%', 0, 0)))
        << avvisi[0].toStdString();
    const QString nomeRiga = Testo("Arricchim", "NOMERIGA").arg(Testo("Arricchim", "TABMAPPE.0").remove(u'&')).arg(3);
    EXPECT_TRUE(avvisi[0].contains(nomeRiga)) << avvisi[0].toStdString();
    EXPECT_FALSE(avvisi[0].contains(QStringLiteral("BC"))) << avvisi[0].toStdString();
    // A box click writes the enable byte; its confirmation leaves the screen open.
    Rispondo(shell::Risposta::OK);
    ecu::parametri().SegnaleGiri.Valore = 1;
    ecu::parametri().AbilSensori.Valore = 1;
    const std::size_t da = richieste.size();
    schermo->AbilTab.setValue(0);
    ASSERT_TRUE(Avanzo([this, da] { return Letture("\x3B\xBC", da) >= 1 && kline::stato().CodiceRichiesta == -1; }));
    Poll();
    EXPECT_TRUE(ArricchimAperto());
}

// A row write the ECU refuses, or never answers (given up after the link's attempts, not
// sent on without end): told by its map and row, the cell marked with the installer's value,
// the screen usable; Yes saves the ECU's words.
class RigaNonPresa : public LineaArricchimVideata, public testing::WithParamInterface<bool> {};

TEST_P(RigaNonPresa, ToldByItsMapAndRow_Marked_TheScreenUsable_YesSavesTheEcusWords)
{
    const bool senzaRisposta = GetParam();
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            memoria.mappe[1][std::size_t(r)][std::size_t(c)] = ParolaDi(M::Arricchimento, 10);
    // The working files Yes saves into.
    LeggoImmagine();
    Apro();
    if (HasFatalFailure())
        return;
    Arricchim &a = *schermo;
    const auto riga = [](const QByteArray &r) { return r.startsWith("\x3B\xBC"); };
    if (senzaRisposta)
        linea->Muta = riga;
    else
        risposta = [riga](const QByteArray &r) -> std::optional<QByteArray> {
            if (riga(r))
                return QByteArray("\x7F\x3B\x22", 3);
            return std::nullopt;
        };
    // Every write the ECU read, answered or not (the simulator sees only those it answers).
    const qsizetype letteDa = linea->Lette.size();
    const auto scritteRiga = [this, letteDa] {
        int k = 0;
        for (qsizetype i = letteDa; i < linea->Lette.size(); ++i)
            k += linea->Lette[i].startsWith("\x3B\xBC") ? 1 : 0;
        return k;
    };
    Digito25();
    ASSERT_TRUE(Avanzo([this] {
        return !avvisi.isEmpty() && Pronto() && kline::stato().CodiceRichiesta == -1 && kline::stato().Collegato
            && kline::stato().Riletture.isEmpty();
    }, 6000));
    linea->Muta = nullptr;
    risposta = nullptr;
    EXPECT_EQ(scritteRiga(), senzaRisposta ? kline::TentativiScrittura : 1);
    ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
    const QString nome = Testo("Arricchim", "NOMERIGA").arg(Testo("Arricchim", "TABMAPPE.1").remove(u'&')).arg(3);
    EXPECT_TRUE(avvisi[0].contains(nome)) << avvisi[0].toStdString();
    EXPECT_FALSE(avvisi[0].contains(QStringLiteral("BC"))) << avvisi[0].toStdString();
    EXPECT_EQ(a.TestoCella(M::Arricchimento, 2, 3), QStringLiteral("25"));
    EXPECT_EQ(a.MappaArr.cellForeColor(2, 3), ColoreNonPresoTesto);
    EXPECT_EQ(memoria.mappe[1][2][3], ParolaDi(M::Arricchimento, 10));
    EXPECT_TRUE(a.TabMappe.isEnabled() && a.isEnabled());
    // Nothing more goes for it.
    const int scritte = scritteRiga();
    Poll(3);
    EXPECT_EQ(scritteRiga(), scritte);

    shell::stato().ModificheVideata = true;
    Rispondo(shell::Risposta::Si);
    a.ClickEsci();
    ASSERT_TRUE(Chiusa());
    const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
    EXPECT_EQ(mappe.mid((337 + 16 * 2 + 3 - 1) * 8, 6).toInt(), std::int16_t(memoria.mappe[1][2][3]));
}

INSTANTIATE_TEST_SUITE_P(Arricchim, RigaNonPresa, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &i) { return i.param ? "unanswered" : "refused"; });

// A cell typed and committed, then Esc at once: its row is in flight as "Save the changes?"
// opens, and the ECU refuses it while the question waits. The refusal is told once, in the
// words true where it is read, never while the question is open: Yes closes the screen and
// its message (after the close) says what the working map file keeps; No puts back the maps of
// this opening and closes with nothing to tell; Cancel, and Yes with a working map file that
// cannot be written, keep the screen, the cell marked, the refusal told with it.
TEST_F(LineaArricchimVideata, RowRefusedDuringTheExitQuestion_ToldOnceWhereTrue)
{
    struct Caso
    {
        const char *nome;
        int risposta;
        bool senzaFile;          // the working map file gone before Yes saves into it
        const char *avviso;      // [INTERRUZIONI] key of the one notice, nullptr: none
        bool chiusa;
    };
    const Caso casi[] = {
        {"Yes", shell::Risposta::Si, false, "USCITANONPRESA", true},
        {"No", shell::Risposta::No, false, nullptr, true},
        {"Cancel", shell::Risposta::Annulla, false, "NONPRESA", false},
        {"Yes, the map file not saved", shell::Risposta::Si, true, "NONPRESA", false},
    };
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            memoria.mappe[1][std::size_t(r)][std::size_t(c)] = ParolaDi(M::Arricchimento, 10);
    const QString nomeRiga = Testo("Arricchim", "NOMERIGA").arg(Testo("Arricchim", "TABMAPPE.1").remove(u'&')).arg(3);
    LeggoImmagine();
    const QByteArray parametri = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    const QByteArray mappeLette = cartella.read(QStringLiteral("MAPPA.TMP"));
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), parametri);
        cartella.write(QStringLiteral("MAPPA.TMP"), mappeLette);
        Apro();
        if (HasFatalFailure())
            return;
        const auto iniziale = memoria.mappe;
        Arricchim &a = *schermo;
        // When each notice came: while the question was open, with the screen in front.
        bool inDomanda = false;
        std::vector<std::pair<bool, bool>> quando;
        const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta, [&] {
            quando.emplace_back(inDomanda, ArricchimAperto() && shell::stato().VideataAttiva == CodiceArricchimVideata);
        });
        bool rifiutata = false;
        risposta = [&rifiutata](const QByteArray &r) -> std::optional<QByteArray> {
            if (rifiutata || !r.startsWith("\x3B\xBC"))
                return std::nullopt;
            rifiutata = true;
            return QByteArray("\x7F\x3B\x22", 3);
        };
        Rispondo(caso.risposta, [&] {
            if (domande.size() != 1)
                return;
            inDomanda = true;
            if (caso.senzaFile)
                QFile::remove(cartella.file(QStringLiteral("MAPPA.TMP")));
            EXPECT_TRUE(Avanzo([&] { return rifiutata && kline::stato().CodiceRichiesta == -1; })) << "refused meanwhile";
            inDomanda = false;
        });
        Digito25();
        avvisi.clear();
        domande.clear();
        a.ClickEsci();
        const bool comeAtteso = caso.chiusa ? Chiusa() : !Avanzo([] { return !ArricchimAperto(); }, 100);
        QObject::disconnect(connessione);
        risposta = nullptr;
        ASSERT_TRUE(comeAtteso) << (caso.chiusa ? "not closed" : "closed");
        ASSERT_TRUE(rifiutata);
        if (!caso.avviso) {
            EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
            EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione(caso.avviso).section(u'%', 0, 0))) << avvisi[0].toStdString();
            EXPECT_TRUE(avvisi[0].contains(nomeRiga)) << avvisi[0].toStdString();
            ASSERT_EQ(quando.size(), 1u);
            EXPECT_FALSE(quando[0].first) << "told while the question was open";
            EXPECT_EQ(quando[0].second, !caso.chiusa) << "told with the screen it speaks of";
        }
        EXPECT_EQ(memoria.mappe, iniziale) << "the ECU keeps its maps";
        if (caso.risposta == shell::Risposta::Si && !caso.senzaFile) {
            const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
            EXPECT_EQ(mappe.mid((337 + 16 * 2 + 3 - 1) * 8, 6).toInt(), std::int16_t(memoria.mappe[1][2][3]));
        }
        if (!caso.chiusa) {
            EXPECT_EQ(a.TestoCella(M::Arricchimento, 2, 3), QStringLiteral("25"));
            EXPECT_EQ(a.MappaArr.cellForeColor(2, 3), ColoreNonPresoTesto);
            EXPECT_TRUE(a.TabMappe.isEnabled() && a.isEnabled());
            if (caso.senzaFile) {
                ASSERT_EQ(domande.size(), 2u);
                EXPECT_TRUE(domande[1].testo.startsWith(Testo("Arricchim", "NONSALVATO"))) << domande[1].testo.toStdString();
            }
            Rispondo(shell::Risposta::No);
            schermo->ClickEsci();
            ASSERT_TRUE(Chiusa());
        }
        avvisi.clear();
        memoria.mappe = iniziale;
    }
}

TEST_F(LineaArricchimVideata, Reads_WrongRowOrSilence_ReadAgainNothingShifted_ReReadKeepsOpeningCopies)
{
    // A row answer for another row, then a silence in the middle of the reads.
    int bc = 0;
    risposta = [&bc](const QByteArray &r) -> std::optional<QByteArray> {
        if (r.startsWith(QByteArray("\x21\xBC", 2)) && ++bc == 5) {
            QByteArray a("\x61\xBC", 2);
            a += char(r[2] + 1);
            return a + QByteArray(32, char(1));
        }
        return std::nullopt;
    };
    int muti = 0;
    linea->Muta = [&muti](const QByteArray &r) { return r == QByteArray("\x21\xBC\x25", 3) && ++muti == 1; };
    Apro();
    linea->Muta = nullptr;
    EXPECT_GE(Letture("\x21\xB4"), 3);
    ControlloMappe("after the reads went again");

    // A re-read after a change in the ECU: grids and current planes follow, the opening
    // copies stay.
    const std::uint16_t prima = memoria.mappe[1][6][6];
    memoria.mappe[1][6][6] = std::uint16_t(prima + 100);
    const std::size_t da = richieste.size();
    int persi = 0;
    linea->Muta = [&persi](const QByteArray &r) { return r == QByteArray("\x21\xAA", 2) && ++persi == 1; };
    ASSERT_TRUE(Avanzo([this, da] { return Letture("\x21\xB4", da) >= 1 && Pronto(); }));
    linea->Muta = nullptr;
    ControlloMappe("after the re-read");
    EXPECT_EQ(statoArricchim().Iniziale[1][6][6].Parola, prima);
    EXPECT_EQ(statoArricchim().DaInviare[1][6][6].Parola, prima + 100);
}

TEST_F(LineaArricchimVideata, Reads_AWriteLostBeforeAReRead_GoesAgainAndTheReReadKeepsIt)
{
    Apro();
    ecu::parametri().SegnaleGiri.Valore = 1;
    ecu::parametri().AbilSensori.Valore = 1;
    int scritture = 0;
    linea->Muta = [&scritture](const QByteArray &r) { return r.startsWith('\x3B') && ++scritture == 1; };
    const std::size_t da = richieste.size();
    schermo->AbilTab.setValue(0);
    ASSERT_TRUE(Avanzo([this, da] { return Letture("\x21\xB4", da) >= 1 && Pronto(); }));
    linea->Muta = nullptr;
    // The write the ECU did not answer went again once the link was up, before the re-read.
    EXPECT_EQ(scritture, 2);
    EXPECT_EQ(memoria.Abilitazione(), 0x00);
    EXPECT_EQ(schermo->AbilTab.Value(), 0);
    EXPECT_EQ(ecu::parametri().AbilArricchimento[0].Valore, 0.0);
}


TEST_F(LineaArricchimVideata, PredefinedMaps_WrittenAsTheFilesWords_TheUndoRestoresTheOpeningMapsWordForWord)
{
    Apro();
    const auto iniziale = memoria.mappe;
    const std::uint8_t abilitazione = memoria.Abilitazione();
    provaarricchim::FilePredefinito(QStringLiteral("PRED.A93"), 5);
    schermo->MappeDefault.Click();
    ASSERT_TRUE(schermo->BoxDefAperto());
    EXPECT_FALSE(schermo->Esci.Enabled());
    ASSERT_TRUE(schermo->ListaARR.setFileName(QStringLiteral("PRED.A93")));
    schermo->ListaARR.Click();
    memoria.scrittureConfermate.clear();
    const std::size_t da = richieste.size();
    schermo->TastoOKMappe.Click();
    EXPECT_FALSE(schermo->BoxDefAperto());
    EXPECT_TRUE(schermo->Esci.Enabled());
    EXPECT_TRUE(statoArricchim().MappePredefiniteCaricate);
    EXPECT_TRUE(shell::stato().ModificheVideata);
    ASSERT_TRUE(Avanzo([this] { return memoria.scrittureConfermate.size() == 49; }, 6000));
    for (int m = 0; m < 3; ++m)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(memoria.mappe[std::size_t(m)][std::size_t(r)][std::size_t(c)], provaarricchim::ParolaPredefinita(m, r, c))
                    << m << " " << r << "," << c;
    EXPECT_EQ(memoria.Abilitazione(), 0x05);
    const std::vector<QByteArray> &scritte = memoria.scrittureConfermate;
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(std::uint8_t(scritte[std::size_t(i)][2]), (std::array<int, 3>{0x20, 0x10, 0x30})[std::size_t(i / 16)] + i % 16);
    EXPECT_EQ(Letture("\x3B\xBC", da), 49);
    EXPECT_EQ(schermo->AbilTab.Value(), 1);
    EXPECT_EQ(schermo->AbilMB.Value(), 0);
    EXPECT_TRUE(schermo->MappaArr.Enabled());
    EXPECT_FALSE(schermo->MappaBenz.Enabled());
    ASSERT_TRUE(Avanzo([this] { return schermo->AnnullaUltima.Enabled(); }));

    // The undo: the maps and the enable byte as read at the opening, no plane moved.
    const auto piani = statoArricchim().DaInviare;
    memoria.scrittureConfermate.clear();
    schermo->AnnullaUltima.Click();
    ASSERT_TRUE(Avanzo([this] { return memoria.scrittureConfermate.size() == 49; }, 6000));
    EXPECT_EQ(memoria.mappe, iniziale);
    EXPECT_EQ(memoria.Abilitazione(), abilitazione);
    EXPECT_EQ(statoArricchim().DaInviare, piani);
    ControlloMappe("after the undo");
}

// A predefined file of the right size holding a line no word holds, a word beyond 16 bits or a
// value changed after its checksum was made is refused in the box with its name and its line
// or reason: nothing is loaded or sent, the ECU keeps its maps.
TEST_F(LineaArricchimVideata, PredefinedMaps_ADamagedFile_RefusedWithItsLine_NothingSent)
{
    Apro();
    const auto iniziale = memoria.mappe;
    struct Caso
    {
        const char *nome;
        int riga;
        const char *testo;
        bool intero = true;     // the file checked as words first, then whole
    };
    const Caso casi[] = {
        {"GUASTA.A93", 337, "abcdef"},      // enrichment cell (0, 0)
        {"OLTRE.A93", 81, "999999"},        // petrol cell (0, 0)
        {"CAMBIATA.A93", 338, "001020", false},   // enrichment cell (0, 1), its checksum kept
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString nome = QString::fromLatin1(c.nome);
        ecu::FileRecord(provaarricchim::FilePredefinito(nome, 5)).Scrivo(c.riga, c.testo);
        schermo->MappeDefault.Click();
        ASSERT_TRUE(schermo->BoxDefAperto());
        ASSERT_TRUE(schermo->ListaARR.setFileName(nome));
        schermo->ListaARR.Click();
        const std::size_t da = richieste.size();
        schermo->TastoOKMappe.Click();
        EXPECT_TRUE(schermo->BoxDefAperto());
        EXPECT_EQ(schermo->Segnalazione2.Caption(),
                  c.intero ? Testo("Arricchim", "SEGNALAZIONE2.3").arg(nome, QString::number(c.riga))
                           : Testo("Arricchim", "SEGNALAZIONE2.4").arg(nome, Testo("SEGNALAZIONI", "MOTIVO_INVIO.18")));
        Poll();
        EXPECT_EQ(Letture("\x3B\xBC", da), 0);
        EXPECT_FALSE(statoArricchim().MappePredefiniteCaricate);
        EXPECT_FALSE(shell::stato().ModificheVideata);
        EXPECT_EQ(memoria.mappe, iniziale);
        schermo->TastoAnnullaMappe.Click();
        ControlloMappe("after a damaged predefined file");
    }
}

// A predefined file with an erased enrichment word (outside -50..+50 %): loaded, the cell shown
// as 0 % and named in a notice; the ECU takes the file's own word for it.
TEST_F(LineaArricchimVideata, PredefinedMaps_AnErasedEnrichmentWord_NamedInANotice_TheEcuTakesTheFilesWord)
{
    Apro();
    const QString file = provaarricchim::FilePredefinito(QStringLiteral("ERASA.A93"), 5);
    ecu::FileRecord(file).Scrivo(337 + 16 * 2 + 3, "0000-1");
    ecu::AggiornoChecksumMappa(file);
    schermo->MappeDefault.Click();
    ASSERT_TRUE(schermo->ListaARR.setFileName(QStringLiteral("ERASA.A93")));
    schermo->ListaARR.Click();
    memoria.scrittureConfermate.clear();
    domande.clear();
    schermo->TastoOKMappe.Click();
    EXPECT_FALSE(schermo->BoxDefAperto());
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, AvvisoCelleFuoriLimiti(file, CelleFuoriLimiti(file)));
    EXPECT_TRUE(domande[0].testo.contains(QStringLiteral("row 3, column 4 (line 372"))) << domande[0].testo.toStdString();
    EXPECT_EQ(schermo->TestoCella(M::Arricchimento, 2, 3), QStringLiteral("0"));
    ASSERT_TRUE(Avanzo([this] { return memoria.scrittureConfermate.size() == 49; }, 6000));
    EXPECT_EQ(memoria.mappe[1][2][3], 0xFFFF);
    EXPECT_EQ(memoria.mappe[1][2][4], provaarricchim::ParolaPredefinita(1, 2, 4));
}

// Enrichment words outside -50..+50 % (an erased 0xFFFF, 0x0000, and two whose percent is no
// whole number) show as 0 %; a cell the installer leaves goes back as the word read: in a row
// edited beside it, through the undo, through predefined maps and their undo, with Exit/No
// restoring the opening maps, and into "MAPPA.TMP" with Exit/Yes.
TEST_F(LineaArricchimVideata, EnrichmentWordsOutsideTheLimits_ShownAsZero_UntouchedGoBackAsRead)
{
    struct Fuori
    {
        std::size_t r, c;
        std::uint16_t parola;
    };
    const Fuori fuori[] = {{2, 3, 0xFFFF}, {2, 7, 0x0000}, {2, 9, 2000}, {6, 1, 300}};
    for (const Fuori &f : fuori)
        memoria.mappe[1][f.r][f.c] = f.parola;
    const auto mostrate = [this, &fuori](const char *quando) {
        for (const Fuori &f : fuori)
            EXPECT_EQ(schermo->TestoCella(M::Arricchimento, int(f.r), int(f.c)), QStringLiteral("0"))
                << quando << ": " << f.r << "," << f.c;
    };
    const auto scrivo = [this](int r, int c, const char *testo) {
        schermo->ImpostoSchedaCorrente(SchedaArricchimento);
        schermo->MappaArr.setRow(r);
        schermo->MappaArr.setCol(c);
        schermo->MappaArr.GotFocus();
        ASSERT_TRUE(schermo->MappaP.Enabled());
        QTest::keyClicks(&schermo->MappaP, QString::fromLatin1(testo));
        QTest::keyClick(&schermo->MappaP, Qt::Key_Return);
    };
    const auto scritte = [this](std::size_t n) {
        return Avanzo([this, n] { return memoria.scrittureConfermate.size() >= n && Pronto(); }, 6000);
    };
    LeggoImmagine();
    Apro();
    const auto iniziale = memoria.mappe;
    mostrate("at the opening");

    // A row edited beside them: only the typed cell changes in the ECU.
    memoria.scrittureConfermate.clear();
    scrivo(2, 5, "25");
    ASSERT_TRUE(scritte(1));
    auto atteso = iniziale;
    atteso[1][2][5] = ParolaDi(M::Arricchimento, 25);
    EXPECT_EQ(memoria.mappe, atteso);
    mostrate("after the row sent");

    // The undo sends the whole map back as read.
    ASSERT_TRUE(Avanzo([this] { return schermo->AnnullaUltima.Enabled(); }));
    memoria.scrittureConfermate.clear();
    schermo->AnnullaUltima.Click();
    ASSERT_TRUE(scritte(16));
    EXPECT_EQ(memoria.mappe, iniziale);
    mostrate("after the undo");

    // Predefined maps, then their undo: the opening maps word for word.
    provaarricchim::FilePredefinito(QStringLiteral("PRED.A93"), 5);
    schermo->MappeDefault.Click();
    ASSERT_TRUE(schermo->ListaARR.setFileName(QStringLiteral("PRED.A93")));
    schermo->ListaARR.Click();
    memoria.scrittureConfermate.clear();
    schermo->TastoOKMappe.Click();
    ASSERT_TRUE(scritte(49));
    ASSERT_TRUE(Avanzo([this] { return schermo->AnnullaUltima.Enabled(); }));
    memoria.scrittureConfermate.clear();
    schermo->AnnullaUltima.Click();
    ASSERT_TRUE(scritte(49));
    EXPECT_EQ(memoria.mappe, iniziale);
    mostrate("after the predefined maps undone");

    // Exit, No: the opening maps go back.
    scrivo(6, 2, "-7");
    ASSERT_TRUE(Avanzo([this] { return memoria.mappe[1][6][2] == ParolaDi(M::Arricchimento, -7) && Pronto(); }));
    shell::stato().ModificheVideata = true;
    Rispondo(shell::Risposta::No);
    schermo->ClickEsci();
    ASSERT_TRUE(Chiusa(6000));
    EXPECT_EQ(memoria.mappe, iniziale);

    // Exit, Yes: the working map file holds the ECU's words.
    Apro();
    mostrate("opened again");
    scrivo(2, 5, "25");
    ASSERT_TRUE(Avanzo([this] { return memoria.mappe[1][2][5] == ParolaDi(M::Arricchimento, 25) && Pronto(); }));
    shell::stato().ModificheVideata = true;
    Rispondo(shell::Risposta::Si);
    schermo->ClickEsci();
    ASSERT_TRUE(Chiusa());
    const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
    for (const Fuori &f : fuori)
        EXPECT_EQ(ecu::ParolaDelTesto(mappe.mid(qsizetype(337 + 16 * f.r + f.c - 1) * 8, 6)), f.parola) << f.r << "," << f.c;
}

// Petrol and state words no editor takes (a time above 100 ms, state codes 8, 15 and 16 and
// an erased word) are shown as the ECU holds them, every word, with no number in their place;
// the opening names them, and an enrichment word outside -50..+50 % (shown as 0 %), once in a
// notice over the maps read from the ECU, shown once the read has given the link back (the live
// data polled while it is open). Left as they are, they go back as read: the ECU
// keeps them on Exit/No, "MAPPA.TMP" holds them on Exit/Yes.
TEST_F(LineaArricchimVideata, WordsNoEditorTakes_ShownAsTheEcuHoldsThem_NamedInANoticeAtTheOpening)
{
    shell::stato().SeparatoreDecimale = u'.';
    struct Fuori
    {
        M mappa;
        int r, c;
        std::uint16_t parola;
        const char *testo;   // as the grid shows it
    } const fuori[] = {
        {M::Benzina, 1, 2, 40000, "260.42"},    // 40000 ticks of 6.510417 us
        {M::Benzina, 9, 9, 0xFFFF, "426.66"},   // an erased word
        {M::Stato, 3, 4, 8, "8"},
        {M::Stato, 3, 5, 15, "15"},
        {M::Stato, 3, 6, 16, "16"},
        {M::Stato, 7, 0, 0xFFFF, "65535"},
        {M::Arricchimento, 4, 4, 1650, "0"},    // 61.1 %: the enrichment map's own rule
    };
    for (const Fuori &f : fuori)
        memoria.mappe[std::size_t(f.mappa)][std::size_t(f.r)][std::size_t(f.c)] = f.parola;
    const auto iniziale = memoria.mappe;
    Rispondo(shell::Risposta::Si);
    LeggoImmagine();
    domande.clear();
    // While the notice is open the read is over and the link given back: the live data go on.
    bool letturaFinita = false, liveSottoAvviso = false;
    Rispondo(shell::Risposta::Si, [&] {
        const Arricchim *aperto = ArricchimAperto();
        letturaFinita = aperto && aperto->LetturaConclusa() && aperto->isEnabled()
                        && kline::stato().SequenzaMessaggi.PosizioneLista == -1 && kline::stato().PossoInviare;
        const std::size_t da = richieste.size();
        liveSottoAvviso = Avanzo([this, da] { return Letture("\x21\xAA", da) >= 2; });
    });
    Apro();
    EXPECT_TRUE(domande.empty());   // not within the link's event
    QCoreApplication::processEvents();
    Rispondo(shell::Risposta::Si);
    EXPECT_TRUE(letturaFinita);
    EXPECT_TRUE(liveSottoAvviso);
    for (const Fuori &f : fuori)
        EXPECT_EQ(schermo->TestoCella(f.mappa, f.r, f.c), QString::fromLatin1(f.testo)) << f.r << "," << f.c;
    // The state 8, 15, 16 and 65535 cells have no colour: their petrol and enrichment cells stay white.
    EXPECT_EQ(Colore(M::Benzina, 3, 4), Bianco);
    EXPECT_EQ(Colore(M::Arricchimento, 3, 6), Bianco);

    // One notice, each map's cells by row and column with the value shown.
    ASSERT_EQ(domande.size(), 1u);
    const QString ecu = Testo("SEGNALAZIONI", "MAPPE_ECU");
    const QString arricchimento =
        Testo("SEGNALAZIONI", "ARRICCHIMENTO_FUORI_LIMITI")
            .arg(ecu, QStringLiteral("1"), Testo("SEGNALAZIONI", "CELLA_ARRICCHIMENTO_ECU").arg(u"5", u"5", u"61.1"));
    const QString benzina = Testo("SEGNALAZIONI", "BENZINA_FUORI_LIMITI")
                                .arg(ecu, QStringLiteral("2"),
                                     Testo("SEGNALAZIONI", "CELLA_BENZINA_ECU").arg(u"2", u"3", u"260.42") + QStringLiteral(", ")
                                         + Testo("SEGNALAZIONI", "CELLA_BENZINA_ECU").arg(u"10", u"10", u"426.66"));
    QStringList stati;
    for (const auto &[r, c, v] : {std::tuple{u"4", u"5", u"8"}, {u"4", u"6", u"15"}, {u"4", u"7", u"16"}, {u"8", u"1", u"65535"}})
        stati << Testo("SEGNALAZIONI", "CELLA_STATO_ECU").arg(QStringView(r), QStringView(c), QStringView(v));
    const QString stato = Testo("SEGNALAZIONI", "STATO_FUORI_LIMITI").arg(ecu, QStringLiteral("4"), stati.join(QStringLiteral(", ")));
    EXPECT_EQ(domande[0].testo, arricchimento + u'\n' + benzina + u'\n' + stato);
    EXPECT_EQ(domande[0].codice, 64);
    EXPECT_TRUE(domande[0].testo.startsWith(QStringLiteral("The maps read from the ECU: enrichment")))
        << domande[0].testo.toStdString();
    EXPECT_TRUE(domande[0].testo.contains(QStringLiteral("row 4, column 7 (state 16)"))) << domande[0].testo.toStdString();

    // A re-read (a live answer lost, the link rebuilt) names nothing again.
    domande.clear();
    const std::size_t da = richieste.size();
    int persi = 0;
    linea->Muta = [&persi](const QByteArray &r) { return r == QByteArray("\x21\xAA", 2) && ++persi == 1; };
    ASSERT_TRUE(Avanzo([this, da] { return Letture("\x21\xB4", da) >= 1 && Pronto(); }));
    linea->Muta = nullptr;
    EXPECT_TRUE(domande.empty());
    for (const Fuori &f : fuori)
        EXPECT_EQ(schermo->TestoCella(f.mappa, f.r, f.c), QString::fromLatin1(f.testo)) << "re-read " << f.r << "," << f.c;

    // Exit, Yes: the working map file holds every word as read.
    shell::stato().ModificheVideata = true;
    schermo->ClickEsci();
    ASSERT_TRUE(Chiusa());
    const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
    for (const Fuori &f : fuori)
        EXPECT_EQ(ecu::ParolaDelTesto(mappe.mid(qsizetype(81 + 256 * int(f.mappa) + 16 * f.r + f.c - 1) * 8, 6)), f.parola)
            << f.r << "," << f.c;

    // Exit, No: the opening maps go back to the ECU word for word.
    Apro();
    shell::stato().ModificheVideata = true;
    Rispondo(shell::Risposta::No);
    schermo->ClickEsci();
    ASSERT_TRUE(Chiusa(6000));
    EXPECT_EQ(memoria.mappe, iniziale);
}

TEST_F(LineaArricchimVideata, PredefinedMaps_RefusedWithoutRpmSignal_ARefusedReadSendsNothing)
{
    QByteArray fonte = impianto.Impianto();
    fonte[1] = char(2);   // the engine speed from another source
    impianto.ImpostoImpianto(fonte);
    Apro();
    schermo->MappeDefault.Click();
    EXPECT_FALSE(schermo->BoxDefAperto());
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_71"));

    // A file gone between the checks and the read: told, the grids as the ECU holds them.
    domande.clear();
    const std::size_t da = richieste.size();
    EXPECT_FALSE(CaricoMappePredefiniteOnline(*schermo, CartellaMappePredefinite() + QStringLiteral("SPARITA.A93")));
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("Arricchim", "SEGNALAZIONE.0"));
    Poll();
    EXPECT_EQ(Letture("\x3B\xBC", da), 0);
    EXPECT_FALSE(statoArricchim().MappePredefiniteCaricate);
    EXPECT_FALSE(shell::stato().ModificheVideata);
    ControlloMappe("after a refused read");
}

namespace {

TEST_F(LineaArricchimVideata, EditBoxes_OpenOnlyAfterTheReadWithTheLinkUp_NoToTheOrderQuestionSendsNothing)
{
    shell::stato().SeparatoreDecimale = u'.';
    ASSERT_TRUE(shell::AproVideata(QStringLiteral("Arricchim")));
    schermo = ArricchimAperto();
    ASSERT_TRUE(schermo);
    Arricchim &a = *schermo;
    // Before the reads are done nothing opens (the value typed would be lost at the commit).
    a.MappaBenz.setEnabled(true);
    a.MappaBenz.GotFocus();
    EXPECT_FALSE(a.MappaA.Enabled());
    // Nor does a state key: the grid is still empty and the probe values 0.
    a.MappaStato.setRow(2);
    a.MappaStato.setCol(2);
    a.MappaStato.GotFocus();
    for (int k : {int('4'), int(platform::key::Space), int(platform::key::Return)}) {
        int tasto = k;
        a.MappaStato.KeyPress(tasto);
        EXPECT_EQ(a.TestoCella(M::Stato, 2, 2), QString()) << k;
    }
    const std::size_t inizio = richieste.size();
    ASSERT_TRUE(Avanzo([this, inizio] { return Pronto() && Letture("\x21\xAA", inizio) >= 2; }));
    a.ImpostoSchedaCorrente(SchedaBenzina);
    // With the link down neither.
    kline::stato().Collegato = false;
    a.MappaBenz.GotFocus();
    EXPECT_FALSE(a.MappaA.Enabled());
    kline::stato().Collegato = true;

    // A raise that breaks the order answered No: the old value back, nothing sent, the answer
    // time-out as it was.
    Rispondo(shell::Risposta::No);
    const bool timeOut = serviziCoda().TimeOutAttivo();
    a.MappaBenz.setRow(1);
    a.MappaBenz.setCol(0);
    a.MappaBenz.GotFocus();
    ASSERT_TRUE(a.MappaA.Enabled());
    const QString vecchio = a.MappaA.Text();
    a.MappaA.setText(QStringLiteral("99"));
    int invio = platform::key::Return;
    a.MappaA.KeyPress(invio);
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_56")));
    EXPECT_EQ(domande[0].codice, shell::Tasti::SiNo);
    EXPECT_EQ(domande[0].titolo, shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_3")));
    EXPECT_EQ(a.TestoCella(M::Benzina, 1, 0), vecchio);
    EXPECT_EQ(serviziCoda().TimeOutAttivo(), timeOut);
    EXPECT_EQ(statoArricchim().DirezioneModifica, 1) << "kept until the next commit sets it";
    EXPECT_EQ(statoArricchim().RigaGriglia, -1);
    const std::size_t da = richieste.size();
    Poll(2);
    EXPECT_EQ(Letture("\x3B\xBC", da), 0);
    ControlloMappe("after No");
}

// A petrol value typed just before the link is lost, the order question open meanwhile: the
// link rebuilt and the maps read again under the question (the cell the question is about
// still shows the value typed, the rest of the grid the ECU's rows), Yes writes the value
// typed, carried along its row, and the undo gives back the row the ECU held.
TEST_F(LineaArricchimVideata, OrderQuestionOpenOverALostLink_YesWritesTheValueTyped_TheUndoGivesBackTheRow)
{
    const auto riga = memoria.mappe[0][1];
    const DomandaRiletta d = DomandaSopraCollegamentoPerso(shell::Risposta::Si);
    Arricchim &a = *schermo;
    ASSERT_TRUE(d.riletta) << "the link rebuilt and the maps read again while the question was open";
    EXPECT_EQ(d.sottoDomanda, QStringLiteral("99.00")) << "the cell under the question shows the value it asks about";
    const std::uint16_t parola = std::uint16_t(shell::ConvertoMsInTick(99.0));
    ASSERT_TRUE(Avanzo([this, parola] {
        return memoria.mappe[0][1][15] == parola && kline::stato().CodiceRichiesta == -1;
    })) << "the value typed reaches the ECU";
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(memoria.mappe[0][1][std::size_t(c)], parola) << c;
    EXPECT_EQ(a.TestoCella(M::Benzina, 1, 0), QStringLiteral("99.00"));
    ASSERT_TRUE(Avanzo([&a] { return a.AnnullaUltima.Enabled(); }));
    a.AnnullaUltima.Click();
    ASSERT_TRUE(Avanzo([this, &riga] { return memoria.mappe[0][1] == riga && kline::stato().CodiceRichiesta == -1; }))
        << "the undo gives back the row the ECU held";
}

// The same question answered No after the link was rebuilt under it: the value typed shown
// until the answer, then the ECU's value as read, nothing written.
TEST_F(LineaArricchimVideata, OrderQuestionOpenOverALostLink_NoShowsTheEcusValueOnlyAfterTheAnswer)
{
    const auto riga = memoria.mappe[0][1];
    const DomandaRiletta d = DomandaSopraCollegamentoPerso(shell::Risposta::No);
    Arricchim &a = *schermo;
    ASSERT_TRUE(d.riletta);
    EXPECT_EQ(d.sottoDomanda, QStringLiteral("99.00"));
    EXPECT_EQ(a.TestoCella(M::Benzina, 1, 0), d.ecu);
    const std::size_t da = richieste.size();
    Poll(2);
    EXPECT_EQ(Letture("\x3B\xBC", da), 0);
    EXPECT_EQ(memoria.mappe[0][1], riga);
}

// The cell editors typed over with the keyboard alone, end to end: the box opens with the
// cell's text selected, the first key replaces it, Enter takes exactly the value typed (as the
// ECU's word of it) or refuses it with the cell's limits told, the box left open on it; Enter
// on a text not typed writes nothing, whatever the cell holds.
TEST_F(LineaArricchimVideata, CellEditors_TypedOverWithTheKeys_TakeExactlyTheValueOrRefuseItWithTheLimits)
{
    shell::stato().SeparatoreDecimale = u'.';
    // A petrol map in order (the typed raises break nothing) with its first cell at the
    // word's top, 426.66 ms.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            memoria.mappe[0][std::size_t(r)][std::size_t(c)] = std::uint16_t(400 + 20 * c + 10 * r);
            memoria.mappe[1][std::size_t(r)][std::size_t(c)] = ParolaDi(M::Arricchimento, 10);
        }
    memoria.mappe[0][0][0] = 0xFFFF;
    Apro();
    if (HasFatalFailure())
        return;
    Arricchim &a = *schermo;
    const auto attesa = [this](M m, int r, int c, std::uint16_t parola) {
        return Avanzo([=, this] {
            return Pronto() && memoria.mappe[std::size_t(m)][std::size_t(r)][std::size_t(c)] == parola;
        });
    };
    const auto apro = [&a](platform::Grid &g, int r, int c) {
        g.setRow(r);
        g.setCol(c);
        g.GotFocus();
    };
    const QString cella = Testo("SEGNALAZIONI", "FUORILIMITI_CELLA");

    // Petrol: the erased word (426.66 ms, outside the limits) is shown as it is; Enter on it
    // as it opened writes nothing.
    a.ImpostoSchedaCorrente(SchedaBenzina);
    apro(a.MappaBenz, 0, 0);
    ASSERT_TRUE(a.MappaA.Enabled());
    EXPECT_EQ(a.MappaA.SelText(), QStringLiteral("426.66"));
    domande.clear();   // the opening's notice of the cells outside the limits
    std::size_t da = richieste.size();
    QTest::keyClick(&a.MappaA, Qt::Key_Return);
    Poll(2);
    EXPECT_EQ(Letture("\x3B\xBC", da), 0);
    EXPECT_EQ(memoria.mappe[0][0][0], 0xFFFF);
    EXPECT_EQ(a.TestoCella(M::Benzina, 0, 0), QStringLiteral("426.66"));
    EXPECT_TRUE(domande.empty());

    // "3.6" typed over 3.58 takes 3.60, written as the word of 3.60.
    apro(a.MappaBenz, 5, 5);
    ASSERT_EQ(a.MappaA.SelText(), QStringLiteral("3.58"));
    QTest::keyClicks(&a.MappaA, QStringLiteral("3.6"));
    QTest::keyClick(&a.MappaA, Qt::Key_Return);
    EXPECT_EQ(a.TestoCella(M::Benzina, 5, 5), QStringLiteral("3.60"));
    ASSERT_TRUE(attesa(M::Benzina, 5, 5, ParolaDi(M::Benzina, 3.6)));
    EXPECT_TRUE(domande.empty()) << "in order: nothing asked";

    // 150 ms is beyond the map: refused with its limits, the box open on the value selected;
    // then 3.7 typed over it is taken.
    apro(a.MappaBenz, 5, 5);
    QTest::keyClicks(&a.MappaA, QStringLiteral("150"));
    da = richieste.size();
    QTest::keyClick(&a.MappaA, Qt::Key_Return);
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, cella.arg(QStringLiteral("150"), QStringLiteral("0.00"), QStringLiteral("100.00")));
    EXPECT_TRUE(provaguida::TestoGuida().contains(u'"' + domande[0].testo + u'"')) << "the user guide quotes it";
    EXPECT_TRUE(a.MappaA.Enabled());
    EXPECT_EQ(a.MappaA.SelText(), QStringLiteral("150"));
    EXPECT_EQ(a.TestoCella(M::Benzina, 5, 5), QStringLiteral("3.60"));
    // Enter again on the value refused: the same refusal, the box still open on it.
    QTest::keyClick(&a.MappaA, Qt::Key_Return);
    ASSERT_EQ(domande.size(), 2u);
    EXPECT_EQ(domande[1].testo.toStdString(), domande[0].testo.toStdString());
    EXPECT_EQ(a.MappaA.SelText(), QStringLiteral("150"));
    QTest::keyClicks(&a.MappaA, QStringLiteral("3.7"));
    QTest::keyClick(&a.MappaA, Qt::Key_Return);
    EXPECT_EQ(a.TestoCella(M::Benzina, 5, 5), QStringLiteral("3.70"));
    ASSERT_TRUE(attesa(M::Benzina, 5, 5, ParolaDi(M::Benzina, 3.7)));
    // The edited row and the one below it, which the raise carried down to: the refused entry
    // sent nothing.
    EXPECT_EQ(Letture("\x3B\xBC", da), 2);

    // Enrichment: "25" over 10 is 25; 99 is refused with -50..50; "-7" over the selected text
    // takes the minus sign as the first key.
    domande.clear();
    a.ImpostoSchedaCorrente(SchedaArricchimento);
    apro(a.MappaArr, 3, 3);
    ASSERT_TRUE(a.MappaP.Enabled());
    EXPECT_EQ(a.MappaP.SelText(), QStringLiteral("10"));
    QTest::keyClicks(&a.MappaP, QStringLiteral("25"));
    QTest::keyClick(&a.MappaP, Qt::Key_Return);
    EXPECT_EQ(a.TestoCella(M::Arricchimento, 3, 3), QStringLiteral("25"));
    ASSERT_TRUE(attesa(M::Arricchimento, 3, 3, ParolaDi(M::Arricchimento, 25)));
    apro(a.MappaArr, 3, 3);
    QTest::keyClicks(&a.MappaP, QStringLiteral("99"));
    QTest::keyClick(&a.MappaP, Qt::Key_Return);
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, cella.arg(QStringLiteral("99"), QStringLiteral("-50"), QStringLiteral("50")));
    EXPECT_EQ(a.TestoCella(M::Arricchimento, 3, 3), QStringLiteral("25"));
    QTest::keyClicks(&a.MappaP, QStringLiteral("-7"));
    QTest::keyClick(&a.MappaP, Qt::Key_Return);
    EXPECT_EQ(a.TestoCella(M::Arricchimento, 3, 3), QStringLiteral("-7"));
    ASSERT_TRUE(attesa(M::Arricchimento, 3, 3, ParolaDi(M::Arricchimento, -7)));
    ControlloMappe("after the entries");
}

// The editor opened with a click, then clicked again inside its text: the cursor lands in the
// old value, and "5.33" typed there makes neither 5.33 nor the old value (its second "." and a
// key past the box's length left out, or decimals the map does not hold). Enter refuses that
// with the cell's form and range and sends nothing; the same keys typed over the selected
// text take exactly 5.33. Esc in the open box drops the entry, the screen staying open with
// nothing sent; Esc again leaves it.
TEST_F(LineaArricchimVideata, CellEditor_SecondClickInTheText_WhatWasNotTypedIsRefused_EscCancelsTheEntryOnly)
{
    AproInOrdine();
    if (HasFatalFailure())
        return;
    Arricchim &a = *schermo;
    auto clicco = [&a](int r, int c) {
        QTest::mouseClick(a.MappaBenz.viewport(), Qt::LeftButton, {},
                          a.MappaBenz.visualItemRect(a.MappaBenz.item(r, c)).center());
    };
    const std::uint16_t parola = memoria.mappe[0][8][9];
    const QString vecchio = a.TestoCella(M::Benzina, 8, 9);
    ASSERT_EQ(vecchio.size(), 4) << vecchio.toStdString();   // "d.dd"
    const QString forma = Testo("SEGNALAZIONI", "FORMA_CELLA")
                              .arg(QStringLiteral("%1"), Testo("SEGNALAZIONI", "FORMA_DECIMALI").arg(2),
                                   QStringLiteral("0.00"), QStringLiteral("100.00"));
    const std::size_t da = richieste.size();

    // Keys typed where a second click put the cursor: after the old text's third character,
    // and at its end.
    const struct
    {
        int cursore;   // where the second click leaves the cursor
    } casi[] = {{3}, {4}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.cursore);
        domande.clear();
        clicco(8, 9);
        ASSERT_TRUE(a.MappaA.hasFocus());
        EXPECT_EQ(a.MappaA.SelText(), vecchio);
        const int x = a.MappaA.contentsRect().left() + 2 + a.MappaA.fontMetrics().horizontalAdvance(vecchio.left(c.cursore));
        QTest::mouseClick(&a.MappaA, Qt::LeftButton, {}, QPoint(x, a.MappaA.height() / 2));
        ASSERT_EQ(a.MappaA.cursorPosition(), c.cursore);
        EXPECT_TRUE(a.MappaA.SelText().isEmpty());
        QTest::keyClicks(&a.MappaA, QStringLiteral("5.33"));
        const QString mostrato = a.MappaA.Text();
        EXPECT_NE(mostrato, QStringLiteral("5.33"));
        QTest::keyClick(&a.MappaA, Qt::Key_Return);
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo, forma.arg(mostrato));
        EXPECT_TRUE(a.MappaA.Enabled()) << "the box stays open on the text";
        EXPECT_EQ(a.MappaA.SelText(), mostrato);
        EXPECT_EQ(a.TestoCella(M::Benzina, 8, 9), vecchio);
        // Esc: the entry dropped, the cell as it was, the screen open.
        QTest::keyClick(&a.MappaA, Qt::Key_Escape);
        EXPECT_FALSE(a.MappaA.Enabled());
        EXPECT_EQ(a.TestoCella(M::Benzina, 8, 9), vecchio);
        EXPECT_TRUE(ArricchimAperto());
        EXPECT_EQ(shell::stato().VideataAttiva, CodiceArricchimVideata);
    }
    Poll(2);
    EXPECT_EQ(Letture("\x3B\xBC", da), 0);
    EXPECT_EQ(memoria.mappe[0][8][9], parola);

    // A value typed in full, but with a decimal more than the map holds: refused the same way.
    domande.clear();
    clicco(8, 9);
    QTest::keyClicks(&a.MappaA, QStringLiteral("5.334"));
    QTest::keyClick(&a.MappaA, Qt::Key_Return);
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, forma.arg(QStringLiteral("5.334")));
    // Typed over the selected text: exactly 5.33, the ECU's word of it.
    QTest::keyClicks(&a.MappaA, QStringLiteral("5.33"));
    QTest::keyClick(&a.MappaA, Qt::Key_Return);
    EXPECT_EQ(a.TestoCella(M::Benzina, 8, 9), QStringLiteral("5.33"));
    ASSERT_TRUE(Avanzo([&] { return Pronto() && memoria.mappe[0][8][9] == ParolaDi(M::Benzina, 5.33); }));
    // Lowered below the cells before it in its row and above it in its column: carried up to
    // row 3, the rows 8 to 3 written.
    const int scritte = 6;
    EXPECT_EQ(Letture("\x3B\xBC", da), scritte);

    // Esc with the box open leaves nothing sent and the screen open; Esc again leaves it.
    clicco(3, 3);
    ASSERT_TRUE(a.MappaA.hasFocus());
    QTest::keyClicks(&a.MappaA, QStringLiteral("7"));
    QTest::keyClick(&a.MappaA, Qt::Key_Escape);
    EXPECT_TRUE(ArricchimAperto());
    EXPECT_FALSE(a.MappaA.Enabled());
    Poll(2);
    EXPECT_EQ(Letture("\x3B\xBC", da), scritte);
    Rispondo(shell::Risposta::No);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &a, Qt::Key_Escape);
    ASSERT_TRUE(Chiusa());
}

} // namespace

namespace {

// Twips agree within a pixel.
void Circa(int a, int b, const char *cosa)
{
    EXPECT_LE(std::abs(a - b), platform::TwipsPerPixel) << cosa << ": " << a << " against " << b;
}

// The screen's frame: each tab laid out once with the strip's width of that moment, the
// resize moving the rest, the "Errore %" pair by tab, the axis snap, the advanced panel.
TEST_F(LineaArricchimVideata, Frame_TabsLaidOutOnceCentred_ResizeMovesTheRest_ErrorPairByTab)
{
    Apro();
    if (HasFatalFailure())
        return;
    Arricchim &a = *schermo;
    const int W = a.TabMappe.Width();
    Circa(W, a.ScaleWidth() - 200, "strip width");
    Circa(a.TabMappe.Left(), 100, "strip left");
    ASSERT_EQ(a.SchedaCorrente(), SchedaBenzina);
    EXPECT_EQ(a.SchedeImpaginate, 1);
    // Laid out when the screen was first shown: 17 columns of 675 twips and the gap of 45,
    // 11520 twips, centred in the strip as it then was.
    const int sinistra = a.VettGiriC.Left();
    Circa(a.VettMAPC.Left(), sinistra + 675 + 45, "load axis");
    EXPECT_EQ(a.MappaBenz.Left(), a.VettMAPC.Left());
    EXPECT_EQ(a.VettMAPC.Width(), 16 * 675);
    EXPECT_EQ(a.MappaBenz.ColWidth(15), 675);
    Circa(a.LabEvi(0).Left(), 120, "petrol title");
    EXPECT_TRUE(a.DatoArr(0).isVisibleTo(&a));
    EXPECT_FALSE(a.DatoArr(16).isVisibleTo(&a));

    // A later resize moves the buttons and boxes, not the laid-out tab's grids.
    const int esci = a.Esci.Top(), grafico = a.Grafico.Left();
    a.resize(1200, 800);
    QCoreApplication::processEvents();
    EXPECT_NE(a.TabMappe.Width(), W);
    EXPECT_EQ(a.VettGiriC.Left(), sinistra);
    EXPECT_NE(a.Esci.Top(), esci);
    EXPECT_NE(a.Grafico.Left(), grafico);
    EXPECT_EQ(a.Grafico.Left() + a.Grafico.Width(), a.TabMappe.Left() + a.TabMappe.Width());
    Circa(a.AnnullaUltima.Left() + a.AnnullaUltima.Width(), a.Grafico.Left() - 50, "undo button");
    Circa(a.AbilTab.Top(), a.TabMappe.Top() + a.TabMappe.Height() + a.AbilTab.Height() / 2, "AbilTab");
    Circa(a.AbilMB.Top(), a.AbilTab.Top() + a.AbilTab.Height() + a.AbilMB.Height() / 2, "AbilMB");
    EXPECT_TRUE(provaschermi::DifettiDisposizione(a).isEmpty()) << provaschermi::DifettiDisposizione(a).join('\n').toStdString();

    // The state tab laid out now, with the new width; the pair of the other maps shown.
    const int W2 = a.TabMappe.Width();
    a.ImpostoSchedaCorrente(SchedaStato);
    EXPECT_EQ(a.SchedeImpaginate, 1 | 4);
    Circa(a.LabEvi(2).Left(), 120 + 2 * W2 / 3, "state title");
    Circa(a.VettGiriS.Left(), W2 / 2 - 11520 / 2, "state speed axis");
    Circa(a.VettMAPS.Left() + a.VettMAPS.Width() - W2 / 2, W2 / 2 - a.VettGiriS.Left(), "centred");
    EXPECT_EQ(a.MappaStato.Width(), 16 * 675);
    EXPECT_FALSE(a.DatoArr(0).isVisibleTo(&a));
    EXPECT_TRUE(a.DatoArr(16).isVisibleTo(&a));
    EXPECT_EQ(a.DatoArr(16).Left(), a.DatoArr(0).Left());
    a.ImpostoSchedaCorrente(SchedaBenzina);
    EXPECT_TRUE(a.DatoArr(0).isVisibleTo(&a));
    EXPECT_EQ(a.VettGiriC.Left(), sinistra) << "laid out once per opening";

    // The band: three columns, the right one ending at the undo button's right edge.
    Circa(a.Labdc(4).Left(), 50, "left column");
    Circa(a.DatoArr(7).Left() + a.DatoArr(7).Width(), a.AnnullaUltima.Left() + a.AnnullaUltima.Width(), "right column");
    EXPECT_EQ(a.DatoArr(15).Left(), a.DatoArr(7).Left());
    EXPECT_LT(a.DatoArr(4).Left(), a.Labdc(6).Left());
    EXPECT_LT(a.DatoArr(6).Left(), a.Labdc(7).Left());
    EXPECT_EQ(a.Labdc(0).Left(), a.Labdc(8).Left());
    EXPECT_EQ(a.Labdc(0).Top(), a.Labdc(8).Top() + 480) << "the third row";

    // Enter on the tab strip moves the focus on.
    EXPECT_TRUE(a.TabMappe.EnterMovesFocus());
}

TEST_F(LineaArricchimVideata, Frame_AxisSnapToTheWorkingPoint_AdvancedPanelOpensClosesAndDrags)
{
    Apro();
    if (HasFatalFailure())
        return;
    Arricchim &a = *schermo;
    // No working point yet: the click's row stays. Then the grid goes back to the point.
    a.DatoArr(2).setCaption(QString());
    a.VettGiriP.setRow(3);
    EXPECT_EQ(a.VettGiriP.Row(), 3);
    EXPECT_EQ(a.VettGiriP.Col(), 0);
    a.DatoArr(2).setCaption(QStringLiteral("7"));
    a.DatoArr(14).setCaption(QStringLiteral("9"));
    a.DatoArr(3).setCaption(QStringLiteral("11"));
    a.VettGiriP.setRow(12);
    EXPECT_EQ(a.VettGiriP.Row(), 7);
    EXPECT_EQ(a.VettGiriP.RowSel(), 7);
    a.VettMAPS.setCol(2);
    EXPECT_EQ(a.VettMAPS.Col(), 9);
    EXPECT_EQ(a.VettMAPS.ColSel(), 9);
    EXPECT_EQ(a.VettMAPS.Row(), 0);
    a.VettMAPC.Click();
    EXPECT_EQ(a.VettMAPC.Col(), 11);
    a.DatoArr(2).setCaption(QStringLiteral("16"));
    a.VettGiriS.setRow(5);
    EXPECT_EQ(a.VettGiriS.Row(), 5) << "no index 0..15: the row stays";

    // The panel: opened beside Avanzate, the strip and the boxes held; closed on the state tab
    // with the undo button disabled.
    a.ImpostoSchedaCorrente(SchedaStato);
    a.AnnullaUltima.setEnabled(true);
    a.Avanzate.Click();
    ASSERT_TRUE(a.AvanzateAperto());
    Circa(a.BoxAvanzate.Left(), a.Avanzate.Left() + a.Avanzate.Width() + 50, "panel");
    EXPECT_EQ(a.BoxAvanzate.Top(), a.Avanzate.Top());
    for (QWidget *w : {static_cast<QWidget *>(&a.TabMappe), static_cast<QWidget *>(&a.AbilTab),
                       static_cast<QWidget *>(&a.Avanzate), static_cast<QWidget *>(&a.AnnullaUltima)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(a.BoxAvanzate.Caption(), shell::TolgoAmpersand(a.Avanzate.Caption()));
    EXPECT_TRUE(provaschermi::DifettiDisposizione(a.BoxAvanzate).isEmpty())
        << provaschermi::DifettiDisposizione(a.BoxAvanzate).join('\n').toStdString();

    const int x = a.BoxAvanzate.Left(), y = a.BoxAvanzate.Top();
    a.BoxAvanzate.MouseDown(2, 0, 100, 100);
    a.BoxAvanzate.MouseUp(2, 0, 900, 900);
    EXPECT_EQ(a.BoxAvanzate.Left(), x) << "only the left button drags";
    a.BoxAvanzate.MouseDown(1, 0, 150, 120);
    EXPECT_EQ(a.BoxAvanzate.cursor().shape(), Qt::BusyCursor);
    a.BoxAvanzate.MouseUp(1, 0, 750, 420);
    EXPECT_EQ(a.BoxAvanzate.Left(), x + 600);
    EXPECT_EQ(a.BoxAvanzate.Top(), y + 300);
    EXPECT_EQ(a.BoxAvanzate.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(a.ScartoPannelloX, -1);

    a.TastoOK1.Click();
    EXPECT_FALSE(a.AvanzateAperto());
    EXPECT_TRUE(a.TabMappe.isEnabled());
    EXPECT_TRUE(a.AbilTab.isEnabled());
    EXPECT_TRUE(a.Avanzate.isEnabled());
    EXPECT_FALSE(a.AnnullaUltima.isEnabled());
}

} // namespace

namespace {

// Esc on an open cell drops the entry and gives the keys back to the grid on that cell: the
// value typed next opens the box as its first key, and Enter takes it.
TEST_F(LineaArricchimVideata, CellEditor_AfterEsc_TheNextValueTypedOpensTheCellAndIsTaken)
{
    AproInOrdine();
    if (HasFatalFailure())
        return;
    Arricchim &a = *schermo;
    QTest::mouseClick(a.MappaBenz.viewport(), Qt::LeftButton, {}, a.MappaBenz.visualItemRect(a.MappaBenz.item(0, 0)).center());
    ASSERT_TRUE(a.MappaA.hasFocus());
    QTest::keyClicks(&a.MappaA, QStringLiteral("7"));
    QTest::keyClick(&a.MappaA, Qt::Key_Escape);
    EXPECT_FALSE(a.MappaA.Enabled());
    ASSERT_TRUE(a.MappaBenz.hasFocus()) << "the grid holds the keys";
    const QString vecchio = a.TestoCella(M::Benzina, 0, 0);
    ASSERT_NE(vecchio, QStringLiteral("0.50"));
    // Each key where the focus is, as the installer's keyboard sends it.
    for (const QChar k : QStringLiteral("0.5"))
        QTest::keyClicks(QApplication::focusWidget(), QString(k));
    ASSERT_TRUE(a.MappaA.hasFocus());
    EXPECT_EQ(a.MappaA.Text(), QStringLiteral("0.5"));
    const std::size_t da = richieste.size();
    QTest::keyClick(&a.MappaA, Qt::Key_Return);
    EXPECT_EQ(a.TestoCella(M::Benzina, 0, 0), QStringLiteral("0.50"));
    ASSERT_TRUE(Avanzo([&] { return Pronto() && memoria.mappe[0][0][0] == ParolaDi(M::Benzina, 0.5); }));
    EXPECT_EQ(Letture("\x3B\xBC", da), 1);
    EXPECT_TRUE(domande.empty());
}

} // namespace
