#include "screens/lambda/LambdaOff.h"

#include "charts/Disegno.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/ErroreValore.h"
#include "ecu/installation/SetImpianto.h"
#include "ecu/lambda/FileLambda.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "files/FileTaratura.h"
#include "files/StatoFile.h"
#include "kline/Identificazione.h"
#include "platform/forms/Pointer.h"
#include "screens/Disposizione.h"
#include "screens/FiltroCaselle.h"
#include "screens/lambda/LambdaComune.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <algorithm>
#include <cmath>

namespace screens {

using platform::TextBox;

namespace {

// Geometry (twips): the top line and the file buttons.
constexpr int TopRiga = 120;
constexpr int LarghezzaTastoFile = 1695;
constexpr int AltezzaTastoFile = 495;

constexpr platform::Colour GrigioSoglie = platform::Rgb(224, 224, 224);   // both thresholds

// The emulation frame of probe p may be used: the option is available and the probe fitted.
bool EmulazioneSonda(int sonda)
{
    return EmulazioneDisponibile() && SondaMontata(sonda);
}

// A level box's value: the record's own while the box still shows it as read, else the
// number typed (an empty box 0), held to a signed word.
double ValoreCasella(TextBox &casella, const ecu::ParametroCentralina &r)
{
    const QString testo = casella.Text().trimmed();
    if (testo == TestoLivello(r, casella.MaxLength()).trimmed())
        return r.Valore;
    const double valore = shell::ConvertoTestoInNumero(testo);
    if (valore <= MassimoLivello)
        return valore;
    casella.setText(AllineatoA(ecu::FormattoNumero(MassimoLivello, r.Formato), casella.MaxLength()));
    return MassimoLivello;
}

} // namespace

void InitLambda()
{
    for (ecu::ParametriSonda &s : ecu::parametri().SondaLambda) {
        for (ecu::ParametroCentralina *r : {&s.ConfigSonda, &s.SogliaLH, &s.SogliaLL})
            r->Valore = r->ValoreSalvato = 0;
    }
}

LambdaOff::LambdaOff(QWidget *parent)
    : VideataOffline(QStringLiteral("LambdaOff"), parent), TelaioLambda(*this, QStringLiteral("LambdaOff"))
{
    CreoControlli();
    ImpostoTesti();
    ImpostoCaselle();
    Sonda.connect(&platform::CommandButton::Click, [this](int i) { ClicSonda(i); });
    IniTarLambda.Click = [this] { IniTarLambdaClick(); };
    AvantiLambda.Click = [this] { AvantiLambdaClick(); };
    ConfermaLambda.Click = [this] { ConfermaLambdaClick(); };
    AnnullaLambda.Click = [this] { AnnullaLambdaClick(); };
    Resize = [this] { Disposizione(); };

    const platform::Colour sfondo = shell::edizione().ColoreSfondo;
    ColoroSfondo(*this, shell::ColoreQt(sfondo));
    ColoroTelaio(sfondo);
    resize(900, 700);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    PreparoGrafico();
    SondaCorrente() = 0;
    InitLambda();
    files::fileOffline().clear();
    Disposizione();
}

QString LambdaOff::Testo(const char *chiave) const
{
    return shell::LeggoTesto(Sezione(), QString::fromLatin1(chiave));
}

void LambdaOff::CreoControlli()
{
    LabOP.Load(0, this);
    DuePunti.Load(0, this).setCaption(QStringLiteral(": "));
    for (platform::CommandButton *b : {&Esci, &TastoFile, &TastoSalva}) {
        b->setWidth(LarghezzaTastoFile);
        b->setHeight(AltezzaTastoFile);
    }
    // The confirmation takes the place of the start and of the second step, in turn.
    ConfermaLambda.setParent(&BoxLambda);
    ConfermaLambda.Move(IniTarLambda.Left(), IniTarLambda.Top(), IniTarLambda.Width(), IniTarLambda.Height());
    for (platform::CommandButton *b : {&ConfermaLambda, &AvantiLambda, &AnnullaLambda}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
    IniTarLambda.setEnabled(false);
    MostroIniTar(true);

    // No set yet: the probe area hidden, the probe buttons shown but not usable.
    BoxSonda.setEnabled(false);
    BoxSonda.setVisible(false);
    BoxInfLambda.setEnabled(false);
    AbilSensLambda(1).setEnabled(false);
    AbilSensLambda(1).setVisible(false);
    for (int i : Sonda.indexes())
        Sonda(i).setEnabled(false);

    // The four levels as dotted lines over the chart, hidden until drawn.
    for (platform::LineShape *l : {&SogliaLambda(1), &SogliaLambda(0), &MinimoLambda, &MassimoLambda}) {
        l->setBorderStyle(platform::LineShape::LineStyle::Dot);
        l->setVisible(false);
    }
    SogliaLambda(1).setBorderColor(GrigioSoglie);
    SogliaLambda(0).setBorderColor(GrigioSoglie);
    MinimoLambda.setBorderColor(platform::colour::Cyan);
    MassimoLambda.setBorderColor(platform::colour::Red);
}

void LambdaOff::ImpostoTesti()
{
    setCaption(Testo("CAPTION.0"));
    ImpostoTestiTelaio();
    ConfermaLambda.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("CONFERMA")));
    LabOP(0).setCaption(Testo("LABOP.0"));
}

