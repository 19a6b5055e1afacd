/*
 * Builds request payloads as raw bytes, without the header and checksum that CreoTrama adds.
 */
#include "Servizi.h"

namespace kline {

QByteArray RichiestaSeme()
{
    const char richiesta[] = {char(ServizioAccessoSicuro), char(SottofunzioneSeme)};
    return QByteArray(richiesta, sizeof richiesta);
}

QByteArray RichiestaAvvioComunicazione() { return QByteArray(1, char(0x81)); }
QByteArray RichiestaAvvioSessione() { return QByteArray("\x10\x81", 2); }
QByteArray RichiestaMantenimento() { return QByteArray(1, char(0x3E)); }

QByteArray RichiestaReset()
{
    return QByteArray("\x11\x01", 2);
}

QByteArray RichiestaCambioBaud(int baud)
{
    // Any rate other than 10400 and 19200 gets code 3, so pass only the admitted rates.
    const char codice = baud == 10400 ? 1 : baud == 19200 ? 2 : 3;
    return QByteArray("\x10\x86", 2) + QByteArray(1, codice);
}

} // namespace kline
