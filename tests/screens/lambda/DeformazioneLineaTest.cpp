// The deformation maps screen end to end: the real link on a fake line, the simulated ECU's
// memory serving the block reads and the lambda sets at their records, its live record from a
// script. The load and its 68 reads, the probe choice, block edits written row by row, the
// enable box, leaving every way, a link lost during the exit writes and during a row write,
// and a refused read.
#include "screens/sensors/AmbienteLinea.h"

#include "simulator/LambdaSimulata.h"

#include "ecu/lambda/FileLambda.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/FileLavoro.h"
#include "kline/Trama.h"
#include "screens/lambda/Deformazione.h"
#include "screens/lambda/Lambda.h"
#include "screens/GuidaUtente.h"
#include "shell/Testi.h"

#include <QApplication>
#include <cmath>
#include <QPointer>
#include <QTest>

using namespace screens;
using namespace provasensori;
using ecu::MappaSonda;

namespace {

class LineaDeformazione : public AmbienteLinea
{
protected:
    void SetUp() override
    {
        AmbienteLinea::SetUp();
        ecu::statoDeformazione().reset();
        ecu::RegistroBracciLambda(ecu::BracciLettura());
        RegistroDeformazione();
        // Both probes fitted, the deformation option available, both probes' deformation on.
        lambda.Scrivo(162, 1);
        lambda.Scrivo(163, 0x30);
        lambda.Scrivo(260, 0x04);
        lambda.Scrivo(266, 0x04);
        lambda.Scrivo(RecordCella(1, MappaSonda::Ant, 4, 10), 0);
        lambda.copione = [](int k, int) {
            ecusim::CampioneDeformazione c = ecusim::CampioneDeformazioneGenerato(k, 0);
            c.ix = 6;
            c.iy = 9;
            return c;
        };
        LeggoImmagine();
    }
    void TearDown() override
    {
        delete schermo.data();
        AmbienteLinea::TearDown();
    }
    std::optional<QByteArray> SetSimulati(const QByteArray &r) override
    {
        fatte << r;
        codici << kline::stato().CodiceRichiesta;
        if (schermo && r.startsWith("\x3B"))
            abilitatoDurante << schermo->isEnabled();
        if (rifiuto && *rifiuto == r)
            return QByteArray(1, char(0x7F)) + r[0] + char(0x22);   // conditions not correct
        if (auto risposta = lambda.Rispondo(r))
            return risposta;
        return AmbienteLinea::SetSimulati(r);
    }

    static int RecordCella(int sonda, MappaSonda mappa, int a, int b)
    {
        return ecu::FileParametri::RecordDeformazione(sonda - 1, int(mappa), a, b);
    }
    // The requests the screen made from the given one on, with the code of each.
    QStringList Fatte(int da, int byte = 3) const
    {
        QStringList f;
        for (qsizetype i = da; i < fatte.size(); ++i)
            f << QString::fromLatin1(fatte[i].left(byte).toHex(' '));
        return f;
    }
    int Richieste(const QByteArray &inizio) const
    {
        int n = 0;
        for (const QByteArray &r : fatte)
            n += r.startsWith(inizio) ? 1 : 0;
        return n;
    }
    std::string Traccia() const { return Fatte(0, 4).join(QStringLiteral(" | ")).toStdString(); }
    bool Chiuso() const { return shell::stato().VideataAttiva == 0; }
    bool Pronto() const
    {
        return schermo && schermo->isEnabled() && codaMessaggi().PosizioneLista == -1
               && kline::stato().SequenzaMessaggi.PosizioneLista == -1 && kline::stato().PossoInviare;
    }
    void Apro()
    {
        fatte.clear();
        codici.clear();
        schermo = new Deformazione;
        schermo->resize(1000, 720);
        ASSERT_TRUE(Avanzo([this] { return Pronto() && Richieste("\x21\xA5") > 0; })) << Traccia();
    }
    // Probe chosen and its live answers counted.
    void Scelgo(int sonda)
    {
        schermo->SondaInMem(sonda).setValue(true);
        ASSERT_EQ(schermo->SondaMostrata(), sonda);
        // The probe's own live record asked for and shown (the screen may show another one's
        // already: it opens on the first fitted probe).
        const QByteArray suo = QByteArray("\x21\xA5", 2) + char(sonda);
        const qsizetype prima = fatte.count(suo);
        ASSERT_TRUE(Avanzo([this, &suo, prima] {
            return fatte.count(suo) >= prima + 2 && !schermo->DatoAnt(0).Caption().isEmpty();
        })) << Traccia();
    }
    void Blocco(platform::Grid &g, int riga, int colonna, int rigaSel, int colonnaSel)
    {
        g.setRow(riga);
        g.setCol(colonna);
        g.setRowSel(rigaSel);
        g.setColSel(colonnaSel);
    }
    void Tasti(platform::Grid &g, const QString &tasti)
    {
        for (QChar c : tasti)
            QTest::keyClick(&g, c == u'\r' ? Qt::Key_Return : c == u' ' ? Qt::Key_Space : Qt::Key(c.toLatin1()), {}, 0);
    }
    void Tasti(platform::Grid &g, const char *tasti) { Tasti(g, QString::fromLatin1(tasti)); }
    // The row write as the simulator must have taken it: the selector and the 16 words of the
    // record's current values.
    QByteArray RigaAttesa(int selettore) const { return ecu::PayloadRigaDeformazione(p, selettore, 0); }
    QStringList Scritture(int da = 0) const
    {
        QStringList s;
        for (qsizetype i = da; i < lambda.scritture.size(); ++i)
            s << QString::fromLatin1(lambda.scritture[i].left(3).toHex(' '));
        return s;
    }
    // The simulator's rows equal the records' saved values.
    void CentralinaUgualeAiSalvati()
    {
        for (int sonda = 0; sonda < 2; ++sonda)
            for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit})
                for (int a = 0; a < 16; ++a)
                    for (int b = 0; b < 16; ++b) {
                        const int n = RecordCella(sonda + 1, mappa, a, b);
                        ASSERT_EQ(lambda.Record(n), ecu::MappaDi(p, sonda, mappa)[a][b].ValoreSalvato) << n;
                    }
    }

    ecusim::LambdaSimulata lambda{memoria};
    QPointer<Deformazione> schermo;
    QList<QByteArray> fatte;
    QList<int> codici;
    QList<bool> abilitatoDurante;
    std::optional<QByteArray> rifiuto;
};

