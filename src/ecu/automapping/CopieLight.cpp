/*
 * Brings the installation part of a line write into the parameter file in two steps: one picks
 * three values out of the payload, the other merges them into their records. The merge reads all
 * three records before it compares, and a copy is opened for writing only on a difference. Neither
 * step checks that the ECU confirmed the write; that is up to the caller.
 */
#include "ecu/automapping/CopieLight.h"

#include "ecu/FileLavoro.h"
#include "ecu/automapping/LineaLight.h"
#include "kline/Servizi.h"
#include "shell/File.h"

#include <array>

namespace ecu {

namespace {

// Where the installation fields lie in the write, from its service byte.
constexpr int PosizioneCilindrata = 12;
constexpr int PosizioneAbilSensori = 14;
constexpr int PosizioneConfigSensori = 15;

// Example: the word 0x1234 with the low byte 0x56 becomes 0x1256.
std::uint16_t ConByteBasso(std::uint16_t parola, std::uint8_t basso)
{
    return std::uint16_t((parola & 0xFF00) | basso);
}

} // namespace

std::optional<InstallazioneLight> InstallazioneScrittaLight(const QByteArray &payload)
{
    // The length test comes first, so bytes are indexed only once the payload has its full length.
    if (payload.size() != LunghezzaScritturaLight || std::uint8_t(payload[0]) != kline::ServizioScrittura
        || std::uint8_t(payload[1]) != LidLight)
        return std::nullopt;
    const auto byte = [&payload](int i) { return std::uint8_t(payload[i]); };
    InstallazioneLight i;
    // Low byte first, and the shift binds tighter than the or: bytes 0x40 and 0x06 give 0x0640,
    // that is 1600.
    i.Cilindrata = std::uint16_t(byte(PosizioneCilindrata) | byte(PosizioneCilindrata + 1) << 8);
    i.AbilSensori = byte(PosizioneAbilSensori);
    i.ConfigSensori = byte(PosizioneConfigSensori);
    return i;
}

bool RiportoInstallazioneLight(const QString &fileParametri, const InstallazioneLight &scritta, bool *cambiato)
{
    // Cleared before anything can fail, so a false return does not leave an old true behind.
    if (cambiato)
        *cambiato = false;
    struct Record
    {
        int numero;
        std::uint16_t parola;
    };
    // Filled during the read and used again by the write, so the words compared are the words
    // written.
    std::array<Record, 3> records{};
    bool diverso = false;
    const bool letto = LeggoInFile(fileParametri, [&](FileRecord &file) {
        const Record letti[] = {{RecordLight::AbilSensori, file.ParolaRichiesta(RecordLight::AbilSensori)},
                                {RecordLight::ConfigSensori, file.ParolaRichiesta(RecordLight::ConfigSensori)},
                                {RecordLight::Cilindrata, file.ParolaRichiesta(RecordLight::Cilindrata)}};
        // The two sensor records need the words just read for their high bytes; the displacement
        // replaces its record whole.
        records = {Record{RecordLight::AbilSensori, ConByteBasso(letti[0].parola, scritta.AbilSensori)},
                   Record{RecordLight::ConfigSensori, ConByteBasso(letti[1].parola, scritta.ConfigSensori)},
                   Record{RecordLight::Cilindrata, scritta.Cilindrata}};
        for (std::size_t k = 0; k < records.size(); ++k)
            diverso = diverso || records[k].parola != letti[k].parola;
    });
    if (!letto)
        return false;
    // Equal records count as success without a rewrite, and cambiato stays false.
    if (!diverso)
        return true;
    const bool salvato = SalvoInCopia(fileParametri, [&records](FileRecord &file) {
        // The sign goes by record number: a word is converted as signed unless SenzaSegno holds
        // for its record.
        for (const Record &r : records)
            file.ScrivoValore(r.numero, ParolaInValore(r.parola, !FileParametri::SenzaSegno(r.numero)));
    });
    if (!salvato)
        return false;
    if (cambiato)
        *cambiato = true;
    return true;
}

} // namespace ecu
