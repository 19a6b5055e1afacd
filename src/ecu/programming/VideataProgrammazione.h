#pragma once
// The screens of the programming runs as the answer handlers see them: their status labels,
// their progress bar and their enabling. Each screen registers itself while it is loaded;
// until one does (or with none at all) a stand-in takes every call, logs the texts and keeps
// the run going without a display.
//
// A label is named as the screen names it; a screen without that label ignores the call:
// - TaraturaA, SalvaORB and ProgUPG show the run's status in Segnalazione1;
// - InizioTunnel and CancECU show it in Segnalazione (InizioTunnel has a second label
//   Segnalazione1).
// The progress bar is BarraPercentuale (BarraLettura on InizioTunnel).
//
// Later parts of the runs extend this interface with what they need of the same screens;
// each new call gets a default that does nothing, so a screen implements only its controls.
#include <QString>

#include <optional>

namespace ecu {

enum class SchermoProgrammazione { TaraturaA, SalvaORB, InizioTunnel, ProgUPG, CancECU };

// The screen whose run a request code belongs to: 100-199 TaraturaA, 600-699 SalvaORB,
// 800-899 InizioTunnel, 1000-1300 ProgUPG, 1500-1599 CancECU; nothing for any other code.
std::optional<SchermoProgrammazione> SchermoDi(int codice);

class VideataProgrammazione
{
public:
    virtual ~VideataProgrammazione() = default;

    virtual void Segnalazione(const QString &testo);
    virtual void Segnalazione1(const QString &testo);
    // The run stopped with its failure (nothing sent, or the backups' read given up): a screen
    // that words it its own way (the update, with where the calibration is kept) does so
    // here; the others show testo, the run's plain failure, on Segnalazione1. motivo, when the
    // run knows one, is why (a file missing, a line damaged): testo already holds it, and a
    // screen wording the failure its own way adds it after its words.
    virtual void Fallimento(const QString &testo, const QString &motivo = QString());
    // The progress bar shown: value (0..100), enabled, visible.
    virtual void MostroBarra(int percentuale);
    // The progress bar disabled and hidden.
    virtual void NascondoBarra();
    // The screen enabled again: the run is over, or has stopped.
    virtual void Abilito();
    // The screen disabled while the ECU restarts after a programming.
    virtual void Disabilito();
    // The focus on the screen's Esci button.
    virtual void FuocoEsci();
    // TaraturaA's loader box: its label, its programming button disabled and hidden, the
    // focus on its AnnullaCar button.
    virtual void SegnalazioneCar(const QString &testo);
    virtual void NascondoProgrammaC();
    virtual void FuocoAnnullaCar();
    // SalvaORB: the caption of LabMenu, the main-menu group to reopen when the send-back ends
    // ("" elsewhere), and the opening of that group.
    virtual QString LabMenu() const;
    virtual void AproGruppo(int gruppo);
    // ProgUPG: whether the backups the update writes back are whole on the disk, asked just
    // before it writes them into the ECU; a screen that finds one damaged tells the installer
    // which and why, and the run stops there. True on the other screens.
    virtual bool BackupIntegri();
};

// Registers (or, with nullptr, removes) the screen shown for a run.
void ImpostoVideataProgrammazione(SchermoProgrammazione schermo, VideataProgrammazione *videata);
// The registered screen, or the stand-in.
VideataProgrammazione &videataProgrammazione(SchermoProgrammazione schermo);

// The run's status label: Segnalazione on InizioTunnel and CancECU, Segnalazione1 elsewhere.
void MostroStato(SchermoProgrammazione schermo, const QString &testo);

} // namespace ecu
