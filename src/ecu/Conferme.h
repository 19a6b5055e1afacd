#pragma once
// Write confirmations (0x7B) of the parameter screens and data-definition answers (0x6C).
//
// A screen writes its sets through the write queue with a "stay" code when the user confirms
// and stays, and an "exit" code when the user leaves; the confirmation of the last queued
// write with an exit code closes the screen. The table below holds, per LID and screen, the
// codes accepted and what the end of the queue does; every row follows one shape:
//   accept (screen, code) -> answer timer stopped -> the stay copy (ValoreFile := Valore of
//   the values this write carried) where the row has one -> pause -> next queued write;
//   at the end: sending allowed, default pointer, queue closed, form enabled, the screen's
//   FineScrittura hook, the screen closed for an exit code, request code -1.
// A single write (no queue) skips the pause and the next write.
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"

#include <cstdint>
#include <functional>
#include <span>

namespace ecu {

enum class Fine {
    Resta,          // the screen stays
    ChiudoGuidata,  // closed; next guided step during the guided installation
    ChiudoMenu,     // closed; main menu even during the guided installation
    MenuPrincipale  // straight back to the main menu (actuator test)
};

struct CodiceConferma
{
    int codice = -1;
    Fine fine = Fine::Resta;
    bool singola = false;           // single write: no pause, no next write
    void (*copia)(Parametri &) = nullptr;   // stay copy of the values now in the ECU
};

struct ConfermaVideata
{
    std::uint8_t lid;
    int videata;                    // VideataAttiva required, or QualsiasiVideata
    std::array<CodiceConferma, 4> codici;
};

std::span<const ConfermaVideata> TabellaConferme();

// Registers one arm per row of the table.
void RegistroConfermeVideate(RegistroBracci &registro);

// A write of this LID acknowledged in another form than 0x7B (a screen whose ECU answers a
// write with the read answer): the table's rows of the LID run as for a confirmation;
// allaFine, when given, at the end of the queue before the row's ending. NonMia when no row
// takes the screen in front and the request code.
Esito ConfermoScrittura(std::uint8_t lid, const std::function<void()> &allaFine = {});

// The data-definition answers of the self-adaptivity (0xA1, code 201) and transient
// (0xA3, code 300) start-up lists.
void RegistroDefinizioniDati(RegistroBracci &registro);

// What the self-adaptivity screen's map-state tooltip is built from at the end of its
// start-up list: the row is bit 4 of AbilSensoriLambda, the state word the configuration of
// lambda probe 1.
struct ArgomentiStatoMappa
{
    int riga = 0;
    double statoSonda = 0.0;
};
ArgomentiStatoMappa ArgomentiTooltipStatoMappa(const Parametri &p);

} // namespace ecu
