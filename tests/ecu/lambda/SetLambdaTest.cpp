// The lambda-probe and deformation sets on the wire: the 0xBA layout both ways, the axis and
// row answers, the row writes, the live record, and the five arms with the screens that end
// their lists.
#include "ecu/Ambiente.h"

#include "ecu/Conferme.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"

#include <map>
#include <ostream>

using namespace ecu;
namespace V = shell::CodiceVideata;

namespace {

using ecutest::LetturaDi;

// The screen in front as the arms see it: every hook it is called through, in order.
class VideataLambdaFinta final : public VideataParametri
{
public:
    // Filled in call order, so comparing the whole vector checks the order of the hooks and also
    // that no other hook was called.
    std::vector<std::string> eventi;
    void VisualizzoDati() override { eventi.push_back("VisualizzoDati"); }
    void Abilito() override { eventi.push_back("Abilito"); }
    void Chiudo(bool guidata) override { eventi.push_back(guidata ? "ChiudoGuidata" : "ChiudoMenu"); }
    void FineScrittura(int lid, int codice) override
    {
        eventi.push_back("FineScrittura " + std::to_string(lid) + " " + std::to_string(codice));
    }
    void EnableTaratura() override { eventi.push_back("EnableTaratura"); }
    void TooltipStatoMappa(const ArgomentiStatoMappa &a) override
    {
        eventi.push_back("TooltipStatoMappa " + std::to_string(a.riga));
    }
    void ChiusuraLetturaTranRil() override { eventi.push_back("ChiusuraLetturaTranRil"); }
};

// A small chart that records what it is asked to draw.
class GraficoFinto final : public VistaGraficoVideata
{
public:
    double larghezza = 100;
    std::vector<std::string> eventi;
    double LarghezzaScala() const override { return larghezza; }
    void ScorroGrafico() override { eventi.push_back("Scorro"); }
    // Leaves no entry, so the expected lists of chart events say nothing about the time axis.
    void DisegnoAsseTempo(double, double) override {}
    void ImpostoScala(double, double) override { eventi.push_back("Scala"); }
    void DisegnoTraccia(const std::array<PuntoGrafico, NumeroPuntiVideata> &, int, int) override
    {
        eventi.push_back("Traccia");
    }
    void TraccioLinea(double x, double) override { eventi.push_back("Linea " + std::to_string(int(x))); }
    void DisegnoPunto(double x, double) override { eventi.push_back("Punto " + std::to_string(int(x))); }
};

// The deformation screen's controls as the live record sets them.
class VistaDeformazioneFinta final : public VistaDeformazione
{
public:
    std::vector<std::string> eventi;
    // The maps keep the last value set for each index. An index that was never set stays absent,
    // so an empty map proves that no caption was written.
    std::map<int, QString> datoAnt;
    std::map<int, QString> suggerimento;
    std::map<GrigliaDeformazione, int> riga, colonna;
    // Grafico() indexes this array without a check, so only charts 0 and 1 may be asked for.
    GraficoFinto grafici[2];