TEST_F(LineaDeformazione, TheLoadReads68SetsInOrderBeforeAnyPoll_ThenTheFirstFittedProbeIsShown)
{
    // Breakpoint 16 is not carried by the axis answer: the working file's stays.
    Record(1009, 9100);
    Apro();
    const std::vector<ecu::VoceLista> voci = ecu::LetturaDeformazione();
    ASSERT_GE(fatte.size(), 69);
    for (std::size_t i = 0; i < voci.size(); ++i) {
        EXPECT_EQ(fatte[qsizetype(i)], voci[i].messaggio) << i;
        EXPECT_EQ(codici[qsizetype(i)], i < 2 ? 230 : 231) << i;
    }
    EXPECT_EQ(Fatte(0).mid(0, 3), QStringList({"21 b8", "21 b9", "21 ba 00"}));
    EXPECT_EQ(Fatte(0)[35], QStringLiteral("21 ba 01"));
    EXPECT_EQ(Fatte(0)[67], QStringLiteral("21 b5 5f"));
    EXPECT_EQ(Fatte(0)[68], QStringLiteral("21 a5 00"));
    EXPECT_EQ(p.AsseGiriDeformazione[16].Valore, 9100);
    EXPECT_EQ(schermo->VettGiriA.TextMatrix(15, 0), QStringLiteral("8700"));

    // Once the reads have ended the first fitted probe is shown: its maps, the tabs enabled,
    // its live record polled and shown; the fitted probes' buttons on.
    EXPECT_EQ(schermo->SondaMostrata(), 0);
    EXPECT_TRUE(schermo->SondaInMem(0).Value());
    EXPECT_FALSE(schermo->MappaAnt.TextMatrix(0, 0).isEmpty());
    EXPECT_TRUE(schermo->Cartelle.Enabled());
    EXPECT_TRUE(schermo->SondaInMem(0).Enabled());
    EXPECT_TRUE(schermo->SondaInMem(1).Enabled());
    EXPECT_FALSE(schermo->SondaInMem(2).Enabled());
    EXPECT_EQ(schermo->VettGiriA.TextMatrix(0, 0), QStringLiteral("1050"));
    EXPECT_EQ(schermo->VettMAPA.TextMatrix(0, 1), QStringLiteral("284"));
    // Each header shows its band's centre, as the user guide says.
    EXPECT_EQ(schermo->VettGiriA.TextMatrix(0, 0),
              QString::number(std::llround((p.AsseGiriDeformazione[0].Valore + p.AsseGiriDeformazione[1].Valore) / 2)));
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
        "The row and column headers show the centre of each band, halfway between two breakpoints of the ECU, in rpm and mbar.")));
    EXPECT_EQ(kline::stato().MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x21\xA5\x00", 3)));
    ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xA5") >= 4; }));
    EXPECT_FALSE(schermo->DatoAnt(0).Caption().isEmpty());

    // Probe 2: its record polled, its maps shown, the live point marked on the headers.
    Scelgo(1);
    EXPECT_EQ(kline::stato().MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x21\xA5\x01", 3)));
    EXPECT_EQ(Fatte(0).last(), QStringLiteral("21 a5 01"));
    EXPECT_EQ(schermo->MappaRit.TextMatrix(3, 5), QString::number(lambda.Record(RecordCella(2, MappaSonda::Rit, 3, 5))));
    EXPECT_TRUE(schermo->Cartelle.Enabled());
    EXPECT_TRUE(schermo->AbilDef.Value() == 1 && schermo->AbilDef.Enabled());
    EXPECT_EQ(schermo->DatoAnt(1).Caption(), QStringLiteral("6"));
    EXPECT_EQ(schermo->VettGiriA.Row(), 6);
    EXPECT_EQ(schermo->VettMAPR.Col(), 9);
    EXPECT_FALSE(schermo->GraficoUscita.toolTip().isEmpty());
    // The header grids of tab 0 snap back to the live band.
    schermo->VettGiriA.setRow(2);
    EXPECT_EQ(schermo->VettGiriA.Row(), 6);
    schermo->VettMAPA.setCol(1);
    EXPECT_EQ(schermo->VettMAPA.Col(), 9);
    // The band is the answer's, whatever the label shows meanwhile.
    schermo->DatoAnt(1).setCaption(QStringLiteral("2"));
    schermo->VettGiriA.setRow(3);
    EXPECT_EQ(schermo->VettGiriA.Row(), 6);
    EXPECT_EQ(Richieste("\x3B"), 0);
    EXPECT_FALSE(ecu::ControlloCambiamentiDeformazione());
}

TEST_F(LineaDeformazione, TheGridBlockIsCentredInTheTabs_TheChartsSitInTheBottomCorners)
{
    Apro();
    schermo->show();
    for (const QSize &dimensione : {QSize(1000, 720), QSize(1280, 960)}) {
        schermo->resize(dimensione);
        QCoreApplication::processEvents();
        const int fondoEsci = schermo->Esci.Top() + schermo->Esci.Height();
        const auto &c = schermo->Cartelle;
        EXPECT_NEAR(schermo->Esci.Left() + schermo->Esci.Width() / 2, schermo->ScaleWidth() / 2, 15);
        EXPECT_EQ(schermo->GraficoIngresso.Left(), c.Left());
        EXPECT_EQ(schermo->GraficoUscita.Left() + schermo->GraficoUscita.Width(), c.Left() + c.Width());
        for (const platform::PictureBox *g : {&schermo->GraficoIngresso, &schermo->GraficoUscita})
            EXPECT_NEAR(g->Top() + g->Height(), fondoEsci, 15);
        EXPECT_EQ(schermo->LabAnt(2).Top() + schermo->LabAnt(2).Height(), schermo->GraficoIngresso.Top());
        // The block of the speed headers and the map centred in the tab control.
        const int sinistra = schermo->VettGiriA.Left();
        const int destra = schermo->MappaAnt.Left() + schermo->MappaAnt.Width();
        EXPECT_NEAR((sinistra + destra) / 2, c.Width() / 2, 60);
        EXPECT_EQ(schermo->MappaRit.Left(), schermo->MappaAnt.Left());
        EXPECT_GE(c.Top() + c.Height(), c.Top() + schermo->MappaAnt.Top() + schermo->MappaAnt.Height());
        EXPECT_EQ(schermo->SondaInMem(0).Left() + schermo->SondaInMem(0).Width(), schermo->GraficoUscita.Left());
        EXPECT_EQ(schermo->SondaInMem(0).Top(), schermo->AbilDef.Top());
    }
}

TEST_F(LineaDeformazione, ABlockEditWritesEachRowWhole_SignedAndHeldValues_MinusOnlyOnAnEmptyRitCell)
{
    Apro();
    Scelgo(0);
    platform::Grid &ant = schermo->MappaAnt;
    Blocco(ant, 2, 3, 4, 5);
    Tasti(ant, " 75\r");
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 3 && Pronto(); })) << Traccia();
    for (int a = 2; a <= 4; ++a)
        for (int b = 3; b <= 5; ++b) {
            EXPECT_EQ(ant.TextMatrix(a, b), QStringLiteral("75"));
            EXPECT_EQ(p.DeformazioneSonda[0].MappaAnt[a][b].Valore, 75);
            EXPECT_EQ(lambda.Record(RecordCella(1, MappaSonda::Ant, a, b)), 75);
        }
    EXPECT_EQ(Scritture(), QStringList({"3b b5 02", "3b b5 03", "3b b5 04"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lambda.scritture[i].size(), 35);
        EXPECT_EQ(lambda.scritture[i].toHex(' '), RigaAttesa(2 + i).toHex(' '));
    }
    EXPECT_EQ(abilitatoDurante, QList<bool>({false, false, false}));
    EXPECT_EQ(codici.mid(codici.size() - 8).count(235), 3);
    EXPECT_TRUE(ecu::ControlloCambiamentiDeformazione());
    // The first map takes no minus sign: left out of the cell, Enter refuses the entry with its
    // reason and sends nothing.
    Rispondo(shell::Risposta::OK);
    Blocco(ant, 0, 0, 0, 0);
    Tasti(ant, " -");
    EXPECT_TRUE(ant.TextMatrix(0, 0).isEmpty());
    Tasti(ant, "5\r");
    EXPECT_EQ(ant.TextMatrix(0, 0), QStringLiteral("5"));
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SENZAMENO_CELLA"),
                                                     {QStringLiteral("-5"), QStringLiteral("0"), QStringLiteral("65535")}));
    EXPECT_EQ(lambda.scritture.size(), 3);

    // Probe 2's second map: selectors 0x52 to 0x54; a negative value as its 16-bit word.
    Blocco(ant, 0, 0, 0, 0);
    Tasti(ant, " \r");   // the emptied cell put back, its row sent as it was
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 4 && Pronto(); })) << Traccia();
    EXPECT_EQ(ant.TextMatrix(0, 0), QString::number(p.DeformazioneSonda[0].MappaAnt[0][0].Valore));
    Scelgo(1);
    schermo->Cartelle.setTab(1);
    platform::Grid &rit = schermo->MappaRit;
    Blocco(rit, 2, 3, 4, 5);
    Tasti(rit, " -100\r");
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 7 && Pronto(); })) << Traccia();
    EXPECT_EQ(Scritture(4), QStringList({"3b b5 52", "3b b5 53", "3b b5 54"}));
    EXPECT_EQ(lambda.scritture[5].mid(3 + 2 * 5, 2).toHex(' '), QByteArray("9c ff"));
    EXPECT_EQ(lambda.Record(RecordCella(2, MappaSonda::Rit, 3, 5)), -100);
    EXPECT_EQ(rit.TextMatrix(4, 5), QStringLiteral("-100"));
    // "-" as the first key on the cell chosen starts a new value over what it showed, as typed
    // over a selected text; a second "-" does nothing.
    Blocco(rit, 7, 7, 7, 7);
    Tasti(rit, "-");
    EXPECT_EQ(rit.TextMatrix(7, 7), QStringLiteral("-"));
    Tasti(rit, "-");
    EXPECT_EQ(rit.TextMatrix(7, 7), QStringLiteral("-"));
    // 65535, the top of the word, goes as it is.
    Tasti(rit, " 65535\r");
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 8 && Pronto(); })) << Traccia();
    EXPECT_EQ(lambda.scritture[7].mid(3 + 2 * 7, 2).toHex(' '), QByteArray("ff ff"));
    EXPECT_EQ(p.DeformazioneSonda[1].MappaRit[7][7].Valore, 65535);
    EXPECT_EQ(rit.TextMatrix(7, 7), QStringLiteral("65535"));
    // As the user guide tells the cells, naming the tabs by their captions.
    EXPECT_TRUE(provaguida::TestoGuida().contains(
        QStringLiteral("on the tabs \"%1\" and \"%2\": a row for each engine-speed band, a column for each MAP band.")
            .arg(shell::LeggoTesto(QStringLiteral("Deformazione"), QStringLiteral("CARTELLE.0")),
                 shell::LeggoTesto(QStringLiteral("Deformazione"), QStringLiteral("CARTELLE.1")))));

    // Leaving a changed cell commits it; with the link down nothing goes and the text stays.
    Tasti(rit, " 12");
    rit.setCol(8);
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 9 && Pronto(); })) << Traccia();
    EXPECT_EQ(p.DeformazioneSonda[1].MappaRit[7][7].Valore, 12);
    kline::stato().Collegato = false;
    Tasti(rit, " 3\r");
    EXPECT_EQ(rit.Text(), QStringLiteral("3"));
    EXPECT_EQ(lambda.scritture.size(), 9);
}

