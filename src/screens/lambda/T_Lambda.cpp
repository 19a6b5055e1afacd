/*
 * Runs the online setup of two lambda probes: their options, four levels each, a diagnosis flag,
 * and the guided passage from probe to probe. Opening loads the working file into the shared
 * ecu::parametri() records, shows one probe and starts the message queue; answers later refresh
 * the same controls through the hooks. An option click changes a record and can send it to the ECU
 * at once, while leaving a level box changes the record alone. SondaCorrente() decides which probe
 * the shared panels and level boxes refer to, so it must be set before anything is displayed or
 * written. Leaving goes through uscita_, except after a refused working file.
 */
#include "screens/lambda/T_Lambda.h"

#include "charts/Disegno.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/ErroreValore.h"
#include "ecu/lambda/FileLambda.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "kline/Avvisi.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/forms/Pointer.h"
#include "screens/CodaScritture.h"
#include "screens/Disposizione.h"
#include "screens/FiltroCaselle.h"
#include "screens/UscitaTaratura.h"
#include "screens/lambda/LambdaComune.h"
#include "shell/Conversioni.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/PulsantiGuidati.h"
#include "shell/Testi.h"
#include "shell/Videate.h"


#include <algorithm>
#include <cmath>

namespace screens {

namespace {

namespace C = ecu::CodiceLambda;

// Becomes the interval of the cyclic reads that Apertura installs.
constexpr int IntervalloLambda = 250;
// Upper end of the message codes this screen answers for; the lower end is C::LetturaLambda. The
// registration and TimeOutRichiesta use the same pair, so a new code must fall inside it.
constexpr int UltimoCodiceLambda = 259;
// The probe number indexes CodiciSonda with no check, so callers pass 0 or 1 only.
const diagnostics::CodiceDiagnosi &CodiceSonda(int sonda)
{
    return diagnostics::stato().TabellaDiagnosi[std::size_t(CodiciSonda[sonda])];
}

// The probe's bit of a sensor word: 0x10 probe 0, 0x20 probe 1.
int BitSonda(int sonda)
{
    return 0x10 << sonda;
}

// Serves both fitted words: AbilSensori, which says what the installation has, and
// AbilSensoriLambda, which this screen edits. With a word of 0x20, probe 0 gives 0x20 & 0x10 = 0,
// false, and probe 1 gives 0x20 & 0x20, true.
template <class Parola>
bool Montata(const Parola &parola, int sonda)
{
    return ParolaIntera(parola.Valore) & BitSonda(sonda);
}

} // namespace

T_Lambda *T_LambdaAperto()
{
    return AperturaVideata<T_Lambda>::Aperta();
}

std::array<ecu::CanaleSelezionato, 30> SelezioneLambda()
{
    using namespace ecu::Canale;
    // Twenty-three channels are listed; the remaining seven entries of the array are initialised
    // from empty braces. Lambda1 starts with both its numbers at 1 and Lambda2 with both at 0.
    std::array<ecu::CanaleSelezionato, 30> s{{
        {ABILSENS, 0, 1},     {TIPO_IMP, 0, 1},  {STATOCOM, 1, 1},  {STATOALIM, 1, 1},      {P1, 1, 1},
        {MAP, 1, 1},          {TEMPERATURAH2O, 1, 1}, {TEMPGAS, 1, 1}, {TPS, 1, 1},         {LIVELLOGAS, 0, 1},
        {TONINJB, 1, 1},      {TONINJG, 1, 1},   {GIRI, 1, 1},      {Lambda1, 1, 1},        {Lambda2, 0, 0},
        {PRESSBENZINA, 0, 0}, {VBATT, 1, 1},     {ALIMSENS, 1, 1},  {DELTAPTOT, 0, 1},      {FLAGTRANS, 0, 1},
        {QD, 0, 1},           {DCINJB, 0, 1},    {DCINJG, 0, 1},
    }};
    return s;
}

// The items of a probe's set: 0..3 what its options show, 4..7 its levels.
constexpr int PrimoLivello = 4;

// The two probes' sets 0x3B 0xBA p: the installation bytes they share and the probe's own word
// and levels.
std::vector<InsiemeScritto> InsiemiSonde(const std::function<void()> &mostro)
{
    using Valori = std::array<double, 8>;
    std::vector<InsiemeScritto> insiemi;
    for (int sonda = 0; sonda < 2; ++sonda) {
        // The addresses are looked up again at each call instead of being kept. Their order is the
        // item numbering used elsewhere: 0 to 3 are the words behind the options, 4 to 7 are
        // LambdaMin, LambdaMax, SogliaLL and SogliaLH. Moving an entry would mark the wrong
        // control in SegnoNonPresi.
        const auto valori = [sonda]() -> std::array<double *, 8> {
            auto &p = ecu::parametri();
            auto &s = p.SondaLambda[std::size_t(sonda)];
            return {&p.AbilSensoriLambda.Valore, &p.ConfigSensoriLambda.Valore, &p.SegnaleGiriLambda.Valore,
                    &s.ConfigSonda.Valore,       &s.LambdaMin.Valore,           &s.LambdaMax.Valore,
                    &s.SogliaLL.Valore,          &s.SogliaLH.Valore};
        };
        const QByteArray chiave = ChiaveSonda(sonda);
        // Three functions describe a set: one copies the eight values out, one puts a copy back
        // and redraws the screen, one lists the items that differ from a copy. The first three
        // items are common to both probes, so a change of the fitted word shows as a difference in
        // both sets.
        insiemi.push_back(Insieme<Valori>(
            chiave, kline::NomeInsieme(chiave),
            [valori] {
                Valori v{};
                const auto r = valori();
                for (std::size_t i = 0; i < v.size(); ++i)
                    v[i] = *r[i];
                return v;
            },
            [valori, mostro](const Valori &v) {
                const auto r = valori();
                for (std::size_t i = 0; i < v.size(); ++i)
                    *r[i] = v[i];
                mostro();
            },
            [valori](const Valori &v) {
                // Returns item numbers, not values: if LambdaMax alone differs from the copy, the
                // result is {5}. An empty list means that the records equal the copy.
                std::vector<int> diverse;
                const auto r = valori();
                for (std::size_t i = 0; i < v.size(); ++i)
                    if (*r[i] != v[i])
                        diverse.push_back(int(i));
                return diverse;
            }));
    }
    return insiemi;
}

// The leaving's description is built by a lambda called on the spot. It keeps the address of
// scritture_ and callbacks on this screen, so these members are tied to this one object.
T_Lambda::T_Lambda(QWidget *parent)
    : platform::Form(parent), TelaioLambda(*this, QStringLiteral("T_Lambda")),
      scritture_(*this, CodiceT_Lambda, InsiemiSonde([this] { VisualizzoDatiLambda(*this, SondaCorrente()); })),
      uscita_(*this, [this] {
          UscitaTaratura::Set set{QStringLiteral("T_Lambda"), &ecu::ControlloCambiamentiLambda,
                                  [] { return SalvoTaratureLambda(FileParametriLavoro()); },
                                  [](int copia) {
                                      // The current values go as the save that follows their
                                      // confirmation leaves them, so that the ECU and the
                                      // working file hold one value of record 163.
                                      if (copia == 0) {
                                          auto &abil = ecu::parametri().AbilSensoriLambda;
                                          abil.Valore = ecu::AbilSensoriDopoSalvataggio(abil.Valore);
                                      }
                                      MandoParametriLambda(copia, 0, false, C::UscitaLambda);
                                  }};
          set.scritture = &scritture_;
          return set;
      }()),
      apertura_(*this, {PostoVista(&ecu::ImpostoVistaLambda, this)})
{
    // The order of these steps matters: the handlers are attached to controls already created, and
    // Apertura comes last because it fills those controls, may call ClicSonda and starts the
    // queue.
    setObjectName(QStringLiteral("T_Lambda"));
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    scritture_.Aggiorno = [this] { SegnoNonPresi(); };
    Apertura();
}

void T_Lambda::SegnoNonPresi()
{
    // The five option pairs are marked as one group, since an item below 4 does not say which
    // button caused it. Each level has its own item and so its own mark. For example, items {1, 5}
    // mark the probe's option buttons, because 1 is below 4, and the LambdaMax box, because 5 is 4
    // + 1.
    constexpr OpzioneLambda opzioni[] = {OpzioneLambda::AbilSens, OpzioneLambda::DirInv, OpzioneLambda::CorrTens,
                                         OpzioneLambda::Emulazione, OpzioneLambda::Differenziale};
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        const std::vector<int> nonPrese = scritture_.VociNonPrese(ChiaveSonda(sonda));
        const bool opzione = std::any_of(nonPrese.begin(), nonPrese.end(), [](int v) { return v < PrimoLivello; });
        for (OpzioneLambda o : opzioni)
            Coppia(o, sonda).forEach([opzione](int, platform::OptionButton &b) { SegnoNonPreso(b, opzione); });
        // Option buttons exist per probe, but the level boxes are shared, so a probe in the
        // background must not touch their marks. ClicSonda calls this method again after a switch
        // to bring the marks in line.
        if (sonda != SondaCorrente())
            continue;
        // The level boxes show the probe in front.
        const TestoLambda livelli[] = {TestoLambda::LambdaMin, TestoLambda::LambdaMax, TestoLambda::SogliaLL,
                                       TestoLambda::SogliaLH};
        // The array above must keep the order of items 4 to 7, as k is both its index and the
        // offset from PrimoLivello.
        for (int k = 0; k < 4; ++k)
            SegnoNonPreso(Casella(livelli[k]),
                          std::find(nonPrese.begin(), nonPrese.end(), PrimoLivello + k) != nonPrese.end());
    }
}