void LambdaOff::ImpostoCaselle()
{
    for (TestoLambda livello : {TestoLambda::SogliaLH, TestoLambda::SogliaLL, TestoLambda::LambdaMin, TestoLambda::LambdaMax})
        Casella(livello).LostFocus = [this, livello] { LivelloLasciato(livello); };
    // Enter goes down the frame: upper threshold, lower threshold, minimum, maximum.
    QWidget::setTabOrder(&SogliaLH, &SogliaLL);
    QWidget::setTabOrder(&SogliaLL, &LambdaM(0));
    QWidget::setTabOrder(&LambdaM(0), &LambdaM(1));
    CaselleBloccate(true);
}

void LambdaOff::PreparoGrafico()
{
    auto &catalogo = ecu::statoLive().CatalogoCanali;
    GraficoLambda.Scale(0, MassimoSegnaleSonda, CampioniGraficoLambda, 0);
    charts::PreparoSfondoGrafico(GraficoLambda, Cancella);
    // The probe channel's divisions and format over the fixed range; the catalogue's own
    // ranges stay as the online screens left them.
    ecu::CanaleCatalogo segnale = catalogo[ecu::Canale::Lambda1];
    segnale.MinimoScala = 0;
    segnale.MassimoScala = MassimoSegnaleSonda;
    PreparoGraficoLambda(0, CampioniGraficoLambda, segnale, catalogo[ecu::Canale::CAMPIONI]);
}

void LambdaOff::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoNomeFile(LabOP(0), DuePunti(0), w,
                    {.sinistra = TopRiga, .alto = TopRiga, .etichetta = 900, .duePunti = 200,
                     .altezza = AltezzaRiga, .altezzaNome = AltezzaRiga});
    DispongoTelaio(w);
    DisponoTastiFile(w, h);
}

void LambdaOff::CaselleBloccate(bool bloccate)
{
    const platform::Colour sfondo = bloccate ? shell::edizione().ColoreSfondo : platform::colour::White;
    for (TestoLambda livello : {TestoLambda::SogliaLH, TestoLambda::SogliaLL, TestoLambda::LambdaMin, TestoLambda::LambdaMax}) {
        TextBox &c = Casella(livello);
        c.setLocked(bloccate);
        c.setBackColor(sfondo);
    }
}

void LambdaOff::MostroIniTar(bool visibile)
{
    // Outside the KPW edition the levels are not shown, so no calibration is offered.
    IniTarLambda.setVisible(visibile && shell::edizione().EdizioneKPW);
}

void LambdaOff::NascondoLinee()
{
    for (platform::LineShape *l : {&SogliaLambda(1), &SogliaLambda(0), &MinimoLambda, &MassimoLambda})
        l->setVisible(false);
}

