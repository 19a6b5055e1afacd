// The calibration frame of the RPM-signal screen: the prompt of the automatic calibration,
// the result of the pulse count and the advanced panel, and the routines that show the set
// on the screen.
#include "screens/sensors/T_Giri.h"

#include "ecu/installation/SetImpianto.h"
#include "ecu/live/DatiGiri.h"
#include "screens/AvvisoLimiti.h"
#include "screens/Disposizione.h"
#include "screens/FiltroCaselle.h"
#include "screens/sensors/Giri.h"
#include "screens/sensors/RicercheGiri.h"
#include "screens/sensors/T_GiriComune.h"
#include "shell/Conversioni.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace screens {

using platform::ComboBox;
using platform::Label;
using platform::OptionButton;
using platform::TextBox;
using namespace giri;

namespace {

constexpr int LarghezzaTaratura = 10800;
constexpr int AltezzaTaratura = 3750;
constexpr int LarghezzaPannello = 10560;
constexpr int AltezzaPannelloGiri = 3400;
constexpr int SinistraPannello = 120;
constexpr int AltoPannello = 240;
constexpr int AltezzaRigaGiri = 360;
constexpr int XValore = 4300;
constexpr int NumeroImpulsi = 30;   // injections the ECU counts the pulses over

QString TestoLive(int testo)
{
    return ecu::stato().DatiTempoReale[0].Dato[std::size_t(testo)];
}

template <std::size_t N>
void RiempioFissa(ComboBox &lista, const std::array<ecu::VoceFissa, N> &voci)
{
    for (const ecu::VoceFissa &v : voci)
        lista.AddItem(QString::fromLatin1(v.testo));
}

// The value of a fixed list's selected item; the field's value when none is selected.
template <std::size_t N>
double ValoreFisso(const ComboBox &lista, const std::array<ecu::VoceFissa, N> &voci, double attuale)
{
    const int i = lista.ListIndex();
    return i >= 0 && i < int(N) ? voci[std::size_t(i)].valore : attuale;
}

QString Formattato(const ecu::ParametroEsteso &r, double v)
{
    return platform::formatNumber(v, r.Formato.isEmpty() ? QStringLiteral("#0") : r.Formato);
}

// The pulses per engine cycle of a count over 30 injections: doubled when each injection
// comes once a revolution (the 30 injections then span 15 cycles).
double ImpulsiPerCiclo(double conteggio)
{
    const auto &g = ecu::parametri().ParametriGiri;
    return conteggio / NumeroImpulsi * (1 + ecu::VarodexSemi(g[C::TipoImpianto].Valore));
}

// The pulses per cycle the ECU would be sent (whole, as the writer rounds them) lie within
// the field's limits: no engine gives fewer than one pulse a cycle.
bool ImpulsiAmmessi(double impulsi)
{
    const auto &r = ecu::parametri().ParametriGiri[C::ImpulsiRPM];
    const double inviato = shell::Arrotondo(impulsi, 0);
    return inviato >= r.Minimo && inviato <= r.Massimo;
}

// The pulses per engine cycle come from a pulse source (the RPM signal or the ignition coil):
// their box is on the advanced panel and held to its limits.
bool ImpulsiDaSorgente()
{
    return Sorgente() != 0;
}

// The box of an advanced field is on the panel: all but the pulses' without a pulse source.
// A box not on the panel can be neither typed nor mended: it is not checked, and its field
// goes as the set holds it.
bool SulPannello(int campo)
{
    return campo != C::ImpulsiRPM || ImpulsiDaSorgente();
}

} // namespace

