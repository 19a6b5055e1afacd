#include "ecu/Richieste.h"

namespace ecu {

namespace {

// Holds the code and the flags; sends nothing, so every list is at its end.
class RichiesteAssenti final : public ServiziRichieste
{
public:
    int CodiceRichiesta() const override { return codice_; }
    void ImpostoCodiceRichiesta(int codice) override { codice_ = codice; }
    void ImpostoPossoInviare(bool) override {}
    bool TimeOutAttivo() const override { return false; }
    void FermoTimeOut() override {}
    void RiarmoTimeOut(int) override {}
    bool InvioProssimaRichiesta(Lista) override { return false; }
    void ChiudoLista(Lista) override {}
    double PausaTraMessaggi() const override { return 0.0; }
    void PuntatorePredefinito() override {}
    void ChiudoFileAperti() override {}
    void MostroCollegato() override {}
    void AzzeroPerAvvio() override { codice_ = -1; }

private:
    int codice_ = -1;
};

RichiesteAssenti assenti;
ServiziRichieste *inUso = nullptr;

} // namespace

void ImpostoServiziRichieste(ServiziRichieste *servizi)
{
    // Only the pointer is kept, so the object must stay alive until another one, or nullptr, is
    // installed.
    inUso = servizi;
}

ServiziRichieste &richieste()
{
    // Chosen afresh at each call; a reference obtained earlier still points to the previous
    // services.
    return inUso ? *inUso : assenti;
}

} // namespace ecu