T_Lambda::~T_Lambda()
{
    // Closed by the program while learning: the learning stops and its values go back.
    InterrompoTaraturaLambda();
}

QString T_Lambda::TestoSezione(const char *chiave) const
{
    return shell::LeggoTesto(Sezione(), QString::fromLatin1(chiave));
}

void T_Lambda::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    guidati_ = CreoTastiUscita(*this, Esci, EsciTar, AvantiTar, IndietroTar, [this] { return Uscita(); });
}

void T_Lambda::ImpostoGestori()
{
    Sonda.connect(&platform::CommandButton::Click, [this](int i) { ClicSonda(i); });
    AbilDiagnosi.connect(&platform::CheckBox::Click, [this](int i) { ClicDiagnosi(i); });
    // Each handler keeps its own copy of the level, because the loop variable is gone by the time
    // a box loses focus.
    for (TestoLambda livello : {TestoLambda::LambdaMin, TestoLambda::LambdaMax, TestoLambda::SogliaLL, TestoLambda::SogliaLH})
        Casella(livello).LostFocus = [this, livello] { LivelloLasciato(livello); };
    Esci.Click = [this] { Uscita(); };
    // The screens:: prefix is needed here and in the next two handlers: inside the class the bare
    // name finds the button of the same name, not the function.
    IniTarLambda.Click = [this] { screens::IniTarLambda(*this); };
    AvantiLambda.Click = [this] { screens::AvantiLambda(*this); };
    AnnullaLambda.Click = [this] { screens::AnnullaLambda(*this); };
    AvantiTar.Click = [this] { ClicAvantiTar(); };
    IndietroTar.Click = [this] { ClicIndietroTar(); };

    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        GestiscoTastiUscita(tasto, maiuscole, Esci, EsciTar, AvantiTar, IndietroTar);
    };
}