    void ImpostoAbilDef(bool s) override { eventi.push_back(s ? "AbilDef 1" : "AbilDef 0"); }
    void AbilitoAbilDef(bool a) override { eventi.push_back(a ? "AbilDef on" : "AbilDef off"); }
    void ImpostoSondaInMem(int, bool) override {}
    void AbilitoSondaInMem(int, bool) override {}
    void AbilitoCartelle(bool a) override { eventi.push_back(a ? "Cartelle on" : "Cartelle off"); }
    void MostroCartella(int s) override { eventi.push_back("Mostro " + std::to_string(s)); }
    void AbilitoCartella(int s, bool a) override { eventi.push_back("Scheda " + std::to_string(s) + (a ? " on" : " off")); }
    void ImpostoCella(GrigliaDeformazione, int, int, const QString &) override {}
    void SvuotoGriglia(GrigliaDeformazione) override {}
    void SelezionoRiga(GrigliaDeformazione g, int r) override { riga[g] = r; }
    void SelezionoColonna(GrigliaDeformazione g, int c) override { colonna[g] = c; }
    void ImpostoDatoAnt(int i, const QString &t) override { datoAnt[i] = t; }
    void ImpostoSuggerimento(int g, const QString &t) override { suggerimento[g] = t; }
    VistaGraficoVideata *Grafico(int g) override { return &grafici[g]; }
};

// One word, least significant byte first. Higher bits are dropped, so 40000 (0x9C40) gives 40 9C,
// and a row whose base is 0x7FFE reaches 0x8000 in column 2.
QByteArray Parola(int w)
{
    QByteArray b;
    b += char(w & 0xFF);
    b += char((w >> 8) & 0xFF);
    return b;
}

// 0x61 0xBA of probe p: words 163/164/162 copies, the probe's word and four levels.
QByteArray RispostaSonda(int sonda, std::initializer_list<int> livelli, int config = 0x0D)
{
    // With four levels the answer is 15 bytes: two of header, the probe, three copies, the probe's
    // word, then the levels. The first level is therefore at bytes 7 and 8, where the write test
    // looks for it.
    QByteArray b("\x61\xBA", 2);
    b += char(sonda);
    b += char(0x31);
    b += char(0x22);
    b += char(0x01);
    b += char(config);
    for (int w : livelli)
        b += Parola(w);
    return b;
}

// A map row of 35 bytes: header, selector and sixteen words. Column c holds base + c, so a value
// stored in the wrong column shows up.
QByteArray RispostaRiga(int selettore, int base)
{
    QByteArray b("\x61\xB5", 2);
    b += char(selettore);
    for (int c = 0; c < 16; ++c)
        b += Parola(base + c);
    return b;
}

// An axis answer has no selector, which makes it 34 bytes. Breakpoint i is base + 10 * i, so base
// 100 runs from 100 to 250.
QByteArray RispostaAsse(std::uint8_t lid, int base)
{
    QByteArray b;
    b += char(0x61);
    b += char(lid);
    for (int i = 0; i < 16; ++i)
        b += Parola(base + 10 * i);
    return b;
}

QByteArray RispostaLive(int sonda, int config, int ix, int iy, int ingresso, int uscita)
{
    // The length is given because the header holds zero bytes, at which a plain C string would
    // end. The whole record is 19 bytes: seven here and six words.
    QByteArray b("\x61\xA5\x00\x00\x00", 5);
    b += char(sonda);
    b += char(config);
    // The first two measured values are fixed. The words that the tests vary are the two grid
    // indexes, then the input signal and the deformed one.
    for (int w : {2500, 410, ix, iy, ingresso, uscita})
        b += Parola(w);
    return b;
}

// Fixture that registers the lambda arms and puts the recording fakes in front of them. The tests
// feed raw answers to InterpretoLetturaParametri and look at the parameters, the request state and
// the recorded hooks.
class SetLambda : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        ImpostoLimiti(p, true);
        // The state behind these two accessors is not a member of the fixture, so it is emptied
        // here. The tests rely on starting values such as CampioneVideata at -1.
        statoDeformazione().reset();
        statoLive().reset();
        InizializzoCanali();
        ImpostoVideataInFronte(&schermo);
        ImpostoVistaDeformazione(&vista);
        RegistroBracciLambda(BracciLettura());
    }
    void TearDown() override
    {
        // The registered pointer leads to a member of this fixture, so it is withdrawn before the
        // fixture is destroyed.
        ImpostoVistaDeformazione(nullptr);
        AmbienteEcu::TearDown();
    }
    // Sets the two keys by which an answer finds its arm: the screen in front and the code of the
    // pending request. The live-record tests pass -1, the value that the code also has once a list
    // has ended.
    void Davanti(int videata, int codice)
    {
        shell::stato().VideataAttiva = videata;
        richieste.codice = codice;
    }

    Parametri &p = parametri();
    VideataLambdaFinta schermo;
    VistaDeformazioneFinta vista;
};

