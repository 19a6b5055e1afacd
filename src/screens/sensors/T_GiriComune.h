#pragma once
// What the two halves of the RPM-signal screen share (the screen itself and its calibration
// frame): the screen's texts, the quiet setting of an option and the boxes of the advanced
// panel with their fields.
#include "ecu/Parametri.h"
#include "ecu/sensors/ParametriGiri.h"
#include "platform/forms/Forms.h"
#include "screens/sensors/SensoriComune.h"
#include "shell/Testi.h"

#include <array>
#include <cstdint>
#include <utility>

namespace screens::giri {

namespace C = ecu::CampoGiri;

inline QString Testo(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("T_Giri"), QString::fromLatin1(chiave));
}

inline QString Testo(const char *chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QStringLiteral("T_Giri"), QString::fromLatin1(chiave), valori);
}
// The text of key chiave + k ("LABTARGIRI." and 3: "LABTARGIRI.3").
inline QString Testo(const char *chiave, int k)
{
    return shell::LeggoTesto(QStringLiteral("T_Giri"), QString::fromLatin1(chiave) + QString::number(k));
}
inline QString TestoTasto(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave));
}

// The signal source of the set (0 none, 1 RPM signal, 2 ignition coil; anything else is
// taken as it is and selects no option).
inline int Sorgente()
{
    return int(ecu::parametri().ParametriGiri[C::SegnaleGiri].Valore);
}

// A control set from code: disabled while it is set, so its click action does not run,
// then left enabled or not as asked.
template <class Controllo, class Imposto>
void ImpostoQuieto(Controllo &c, Imposto imposto, bool abilitato)
{
    c.setEnabled(false);
    imposto(c);
    c.setEnabled(abilitato);
}

// An option of a group cleared, the group left with none selected.
inline void PulisoOpzione(platform::OptionButton &o)
{
    o.setAutoExclusive(false);
    o.setValue(false);
    o.setAutoExclusive(true);
}

// The numeric boxes of the advanced panel (DatiTarRPM index) and their fields.
constexpr std::array<std::pair<int, int>, 4> CaselleGiri{{
    {0, C::ImpulsiRPM},
    {1, C::TOut_Safety},
    {4, C::TOnMinCutOff},
    {5, C::GiriMaxAttendibilita},
}};

} // namespace screens::giri
