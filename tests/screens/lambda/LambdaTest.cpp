// The lambda-probe settings and the deformation maps in a parameter file, their change tests,
// their queued writes and their display routines on stub views.
#include "VistaLambdaFinta.h"
#include "screens/sensors/AmbienteSensori.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "ecu/lambda/FileLambda.h"
#include "screens/lambda/Lambda.h"

#include <map>
#include <ostream>
#include <tuple>

using namespace screens;
using namespace provasensori;

namespace {

// These indexes address TabellaDiagnosi. P1130 goes with probe 1 and P1150 with probe 2, as the
// tests below show through s0 and s1.
constexpr int P1130 = diagnostics::IndiceCodice("P1130");
constexpr int P1150 = diagnostics::IndiceCodice("P1150");

// Every test starts offline on a freshly written PICCOLO.M93, in which a record is eight bytes:
// six characters of value and two more that a save has to leave alone. Record n starts at byte 8 *
// (n - 1).
class FileLambda : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        // These states are shared by the whole process, so what one test leaves in them would
        // reach the next unless they are cleared here.
        diagnostics::stato().reset();
        ecu::statoDeformazione().reset();
        shell::stato().ModoOffline = true;
        // A small parameter file: the lambda records with their own characters 7-8.
        QByteArray testo;
        // Record 481 is the highest one the lambda routines need here, so the file ends with it
        // and a shortened copy loses it first.
        for (int n = 1; n <= 481; ++n)
            testo += "000000\r\n";
        cartella.write(QStringLiteral("PICCOLO.M93"), testo);
        const std::pair<int, const char *> record[] = {
            {162, "000001"}, {163, "000048"}, {164, "000034"}, {260, "000009"}, {261, "000100"}, {262, "000900"},
            {263, "000400"}, {264, "000500"}, {265, "012345"}, {266, "000004"}, {267, "-00100"}, {268, "000800"},
            {269, "000300"}, {270, "000350"}, {481, "000008"},
        };
        // The value goes in first and the tail second. Odd records end in "ab" and even ones in
        // "yz", so a save that rewrote or swapped the last two characters would show.
        for (auto [n, v] : record) {
            ecu::FileRecord(Piccolo()).Scrivo(n, v);
            Coda(n, n % 2 ? "ab" : "yz");
        }
    }
    QString Piccolo() const { return cartella.file(QStringLiteral("PICCOLO.M93")); }
    // Characters 7 and 8 of a record of the small file.
    void Coda(int n, const char *due)
    {
        QByteArray t = cartella.read(QStringLiteral("PICCOLO.M93"));
        // For record 163 the offset is 8 * 162 + 6 = 1302. The text must be exactly two characters
        // long, because a longer or shorter one would shift every record after it.
        t.replace(8 * (n - 1) + 6, 2, due);
        cartella.write(QStringLiteral("PICCOLO.M93"), t);
    }
    QByteArray RecordPiccolo(int n) const { return cartella.read(QStringLiteral("PICCOLO.M93")).mid(8 * (n - 1), 8); }
    // Puts the program online with an identified ECU of the given software version, and makes both
    // codes expected from version 12 on. The tests pass 11 and 12 to stand on either side of that
    // limit.
    void CodiciOnline(int versione)
    {
        for (int k : {P1130, P1150}) {
            auto &c = diagnostics::stato().TabellaDiagnosi[std::size_t(k)];
            c.Previsto = true;
            c.VerSW_Min = 12;
        }
        shell::stato().ModoOffline = false;
        kline::stato().VersioneSoftware = versione;
        kline::stato().IdentificazioneECU.FlagIdentita = true;
    }
    // References to the live elements, so a test sees through them whatever the last read or save
    // left there. Index 0 is probe 1 and index 1 is probe 2.
    ecu::ParametriSonda &s0 = p.SondaLambda[0];
    ecu::ParametriSonda &s1 = p.SondaLambda[1];
};