void T_Lambda::ImpostoTesti()
{
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    // In the guided procedure the caption is a different text, into which the current step is put.
    setCaption(guidata ? shell::SostituiscoPasso(TestoSezione("CAPTION.1")) : TestoSezione("CAPTION.0"));
    ImpostoIndicazioniTaratura(Indicazioni, StatiMacchina);
    ImpostoTestiTelaio();
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
}

void T_Lambda::Apertura()
{
    auto &sh = shell::stato();
    const platform::Colour sfondo = shell::edizione().ColoreSfondo;
    ColoroSfondo(*this, shell::ColoreQt(sfondo));
    ColoroTelaio(sfondo);
    // RinunciaNegativa compares against this code, so it must be set before any message can be
    // answered.
    sh.VideataAttiva = CodiceT_Lambda;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();
    // The diagnosis options follow the table built at link-up.
    avvisoDatabase_.Segnalo();

    // The chart ranges: samples 0..300 across, both probe signals 0..5000.
    auto &live = ecu::statoLive();
    auto &catalogo = live.CatalogoCanali;
    catalogo[ecu::Canale::CAMPIONI].MinimoScala = 0;
    catalogo[ecu::Canale::CAMPIONI].MassimoScala = CampioniGraficoLambda;
    live.InizioFinestra = 0;
    for (int c : {ecu::Canale::Lambda1, ecu::Canale::Lambda2}) {
        catalogo[std::size_t(c)].MinimoScala = 0;
        catalogo[std::size_t(c)].MassimoScala = MassimoSegnaleSonda;
    }
    // No self-learning before the first status answer says the engine is ready.
    ecu::stato().DatiTempoReale[0].Stato[0] = 0;
    ecu::stato().CanaliSelezionati = SelezioneLambda();

    // The first corner has the highest signal and the second has zero, so the vertical axis grows
    // upwards and a stronger signal is drawn higher.
    GraficoLambda.Scale(0, MassimoSegnaleSonda, CampioniGraficoLambda, 0);
    charts::PreparoSfondoGrafico(GraficoLambda, Cancella);
    // Turns sample numbers into times for the axis ends. If TempoAcqDati() gives 100, the period
    // is 0.1; with the window starting at 0 and 300 samples across, the axis runs from 0 to 30.
    const double periodo = ecu::TempoAcqDati() / 1000.0;
    const auto &campioni = catalogo[ecu::Canale::CAMPIONI];
    PreparoGraficoLambda(periodo * (live.InizioFinestra + campioni.MinimoScala),
                         periodo * (live.InizioFinestra + campioni.MassimoScala), catalogo[ecu::Canale::Lambda1],
                         campioni);

    auto &s = kline::stato();
    // The cyclic table is shared, so it is emptied first; otherwise entries beyond the two set
    // here could remain from earlier use.
    s.MessaggiCiclici.fill({});
    s.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(0xA1));
    s.MessaggiCiclici[1] = kline::CreoTrama(kline::RichiestaLettura(0xA7));
    s.PosCiclico = 0;
    s.IntervalloCiclico = IntervalloLambda;
    s.TimeOutCiclico = TimeOutLettura;
    s.SequenzaMessaggi.Fermo();

    // The two start reads in the write queue: after a late answer they are not made again.
    kline::ListaRichieste &coda = codaMessaggi();
    // The write queue is emptied before the start reads go in from index 0.
    coda.Svuoto();
    const std::vector<ecu::VoceLista> letture = ecu::LetturaLambda();
    for (std::size_t i = 0; i < letture.size(); ++i) {
        coda.MessaggioLista[i] = letture[i].messaggio;
        coda.CodiceLista[i] = letture[i].codice;
        coda.TimeOutLista[i] = TimeOutLettura;
    }
    // The entry after the last read gets code -1 to close the list: with two reads it is entry 2.
    coda.CodiceLista[letture.size()] = -1;
    coda.PosizioneLista = 0;

    // The outcome of the file reading is kept before anything is shown or sent, because
    // ScrivoOpzioni and Uscita both ask it whether they may go on. The installer is told at the
    // end of the opening, once the screen is laid out.
    rifiuto_.Prendo(PrendoDatiFileLambda(FileParametriLavoro()));
    const bool guidata = sh.ProceduraGuidataAttiva;
    SondaCorrente() = 0;
    // The guided step starts on the second probe only when the installation fits that one and not
    // the first. With neither fitted, or with both, it starts on probe 0.
    if (guidata && !Montata(ecu::parametri().AbilSensori, 0) && Montata(ecu::parametri().AbilSensori, 1))
        SondaCorrente() = 1;
    VisualizzoDatiLambda(*this, SondaCorrente());
    Esci.setEnabled(!guidata);
    for (auto *b : {&EsciTar, &AvantiTar, &IndietroTar})
        b->setEnabled(guidata);
    // Outside the guided procedure both probes can be reached freely. In it, this branch leaves
    // the probe buttons as they are, and the step buttons later read their enabled state to decide
    // where to go.
    if (!guidata) {
        for (int i : Sonda.indexes())
            Sonda(i).setEnabled(true);
    } else {
        // The step opens on its instruction with the shown probe's learning at hand.
        ClicSonda(SondaCorrente());
    }
    // In the guided installation a probe the working file marks fitted is written from the
    // file in place of the reads; either list starts with its first entry.
    ScrivoSondaGuidata(false);
    Disposizione();
    // Started only after the records, the controls and the list are ready, since an answer redraws
    // them through VisualizzoDati.
    AvvioCoda();
    rifiuto_.Dico();
}

