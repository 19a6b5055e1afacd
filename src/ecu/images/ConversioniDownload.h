#pragma once
// The level-12 loader files: their lines are stored scrambled, and each is unscrambled into an
// S-record line before it is checked and sent as one (RecordS19.h, ControlloDownload.h). The
// scheme comes from the settings file.
#include "ecu/images/RecordS19.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace ecu::images {

// The bytes of an unscrambled loader line: those of the S-record line it is.
inline QByteArray ConvertoRigaSoftwareInByte(QStringView riga)
{
    return ConvertoRigaS19InByte(riga);
}

// The unscrambling scheme of the level-12 loader files, from the settings file section
// [CARICATORE12]. Each group of four stored characters is rearranged (character k of the
// group read is the stored character at Permutazione[k]), read as a 16-bit number and
// exclusive-ored with Tabella[entry]; the entry starts at Inizio and, after group g (from 0),
// moves on by Passi[g mod 16], wrapping within the sixteen entries.
struct SchemaCaricatore
{
    std::array<int, 4> Permutazione{};
    std::array<std::uint16_t, 16> Tabella{};
    int Inizio = 0;
    std::array<int, 16> Passi{};
};

constexpr auto SezioneSchemaCaricatore = "CARICATORE12";

// The scheme from its four setting texts: "PERMUTAZIONE" four digits 0-3, each once ("2301");
// "TABELLA" sixteen words of four hexadecimal digits; "INIZIO" 0-15; "PASSI" sixteen whole
// numbers 0-15. Words and numbers are separated by spaces or commas. Nothing unless all four
// are complete and in range.
std::optional<SchemaCaricatore> SchemaCaricatoreDa(const QString &permutazione, const QString &tabella,
                                                   const QString &inizio, const QString &passi);
// The scheme of the settings file; nothing when it is not complete there.
std::optional<SchemaCaricatore> LeggoSchemaCaricatore();

// Unscrambles one stored line into an S-record line: the line is trimmed of spaces (the
// caller's line is replaced by the trimmed text), taken in groups of four characters (one to
// three left over at the end are ignored), each group unscrambled into four upper-case digits,
// and the result is "S" followed by the joined digits less their first one. "" when a group is
// not hexadecimal.
QString DecodificoRigaSoftware(QString &riga, const SchemaCaricatore &schema);
// The same with the scheme of the settings file; "" (the line still trimmed) without one.
QString DecodificoRigaSoftware(QString &riga);

} // namespace ecu::images