TEST_F(FileLambda, ReadsBothProbesIntoBothCopies_NotAWholeNumberRefusedAtItsLine)
{
    // Probe 1 takes records 260 to 264 and probe 2 takes 266 to 270, each in the order
    // configuration, minimum, maximum, SogliaLL, SogliaLH. The checks alternate between Valore and
    // ValoreSalvato because one read has to fill both.
    ASSERT_TRUE(PrendoDatiFileLambda(Piccolo()));
    EXPECT_EQ(p.SegnaleGiriLambda.Valore, 1);
    EXPECT_EQ(p.AbilSensoriLambda.ValoreSalvato, 48);
    EXPECT_EQ(p.ConfigSensoriLambda.Valore, 34);
    EXPECT_EQ(s0.ConfigSonda.Valore, 9);
    EXPECT_EQ(s0.SogliaLH.ValoreSalvato, 500);
    EXPECT_EQ(s1.ConfigSonda.Valore, 4);
    EXPECT_EQ(s1.LambdaMin.Valore, -100);
    EXPECT_EQ(s1.SogliaLL.Valore, 300);
    EXPECT_EQ(s1.SogliaLH.Valore, 350);
    EXPECT_TRUE(s0.Diagnosi);           // bit 3 of 481
    EXPECT_FALSE(s1.Diagnosi);
    EXPECT_FALSE(ecu::ControlloCambiamentiLambda());

    // A record that holds no number is no 0: the file is refused at its line, nothing taken.
    ecu::FileRecord(Piccolo()).Scrivo(269, "00x300");
    // The 7 is a marker: it is neither the 300 of the good file nor the 0 a lenient conversion
    // would give, so finding it again proves that the refused read assigned nothing here.
    s1.SogliaLL.Valore = 7;
    EXPECT_FALSE(PrendoDatiFileLambda(Piccolo()));
    ASSERT_TRUE(shell::UltimaCausaFile().has_value());
    EXPECT_EQ(shell::UltimaCausaFile()->riga, 269);
    EXPECT_EQ(s1.SogliaLL.Valore, 7);
    ecu::FileRecord(Piccolo()).Scrivo(269, "000300");

    EXPECT_FALSE(PrendoDatiFileLambda(cartella.file(QStringLiteral("NESSUNO.M93"))));
    EXPECT_EQ(s1.SogliaLH.Valore, 350);
    // 2400 bytes keep records 1 to 300, so all the probe records are still readable and only 481
    // is gone. The marker in SogliaLH survives only if the reader has every record before it
    // assigns any.
    QFile::resize(Piccolo(), 8 * 300);   // 481 missing: nothing taken
    s1.SogliaLH.Valore = 7;
    EXPECT_FALSE(PrendoDatiFileLambda(Piccolo()));
    EXPECT_EQ(s1.SogliaLH.Valore, 7);
}

TEST_F(FileLambda, Record481Of32_OfflineProbe2Only_OnlineBelowTheMinimumVersionNeither)
{
    // 32 is bit 5, the diagnosis bit of probe 2, as bit 3 is that of probe 1.
    ecu::FileRecord(Piccolo()).Scrivo(481, "000032");
    ASSERT_TRUE(PrendoDatiFileLambda(Piccolo()));
    EXPECT_EQ(std::pair(s0.Diagnosi, s1.Diagnosi), std::pair(false, true));
    EXPECT_EQ(s1.DiagnosiSalvata, true);
    // Version 11 is below VerSW_Min, so the set bit in the file is not enough and the flag goes
    // off.
    CodiciOnline(11);
    ASSERT_TRUE(PrendoDatiFileLambda(Piccolo()));
    EXPECT_EQ(std::pair(s0.Diagnosi, s1.Diagnosi), std::pair(false, false));
    // The minimum itself is accepted: 12 against 12 turns the flag on again.
    CodiciOnline(12);
    ASSERT_TRUE(PrendoDatiFileLambda(Piccolo()));
    EXPECT_EQ(std::pair(s0.Diagnosi, s1.Diagnosi), std::pair(false, true));
    // With the version still good, a code that is not expected keeps its probe's diagnosis off by
    // itself.
    diagnostics::stato().TabellaDiagnosi[P1150].Previsto = false;
    ASSERT_TRUE(PrendoDatiFileLambda(Piccolo()));
    EXPECT_FALSE(s1.Diagnosi);
}