void T_Giri::CreoPannelli()
{
    BoxTaratura.setParent(&BoxGiri);
    BoxTaratura.setWidth(LarghezzaTaratura);
    BoxTaratura.setHeight(AltezzaTaratura);
    for (int k = 0; k < 3; ++k) {
        // Hidden until the calibration shows one of them.
        BoxTGiri.Load(k, &BoxTaratura).Move(SinistraPannello, AltoPannello, LarghezzaPannello, AltezzaPannelloGiri);
        BoxTGiri(k).setVisible(false);
    }
    auto errore = [](Label &l) {
        l.setForeColor(platform::colour::Red);
        l.setWordWrap(true);
    };
    auto duePunti = [this](int i, QWidget *genitore, int x, int y) {
        DuePunti.Load(i, genitore).Move(x, y, 150, 300);
        DuePunti(i).setCaption(QStringLiteral(": "));
    };

    // Panel 0: the prompt.
    QWidget *p0 = &BoxTGiri(0);
    MsgGiri.setParent(p0);
    MsgGiri.setWordWrap(true);
    MsgGiri.Move(200, 200, LarghezzaPannello - 400, 900);
    errore(SegnalazioneGiri.Load(0, p0));
    SegnalazioneGiri(0).Move(200, 1200, LarghezzaPannello - 400, 600);
    TastoOKGiri.Load(0, p0).Move(3300, 2700, 1700, 420);
    TastoEsciGiri.Load(0, p0).Move(5500, 2700, 1700, 420);

    // Panel 1: the count and the signal type it matches.
    QWidget *p1 = &BoxTGiri(1);
    LabTGiri.Load(0, p1).Move(200, 260, 4400, 300);
    duePunti(100, p1, 4600, 260);
    GiriUC.setParent(p1);
    QFont grassetto = GiriUC.font();
    grassetto.setBold(true);
    GiriUC.setFont(grassetto);
    GiriUC.Move(XValore + 500, 230, 1500, 360);
    LabTGiri.Load(1, p1).Move(200, 760, LarghezzaPannello - 400, 300);
    LabTGiri(1).setFont(grassetto);
    LabTGiri.Load(2, p1).Move(200, 1160, 4400, 300);
    duePunti(101, p1, 4600, 1160);
    TipoSRPM.setParent(p1);
    TipoSRPM.setFont(grassetto);
    TipoSRPM.Move(XValore + 500, 1160, 5400, 300);
    Msg_Giri.setParent(p1);
    Msg_Giri.setWordWrap(true);
    Msg_Giri.Move(200, 1560, LarghezzaPannello - 400, 300);
    errore(SegnalazioneGiri.Load(1, p1));
    SegnalazioneGiri(1).Move(200, 1900, LarghezzaPannello - 400, 600);
    TastoOKGiri.Load(1, p1).Move(2300, 2700, 1800, 420);
    TastoEsciGiri.Load(1, p1).Move(4400, 2700, 1800, 420);
    // Its click does nothing: the button is kept, hidden, for its place in the panel. Hiding
    // it is deliberate: shown, it would offer the installer a press that never acts.
    TastoManualeGiri.setParent(p1);
    TastoManualeGiri.Move(6500, 2700, 1800, 420);
    TastoManualeGiri.setVisible(false);

    // Panel 2: the advanced parameters, one row each.
    QWidget *p2 = &BoxTGiri(2);
    auto riga = [](int k) { return 150 + k * AltezzaRigaGiri; };
    for (int k = 0; k < 8; ++k) {
        LParGiri.Load(k, p2).Move(200, riga(k), 3900, 300);
        duePunti(10 + k, p2, 4100, riga(k));
    }
    TipoSegnaleGiri.setParent(p2);
    TipoSegnaleGiri.Move(XValore, riga(0) - 30, 5000, 330);
    for (ComboBox *nascosta : {&MinImpulsi, &MaxImpulsi, &TipoSGiri}) {
        nascosta->setParent(p2);
        nascosta->setVisible(false);
    }
    for (auto [casella, campo] : CaselleGiri) {
        const int k = casella == 0 ? 1 : casella + 1;   // rows 1, 2, 5, 6
        TextBox &t = DatiTarRPM.Load(casella, p2);
        t.setMaxLength(8);
        t.setAlignment(Qt::AlignRight);
        t.setBackColor(platform::colour::White);
        t.Move(XValore, riga(k) - 30, 1300, 330);
    }
    const std::pair<ComboBox *, int> fisse[] = {{&PercSafTON, 3}, {&PercWinDP, 4}, {&PercWinTON, 7}};
    for (auto [lista, k] : fisse) {
        lista->setParent(p2);
        lista->Move(XValore, riga(k) - 30, 1300, 330);
    }
    RiempioFissa(PercSafTON, ecu::VociPercSafTON);
    RiempioFissa(PercWinDP, ecu::VociPercWinDP);
    RiempioFissa(PercWinTON, ecu::VociPercWinTON);
    const char *unita[] = {"ms", "%", "%", "ms", "rpm", "%"};
    for (int j = 0; j < 6; ++j) {
        MisGiri.Load(j, p2).Move(XValore + 1400, riga(j + 2), 700, 300);
        MisGiri(j).setCaption(QString::fromLatin1(unita[j]));
    }
    TastoTarGiri.Load(0, p2).Move(7700, riga(1) + 30, 2600, 420);   // clear of the signal list
    TastoOKGiri.Load(2, p2).Move(7700, 2850, 1200, 420);
    TastoEsciGiri.Load(2, p2).Move(9100, 2850, 1200, 420);
}

