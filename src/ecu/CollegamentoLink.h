#pragma once
// The ECU model plugged into the serial link: the request services of the answer handlers
// served by the link's state, timers and notices, and the handlers registered with the
// link's answer dispatcher (0x61 answers of every LID but the live ones, 0x7B, 0x6C).
#include "ecu/Richieste.h"

#include <functional>

namespace ecu {

class RichiesteLink final : public ServiziRichieste
{
public:
    int CodiceRichiesta() const override;
    void ImpostoCodiceRichiesta(int codice) override;
    void ImpostoPossoInviare(bool possoInviare) override;
    bool TimeOutAttivo() const override;
    void FermoTimeOut() override;
    void RiarmoTimeOut(int millisecondi) override;
    bool InvioProssimaRichiesta(Lista lista) override;
    void ChiudoLista(Lista lista) override;
    QByteArray RichiestaInVolo() const override;
    double PausaTraMessaggi() const override;
    void PuntatorePredefinito() override;
    void ChiudoFileAperti() override;
    void MostroCollegato() override;
    void SegnaloFallimento(const QString &motivo) override;
    void AzzeroPerAvvio() override;
};

// Files other subsystems keep open across answers (the download file...): each registers
// how to close it; the failure path of the handlers closes them all.
void RegistroChiusuraFile(std::function<void()> chiusura);
void AzzeroChiusureFile();

// Installs RichiesteLink, registers the three handlers with the link's dispatcher, has the
// closing of a screen stop its lists through the link (ChiusuraVideata) and lets the link
// read StatoTaratura.
void CollegoAlLink();

// What the program calls once before the shell's start-up: CollegoAlLink, the live data
// plugged in (CollegoDatiLive), the parameter-set arms of the screens, the block reads with
// the reading screen, and InizializzoParametri registered among the start-up initialisations.
void PreparoEcu();

} // namespace ecu