TEST_F(FileLambda, SaveWritesItsRecordsKeepingCharacters7And8_ClearsBit6_CopiesFollow)
{
    ASSERT_TRUE(PrendoDatiFileLambda(Piccolo()));
    // 0x70 is 112: the fitted bits 0x10 and 0x20 plus bit 6. The record receives 112, while both
    // copies in memory come back as 0x30, without bit 6.
    p.AbilSensoriLambda.Valore = 0x70;
    s1.LambdaMin.Valore = -100;
    // The record holds whole numbers, so 412.4 is stored as 000412. The saved copy takes the value
    // in memory and not the one in the file, otherwise the change test after the save would report
    // a difference.
    s0.SogliaLL.Valore = 412.4;
    s1.SogliaLL.Valore = 300;
    ASSERT_TRUE(SalvoTaratureLambda(Piccolo()));
    EXPECT_EQ(RecordPiccolo(163), "000112ab");
    EXPECT_EQ(p.AbilSensoriLambda.Valore, 0x30);
    EXPECT_EQ(p.AbilSensoriLambda.ValoreSalvato, 0x30);
    EXPECT_EQ(RecordPiccolo(267), "-00100ab");
    EXPECT_EQ(RecordPiccolo(263), "000412ab");
    EXPECT_EQ(RecordPiccolo(269), "000300ab");
    EXPECT_EQ(RecordPiccolo(162), "000001yz");   // 162, 164 and 265 never written
    EXPECT_EQ(RecordPiccolo(164), "000034yz");
    EXPECT_EQ(RecordPiccolo(265), "012345ab");
    EXPECT_EQ(RecordPiccolo(481), "000008ab");   // probe 1 still enabled, probe 2 not
    EXPECT_EQ(s0.SogliaLL.ValoreSalvato, 412.4);
    EXPECT_FALSE(ecu::ControlloCambiamentiLambda());
    EXPECT_FALSE(shell::stato().ParametriModificati);   // offline

    // The same save made online and outside the guided procedure does mark the parameters as
    // modified.
    shell::stato().ModoOffline = false;
    shell::stato().ProceduraGuidataAttiva = false;
    ASSERT_TRUE(SalvoTaratureLambda(Piccolo()));
    EXPECT_TRUE(shell::stato().ParametriModificati);
}

TEST_F(FileLambda, ClearingTheFittedBitTakesTheProbesDiagnosisOffBeforeItsWriter)
{
    ASSERT_TRUE(PrendoDatiFileLambda(Piccolo()));   // 163 = 48: both fitted, probe 1 diagnosed
    // 0x20 leaves only probe 2 fitted. The flag of probe 1 has to drop before record 481 is
    // written, or the record would keep its 8.
    p.AbilSensoriLambda.Valore = 0x20;
    ASSERT_TRUE(SalvoTaratureLambda(Piccolo()));
    EXPECT_FALSE(s0.Diagnosi);
    EXPECT_FALSE(s0.DiagnosiSalvata);
    EXPECT_EQ(RecordPiccolo(481), "000000ab");   // bit 3 cleared by P1130's writer
}

TEST_F(FileLambda, SaveThatCannotBeDone_ChangesNeitherFileNorCopies)
{
    ASSERT_TRUE(PrendoDatiFileLambda(Piccolo()));
    const QByteArray file = cartella.read(QStringLiteral("PICCOLO.M93"));
    // A signed word ends at 32767, so the save has to refuse 40000.
    s0.LambdaMin.Valore = 40000;   // no signed word
    EXPECT_FALSE(SalvoTaratureLambda(Piccolo()));
    s0.LambdaMin.Valore = -5;
    // 0x60 lacks 0x10 and has bit 6, so a completed save would switch off the diagnosis of probe 1
    // and clear bit 6. After the failure both must be as before, and so must the saved copies.
    p.AbilSensoriLambda.Valore = 0x60;
    QFile::resize(Piccolo(), 8 * 300);   // 481 missing: the diagnosis writer fails
    const QByteArray corto = cartella.read(QStringLiteral("PICCOLO.M93"));
    EXPECT_FALSE(SalvoTaratureLambda(Piccolo()));
    EXPECT_EQ(cartella.read(QStringLiteral("PICCOLO.M93")), corto);
    EXPECT_EQ(p.AbilSensoriLambda.Valore, 0x60);
    EXPECT_EQ(p.AbilSensoriLambda.ValoreSalvato, 48);
    EXPECT_EQ(s0.LambdaMin.ValoreSalvato, 100);
    EXPECT_TRUE(s0.Diagnosi);   // its flags back with the file
    EXPECT_FALSE(SalvoTaratureLambda(cartella.file(QStringLiteral("NESSUNO.M93"))));
    EXPECT_NE(file, corto);
}

