#pragma once
// The installation words the line write 0x3B 0xD0 carries besides the line: the copies of
// installation bytes 163 and 164 (the low bytes of their records) and the displacement
// (record 166). Once the ECU has confirmed such a write the working parameter file holds what
// the write carried, as after any confirmed write of a word the working files hold. The line
// itself (M, Q, TON min) goes into the files when the installer leaves a light screen with
// Yes, and the ECU gets it back with No.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace ecu {

struct InstallazioneLight
{
    std::uint8_t AbilSensori = 0;       // copy of byte 163
    std::uint8_t ConfigSensori = 0;     // copy of byte 164
    std::uint16_t Cilindrata = 0;       // the displacement's word
};

// What a 0x3B 0xD0 write of its whole length carries of the installation; nothing for any
// other payload.
std::optional<InstallazioneLight> InstallazioneScrittaLight(const QByteArray &payload);

// Records 163 and 164 of the parameter file take the two bytes into their low bytes, their
// high bytes kept, and record 166 the displacement (in the file's signed form). The file is
// rewritten, through a copy that takes its place when complete, only when a record differs;
// cambiato then says it was. False, with the file as it was, when it is missing, cannot be
// read or written, or one of the three records holds no word (a damaged file).
bool RiportoInstallazioneLight(const QString &fileParametri, const InstallazioneLight &scritta, bool *cambiato = nullptr);

} // namespace ecu