void T_Giri::ImpostoGestoriTaratura()
{
    TastoTarGiri.connect(&platform::CommandButton::Click, [this](int i) { VisualizzoSegnaleGiri(i); });
    TastoOKGiri.connect(&platform::CommandButton::Click, [this](int i) {
        if (i == 0)
            OKPrompt();
        else if (i == 1)
            Confermo();
        else
            OKAvanzate();
    });
    TastoEsciGiri.connect(&platform::CommandButton::Click, [this](int i) { Annullo(i); });
    TipoSegnaleGiri.Click = [this] { SegnaleScelto(); };
    AttesaCalGiri.Tick = [this] { AttesaMotore(); };
    for (auto [casella, campo] : CaselleGiri) {
        TextBox *t = &DatiTarRPM(casella);
        const int c = campo;
        t->GotFocus = [t] {
            if (!t->Locked())
                t->setText(t->Text().trimmed());
        };
        t->KeyPress = [t](int &tasto) { FiltroCasellaNumerica(*t, tasto, SegnoMeno::Mai, true); };
        t->LostFocus = [t, c] {
            if (t->Locked() || !TestoNumerico(t->Text()))
                return;
            const auto &r = ecu::parametri().ParametriGiri[std::size_t(c)];
            t->setBackColor(platform::colour::White);
            t->setText(AllineatoA(Formattato(r, shell::ConvertoTestoInNumero(t->Text())), 8));
        };
    }
}

// ---- the frame --------------------------------------------------------------------------

bool T_Giri::PannelloVisibile() const
{
    for (int i : BoxTGiri.indexes())
        if (BoxTGiri(i).Visible())
            return true;
    return false;
}

void T_Giri::MostroPannello(int pannello)
{
    BoxTaratura.setEnabled(true);
    BoxTaratura.setVisible(true);
    for (int i : BoxTGiri.indexes()) {
        BoxTGiri(i).Move(SinistraPannello, AltoPannello);
        BoxTGiri(i).setEnabled(i == pannello);
        BoxTGiri(i).setVisible(i == pannello);
    }
}

void T_Giri::BloccoTastiUscita()
{
    for (QWidget *w : std::initializer_list<QWidget *>{&Avanzate, &BoxAbil, &BoxIniezione, &Esci, &EsciTar,
                                                       &AvantiTar, &IndietroTar})
        w->setEnabled(false);
}

void T_Giri::VisualizzoSegnaleGiri(int stato)
{
    if (stato == 0) {
        MsgGiri.setCaption(Testo("MSGGIRI.0"));
        SegnalazioneGiri(0).setCaption(QString());
        MostroPannello(0);
        BloccoTastiUscita();
        // OK at the first look at the engine that finds it running; the ways out at once.
        TastoOKGiri(0).setEnabled(false);
        UscitePrompt(ecu::stato().DatiTempoReale[0].Stato[0] != 0);
        AttesaCalGiri.setEnabled(true);
        return;
    }
    if (stato != 1)
        return;
    MostroPannello(2);
    BloccoTastiUscita();
    VisualizzoTaraturaGiri();
    const int sorgente = Sorgente();
    DatiTarRPM(0).setLocked(false);
    if (sorgente != 1) {
        // One item: the source itself, which no count matches.
        TipoSegnaleGiri.setEnabled(false);
        TipoSegnaleGiri.Clear();
        TipoSegnaleGiri.AddItem(sorgente >= 0 && sorgente <= 2 ? AbilSensGiri(sorgente).Caption() : QString());
        MinImpulsi.Clear();
        MinImpulsi.AddItem(QStringLiteral("-1"));
        MaxImpulsi.Clear();
        MaxImpulsi.AddItem(QStringLiteral("-1"));
        TipoSGiri.Clear();
        TipoSGiri.AddItem(QString());
        TipoSGiri.setItemData(0, 2);
        TipoSegnaleGiri.setListIndex(0);
        return;
    }
    TipoSegnaleGiri.setEnabled(false);
    RiempioSegnali();
    if (TipoSegnaleGiri.ListCount() > 0)
        TipoSegnaleGiri.setListIndex(0);
    const double impulsi = ecu::parametri().ParametriGiri[C::ImpulsiRPM].Valore;
    for (int i = 1; i < TipoSegnaleGiri.ListCount(); ++i) {
        if (TipoSegnaleGiri.ItemData(i) == impulsi) {
            TipoSegnaleGiri.setListIndex(i);
            DatiTarRPM(0).setLocked(true);
            break;
        }
    }
    TipoSegnaleGiri.setEnabled(true);
}

