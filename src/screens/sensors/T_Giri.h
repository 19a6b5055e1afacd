#pragma once
// The online screen of the engine-speed signal (the RPM signal). At opening it shows the set
// of the working file, reads it from the ECU (0x21 0xC8, code 520) and then polls the live
// record 0xA4 (engine speed, pulse count, injection times) and the ECU status 0xA7 in turn.
// The installer chooses the signal source, the injection type and the P1335 diagnosis; each
// choice of source or injection type is written at once (522, or 524 when the source delivers
// pulses, which starts the automatic calibration). The calibration frame holds three panels:
// the prompt (engine running?), the result of the pulse count with the signal type it matches
// (confirmed with 525) and the advanced panel of the set's safety parameters (written with
// 522). Leaving saves the set into the working file and writes it with 523, whose confirmation
// closes the screen.
//
// Every control set from code is disabled while it is set, so its click action (a catalogue
// lookup, a write) never runs; only the diagnosis box's rule runs on a change from code while
// the box is enabled.
#include "diagnostics/AvvisoDatabase.h"
#include "ecu/Risposta.h"
#include "ecu/Videata.h"
#include "ecu/sensors/ParametriGiri.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Timer.h"
#include "screens/AperturaVideata.h"
#include "screens/AvvisoCatalogo.h"
#include "screens/RifiutoFileLavoro.h"
#include "screens/ScrittureVideata.h"
#include "screens/UscitaTaratura.h"
#include "shell/Stato.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace shell {
class PulsantiGuidati;
}

namespace screens {

class T_Giri : public platform::Form, public ecu::VideataParametri
{
public:
    explicit T_Giri(QWidget *parent = nullptr);
    ~T_Giri() override;

    // One of the three source options and one of the two injection options selected;
    // otherwise a beep and false.
    bool ControlloDati();
    // The four boxes of the advanced panel: not a number (each such box red, the last one
    // focused), then the ranges of boxes 0, 1, 4 and 5 in that order, the first one out of
    // its range red, focused and told with the range.
    bool ControlloDati_Giri();
    // The catalogue row of a source applied (0, 2), or the signal lists filled (1); false
    // when the catalogue cannot be opened.
    bool PrendoParametriGiri(double tipoImpianto, double sorgente);
    // The leaving sequence of Esci (also after AVANTI and INDIETRO); false when the screen
    // stays with nothing sent.
    bool Uscita();

    // The calibration frame.
    void VisualizzoTaraturaGiri();
    void ConcludoTaraturaGiri();

    // The live record 0x61 0xA4 on this screen.
    void DatiGiri(const ecu::Risposta &risposta);

    // Link steps: a late answer, the resumption after the link is up, a negative answer.
    void TimeOutRichiesta(int codice);
    void RipresaCollegamento();
    void RinunciaNegativa(int codice);

    // ecu::VideataParametri
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;
    void StatoCentralina(const std::array<std::int16_t, 11> &stato) override;
    void FineScrittura(int lid, int codice) override;
    void SelezionoVociGiri(const ecu::VociGiri &voci) override;
    void CaricoSegnaliGiri() override;
    void AbilitoControlliGiri() override;
    void VisualizzoSegnaleGiri(int stato) override;

