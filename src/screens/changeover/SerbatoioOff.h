#pragma once
// The offline tank-level editor (tuning option 1 offline): the tank frame (TelaioSerbatoio.h)
// over the tank calibration of a calibration file set, on the offline editors' file cycle.
// It never talks to the ECU: no acquisition buttons, no indications, no requests.
//
// The boxes only store: a level box that is left with a number takes it in the unit it shows
// (a percent level's voltage follows, a voltage level's percent), the empty and full voltages
// recompute the levels' voltages; a box left without a number gets back the text it last
// accepted (TestiLivelli, empty before any accepted entry). The predefined values, the unit
// switch and the sensor type change the set on screen, nothing else.
//
// SALVA (KPW edition) checks the set (the sensor type and the filling time 0..10000 always),
// then saves it through the cycle; FILE and ESCI with changes ask [SEGNALAZIONI]
// "SEGNALAZIONE_57". The change test compares the voltages of the seven points, the percents
// of the levels and the four other values with their saved copies.
#include "screens/VideataOffline.h"
#include "screens/changeover/TelaioSerbatoio.h"

#include <array>

namespace screens {

class SerbatoioOff : public VideataOffline, public TelaioSerbatoio
{
public:
    explicit SerbatoioOff(QWidget *parent = nullptr);

    // The open set's tank calibration was read.
    bool Letto() const { return SetValido(); }

    // The current and saved values of the seven points and the four other values set to 0.
    static void InitSerbatoio();
    // The set differs from its saved copies.
    static bool ControlloCambiamenti();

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

    // The text each point's box last accepted, in mV (0) and in percent (1).
    std::array<std::array<QString, 2>, ecu::NumeroPuntiSerbatoio> TestiLivelli{};

protected:
    void PrendoCasellaAttiva() override;

private:
    void CreoControlli();
    void ImpostoGestori();
    void Disposizione();
    void AbilitoSet(bool aperto);
    void LivelloLostFocus(int i);
    void TempoLostFocus();
    QString Testo(const char *chiave) const;
};

// Registers the editor under "SerbatoioOff" (tuning option 1 offline).
void RegistroSerbatoioOff();

} // namespace screens
