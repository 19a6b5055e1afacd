#pragma once
// The modal choice between the map in use and a map computed from the engine size.
#include "platform/forms/Forms.h"

namespace shell {

class SceltaMappa : public platform::Form
{
public:
    explicit SceltaMappa(QWidget *parent = nullptr);

    platform::Label Segnalazione;
    platform::ControlArray<platform::CommandButton> TastoSINO{QStringLiteral("TastoSINO")};

protected:
    // Esc closes it without a choice.
    void takeKey(QKeyEvent *event) override;
};

// Shows the dialog at the centre of the active window: 6 for the current map (button 0), 7 for
// the map from the engine size (button 1), 99 when it was closed otherwise (Esc). The answer is left in
// RispostaMessaggio; the window it was asked over is active again afterwards, its keyboard
// focus where it was.
int MostroSceltaMappa();

} // namespace shell
