#include "screens/changeover/Commutazione.h"

#include "ecu/ErroreValore.h"
#include "ecu/Parametri.h"
#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "screens/CodaScritture.h"
#include "screens/Disposizione.h"
#include "screens/LettureVideata.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace screens {

namespace {

const QString SezioneCommutazione = QStringLiteral("Commutazione");
constexpr int TimeOutLettura = 2000;
constexpr int IntervalloLetture = 100;
constexpr int UltimoCodiceCommutazione = 409;
constexpr int LarghezzaEsci = 1650;
constexpr int AltezzaEsci = 420;

auto &Voci()
{
    return ecu::parametri().ParametriCommutazione;
}

const QByteArray ChiaveCommutazione = kline::RichiestaScrittura(0xC3);
using ValoriCommutazione = std::array<double, ecu::NumeroVociCommutazione>;

} // namespace

Commutazione *CommutazioneAperta()
{
    return AperturaVideata<Commutazione>::Aperta();
}

void MandoParametriCommutazione(int copia, int codice)
{
    if (!kline::stato().Collegato)
        return;
    const QByteArray payload =
        ecu::PayloadCommutazione(ecu::parametri(), ecu::commutazione(), copia, shell::edizione().modello93());
    ScrivoInsieme(payload, codice);
}

Commutazione::Commutazione(QWidget *parent)
    : platform::Form(parent), TelaioCommutazione(*this, SezioneCommutazione), Esci(this),
      scritture_(*this, CodiceCommutazione,
                 {Insieme<ValoriCommutazione>(
                     ChiaveCommutazione, kline::NomeInsieme(ChiaveCommutazione),
                     [] {
                         ValoriCommutazione v{};
                         for (std::size_t i = 0; i < v.size(); ++i)
                             v[i] = Voci()[i].Valore;
                         return v;
                     },
                     [this](const ValoriCommutazione &v) {
                         for (std::size_t i = 0; i < v.size(); ++i)
                             Voci()[i].Valore = v[i];
                         ecu::VisualizzoParametriCommutazione(*this);
                     },
                     [](const ValoriCommutazione &v) {
                         std::vector<int> diverse;
                         for (std::size_t i = 0; i < v.size(); ++i)
                             if (Voci()[i].Valore != v[i])
                                 diverse.push_back(int(i));
                         return diverse;
                     },
                     [this](int voce) { return NomeVoce(voce); })}),
      uscita_(*this, [this] {
          UscitaTaratura::Set set{SezioneCommutazione, &ecu::ControlloCambiamentiCommutazione,
                                  [] { return ecu::SalvoParametriCommutazione(FileParametriLavoro()); },
                                  [](int copia) { MandoParametriCommutazione(copia, ecu::CodiceUscitaCommutazione); }};
          set.siSalvaSoltanto = true;
          set.diceTrovatiSenzaConferma = true;
          set.noRestaSenzaCollegamento = true;
          set.scritture = &scritture_;
          set.Controllo = [this] {
              inUscita_ = false;
              return ControlloDatiCommutazione();
          };
          return set;
      }())
{
    setObjectName(SezioneCommutazione);
    CreoControlli();
    Resize = [this] { Disposizione(); };
    scritture_.Aggiorno = [this] { SegnoNonPresi(); };
    Apertura();
}

Commutazione::~Commutazione() = default;

void Commutazione::CreoControlli()
{
    for (int i = 0; i < 4; ++i) {
        Indicazioni.Load(i, this);
        DuePuntiStati.Load(i, this).setCaption(QStringLiteral(": "));
        StatiMacchina.Load(i, this);
    }
    Segnalazione.setParent(this);
    Segnalazione.setWordWrap(true);
    Segnalazione.setAlignment(Qt::AlignCenter);
    Esci.setWidth(LarghezzaEsci);
    Esci.setHeight(AltezzaEsci);
    addExitControls({&Esci});
    Esci.Click = [this] { EsciClick(); };
    // Esc without Shift, Ctrl or Alt presses Esci while it is enabled (not on the advanced
    // page), as a click does: the box being typed in is left first.
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (tasto != platform::key::Escape || maiuscole != 0)
            return;
        tasto = 0;
        if (Esci.Enabled()) {
            const QScopedValueRollback<bool> esci(versoEsci_, true);
            PremoDaTastiera(Esci);
        }
    };
}

