/*
 * Registers with the interpreter one arm for each of the tank, changeover and actuator-test read
 * answers. Forma gives them a common shape: one request code, and a decoder that stores the answer
 * and then tells the screen in front; the test arm gets further conditions before it is built.
 */
#include "ecu/changeover/BracciCommutazione.h"

#include "ecu/Parametri.h"
#include "ecu/Videata.h"
#include "ecu/changeover/SetCommutazione.h"
#include "ecu/changeover/SetSerbatoio.h"
#include "ecu/changeover/SetTestAttuatori.h"
#include "shell/Stato.h"

namespace ecu {

namespace {

FormaBraccio Forma(std::uint8_t lid, int codice, std::function<void(const Risposta &)> memorizzo)
{
    FormaBraccio forma;
    forma.codici = {codice};
    // SetLetto must follow the decoder: when that throws, as the changeover one does on a short
    // answer, the screen is not told of a set that was not stored.
    forma.decodifico = [lid, memorizzo = std::move(memorizzo)](const Risposta &r) {
        memorizzo(r);
        videataInFronte().SetLetto(lid);
    };
    return forma;
}

} // namespace

void RegistroBracciCommutazione(RegistroBracci &registro)
{
    registro.Registro(LidSerbatoio, CreoBraccio(Forma(LidSerbatoio, CodiceLetturaSerbatoio, [](const Risposta &r) {
        DecodificoSerbatoio(r, parametri(), shell::stato().ModoOffline, EdizioneTKRSerbatoio());
    })));

    registro.Registro(LidCommutazione, CreoBraccio(Forma(LidCommutazione, CodiceLetturaCommutazione, [](const Risposta &r) {
        DecodificoCommutazione(r, parametri(), commutazione(), shell::edizione().modello93());
    })));

    FormaBraccio test = Forma(LidTestAttuatori, CodiceLetturaTest, [](const Risposta &r) {
        DecodificoTestAttuatori(r, testAttuatori(), stato());
    });
    test.videata = shell::CodiceVideata::TestAttuatori;
    test.riarmoSeRifiutata = true;
    test.pausa = false;
    registro.Registro(LidTestAttuatori, CreoBraccio(std::move(test)));
}

} // namespace ecu