TEST_F(FileLambda, WriteOfTheSavedCopyWithoutStart_EntriesAndEndMarkOnly)
{
    ASSERT_TRUE(PrendoDatiFileLambda(Piccolo()));
    // Valore and ValoreSalvato now differ, 55 against -100, so the bytes queued tell which copy
    // was sent.
    s1.LambdaMin.Valore = 55;
    // The first argument picks the copy, 0 for the current values and 1 for the saved ones. The
    // second is the first queue slot to fill, and true as the third queues without starting the
    // transmission.
    MandoParametriLambda(1, 0, true, ecu::CodiceLambda::UscitaLambda);
    auto &q = codaMessaggi();
    EXPECT_EQ(q.MessaggioLista[0], ecu::PayloadSondaLambda(p, 0, 1));
    EXPECT_EQ(q.MessaggioLista[1], ecu::PayloadSondaLambda(p, 1, 1));
    // Words travel low byte first: -100 is 0xFF9C and goes out as 9C FF.
    EXPECT_EQ(q.MessaggioLista[1].mid(7, 2), QByteArray("\x9C\xFF", 2));   // the saved -100
    EXPECT_EQ(q.CodiceLista[0], 252);
    EXPECT_EQ(q.CodiceLista[1], 252);
    EXPECT_EQ(q.TimeOutLista[1], 2000);
    EXPECT_EQ(q.CodiceLista[2], -1);
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_TRUE(coda.timeOut);   // the answer time-out given back its state

    // From slot 3 the two probes take 3 and 4 and the end mark takes 5. The current 55 is 0x0037,
    // sent as 37 00.
    MandoParametriLambda(0, 3, false, ecu::CodiceLambda::OpzioneLambda);
    EXPECT_EQ(q.MessaggioLista[4].mid(7, 2), QByteArray("\x37\x00", 2));
    EXPECT_EQ(q.CodiceLista[5], -1);
    ASSERT_EQ(coda.avvii.size(), 1u);
    // The start sends slot 0, not the first slot just filled: the queue is run from its beginning,
    // with the entries of the earlier call still there.
    EXPECT_EQ(coda.avvii[0].payload, q.MessaggioLista[0]);
    EXPECT_EQ(coda.avvii[0].intervallo, 100);

    // Copy 2 does not exist, so no entry is queued. Only the end mark is written, in slot 7, and
    // nothing is started although the third argument allows it.
    MandoParametriLambda(2, 7, false, 251);
    EXPECT_EQ(q.CodiceLista[7], -1);
    EXPECT_EQ(coda.avvii.size(), 1u);
    // Two entries and the end mark would need slots 119 to 121, which is more than the queue
    // holds.
    EXPECT_THROW(MandoParametriLambda(0, 119, true, 251), std::out_of_range);
    s1.SogliaLH.Valore = -40000;
    // Slot 9 would take the entry of probe 2, whose SogliaLH does not fit a word. The 77 still
    // there shows that the slot is not touched when building the payload fails.
    q.CodiceLista[9] = 77;
    EXPECT_THROW(MandoParametriLambda(0, 8, true, 251), ecu::ErroreValore);
    EXPECT_EQ(q.CodiceLista[9], 77);
}

TEST_F(FileLambda, EmulationBitAloneCountsAsAChangeOnlyInTheKPWEdition)
{
    ASSERT_TRUE(PrendoDatiFileLambda(Piccolo()));
    // 4 ^ 4 is 0: only bit 2, the emulation bit, differs from the saved word.
    s1.ConfigSonda.Valore = 4 ^ 4;
    EXPECT_FALSE(ecu::ControlloCambiamentiLambda());
    shell::edizione().EdizioneKPW = true;
    EXPECT_TRUE(ecu::ControlloCambiamentiLambda());
    shell::edizione().EdizioneKPW = false;
    // 4 ^ 8 is 12: emulation is unchanged and bit 3 differs, which counts in every edition.
    s1.ConfigSonda.Valore = 4 ^ 8;
    EXPECT_TRUE(ecu::ControlloCambiamentiLambda());
    s1.ConfigSonda.Valore = 4;
    p.ConfigSensoriLambda.Valore = 1;
    EXPECT_TRUE(ecu::ControlloCambiamentiLambda());
    p.ConfigSensoriLambda.Valore = 34;
    p.SegnaleGiriLambda.Valore = 0;   // not compared
    s0.Diagnosi = !s0.Diagnosi;
    EXPECT_FALSE(ecu::ControlloCambiamentiLambda());
}

// One row per combination of edition and option. The emulation frame is expected to be enabled
// only when kpw is true and segnaleGiri is 1.
struct CasoVista
{
    const char *nome;
    bool kpw;
    int segnaleGiri;
    bool emulazioneAbilitata;   // BoxS(6)
};
// googletest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of CasoVista.
void PrintTo(const CasoVista &c, std::ostream *os)
{
    *os << c.nome;
}

class VistaSoloSonda2 : public FileLambda, public ::testing::WithParamInterface<CasoVista>
{
};

