/*
 * Keeps a run's progress bar in step with the run by polling: each tick asks the screen's
 * predicate whether the run goes on, then takes the bar away, shows the stored share or shows the
 * busy bar. Valore and Nascondo switch between share and busy bar.
 */
#include "screens/AvanzamentoCorsa.h"

#include "kline/StatoLink.h"

#include <algorithm>

namespace screens {

AvanzamentoCorsa::AvanzamentoCorsa(QObject &videata, platform::ProgressBar &barra, std::function<bool()> inCorsa,
                                   std::initializer_list<QWidget *> testi)
    : Controllo(&videata), barra_(barra), inCorsa_(std::move(inCorsa))
{
    platform::keepReadableWhenDisabled(barra_);
    for (QWidget *testo : testi)
        platform::keepReadableWhenDisabled(*testo);
    Controllo.setInterval(IntervalloAvanzamento);
    Controllo.Tick = [this] { Aggiorno(); };
    Controllo.setEnabled(true);
}

void AvanzamentoCorsa::Valore(int valore, int massimo)
{
    quota_ = true;
    // A maximum below 1 becomes 1, since a range of 0 to 0 would read as the busy bar. With a
    // maximum of 100, 120 is kept as 100 and -5 as 0.
    massimo_ = std::max(1, massimo);
    valore_ = std::clamp(valore, 0, massimo_);
    MostroQuota();
}

void AvanzamentoCorsa::Nascondo()
{
    quota_ = false;
    Aggiorno();
}

void AvanzamentoCorsa::Fine()
{
    quota_ = false;
    // Leaves the busy range, so Occupata() turns false and the next busy step sets it again.
    barra_.setRange(0, 100);
    barra_.setValue(0);
    barra_.setEnabled(false);
    barra_.setVisible(false);
}

void AvanzamentoCorsa::Aggiorno()
{
    if (!inCorsa_()) {
        Fine();
        return;
    }
    if (quota_) {
        MostroQuota();
        return;
    }
    // A range of 0 to 0 is the busy bar, which moves by itself.
    if (!Occupata())
        barra_.setRange(0, 0);
    barra_.setEnabled(true);
    barra_.setVisible(true);
}

bool AvanzamentoCorsa::Occupata() const
{
    return barra_.minimum() == 0 && barra_.maximum() == 0;
}

void AvanzamentoCorsa::MostroQuota()
{
    // After the busy bar the maximum is 0 and massimo_ is at least 1, so the range is always
    // restored here, before the value that depends on it.
    if (barra_.maximum() != massimo_ || barra_.minimum() != 0)
        barra_.setRange(0, massimo_);
    barra_.setValue(valore_);
    barra_.setEnabled(true);
    barra_.setVisible(true);
}

bool CorsaDellaBanda(int primo, int ultimo)
{
    const kline::StatoLink &l = kline::stato();
    const auto nellaBanda = [&](int codice) { return codice >= primo && codice <= ultimo; };
    // A deferred message counts only with a payload: a code left beside an empty one does not keep
    // the run going.
    return nellaBanda(l.CodiceRichiesta) || (!l.MessaggioDifferito.Messaggio.isEmpty() && nellaBanda(l.MessaggioDifferito.Codice));
}

} // namespace screens