void Commutazione::Apertura()
{
    auto &sh = shell::stato();
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    ColoroSfondo(*this, sfondo);
    ColoroTelaio(sfondo);
    sh.VideataAttiva = CodiceCommutazione;
    resize(1000, 700);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);

    setCaption(Testo(QStringLiteral("CAPTION.0")));
    for (int i : Indicazioni.indexes())
        Indicazioni(i).setCaption(
            shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QStringLiteral("INDICAZIONI.") + QString::number(i)));
    shell::VisualizzoIndicazioneMotore(99, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(99, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(99, StatiMacchina(3));
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
    ImpostoTestiTelaio();

    // The exchange: the set read once, then the keep-alive alone.
    codaMessaggi().Fermo();
    ImpostoLetture({{kline::RichiestaLettura(0xC3), ecu::CodiceLetturaCommutazione}}, TimeOutLettura);
    const auto &link = kline::stato().Parametri;
    ImpostoCiclici({kline::RichiestaMantenimento()}, link.Distanza_TP, link.Tempo_TP);

    // The working file's values until the ECU answers.
    rifiuto_.Prendo(ecu::LeggoParametriCommutazione(FileParametriLavoro()));
    ecu::VisualizzoParametriCommutazione(*this);
    inUscita_ = false;
    Disposizione();
    kline::ImpostoIntervalloInvio(IntervalloLetture);
    rifiuto_.Dico();
}

void Commutazione::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoIndicazioni(Indicazioni, DuePuntiStati, StatiMacchina, w);
    Esci.Move((w - Esci.Width()) / 2, h - Esci.Height() * 6 / 5);
    const int altezzaRiga = Esci.Height();
    Segnalazione.Move(int(0.05 * w), Esci.Top() - altezzaRiga * 11 / 10, int(0.9 * w), altezzaRiga);
    DispongoPagine(w, Indicazioni(2).Top() + int(1.1 * Indicazioni(2).Height()));
}

// ---- the boxes and the pages ---------------------------------------------------------------

void Commutazione::Lasciata(int voce)
{
    // The exit question, the screen's closing and the link's disabling take the focus: no edit.
    if (inUscita_ || chiusura_ || rifiuto_.Rifiutato() || shell::stato().VideataAttiva != CodiceCommutazione
        || !DatoComm(voce).isEnabled())
        return;
    const double prima = ecu::parametri().ParametriCommutazione.at(std::size_t(voce)).Valore;
    if (!FormattoVoce(voce))
        return;
    Memorizzata();
    // The focus given to Esci by Esc or by a click on it begins the leaving: the value typed is
    // kept for its question, and nothing is sent from the box (Tab onto Esci is no leaving).
    const bool versoEsci =
        versoEsci_ || (QApplication::focusWidget() == &Esci && (QGuiApplication::mouseButtons() & Qt::LeftButton));
    if (versoEsci)
        voceVersoEsci_ = voce;
    if (lasciando_ || versoEsci)
        return;
    const QScopedValueRollback<bool> inCorso(lasciando_, true);
    if (!ecu::ControlloCambiamentiCommutazione() && !scritture_.DaScrivere())
        return;
    const std::optional<ecu::VoceDaSegnare> fallita = ecu::ControlloDatiCommutazione(Testi());
    if (!fallita) {
        // A value typed that its word cannot hold as it stands is told with the value it
        // would hold, and nothing is sent.
        if (Voci()[std::size_t(voce)].Valore != prima
            && RifiutoRisoluzione(voce, prima, ecu::commutazione().CommutazioneEstesa)) {
            if (istantanea_)
                istantanea_ = Istantanea{Voci(), ecu::commutazione()};
            DatoComm(voce).setFocus(Qt::OtherFocusReason);
            return;
        }
        TolgoSegni();
        MandoModifica();
        return;
    }
    // A box left as it was sends nothing and marks nothing: the failure lies with the values
    // it was told for, and the installer may go and mend the other box of a pair.
    if (Voci()[std::size_t(voce)].Valore == prima)
        return;
    if (!RifiutoDellaVoce(*fallita, voce)) {
        Segno(*fallita);
        return;
    }
    // Refused for the box typed in: it shows the value it held again, selected under the
    // focus, so that the next value typed replaces it; nothing is sent.
    RifiutoVoce(*fallita, voce, prima);
    if (istantanea_)
        istantanea_ = Istantanea{Voci(), ecu::commutazione()};
    DatoComm(voce).setFocus(Qt::OtherFocusReason);
}