// ---- probes and options --------------------------------------------------------------------

void LambdaOff::ClicSonda(int sonda)
{
    if (sonda < 0 || sonda >= ecu::NumeroSonde)
        return;
    SondaCorrente() = sonda;
    MostroSonda(sonda, SondaMontata(sonda));
}

void LambdaOff::ClicOpzione(OpzioneLambda coppia, int sonda, int bottone)
{
    if (coppia == OpzioneLambda::AbilSens) {
        OpzioneAbilitazione(sonda, bottone);
        return;
    }
    // The bit of the probe the pair belongs to, whichever probe is shown; nothing written.
    auto &config = ecu::parametri().SondaLambda[std::size_t(sonda)].ConfigSonda;
    const int bit = BitCoppia(coppia);
    config.Valore = double(bottone ? ParolaIntera(config.Valore) | bit : ParolaIntera(config.Valore) & ~bit);
}

void LambdaOff::OpzioneImpostata(OpzioneLambda coppia, int sonda, int bottone)
{
    // A selection made by the display does what the installer's click does: the same bits
    // again, and the fitted option's frames.
    ClicOpzione(coppia, sonda, bottone);
}

void LambdaOff::OpzioneAbilitazione(int sonda, int bottone)
{
    if (SondaCorrente() != sonda)
        return;
    const bool kpw = shell::edizione().EdizioneKPW;
    const bool montata = bottone == 1;
    auto &abil = ecu::parametri().AbilSensoriLambda;
    const int bit = 0x10 << sonda;
    abil.Valore = double(montata ? ParolaIntera(abil.Valore) | bit : ParolaIntera(abil.Valore) & ~bit);
    for (int k = 0; k < 2; ++k) {
        BoxS(4 * sonda + k).setEnabled(montata);
        BoxS(4 * sonda + k).setVisible(montata);
    }
    BoxS(4 * sonda + 2).setVisible(montata);
    BoxS(4 * sonda + 2).setEnabled(montata && EmulazioneDisponibile());
    BoxInfLambda.setEnabled(montata && kpw);
    BoxInfLambda.setVisible(montata && kpw);
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxLambda, &Msg_Lambda}) {
        w->setEnabled(montata);
        w->setVisible(montata);
    }
    // The fault-code box shows the set's flag; it is never edited here.
    platform::CheckBox &diagnosi = AbilDiagnosi(sonda);
    diagnosi.setEnabled(false);
    diagnosi.setValue(ecu::parametri().SondaLambda[std::size_t(sonda)].Diagnosi ? 1 : 0);
    const auto &codice = diagnostics::stato().TabellaDiagnosi[std::size_t(CodiciSonda[sonda])];
    diagnosi.setVisible(montata && codice.Previsto);
}

// ---- the level boxes and the manual calibration ----------------------------------------------

void LambdaOff::LivelloLasciato(TestoLambda livello)
{
    // Ending the calibration moves the focus: what the boxes then hold is the ending's.
    if (fineInCorso_)
        return;
    switch (livello) {
    case TestoLambda::SogliaLH:
        CalcoloCalLambda();
        break;
    case TestoLambda::SogliaLL:
        CalcoloCalLambda();
        Msg_Lambda.setCaption(TestoSegnalazioni("SEGNALAZIONE_38"));
        break;
    default: {
        TextBox &c = Casella(livello);
        if (!c.Locked() && TestoNumerico(c.Text()))
            CalcoloCalLambda();
        break;
    }
    }
}

void LambdaOff::PrendoCasellaAttiva()
{
    const QWidget *attiva = focusWidget();
    for (TestoLambda livello : {TestoLambda::SogliaLH, TestoLambda::SogliaLL, TestoLambda::LambdaMin, TestoLambda::LambdaMax}) {
        TextBox &c = Casella(livello);
        if (&c == attiva && !c.Locked())
            LivelloLasciato(livello);
    }
}