TEST_P(VistaSoloSonda2, ShowsProbe2RedProbe1GreyAndHidden_EmulationFrameByEditionAndOption)
{
    const CasoVista &c = GetParam();
    shell::edizione().EdizioneKPW = c.kpw;
    ASSERT_TRUE(PrendoDatiFileLambda(Piccolo()));
    // The file has both probes fitted (48). Changing only the current value to 0x20 shows that the
    // display follows Valore.
    p.AbilSensoriLambda.Valore = 0x20;
    p.SegnaleGiriLambda.Valore = c.segnaleGiri;
    VistaLambdaFinta v;
    VisualizzoDatiLambda(v, 1);
    using CL = ControlloLambda;
    EXPECT_EQ(v.colore[1], QColor(255, 0, 0));
    EXPECT_EQ(v.colore[0], QColor(192, 192, 192));
    // Frames 0 to 2 belong to probe 1 and 4 to 6 to probe 2. Those of a probe that is not fitted
    // are both hidden and disabled.
    for (int k : {0, 1, 2}) {
        EXPECT_FALSE(v.Visto(CL::BoxS, k));
        EXPECT_FALSE(v.Acceso(CL::BoxS, k));
    }
    EXPECT_FALSE(v.Visto(CL::AbilSensLambda, 0));
    EXPECT_TRUE(v.Visto(CL::AbilSensLambda, 1));
    for (int k : {4, 5, 6})
        EXPECT_TRUE(v.Visto(CL::BoxS, k));
    EXPECT_TRUE(v.Acceso(CL::BoxS, 4));
    EXPECT_TRUE(v.Acceso(CL::BoxS, 5));
    EXPECT_EQ(v.Acceso(CL::BoxS, 6), c.emulazioneAbilitata);
    // The stub has an entry only for a control that was set, so a missing key means the routine
    // never enabled or disabled frame 7.
    EXPECT_FALSE(v.abilitato.count({CL::BoxS, 7}));   // the differential frame untouched
    // Options of both probes by their bits; the fitted pairs.
    EXPECT_EQ((v.bottone[{OpzioneLambda::DirInv, 0}]), 1);   // 9: inverted, current
    EXPECT_EQ((v.bottone[{OpzioneLambda::CorrTens, 0}]), 1);
    EXPECT_EQ((v.bottone[{OpzioneLambda::Emulazione, 1}]), 1);
    EXPECT_EQ((v.bottone[{OpzioneLambda::AbilSens, 0}]), 0);
    EXPECT_EQ((v.bottone[{OpzioneLambda::AbilSens, 1}]), 1);
    // Levels of probe 2 right-aligned; BoxLambda shown, BoxInfLambda in KPW only.
    EXPECT_EQ(v.testi[TestoLambda::LambdaMin], " -100");
    EXPECT_EQ(v.testi[TestoLambda::LambdaMax], "   800");
    EXPECT_EQ(v.testi[TestoLambda::SogliaLH], "  350");
    EXPECT_TRUE(v.Visto(CL::BoxLambda, 0));
    EXPECT_EQ(v.Visto(CL::BoxInfLambda, 0), c.kpw);
    EXPECT_TRUE(v.Acceso(CL::BoxSonda, 0));
    EXPECT_EQ(v.testi[TestoLambda::BoxSonda], Testo("T_Lambda", "BOXSONDA.1"));
    EXPECT_EQ(v.testi[TestoLambda::NomeLambda], " Threshold calibration " + Testo("T_Lambda", "BOXSONDA.1").trimmed() + " ");
    EXPECT_EQ(v.testi[TestoLambda::MsgLambda], "");
}