void T_Giri::VisualizzoTaraturaGiri()
{
    const auto &g = ecu::parametri().ParametriGiri;
    const int sorgente = Sorgente();
    TastoTarGiri(0).setEnabled(sorgente != 0);
    TastoTarGiri(0).setVisible(sorgente != 0);
    for (auto [casella, campo] : CaselleGiri) {
        const auto &r = g[std::size_t(campo)];
        TextBox &t = DatiTarRPM(casella);
        t.setText(AllineatoA(Formattato(r, r.Valore), 8));
        t.setToolTip(Formattato(r, r.Minimo) + QStringLiteral("...") + Formattato(r, r.Massimo));
        t.setBackColor(platform::colour::White);
    }
    const bool impulsi = ImpulsiDaSorgente();
    DatiTarRPM(0).setEnabled(impulsi);
    for (QWidget *w : std::initializer_list<QWidget *>{&DatiTarRPM(0), &LParGiri(1), &DuePunti(11)})
        w->setVisible(impulsi);
    for (ComboBox *l : {&PercSafTON, &PercWinDP}) {
        l->setEnabled(true);
        l->setVisible(true);
    }
    const bool finestra = sorgente != 1;
    PercWinTON.setEnabled(finestra);
    for (QWidget *w : std::initializer_list<QWidget *>{&PercWinTON, &LParGiri(7), &DuePunti(17), &MisGiri(5)})
        w->setVisible(finestra);
}

void T_Giri::AbilitoControlliGiri()
{
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    const int sorgente = Sorgente();
    if (guidata)
        PulisoSorgenti();
    SelezionoSorgente(sorgente, true);
    Avanzate.setEnabled(!(guidata && sorgente == 1));
    ImpostoDiagnosi();
    SelezionoIniezione(ecu::VarodexSemi(ecu::parametri().ParametriGiri[C::TipoImpianto].Valore), true);
}

void T_Giri::ConcludoTaraturaGiri()
{
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    AttesaCalGiri.setEnabled(false);
    ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;
    BoxAbil.setEnabled(true);
    BoxIniezione.setEnabled(true);
    AbilitoTastiUscita(Esci, EsciTar, IndietroTar, AvantiTar);
    BoxTaratura.setEnabled(false);
    BoxTaratura.setVisible(false);
    for (int i : BoxTGiri.indexes())
        BoxTGiri(i).setVisible(false);
    if (!guidata) {
        for (int i : AbilSensGiri.indexes())
            AbilSensGiri(i).setEnabled(true);
        Esci.setFocus();
    }
}

// ---- the automatic calibration ----------------------------------------------------------

void T_Giri::AttesaMotore()
{
    AttesaCalGiri.setEnabled(false);
    const bool motore = ecu::stato().DatiTempoReale[0].Stato[0] != 0;
    UscitePrompt(motore);
    if (motore) {
        TastoOKGiri(0).setEnabled(true);
        return;
    }
    AttesaCalGiri.setEnabled(true);
}

void T_Giri::UscitePrompt(bool motore)
{
    // The ECU holds the half-made set: Cancel and Exit put its old set back whatever the
    // engine does; only the count (OK) waits for the engine, its reason shown meanwhile.
    TastoEsciGiri(0).setEnabled(true);
    if (shell::stato().ProceduraGuidataAttiva)
        EsciTar.setEnabled(true);
    else
        Esci.setEnabled(true);
    SegnalazioneGiri(0).setCaption(motore ? QString() : Testo("SEGNALAZIONEGIRI.2"));
}