// Every value typed into a map's cell under the one rule of a typed value: the first map takes
// 0 to 65535 and no minus sign, the delay map -32767 to 65535 (-32768 would read back as 0); a
// refused value is told with the range, stored nowhere and sent nowhere (the simulated ECU's
// memory unchanged), and the cell keeps what was typed; a value taken goes as typed, never held
// at a limit or cut.
TEST_F(LineaDeformazione, ATypedValueIsTakenAsTypedOrRefusedWithItsRange_NothingSentForARefusedOne)
{
    Rispondo(shell::Risposta::OK);
    Apro();
    Scelgo(0);
    enum class Esito { Preso, FuoriLimiti, SenzaMeno, Forma, Rimesso };
    struct Caso
    {
        MappaSonda mappa;
        const char *tasti;
        Esito esito;
        double valore;   // taken: the value stored and sent
    };
    const Caso casi[] = {
        {MappaSonda::Ant, "75", Esito::Preso, 75},
        {MappaSonda::Ant, "0", Esito::Preso, 0},
        {MappaSonda::Ant, "65535", Esito::Preso, 65535},
        {MappaSonda::Ant, "65536", Esito::FuoriLimiti, 0},
        {MappaSonda::Ant, "70000", Esito::FuoriLimiti, 0},
        {MappaSonda::Ant, "99999", Esito::FuoriLimiti, 0},
        {MappaSonda::Ant, "-50", Esito::SenzaMeno, 0},
        {MappaSonda::Ant, "-1", Esito::SenzaMeno, 0},
        {MappaSonda::Ant, "5-", Esito::SenzaMeno, 0},
        {MappaSonda::Ant, "7.5", Esito::Forma, 0},
        {MappaSonda::Ant, "7,5", Esito::Forma, 0},
        {MappaSonda::Ant, "", Esito::Rimesso, 0},
        {MappaSonda::Rit, "-100", Esito::Preso, -100},
        {MappaSonda::Rit, "-32767", Esito::Preso, -32767},
        {MappaSonda::Rit, "-32768", Esito::FuoriLimiti, 0},
        {MappaSonda::Rit, "65535", Esito::Preso, 65535},
        {MappaSonda::Rit, "65536", Esito::FuoriLimiti, 0},
        {MappaSonda::Rit, "99999", Esito::FuoriLimiti, 0},
        {MappaSonda::Rit, "1.5", Esito::Forma, 0},
        {MappaSonda::Rit, "-", Esito::Rimesso, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.mappa == MappaSonda::Ant ? "MappaAnt " : "MappaRit ") + c.tasti);
        schermo->Cartelle.setTab(c.mappa == MappaSonda::Ant ? 0 : 1);
        platform::Grid &g = schermo->Mappa(c.mappa);
        Blocco(g, 7, 7, 7, 7);
        auto &cella = ecu::MappaDi(p, 0, c.mappa)[7][7];
        const double prima = cella.Valore;
        const int record = RecordCella(1, c.mappa, 7, 7);
        const double inMemoria = lambda.Record(record);
        const qsizetype scritte = lambda.scritture.size();
        domande.clear();
        Tasti(g, QString(u' ') + QString::fromLatin1(c.tasti) + u'\r');
        if (c.esito == Esito::Preso) {
            ASSERT_TRUE(Avanzo([&] { return lambda.scritture.size() == scritte + 1 && Pronto(); })) << Traccia();
            EXPECT_TRUE(domande.empty());
            EXPECT_EQ(cella.Valore, c.valore);
            EXPECT_EQ(lambda.Record(record), std::int16_t(std::uint16_t(int(c.valore))));
            EXPECT_EQ(g.TextMatrix(7, 7), QString::fromLatin1(c.tasti));
            continue;
        }
        if (c.esito == Esito::Rimesso) {
            // No number typed: the cell shows again what it stores, and its row goes as it was.
            ASSERT_TRUE(Avanzo([&] { return lambda.scritture.size() == scritte + 1 && Pronto(); })) << Traccia();
            EXPECT_TRUE(domande.empty());
            EXPECT_EQ(g.TextMatrix(7, 7), QString::number(prima));
            EXPECT_EQ(lambda.Record(record), inMemoria);
            continue;
        }
        ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xA5") > 3 && Pronto(); }));
        fatte.clear();
        ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xA5") > 3; }));
        EXPECT_EQ(lambda.scritture.size(), scritte) << Traccia();
        EXPECT_EQ(Richieste("\x3B"), 0);
        EXPECT_EQ(cella.Valore, prima);
        EXPECT_EQ(lambda.Record(record), inMemoria);
        const QString minimo = c.mappa == MappaSonda::Ant ? QStringLiteral("0") : QStringLiteral("-32767");
        const QString massimo = QStringLiteral("65535");
        const QString testo = g.TextMatrix(7, 7);
        QString atteso;
        switch (c.esito) {
        case Esito::FuoriLimiti:
            atteso = shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FUORILIMITI_CELLA"),
                                          {QString::fromLatin1(c.tasti), minimo, massimo});
            break;
        case Esito::SenzaMeno:
            atteso = shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SENZAMENO_CELLA"),
                                          {u'-' + testo, minimo, massimo});
            break;
        default:
            atteso = shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FORMA_CELLA"),
                                          {testo, Testo("SEGNALAZIONI", "FORMA_INTERO"), minimo, massimo});
            break;
        }
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo.toStdString(), atteso.toStdString());
        if (c.esito == Esito::FuoriLimiti) {
            EXPECT_EQ(testo, QString::fromLatin1(c.tasti));
        }
        // Left with the refused text, the cell shows again what it stores and nothing goes.
        g.setCol(8);
        EXPECT_EQ(g.TextMatrix(7, 7).toStdString(), QString::number(prima).toStdString());
        ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xA5") > 6 && Pronto(); }));
        EXPECT_EQ(lambda.scritture.size(), scritte) << Traccia();
    }
    // As the user guide tells what a cell takes.
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
        "A cell shows the ECU's word as a whole number, without a unit, and takes whole numbers typed into the cell or the block of "
        "cells chosen; a minus sign only on the Delay tab. A number outside a cell's range (0 to 65535 on the Probe centre tab, "
        "-32767 to 65535 on the Delay tab) is refused at Enter with the range told, and nothing is sent.")));
}

