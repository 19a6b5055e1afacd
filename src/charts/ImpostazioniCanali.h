#pragma once
// The channel settings of the chart screen, read from the program folder:
// - "VARODEX93.INI" [CANALI_A0]: per catalogue channel c, "Vis<c>" and "Mem<c>" = "1" or "0",
//   the shown and stored flags of the chart screen's selection (the settings screen writes
//   them);
// - "MESSAGGIOPROVA.INI": the user-defined test message, prepared outside the tool: its
//   sample axis [CAMPIONI] and its channels [CANALE_0] to [CANALE_29] (name, address and
//   width on the wire, conversion, display, chart scale, recording).
#include <QString>

#include <optional>

namespace charts {

constexpr auto NomeFileMessaggioProva = "MESSAGGIOPROVA.INI";

// Reads both files afresh. Call it after the chart screen's load has installed its default
// selection, and after the settings screen's save has written the flags.
//
// - Tipo and Flag of the 30 entries of ecu::stato().CanaliSelezionati: 1 when the key of the
//   entry's channel holds exactly "1", else 0; a missing key keeps the flag as it was. Empty
//   entries look up "Vis-1" and "Mem-1".
// - statoLive().AsseCampioniProva, every field.
// - The keyed fields of the 30 records of statoLive().CanaliProva, each from its preset; the
//   display, drawn and data ranges of the charts are left as they are. Checked comes from the
//   file, overriding the charts' assignment made since the last read.
//
// A missing file, section or key gives the key's default; a value that is not of the key's
// kind, or outside its field's range, leaves the preset (a Byte below 1 or above 4 among
// them). Nothing is reported and nothing
// throws for what the files hold. Whatever they hold, every Tacche is at least 1, every
// Massimo lies above its Minimo, and every value is a finite number.
void LeggoImpostazioniCanali();

// Why the test message cannot be charted: without a named first channel its request carries
// nothing, because "MESSAGGIOPROVA.INI" is missing (or cannot be read) or defines no channel.
// The screen names the file ([Grafici] "PROVAMANCANTE", "PROVASENZACANALI").
enum class MessaggioProvaVuoto { FileMancante, SenzaCanali };
struct RifiutoMessaggioProva
{
    MessaggioProvaVuoto motivo = MessaggioProvaVuoto::FileMancante;
    QString file;   // the test message's file, as the program folder holds it
};
// nullopt when it can be charted.
std::optional<RifiutoMessaggioProva> MotivoMessaggioProva();

} // namespace charts
