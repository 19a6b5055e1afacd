#pragma once
// The software-update screen: an ECU whose loader is below level 14 is brought up to date in
// one run. AGGIORNA checks the files of the run and arms the condition timer; once the ECU
// status words allow it the timer starts the run: the backups of the parameter area and of
// the maps into the working folder TEMP\<serial>\, then the four stages carried by the
// link's answer handlers (erase of the whole flash, the loader steps, the calibration with
// the standard software), each ending with an ECU reset and a reconnection that this screen
// resumes by the kept request code. The link opens the screen by itself after a link-up with
// an ECU that needs it.
//
// The installer's calibration is never lost: a backup of the ECU already in its folder (an
// update interrupted earlier) is used again, never read over from an ECU the update has
// erased. When no erase of this session left the ECU without a whole calibration, the kept
// backup may be older than the ECU's calibration: AGGIORNA names its date and asks, and No
// (the default) reads the ECU again. A parameter area that reads erased is no calibration
// and stops the update before anything is changed. The backups in the folder are checked whole (the parameter image
// covering the parameter area to its end record, the map file with its own checksum) at
// AGGIORNA, at the run's start and before every stage's erase: a damaged one stops the run
// with its name and reason and is left as it is.
//
// The files the run sends are checked at AGGIORNA: a damaged one is named with its reason; a
// standard software that ends before the flash does may be cut short, and the installer is
// asked (No by default) before anything is changed.
//
// The working folder goes only after the ECU, read back after the last reset, holds the
// backup's calibration (with the new software's identifier); a read-back that differs or
// cannot be made leaves the folder and tells where it is.
//
// Failures: a late answer shows "SEGNALAZIONE1.2" (the backup's flag set at 1000-1019, the
// kept codes resumed after the reconnection); the text stays after a reconnection that does
// not resume, until AGGIORNA or Esci, since the ECU may be half-programmed. A negative answer
// in 1000-1300 resets the ECU under 9999. Once a sound calibration backup is in the working
// folder the failure text names the folder and says that AGGIORNA goes on from it
// ("SEGNALAZIONE1.27").
#include "platform/forms/Forms.h"
#include "platform/forms/Timer.h"
#include "screens/AperturaVideata.h"
#include "screens/AvanzamentoCorsa.h"
#include "screens/TastieraVideata.h"

#include <memory>

namespace screens {

constexpr int CodiceProgUPG = 32;               // VideataAttiva
constexpr int PrimoCodiceAggiornamento = 1000;
constexpr int UltimoCodiceAggiornamento = 1300;
constexpr int IntervalloCondizioni = 500;       // ms

class ProgUPG : public platform::Form
{
public:
    explicit ProgUPG(QWidget *parent = nullptr);
    ~ProgUPG() override;

    // The clicks and the condition timer's tick.
    void ClickAggiorna();
    void ClickEsci();
    void TickCondizioni();
    // The link's steps with this screen in front.
    void TimeOutCollegamento(int codice);
    void RipresaCollegamento(int codice);
    void RinunciaAggiornamento(int codice);
    // A backup refused because the ECU's parameter area reads erased.
    void BackupVuoto();
    // The read-back after the run's last reset ended: the working folder goes only when the
    // ECU holds the backup's calibration.
    void FineVerifica();

    platform::Timer ControlloCondizioni;
    platform::CommandButton Aggiorna, Esci;
    platform::ProgressBar BarraPercentuale;
    platform::Label Segnalazione, Segnalazione1;
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    // The run's texts and its bar, readable and on screen from the first backup to the end,
    // across the restarts and reconnections between the stages.
    screens::AvanzamentoCorsa Avanzamento;

private:
    void CreoControlli();
    void ImpostoTesti();
    void ImpostoCicloStato();
    void Disposizione();
    // The security access of a stage at the code, the screen disabled by the send.
    void AvvioAccesso(int codice);
    // The backups of the working folder there are whole; otherwise the run stops with the
    // damaged one named and its reason, the file left as it is, and false.
    bool BackupIntegri();
    // The end of the run: its text, AGGIORNA disabled, the working folder removed when the
    // calibration went back to the ECU.
    void Fine(const QString &testo, bool puliscoCartella);
    // A run given up: the failure text, which stays after the reconnection.
    void Fallimento();
    // The failure text: with the folder that keeps the calibration AGGIORNA goes on from,
    // when a sound backup is in it.
    QString TestoFallimento() const;
    // The read-back of the ECU after the run's last reset, compared with the backup at its end.
    void AvvioVerifica();
    // The read-back could not be made: the working folder stays, and the text says where.
    void VerificaMancata();

    // The date of the backup kept in the working folder from an earlier update.
    QString DataBackupConservato() const;
    // That backup named with its date in the question: true when the installer uses it, false
    // (the default) to read the ECU again or stop.
    bool UsoBackupConservato(const char *domanda) const;
    // That backup used without asking (the ECU left without a whole calibration): the
    // installer is told so, with its date.
    void AvvisoBackupConservato() const;

    class Vista;
    class VistaLettura;
    std::unique_ptr<Vista> vista_;
    std::unique_ptr<VistaLettura> vistaLettura_;
    screens::TastieraVideata tastiera_;
    bool fallito_ = false;
    // The kept backup is not taken: each of its files is read again from the ECU, once.
    bool rileggoParametri_ = false;
    bool rileggoMappe_ = false;
    int ricollegamentiFalliti_ = 0;
    // Last: made once the members above are, gone before them.
    screens::AperturaVideata<ProgUPG> apertura_;
};

// Registers the screen under "ProgUPG" with its link steps (screen 32), its display for the
// backups and the runs, and the give-up of the codes 1000 to 1300.
void RegistroProgUPG();

ProgUPG *ProgUPGAperta();

} // namespace screens
