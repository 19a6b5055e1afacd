/*
 * Decides what follows when the ECU confirms a write. A constant table ties each LID, and where
 * needed the active screen, to the request codes it accepts, the values to copy and the way the
 * screen ends. Confermo runs a row: it updates the file copies, sends the next queued write and,
 * once none is left, frees the link and tells the screen in front. The registered arms and
 * ConfermoScrittura both go through it. Data definitions follow a shorter path of the same shape
 * on SequenzaMessaggi.
 */
#include "ecu/Conferme.h"

#include "ecu/Videata.h"
#include "shell/Stato.h"

#include <initializer_list>

namespace ecu {

namespace {

template <class Gruppo>
void CopioInFile(Gruppo &gruppo)
{
    for (auto &record : gruppo)
        record.ValoreFile = record.Valore;
}

// The values each write of the transient and release group carried: 0xB0 and 0xB2 carry
// their scalar thresholds and the enable beside their 16 thresholds.
void CopioSoglie(Parametri &p, std::initializer_list<std::size_t> soglie)
{
    for (std::size_t i : soglie)
        p.SoglieTranRil[i].ValoreFile = p.SoglieTranRil[i].Valore;
    p.AbilTransitori.ValoreFile = p.AbilTransitori.Valore;
}

void CopiaSoglieTransitori(Parametri &p)
{
    CopioInFile(p.SoglieTransitori);
    // Scalars 0 to 3 and 10 go with 0xB0, 5 to 8 with 0xB2, so confirming one write leaves the
    // other's file copies alone.
    CopioSoglie(p, {0, 1, 2, 3, 10});
}

void CopiaPortateTransitori(Parametri &p)
{
    CopioInFile(p.PortateTransitori);
}

void CopiaSoglieRilasci(Parametri &p)
{
    CopioInFile(p.SoglieRilasci);
    CopioSoglie(p, {5, 6, 7, 8});
}

void CopiaPortateRilasci(Parametri &p)
{
    CopioInFile(p.PortateRilasci);
}

void CopiaRitorno(Parametri &p)
{
    CopioInFile(p.DatiRitorno);
}

void CopiaFreddo(Parametri &p)
{
    p.DatiFreddo.ValoreFile = p.DatiFreddo.Valore;
}

void CopiaFilm(Parametri &p)
{
    CopioInFile(p.ParametriTR);
}

void CopiaStrategiaOL(Parametri &p)
{
    p.AbilStrategiaOL.ValoreFile = p.AbilStrategiaOL.Valore;
    CopioInFile(p.ParametriOL);
    p.DeltaOL.ValoreFile = p.DeltaOL.Valore;
}

namespace V = shell::CodiceVideata;
constexpr auto R = Fine::Resta;
constexpr auto G = Fine::ChiudoGuidata;
constexpr auto M = Fine::ChiudoMenu;

constexpr CodiceConferma Stay301(void (*copia)(Parametri &))
{
    return {301, R, false, copia};
}

// The active screen separates rows of one LID: 0xBA with code 252 closes T_Lambda, while on
// Deformazione the same LID accepts 236 and 237.
constexpr ConfermaVideata Tabella[] = {
    {0xB0, QualsiasiVideata, {{{300, R}, Stay301(CopiaSoglieTransitori), {302, M}}}},
    {0xB1, QualsiasiVideata, {{{300, R}, Stay301(CopiaPortateTransitori), {302, M}}}},
    {0xB2, QualsiasiVideata, {{{300, R}, Stay301(CopiaSoglieRilasci), {302, M}}}},
    {0xB3, QualsiasiVideata, {{{300, R}, Stay301(CopiaPortateRilasci), {302, M}}}},
    {0xB4, V::T_Impianto, {{{421, G}}}},
    {0xB5, V::Deformazione, {{{235, R}, {237, M}}}},
    {0xB6, QualsiasiVideata, {{{311, R, true}, {312, G, true}}}},
    {0xBA, V::Deformazione, {{{236, R}, {237, M}}}},
    {0xBA, V::T_Lambda, {{{251, R}, {252, G}}}},
    {0xC3, QualsiasiVideata, {{{401, G, true}, {402, R}}}},
    {0xC5, V::T_Impianto, {{{421, G}}}},
    {0xC6, V::T_Impianto, {{{421, G}}}},
    {0xC8, V::T_Giri, {{{522, R}, {523, G}, {524, R}, {525, R}}}},
    {0xC9, QualsiasiVideata, {{Stay301(CopiaRitorno), {302, M}}}},
    {0xCC, V::T_TPS, {{{292, G}, {293, R}}}},
    {0xCD, V::TestAttuatori, {{{501, R}, {502, Fine::MenuPrincipale}}}},
    {0xD7, V::TranRil, {{Stay301(CopiaFreddo), {302, M}}}},
    {0xD8, V::TranRil, {{Stay301(CopiaFilm), {302, M}}}},
    {0xD9, V::T_MAP, {{{551, G}}}},
    {0xDA, V::T_PressBenz, {{{751, G}}}},
    {0xDB, V::TranRil, {{Stay301(CopiaStrategiaOL), {302, M}}}},
};

const CodiceConferma *CodiceAccettato(const ConfermaVideata &riga, int codice)
{
    for (const CodiceConferma &c : riga.codici) {
        // -1 is the link's code when no write is pending; without this test a place holding -1
        // would match a stray answer.
        if (c.codice != -1 && c.codice == codice)
            return &c;
    }
    return nullptr;
}

Esito Confermo(const ConfermaVideata &riga, const std::function<void()> &allaFine = {})
{
    ServiziRichieste &r = richieste();
    // Nothing is touched until screen and code both match, so NonMia leaves the answer whole for
    // another row or arm.
    if (riga.videata != QualsiasiVideata && shell::stato().VideataAttiva != riga.videata)
        return Esito::NonMia;
    const int codice = r.CodiceRichiesta();
    const CodiceConferma *c = CodiceAccettato(riga, codice);
    if (!c)
        return Esito::NonMia;

    r.FermoTimeOut();
    // The ECU holds what this write carried: its file copies follow at once, not only at the
    // end of the queue, so that a value confirmed earlier in a queue is not left stale.
    if (c->copia)
        c->copia(parametri());
    // With three writes queued, the first two confirmations end here and the third goes on to the
    // closing steps. A code marked singola skips the queue and closes at its first confirmation.
    if (!c->singola && ProseguoLista(Lista::CodaMessaggi))
        return Esito::Gestita;

    // Runs once the queue is finished, before the screen is enabled and told, so the screen finds
    // its effects in place.
    if (allaFine)
        allaFine();
    VideataParametri &videata = videataInFronte();
    r.ImpostoPossoInviare(true);
    r.PuntatorePredefinito();
    r.ChiudoLista(Lista::CodaMessaggi);
    videata.Abilito();
    videata.FineScrittura(riga.lid, codice);
    switch (c->fine) {
    case Fine::Resta:
        break;
    case Fine::ChiudoGuidata:
        // Outside a guided procedure this passes false, the same as ChiudoMenu.
        videata.Chiudo(shell::stato().ProceduraGuidataAttiva);
        break;
    case Fine::ChiudoMenu:
        videata.Chiudo(false);
        break;
    case Fine::MenuPrincipale:
        videata.TornoAlMenuPrincipale();
        break;
    }
    // Back to -1, so a repeated confirmation matches no row. After the switch only the link's
    // services are used, since the screen may be gone by then.
    r.ImpostoCodiceRichiesta(-1);
    return Esito::Gestita;
}

} // namespace

std::span<const ConfermaVideata> TabellaConferme()
{
    return Tabella;
}

void RegistroConfermeVideate(RegistroBracci &registro)
{
    // The arm keeps a reference to its row, which is sound because the table lasts as long as the
    // program.
    for (const ConfermaVideata &riga : Tabella)
        registro.Registro(riga.lid, [&riga](const Risposta &) { return Confermo(riga); });
}

Esito ConfermoScrittura(std::uint8_t lid, const std::function<void()> &allaFine)
{
    for (const ConfermaVideata &riga : Tabella) {
        // Gestita may also mean that the next queued write has just gone out, in which case
        // allaFine has not run yet.
        if (riga.lid == lid && Confermo(riga, allaFine) == Esito::Gestita)
            return Esito::Gestita;
    }
    return Esito::NonMia;
}

ArgomentiStatoMappa ArgomentiTooltipStatoMappa(const Parametri &p)
{
    // Takes bit 4 alone: 0x10 gives 1, 0x2F gives 0.
    const int abilitazioni = int(p.AbilSensoriLambda.Valore);
    return {(abilitazioni >> 4) & 1, p.SondaLambda[0].ConfigSonda.Valore};
}

void RegistroDefinizioniDati(RegistroBracci &registro)
{
    struct Definizione
    {
        std::uint8_t lid;
        int codice;
    };
    static constexpr Definizione definizioni[] = {{0xA1, 201}, {0xA3, 300}};
    for (const Definizione &d : definizioni) {
        registro.Registro(d.lid, [d](const Risposta &) {
            ServiziRichieste &r = richieste();
            if (r.CodiceRichiesta() != d.codice)
                return Esito::NonMia;
            r.FermoTimeOut();
            if (ProseguoLista(Lista::SequenzaMessaggi))
                return Esito::Gestita;
            r.PuntatorePredefinito();
            // Code and list are cleared before the screen is told, so a code set inside
            // FineDefinizioneDati stays.
            r.ImpostoCodiceRichiesta(-1);
            r.ChiudoLista(Lista::SequenzaMessaggi);
            videataInFronte().FineDefinizioneDati(d.lid);
            videataInFronte().Abilito();
            r.ImpostoPossoInviare(true);
            return Esito::Gestita;
        });
    }
}

} // namespace ecu