TEST_F(SetLambda, ProbeSettingsBothWays_NegativeLevelAsTwoComplement_0x8001AndMinusOneRead)
{
    Davanti(V::T_Lambda, CodiceLambda::LetturaLambda);
    // The levels fill LambdaMin, LambdaMax, SogliaLL and SogliaLH in this order and are read as
    // signed words: 0xFF9C is 65436, and 65436 - 65536 = -100.
    InterpretoLetturaParametri(RispostaSonda(1, {0xFF9C, 0x8001, 0x8000, 0x7FFF}));
    const ParametriSonda &s = p.SondaLambda[1];
    EXPECT_EQ(p.NumeroSonda.Valore, 1);
    EXPECT_EQ(p.AbilSensoriLambda.ValoreSalvato, 0x31);
    EXPECT_EQ(p.ConfigSensoriLambda.Valore, 0x22);
    EXPECT_EQ(p.SegnaleGiriLambda.Valore, 1);
    EXPECT_EQ(s.ConfigSonda.Valore, 0x0D);
    EXPECT_EQ(s.LambdaMin.Valore, -100);
    EXPECT_EQ(s.LambdaMax.ValoreSalvato, -32767);
    EXPECT_EQ(s.SogliaLL.Valore, -32768);   // read and written back as the same word
    EXPECT_EQ(s.SogliaLH.Valore, 32767);
    // The third byte of the answer picks the probe, so the settings of probe 0 must stay as they
    // were.
    EXPECT_EQ(p.SondaLambda[0].ConfigSonda.Valore, 0);

    QByteArray scrittura = RispostaSonda(1, {0xFF9C, 0x8001, 0x8000, 0x7FFF});
    // The write has the layout of the read answer. Only the service byte changes, from 0x61 to
    // 0x3B.
    scrittura[0] = char(0x3B);
    EXPECT_EQ(PayloadSondaLambda(p, 1, 0), scrittura);
    // One above the signed range. As a word it would be 0x8000, which reads back as -32768, so the
    // payload is refused instead.
    p.SondaLambda[1].LambdaMin.Valore = 32768;
    EXPECT_THROW(PayloadSondaLambda(p, 1, 0), ErroreValore);
    // The last argument chooses the copy: 0 takes Valore, 1 takes ValoreSalvato. The saved level
    // is still -100, so this payload is built although the current value is out of range.
    EXPECT_EQ(PayloadSondaLambda(p, 1, 1).mid(7, 2), QByteArray("\x9C\xFF", 2));   // the saved copy
    p.SondaLambda[1].LambdaMin.Valore = -32768;
    EXPECT_NO_THROW(PayloadSondaLambda(p, 1, 0));
    // This setting travels in one byte, so 256 does not fit. The level was brought back into range
    // first, which leaves this value as the only cause of the exception.
    p.AbilSensoriLambda.Valore = 256;
    EXPECT_THROW(PayloadSondaLambda(p, 1, 0), ErroreValore);
}

struct RispostaErrata
{
    const char *nome;
    QByteArray risposta;
};
// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// raw bytes of the object.
void PrintTo(const RispostaErrata &r, std::ostream *os)
{
    *os << r.nome;
}

class SondaErrata : public SetLambda, public ::testing::WithParamInterface<RispostaErrata>
{
};

TEST_P(SondaErrata, StoresNothingAndTakesTheFailurePath)
{
    Davanti(V::T_Lambda, CodiceLambda::LetturaLambda);
    InterpretoLetturaParametri(GetParam().risposta);
    EXPECT_EQ(p.NumeroSonda.Valore, 0);
    EXPECT_EQ(p.AbilSensoriLambda.Valore, 0);
    EXPECT_EQ(p.SondaLambda[0].LambdaMin.Valore, 0);
    EXPECT_EQ(p.SondaLambda[1].LambdaMin.Valore, 0);
    // A refused answer gets the failure time-out and keeps its request code. No hook of the screen
    // is called.
    EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
    EXPECT_EQ(richieste.codice, CodiceLambda::LetturaLambda);
    EXPECT_TRUE(schermo.eventi.empty());
}

// One answer has the right length but names probe 2. The other two are one byte short of the valid
// 15 and one byte over, so the length has to match exactly.
INSTANTIATE_TEST_SUITE_P(Risposte, SondaErrata,
                         ::testing::Values(RispostaErrata{"probe2", RispostaSonda(2, {1, 2, 3, 4})},
                                           RispostaErrata{"fourteenBytes", RispostaSonda(0, {1, 2, 3, 4}).left(14)},
                                           RispostaErrata{"sixteenBytes", RispostaSonda(0, {1, 2, 3, 4}) + '\0'}),
                         [](const auto &info) { return std::string(info.param.nome); });

// Where the probe-settings answer goes by the screen in front and the code.
struct FineSonda
{
    const char *nome;
    int videata;
    int codice;
    bool guidata;
    int abilSensori;        // the installation word 163
    // Expected hooks in call order; an empty list means that the screen must not be called at all.
    std::vector<std::string> eventi;
    // The value 7 means that the arm leaves the current probe alone, because the test presets 7.
    int sondaCorrente;
    // True when no arm ends the list for this screen and code: the failure time-out is set and the
    // code is kept. False when the list ends, which sets the code to -1 and allows sending.
    bool riarmo;
};
void PrintTo(const FineSonda &f, std::ostream *os)
{
    *os << f.nome;
}

