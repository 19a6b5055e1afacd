#include "screens/sensors/T_Giri.h"

#include "catalog/Catalogo.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/ErroreValore.h"
#include "ecu/installation/SetImpianto.h"
#include "ecu/StatoCentralina.h"
#include "ecu/live/DatiGiri.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "screens/AvvisoLimiti.h"
#include "screens/CodaScritture.h"
#include "screens/Disposizione.h"
#include "screens/FuocoScelta.h"
#include "screens/FiltroCaselle.h"
#include "screens/installation/RicercheImpianto.h"
#include "screens/sensors/Giri.h"
#include "screens/sensors/RicercheGiri.h"
#include "screens/sensors/SensoriComune.h"
#include "screens/sensors/T_GiriComune.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/PulsantiGuidati.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <utility>

namespace screens {

using platform::Label;
using platform::OptionButton;
using platform::TextBox;
using namespace giri;

namespace {

constexpr int IntervalloCiclico = 250;
constexpr int AttesaMotoreMs = 5000;

// Geometry (twips): the frame of the screen, the option boxes and the calibration frame.
constexpr int LarghezzaBoxGiri = 11400;
constexpr int AltezzaBoxGiri = 7850;
constexpr int TopBoxGiri = 800;
constexpr int MargineRiga = 150;
constexpr int LarghezzaTempo = 900;
constexpr int YTaratura = 3950;

bool BitGiri(double valore, int bit)
{
    return (std::int64_t(valore) >> bit & 1) != 0;
}

const diagnostics::CodiceDiagnosi &P1335()
{
    return diagnostics::stato().TabellaDiagnosi[CodiceP1335];
}

// The diagnosis is offered for a source that delivers pulses, an ECU software that runs the
// code and an ECU that reports diagnostics.
bool DiagnosiOfferta(int sorgente)
{
    return sorgente != 0 && diagnostics::CodiceSupportato(CodiceP1335)
           && kline::stato().IdentificazioneECU.FlagIdentita;
}

const QByteArray ChiaveGiri = kline::RichiestaScrittura(ecu::LidGiri);

// The RPM set as the ECU holds it: its fields and, after them, the P1335 diagnosis the working
// file keeps with the set, so that a set the ECU did not take goes back whole, its diagnosis
// as it was.
InsiemeScritto InsiemeGiri(std::function<void()> mostro)
{
    using Valori = std::vector<double>;
    const auto leggo = [] {
        Valori v;
        for (const auto &record : ecu::parametri().ParametriGiri)
            v.push_back(record.Valore);
        v.push_back(ecu::diagnosiImpianto().DiagnosiGiri);
        return v;
    };
    return Insieme<Valori>(
        ChiaveGiri, kline::NomeInsieme(ChiaveGiri), leggo,
        [mostro = std::move(mostro)](const Valori &v) {
            auto &g = ecu::parametri().ParametriGiri;
            for (std::size_t i = 0; i < g.size() && i < v.size(); ++i)
                g[i].Valore = v[i];
            if (v.size() > g.size())
                ecu::diagnosiImpianto().DiagnosiGiri = int(v[g.size()]);
            mostro();
        },
        [leggo](const Valori &v) {
            const Valori ora = leggo();
            std::vector<int> diverse;
            for (std::size_t i = 0; i < ora.size() && i < v.size(); ++i)
                if (ora[i] != v[i])
                    diverse.push_back(int(i));
            return diverse;
        });
}

} // namespace

T_Giri *T_GiriAperto()
{
    return AperturaVideata<T_Giri>::Aperta();
}

T_Giri::T_Giri(QWidget *parent)
    : platform::Form(parent),
      scritture_(*this, CodiceT_Giri, {InsiemeGiri([this] {
                     SelezionoVociDaValori();
                     ImpostoDiagnosi();
                 })}),
      uscita_(*this, [this] {
          UscitaTaratura::Set set{QStringLiteral("T_Giri"), &ControlloCambiamentiGiri,
                                  [] { return SalvoParametriGiri(FileParametriLavoro()); },
                                  [](int copia) { MandoParametriGiri(0, copia, ecu::CodiceUscitaGiri); }};
          set.scritture = &scritture_;
          set.Distruttivo = &SegnaleTolto;
          // A value outside its field goes on the screen's message line with a beep: the screen
          // stays. A working file not written is told by the main window, with the disk's
          // reason: the screen closes once the ECU has taken the set.
          set.Avviso = [this](AvvisoUscita avviso) {
              switch (avviso) {
              case AvvisoUscita::NonSalvato:
                  kline::AvvisoInterruzione(shell::ConMotivoFile(Testo("SEGNALAZIONE.2")));
                  return;
              case AvvisoUscita::FuoriCampo:
                  platform::beep();
                  riga_.Scrivo(Testo("SEGNALAZIONE.3"), Messaggio::FuoriCampo);
                  return;
              }
          };
          return set;
      }())
{
    setObjectName(QStringLiteral("T_Giri"));
    CreoControlli();
    CreoPannelli();
    ImpostoGestori();
    ImpostoGestoriTaratura();
    Resize = [this] { Disposizione(); };
    Unload = [](bool &) { catalog::ChiudoDBSensori(); };
    // A choice the ECU did not take is said on the message line.
    scritture_.Aggiorno = [this] { SegnoSuRiga(scritture_, riga_.Parte(Messaggio::NonPresi)); };
    Apertura();
}

T_Giri::~T_Giri()
{
    if (ecu::stato().StatoTaratura == ecu::Taratura::Giri)
        ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;
}

void T_Giri::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    BoxGiri.setParent(this);
    BoxGiri.setWidth(LarghezzaBoxGiri);
    BoxGiri.setHeight(AltezzaBoxGiri);

