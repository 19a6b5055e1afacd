#include "programming/RifiutoVersioni.h"

#include "ecu/images/FileS19.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

namespace programming {

namespace {

// The keys of each reason, for the calibration file and for the maps.
struct ChiaviVersioni
{
    const char *parametri;
    const char *mappe;
};

ChiaviVersioni ChiaviDi(EsitoVersioni esito)
{
    switch (esito) {
    case EsitoVersioni::PiuRecente: return {"SEGNALAZIONE_58", "SEGNALAZIONE_80"};
    case EsitoVersioni::AltraFamiglia: return {"ALTRA_FAMIGLIA_58", "ALTRA_FAMIGLIA_80"};
    case EsitoVersioni::AltraVariante: return {"ALTRA_VARIANTE_58", "ALTRA_VARIANTE_80"};
    case EsitoVersioni::Illeggibile:
    case EsitoVersioni::Adatte: break;
    }
    return {"NON_CONFRONTABILE_58", "NON_CONFRONTABILE_80"};
}

// An identifier as the text shows it: its printable characters, trimmed (a map name is padded
// with zero bytes).
QString Mostrato(const QString &identificativo)
{
    QString s;
    for (QChar c : identificativo)
        if (c.isPrint())
            s += c;
    return s.trimmed();
}

} // namespace

RifiutoVersioni ControlloVersioni(MaterialeVersioni materiale, const QString &fattoPer, const QString &target)
{
    const EsitoVersioni esito = ConfrontoVersioniMotivato(fattoPer, target);
    if (esito == EsitoVersioni::Adatte)
        return {};
    const ChiaviVersioni chiavi = ChiaviDi(esito);
    const bool mappe = materiale == MaterialeVersioni::Mappe;
    RifiutoVersioni r;
    r.chiave = QString::fromLatin1(mappe ? chiavi.mappe : chiavi.parametri);
    const shell::Edizione &e = shell::edizione();
    const QString testo = shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), r.chiave, {Mostrato(fattoPer), Mostrato(target)});
    r.testo = mappe ? shell::SostituiscoMarcatore(testo, QStringLiteral("Axx"), e.EstMappe)
                    : shell::SostituiscoMarcatore(testo, QStringLiteral("Fxx"), e.EstImmagine);
    return r;
}

} // namespace programming
