#include "ecu/programming/StatoProgrammazione.h"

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

void SegnoEcuNonIntegra(bool nonIntegra)
{
    bool &stato = statoProgrammazione().EcuNonIntegra;
    if (std::exchange(stato, nonIntegra) != nonIntegra)
        NotificoEcuNonIntegra();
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
