/*
 * Turns the current or saved transient values into ECU write requests and places them in the
 * shared message queue. Each composer names its record identifiers and leaves the work to Mando,
 * which builds the payloads, queues them and, if asked, starts the sending. Callers can chain
 * composers by giving successive positions and a nonzero avvio on the last one only.
 */
#include "screens/transients/Transitori.h"

#include "ecu/installation/SetImpianto.h"
#include "ecu/transients/FileTransitori.h"
#include "ecu/transients/SetTransitori.h"
#include "kline/StatoLink.h"
#include "screens/CodaScritture.h"

#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace screens {

namespace {

// Builds every request before anything goes into the queue, then queues them from posizione.
void Mando(std::initializer_list<std::uint8_t> lid, int codice, int copia, int posizione, int avvio)
{
    if (!kline::stato().Collegato)
        return;
    const int voci = int(lid.size());
    // One entry beyond the requests must exist for the end mark, and it is demanded even when
    // avvio is 0: four requests from position 0 need a queue of at least five.
    if (posizione < 0 || posizione + voci >= kline::NumeroVociLista)
        throw std::out_of_range("write queue index out of range");
    std::vector<QByteArray> richieste;
    if (copia == 0 || copia == 1) {
        for (std::uint8_t l : lid)
            richieste.push_back(ecu::PayloadTranRil(l, ecu::parametri(), ecu::statoTransitori(), copia,
                                                    kline::stato().VersioneSoftware));
    }
    for (std::size_t i = 0; i < richieste.size(); ++i)
        AccodoScrittura(richieste[i], posizione + int(i), true, codice);
    if (!avvio)
        return;
    kline::ListaRichieste &coda = codaMessaggi();
    // Four requests from position 2 fill entries 2 to 5, and the mark goes into 6. Sending
    // restarts from entry 0, so requests queued earlier with avvio 0 go out first.
    coda.CodiceLista[std::size_t(posizione + voci)] = -1;
    coda.MessaggioLista[std::size_t(posizione + voci)].clear();
    coda.PosizioneLista = 0;
    AvvioCoda();
}

} // namespace

bool PrendoDatiFileTranRil(const QString &fileParametri, const QString &fileMappe)
{
    return ecu::PrendoDatiFileTranRil(fileParametri, fileMappe, &ecu::LeggoSoftwareImmagine);
}

void MandoTransitoriRilasci(int codice, int copia, int posizione, int avvio)
{
    // The order of the identifiers is the order of the queue entries.
    Mando({ecu::LidSoglieTransitori, ecu::LidPortataTransitori, ecu::LidSoglieRilasci, ecu::LidPortataRilasci},
          codice, copia, posizione, avvio);
}

void MandoParametriTR(int codice, int copia, int posizione, int avvio)
{
    Mando({ecu::LidFilmTransitori}, codice, copia, posizione, avvio);
}

void MandoDatiFreddo(int codice, int copia, int posizione, int avvio)
{
    Mando({ecu::LidAvviamentoFreddo}, codice, copia, posizione, avvio);
}

void MandoDatiRitorno(int codice, int copia, int posizione, int avvio)
{
    Mando({ecu::LidRitornoBenzina}, codice, copia, posizione, avvio);
}

void MandoParametriOL(int codice, int copia, int posizione, int avvio)
{
    Mando({ecu::LidStrategiaOL}, codice, copia, posizione, avvio);
}

void RegistroScrittureTranRil()
{
    ecu::ScrittureTranRil s;
    s.MandoTransitoriRilasci = &MandoTransitoriRilasci;
    s.MandoParametriTR = &MandoParametriTR;
    s.MandoDatiFreddo = &MandoDatiFreddo;
    s.MandoDatiRitorno = &MandoDatiRitorno;
    s.MandoParametriOL = &MandoParametriOL;
    ecu::ImpostoScrittureTranRil(s);
}

} // namespace screens