void T_Lambda::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    DispongoTelaio(w);
    DisponoTastiUscita(Esci, EsciTar, IndietroTar, AvantiTar, w, h);
}

// ---- probes and options ----------------------------------------------------------------------

void T_Lambda::ClicSonda(int sonda)
{
    if (sonda < 0 || sonda >= ecu::NumeroSonde)
        return;
    SondaCorrente() = sonda;
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    // The guided procedure also wants the fitted option visibly selected, not just its bit set in
    // the record; elsewhere the bit alone decides.
    const bool scelta = !guidata || OpzioneSelezionata(OpzioneLambda::AbilSens, sonda);
    MostroSonda(sonda, scelta && Montata(ecu::parametri().AbilSensoriLambda, sonda));
    // Comes after the switch because the level boxes now belong to another probe and their marks
    // must follow.
    SegnoNonPresi();
    // In the guided installation the step's own instruction: the learning of the probe shown.
    if (guidata && !apprese_[std::size_t(sonda)])
        Msg_Lambda.setCaption(TestoSezione("MSG_LAMBDA.1"));
}

void T_Lambda::ClicOpzione(OpzioneLambda coppia, int sonda, int bottone)
{
    if (coppia == OpzioneLambda::AbilSens) {
        OpzioneAbilitazione(sonda, bottone, true);
        return;
    }
    auto &config = ecu::parametri().SondaLambda[std::size_t(sonda)].ConfigSonda;
    const int bit = BitCoppia(coppia);
    // Sets or clears one bit and keeps the others. For a pair whose bit is 4, a word of 1 becomes
    // 5 with button 1, and 5 goes back to 1 with button 0.
    config.Valore = double(bottone ? ParolaIntera(config.Valore) | bit : ParolaIntera(config.Valore) & ~bit);
    // The record has changed in either case; with the probe panel disabled nothing is sent.
    if (BoxSonda.Enabled())
        ScrivoOpzioni();
}