void LambdaOff::CalcoloCalLambda()
{
    ecu::ParametriSonda &s = ecu::parametri().SondaLambda[std::size_t(SondaCorrente())];
    struct Livello
    {
        TestoLambda casella;
        ecu::ParametroCentralina *campo;
        platform::LineShape *linea;
        platform::Colour colore;
    };
    const Livello livelli[] = {
        {TestoLambda::SogliaLH, &s.SogliaLH, &SogliaLambda(1), GrigioSoglie},
        {TestoLambda::SogliaLL, &s.SogliaLL, &SogliaLambda(0), GrigioSoglie},
        {TestoLambda::LambdaMin, &s.LambdaMin, &MinimoLambda, platform::colour::Cyan},
        {TestoLambda::LambdaMax, &s.LambdaMax, &MassimoLambda, platform::colour::Red},
    };
    for (const Livello &l : livelli) {
        l.campo->Valore = ValoreCasella(Casella(l.casella), *l.campo);
        charts::PosizionoLineaOrizzontale(GraficoLambda, *l.linea, l.campo->Valore, l.colore);
    }
}

void LambdaOff::IniTarLambdaClick()
{
    if (fase_ != FaseTaraturaLambda::Nessuna || !SetValido() || !shell::edizione().EdizioneKPW)
        return;
    const int p = SondaCorrente();
    CalcoloCalLambda();
    IniTarLambda.setEnabled(false);
    IniTarLambda.setVisible(false);
    AbilSensLambda(p).setEnabled(false);
    for (int k = 0; k < 3; ++k)
        BoxS(4 * p + k).setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{&Sonda(0), &Sonda(1), &BoxInfLambda, &Esci, &TastoFile, &TastoSalva})
        w->setEnabled(false);
    for (platform::CommandButton *b : {&AnnullaLambda, &AvantiLambda}) {
        b->setEnabled(true);
        b->setVisible(true);
    }
    Msg_Lambda.setCaption(TestoSegnalazioni("SEGNALAZIONE_37"));
    fase_ = FaseTaraturaLambda::Inizio;
}

void LambdaOff::AvantiLambdaClick()
{
    if (fase_ != FaseTaraturaLambda::Inizio)
        return;
    ConfermaLambda.setEnabled(true);
    ConfermaLambda.setVisible(true);
    AvantiLambda.setEnabled(false);
    AvantiLambda.setVisible(false);
    BoxInfLambda.setEnabled(true);
    CaselleBloccate(false);
    fase_ = FaseTaraturaLambda::Valori;
    SogliaLH.setFocus();
}

