#pragma once
// The screens' opening member (ecu/AperturaVideata.h) and what an online screen registers with
// the link at start-up: its steps and negative band reach the open screen of its type.
#include "ecu/AperturaVideata.h"
#include "kline/Richieste.h"
#include "shell/GestioneVideate.h"

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>

namespace screens {

using ecu::AperturaVideata;
using ecu::PostoUscita;
using ecu::PostoVideata;
using ecu::PostoVista;

// A step of the link (a request code's time-out, the link's return, a negative answer's
// give-up) sent to the open screen of its type, with the request code when the screen's step
// takes one; nothing while none is open.
template <class Videata, class Passo>
std::function<void(int)> PassoAperta(Passo passo)
{
    return [passo](int codice) {
        Videata *v = AperturaVideata<Videata>::Aperta();
        if (!v)
            return;
        if constexpr (std::is_invocable_v<Passo, Videata &, int>)
            std::invoke(passo, *v, codice);
        else
            std::invoke(passo, *v);
    };
}

// What an online screen registers at start-up: its form under its name; the link's steps of
// its request code, the time-out to TimeOutRichiesta(codice) and, when the screen has one, the
// link's return to RipresaCollegamento(); the give-up of a negative answer with a code of
// primo..ultimo to RinunciaNegativa(codice). All of them reach the screen of this type that
// is open.
template <class Videata>
void RegistroVideataAperta(const QString &nome, int codice, int primo, int ultimo)
{
    shell::RegistroVideata(nome, [](QWidget *parent) { return std::make_unique<Videata>(parent); });
    kline::PassiVideata passi;
    passi.TimeOut = PassoAperta<Videata>(&Videata::TimeOutRichiesta);
    if constexpr (requires { &Videata::RipresaCollegamento; })
        passi.Ripresa = PassoAperta<Videata>(&Videata::RipresaCollegamento);
    kline::RegistroPassiVideata(codice, passi);
    kline::RegistroBandaNegativa(primo, ultimo, PassoAperta<Videata>(&Videata::RinunciaNegativa));
}

} // namespace screens