void Commutazione::Memorizzata()
{
    // A change made while the link is being rebuilt is kept through the read that follows.
    if (istantanea_ && (ecu::ControlloCambiamentiCommutazione() || scritture_.DaScrivere()))
        istantanea_ = Istantanea{Voci(), ecu::commutazione()};
}

void Commutazione::SegnoNonPresi()
{
    const std::vector<int> nonPrese = scritture_.VociNonPrese(ChiaveCommutazione);
    segnate_ = nonPrese;
    for (int i : DatoComm.indexes())
        SegnoNonPreso(DatoComm(i), std::find(nonPrese.begin(), nonPrese.end(), i) != nonPrese.end());
}

void Commutazione::MandoModifica()
{
    // The values the ECU refused go with the set again: named once it takes them.
    rifiutatePartite_ = segnate_;
    Segnalazione.setCaption(QString());
    try {
        MandoParametriCommutazione(0, ecu::CodiceScritturaCommutazione);
    } catch (const ecu::ErroreValore &) {
        shell::VisualizzoMessaggio(Testo(QStringLiteral("SEGNALAZIONE.1")), shell::Tasti::OK,
                                   shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 0);
        return;
    }
}

void Commutazione::AvanzataMostrata()
{
    Esci.setEnabled(false);
    valoriAvanzata_.clear();
    for (const auto &voce : Voci())
        valoriAvanzata_.push_back(voce.Valore);
}

void Commutazione::AvanzataAnnullata()
{
    // The values changed on the page and sent from their boxes (those the ECU did not take are
    // marked and told already).
    QStringList nomi;
    for (std::size_t i = 0; i < valoriAvanzata_.size() && i < Voci().size(); ++i)
        if (Voci()[i].Valore != valoriAvanzata_[i] && std::find(segnate_.begin(), segnate_.end(), int(i)) == segnate_.end())
            nomi << NomeVoce(int(i));
    valoriAvanzata_.clear();
    if (nomi.isEmpty())
        return;
    Segnalazione.setCaption(
        shell::CompongoTesto(SezioneCommutazione, QStringLiteral("ANNULLAAVANZATE"), {nomi.join(QStringLiteral(", "))}));
}

void Commutazione::PrincipaleMostrata()
{
    Esci.setEnabled(true);
    // The advanced page's OK stores its values without sending them.
    Memorizzata();
}

bool Commutazione::EsciClick()
{
    if (!Esci.Enabled())
        return false;
    if (rifiuto_.Rifiutato()) {
        // Nothing of the working file was read: nothing goes back, to it or to the ECU.
        RifiutoFileLavoro::FineGuidata();
        TornoAlMenuPrincipale();
        return true;
    }
    // The focus the question takes from a box is no edit.
    const std::optional<int> lasciata = std::exchange(voceVersoEsci_, std::nullopt);
    versoEsci_ = false;
    inUscita_ = true;
    const bool esito = uscita_.Chiedo(shell::stato().PassoGuidato);
    inUscita_ = false;
    // The screen stays (Cancel): the box Esc took the focus from is left now, as it would have
    // been without the question.
    if (!esito && lasciata && shell::stato().VideataAttiva == CodiceCommutazione)
        Lasciata(*lasciata);
    return esito;
}

// ---- link steps ------------------------------------------------------------------------------

void Commutazione::TimeOutRichiesta(int)
{
    Abilito();
    // The rebuilt link reads the set again: what the installer changed is kept through it. A
    // lost exit write goes again instead (the link sends it), its confirmation closing the screen.
    istantanea_ = Istantanea{Voci(), ecu::commutazione()};
}

