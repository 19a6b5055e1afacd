#include "ecu/programming/StatoProgrammazione.h"

#include "ecu/programming/BracciProgrammazione.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"

#include <utility>

namespace ecu {

namespace {

std::function<void()> &osservatoreEcuNonIntegra()
{
    static std::function<void()> o;
    return o;
}

void NotificoEcuNonIntegra()
{
    if (const std::function<void()> &o = osservatoreEcuNonIntegra())
        o();
}

} // namespace

void StatoProgrammazione::reset()
{
    const bool cambia = EcuNonIntegra;
    *this = StatoProgrammazione();
    if (cambia && this == &statoProgrammazione())
        NotificoEcuNonIntegra();
}

StatoProgrammazione &statoProgrammazione()
{
    static StatoProgrammazione s;
    return s;
}

void ChiudoFileProgrammazione()
{
    StatoProgrammazione &s = statoProgrammazione();
    if (s.FileProgrammazione)
        s.FileProgrammazione->close();
    s.FileProgrammazione.reset();
}

std::uint8_t AreeDi(std::uint32_t inizio, std::uint32_t fine)
{
    struct Area
    {
        AreaFlash area;
        std::uint32_t inizio, fine;
    };
    static constexpr Area Aree[] = {
        {AreaFlash::Parametri, InizioFlashTotale, InizioCaricatore - 1},
        {AreaFlash::Caricatore, InizioCaricatore, FineCaricatore},
        {AreaFlash::Software, FineCaricatore + 1, FineFlashTotale},
    };
    std::uint8_t aree = 0;
    for (const Area &a : Aree)
        if (inizio <= a.fine && fine >= a.inizio)
            aree |= std::uint8_t(a.area);
    return aree;
}

namespace {

void ImpostoAree(std::uint8_t aree)
{
    StatoProgrammazione &s = statoProgrammazione();
    s.AreeNonIntegre = aree;
    if (std::exchange(s.EcuNonIntegra, aree != 0) != (aree != 0))
        NotificoEcuNonIntegra();
}

} // namespace

void SegnoCancellazione(std::uint32_t inizio, std::uint32_t fine, int codice)
{
    StatoProgrammazione &s = statoProgrammazione();
    const std::uint8_t aree = AreeDi(inizio, fine);
    s.CodiceCancellazione = codice;
    s.AreeCancellazione = std::uint8_t(aree & ~s.AreeNonIntegre);
    ImpostoAree(s.AreeNonIntegre | aree);
}

void CancellazioneRifiutata(int codice)
{
    StatoProgrammazione &s = statoProgrammazione();
    if (codice != s.CodiceCancellazione)
        return;
    const std::uint8_t aree = std::exchange(s.AreeCancellazione, 0);
    s.CodiceCancellazione = -1;
    ImpostoAree(std::uint8_t(s.AreeNonIntegre & ~aree));
}

void SegnoAreaScritta(std::uint32_t inizio, std::uint32_t fine)
{
    StatoProgrammazione &s = statoProgrammazione();
    s.CodiceCancellazione = -1;
    s.AreeCancellazione = 0;
    ImpostoAree(std::uint8_t(s.AreeNonIntegre & ~AreeDi(inizio, fine)));
}

void OsservoEcuNonIntegra(std::function<void()> osservatore)
{
    osservatoreEcuNonIntegra() = std::move(osservatore);
}

QString TestoEcuNonIntegra()
{
    return shell::TestoSegnalazioni("SEGNALAZIONE_86");
}

void AvvisoEcuNonIntegra()
{
    if (statoProgrammazione().EcuNonIntegra)
        shell::VisualizzoMessaggio(TestoEcuNonIntegra(), shell::Tasti::OK, shell::TestoSegnalazioni("TITOLO_1"));
}

} // namespace ecu