void T_Lambda::OpzioneImpostata(OpzioneLambda coppia, int sonda, int bottone)
{
    // The display sets the configuration pairs from the records' own bits; a fitted option
    // shows what the installer's choice shows, without its write.
    if (coppia == OpzioneLambda::AbilSens)
        OpzioneAbilitazione(sonda, bottone, false);
}

void T_Lambda::OpzioneAbilitazione(int sonda, int bottone, bool scrivo)
{
    // The panels below are shared and show the current probe, so a call for the other one changes
    // neither the controls nor the fitted word, and sends nothing.
    if (SondaCorrente() != sonda)
        return;
    auto &abil = ecu::parametri().AbilSensoriLambda;
    const bool kpw = shell::edizione().EdizioneKPW;
    const bool montata = bottone == 1;
    // The fault-code box needs a fitted probe, a code the diagnosis supports and an identified
    // ECU; if one is missing the box is hidden.
    const bool diagnosticabile =
        montata && diagnostics::CodiceSupportato(CodiciSonda[sonda]) && kline::stato().IdentificazioneECU.FlagIdentita;
    // Each probe owns a block of four indexes: for probe 1 these are frames 4 and 5, and the third
    // frame treated below is 6.
    for (int k = 0; k < 2; ++k) {
        BoxS(4 * sonda + k).setEnabled(montata);
        BoxS(4 * sonda + k).setVisible(montata);
    }
    BoxS(4 * sonda + 2).setVisible(montata);
    // Unlike the first two frames, the third can be visible and still locked: it opens only in the
    // KPW edition with SegnaleGiriLambda at 1.
    BoxS(4 * sonda + 2).setEnabled(montata && kpw && ecu::parametri().SegnaleGiriLambda.Valore == 1);
    // Only this probe's bit moves. From 0x10, fitting probe 1 gives 0x30; removing probe 0 then
    // leaves 0x20.
    abil.Valore = double(montata ? ParolaIntera(abil.Valore) | BitSonda(sonda) : ParolaIntera(abil.Valore) & ~BitSonda(sonda));
    BoxInfLambda.setEnabled(montata && kpw);
    BoxInfLambda.setVisible(montata && kpw);
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxLambda, &Msg_Lambda}) {
        w->setEnabled(montata);
        w->setVisible(montata);
    }

    const diagnostics::CodiceDiagnosi &codice = CodiceSonda(sonda);
    platform::CheckBox &diagnosi = AbilDiagnosi(sonda);
    // Disabled while its value is set, because ClicDiagnosi ignores a disabled box. The stored
    // flag is thus shown without being treated as the installer's choice.
    diagnosi.setEnabled(false);
    diagnosi.setValue(ecu::parametri().SondaLambda[std::size_t(sonda)].Diagnosi ? 1 : 0);
    diagnosi.setEnabled(codice.Previsto && kpw && diagnosticabile);
    diagnosi.setVisible(diagnosticabile && codice.Previsto);
    if (scrivo)
        ScrivoOpzioni();
}