void T_Giri::OKPrompt()
{
    const double conteggio = shell::ConvertoTestoInNumero(TestoLive(ecu::TestoImpulsi));
    if (conteggio < 0) {
        platform::beep();
        SegnalazioneGiri(0).setCaption(Testo("SEGNALAZIONEGIRI.0"));
        return;
    }
    SegnalazioneGiri(0).setCaption(QString());
    SegnalazioneGiri(1).setCaption(QString());
    LabTGiri(1).setCaption(Testo("LABTGIRI.1"));
    segnaleNonRiconosciuto_ = false;
    GiriUC.setCaption(QString());
    TipoSRPM.setCaption(QString());
    TastoOKGiri(1).setEnabled(false);
    MostroPannello(1);
    ecu::stato().StatoTaratura = ecu::Taratura::Giri;
}

void T_Giri::Misuro()
{
    const QString testo = TestoLive(ecu::TestoImpulsi);
    GiriUC.setCaption(testo.trimmed());
    TipoSRPM.setCaption(QString());
    if (!TestoNumerico(testo))
        return;
    Msg_Giri.setCaption(QString());
    ecu::StatoGiri &s = ecu::statoGiri();
    s.TipoSegnaleGiriMisurato = 0;
    const double c = shell::ConvertoTestoInNumero(testo);
    const int voci = std::min({TipoSegnaleGiri.ListCount(), MinImpulsi.ListCount(), MaxImpulsi.ListCount()});
    for (int i = 1; i < voci; ++i) {
        const double minimo = shell::ConvertoTestoInNumero(MinImpulsi.List(i));
        const double massimo = shell::ConvertoTestoInNumero(MaxImpulsi.List(i));
        if (minimo <= c && massimo >= c) {
            s.TipoSegnaleGiriMisurato = i;
            s.ImpulsiMinMisurati = minimo;
            s.ImpulsiMaxMisurati = massimo;
            break;
        }
    }
    const int tipo = int(s.TipoSegnaleGiriMisurato);
    TipoSRPM.setCaption(tipo < TipoSegnaleGiri.ListCount() ? TipoSegnaleGiri.List(tipo) : QString());
    // With no signal type matched the pulses come from the count itself: a count that makes
    // no whole number of pulses a cycle the ECU can take is no signal.
    const bool riconosciuto = c != 0 && (tipo != 0 || ImpulsiAmmessi(ImpulsiPerCiclo(c)));
    MostroRiconoscimento(riconosciuto, c);
    TastoOKGiri(1).setEnabled(riconosciuto);
}

void T_Giri::MostroRiconoscimento(bool riconosciuto, double conteggio)
{
    // On a guided step a refused count leaves more than Cancel: Back and Exit stay usable
    // while the refusal shows, as the frame keeps them shut otherwise.
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    if (riconosciuto) {
        // The notice goes with its cause.
        if (std::exchange(segnaleNonRiconosciuto_, false)) {
            LabTGiri(1).setCaption(Testo("LABTGIRI.1"));
            SegnalazioneGiri(1).setCaption(QString());
            if (guidata) {
                EsciTar.setEnabled(false);
                IndietroTar.setEnabled(false);
            }
        }
        return;
    }
    segnaleNonRiconosciuto_ = true;
    if (guidata) {
        EsciTar.setEnabled(true);
        IndietroTar.setEnabled(true);
    }
    const auto &r = ecu::parametri().ParametriGiri[C::ImpulsiRPM];
    LabTGiri(1).setCaption(Testo("NONRICONOSCIUTO"));
    TipoSRPM.setCaption(QString());
    SegnalazioneGiri(1).setCaption(
        Testo("CONTROLLOCABLAGGIO",
              {platform::formatNumber(conteggio, u"#0"), platform::formatNumber(ImpulsiPerCiclo(conteggio), u"#0.###"),
               Formattato(r, r.Minimo), Formattato(r, r.Massimo)}));
}