TEST_F(LineaDeformazione, ABlockWhoseThirdRowHoldsANonNumber_StoresAndSendsNothing)
{
    Apro();
    Scelgo(0);
    platform::Grid &ant = schermo->MappaAnt;
    // Cell (4, 10) stores 0: emptied and left, it stays empty.
    Blocco(ant, 4, 10, 4, 10);
    Tasti(ant, " ");
    Blocco(ant, 2, 3, 4, 5);
    EXPECT_TRUE(ant.TextMatrix(4, 10).isEmpty());
    Tasti(ant, " 75\r");
    ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xA5") > 12; }));
    EXPECT_TRUE(lambda.scritture.isEmpty()) << Traccia();
    for (int a = 2; a <= 4; ++a)
        for (int b = 3; b <= 5; ++b)
            EXPECT_NE(p.DeformazioneSonda[0].MappaAnt[a][b].Valore, 75);
    EXPECT_FALSE(ecu::ControlloCambiamentiDeformazione());
    EXPECT_EQ(ant.TextMatrix(2, 3), QStringLiteral("75"));
}

TEST_F(LineaDeformazione, TheEnableBoxWritesBothProbes_TheTabsFollowTheNextLiveWord)
{
    lambda.Scrivo(266, 0x00);
    letta = false;
    LeggoImmagine();
    Apro();
    Scelgo(1);
    EXPECT_EQ(schermo->AbilDef.Value(), 0);
    EXPECT_FALSE(schermo->Cartelle.Enabled());
    EXPECT_EQ(lambda.scritture.size(), 0);
    schermo->AbilDef.setValue(1);
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 2 && Pronto(); })) << Traccia();
    EXPECT_EQ(Scritture(), QStringList({"3b ba 00", "3b ba 01"}));
    EXPECT_EQ(int(std::uint8_t(lambda.scritture[0][6])), 0x04);
    EXPECT_EQ(int(std::uint8_t(lambda.scritture[1][6])), 0x04);
    EXPECT_EQ(lambda.Record(266) & 0xFF, 0x04);
    EXPECT_EQ(codici.count(236), 2);
    ASSERT_TRUE(Avanzo([this] { return schermo->Cartelle.Enabled(); })) << Traccia();
    EXPECT_TRUE(schermo->Cartelle.TabEnabled(0));
    EXPECT_TRUE(ecu::ControlloCambiamentiDeformazione());
    // Without a link the box goes back and nothing changes.
    kline::stato().Collegato = false;
    schermo->AbilDef.setValue(0);
    EXPECT_EQ(schermo->AbilDef.Value(), 1);
    EXPECT_EQ(p.SondaLambda[1].ConfigSonda.Valore, 0x04);
    EXPECT_EQ(lambda.scritture.size(), 2);
}

