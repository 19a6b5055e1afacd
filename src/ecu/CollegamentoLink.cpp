/*
 * Joins the ECU model to the serial link in both directions. Outwards, the request services
 * forward to the link's shared state, timer and lists, so the answer handlers act on the link
 * without knowing it. Inwards, PreparoEcu first installs those services and the answer handlers,
 * then fills the reading arms' registry one subject after another. The functions that close open
 * files sit in a list of their own, run when a handler asks for it.
 */
#include "ecu/CollegamentoLink.h"

#include "ecu/InizializzoParametri.h"
#include "ecu/Interprete.h"
#include "ecu/Stato.h"
#include "ecu/changeover/BracciCommutazione.h"
#include "ecu/installation/Installazione.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/live/CollegamentoLive.h"
#include "ecu/sensors/ParametriGiri.h"
#include "ecu/sensors/TaraturaTPS.h"
#include "ecu/sensors/TaraturePressione.h"
#include "ecu/transients/SetTransitori.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "shell/GestioneVideate.h"

#include <vector>

namespace ecu {

namespace {
// Built on first use, so a subsystem may register before anything else here has run.
std::vector<std::function<void()>> &chiusure()
{
    static std::vector<std::function<void()>> c;
    return c;
}
} // namespace

int RichiesteLink::CodiceRichiesta() const
{
    return kline::stato().CodiceRichiesta;
}

void RichiesteLink::ImpostoCodiceRichiesta(int codice)
{
    kline::stato().CodiceRichiesta = codice;
}

void RichiesteLink::ImpostoPossoInviare(bool possoInviare)
{
    kline::stato().PossoInviare = possoInviare;
}

bool RichiesteLink::TimeOutAttivo() const
{
    return kline::stato().TimeOutReq.enabled();
}

void RichiesteLink::FermoTimeOut()
{
    kline::stato().TimeOutReq.fermo();
}

void RichiesteLink::RiarmoTimeOut(int millisecondi)
{
    // Stopping first drops the wait under way, so the new one counts its full length from this
    // call.
    kline::TimerLink &t = kline::stato().TimeOutReq;
    t.fermo();
    t.avvio(millisecondi);
}

namespace {
kline::ListaRichieste &listaLink(Lista lista)
{
    // By reference, so that sending and closing work on the link's own list; any value but
    // CodaMessaggi means SequenzaMessaggi.
    return lista == Lista::CodaMessaggi ? kline::stato().CodaMessaggi : kline::stato().SequenzaMessaggi;
}
} // namespace

bool RichiesteLink::InvioProssimaRichiesta(Lista lista)
{
    return kline::InvioProssimaRichiesta(listaLink(lista));
}

void RichiesteLink::ChiudoLista(Lista lista)
{
    kline::ConcludoLista(listaLink(lista));
}

QByteArray RichiesteLink::RichiestaInVolo() const
{
    return kline::stato().UltimaRichiesta.Messaggio;
}

double RichiesteLink::PausaTraMessaggi() const
{
    // Counted from the answer: the handler's own work is part of the pause, not added to it.
    return kline::PausaDopoRisposta();
}

void RichiesteLink::PuntatorePredefinito()
{
    emit kline::avvisi().puntatoreOccupato(false);
}

void RichiesteLink::ChiudoFileAperti()
{
    // Run in order of registration and kept in the list, so a closing function must bear being
    // called again with its file already closed.
    for (const auto &chiusura : chiusure())
        chiusura();
}

void RichiesteLink::MostroCollegato()
{
    emit kline::avvisi().segnalazione(kline::CompongoTestoCollegato(), kline::ColoreCollegato());
}

void RichiesteLink::SegnaloFallimento(const QString &motivo)
{
    auto &s = kline::stato();
    s.FallimentoGestore = true;
    s.MotivoFallimento = motivo;
}

void RichiesteLink::AzzeroPerAvvio()
{
    kline::AzzeroStatoLink();
    // The identity met before: fixed-length texts of blanks.
    kline::stato().IdentitaPrecedente = {QString(14, u' '), QString(11, u' '), QString(4, u' ')};
}

void RegistroChiusuraFile(std::function<void()> chiusura)
{
    chiusure().push_back(std::move(chiusura));
}

void AzzeroChiusureFile()
{
    chiusure().clear();
}

void PreparoEcu()
{
    CollegoAlLink();
    CollegoDatiLive();
    RegistroBracciImpianto(BracciLettura());
    RegistroBracciTarature(BracciLettura());
    RegistroBracciCommutazione(BracciLettura());
    RegistroBracciGiri(BracciLettura());
    RegistroBracciTPS(BracciLettura());
    RegistroBracciLambda(BracciLettura());
    RegistroBracciTransitori(BracciLettura());
    PreparoLettura();
    RegistroAvvio();
}

void CollegoAlLink()
{
    // Static, because the pointer handed over is used long after this function returns.
    static RichiesteLink servizi;
    ImpostoServiziRichieste(&servizi);
    // The counter is an int: a std::uint8_t would wrap from 255 to 0 and the loop would never end.
    // Live LIDs are passed over, so their answers do not reach InterpretoLetturaParametri from
    // here.
    for (int lid = 0; lid < 256; ++lid) {
        if (!LidDatiTempoReale(std::uint8_t(lid)))
            kline::RegistroGestoreLettura(std::uint8_t(lid), &InterpretoLetturaParametri);
    }
    kline::RegistroGestoreServizio(0x7B, &ProseguoDopoScrittura);
    kline::RegistroGestoreServizio(0x6C, &GestiscoDefinizioneDati);
    shell::agganciVideate().FermoSequenze = [] { kline::ChiusuraVideata(); };
    // The lambda self-learning keeps the periodic list on its live record.
    kline::agganci().StatoTaratura = [] { return stato().StatoTaratura; };
}

} // namespace ecu
