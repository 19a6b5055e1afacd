#include "programming/RifiutoVersioni.h"

#include "ecu/images/FileS19.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

namespace programming {

namespace {

// The project's reason told after the refusal's own text, by why they do not go together.
const char *ChiaveMotivo(ecu::images::EsitoVersioni esito)
{
    switch (esito) {
    case ecu::images::EsitoVersioni::PiuRecente: return "MOTIVO_VERSIONI.PIU_VECCHIA";
    case ecu::images::EsitoVersioni::AltraFamiglia: return "MOTIVO_VERSIONI.ALTRA_FAMIGLIA";
    case ecu::images::EsitoVersioni::AltraVariante: return "MOTIVO_VERSIONI.ALTRA_VARIANTE";
    case ecu::images::EsitoVersioni::Illeggibile:
    case ecu::images::EsitoVersioni::Adatte: break;
    }
    return "MOTIVO_VERSIONI.NON_CONFRONTABILE";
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
    const ecu::images::EsitoVersioni esito = ecu::images::ConfrontoVersioniMotivato(fattoPer, target);
    if (esito == ecu::images::EsitoVersioni::Adatte)
        return {};
    const bool mappe = materiale == MaterialeVersioni::Mappe;
    RifiutoVersioni r;
    r.chiave = mappe ? QStringLiteral("SEGNALAZIONE_80") : QStringLiteral("SEGNALAZIONE_58");
    r.chiaveMotivo = QString::fromLatin1(ChiaveMotivo(esito));
    const shell::Edizione &e = shell::edizione();
    const QString testo = shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), r.chiave, {Mostrato(fattoPer), Mostrato(target)})
                          + u' ' + shell::TestoSegnalazioni(ChiaveMotivo(esito));
    r.testo = mappe ? shell::SostituiscoMarcatore(testo, QStringLiteral("Axx"), e.EstMappe)
                    : shell::SostituiscoMarcatore(testo, QStringLiteral("Fxx"), e.EstImmagine);
    return r;
}

} // namespace programming