// The names become part of the test names, so they must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Edizioni, VistaSoloSonda2,
                         ::testing::Values(CasoVista{"notKPW", false, 1, false}, CasoVista{"KPW", true, 1, true},
                                           CasoVista{"KPWWithoutTheOption", true, 0, false}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(FileLambda, GuidedOnline_TheInstallationWordChoosesTheProbeButtons)
{
    ASSERT_TRUE(PrendoDatiFileLambda(Piccolo()));
    shell::stato().ModoOffline = false;
    shell::stato().ProceduraGuidataAttiva = true;
    p.AbilSensoriLambda.Valore = 0x20;
    p.AbilSensori.Valore = 0x20;
    VistaLambdaFinta v;
    // Probe 1 is asked for, but the installation word in AbilSensori has only 0x20, so the screen
    // ends up on probe 2: its button, its colour and its caption.
    VisualizzoDatiLambda(v, 0);
    using CL = ControlloLambda;
    EXPECT_EQ(v.azzeramenti, 2);   // both fitted pairs cleared, then probe 2's selected
    // -1 means that no button of the pair is selected. Outside the guided procedure an unfitted
    // probe shows 0 instead.
    EXPECT_EQ((v.bottone[{OpzioneLambda::AbilSens, 0}]), -1);
    EXPECT_EQ((v.bottone[{OpzioneLambda::AbilSens, 1}]), 1);
    EXPECT_FALSE(v.Acceso(CL::Sonda, 0));
    EXPECT_TRUE(v.Acceso(CL::Sonda, 1));
    EXPECT_EQ(v.colore[0], QColor(192, 192, 192));
    EXPECT_EQ(v.colore[1], QColor(255, 0, 0));
    EXPECT_FALSE(v.Visto(CL::BoxS, 0));
    EXPECT_TRUE(v.Visto(CL::AbilSensLambda, 1));
    EXPECT_FALSE(v.Visto(CL::BoxLambda, 0));   // no chart during the guided installation
    EXPECT_EQ(v.testi[TestoLambda::BoxSonda], Testo("T_Lambda", "BOXSONDA.1"));
}

// The deformation screen's controls as the display routine leaves them.
class VistaDeformazioneFinta final : public ecu::VistaDeformazione
{
public:
    using G = ecu::GrigliaDeformazione;
    // Only cells the routine writes get an entry. Reading with operator[] adds a default one, so a
    // cell that must stay unwritten is tested with count.
    std::map<std::tuple<G, int, int>, QString> celle;
    std::vector<G> svuotate;
    int abilDef = -1;
    // These start true so that a false found later can only come from a call by the display
    // routine.
    bool abilDefAcceso = true, cartelle = true;
    std::map<int, bool> schede, sondaAccesa, sondaScelta;
    int mostrata = 0;

    void ImpostoAbilDef(bool s) override { abilDef = s; }
    void AbilitoAbilDef(bool a) override { abilDefAcceso = a; }
    void ImpostoSondaInMem(int k, bool s) override { sondaScelta[k] = s; }
    void AbilitoSondaInMem(int k, bool a) override { sondaAccesa[k] = a; }
    void AbilitoCartelle(bool a) override { cartelle = a; }
    void MostroCartella(int s) override { mostrata = s; }
    void AbilitoCartella(int s, bool a) override { schede[s] = a; }
    void ImpostoCella(G g, int r, int c, const QString &t) override { celle[{g, r, c}] = t; }
    void SvuotoGriglia(G g) override { svuotate.push_back(g); }
    void SelezionoRiga(G, int) override {}
    void SelezionoColonna(G, int) override {}
    void ImpostoDatoAnt(int, const QString &) override {}
    void ImpostoSuggerimento(int, const QString &) override {}
    ecu::VistaGraficoVideata *Grafico(int) override { return nullptr; }
};

// Layout of the records: 993 to 1009 hold the 17 speed breakpoints, 1010 to 1026 the 17 MAP
// breakpoints, then come four maps of 256 cells. They start at 1027 and 1283 for probe 1
// (MappaAnt, MappaRit) and at 1539 and 1795 for probe 2, and end at 2050.
class FileDeformazione : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        ecu::statoDeformazione().reset();
        for (int i = 0; i <= 16; ++i) {
            Record(993 + i, 800 + 500 * i);
            Record(1010 + i, 200 + 50 * i);
        }
        // The configuration words of the two probes: 5 has bits 0 and 2 set, 4 has bit 2 only.
        Record(260, 0x05);
        Record(266, 0x04);
        // Cell (3, 5) of the last map is 1795 + 3 * 16 + 5 = 1848. The value is 40000 - 65536, the
        // same sixteen bits as 40000 read as a signed word.
        Record(1848, -25536);
        Record(1027, 77);
        Record(2050, 65);
    }
    const ecu::DeformazioneLambda &d0 = p.DeformazioneSonda[0];
    const ecu::DeformazioneLambda &d1 = p.DeformazioneSonda[1];
};