    // The live row: the engine speed, then the injection time of each injector.
    LabTarGiri.Load(0, &BoxGiri).Move(300, 360, 2600, 300);
    DuePunti.Load(4, &BoxGiri).Move(2900, 360, 150, 300);
    Label &giri = DatiTarGiri.Load(0, &BoxGiri);
    QFont grande = giri.font();
    grande.setBold(true);
    grande.setPointSize(grande.pointSize() + 6);
    giri.setFont(grande);
    giri.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    giri.Move(3050, 280, 1500, 440);
    for (int k = 1; k <= ecu::NumeroIniettoriGiri; ++k) {
        LabTarGiri.Load(k, &BoxGiri).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label &tempo = DatiTarGiri.Load(k + 1, &BoxGiri);
        tempo.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tempo.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    LabTarGiri.Load(9, &BoxGiri);
    DuePunti.Load(6, &BoxGiri).setCaption(QStringLiteral(": "));

    // Source and injection options.
    BoxAbil.setParent(&BoxGiri);
    // The injection box is the wider: its options' captions are the longer.
    BoxAbil.Move(300, 1700, 4500, 1650);
    for (int k = 0; k < 3; ++k)
        AbilSensGiri.Load(k, &BoxAbil).Move(200, 300 + k * 320, 4100, 300);
    AbilDiagnosi.setParent(&BoxAbil);
    AbilDiagnosi.Move(200, 1280, 4100, 300);
    BoxIniezione.setParent(&BoxGiri);
    BoxIniezione.Move(5000, 1700, 6100, 1650);
    LTarGiri.Load(0, &BoxIniezione).Move(200, 300, 5700, 300);
    for (int k = 0; k < 2; ++k)
        VarodexSemi.Load(k, &BoxIniezione).Move(200, 680 + k * 360, 5700, 300);
    Avanzate.setParent(&BoxGiri);
    Avanzate.Move(9100, 3420, 2000, 420);

    Segnalazione.setParent(this);
    Segnalazione.setWordWrap(true);
    Segnalazione.setAlignment(Qt::AlignCenter);
    Segnalazione.setForeColor(platform::colour::Red);
    for (auto *b : {&Esci, &EsciTar, &AvantiTar, &IndietroTar})
        b->setParent(this);
    AvantiTar.setToolTip(QStringLiteral("PgUp"));
    IndietroTar.setToolTip(QStringLiteral("PgDn"));
    EsciTar.setToolTip(QStringLiteral("ESC"));

    AttesaCalGiri.setParent(this);
    AttesaCalGiri.setInterval(AttesaMotoreMs);
    AttesaCalGiri.setEnabled(false);

    guidati_ = std::make_unique<shell::PulsantiGuidati>(*this, AvantiTar, IndietroTar, EsciTar, &Esci);
    // Next and Back over a count panel go on once the ECU's old set is back.
    guidati_->Uscita = [this] {
        if (!ConteggioAperto())
            return Uscita();
        return EscoDalConteggio([this] {
            if (!Uscita())
                shell::stato().PassoGuidato = guidati_->PassoVideata();
        });
    };
    // Quitting the guided installation over a count panel: the screen goes once the old set is
    // back (it stays when nothing could be sent).
    guidati_->PrimaDellAbbandono = [this] {
        if (!ConteggioAperto())
            return false;
        EscoDalConteggio([this] { guidati_->Abbandono(); });
        return true;
    };
}

void T_Giri::ImpostoGestori()
{
    AbilSensGiri.connect(&OptionButton::Click, [this](int i) { SceltaSorgente(i); });
    VarodexSemi.connect(&OptionButton::Click, [this](int i) { SceltaIniezione(i); });
    AbilDiagnosi.Click = [this] { RegolaDiagnosi(); };
    AbilDiagnosi.KeyPress = [](int &tasto) {
        if (tasto == 13)
            tasto = 9;
    };
    Avanzate.Click = [this] {
        if (OpzioneSorgenteScelta())
            VisualizzoSegnaleGiri(1);
    };
    Esci.Click = [this] {
        if (ConteggioAperto())
            EscoDalConteggio([this] { Uscita(); });
        else
            Uscita();
    };
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        // Esc on a panel of the calibration frame, which holds the leave buttons, is that
        // panel's Cancel while it can be pressed.
        if (tasto == platform::key::Escape && maiuscole == 0)
            for (int k : BoxTGiri.indexes())
                if (BoxTGiri(k).Visible()) {
                    tasto = 0;
                    if (TastoEsciGiri(k).Enabled() && TastoEsciGiri(k).Visible())
                        PremoDaTastiera(TastoEsciGiri(k));
                    return;
                }
        GestiscoTastiUscita(tasto, maiuscole, Esci, EsciTar, AvantiTar, IndietroTar);
    };
}