class FineSondaLambda : public SetLambda, public ::testing::WithParamInterface<FineSonda>
{
};

TEST_P(FineSondaLambda, EndsTheListOfItsScreen)
{
    const FineSonda &f = GetParam();
    Davanti(f.videata, f.codice);
    shell::stato().ProceduraGuidataAttiva = f.guidata;
    p.AbilSensori.Valore = f.abilSensori;
    // The transient screen reads the probe settings only in the film-model family.
    shell::edizione().EdizioneV93M = f.videata == V::TranRil;
    // Neither 7 nor 0x50 is a value that the arms in these cases write, so finding them afterwards
    // proves that the field was not touched.
    statoLive().SondaCorrente = 7;
    statoDeformazione().BloccoMappa = 0x50;
    InterpretoLetturaParametri(RispostaSonda(0, {1, 2, 3, 4}));
    EXPECT_EQ(p.SondaLambda[0].SogliaLH.Valore, 4);   // stored whatever the screen
    EXPECT_EQ(schermo.eventi, f.eventi);
    EXPECT_EQ(statoLive().SondaCorrente, f.sondaCorrente);
    if (f.riarmo) {
        EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
        EXPECT_EQ(richieste.codice, f.codice);
    } else {
        EXPECT_EQ(richieste.codice, -1);
        EXPECT_TRUE(richieste.possoInviare);
    }
    // Only the deformation screen clears the map block, and only when its list really ends. With
    // code 230 the preset 0x50 must survive.
    EXPECT_EQ(statoDeformazione().BloccoMappa, f.videata == V::Deformazione && !f.riarmo ? -1 : 0x50);
}

