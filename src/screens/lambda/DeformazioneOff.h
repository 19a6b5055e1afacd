#pragma once
// The offline editor of the lambda-signal deformation maps, built and registered but opened by
// no menu option (tuning option 12 offline opens nothing: the maps are edited online only). It
// opens a calibration file set, shows for the chosen upstream probe (CheSonda) its deformation
// enable, its centre-map enable and its two maps against the axes of the set, lets the
// installer edit the maps from the keyboard or with the bulk box (F5: one operation on the
// selected block), and in the KPW edition saves the set under a chosen name with its image
// rebuilt: the offline editors' file cycle with this editor's check, change test, reader and
// writer. The edits reach the probe's records only right before a write; a cell the installer
// left alone keeps the word the set held.
#include "files/FileTaratura.h"
#include "screens/VideataOffline.h"
#include "screens/lambda/TelaioDeformazione.h"

#include <array>
#include <optional>

namespace screens {

// The operators of the bulk box, in the order of its list.
enum class Operazione { Somma, Differenza, Prodotto, Percentuale };

// A cell's value after the bulk operation with operand k, held to 0..65535 and rounded to the
// nearest whole number.
double ApplicoOperazione(Operazione operazione, double k, double valore);

class DeformazioneOff : public VideataOffline, public TelaioDeformazione
{
public:
    explicit DeformazioneOff(QWidget *parent = nullptr);

    using Mappe = std::array<std::array<std::array<double, ecu::LatoMappaDeformazione>, ecu::LatoMappaDeformazione>, 2>;
    using Testi = std::array<std::array<QString, ecu::LatoMappaDeformazione>, ecu::LatoMappaDeformazione>;

    // The set's deformation records were read.
    bool FileValido() const { return SetValido(); }

    // The screen's own fields.
    int SondaSelezionata = 0;
    int ConfigDeformazione = 0;
    int ConfigDeformazioneSalvata = 0;
    Mappe MappeSalvate{};
    std::array<Testi, 2> TestiAccettati;

    void InitDeformazione();
    // True when the axes and the maps in use hold numbers the records can carry (the axes
    // strictly increasing); on false the failing grid has the focus.
    bool ControlloDatiDeformazione();
    // True when the enable bits or a map cell in use differ from the saved copies.
    bool ControlloCambiamenti() const;

    // Probe i chosen (0, 1; 2 does nothing), after the save question when there are changes.
    void CheSondaClick(int sonda);
    void AbilDefClick();
    void AbilCentroClick();
    // A key typed on a map grid (its character code; 0 once taken).
    void TastoMappa(ecu::MappaSonda mappa, int &tasto);
    // Enter on a map grid: the block's texts accepted as whole numbers, or given back.
    void InvioMappa(ecu::MappaSonda mappa);
    // The bulk box opened (F5 on a map grid), applied (OK) and closed (Annulla).
    void AproOperazione();
    bool TastoOKClick();
    void TastoAnnClick();

    // files::EditorOffline
    bool ControlloDati() override;
    void ControlloFallito() override;
    bool Cambiamenti() const override;
    QString TestoRifiuto() const override;
    void Leggo(const QString &percorso) override;
    void NessunSet() override;
    bool Scrivo(const files::FileTaratura &set) override;
    std::function<void()> ConservoCopie() override;
    void SalvataggioFallito() override;
    int Chiedo(files::Domanda domanda) override;

    // ecu::VistaDeformazione: this screen has no probe option buttons, live data or charts.
    void ImpostoSondaInMem(int, bool) override {}
    void AbilitoSondaInMem(int, bool) override {}
    void ImpostoDatoAnt(int, const QString &) override {}
    void ImpostoSuggerimento(int, const QString &) override {}
    ecu::VistaGraficoVideata *Grafico(int) override { return nullptr; }

    platform::ControlArray<platform::CommandButton> CheSonda{QStringLiteral("CheSonda")};
    platform::CheckBox AbilCentro;
    platform::ControlArray<platform::Label> LabAnt{QStringLiteral("LabAnt")};
    platform::ControlArray<platform::Label> DatoAnt{QStringLiteral("DatoAnt")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::Frame BoxOperazione;
    platform::ComboBox Oper;
    platform::TextBox Opera;
    platform::CommandButton TastoOK, TastoAnn;

private:
    void CreoControlli();
    void ImpostoGestori();
    void ImpostoTesti();
    void Disposizione();
    QString Testo(const QString &chiave) const;
    void Avviso(const QString &chiave) const;
    // Shows probe SondaSelezionata and takes its word and cells as the saved copies.
    void MostroSonda();
    // The shown probe's grids and enable bits into its records, a cell only when the
    // installer changed it.
    void PortoNellaSonda();
    // The saved copies from the shown probe's records.
    void CopieDallaSonda();
    // The probe switch's save in place (KPW): false when the check or a write failed.
    bool SalvoInPosto();

    // The question just asked was FILE's: a refused check then tells SEGNALAZIONE.0.
    bool domandaFile_ = false;
    bool fallitoDaFile_ = false;
};

// Registers the editor under "DeformazioneOff"; no menu option opens it.
void RegistroDeformazioneOff();

} // namespace screens