void T_Giri::ImpostoTesti()
{
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    setCaption(guidata ? shell::SostituiscoPasso(Testo("CAPTION.1")) : Testo("CAPTION.0"));
    AbilDiagnosi.setCaption(Testo("ABILDIAGNOSI.CAPTION"));
    BoxGiri.setCaption(Testo("BOXGIRI.CAPTION"));
    for (int i : Indicazioni.indexes())
        Indicazioni(i).setCaption(shell::LeggoTesto(QStringLiteral("INDICAZIONI"),
                                                    QStringLiteral("INDICAZIONI.") + QString::number(i)));
    auto serie = [](auto &controlli, const char *chiave, auto imposto) {
        for (int k : controlli.indexes())
            imposto(controlli(k), Testo(chiave, k));
    };
    auto didascalia = [](auto &c, const QString &t) { c.setCaption(t); };
    serie(LTarGiri, "LTARGIRI.", didascalia);
    serie(LabTarGiri, "LABTARGIRI.", didascalia);
    serie(LParGiri, "LPARGIRI.", didascalia);
    serie(AbilSensGiri, "ABILSENSGIRI.", didascalia);
    serie(VarodexSemi, "VARODEXSEMI.", didascalia);
    serie(TastoTarGiri, "TASTOTARGIRI.", didascalia);
    serie(TastoEsciGiri, "TASTOESCIGIRI.", didascalia);
    serie(LabTGiri, "LABTGIRI.", didascalia);
    BoxTaratura.setCaption(Testo("BOXTARATURA"));
    Esci.setCaption(TestoTasto("ESCI"));
    TastoOKGiri(0).setCaption(TestoTasto("OK"));
    TastoOKGiri(2).setCaption(TestoTasto("OK"));
    TastoOKGiri(1).setCaption(TestoTasto("CONFERMA"));
    TastoManualeGiri.setCaption(TestoTasto("AVANZATE"));
    Avanzate.setCaption(TestoTasto("AVANZATE"));
    shell::VisualizzoIndicazioneMotore(1, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(0, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(0, StatiMacchina(3));
}

void T_Giri::Apertura()
{
    auto &sh = shell::stato();
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    for (QWidget *w : std::initializer_list<QWidget *>{this, &BoxGiri, &BoxAbil, &BoxIniezione, &BoxTaratura})
        ColoroSfondo(*w, sfondo);
    for (int i : BoxTGiri.indexes())
        ColoroSfondo(BoxTGiri(i), sfondo);
    sh.VideataAttiva = CodiceT_Giri;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();
    ecu::stato().DatiTempoReale[0].Stato[0] = 0;   // no engine state of an earlier screen
    ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;

    auto &s = kline::stato();
    s.PosCiclico = 0;
    s.MessaggiCiclici.fill({});
    s.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(ecu::LidDatiGiri));
    s.MessaggiCiclici[1] = kline::CreoTrama(kline::RichiestaLettura(ecu::LidStatoCentralina));
    s.IntervalloCiclico = IntervalloCiclico;
    s.TimeOutCiclico = TimeOutLettura;
    codaMessaggi().Fermo();
    PreparoLetturaCoda(ecu::LidGiri, ecu::CodiceLetturaGiri, s.SequenzaMessaggi);

    // The diagnosis option follows the table built at link-up.
    avvisoDatabase_.Segnalo();
    // The working file's set at once; the ECU's replaces it when its read comes.
    rifiuto_.Prendo(PrendoDatiFileGiri(FileParametriLavoro()));
    RiempioSegnali();
    SelezionoVociDaValori();
    AbilitoControlliGiri();
    BoxTaratura.setVisible(false);
    BoxTaratura.setEnabled(false);
    AbilitoTastiUscita(Esci, EsciTar, IndietroTar, AvantiTar);
    Disposizione();
    AvvioCoda(s.SequenzaMessaggi);
    rifiuto_.Dico();
}

void T_Giri::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    DisponoTastiUscita(Esci, EsciTar, IndietroTar, AvantiTar, w, h);
    BoxGiri.Move(std::max(0, (w - LarghezzaBoxGiri) / 2), TopBoxGiri);
    BoxTaratura.Move((LarghezzaBoxGiri - BoxTaratura.Width()) / 2, YTaratura);

    // The injection times: the caption at the left edge, the last time at the right edge,
    // the injectors between them in equal steps, each caption over its time.
    const int yLab = 900, yTempi = 1200;
    LabTarGiri(9).Move(MargineRiga, yTempi, 2400, 300);
    DuePunti(6).Move(MargineRiga + 2400, yTempi, 150, 300);
    const int primo = MargineRiga + 2550;
    const int ultimo = LarghezzaBoxGiri - MargineRiga - LarghezzaTempo;
    const int passo = (ultimo - primo) / 7;
    for (int k = 1; k <= ecu::NumeroIniettoriGiri; ++k) {
        const int x = k == ecu::NumeroIniettoriGiri ? ultimo : primo + (k - 1) * passo;
        LabTarGiri(k).Move(x, yLab, LarghezzaTempo, 300);
        DatiTarGiri(k + 1).Move(x, yTempi, LarghezzaTempo, 300);
    }
    const int altezzaSegnalazione = 500;
    Segnalazione.Move(int(0.05 * w), Esci.Top() - int(1.2 * altezzaSegnalazione), int(0.9 * w), altezzaSegnalazione);
}