void T_Giri::Confermo()
{
    ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;   // the count no longer follows
    auto &g = ecu::parametri().ParametriGiri;
    const QString conteggio = TestoLive(ecu::TestoImpulsi);
    const bool contati = ecu::statoGiri().TipoSegnaleGiriMisurato == 0 && TestoNumerico(conteggio);
    const double c = shell::ConvertoTestoInNumero(conteggio);
    if (contati && (c == 0 || !ImpulsiAmmessi(ImpulsiPerCiclo(c)))) {
        // Nothing taken: the panel follows the count again.
        platform::beep();
        MostroRiconoscimento(false, c);
        TastoOKGiri(1).setEnabled(false);
        ecu::stato().StatoTaratura = ecu::Taratura::Giri;
        return;
    }
    const RigaGiriApplicata esito = CercoParametriGiri(g[C::TipoImpianto].Valore);
    catalogo_.Segnalo();
    if (!esito.applicata) {
        platform::beep();
        SegnalazioneGiri(1).setCaption(Testo("SEGNALAZIONEGIRI.1"));
        return;
    }
    SelezionoVociFisse(esito.voci);
    // No signal type matched: the pulses per engine cycle are the count's (the writer
    // rounds them).
    if (contati)
        g[C::ImpulsiRPM].Valore = ImpulsiPerCiclo(c);
    Scrivo(0, ecu::CodicePannelloAvanzatoGiri);
    ConcludoTaraturaGiri();
}

void T_Giri::SegnaleScelto()
{
    if (!TipoSegnaleGiri.Enabled())
        return;
    const int voce = TipoSegnaleGiri.ListIndex();
    if (voce < 0)
        return;
    DatiTarRPM(0).setLocked(voce != 0);
    const RigaGiriApplicata esito = PrendoRigaSegnale(ecu::parametri().ParametriGiri[C::TipoImpianto].Valore, voce,
                                                      TipoSegnaleGiri.ItemData(voce));
    catalogo_.Segnalo();
    if (esito.applicata)
        SelezionoVociFisse(esito.voci);
    // A row found with a parameter missing changes nothing, and the panel keeps what it shows
    // (numbers typed and not yet confirmed included); otherwise it shows the values.
    if (esito.applicata || !esito.trovata)
        VisualizzoTaraturaGiri();
}

bool T_Giri::ControlloDati_Giri()
{
    const auto &g = ecu::parametri().ParametriGiri;
    // A refused box is named by the label of its row and told with its field's limits.
    auto motivo = [&](int casella, int campo) {
        const auto &r = g[std::size_t(campo)];
        return TestoFuoriLimitiCampo(LParGiri(casella == 0 ? 1 : casella + 1).Caption(), DatiTarRPM(casella).Text(),
                                     Formattato(r, r.Minimo), Formattato(r, r.Massimo));
    };
    auto segno = [this](int casella) {
        platform::beep();
        DatiTarRPM(casella).setBackColor(platform::colour::Red);
        DatiTarRPM(casella).setFocus();
    };
    QStringList motivi;
    for (auto [casella, campo] : CaselleGiri) {
        if (SulPannello(campo) && !TestoNumerico(DatiTarRPM(casella).Text())) {
            segno(casella);
            motivi << motivo(casella, campo);
        }
    }
    if (motivi.isEmpty()) {
        for (auto [casella, campo] : CaselleGiri) {
            if (!SulPannello(campo))
                continue;
            const double v = shell::ConvertoTestoInNumero(DatiTarRPM(casella).Text());
            const auto &r = g[std::size_t(campo)];
            // The pulses go as a whole number: 0.4 would reach the ECU as 0.
            const double preso = campo == C::ImpulsiRPM ? shell::Arrotondo(v, 0) : v;
            if (preso < r.Minimo || preso > r.Massimo) {
                segno(casella);
                motivi << motivo(casella, campo);
                break;
            }
        }
    }
    if (motivi.isEmpty())
        return true;
    AvvisoRifiuto(motivi.join(u'\n'));
    return false;
}

