/*
 * Compares the catalogue's failure number with the one kept at construction, and sends one notice
 * when they differ.
 */
#include "screens/AvvisoCatalogo.h"

#include "catalog/Catalogo.h"
#include "kline/ListeSeguite.h"
#include "shell/File.h"
#include "shell/Testi.h"

namespace screens {

AvvisoCatalogo::AvvisoCatalogo(const char *chiave)
    : chiave_(QString::fromLatin1(chiave)), guasti_(catalog::UltimoGuastoCatalogo().numero)
{
}

void AvvisoCatalogo::Segnalo()
{
    const catalog::GuastoCatalogo &g = catalog::UltimoGuastoCatalogo();
    if (segnalato_ || g.numero == guasti_)
        return;
    // Set before the text is composed, so later calls return at once; only the failure that is
    // latest at this moment gets named.
    segnalato_ = true;
    const QString motivo = catalog::MotivoDatabase(g.esito, g.dettaglio, QString::fromLatin1(catalog::ChiavePassword));
    kline::AvvisoInterruzione(shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), chiave_,
                                  {shell::PercorsoMostrato(g.file), motivo}));
}

} // namespace screens