// ---- options ----------------------------------------------------------------------------

bool T_Giri::OpzioneSorgenteScelta() const
{
    for (int i : AbilSensGiri.indexes())
        if (AbilSensGiri(i).Value())
            return true;
    return false;
}

void T_Giri::SelezionoSorgente(int sorgente, bool abilitate)
{
    if (sorgente < 0 || sorgente > 2) {
        PulisoSorgenti();   // no option stands for it
        return;
    }
    ImpostoQuieto(AbilSensGiri(sorgente), [&](OptionButton &o) { o.setValue(true); }, abilitate);
}

void T_Giri::PulisoSorgenti()
{
    for (int i : AbilSensGiri.indexes())
        ImpostoQuieto(AbilSensGiri(i), [](OptionButton &o) { PulisoOpzione(o); }, true);
}

void T_Giri::SelezionoIniezione(int bit, bool abilitate)
{
    ImpostoQuieto(VarodexSemi(bit != 0 ? 1 : 0), [](OptionButton &o) { o.setValue(true); }, abilitate);
}

void T_Giri::ImpostoDiagnosi()
{
    const int sorgente = Sorgente();
    const bool previsto = P1335().Previsto;
    const bool offerta = DiagnosiOfferta(sorgente);
    AbilDiagnosi.setValue(ecu::diagnosiImpianto().DiagnosiGiri != 0 ? 1 : 0);
    AbilDiagnosi.setEnabled(previsto && shell::edizione().EdizioneKPW && offerta);
    AbilDiagnosi.setVisible(previsto && offerta);
}