void T_Lambda::ClicDiagnosi(int sonda)
{
    platform::CheckBox &box = AbilDiagnosi(sonda);
    if (!box.Enabled())
        return;
    const diagnostics::CodiceDiagnosi &codice = CodiceSonda(sonda);
    if (box.Value() == 0 && !codice.Modificabile) {
        // A code the installer may not switch off goes back to its default.
        box.setEnabled(false);
        // The box is disabled at this moment, so a click raised by the change returns at the top
        // of this method instead of running it again. If the default is off, the box simply stays
        // off.
        box.setValue(codice.AbilitatoDefault ? 1 : 0);
        box.setEnabled(shell::edizione().EdizioneKPW);
        box.setFocus();
    }
    // Takes the box's final value, after a possible return to the default. The flag is kept in the
    // record; this method sends nothing.
    ecu::parametri().SondaLambda[std::size_t(sonda)].Diagnosi = box.Value() == 1;
}

void T_Lambda::LivelloLasciato(TestoLambda livello)
{
    platform::TextBox &box = Casella(livello);
    // Empty or non-numeric text leaves both the box as typed and the record with its previous
    // value.
    if (!TestoNumerico(box.Text()))
        return;
    // Only the upper end is limited here. The box is rewritten from the limited number, so a level
    // typed too high is seen at its limit.
    const double valore = std::min(shell::ConvertoTestoInNumero(box.Text()), MassimoLivello);
    box.setText(AllineatoA(ecu::FormattoNumero(valore, QStringLiteral("#0")), box.MaxLength()));
    // The level goes to the probe in front, as the boxes are shared; SondaCorrente() must still be
    // the probe whose levels they show.
    ecu::ParametriSonda &s = ecu::parametri().SondaLambda[std::size_t(SondaCorrente())];
    switch (livello) {
    case TestoLambda::LambdaMin: s.LambdaMin.Valore = valore; break;
    case TestoLambda::LambdaMax: s.LambdaMax.Valore = valore; break;
    case TestoLambda::SogliaLL: s.SogliaLL.Valore = valore; break;
    case TestoLambda::SogliaLH: s.SogliaLH.Valore = valore; break;
    default: break;
    }
}

void T_Lambda::ScrivoOpzioni(bool avvio)
{
    // After a refused file the records do not hold the installation's values, so they must not
    // reach the ECU.
    if (rifiuto_.Rifiutato())
        return;
    try {
        MandoParametriLambda(0, 0, !avvio, C::OpzioneLambda);
    } catch (const ecu::ErroreValore &) {
        // A value that cannot be sent ends in a message; the records keep what was entered, so it
        // can be corrected on the screen.
        shell::VisualizzoMessaggio(TestoSezione("SEGNALAZIONE.1"), shell::Tasti::OK, TestoSegnalazioni("TITOLO_1"), 0);
    }
}

void T_Lambda::ScrivoSondaGuidata(bool avvio)
{
    const auto &sh = shell::stato();
    // Nothing is sent outside the guided procedure, in offline mode or for a probe not marked
    // fitted. Apertura passes false and calls AvvioCoda itself afterwards; PassoASonda passes true
    // and makes no such call.
    if (sh.ProceduraGuidataAttiva && !sh.ModoOffline
        && Montata(ecu::parametri().AbilSensoriLambda, SondaCorrente()))
        ScrivoOpzioni(avvio);
}

void T_Lambda::EnableTaratura()
{
    const auto &impianto = ecu::parametri().AbilSensori;
    // An installation fitting only a third probe keeps the probe shown.
    if (Montata(impianto, 0))
        ClicSonda(0);
    else if (Montata(impianto, 1))
        ClicSonda(1);
}

// ---- guided buttons and leaving ------------------------------------------------------------

void T_Lambda::PassoASonda(int sonda)
{
    // The current probe is set first, because the guided write tests that probe's fitted bit.
    // ClicSonda comes last so that the step's instruction is put over what the display left.
    SondaCorrente() = sonda;
    VisualizzoDatiLambda(*this, sonda);
    ScrivoSondaGuidata(true);
    ClicSonda(sonda);
}

void T_Lambda::ClicAvantiTar()
{
    if (!shell::stato().ProceduraGuidataAttiva)
        return;
    // The probe shown, fitted and enabled, is not left without its threshold learning unless
    // the installer says so.
    const int sonda = SondaCorrente();
    // The question is asked only for a probe that the installation has, whose fitted option is on
    // button 1 and whose learning has not completed since the screen was opened.
    if (Montata(ecu::parametri().AbilSensori, sonda) && SceltaMontata(sonda) == 1 && !apprese_[std::size_t(sonda)]) {
        const int risposta = shell::VisualizzoMessaggio(TestoSezione("SEGNALAZIONE.2"),
                                                        shell::Tasti::SiNo | shell::Tasti::IconaDomanda,
                                                        TestoSegnalazioni("TITOLO_1"), 1);
        // Any answer but yes keeps the installer on this probe, with its controls shown and the
        // focus on the learning button.
        if (risposta != shell::Risposta::Si) {
            MostroSonda(sonda, true);
            Msg_Lambda.setCaption(TestoSezione("MSG_LAMBDA.2"));
            IniTarLambda.setFocus();
            return;
        }
    }
    // From the first probe the step moves to the second if its button is enabled; otherwise, and
    // from the second probe, it goes on to the next guided step.
    if (SondaCorrente() == 0 && Sonda(1).Enabled()) {
        PassoASonda(1);
        return;
    }
    guidati_->Avanti();
}