TEST_F(FileDeformazione, ReadsAxesWordsAndMapsByRecord_ChangeTestFalseAfterReadAndSave)
{
    // A cell that holds no number is no 0: the file is refused at its line.
    ecu::FileRecord(Parametri()).Scrivo(1539, "12a456");
    EXPECT_FALSE(ecu::PrendoDatiFileDeformazione(Parametri()));
    ASSERT_TRUE(shell::UltimaCausaFile().has_value());
    EXPECT_EQ(shell::UltimaCausaFile()->riga, 1539);
    ecu::FileRecord(Parametri()).Scrivo(1539, "000000");

    ASSERT_TRUE(ecu::PrendoDatiFileDeformazione(Parametri()));
    EXPECT_EQ(p.AsseGiriDeformazione[16].Valore, 8800);
    EXPECT_EQ(p.AsseMAPDeformazione[0].ValoreSalvato, 200);
    EXPECT_EQ(d0.Config.ValoreFile, 5);
    EXPECT_EQ(p.SondaLambda[1].ConfigSonda.ValoreSalvato, 4);
    EXPECT_EQ(d1.MappaRit[3][5].Valore, -25536);   // record 1848, probe 2 MappaRit (3, 5)
    EXPECT_EQ(d0.MappaAnt[0][0].ValoreSalvato, 77);
    EXPECT_EQ(d1.MappaRit[15][15].Valore, 65);
    EXPECT_EQ(d1.MappaAnt[0][0].Valore, 0);
    EXPECT_FALSE(ecu::ControlloCambiamentiDeformazione());

    p.DeformazioneSonda[1].MappaRit[3][5].Valore = 40000;
    // The test compares numbers and not bits, so 40000 differs from the saved -25536 although both
    // make the same word.
    EXPECT_TRUE(ecu::ControlloCambiamentiDeformazione());
    // Selector 0x53 is 64 + 16 + 3: probe 2, MappaRit, row 3. Column 5 is at byte 3 + 2 * 5 = 13,
    // and 40000 is 0x9C40, low byte first.
    EXPECT_EQ(ecu::PayloadRigaDeformazione(p, 0x53, 0).mid(13, 2), QByteArray("\x40\x9C", 2));
    p.DeformazioneSonda[1].MappaRit[3][5].Valore = -25536;   // as the ECU gives it back
    p.DeformazioneSonda[0].MappaAnt[2][1].Valore = 12;
    // Record 266 is held in two places, the deformation's Config and the probe's ConfigSonda. Both
    // are set alike here, and after the save the stored copies of both must follow.
    p.DeformazioneSonda[1].Config.Valore = 0x05;
    p.SondaLambda[1].ConfigSonda.Valore = 0x05;
    ASSERT_TRUE(ecu::SalvoTaratureDeformazione(Parametri()));
    EXPECT_EQ(Record(1848), "-25536");
    // Row 2, column 1 is 2 * 16 + 1 = 33 cells after the start of the first map.
    EXPECT_EQ(Record(1027 + 33), "000012");
    EXPECT_EQ(Record(266), "000005");
    EXPECT_EQ(Record(1539), "000000");   // written from the value read
    EXPECT_EQ(Record(993), "000800");     // the axes are not written
    EXPECT_FALSE(ecu::ControlloCambiamentiDeformazione());
    EXPECT_EQ(d1.Config.ValoreFile, 5);
    EXPECT_EQ(p.SondaLambda[1].ConfigSonda.ValoreSalvato, 5);
}

TEST_F(FileDeformazione, MissingFileOrACellOutsideAWord_NothingChanged)
{
    EXPECT_FALSE(ecu::PrendoDatiFileDeformazione(cartella.file(QStringLiteral("NESSUNO.TMP"))));
    EXPECT_EQ(p.AsseGiriDeformazione[16].Valore, 0);
    ASSERT_TRUE(ecu::PrendoDatiFileDeformazione(Parametri()));
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    // 65536 needs seventeen bits, so it is no word, signed or unsigned. The refused save leaves
    // the file byte for byte as it was and the change still pending.
    p.DeformazioneSonda[0].MappaRit[0][0].Valore = 65536;
    EXPECT_FALSE(ecu::SalvoTaratureDeformazione(Parametri()));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
    EXPECT_TRUE(ecu::ControlloCambiamentiDeformazione());
    EXPECT_FALSE(ecu::SalvoTaratureDeformazione(cartella.file(QStringLiteral("NESSUNO.TMP"))));
}

TEST_F(FileDeformazione, SixtyFourRowWritesInProbeAndMapOrderBehindTheProbeSettings)
{
    ASSERT_TRUE(ecu::PrendoDatiFileDeformazione(Parametri()));
    // Slots 0 and 1 are left for the two probe settings. The 64 rows fill 2 to 65 and the end mark
    // takes 66.
    MandoParametriDeformazione(0, 2, false, ecu::CodiceLambda::UscitaDeformazione);
    auto &q = codaMessaggi();
    for (int i = 0; i < 64; ++i) {
        // Probe counts 64, map 16 and row 1. For i = 37 this gives 64 + 0 + 5 = 69: probe 2,
        // MappaAnt, row 5.
        const int selettore = (i / 32) * 64 + ((i / 16) % 2) * 16 + i % 16;
        EXPECT_EQ(q.MessaggioLista[std::size_t(2 + i)], ecu::PayloadRigaDeformazione(p, selettore, 0)) << i;
        EXPECT_EQ(q.CodiceLista[std::size_t(2 + i)], 237);
    }
    // Three leading bytes and sixteen cells of two bytes make 35.
    EXPECT_EQ(q.MessaggioLista[2 + 63].size(), 35);
    EXPECT_EQ(q.CodiceLista[66], -1);
    ASSERT_EQ(coda.avvii.size(), 1u);
    // From slot 57 the rows would end at 120 and the end mark would need 121, the same slot that
    // is refused in the lambda test.
    EXPECT_THROW(MandoParametriDeformazione(0, 57, true, 237), std::out_of_range);
    // An unknown copy number queues no rows, only the end mark at the starting slot.
    MandoParametriDeformazione(5, 4, true, 237);
    EXPECT_EQ(q.CodiceLista[4], -1);
}

