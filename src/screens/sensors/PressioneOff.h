#pragma once
// The form both offline pressure-sensor editors are built on: MAPOff for the manifold-pressure
// sensor (tuning option 5 offline) and PressBenzOff for the petrol-pressure sensor (option 6).
// Each edits the two-point calibration of its sensor in a calibration file set: for the engine
// at idle and the engine off, an electrical value (converter units) and the physical value it
// stands for, typed in four boxes. FILE opens a set, SALVA (KPW edition) saves it under a
// chosen name, the coefficients recomputed from the points when the sensor is fitted (and, for
// the MAP sensor, calibrated by the installer), and the image rebuilt; ESCI leaves: the
// offline editors' file cycle with this editor's check, change test, reader and writer.
//
// What differs between the two editors is in their DescrizionePressioneOff.
#include "screens/VideataOffline.h"
#include "screens/sensors/Pressioni.h"

namespace screens {

struct DescrizionePressioneOff
{
    SensorePressione sensore;
    const char *nome;           // the form's name and its language section
    const char *nomeLab;        // names of the caption, engine-speed caption and engine-speed
    const char *nomeLabTar;     // value arrays of the form
    const char *nomeDatiTar;
    const char *chiaveLab;      // language keys of their members, + index
    const char *chiaveLabTar;
    bool limiteElettrico;       // the electrical values lie in 0..1024
    bool coloreEdizione;        // the edition's back colour, else the designed light green
    bool acquisisciAbilitati;   // the capture buttons enabled (they do nothing offline)
    bool nomeImmagine;          // the label names the image after a read, else the parameter file
    int duePuntiFile;           // index of the ": " label before the file name
};

class PressioneOff : public VideataOffline, public VistaTaratura
{
public:
    PressioneOff(const DescrizionePressioneOff &descrizione, QWidget *parent);

    SensorePressione Sensore() const { return descrizione_.sensore; }
    // The open set's calibration was read.
    bool Letto() const { return SetValido(); }

    // VistaTaratura
    void MostroElettrico(int punto, const QString &testo) override;
    void MostroFisico(int punto, const QString &testo) override;
    void AbilitoPunto(int punto, bool abilitato) override;
    void MostroNomeFile(const QString &percorso) override;

    // files::EditorOffline. The check: the four boxes numeric (idle electrical, idle physical,
    // engine-off electrical, engine-off physical), the electrical values within 0..1024 where
    // the sensor has that range, every value within its ECU word, and the coefficients a save
    // would compute within theirs; the first bad box beeps and takes the focus, and the
    // refusal's message names it with its range.
    bool ControlloDati() override;
    void ControlloFallito() override;
    bool Cambiamenti() const override;
    QString TestoRifiuto() const override;
    void Leggo(const QString &percorso) override;
    void NessunSet() override;
    bool Scrivo(const files::FileTaratura &set) override;
    void SalvataggioFallito() override;

    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> Lab, LabTar, DatiTar;
    platform::Frame BoxMinimo, BoxSpento;
    platform::ControlArray<platform::TextBox> DatoEl{QStringLiteral("DatoEl")};
    platform::ControlArray<platform::TextBox> DatoFis{QStringLiteral("DatoFis")};
    platform::ControlArray<platform::Label> Mis{QStringLiteral("Mis")};
    platform::ControlArray<platform::Label> Legenda{QStringLiteral("Legenda")};
    platform::ControlArray<platform::CommandButton> Acquisisci{QStringLiteral("Acquisisci")};
    platform::Label Segnalazione, Segnalazione_Minimo, Segnalazione_Spento;

protected:
    void PrendoCasellaAttiva() override;

private:
    void CreoControlli();
    void ImpostoCaselle();
    void ImpostoTesti();
    void Disposizione();
    // A box's text as the box shows it once left ("#0"), its value into the record.
    void PrendoCasella(platform::TextBox &casella, ecu::ParametroCentralina &record);
    ecu::ParametroCentralina &Elettrico(int punto) const;
    ecu::ParametroCentralina &Fisico(int punto) const;
    platform::Frame &Box(int punto) { return punto == Punto::Minimo ? BoxMinimo : BoxSpento; }
    // The check's failure: beep and the focus on the box, the reason kept for the refusal's
    // message (none for points that give coefficients no word holds: the message says so).
    bool Rifiuto(platform::TextBox &casella, const QString &motivo);
    // A box's value outside 0..massimo (or no number), told by its caption and frame.
    QString FuoriLimiti(const platform::TextBox &casella, double massimo, const QString &unita) const;
    QString Testo(const QString &chiave) const;

    DescrizionePressioneOff descrizione_;
    QString motivo_;
    // The file the last read named for the label (MostroNomeFile), empty when it named none.
    QString nomeLetto_;
};

} // namespace screens