void T_Lambda::ClicIndietroTar()
{
    if (!shell::stato().ProceduraGuidataAttiva)
        return;
    // Mirrors the way forward, without the question about the learning: going back never asks for
    // it.
    if (SondaCorrente() == 1 && Sonda(0).Enabled()) {
        PassoASonda(0);
        return;
    }
    guidati_->Indietro();
}

bool T_Lambda::ControlloDati()
{
    const auto &impianto = ecu::parametri().AbilSensori;
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        if (!Montata(impianto, sonda))
            continue;
        // Only the first probe the installation fits is examined.
        if (OpzioneSelezionata(OpzioneLambda::AbilSens, sonda))
            return true;
        platform::beep();
        ClicSonda(sonda);
        return false;
    }
    // Reached when the installation fits neither probe: there is no choice to demand, so the check
    // passes.
    return true;
}

bool T_Lambda::Uscita()
{
    // True means that the leaving went ahead, false that the screen stays open.
    if (rifiuto_.Rifiutato()) {
        // Nothing of the working file was read: nothing goes back, to it or to the ECU.
        RifiutoFileLavoro::FineGuidata();
        TornoAlMenuPrincipale();
        return true;
    }
    auto &sh = shell::stato();
    if (sh.ProceduraGuidataAttiva) {
        if (ControlloDati()) {
            uscita_.SalvoEScrivo();
            return true;
        }
        // With a fitted probe left unselected the way forward is barred, but going back is still
        // allowed: the screen then closes without the save and write.
        if (sh.DirezioneAvanti)
            return false;
        shell::ChiudoVideata(*this, sh.ProceduraGuidataAttiva);
        return true;
    }
    return uscita_.Chiedo(guidati_->PassoVideata());
}

// ---- link steps ------------------------------------------------------------------------------

void T_Lambda::TimeOutRichiesta(int codice)
{
    // Codes outside this screen's range belong to other requests and must not stop its queue.
    if (codice < C::LetturaLambda || codice > UltimoCodiceLambda)
        return;
    // After a missing answer the input is unlocked and the queue stopped, so that the remaining
    // messages are not sent. Esci comes back only outside the guided procedure, where the step
    // buttons do the leaving.
    Abilito();
    codaMessaggi().Fermo();
    Esci.setEnabled(!shell::stato().ProceduraGuidataAttiva);
}

void T_Lambda::RinunciaNegativa(int)
{
    // A refused write leaves the screen usable: the leaving's outcome says what follows.
    if (shell::stato().VideataAttiva != CodiceT_Lambda)
        return;
    // Unlike a timeout, a refusal does not stop the queue here.
    Abilito();
    Esci.setEnabled(!shell::stato().ProceduraGuidataAttiva);
}

// ---- answer hooks ------------------------------------------------------------------------------

void T_Lambda::VisualizzoDati()
{
    // Both probes as the ECU holds them.
    scritture_.Letto();
    VisualizzoDatiLambda(*this, SondaCorrente());
}

void T_Lambda::Abilito()
{
    tastiera_.Abilito();
}

void T_Lambda::Chiudo(bool guidata)
{
    uscita_.Chiusa();
    setEnabled(true);
    shell::ChiudoVideata(*this, guidata);
}

void T_Lambda::TornoAlMenuPrincipale()
{
    shell::ChiudoVideata(*this, false);
}

// ---- live data and the chart -------------------------------------------------------------------

void T_Lambda::MostroDatoTaratura(int indice, const QString &testo)
{
    // A value whose index has no label on this screen is dropped.
    if (DatiTarLambda.contains(indice))
        DatiTarLambda(indice).setCaption(testo);
}