// The installation word matters only in the guided procedure: 0x20 selects probe 1 there, but
// probe 0 without it, and 0x30 selects probe 0. A known screen with the wrong code, such as 251 or
// 230, takes the failure path, while the self-adaptivity screen accepts even 555.
INSTANTIATE_TEST_SUITE_P(
    Videate, FineSondaLambda,
    ::testing::Values(
        FineSonda{"lambda250", V::T_Lambda, 250, false, 0x20, {"VisualizzoDati", "Abilito"}, 0, false},
        FineSonda{"lambdaGuidedSecondProbeOnly", V::T_Lambda, 250, true, 0x20,
                  {"VisualizzoDati", "Abilito", "EnableTaratura"}, 1, false},
        FineSonda{"lambdaGuidedBothProbes", V::T_Lambda, 250, true, 0x30,
                  {"VisualizzoDati", "Abilito", "EnableTaratura"}, 0, false},
        FineSonda{"lambdaOtherCode", V::T_Lambda, 251, false, 0, {}, 7, true},
        FineSonda{"deformation231", V::Deformazione, 231, false, 0, {"VisualizzoDati", "Abilito"}, 7, false},
        FineSonda{"deformation230", V::Deformazione, 230, false, 0, {}, 7, true},
        FineSonda{"selfAdaptivityAnyCode", V::Arricchim, 555, false, 0, {"TooltipStatoMappa 1", "Abilito"}, 7, false},
        FineSonda{"transients300", V::TranRil, 300, false, 0, {"VisualizzoDati", "Abilito", "ChiusuraLetturaTranRil"}, 7,
                  false},
        FineSonda{"installationScreen", V::T_Impianto, 421, false, 0, {}, 7, true}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(SetLambda, ProbeSettingsInTheMiddleOfTheListSendTheNextEntry)
{
    Davanti(V::T_Lambda, CodiceLambda::LetturaLambda);
    // An entry still queued turns the same answer from the last of the list into a middle one. It
    // is followed by a send, and the closing hooks wait for the end of the list.
    richieste.daInviareCoda = {CodiceLambda::LetturaLambda};
    InterpretoLetturaParametri(RispostaSonda(0, {1, 2, 3, 4}));
    EXPECT_EQ(richieste.invii, 1);
    EXPECT_TRUE(schermo.eventi.empty());
    EXPECT_EQ(orologio.pauseCount(), 1);   // the pause between messages
}

TEST_F(SetLambda, AxisAnswerFillsBreakpoints0To15_Breakpoint16Kept_OtherCodesIgnored)
{
    // The axis has a breakpoint more than the answer carries. The marker shows that decoding stops
    // at index 15.
    p.AsseMAPDeformazione[16].Valore = 1234;
    Davanti(V::Deformazione, CodiceLambda::LetturaAssi);
    InterpretoLetturaParametri(RispostaAsse(0xB8, 100));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(p.AsseMAPDeformazione[std::size_t(i)].Valore, 100 + 10 * i);
        EXPECT_EQ(p.AsseMAPDeformazione[std::size_t(i)].ValoreSalvato, 100 + 10 * i);
    }
    EXPECT_EQ(p.AsseMAPDeformazione[16].Valore, 1234);
    EXPECT_EQ(p.AsseGiriDeformazione[0].Valore, 0);
    EXPECT_EQ(schermo.eventi, (std::vector<std::string>{"VisualizzoDati", "Abilito"}));

    // With the row code pending, an axis answer belongs to nobody. It is ignored rather than
    // failed, so neither the axis nor the running time-out changes.
    richieste.codice = CodiceLambda::LetturaDeformazione;
    richieste.timeOutAttivo = true;
    InterpretoLetturaParametri(RispostaAsse(0xB9, 500));
    EXPECT_EQ(p.AsseGiriDeformazione[0].Valore, 0);
    EXPECT_TRUE(richieste.timeOutAttivo);   // not its answer: the time-out runs on

    richieste.codice = CodiceLambda::LetturaAssi;
    // Under the right code the same answer cut to 33 of its 34 bytes is treated as a failure,
    // unlike the ignored one above.
    InterpretoLetturaParametri(RispostaAsse(0xB9, 500).left(33));
    EXPECT_EQ(p.AsseGiriDeformazione[0].Valore, 0);
    EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
}

TEST_F(SetLambda, RowAnswersGoToTheirMapByTheirSelector)
{
    Davanti(V::Deformazione, CodiceLambda::LetturaDeformazione);
    // Three entries are still to be sent while four answers arrive, so the first three answers
    // each send one and the fourth ends the list.
    richieste.daInviareSequenza = {231, 231, 231};
    // The low four bits are the row, 0x10 picks MappaRit over MappaAnt, and the top two bits are
    // the probe. So 0x4A is probe 1, MappaAnt, row 10, and 0x03 is probe 0, MappaAnt, row 3.
    for (int s : {0x4A, 0x5A, 0x2A, 0x03}) {
        // A row is accepted only if its selector equals the one in the request in flight, so the
        // request is renewed before each answer.
        richieste.inVolo = QByteArray("\x21\xB5", 2) + char(s);
        InterpretoLetturaParametri(RispostaRiga(s, s == 0x03 ? 0x7FFE : 100 * s));
    }
    const auto &ant = p.DeformazioneSonda[1].MappaAnt[10];
    const auto &rit = p.DeformazioneSonda[1].MappaRit[10];
    EXPECT_EQ(ant[0].Valore, 100 * 0x4A);
    EXPECT_EQ(ant[15].ValoreSalvato, 100 * 0x4A + 15);
    EXPECT_EQ(rit[3].Valore, 100 * 0x5A + 3);
    // The base 0x7FFE puts 0x7FFF in column 1 and 0x8000 in column 2, on either side of the sign
    // change.
    EXPECT_EQ(p.DeformazioneSonda[0].MappaAnt[3][2].Valore, -32768);   // 0x8000
    EXPECT_EQ(p.DeformazioneSonda[0].MappaAnt[3][1].Valore, 32767);
    // Row 10 may be filled only in the two maps of probe 1. Selector 0x2A also names row 10, but
    // its values must not turn up in any map, although the list moves on after it.
    for (const auto &d : p.DeformazioneSonda)
        for (const auto *m : {&d.MappaAnt, &d.MappaRit})
            EXPECT_EQ((*m)[10][0].Valore != 0, m == &p.DeformazioneSonda[1].MappaAnt || m == &p.DeformazioneSonda[1].MappaRit);
    // The list went on after each row and ended after the last, the row state cleared.
    EXPECT_EQ(richieste.invii, 3);
    EXPECT_EQ(schermo.eventi, (std::vector<std::string>{"VisualizzoDati", "Abilito"}));
    EXPECT_EQ(statoDeformazione().BloccoMappa, -1);
    EXPECT_EQ(statoDeformazione().RigaMappa, -1);
}

TEST_F(SetLambda, RowAnswerOfAnotherRowThanAsked_ShortOrWithoutRequestStoresNothing)
{
    Davanti(V::Deformazione, CodiceLambda::LetturaDeformazione);
    const QByteArray buona = RispostaRiga(0x12, 7);
    // In turn: row 3 asked but row 2 received, one byte short of 35, one byte over, and no request
    // in flight.
    for (auto [inVolo, risposta] : {std::pair{QByteArray("\x21\xB5\x13", 3), buona},
                                    std::pair{QByteArray("\x21\xB5\x12", 3), buona.left(34)},
                                    std::pair{QByteArray("\x21\xB5\x12", 3), buona + '\0'},
                                    std::pair{QByteArray(), buona}}) {
        richieste.inVolo = inVolo;
        // Put back each time, so that every case has to set the failure interval itself and cannot
        // pass on the result of the one before.
        richieste.intervalloTimeOut = 2000;
        InterpretoLetturaParametri(risposta);
        EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento) << inVolo.toHex().toStdString();
    }
    // Selector 0x12 is probe 0, MappaRit, row 2. Had one of the answers been stored, this cell
    // would hold 7.
    EXPECT_EQ(p.DeformazioneSonda[0].MappaRit[2][0].Valore, 0);
    EXPECT_TRUE(schermo.eventi.empty());
}

