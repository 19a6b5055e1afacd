#pragma once
// The frames of the three answer handlers of the ECU model: parameter-set answers (0x61),
// write confirmations (0x7B) and data-definition answers (0x6C). Each selects its arms by
// the LID; an arm runs its own acceptance test and says whether the answer was its own. A
// LID without an arm, or whose arms all decline, changes nothing (the answer time-out keeps
// running); when a declining arm had stopped the time-out, it is restarted at 200 ms. Any exception inside an arm takes the failure path: the open files closed (not
// for data definitions), the request code put back to its value at entry and the answer
// time-out re-armed at 200 ms, so that the link's late-answer path takes over.
#include "ecu/Richieste.h"
#include "ecu/Risposta.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace ecu {

constexpr int TimeOutFallimento = 200;

enum class Esito {
    Gestita,    // the arm accepted the answer and handled it
    NonMia      // the arm's acceptance test failed: the answer is dropped (or tried on)
};

using Braccio = std::function<Esito(const Risposta &)>;

// Arms by LID; several arms may share a LID and are tried in the order of registration.
class RegistroBracci
{
public:
    void Registro(std::uint8_t lid, Braccio braccio);
    bool HaBraccio(std::uint8_t lid) const;
    // The first arm of the answer's LID that accepts it; NonMia when none does.
    Esito Eseguo(const Risposta &risposta) const;
    void Svuoto() { bracci_.clear(); }

private:
    std::map<std::uint8_t, std::vector<Braccio>> bracci_;
};

// The three registries; they start with the arms built here (0xA7 and the screen-write
// confirmations). AzzeroBracci returns them to that start (tests).
RegistroBracci &BracciLettura();
RegistroBracci &BracciScrittura();
RegistroBracci &BracciDefinizione();
void AzzeroBracci();

// Entry points, called by the answer dispatcher with the answer payload.
void InterpretoLetturaParametri(const QByteArray &risposta);
void ProseguoDopoScrittura(const QByteArray &risposta);
void GestiscoDefinizioneDati(const QByteArray &risposta);

// The 0x61 LIDs of the live-data interpreter; every other 0x61 goes to the parameter sets.
bool LidDatiTempoReale(std::uint8_t lid);

// An arm whose acceptance test failed and whose answer hands the exchange to the late-answer
// path at once: the answer time-out restarted at 200 ms. The answer counts as handled.
Esito RiarmoDopoRifiuto();

// The failure path of a handler; motivo says why to the installer (may be empty).
void PercorsoFallimento(int codiceIngresso, bool chiudoFile, const QString &motivo = QString());

// Steps of the common arm shape. ProseguoLista pauses PausaTraMessaggi (when asked) and sends
// the list's next request: true when one went out (the call then ends). ConcludoLista is the
// end of a read list: the screen's display routine, request code -1, the list closed, the
// form enabled, the default pointer and sending allowed again.
bool ProseguoLista(Lista lista, bool pausa = true);
void ConcludoLista(Lista lista);

constexpr int QualsiasiVideata = -1;

// The common shape of a parameter-set arm, filled in by each set:
//   acceptance (screen and code) -> answer timer stopped -> decoding and storing ->
//   the arm's own step -> pause -> next request of the list -> at its end ConcludoLista,
//   then the arm's own end.
// A store-then-test arm stops the timer and decodes before it tests.
struct FormaBraccio
{
    int videata = QualsiasiVideata;         // VideataAttiva required, or any screen
    std::vector<int> codici;                // accepted request codes; empty: any code
    bool riarmoSeRifiutata = false;         // failed test: restart at 200 ms instead of drop
    bool memorizzoPrimaDelTest = false;
    Lista lista = Lista::SequenzaMessaggi;
    bool pausa = true;
    std::function<void(const Risposta &)> decodifico;
    std::function<void()> accettata;        // accepted, before the next request of the list
    std::function<void()> conclusione;      // at the end of the list, before ConcludoLista
    std::function<void()> fine;             // after the end of the list
};

Braccio CreoBraccio(FormaBraccio forma);

} // namespace ecu
