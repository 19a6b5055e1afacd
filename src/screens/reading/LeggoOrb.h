#pragma once
// The reading screen: a status label and a progress bar over the main menu while the ECU
// image is copied into the working files, first the parameter area (ModoLettura 1), then,
// reloaded, the map area (ModoLettura 2). At the end it closes and the screen chosen in the
// menu opens. Its load runs CaricoLetturaOrb (LetturaBlocchi.h), which holds the logic.
#include "ecu/AperturaVideata.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "platform/forms/Forms.h"

namespace screens {

class LeggoOrb final : public platform::Form, public ecu::VideataLettura
{
public:
    static constexpr int Larghezza = 7170;   // twips
    static constexpr int Altezza = 2565;

    explicit LeggoOrb(QWidget *parent = nullptr);
    ~LeggoOrb() override;

    platform::Label Segnalazione;
    platform::ProgressBar BarraLettura;

    // VideataLettura
    void Avanzamento(int valore, int massimo) override;
    void Messaggio(const QString &testo) override;
    void Abilito() override;
    void FineParametri() override;
    void FineMappe(int codice) override;

private:
    void Scarico();
    bool registrata_ = false;
    // Last: the read's answers and its close reach this form from the start of its body until
    // its unload.
    ecu::AperturaVideata<LeggoOrb> apertura_;
};

// Registers the reading screen under "LeggoOrb", the name the main menu and its own reload
// open it by.
void RegistroLeggoOrb();

} // namespace screens