TEST_F(SetLambda, RowOfAThirdProbeFailsAfterTheRowState)
{
    Davanti(V::Deformazione, CodiceLambda::LetturaDeformazione);
    // The request carries the same selector as the answer, so the comparison passes and the
    // failure comes from the probe number alone.
    richieste.inVolo = QByteArray("\x21\xB5\x93", 3);
    InterpretoLetturaParametri(RispostaRiga(0x93, 1));
    // 0x93 splits into probe 2 and row 3. Both are already in the row state when the answer is
    // refused, so a failed row leaves them set.
    EXPECT_EQ(statoDeformazione().BloccoMappa, 2);
    EXPECT_EQ(statoDeformazione().RigaMappa, 3);
    EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
}

TEST_F(SetLambda, RowWrites_40000GoesOutAs409C_OutsideAWordRefused)
{
    auto &cella = p.DeformazioneSonda[1].MappaRit[3][5];
    // Both copies stand for one word: 40000 is 0x9C40, and 40000 - 65536 = -25536. The two
    // payloads must therefore be equal byte for byte.
    cella.Valore = 40000;
    cella.ValoreSalvato = -25536;
    const QByteArray scrittura = PayloadRigaDeformazione(p, SelettoreRiga(1, MappaSonda::Rit, 3), 0);
    ASSERT_EQ(scrittura.size(), LunghezzaRigaDeformazione);
    EXPECT_EQ(scrittura.left(3), QByteArray("\x3B\xB5\x53", 3));
    // Column 5 starts after the three header bytes and five words, at byte 13.
    EXPECT_EQ(scrittura.mid(3 + 2 * 5, 2), QByteArray("\x40\x9C", 2));
    EXPECT_EQ(PayloadRigaDeformazione(p, 0x53, 1), scrittura);   // the saved copy: the same word

    // Read back the word comes as -25536.
    Davanti(V::Deformazione, CodiceLambda::LetturaDeformazione);
    richieste.inVolo = QByteArray("\x21\xB5\x53", 3);
    InterpretoLetturaParametri(LetturaDi(scrittura));
    EXPECT_EQ(cella.Valore, -25536);

    // The value is rounded before the range check: 65535.4 becomes 65535 and passes, while 65535.5
    // becomes 65536 and is refused.
    cella.Valore = 65535.4;
    EXPECT_NO_THROW(PayloadRigaDeformazione(p, 0x53, 0));
    cella.Valore = 65535.5;
    EXPECT_THROW(PayloadRigaDeformazione(p, 0x53, 0), ErroreValore);
    cella.Valore = -32769;
    EXPECT_THROW(PayloadRigaDeformazione(p, 0x53, 0), ErroreValore);
    // These selectors have the 0x20 bit set and name no map. They raise out_of_range and not
    // ErroreValore, because the fault lies in the selector and not in a cell.
    EXPECT_THROW(PayloadRigaDeformazione(p, 0x23, 0), std::out_of_range);
    EXPECT_THROW(PayloadRigaDeformazione(p, 0x60, 0), std::out_of_range);
}

