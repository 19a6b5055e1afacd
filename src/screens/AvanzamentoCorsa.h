#pragma once
// What a programming screen shows while its run goes on. The run disables the screen, and the
// link disables the whole window while it links up again: the run's status labels and its
// progress bar stay readable all the same. The bar is on screen for the whole run: the share
// of the download (or of a block read) while one goes, a moving busy bar through the steps
// that have no share to show (the security access, the erase, the check routine, the ECU's
// restart and the reconnection), and gone once the run is over, whatever ended it.
#include "platform/forms/Controls.h"
#include "platform/forms/Timer.h"

#include <functional>
#include <initializer_list>

namespace screens {

// How often the screen looks at its run (ms).
constexpr int IntervalloAvanzamento = 250;

class AvanzamentoCorsa
{
public:
    // inCorsa tells whether the screen's run is going on; testi are its status labels. The
    // timer belongs to the screen.
    AvanzamentoCorsa(QObject &videata, platform::ProgressBar &barra, std::function<bool()> inCorsa,
                     std::initializer_list<QWidget *> testi);

    // A step's share: valore of massimo.
    void Valore(int valore, int massimo = 100);
    // The step has no share to show: the busy bar while the run goes on, none otherwise.
    void Nascondo();
    // The run is over (ended, or given up), whatever its request code still reads: no bar.
    void Fine();
    // The bar as the run stands now; Controllo calls it every 250 ms, so that the bar follows
    // the end of the run and its failures.
    void Aggiorno();
    // The bar shows the busy bar, not a share.
    bool Occupata() const;

    platform::Timer Controllo;

private:
    void MostroQuota();

    platform::ProgressBar &barra_;
    std::function<bool()> inCorsa_;
    bool quota_ = false;   // a share shown since the step began
    int valore_ = 0;
    int massimo_ = 100;
};

// A run of a band of request codes goes on: a request of the band in flight or pending.
bool CorsaDellaBanda(int primo, int ultimo);

} // namespace screens