    platform::Frame BoxGiri, BoxAbil, BoxIniezione, BoxTaratura;
    platform::ControlArray<platform::Frame> BoxTGiri{QStringLiteral("BoxTGiri")};
    platform::ControlArray<platform::OptionButton> AbilSensGiri{QStringLiteral("AbilSensGiri")};
    platform::ControlArray<platform::OptionButton> VarodexSemi{QStringLiteral("VarodexSemi")};
    platform::CheckBox AbilDiagnosi;
    platform::ControlArray<platform::Label> LTarGiri{QStringLiteral("LTarGiri")};
    platform::ControlArray<platform::Label> LabTarGiri{QStringLiteral("LabTarGiri")};
    platform::ControlArray<platform::Label> DatiTarGiri{QStringLiteral("DatiTarGiri")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::Label Segnalazione;
    platform::CommandButton Avanzate, Esci, EsciTar, AvantiTar, IndietroTar;
    platform::Timer AttesaCalGiri;

    // The calibration frame's panels: 0 prompt, 1 result, 2 advanced.
    platform::Label MsgGiri, GiriUC, TipoSRPM, Msg_Giri;
    platform::ControlArray<platform::Label> SegnalazioneGiri{QStringLiteral("SegnalazioneGiri")};
    platform::ControlArray<platform::Label> LabTGiri{QStringLiteral("LabTGiri")};
    platform::ControlArray<platform::Label> LParGiri{QStringLiteral("LParGiri")};
    platform::ControlArray<platform::Label> MisGiri{QStringLiteral("MisGiri")};
    platform::ControlArray<platform::CommandButton> TastoOKGiri{QStringLiteral("TastoOKGiri")};
    platform::ControlArray<platform::CommandButton> TastoEsciGiri{QStringLiteral("TastoEsciGiri")};
    platform::ControlArray<platform::CommandButton> TastoTarGiri{QStringLiteral("TastoTarGiri")};
    platform::CommandButton TastoManualeGiri;
    platform::ComboBox TipoSegnaleGiri, MinImpulsi, MaxImpulsi, TipoSGiri, PercSafTON, PercWinDP, PercWinTON;
    platform::ControlArray<platform::TextBox> DatiTarRPM{QStringLiteral("DatiTarRPM")};

private:
    void CreoControlli();
    void CreoPannelli();
    void ImpostoGestori();
    void ImpostoGestoriTaratura();
    void ImpostoTesti();
    void Apertura();
    void Disposizione();

    // Handlers.
    void SceltaSorgente(int i);
    void SceltaIniezione(int i);
    void RegolaDiagnosi();
    void AttesaMotore();
    // The prompt's Cancel and the screen's exit enabled; the reason OK waits shown while the
    // engine is off.
    void UscitePrompt(bool motore);
    void OKPrompt();
    void Misuro();
    // The result panel says whether the count is a signal: one that gives no pulses per
    // cycle the ECU can take is told as not recognised, with the wiring to check.
    void MostroRiconoscimento(bool riconosciuto, double conteggio);
    void Confermo();
    void OKAvanzate();
    // A panel's Cancel; true when the ECU's old set was sent back (the count's panels).
    bool Annullo(int pannello);
    // A panel of the pulse count shows: the ECU may hold a half-made set.
    bool ConteggioAperto() const;
    // Every way out of the screen while a count panel shows (Exit, the guided installation's
    // Exit, Next and Back): the ECU's old set goes back first, and poi runs once the ECU has
    // taken it; a put-back the ECU does not take ends the leaving with the working file saved
    // with what the ECU holds, the set named with why. False when nothing could be sent: the
    // screen stays with the value's warning.
    bool EscoDalConteggio(std::function<void()> poi);
    void SegnaleScelto();

    // The options set from code, their click actions held off.
    void SelezionoSorgente(int sorgente, bool abilitate);
    void PulisoSorgenti();
    void SelezionoIniezione(int bit, bool abilitate);
    void SelezionoVociFisse(const ecu::VociGiri &voci);
    void SelezionoVociDaValori();
    void RiempioSegnali();
    void ImpostoDiagnosi();
    bool OpzioneSorgenteScelta() const;
    std::optional<ecu::SceltaGiri> SceltaMancante() const;
    // The missing choice's text once a step forward was refused for it; empty when there is
    // none, or it has been made since.
    QString TestoSceltaMancante();
    bool PannelloVisibile() const;
    void MostroPannello(int pannello);
    void BloccoTastiUscita();

    // The write with its code; false, with nothing sent and the warning shown, when a value
    // does not fit its field.
    bool Scrivo(int copia, int codice);

    std::unique_ptr<shell::PulsantiGuidati> guidati_;
    // The outcome of the set's writes, and the leaving that follows it.
    ScrittureVideata scritture_;
    // What the message line shows: the screen's own messages, and the line of the settings
    // not taken that SegnoSuRiga writes through its share.
    enum class Messaggio { FuoriCampo, SceltaMancante, MotoreFermo, NonPresi };
    shell::RigaMessaggio<Messaggio> riga_{Segnalazione};
    UscitaTaratura uscita_;
    // The way out taken over the pulse count's panels: it goes on once the old set is back.
    std::function<void()> dopoAnnullo_;
    // The result panel tells a count that is no signal.
    bool segnaleNonRiconosciuto_ = false;
    // The working file refused at the opening: nothing is written to the ECU and the leaving
    // saves nothing.
    RifiutoFileLavoro rifiuto_;
    // A step forward was refused for a missing choice: the warning names it until it is made.
    bool sceltaRichiesta_ = false;
    // The installer's values at a time-out, put back over the re-read after the rebuild.
    std::optional<decltype(ecu::Parametri::ParametriGiri)> valoriInstallatore_;
    // A catalogue that does not open for the screen's lookups is told, once an opening.
    AvvisoCatalogo catalogo_{"CATALOGO_ILLEGGIBILE_GIRI"};
    // A diagnostics database that the table of this opening could not read, told once.
    diagnostics::AvvisoDatabase avvisoDatabase_;
    // Last: made once the members above are, gone before them.
    AperturaVideata<T_Giri> apertura_{*this};
};

constexpr int CodiceT_Giri = shell::CodiceVideata::T_Giri;

// The RPM-signal screen in front, or nullptr.
T_Giri *T_GiriAperto();

// Registers the screen under "T_Giri" (tuning option 2, guided step) with its link steps
// (time-out and resumption of screen 13, negative answers of codes 520..529) and its live arm
// (0xA4).
void RegistroT_Giri();

} // namespace screens