TEST_F(SetLambda, RowWriteAcknowledgedByTheReadAnswer_QueueGoesOn_ExitClosesWithBothListsClosed)
{
    Davanti(V::Deformazione, CodiceLambda::UscitaDeformazione);
    // One entry is waiting, so the first acknowledgement only sends it and the second ends the
    // list.
    richieste.daInviareCoda = {237};
    InterpretoLetturaParametri(RispostaRiga(0x00, 9));
    EXPECT_EQ(richieste.invii, 1);
    // Under a write code the row answer is a mere acknowledgement. Its words start at 9, and none
    // of them may reach the map.
    EXPECT_EQ(p.DeformazioneSonda[0].MappaAnt[0][0].Valore, 0);   // nothing decoded
    EXPECT_TRUE(schermo.eventi.empty());

    InterpretoLetturaParametri(RispostaRiga(0x01, 9));
    EXPECT_EQ(richieste.posizioneSequenza, -1);
    EXPECT_EQ(richieste.posizioneCoda, -1);
    // 181 is 0xB5, the identifier of the row answers, and 237 is the exit code. The screen hears
    // of the end of the write before it is closed.
    EXPECT_EQ(schermo.eventi, (std::vector<std::string>{"Abilito", "FineScrittura 181 237", "ChiudoMenu"}));
    EXPECT_EQ(richieste.codice, -1);

    schermo.eventi.clear();
    richieste.codice = CodiceLambda::RigaModificata;
    // Puts the queue back on its single entry, so that the next acknowledgement ends the list
    // again. With this code the write ends without closing the screen.
    richieste.posizioneCoda = 0;
    InterpretoLetturaParametri(RispostaRiga(0x01, 9));
    EXPECT_EQ(schermo.eventi, (std::vector<std::string>{"Abilito", "FineScrittura 181 235"}));

    schermo.eventi.clear();
    // No arm handles the acknowledgement under this code, so it is ignored and the time-out stays
    // active.
    richieste.codice = 238;
    richieste.timeOutAttivo = true;
    InterpretoLetturaParametri(RispostaRiga(0x01, 9));
    EXPECT_TRUE(schermo.eventi.empty());
    EXPECT_TRUE(richieste.timeOutAttivo);
}

TEST_F(SetLambda, LiveRecordOfAnotherProbeOnlyShowsTheLinkAndAllowsSending)
{
    Davanti(V::Deformazione, -1);
    InterpretoLetturaParametri(RispostaLive(1, 0x05, 3, 4, 100, 200));
    // Showing the link and allowing the next send do not depend on the probe in the record.
    // Storing, captions and charts do.
    EXPECT_EQ(richieste.collegatoMostrato, 1);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_EQ(p.SondaLambda[1].ConfigSonda.Valore, 0);
    EXPECT_TRUE(vista.eventi.empty());
    EXPECT_TRUE(vista.datoAnt.empty());
    EXPECT_EQ(statoLive().CampioneVideata, -1);
}

TEST_F(SetLambda, LiveRecordWord_0x00Then0x05ThenAgain_TabsOnlyOnAChange)
{
    Davanti(V::Deformazione, -1);
    // A change is measured against ValoreFile. Setting it to the word of the first record makes
    // that record count as unchanged.
    p.DeformazioneSonda[0].Config.ValoreFile = 0x00;
    InterpretoLetturaParametri(RispostaLive(0, 0x00, 3, 4, 100, 200));
    EXPECT_TRUE(vista.eventi.empty());
    InterpretoLetturaParametri(RispostaLive(0, 0x05, 3, 4, 100, 200));
    EXPECT_EQ(vista.eventi, (std::vector<std::string>{"Cartelle on", "Mostro 1", "Scheda 0 off"}));
    EXPECT_EQ(p.SondaLambda[0].ConfigSonda.Valore, 5);
    EXPECT_EQ(p.DeformazioneSonda[0].Config.Valore, 5);
    EXPECT_EQ(p.DeformazioneSonda[0].Config.ValoreFile, 5);
    // The live word goes to Valore and ValoreFile but not to the saved copy, which keeps its old
    // 0.
    EXPECT_EQ(p.DeformazioneSonda[0].Config.ValoreSalvato, 0);
    InterpretoLetturaParametri(RispostaLive(0, 0x05, 3, 4, 100, 200));
    // The word is now equal to the stored one, so the three events of the change are not repeated.
    EXPECT_EQ(vista.eventi.size(), 3u);
}