void Commutazione::RipresaCollegamento()
{
    if (!uscita_.DaRipetere())
        return;
    // The exit write alone: the read would only refresh a screen about to close.
    kline::stato().SequenzaMessaggi.PosizioneLista = -1;
    istantanea_.reset();
}

void Commutazione::RinunciaNegativa(int)
{
    // A refused read or write leaves the screen open and usable, the edits in place.
    if (shell::stato().VideataAttiva == CodiceCommutazione)
        Abilito();
}

// ---- answer hooks ----------------------------------------------------------------------------

void Commutazione::SetLetto(int lid)
{
    if (lid != ecu::LidCommutazione)
        return;
    // The records hold the ECU's values as read: the copy of what the ECU holds, unless a
    // write of the set is still unconfirmed (repeated after the rebuild, or read back after it
    // was given up): its outcome decides, and what it was not taken for is named from it.
    if (!scritture_.InVolo())
        scritture_.Letto(ChiaveCommutazione);
    if (!istantanea_)
        return;
    // The ECU's values refresh every item but those the installer changed: these keep their
    // value, their saved copy and the word that copy was read from.
    const Istantanea prima = *std::exchange(istantanea_, std::nullopt);
    bool cambiate = false;
    for (std::size_t i = 0; i < prima.voci.size(); ++i) {
        const auto &r = prima.voci[i];
        if (r.Valore == r.ValoreSalvato)
            continue;
        Voci()[i].Valore = r.Valore;
        Voci()[i].ValoreSalvato = r.ValoreSalvato;
        ecu::commutazione().Letti[i] = prima.stato.Letti[i];
        cambiate = true;
    }
    daRimandare_ = cambiate;
}

void Commutazione::VisualizzoDati()
{
    ecu::VisualizzoParametriCommutazione(*this);
    SegnoNonPresi();
    if (!std::exchange(daRimandare_, false))
        return;
    // Only an edit that never went: one refused or given up was told and waits for the installer.
    if (scritture_.DaInviare() && ControlloDatiCommutazione())
        MandoModifica();
}

void Commutazione::FineScrittura(int lid, int codice)
{
    if (lid != ecu::LidCommutazione || codice != ecu::CodiceScritturaCommutazione)
        return;
    DicoPreseDopo();
    // An edit made while the write was in flight is still to go: the boxes keep it.
    if (scritture_.DaScrivere())
        return;
    // The boxes show what the ECU now holds: a value typed between two steps of its word
    // shows as the step the word stands for, which is also the ECU's copy of the set.
    const auto mosse = ecu::ValoriDelleParole(ecu::parametri(), ecu::commutazione(), shell::edizione().modello93(),
                                              ecu::commutazione().CommutazioneEstesa, false);
    for (int i = 0; i < ecu::NumeroVociCommutazione; ++i)
        if (mosse[std::size_t(i)])
            MostroVoce(i, ecu::TestoVoceCommutazione(i), ecu::SuggerimentoVoceCommutazione(i));
    scritture_.Letto(ChiaveCommutazione);
}

void Commutazione::DicoPreseDopo()
{
    const std::vector<int> prese = std::exchange(rifiutatePartite_, {});
    if (prese.empty())
        return;
    QStringList nomi;
    for (int voce : prese)
        nomi << NomeVoce(voce);
    Segnalazione.setCaption(
        shell::CompongoTesto(SezioneCommutazione, QStringLiteral("PRESADOPO"), {nomi.join(QStringLiteral(", "))}));
}

void Commutazione::Abilito()
{
    tastiera_.Abilito();
}

void Commutazione::Chiudo(bool guidata)
{
    chiusura_ = true;
    uscita_.Chiusa();
    setEnabled(true);
    shell::ChiudoVideata(*this, guidata);
}

void Commutazione::TornoAlMenuPrincipale()
{
    chiusura_ = true;
    uscita_.Chiusa();
    shell::ChiudoVideata(*this, false);
}

// ---- registration ----------------------------------------------------------------------------

void RegistroCommutazione()
{
    RegistroVideataAperta<Commutazione>(SezioneCommutazione, CodiceCommutazione, ecu::CodiceLetturaCommutazione,
                                        UltimoCodiceCommutazione);
}

} // namespace screens
