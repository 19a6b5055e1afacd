#include "screens/UscitaTaratura.h"

#include "ecu/ErroreValore.h"
#include "kline/ListeSeguite.h"
#include "kline/StatoLink.h"
#include "screens/CodaScritture.h"
#include "screens/Disposizione.h"
#include "screens/ScrittureVideata.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

namespace screens {

namespace {

QString TestoSegnalazioni(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

// The save with the answer time-out held off, the last file error forgotten first so that a
// failure names its own reason.
bool SalvoSenzaTimeOut(const std::function<bool()> &salvo)
{
    ServiziCoda &s = serviziCoda();
    const bool attivo = s.TimeOutAttivo();
    s.AbilitoTimeOut(false);
    shell::AzzeroErroreFile();
    const bool salvato = salvo();
    s.AbilitoTimeOut(attivo);
    return salvato;
}

} // namespace

void ConcludoUscita(ScrittureVideata &scritture, const ScrittureVideata::EsitoUscita &esito, const FineUscita &fine)
{
    auto &sh = shell::stato();
    const bool guidata = sh.ProceduraGuidataAttiva;
    // An exit write the ECU did not take ends the guided installation: to the menu.
    const bool guidataFinita = esito.inviato && guidata;
    ElencoPerMotivo nonPresi = scritture.NonPresiConMotivo();
    // Refused while the ECU holds the values shown: the set is named all the same. In the
    // guided installation the message of its end names what was not confirmed.
    const bool nonConfermata = esito.inviato && !esito.tuttoPreso && !guidataFinita;
    if (nonPresi.vuoto() && nonConfermata)
        nonPresi = scritture.InsiemiNonPresi();
    // Given up without an answer and found in the ECU by the read-back: told as not confirmed.
    const ElencoPerMotivo nonConfermati = nonPresi.vuoto() && nonConfermata ? scritture.NonConfermatiUscita() : ElencoPerMotivo{};
    scritture.RimettoDiversi();
    const bool salvato = SalvoSenzaTimeOut(fine.Salvo);
    scritture.FileSalvati(salvato);
    if (!salvato && scritture.CambiatiInEcu() && !sh.ModoOffline && !guidata)
        sh.ParametriModificati = true;
    // The confirmation of the last exit write closes the screen.
    if (esito.inviato && esito.tuttoPreso) {
        if (!salvato)
            fine.AvvisoNonSalvato();
        return;
    }
    // A save that failed is told by the leaving's message, with the file and the reason, when
    // it has one; otherwise by the screen's notice.
    const bool daDire = UscitaNonPresaDaDire(scritture, nonPresi, guidataFinita);
    const std::optional<QString> nonSalvato = daDire ? MotivoNonSalvato(salvato, FileParametriLavoro()) : std::nullopt;
    if (!salvato && !daDire)
        fine.AvvisoNonSalvato();
    if (esito.inviato)
        sh.ProceduraGuidataAttiva = false;
    fine.Chiudo();
    DicoUscitaNonPresa(scritture, nonPresi, guidataFinita, nonSalvato);
    DicoUscitaNonConfermata(nonConfermati);
}

UscitaTaratura::UscitaTaratura(platform::Form &videata, Set set) : videata_(videata), set_(std::move(set)) {}

void UscitaTaratura::AvvisoFuoriCampo() const
{
    if (set_.Avviso) {
        set_.Avviso(AvvisoUscita::FuoriCampo);
        return;
    }
    shell::VisualizzoMessaggio(shell::LeggoTesto(set_.sezione, set_.chiaveFuoriCampo), shell::Tasti::OK,
                               TestoSegnalazioni("TITOLO_1"), 0);
}

void UscitaTaratura::AvvisoNonSalvato() const
{
    if (set_.Avviso) {
        set_.Avviso(AvvisoUscita::NonSalvato);
        return;
    }
    // With the file and the reason the save recorded.
    shell::VisualizzoMessaggio(shell::ConMotivoFile(shell::LeggoTesto(set_.sezione, set_.chiaveNonSalvato)),
                               shell::Tasti::OK, TestoSegnalazioni("TITOLO_1"), 0);
}

bool UscitaTaratura::Chiedo(int passoVideata)
{
    auto &sh = shell::stato();
    ScrittureVideata *scritture = set_.scritture;
    const bool inVolo = scritture ? scritture->InVolo() : nonConfermata_;
    if (!set_.Cambiato() && !inVolo) {
        shell::ChiudoVideata(videata_, sh.ProceduraGuidataAttiva);
        return true;
    }
    // A write refused while the question waits is told by the answer's path: at once where
    // the screen stays, by the leaving's own message where it goes.
    DomandaUscita domanda(scritture);
    const int predefinito = set_.Distruttivo && set_.Distruttivo() ? 1 : 0;
    const int risposta = shell::VisualizzoMessaggio(TestoSegnalazioni("SEGNALAZIONE_55"), 35,
                                                    TestoSegnalazioni("TITOLO_2"), predefinito);
    if (risposta == shell::Risposta::Si) {
        if (set_.Controllo && !set_.Controllo())
            return false;
        if (sh.OpzioneScelta >= 0 && sh.OpzioneScelta < int(sh.VideataModificata.size()))
            sh.VideataModificata[std::size_t(sh.OpzioneScelta)] = true;
        if (scritture) {
            domanda.Consegno();
            Si();
            return true;
        }
        if (set_.siSalvaSoltanto)
            return SalvoEChiudo();
        SalvoEScrivo();
        return true;
    }
    if (risposta == shell::Risposta::No) {
        // Without a link nothing can be put back: a screen whose ECU took changes stays.
        if (!kline::stato().Collegato && scritture && scritture->CambiatiInEcu()) {
            domanda.Resto();
            kline::AvvisoInterruzione(kline::TestoInterruzione("SENZACOLLEGAMENTO"));
            return false;
        }
        if (!kline::stato().Collegato && set_.noRestaSenzaCollegamento)
            return false;
        domanda.Lascio();
        if (!kline::stato().Collegato)
            shell::ChiudoVideata(videata_, sh.ProceduraGuidataAttiva);
        else if (scritture)
            No();
        else
            Invio(1);   // the values last read or saved back to the ECU, the working file untouched
        return true;
    }
    sh.PassoGuidato = passoVideata;
    return false;
}

bool UscitaTaratura::SalvoFile()
{
    return SalvoSenzaTimeOut(set_.Salvo);
}

bool UscitaTaratura::Salvo()
{
    const bool salvato = SalvoFile();
    if (set_.scritture)
        set_.scritture->FileSalvati(salvato);
    if (!salvato)
        AvvisoNonSalvato();
    return salvato;
}

void UscitaTaratura::SalvoEScrivo()
{
    if (set_.scritture) {
        // Asked again while the leaving's writes wait: they are given up and the leaving ends.
        if (set_.scritture->InUscita())
            set_.scritture->AbbandonoUscita();
        else
            Si();
        return;
    }
    Salvo();
    Invio(0);
}

void UscitaTaratura::Si()
{
    ScrittureVideata &scritture = *set_.scritture;
    // Whatever is in flight ends first: its outcome decides what the exit sends and saves.
    scritture.Dopo([this, &scritture] {
        if (set_.siSalvaSoltanto && !scritture.DaInviare()) {
            const ElencoPerMotivo nonPresi = scritture.NonPresiConMotivo();
            const auto mieiValori = scritture.ConservoValori();
            scritture.RimettoDiversi();
            if (!SalvoEChiudo()) {
                // The screen stays with the installer's values, marked where the ECU did not
                // take them, as its notices say.
                mieiValori();
                scritture.Rilascio(true);
                return;
            }
            // What the ECU did not take; otherwise, where the screen tells it, an edit it never
            // confirmed, found in it by the read-back of a write given up without answer.
            const ElencoPerMotivo trovati =
                set_.diceTrovatiSenzaConferma ? scritture.TrovatiSenzaConferma() : ElencoPerMotivo{};
            if (!nonPresi.vuoto())
                DicoUscitaNonPresa(scritture, nonPresi, false);
            else
                DicoUscitaNonConfermata(trovati);
            return;
        }
        invioFallito_ = false;
        scritture.Uscita(true, [this] { return Invio0(0); }, [this, &scritture](ScrittureVideata::EsitoUscita e) {
            if (invioFallito_) {
                // Told: the screen stays with the value that does not fit.
                scritture.Rilascio(true);
                return;
            }
            Concludo(e);
        });
    }, true);
}

void UscitaTaratura::Concludo(const ScrittureVideata::EsitoUscita &esito)
{
    ConcludoUscita(*set_.scritture, esito,
                   {[this] { return set_.Salvo(); }, [this] { AvvisoNonSalvato(); }, [this] { Chiudo(); }});
}

void UscitaTaratura::No()
{
    ScrittureVideata &scritture = *set_.scritture;
    // An edit in flight that the ECU does not take is not told: its set goes back all the same.
    scritture.Dopo([this, &scritture] {
        invioFallito_ = false;
        scritture.Uscita(false, [this] { return Invio0(1); }, [this](ScrittureVideata::EsitoUscita e) {
            // Nothing could be restored without a link: the screen closes as the ECU left it,
            // as it does when the ECU refused a restore of the values it held already; a
            // restore not taken keeps the screen open, its message told.
            if ((!e.inviato && !invioFallito_) || (e.tuttoPreso && e.senzaConferma))
                Chiudo();
        });
    }, true);
}

bool UscitaTaratura::Invio0(int copia)
{
    const int prima = serviziCoda().Avviate();
    try {
        set_.Mando(copia);
    } catch (const ecu::ErroreValore &) {
        invioFallito_ = true;
        AvvisoFuoriCampo();
        return false;
    }
    return serviziCoda().Avviate() != prima;
}

void UscitaTaratura::Chiudo()
{
    Chiusa();
    shell::ChiudoVideata(videata_, shell::stato().ProceduraGuidataAttiva);
}

bool UscitaTaratura::SalvoEChiudo()
{
    if (!Salvo())
        return false;
    Chiusa();
    shell::ChiudoVideata(videata_, shell::stato().ProceduraGuidataAttiva);
    return true;
}

void UscitaTaratura::Invio(int copia)
{
    try {
        set_.Mando(copia);
    } catch (const ecu::ErroreValore &) {
        AvvisoFuoriCampo();
        return;
    }
    nonConfermata_ = true;
    daRipetere_ = false;
    copia_ = copia;
}

void UscitaTaratura::TimeOut()
{
    if (!set_.scritture)
        daRipetere_ = true;
}

bool UscitaTaratura::DaRipetere() const
{
    if (set_.scritture)
        return set_.scritture->InUscita() && kline::CodaDaRipetere();
    return daRipetere_;
}

void UscitaTaratura::Ripresa()
{
    // The working file already holds the values: the exit write goes again and its last
    // confirmation closes the screen, so the ECU ends equal to the file.
    if (daRipetere_)
        Invio(copia_);
}

void UscitaTaratura::Chiusa()
{
    nonConfermata_ = false;
    daRipetere_ = false;
}

} // namespace screens
