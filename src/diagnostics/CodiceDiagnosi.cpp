/*
 * Cuts and pads fixed-length texts, and maps an Opzione to its member so that callers can loop
 * over the three options.
 */
#include "diagnostics/CodiceDiagnosi.h"

namespace diagnostics {

QString TestoFisso(const QString &testo, int lunghezza)
{
    return testo.left(lunghezza).leftJustified(lunghezza, u' ');
}

OpzioneDiagnosi &CodiceDiagnosi::opzione(Opzione o)
{
    switch (o) {
    case Opzione::Switch_Gasoline: return Switch_Gasoline;
    case Opzione::Buzzer: return Buzzer;
    case Opzione::Spia_Check: break;
    }
    return Spia_Check;
}

const OpzioneDiagnosi &CodiceDiagnosi::opzione(Opzione o) const
{
    // The cast only selects the overload above, which changes nothing itself.
    return const_cast<CodiceDiagnosi *>(this)->opzione(o);
}

} // namespace diagnostics