void T_Giri::OKAvanzate()
{
    if (!ControlloDati_Giri())
        return;
    auto &g = ecu::parametri().ParametriGiri;
    const auto prima = g;
    for (auto [casella, campo] : CaselleGiri) {
        if (SulPannello(campo))
            g[std::size_t(campo)].Valore = shell::ConvertoTestoInNumero(DatiTarRPM(casella).Text());
    }
    g[C::PercSafetyTOn].Valore = ValoreFisso(PercSafTON, ecu::VociPercSafTON, g[C::PercSafetyTOn].Valore);
    g[C::PercWinDP].Valore = ValoreFisso(PercWinDP, ecu::VociPercWinDP, g[C::PercWinDP].Valore);
    g[C::PercWinTON].Valore = ValoreFisso(PercWinTON, ecu::VociPercWinTON, g[C::PercWinTON].Valore);
    if (!Scrivo(0, ecu::CodiceScritturaGiri)) {
        // A value that does not fit its field is not taken: the panel stays. The boxes with
        // limits passed them; the pulse count, checked only for being a number, is told with
        // the range its bytes hold. Its box is marked only when it is on the panel: without a
        // pulse source the count the set holds is told, its hidden box left alone.
        const auto &impulsi = g[C::ImpulsiRPM];
        const double massimo = std::ldexp(1.0, 8 * std::max<int>(impulsi.NumByte, 1)) - 1;
        const bool fuori = impulsi.Valore < 0 || impulsi.Valore > massimo;
        const bool sulPannello = SulPannello(C::ImpulsiRPM);
        const QString motivo =
            TestoFuoriLimitiCampo(LParGiri(1).Caption(), sulPannello ? DatiTarRPM(0).Text() : Formattato(impulsi, impulsi.Valore),
                                  QStringLiteral("0"), Formattato(impulsi, massimo));
        g = prima;
        if (fuori && sulPannello) {
            DatiTarRPM(0).setBackColor(platform::colour::Red);
            DatiTarRPM(0).setFocus();
        }
        if (fuori)
            AvvisoRifiuto(motivo);
        return;
    }
    if (!shell::stato().ProceduraGuidataAttiva) {
        ConcludoTaraturaGiri();
        return;
    }
    for (auto *b : {&EsciTar, &AvantiTar, &IndietroTar})
        b->setEnabled(true);
    AttesaCalGiri.setEnabled(false);
    ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;
    BoxTaratura.setEnabled(false);
    BoxTaratura.setVisible(false);
    for (int i : BoxTGiri.indexes())
        BoxTGiri(i).setVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{&Avanzate, &BoxAbil, &BoxIniezione})
        w->setEnabled(true);
    AvantiTar.setFocus();
}

bool T_Giri::Annullo(int pannello)
{
    ConcludoTaraturaGiri();
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    if (pannello == 2) {
        // The values a list choice took stay; the change test offers them on leaving.
        if (guidata) {
            PulisoSorgenti();
            Avanzate.setEnabled(false);
        }
        return false;
    }
    auto &g = ecu::parametri().ParametriGiri;
    for (int campo = C::TipoImpianto; campo <= C::PercSafetyTOn; ++campo)
        g[std::size_t(campo)].Valore = g[std::size_t(campo)].ValoreFile;
    SelezionoVociDaValori();
    if (guidata) {
        PulisoSorgenti();
        Avanzate.setEnabled(false);
        if (!shell::edizione().EdizioneKPW) {
            AbilSensGiri(0).setEnabled(false);
            AbilSensGiri(0).setVisible(false);
        }
    } else {
        SelezionoSorgente(Sorgente(), true);
        auto &d = ecu::diagnosiImpianto();
        d.DiagnosiGiri = Sorgente() != int(g[C::SegnaleGiri].ValoreSalvato) ? 0 : d.DiagnosiGiriSalvata;
        AbilDiagnosi.setValue(d.DiagnosiGiri != 0 ? 1 : 0);
    }
    SelezionoIniezione(ecu::VarodexSemi(g[C::TipoImpianto].Valore), true);
    return Scrivo(1, ecu::CodiceScritturaGiri);   // the saved values back to the ECU
}

bool T_Giri::ConteggioAperto() const
{
    return BoxTGiri(0).Visible() || BoxTGiri(1).Visible();
}

bool T_Giri::EscoDalConteggio(std::function<void()> poi)
{
    dopoAnnullo_ = std::move(poi);
    if (!Annullo(BoxTGiri(0).Visible() ? 0 : 1)) {
        dopoAnnullo_ = {};
        return false;
    }
    scritture_.Dopo([this] {
        auto poi = std::exchange(dopoAnnullo_, {});
        if (!poi)
            return;   // the link was lost meanwhile: the screen stays
        if (!scritture_.DaScrivere()) {
            poi();
            return;
        }
        // The ECU kept the half-made set: the working file follows it, and the leaving says
        // which set the ECU did not take and why.
        uscita_.Concludo({true, false, false});
    }, true);
    return true;
}

} // namespace screens