TEST_F(SetLambda, LiveRecordCaptionsOperatingPointAndTooltips_IXOutsideTheGridsLeavesTheRow)
{
    Davanti(V::Deformazione, -1);
    // The same 16 bits are read in two ways here: 0xFF38 as signed is 65336 - 65536 = -200, while
    // 0x9000 as unsigned stays 36864.
    InterpretoLetturaParametri(RispostaLive(0, 0x00, 3, 4, 0xFF38, 0x9000));
    using G = GrigliaDeformazione;
    // The captions do not follow the order of the words: each measured value is followed by its
    // grid index.
    EXPECT_EQ(vista.datoAnt, (std::map<int, QString>{{0, "2500"}, {1, "3"}, {2, "410"}, {3, "4"}}));
    EXPECT_EQ(vista.riga[G::VettGiriA], 3);
    EXPECT_EQ(vista.riga[G::VettGiriR], 3);
    EXPECT_EQ(vista.colonna[G::VettMAPA], 4);
    EXPECT_EQ(vista.colonna[G::VettMAPR], 4);
    EXPECT_EQ(vista.suggerimento[0], "-200");    // input signal signed
    EXPECT_EQ(vista.suggerimento[1], "36864");   // deformed signal unsigned
    EXPECT_FALSE(vista.grafici[0].eventi.empty());
    EXPECT_FALSE(vista.grafici[1].eventi.empty());
    EXPECT_EQ(statoLive().CampioniVideata[0].Valore, -200);
    EXPECT_EQ(statoLive().CampioniVideata[0].Valore2, 36864);

    // Index 20 is still shown in the caption, but the grid keeps row 3. The column index is judged
    // separately, so 15 is applied.
    InterpretoLetturaParametri(RispostaLive(0, 0x00, 20, 15, 0, 0));
    EXPECT_EQ(vista.datoAnt[1], "20");
    EXPECT_EQ(vista.riga[G::VettGiriA], 3);
    EXPECT_EQ(vista.colonna[G::VettMAPA], 15);
    EXPECT_TRUE(richieste.possoInviare);
}

TEST_F(SetLambda, LiveRecordBringingTheCounterTo100MovesTheWindowTo50AndRedraws)
{
    Davanti(V::Deformazione, -1);
    // The counter starts at -1, so a hundred records bring it to 99, one short of the value that
    // moves the window.
    for (int k = 0; k < 100; ++k)
        InterpretoLetturaParametri(RispostaLive(0, 0, 1, 1, 100 + k % 2, 200 + k % 2));
    vista.grafici[0].eventi.clear();
    vista.grafici[1].eventi.clear();
    InterpretoLetturaParametri(RispostaLive(0, 0, 1, 1, 100, 200));
    EXPECT_EQ(statoLive().CampioneVideata, 100);
    EXPECT_EQ(statoLive().InizioFinestra, 50);
    // The window moves first, then come the scale and the whole trace. No single line or point
    // follows, because the redraw already contains the new sample.
    for (const GraficoFinto &g : vista.grafici)
        EXPECT_EQ(g.eventi, (std::vector<std::string>{"Scorro", "Scala", "Traccia"}));
}

TEST_F(SetLambda, LiveRecordOnAnotherScreenRestartsTheTimeOut_ShortOneFails)
{
    // The record is complete, but this screen has no arm for it, so nothing is stored and the
    // failure time-out is set.
    Davanti(V::T_Lambda, -1);
    InterpretoLetturaParametri(RispostaLive(0, 0x05, 3, 4, 100, 200));
    EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
    EXPECT_EQ(p.SondaLambda[0].ConfigSonda.Valore, 0);

    Davanti(V::Deformazione, -1);
    richieste.intervalloTimeOut = 2000;
    // One byte short of the 19 is enough to refuse the record before its configuration word or its
    // captions are used.
    InterpretoLetturaParametri(RispostaLive(0, 0x05, 3, 4, 100, 200).left(18));
    EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
    EXPECT_EQ(p.SondaLambda[0].ConfigSonda.Valore, 0);
    EXPECT_TRUE(vista.datoAnt.empty());
}

} // namespace