TEST_F(LineaDeformazione, Exit_NoChangeCloses_YesSavesTheFile_NoSendsThe66SavedWritesAndClosesAfterTheLast)
{
    Apro();
    // Esc typed in a map leaves as Esci does.
    Scelgo(0);
    schermo->show();
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    schermo->MappaAnt.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &schermo->MappaAnt);
    QTest::keyClick(&schermo->MappaAnt, Qt::Key_Escape);
    EXPECT_TRUE(Chiuso());
    EXPECT_TRUE(domande.empty());

    // Yes: the working file takes the edit, nothing more is sent.
    Apro();
    Scelgo(0);
    Blocco(schermo->MappaAnt, 1, 1, 1, 1);
    Tasti(schermo->MappaAnt, " 321\r");
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 1 && Pronto(); })) << Traccia();
    Rispondo(shell::Risposta::Annulla);
    EXPECT_FALSE(schermo->Uscita());
    EXPECT_FALSE(Chiuso());
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_TRUE(Chiuso());
    EXPECT_EQ(Record(RecordCella(1, MappaSonda::Ant, 1, 1)).left(6), QByteArray("000321"));
    EXPECT_TRUE(shell::stato().ParametriModificati);
    EXPECT_EQ(lambda.scritture.size(), 1);
    ASSERT_EQ(domande.size(), 2u);
    EXPECT_EQ(domande[1].testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_55"));

    // No: the probes' settings and the 64 rows read back, code 237, closed after the last.
    Apro();
    Scelgo(0);
    const double letto = p.DeformazioneSonda[0].MappaAnt[1][2].ValoreSalvato;
    Blocco(schermo->MappaAnt, 1, 2, 1, 2);
    Tasti(schermo->MappaAnt, " 9\r");
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 2 && Pronto(); })) << Traccia();
    Rispondo(shell::Risposta::No);
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_FALSE(Chiuso());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(lambda.scritture.size(), 2 + 66);
    EXPECT_EQ(Scritture(2).mid(0, 3), QStringList({"3b ba 00", "3b ba 01", "3b b5 00"}));
    EXPECT_EQ(Scritture(2).last(), QStringLiteral("3b b5 5f"));
    EXPECT_EQ(codici.count(237), 66);
    EXPECT_EQ(lambda.Record(RecordCella(1, MappaSonda::Ant, 1, 2)), letto);
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
}