void T_Giri::RegolaDiagnosi()
{
    if (!AbilDiagnosi.Enabled())
        return;
    const auto &codice = P1335();
    if (AbilDiagnosi.Value() == 0 && !codice.Modificabile) {
        // A code the installer may not switch off goes back to its default at once.
        AbilDiagnosi.setEnabled(false);
        AbilDiagnosi.setValue(codice.AbilitatoDefault ? 1 : 0);
        AbilDiagnosi.setEnabled(shell::edizione().EdizioneKPW);
        AbilDiagnosi.setFocus();
    }
    ecu::diagnosiImpianto().DiagnosiGiri = AbilDiagnosi.Value() == 1 ? 1 : 0;
}

void T_Giri::SceltaSorgente(int i)
{
    if (!AbilSensGiri(i).Enabled() || !AbilSensGiri(i).Value())
        return;
    auto &g = ecu::parametri().ParametriGiri;
    if (i == 0 && !BitGiri(g[C::ConfigSensori].Valore, 1)) {
        // Without the MAP sensor the ECU needs an engine-speed signal.
        shell::VisualizzoMessaggio(Testo("SEGNALAZIONE.1"), shell::Tasti::OK, TestoSegnalazioni("TITOLO_1"), 0);
        SelezionoSorgente(Sorgente(), true);
        return;
    }
    riga_.Pulisco();
    g[C::SegnaleGiri].Valore = i;
    auto &d = ecu::diagnosiImpianto();
    d.DiagnosiGiri = i != int(g[C::SegnaleGiri].ValoreSalvato) ? 0 : d.DiagnosiGiriSalvata;
    ImpostoDiagnosi();
    if (!PrendoParametriGiri(g[C::TipoImpianto].Valore, i))
        return;
    if (i == 0) {
        if (Scrivo(0, ecu::CodiceScritturaGiri))
            Avanzate.setEnabled(true);
    } else {
        Scrivo(0, ecu::CodiceAvvioTaraturaGiri);
    }
}

void T_Giri::SceltaIniezione(int i)
{
    if (!VarodexSemi(i).Enabled() || !VarodexSemi(i).Value())
        return;
    auto &tipo = ecu::parametri().ParametriGiri[C::TipoImpianto];
    tipo.Valore = double((std::int64_t(tipo.Valore) & ~std::int64_t(8)) | (i != 0 ? 8 : 0));
    if (!PrendoParametriGiri(tipo.Valore, Sorgente()))
        return;
    if (sceltaRichiesta_)
        riga_.Scrivo(TestoSceltaMancante(), Messaggio::SceltaMancante);
    const int sorgente = Sorgente();
    Scrivo(0, sorgente == 1 || sorgente == 2 ? ecu::CodiceAvvioTaraturaGiri : ecu::CodiceScritturaGiri);
}

