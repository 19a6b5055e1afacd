#pragma once
// The online tank-level screen (screen 3, tuning option 1 online): the calibration of the
// tank-level sensor of the connected ECU on the tank frame (TelaioSerbatoio.h).
//
// At opening it shows the set of the working file "ORBMAPPA.TMP", reads it from the ECU
// (0x21 0xB6, code 310) and polls the live level 0x21 0x37 and the ECU status 0x21 0xA7 every
// 250 ms; on model 93 the status word 1 (bit 0) allows the two acquisition buttons, on the
// other models they are always allowed.
//
// Every accepted change is checked (ecu::ControlloLivelli) and written at once with code 311,
// the screen disabled until its confirmation: a level box whose number changed (or that held
// no number), the live level taken as the empty or full voltage when it differs, the
// predefined values, the sensor type clicked, the filling time. A check that fails writes
// nothing and is told. A value the check refuses for its own box (out of range, out of order
// with a neighbour) goes: the box shows what the ECU holds again, and when typed keeps the
// focus with that value offered; otherwise the first bad box is marked. A write the ECU refuses or does not answer is told and
// its boxes marked (ScrittureVideata.h).
//
// Esci (or Esc without Shift): the check first (a failure keeps the screen); nothing written
// closes; otherwise [SEGNALAZIONI] "SEGNALAZIONE_55": Yes writes the current values (312) and,
// once answered, saves the working file with what the ECU holds; No writes the values read at
// opening (312) or, unlinked, closes (stays when the ECU holds changes); the confirmation of
// 312 closes the screen, and a restore the ECU does not take keeps it open. An exit write
// without answer goes again once the link is up; a read after a link rebuild keeps a value
// the ECU did not confirm and writes it again when it never went.
#include "ecu/Videata.h"
#include "platform/forms/Forms.h"
#include "screens/AperturaVideata.h"
#include "screens/RifiutoFileLavoro.h"
#include "screens/ScrittureVideata.h"
#include "screens/TastieraVideata.h"
#include "screens/UscitaTaratura.h"
#include "screens/changeover/LivelliSerbatoio.h"
#include "screens/changeover/TelaioSerbatoio.h"

#include <optional>

namespace screens {

class Serbatoio : public platform::Form, public TelaioSerbatoio, public ecu::VideataParametri
{
public:
    explicit Serbatoio(QWidget *parent = nullptr);
    ~Serbatoio() override;

    // The Click of Esci: true when the screen closes or waits for its exit write.
    bool Uscita();
    // The write of the current (0) or saved (1) values with a request code, the current ones
    // only when the check passes; true when queued.
    bool MandoParametriSerbatoio(int copia, int codice);

    // Link steps: a late answer, the resumption after the link is up, a negative answer.
    void TimeOutRichiesta(int codice);
    void RipresaCollegamento();
    void RinunciaNegativa(int codice);

    // ecu::VideataParametri
    void VisualizzoDati() override;
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;
    void StatoCentralina(const std::array<std::int16_t, 11> &stato) override;
    void FineScrittura(int lid, int codice) override;
    void SetLetto(int lid) override;

    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::CommandButton Esci;

    // The text a level box had when it got the focus, or before an acquisition replaced it.
    QString TestoPrecedente;
    // PassoGuidato when the screen opened.
    int PassoIniziale = 0;

private:
    void CreoControlli();
    void ImpostoGestori();
    void Apertura();
    void Disposizione();
    // A point's box left (digitato) or acquired.
    void LivelloLostFocus(int i, bool digitato);
    void RinnovoTestoPrecedente();
    void Acquisisco(int i);
    // The acquisition buttons enabled or not (the reason shown when not), and the live
    // sensor voltage shown.
    void AbilitoAcquisizione(bool abilitati);
    void TempoLostFocus();
    // The write built and queued; throws ecu::ErroreValore when a value does not fit.
    void InvioSerbatoio(int copia, int codice);
    // A field of CampiSerbatoio in the installer's words.
    QString NomeCampo(int campo) const;

    // The outcome marked on the boxes of the fields not taken.
    void SegnoNonPresi();

    TastieraVideata tastiera_{*this};
    ScrittureVideata scritture_;
    UscitaTaratura uscita_;
    // The start read has ended once: a read after a link rebuild keeps unconfirmed values.
    bool letturaConclusa_ = false;
    std::optional<ecu::Parametri> primaDellaRilettura_;
    // The stored fields as the ECU holds them: read, or confirmed by a 311 write.
    CampiSerbatoio confermati_{};
    bool daRiscrivere_ = false;
    // A refused level being told and its box given the focus back.
    bool rifiuto_ = false;
    // The working file refused at the opening: no edit is sent and the leaving writes nothing.
    RifiutoFileLavoro fileRifiutato_;
    // Last: made once the members above are, gone before them.
    AperturaVideata<Serbatoio> apertura_{*this};
};

// The screen in front, or nullptr.
Serbatoio *SerbatoioAperto();

// Registers the screen under "Serbatoio" (tuning option 1 online) with its link steps and the
// give-up of negative answers to its codes 310..319.
void RegistroSerbatoio();

} // namespace screens
