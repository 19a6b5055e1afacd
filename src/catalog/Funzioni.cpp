/*
 * Turns the catalogue row of a hardware code into two features and stores them in the link's
 * state. PreparoCatalogo installs the hook; when it runs, CercoFunzioni fetches the row and
 * FunzioniDaCilindri decides from it.
 */
#include "catalog/Funzioni.h"

#include "catalog/Catalogo.h"
#include "kline/Avvisi.h"
#include "kline/StatoLink.h"
#include "shell/Stato.h"

namespace catalog {

FunzioniCentralina FunzioniDaCilindri(const std::optional<DatiCilindri> &riga, bool edizioneKPW)
{
    FunzioniCentralina f;
    if (!riga)
        return f;
    // Tested first, so a stored false does not count in this edition.
    if (edizioneKPW)
        f.CentralinaModificabile = true;
    else if (riga->Modificabile)
        f.CentralinaModificabile = *riga->Modificabile;
    if (riga->oem())
        f.TipoProdottoECU = 2;
    return f;
}

FunzioniCentralina CercoFunzioni(const QString &codiceHardware, bool edizioneKPW)
{
    std::optional<DatiCilindri> riga;
    if (AproDBCilindri())
        riga = CercoCilindri(codiceHardware, QString::fromLatin1(NomeDbCilindri));
    ChiudoDBCilindri();
    return FunzioniDaCilindri(riga, edizioneKPW);
}

void AbilitoFunzioni()
{
    auto &s = kline::stato();
    const FunzioniCentralina f = CercoFunzioni(s.IdentificazioneECU.CodiceHardware, shell::edizione().EdizioneKPW);
    // Both are written even without a row, so nothing of the previous ECU remains.
    s.TipoProdottoECU = f.TipoProdottoECU;
    s.CentralinaModificabile = f.CentralinaModificabile;
}

void PreparoCatalogo()
{
    kline::agganci().AbilitoFunzioni = [] { AbilitoFunzioni(); };
}

} // namespace catalog