TEST_F(LineaDeformazione, LinkLostAtThe40thExitWrite_TheQueueGoesAgainWhole_TheEcuEndsEqualToTheSavedValues)
{
    Apro();
    Scelgo(0);
    Blocco(schermo->MappaAnt, 5, 0, 6, 15);
    Tasti(schermo->MappaAnt, " 4\r");
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 2 && Pronto(); })) << Traccia();
    int uscite = 0;
    linea->Muta = [&uscite](const QByteArray &r) {
        return kline::stato().CodiceRichiesta == 237 && r.startsWith("\x3B") && ++uscite == 40;
    };
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 8000)) << Traccia();
    // 39 confirmed, the 40th lost, then the 66 again; no start read in between.
    EXPECT_EQ(lambda.scritture.size(), 2 + 39 + 66);
    EXPECT_EQ(Richieste(QByteArray("\x21\xB8", 2)), 1);
    CentralinaUgualeAiSalvati();
}

TEST_F(LineaDeformazione, ALateAnswerToARowWrite_TheReReadKeepsTheSavedCopies_TheExitStillAsks)
{
    Apro();
    Scelgo(0);
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xB5\x03") && silenzi-- > 0; };
    Blocco(schermo->MappaAnt, 2, 0, 3, 0);
    Tasti(schermo->MappaAnt, " 66\r");
    // The link rebuilt, the row write sent again and the 68 reads made again.
    ASSERT_TRUE(Avanzo([this] { return Richieste(QByteArray("\x21\xB8", 2)) == 2 && Pronto(); }, 8000)) << Traccia();
    EXPECT_EQ(lambda.Record(RecordCella(1, MappaSonda::Ant, 3, 0)), 66);
    EXPECT_EQ(lambda.Record(RecordCella(1, MappaSonda::Ant, 2, 0)), 66);
    EXPECT_EQ(p.DeformazioneSonda[0].MappaAnt[3][0].Valore, 66);
    EXPECT_NE(p.DeformazioneSonda[0].MappaAnt[3][0].ValoreSalvato, 66);
    EXPECT_TRUE(schermo->Esci.Enabled());
    EXPECT_TRUE(ecu::ControlloCambiamentiDeformazione());
    Rispondo(shell::Risposta::Annulla);
    EXPECT_FALSE(schermo->Uscita());
    EXPECT_EQ(domande.size(), 1u);
}

