#pragma once
// The online screen of the lambda-signal deformation maps (screen 5, tuning option 12). At
// opening it shows the working file's axes and reads from the ECU the two axes (0x21 0xB8 and
// 0xB9 under 230), then for each probe its settings and its 32 rows (0x21 0xBA p and 0x21 0xB5 s
// under 231); afterwards it polls the live record of the chosen probe (0x21 0xA5 p every
// 250 ms), which marks the working point on the header grids and feeds the two small charts:
// the probe signal entering the ECU (Grafico) and the deformed signal it puts out (Grafico1).
//
// The installer picks a probe (SondaInMem), switches its deformation on or off (AbilDef: both
// probes' settings written under 236) and edits its two maps from the keyboard: the keys fill
// the selected block, Enter (or leaving a changed cell) stores the block's rows whole and writes
// them under 235, the screen disabled until each row is confirmed. Leaving with changes asks:
// Yes saves the working file (nothing is sent: every edit already went), No writes the values
// read back (the two probes' settings and the 64 rows under 237) and closes after the last
// confirmation, Cancel stays.
//
// After the link is rebuilt the start reads run again; they refresh the current values only,
// so edits already written still count when leaving, and a value whose write was lost is put
// back and its row written again. An exit write lost to a late answer goes again whole.
#include "charts/GraficoVideata.h"
#include "ecu/Videata.h"
#include "platform/forms/Forms.h"
#include "screens/AperturaVideata.h"
#include "screens/RifiutoFileLavoro.h"
#include "screens/ScrittureVideata.h"
#include "screens/UscitaTaratura.h"
#include "screens/lambda/TelaioDeformazione.h"
#include "shell/Stato.h"

#include <map>
#include <optional>

namespace screens {

class Deformazione : public platform::Form, public TelaioDeformazione, public ecu::VideataParametri
{
public:
    explicit Deformazione(QWidget *parent = nullptr);
    ~Deformazione() override;

    // The probe whose maps are shown (SondaDeformazione): -1 until one is chosen.
    int SondaMostrata() const;
    // Probe i chosen: its live record polled, its data shown, the charts started again.
    void ClicSondaInMem(int sonda);
    // The installer's tick of AbilDef: bit 2 of the probe's word, both probes written (236).
    void ClicAbilDef();
    // A key typed on a map grid (its character code; 0 once taken).
    void TastoMappa(ecu::MappaSonda mappa, int &tasto);
    // The map's block committed: the value typed under the map's rule (refused: told, nothing
    // stored or sent, and with uscendo the block shows again what is stored), every other cell
    // of its rows a number; then the rows are stored and written (235). Nothing without a link
    // or a probe.
    void ConfermoMappa(ecu::MappaSonda mappa, bool uscendo = false);
    // The current cell of a map is left: committed when its number differs from the stored one
    // or its typed text is refused.
    void LasciaCella(ecu::MappaSonda mappa);
    // The leaving sequence of Esci; false when the screen stays.
    bool Uscita();
    // Both charts emptied and scaled 0..1000 over 300 samples.
    void InizializzoGraficoLambda();

    // Link steps: a late answer, the resumption after the link is up, a negative answer.
    void TimeOutRichiesta(int codice);
    void RipresaCollegamento();
    void RinunciaNegativa(int codice);

    // ecu::VideataParametri
    void VisualizzoDati() override;
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;
    // The end of a write queue: a re-read the queue's end stopped is started again.
    void FineScrittura(int lid, int codice) override;

    // ecu::VistaDeformazione, the parts of this screen only.
    void ImpostoSondaInMem(int k, bool selezionato) override;
    void AbilitoSondaInMem(int k, bool abilitato) override;
    void ImpostoDatoAnt(int indice, const QString &testo) override;
    void ImpostoSuggerimento(int grafico, const QString &testo) override;
    ecu::VistaGraficoVideata *Grafico(int grafico) override;

    platform::ControlArray<platform::OptionButton> SondaInMem{QStringLiteral("SondaInMem")};
    platform::PictureBox GraficoIngresso, GraficoUscita;   // Grafico and Grafico1
    platform::PictureClip Cancella, Cancella1, ScrollGrafico;
    platform::ControlArray<platform::Label> LabAnt{QStringLiteral("LabAnt")};
    platform::ControlArray<platform::Label> DatoAnt{QStringLiteral("DatoAnt")};
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::Label Segnalazione, LABTIPOS;
    platform::CommandButton Esci;

private:
    // Values of the maps and words kept over a link rebuild, to be set against the re-read.
    struct Conservati
    {
        std::array<ecu::DeformazioneLambda, ecu::NumeroSonde> deformazione;
        std::array<double, ecu::NumeroSonde> configSalvata;
    };

    void CreoControlli();
    void ImpostoGestori();
    void ImpostoTesti();
    void Apertura();
    void Disposizione();
    QString TestoSezione(const QString &chiave) const;
    QString TestoSezione(const QString &chiave, const QStringList &valori) const;
    // The header grids of tab 0 put back on the live band (DatoAnt(1) or (3)).
    void RiportoIntestazione(platform::Grid &griglia, bool righe);
    // The re-read after a rebuild set against the values kept; the rows that never went queued.
    void ConfrontoRilettura();
    // The sets the screen writes: both probes' settings and the 64 rows.
    std::vector<InsiemeScritto> Insiemi();
    // The outcome marked: the cells of the rows not taken, the enable box of a probe word.
    void SegnoNonPresi();

    charts::GraficoVideata graficoIngresso_;
    charts::GraficoVideata graficoUscita_;
    // The working file refused at the opening: nothing is written to the ECU or the files.
    RifiutoFileLavoro rifiuto_;
    ScrittureVideata scritture_;
    UscitaTaratura uscita_;
    std::optional<Conservati> conservati_;
    bool riportando_ = false;
    // The live band of the last counted answer, rows and columns, as DatoAnt(1) and (3) show it.
    std::optional<int> bandaRighe_, bandaColonne_;
    // The start reads have ended once: a later time-out keeps the values to set them against
    // the re-read.
    bool letturaCompleta_ = false;
    // A late answer left the start reads to run again after the rebuild.
    bool rileggo_ = false;
    // Last: made once the members above are, gone before them.
    AperturaVideata<Deformazione> apertura_;
};

constexpr int CodiceDeformazione = shell::CodiceVideata::Deformazione;

// The screen in front, or nullptr.
Deformazione *DeformazioneAperta();

// Registers the screen under "Deformazione" (tuning option 12) with its link steps: the late
// answer and the resumption, and the give-up of negative answers 230 to 239.
void RegistroDeformazione();

} // namespace screens
