#pragma once
// The last step of the guided installation: its closing message and FINE (or Esc), which ends
// the guided installation and brings the main menu back. Nothing is sent to the ECU; the ECU
// status is polled while the screen is open.
#include "platform/forms/Forms.h"

namespace screens {

class FineTunnel : public platform::Form
{
public:
    explicit FineTunnel(QWidget *parent = nullptr);
    ~FineTunnel() override;

    void ClickEsciTar();

    platform::CommandButton EsciTar;
    platform::Label Segnalazione;

private:
    void Disposizione();
};

// Registers the screen under "FineTunnel".
void RegistroFineTunnel();

} // namespace screens