TEST_F(FileDeformazione, DisplayOfAProbe_TabsByItsWord_HeadersFromTheAxes)
{
    ASSERT_TRUE(ecu::PrendoDatiFileDeformazione(Parametri()));
    p.AbilSensoriLambda.Valore = 0x20;
    p.SegnaleGiriLambda.Valore = 1;
    using G = ecu::GrigliaDeformazione;
    VistaDeformazioneFinta v;
    VisualizzoDatiDeformazione(v, 1);
    EXPECT_EQ(v.abilDef, 1);
    EXPECT_TRUE(v.abilDefAcceso);
    EXPECT_TRUE(v.sondaScelta[1]);
    EXPECT_TRUE(v.sondaAccesa[1]);
    EXPECT_TRUE(v.cartelle);
    EXPECT_TRUE(v.schede[0]);   // bit 0 clear: tab 0 usable
    EXPECT_EQ((v.celle[{G::MappaRit, 3, 5}]), "-25536");
    EXPECT_EQ((v.celle[{G::VettGiriA, 15, 0}]), "8550");   // (8300 + 8800) / 2
    // Sixteen headers come from seventeen breakpoints, each the midpoint of two neighbours: (200 +
    // 250) / 2 = 225.
    EXPECT_EQ((v.celle[{G::VettMAPR, 0, 0}]), "225");

    // An axis answer leaves breakpoint 16 as the file gave it: the last headers use it.
    p.AsseGiriDeformazione[15].Valore = 8000;
    VistaDeformazioneFinta w;
    VisualizzoDatiDeformazione(w, 0);
    // (8000 + 8800) / 2 = 8400, with breakpoint 16 still at the 8800 of the file.
    EXPECT_EQ((w.celle[{G::VettGiriR, 15, 0}]), "8400");
    EXPECT_EQ(w.mostrata, 1);   // word 5: tab 1 shown, tab 0 off
    EXPECT_FALSE(w.schede[0]);
    EXPECT_FALSE(w.sondaAccesa[0]);   // probe 1 not fitted

    // Bit 2 clear: Cartelle off whatever bit 0 says; without the option AbilDef stays off.
    p.DeformazioneSonda[0].Config.Valore = 0x01;
    p.SegnaleGiriLambda.Valore = 0;
    VistaDeformazioneFinta x;
    VisualizzoDatiDeformazione(x, 0);
    EXPECT_FALSE(x.cartelle);
    // With Cartelle off the routine does not set the single tabs at all, so the map has no entry.
    EXPECT_TRUE(x.schede.empty());
    EXPECT_EQ(x.abilDef, 0);
    EXPECT_FALSE(x.abilDefAcceso);
}

TEST_F(FileDeformazione, DisplayOfNoProbeEmptiesTheMapsAndStillFillsTheHeaders)
{
    ASSERT_TRUE(ecu::PrendoDatiFileDeformazione(Parametri()));
    p.AbilSensoriLambda.Valore = 0x10;
    using G = ecu::GrigliaDeformazione;
    VistaDeformazioneFinta v;
    // -1 stands for no probe selected.
    VisualizzoDatiDeformazione(v, -1);
    EXPECT_EQ(v.svuotate, (std::vector<G>{G::MappaAnt, G::MappaRit}));
    EXPECT_FALSE(v.abilDefAcceso);
    EXPECT_FALSE(v.cartelle);
    // Comparing whole maps also proves that both buttons were set: the one of probe 1 stays usable
    // because 0x10 says it is fitted, yet neither is selected.
    EXPECT_EQ(v.sondaAccesa, (std::map<int, bool>{{0, true}, {1, false}}));
    EXPECT_EQ(v.sondaScelta, (std::map<int, bool>{{0, false}, {1, false}}));
    // The headers need only the axes: (950 + 1000) / 2 = 975 here, and (800 + 1300) / 2 = 1050 for
    // the first speed.
    EXPECT_EQ((v.celle[{G::VettMAPA, 0, 15}]), "975");
    EXPECT_EQ((v.celle[{G::VettGiriA, 0, 0}]), "1050");
    EXPECT_FALSE(v.celle.count({G::MappaAnt, 0, 0}));
}

} // namespace