TEST_F(LineaDeformazione, AfterARebuildAValueNotYetInTheEcuIsPutBackAndItsRowWrittenAgain_EditsWrittenStillCount)
{
    Apro();
    Scelgo(0);
    // One edit written, one stored whose write never went (a row whose write was lost).
    Blocco(schermo->MappaAnt, 1, 1, 1, 1);
    Tasti(schermo->MappaAnt, " 11\r");
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 1 && Pronto(); })) << Traccia();
    auto &persa = p.DeformazioneSonda[0].MappaAnt[8][8];
    const double letta = persa.ValoreSalvato;
    persa.Valore = 555;
    // A live answer lost: the link is rebuilt and the start reads run again.
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x21\xA5") && silenzi-- > 0; };
    ASSERT_TRUE(Avanzo([this] { return Richieste(QByteArray("\x21\xB8", 2)) == 2 && lambda.scritture.size() == 2 && Pronto(); }, 8000))
        << Traccia();
    EXPECT_EQ(Scritture(1), QStringList({"3b b5 08"}));
    EXPECT_EQ(lambda.Record(RecordCella(1, MappaSonda::Ant, 8, 8)), 555);
    EXPECT_EQ(persa.Valore, 555);
    EXPECT_EQ(persa.ValoreSalvato, letta);
    EXPECT_EQ(schermo->MappaAnt.TextMatrix(8, 8), QStringLiteral("555"));
    const auto &scritta = p.DeformazioneSonda[0].MappaAnt[1][1];
    EXPECT_EQ(scritta.Valore, 11);
    EXPECT_NE(scritta.ValoreSalvato, 11);
    // Yes keeps both in the working file.
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_EQ(Record(RecordCella(1, MappaSonda::Ant, 8, 8)).left(6), QByteArray("000555"));
    EXPECT_EQ(Record(RecordCella(1, MappaSonda::Ant, 1, 1)).left(6), QByteArray("000011"));
}