void LambdaOff::FineTaratura()
{
    const int p = SondaCorrente();
    fineInCorso_ = true;
    for (int k : DatiTarLambda.indexes())
        DatiTarLambda(k).setCaption(QString());
    AbilSensLambda(p).setEnabled(true);
    for (int k = 0; k < 2; ++k)
        BoxS(4 * p + k).setEnabled(true);
    BoxS(4 * p + 2).setEnabled(EmulazioneSonda(p));
    for (int i : Sonda.indexes())
        Sonda(i).setEnabled(true);
    Sonda(p).setFocus();
    Esci.setEnabled(true);
    BoxSonda.setEnabled(SetValido());
    BoxSonda.setVisible(SetValido());
    BoxInfLambda.setEnabled(SetValido());
    IniTarLambda.setEnabled(SetValido());
    MostroIniTar(true);
    for (platform::CommandButton *b : {&ConfermaLambda, &AnnullaLambda, &AvantiLambda}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
    AbilitoTastiFile();
    NascondoLinee();
    fineInCorso_ = false;
    fase_ = FaseTaraturaLambda::Nessuna;
}

void LambdaOff::ConfermaLambdaClick()
{
    if (fase_ != FaseTaraturaLambda::Valori)
        return;
    // The box being typed in counts, as its lost focus would have stored it.
    PrendoCasellaAttiva();
    FineTaratura();
    CaselleBloccate(true);
    Msg_Lambda.setCaption(TestoSegnalazioni("SEGNALAZIONE_39"));
}

void LambdaOff::AnnullaLambdaClick()
{
    if (fase_ == FaseTaraturaLambda::Nessuna)
        return;
    CaselleBloccate(true);
    InformoS.setCaption(QString());
    InformoS.setVisible(false);
    Msg_Lambda.setCaption(TestoSegnalazioni("SEGNALAZIONE_36"));
    FineTaratura();
    // The probe's saved levels back, values confirmed and not yet saved included.
    ecu::ParametriSonda &s = ecu::parametri().SondaLambda[std::size_t(SondaCorrente())];
    const std::pair<TestoLambda, ecu::ParametroCentralina *> livelli[] = {
        {TestoLambda::LambdaMin, &s.LambdaMin}, {TestoLambda::LambdaMax, &s.LambdaMax},
        {TestoLambda::SogliaLH, &s.SogliaLH}, {TestoLambda::SogliaLL, &s.SogliaLL}};
    for (auto [casella, campo] : livelli) {
        campo->Valore = campo->ValoreSalvato;
        Casella(casella).setText(TestoLivello(*campo, Casella(casella).MaxLength()));
    }
}

// ---- the file cycle --------------------------------------------------------------------------

bool LambdaOff::ControlloDati()
{
    // The set is saved only when every probe field fits its ECU field, as the ECU takes it.
    try {
        for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda)
            ecu::PayloadSondaLambda(ecu::parametri(), sonda, 0);
    } catch (const ecu::ErroreValore &) {
        return false;
    }
    return true;
}

void LambdaOff::ControlloFallito()
{
    platform::beep();
    Segnalo(Testo("SEGNALAZIONE.3"));
}

bool LambdaOff::Cambiamenti() const
{
    return SetValido() && ecu::ControlloCambiamentiLambda();
}

QString LambdaOff::TestoRifiuto() const
{
    return Testo("SEGNALAZIONE.1");
}

void LambdaOff::Leggo(const QString &percorso)
{
    const files::FileTaratura set = files::FileTaratura::Aperto(percorso);
    // The fault-code table is built again for the set; offline only its foreseen codes
    // decide which diagnosis boxes are shown.
    versioneSet_ = kline::VersioneSoftwareDa(ecu::LeggoSoftwareImmagine(set.Parametri()));
    diagnostics::InitCodiciDiagnostica(versioneSet_);
    avvisoDatabase_.Segnalo();
    ImpostoSetValido(PrendoDatiFileLambda(set.Parametri()));
    NomeFileSelezionato.setCaption(percorso);
    // Lines drawn for the set before would stand for levels it does not hold.
    NascondoLinee();
    const bool letto = SetValido();
    if (letto)
        VisualizzoDatiLambda(*this, SondaCorrente());
    else
        Segnalo(TestoRifiuto() + u'\n' + MotivoNonLetto(percorso, set));
    BoxSonda.setEnabled(letto);
    BoxSonda.setVisible(letto);
    BoxInfLambda.setEnabled(letto);
    IniTarLambda.setEnabled(letto);
    for (int i : Sonda.indexes())
        Sonda(i).setEnabled(letto);
    AbilitoTastiFile();
}

void LambdaOff::NessunSet()
{
    // What the screen showed stays in view, not usable.
    for (int i : Sonda.indexes())
        Sonda(i).setEnabled(false);
    BoxSonda.setEnabled(false);
    TastoSalva.setEnabled(false);
    TastoFile.setEnabled(true);
}

bool LambdaOff::Scrivo(const files::FileTaratura &set)
{
    return SalvoTaratureLambda(set.Parametri());
}

void LambdaOff::SalvataggioFallito()
{
    Segnalo(shell::ConMotivoFile(Testo("SEGNALAZIONE.2")));
}

void RegistroLambdaOff()
{
    shell::RegistroVideata(QStringLiteral("LambdaOff"), [](QWidget *parent) { return std::make_unique<LambdaOff>(parent); });
}

} // namespace screens