bool T_Giri::PrendoParametriGiri(double tipoImpianto, double sorgente)
{
    bool disponibile = false;
    {
        catalog::CatalogoAperto catalogo;
        disponibile = catalogo.aperto();
    }
    catalogo_.Segnalo();
    if (!disponibile)
        return false;
    try {
        if (sorgente == 0 || sorgente == 2) {
            const RigaGiriApplicata esito = PrendoRigaSorgente(tipoImpianto, int(sorgente));
            if (esito.applicata)
                SelezionoVociFisse(esito.voci);
        } else if (sorgente == 1) {
            RiempioSegnali();
        }
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

void T_Giri::RiempioSegnali()
{
    const SegnaliGiri segnali = screens::CaricoSegnaliGiri(ecu::parametri().ParametriGiri[C::TipoImpianto].Valore);
    auto riempio = [](platform::ComboBox &lista, const Elenco &elenco) {
        const bool abilitata = lista.Enabled();
        lista.setEnabled(false);
        lista.Clear();
        for (int i = 0; i < elenco.voci.size(); ++i) {
            lista.AddItem(elenco.voci[i]);
            lista.setItemData(i, i < elenco.dati.size() ? elenco.dati[i] : 0);
        }
        lista.setEnabled(abilitata);
    };
    riempio(TipoSegnaleGiri, segnali.nomi);
    riempio(MinImpulsi, segnali.minimi);
    riempio(MaxImpulsi, segnali.massimi);
    riempio(TipoSGiri, segnali.valori);
    catalogo_.Segnalo();
}

void T_Giri::SelezionoVociFisse(const ecu::VociGiri &voci)
{
    auto seleziono = [](platform::ComboBox &lista, int voce) {
        if (voce < 0 || voce >= lista.ListCount())
            return;
        const bool abilitata = lista.Enabled();
        lista.setEnabled(false);
        lista.setListIndex(voce);
        lista.setEnabled(abilitata);
    };
    seleziono(PercWinDP, voci.PercWinDP);
    seleziono(PercWinTON, voci.PercWinTON);
    seleziono(PercSafTON, voci.PercSafTON);
}

void T_Giri::SelezionoVociDaValori()
{
    const auto &g = ecu::parametri().ParametriGiri;
    ecu::VociGiri voci;
    voci.PercWinDP = ecu::VoceUguale(ecu::VociPercWinDP, g[C::PercWinDP].Valore);
    voci.PercWinTON = ecu::VoceUguale(ecu::VociPercWinTON, g[C::PercWinTON].Valore);
    voci.PercSafTON = ecu::VoceUguale(ecu::VociPercSafTON, g[C::PercSafetyTOn].Valore);
    SelezionoVociFisse(voci);
}

// ---- checks and leaving -----------------------------------------------------------------

std::optional<ecu::SceltaGiri> T_Giri::SceltaMancante() const
{
    bool iniezione = false;
    for (int i : VarodexSemi.indexes())
        iniezione = iniezione || VarodexSemi(i).Value();
    return ecu::SceltaMancanteGiri(OpzioneSorgenteScelta(), iniezione);
}

QString T_Giri::TestoSceltaMancante()
{
    if (!sceltaRichiesta_)
        return QString();
    const std::optional<ecu::SceltaGiri> mancante = SceltaMancante();
    if (!mancante) {
        sceltaRichiesta_ = false;
        return QString();
    }
    return Testo("SCELTAMANCANTE.", *mancante == ecu::SceltaGiri::Sorgente ? 0 : 1);
}

bool T_Giri::ControlloDati()
{
    const std::optional<ecu::SceltaGiri> mancante = SceltaMancante();
    if (!mancante) {
        sceltaRichiesta_ = false;
        return true;
    }
    // The step stays: it says which choice is missing, and points at it when it can be made.
    platform::beep();
    sceltaRichiesta_ = true;
    riga_.Scrivo(TestoSceltaMancante(), Messaggio::SceltaMancante);
    auto &opzioni = *mancante == ecu::SceltaGiri::Sorgente ? AbilSensGiri : VarodexSemi;
    for (int i : opzioni.indexes())
        if (opzioni(i).Enabled() && opzioni(i).isVisibleTo(this)) {
            opzioni(i).setFocus();
            break;
        }
    return false;
}

bool T_Giri::Uscita()
{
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
        if (sh.DirezioneAvanti)
            return false;   // the step stays
        shell::ChiudoVideata(*this, sh.ProceduraGuidataAttiva);
        return true;
    }
    // Yes writes the set (523) and saves what the ECU took; No writes the values read at this
    // opening back; either closes on the confirmation.
    return uscita_.Chiedo(guidati_->PassoVideata());
}

bool T_Giri::Scrivo(int copia, int codice)
{
    if (rifiuto_.Rifiutato())
        return false;
    try {
        MandoParametriGiri(0, copia, codice);
    } catch (const ecu::ErroreValore &) {
        // A write never wraps: a value outside its field is not sent at all.
        platform::beep();
        riga_.Scrivo(Testo("SEGNALAZIONE.3"), Messaggio::FuoriCampo);
        return false;
    }
    return true;
}

// ---- live and status answers ------------------------------------------------------------

void T_Giri::DatiGiri(const ecu::Risposta &risposta)
{
    auto &campione = ecu::stato().DatiTempoReale[0];
    const std::optional<int> iniettori = ecu::DecodificoDatiGiri(risposta, campione);
    DatiTarGiri(0).setCaption(campione.Dato[ecu::TestoGiri].trimmed());
    for (int k = 1; k <= ecu::NumeroIniettoriGiri; ++k) {
        const bool visibile = iniettori && k <= *iniettori;
        LabTarGiri(k).setVisible(visibile);
        DatiTarGiri(k + 1).setVisible(visibile);
        DatiTarGiri(k + 1).setCaption(campione.Dato[std::size_t(ecu::PrimoTestoTempi + k - 1)].trimmed());
    }
    if (ecu::stato().StatoTaratura == ecu::Taratura::Giri)
        Misuro();
}

void T_Giri::StatoCentralina(const std::array<std::int16_t, 11> &stato)
{
    const auto &p = ecu::parametri();
    ecu::CondizioniGiri c;
    c.guidata = shell::stato().ProceduraGuidataAttiva;
    c.kpw = shell::edizione().EdizioneKPW;
    c.sensoreGiriConfigurato = BitGiri(p.ConfigSensori.Valore, 1);
    c.segnaleGiri = p.SegnaleGiri.Valore != 0;
    c.sorgenteGiri = Sorgente();
    c.opzioneSceltaGiri = OpzioneSorgenteScelta();
    c.boxTaraturaAbilitato = PannelloVisibile();
    const ecu::EffettiGiri e = ecu::EffettiStatoGiri(stato, c);
    if (e.Avviso)
        riga_.Scrivo(*e.Avviso ? shell::LeggoTesto(QStringLiteral("SALVAORB"), QStringLiteral("SEGNALAZIONE1.2"))
                               : TestoSceltaMancante(),
                     *e.Avviso ? Messaggio::MotoreFermo : Messaggio::SceltaMancante);
    if (e.ControlliImpostazione) {
        // Enabling or disabling an option keeps its value and runs no click action.
        for (int i : AbilSensGiri.indexes())
            AbilSensGiri(i).setEnabled(*e.ControlliImpostazione);
        LTarGiri(0).setEnabled(*e.ControlliImpostazione);
        for (int i : VarodexSemi.indexes())
            VarodexSemi(i).setEnabled(*e.ControlliImpostazione);
    }
    if (e.AbilDiagnosi)
        AbilDiagnosi.setEnabled(*e.AbilDiagnosi);
    TastoTarGiri(0).setEnabled(e.TastoTarGiri);
    if (e.Avanzate)
        Avanzate.setEnabled(*e.Avanzate);
}

// ---- answer hooks -----------------------------------------------------------------------

void T_Giri::SelezionoVociGiri(const ecu::VociGiri &voci)
{
    // The set as the ECU holds it.
    scritture_.Letto();
    if (!valoriInstallatore_) {
        SelezionoVociFisse(voci);
        return;
    }
    // Values the installer changed before the link was lost win over the re-read, and keep
    // the copies they were changed from: a choice the ECU took meanwhile is still a change
    // of this opening (Exit asks about it, Cancel puts back what the working file holds).
    auto &g = ecu::parametri().ParametriGiri;
    for (std::size_t i = 0; i < g.size(); ++i) {
        const auto &prima = (*valoriInstallatore_)[i];
        if (prima.Valore == prima.ValoreSalvato)
            continue;
        g[i].Valore = prima.Valore;
        g[i].ValoreSalvato = prima.ValoreSalvato;
        g[i].ValoreFile = prima.ValoreFile;
    }
    valoriInstallatore_.reset();
    SelezionoVociDaValori();
}

void T_Giri::CaricoSegnaliGiri()
{
    RiempioSegnali();
}

void T_Giri::FineScrittura(int lid, int codice)
{
    if (lid != ecu::LidGiri)
        return;
    switch (codice) {
    case ecu::CodiceScritturaGiri:
        Avanzate.setEnabled(Sorgente() != 1);
        break;
    case ecu::CodiceAvvioTaraturaGiri:
        VisualizzoSegnaleGiri(0);
        break;
    case ecu::CodicePannelloAvanzatoGiri:
        VisualizzoSegnaleGiri(1);
        break;
    default:
        break;
    }
}

void T_Giri::Abilito()
{
    setEnabled(true);
    FuocoSullaScelta(*this, AbilSensGiri);
}

void T_Giri::Chiudo(bool guidata)
{
    uscita_.Chiusa();
    setEnabled(true);
    shell::ChiudoVideata(*this, guidata);
}

void T_Giri::TornoAlMenuPrincipale()
{
    shell::ChiudoVideata(*this, false);
}

// ---- link steps -------------------------------------------------------------------------

void T_Giri::TimeOutRichiesta(int codice)
{
    setEnabled(true);
    // A lost write is not taken as the old set back: the screen stays.
    dopoAnnullo_ = {};
    if (codice >= 520 && codice <= 559) {
        codaMessaggi().Fermo();
        (shell::stato().ProceduraGuidataAttiva ? EsciTar : Esci).setEnabled(true);
        for (int i : AbilSensGiri.indexes())
            AbilSensGiri(i).setEnabled(true);
    }
    if (!valoriInstallatore_ && ControlloCambiamentiGiri())
        valoriInstallatore_ = ecu::parametri().ParametriGiri;
}

void T_Giri::RipresaCollegamento()
{
    // The link sends a lost exit write again; the start read does not go, the screen closing
    // on its confirmation.
    if (!uscita_.DaRipetere())
        return;
    kline::stato().SequenzaMessaggi.Fermo();
    valoriInstallatore_.reset();
}

void T_Giri::RinunciaNegativa(int)
{
    // A refused write leaves the screen usable: the leaving's outcome says what follows.
    if (shell::stato().VideataAttiva != CodiceT_Giri)
        return;
    setEnabled(true);
    (shell::stato().ProceduraGuidataAttiva ? EsciTar : Esci).setEnabled(true);
    for (int i : AbilSensGiri.indexes())
        AbilSensGiri(i).setEnabled(true);
}

// ---- registration -----------------------------------------------------------------------

void RegistroT_Giri()
{
    RegistroVideataAperta<T_Giri>(QStringLiteral("T_Giri"), CodiceT_Giri, 520, 529);
    ecu::BracciDatiTempoReale().Registro(ecu::LidDatiGiri, {CodiceT_Giri}, [](const ecu::Risposta &r) {
        if (T_Giri *t = T_GiriAperto())
            t->DatiGiri(r);
    });
}

} // namespace screens