TEST_F(LineaDeformazione, ARefusedRowWrite_TheRowsTheEcuDidNotTakeAreMarkedAndKeptOutOfTheFile)
{
    Apro();
    Scelgo(0);
    const double prima3 = p.DeformazioneSonda[0].MappaAnt[3][4].Valore;
    rifiuto = RigaAttesa(3);
    rifiuto->replace(3 + 2 * 4, 2, QByteArray("\x2A\x00", 2));
    platform::Grid &ant = schermo->MappaAnt;
    Blocco(ant, 2, 4, 4, 4);
    Tasti(ant, " 42\r");
    ASSERT_TRUE(Avanzo([this] { return schermo->isEnabled() && codaMessaggi().PosizioneLista == -1 && kline::stato().PossoInviare; }))
        << Traccia();
    // Row 2 reached the ECU; row 3 was refused and row 4 never went: both keep the installer's
    // value, marked, and the installer is told by their names.
    EXPECT_EQ(Scritture(), QStringList({"3b b5 02"}));
    EXPECT_EQ(p.DeformazioneSonda[0].MappaAnt[2][4].Valore, 42);
    EXPECT_EQ(p.DeformazioneSonda[0].MappaAnt[3][4].Valore, 42);
    EXPECT_EQ(ant.TextMatrix(3, 4), QStringLiteral("42"));
    EXPECT_EQ(ant.cellBackColor(3, 4), screens::ColoreNonPreso);
    EXPECT_EQ(ant.cellBackColor(4, 4), screens::ColoreNonPreso);
    EXPECT_NE(ant.cellBackColor(2, 4), screens::ColoreNonPreso);
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].contains(QStringLiteral("row 4"))) << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains(QStringLiteral("row 5"))) << avvisi[0].toStdString();
    EXPECT_FALSE(avvisi[0].contains(QStringLiteral("B5"))) << avvisi[0].toStdString();
    EXPECT_FALSE(schermo->Cartelle.Enabled());
    // Yes keeps in the working file what the ECU holds.
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_EQ(Record(RecordCella(1, MappaSonda::Ant, 2, 4)).left(6), QByteArray("000042"));
    EXPECT_EQ(Record(RecordCella(1, MappaSonda::Ant, 3, 4)).left(6).toInt(), lambda.Record(RecordCella(1, MappaSonda::Ant, 3, 4)));
    EXPECT_EQ(Record(RecordCella(1, MappaSonda::Ant, 3, 4)).left(6).toInt(), int(prima3));
    EXPECT_EQ(Record(RecordCella(1, MappaSonda::Ant, 4, 4)).left(6).toInt(), lambda.Record(RecordCella(1, MappaSonda::Ant, 4, 4)));
}

TEST_F(LineaDeformazione, ARefusedReadShowsItsMessage_TheProbesAndTabsStayOff)
{
    rifiuto = QByteArray("\x21\xB5\x12", 3);
    fatte.clear();
    schermo = new Deformazione;
    ASSERT_TRUE(Avanzo([this] { return schermo->isEnabled() && !schermo->Segnalazione.Caption().isEmpty(); })) << Traccia();
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("Deformazione", "SEGNALAZIONE.0"));
    EXPECT_FALSE(schermo->SondaInMem(0).Enabled());
    EXPECT_FALSE(schermo->SondaInMem(1).Enabled());
    EXPECT_FALSE(schermo->AbilDef.Enabled());
    EXPECT_FALSE(schermo->Cartelle.Enabled());
    EXPECT_EQ(Richieste(QByteArray("\x21\xB5\x13", 3)), 0);
    EXPECT_FALSE(Chiuso());
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_TRUE(Chiuso());
}

} // namespace
