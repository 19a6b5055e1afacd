#pragma once
// What the answer handlers of the ECU model need of the request machinery of the serial link
// and of the main window: the request code in flight, the answer time-out, the request lists,
// the send permission, the pause between messages, the mouse pointer and the open files.
// The link installs its implementation; until then (and in tests without one) a stand-in
// that holds the values and sends nothing is used.
#include <QByteArray>
#include <QString>

#include <functional>

namespace ecu {

enum class Lista { SequenzaMessaggi, CodaMessaggi };

class ServiziRichieste
{
public:
    virtual ~ServiziRichieste() = default;

    virtual int CodiceRichiesta() const = 0;
    virtual void ImpostoCodiceRichiesta(int codice) = 0;
    virtual void ImpostoPossoInviare(bool possoInviare) = 0;

    // TimeOutReq running.
    virtual bool TimeOutAttivo() const = 0;
    // TimeOutReq disabled.
    virtual void FermoTimeOut() = 0;
    // TimeOutReq disabled, its interval set, enabled again.
    virtual void RiarmoTimeOut(int millisecondi) = 0;

    // Sends the next entry of the list; false at its end (or when the list is not running).
    virtual bool InvioProssimaRichiesta(Lista lista) = 0;
    // PosizioneLista of the list := -1.
    virtual void ChiudoLista(Lista lista) = 0;

    // The payload of the request in flight (empty when none is known); an answer that must
    // match its request is checked against it.
    virtual QByteArray RichiestaInVolo() const { return {}; }

    // PausaTraMessaggi, seconds.
    virtual double PausaTraMessaggi() const = 0;

    // The application-wide mouse pointer back to the default.
    virtual void PuntatorePredefinito() = 0;
    // Closes every file the program holds open (download file, recordings...).
    virtual void ChiudoFileAperti() = 0;
    // Status line of the main window: blue, the connected text.
    virtual void MostroCollegato() = 0;

    // The failure path handed the exchange to the late-answer path; motivo, when not empty,
    // says why in the installer's words (the system's reason of a failed file).
    virtual void SegnaloFallimento(const QString & /*motivo*/) {}

    // The link's share of the start-up reset: AzzeroIdentificazione, the identity met before
    // blanked, the link state (not linked, no request, lists and periodic list stopped, no
    // pending request, empty receive buffer, no session start) and the ECU family flags
    // from the edition.
    virtual void AzzeroPerAvvio() = 0;
};

// The services in use; the caller keeps ownership. nullptr returns to the stand-in.
void ImpostoServiziRichieste(ServiziRichieste *servizi);
ServiziRichieste &richieste();

} // namespace ecu