void T_Lambda::ApprendoSoglieLambda(int sonda)
{
    int &taratura = ecu::stato().StatoTaratura;
    // Remembered before the step, because the step itself may reset the shared state. A change
    // from running to Nessuna across this call is what counts as a completed learning; a state
    // already at Nessuna does not.
    const bool inCorso = taratura != ecu::Taratura::Nessuna;
    // The prefix selects the function that does the step; the bare name would find this method.
    // The probe marked as learned below is the one the learning recorded, not the argument. That
    // mark silences the question in ClicAvantiTar and the instruction in ClicSonda.
    screens::ApprendoSoglieLambda(*this, sonda);
    // The learning ends inside its step only by completing.
    if (inCorso && taratura == ecu::Taratura::Nessuna)
        apprese_[std::size_t(statoApprendimentoLambda().Sonda)] = true;
}

double T_Lambda::LarghezzaGrafico() const
{
    return GraficoTaratura.LarghezzaScala();
}

void T_Lambda::ScorroGrafico()
{
    GraficoTaratura.ScorroGrafico();
}

void T_Lambda::DisegnoAsseTempo(double basso, double alto, int tacche, int tick)
{
    // Labels, divisions and number format are handed over before each drawing, since the drawing
    // that follows relies on them.
    GraficoTaratura.ImpostoAsseTempo({&BoxScalaXLambda, &ScalaXLambda, tacche, tick, QStringLiteral("#0")});
    GraficoTaratura.DisegnoAsseTempo(basso, alto);
}

void T_Lambda::PortoPennaX(double x)
{
    GraficoTaratura.PortoPennaX(x);
}

void T_Lambda::TraccioLinea(double x, double y)
{
    GraficoTaratura.TraccioLinea(x, y);
}

void T_Lambda::DisegnoPunto(double x, double y)
{
    GraficoTaratura.DisegnoPunto(x, y);
}

// ---- the self-learning's view ------------------------------------------------------------------

platform::CommandButton &T_Lambda::Tasto(TastoLambda tasto)
{
    switch (tasto) {
    case TastoLambda::IniTarLambda: return IniTarLambda;
    case TastoLambda::AvantiLambda: return AvantiLambda;
    case TastoLambda::AnnullaLambda: return AnnullaLambda;
    case TastoLambda::Esci: return Esci;
    case TastoLambda::EsciTar: return EsciTar;
    case TastoLambda::IndietroTar: return IndietroTar;
    // Leaves the switch for the final return, which also gives the function a result for a value
    // outside the enumeration. With no default case, a compiler can warn about an enumerator that
    // was forgotten.
    case TastoLambda::AvantiTar: break;
    }
    return AvantiTar;
}

void T_Lambda::AbilitoTasto(TastoLambda tasto, bool abilitato)
{
    Tasto(tasto).setEnabled(abilitato);
}

void T_Lambda::MostroTasto(TastoLambda tasto, bool visibile)
{
    Tasto(tasto).setVisible(visibile);
}

bool T_Lambda::SondaAbilitata(int sonda) const
{
    // The existence test comes first, so a number without a button gives false instead of reaching
    // a missing control.
    return Sonda.contains(sonda) && Sonda(sonda).Enabled();
}

int T_Lambda::SceltaMontata(int sonda) const
{
    // Gives the index of the selected button: 1 for fitted, 0 for not fitted, and -1 when neither
    // has been chosen yet. Callers must compare with 1, since -1 would also count as true.
    const auto &coppia = Coppia(OpzioneLambda::AbilSens, sonda);
    for (int b = 0; b < 2; ++b) {
        if (coppia(b).Value())
            return b;
    }
    return -1;
}

void T_Lambda::MostroAvviso(AvvisoLambda avviso, const QString &testo)
{
    platform::Label &l = avviso == AvvisoLambda::Informo ? Informo : InformoS;
    l.setCaption(testo);
    // An empty text hides the label, so clearing a notice and hiding it are the same call.
    l.setVisible(!testo.isEmpty());
}

void T_Lambda::LineaSoglia(int k, std::optional<double> valore)
{
    LineaSogliaLambda(k, valore);
}

void T_Lambda::PreparoGrafico(double inizio, double fine, const ecu::CanaleCatalogo &valori,
                              const ecu::CanaleCatalogo &campioni)
{
    PreparoGraficoLambda(inizio, fine, valori, campioni);
}

// ---- registration ------------------------------------------------------------------------------

void RegistroT_Lambda()
{
    // The code range must match the one TimeOutRichiesta accepts.
    RegistroVideataAperta<T_Lambda>(QStringLiteral("T_Lambda"), CodiceT_Lambda, C::LetturaLambda, UltimoCodiceLambda);
}

} // namespace screens
