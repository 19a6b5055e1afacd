/*
 * Queues and sends the writes of the three maps and the enable byte, and follows their
 * confirmations. A writer fills a CodaArricchim from what the grids and flag records now hold,
 * ends it with Termino and starts it with Avvio; a grid or flag must therefore be changed before
 * its row or byte is queued. A confirmed request updates the words the ECU is known to hold, and
 * the end of a list of map rows updates the undo plane. Edits, undo and the enable boxes share the
 * state of statoArricchim(), the flag records and one message list.
 */
#include "screens/adaptivity/ScrittureArricchim.h"

#include "ecu/Conferme.h"
#include "ecu/Interprete.h"
#include "ecu/Richieste.h"
#include "kline/Avvisi.h"
#include "kline/StatoLink.h"
#include "screens/CodaScritture.h"
#include "screens/adaptivity/ArricchimComune.h"
#include "shell/Conversioni.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <cmath>
#include <optional>
#include <stdexcept>

namespace screens {

bool SensoriPerAbilitazione()
{
    // Both values are rounded before the test. SegnaleGiri must be 1, while AbilSensori needs only
    // its lowest bit: 3 passes and 2 does not.
    const ecu::Parametri &p = ecu::parametri();
    return std::lround(p.SegnaleGiri.Valore) == 1 && (std::lround(p.AbilSensori.Valore) & 1);
}

void AvvisoSensoriMancanti()
{
    const QString sezione = QStringLiteral("SEGNALAZIONI");
    shell::VisualizzoMessaggio(shell::LeggoTesto(sezione, QStringLiteral("SEGNALAZIONE_71")), shell::Tasti::IconaInformazione,
                               shell::LeggoTesto(sezione, QStringLiteral("TITOLO_1")), 0);
}

using M = MappaArricchim;
using Casella = CasellaArricchim;

namespace {


bool Collegato()
{
    return kline::stato().Collegato;
}

void AccodoRiga(const VistaArricchim &vista, CodaArricchim &coda, M mappa, int riga)
{
    coda.Accodo(PayloadRiga(mappa, riga, ParoleRigaGriglia(vista, mappa, riga)), CodiceRiga(mappa));
}

// A grid from a plane, each cell with its word, the rows queued.
void PianoInGriglia(VistaArricchim &vista, CodaArricchim &coda, M mappa)
{
    const Mappa16x16 &piano = statoArricchim().PianoAnnulla(mappa);
    for (int r = 0; r < LatoMappa; ++r) {
        for (int c = 0; c < LatoMappa; ++c)
            MostroCella(vista, mappa, r, c, piano[std::size_t(r)][std::size_t(c)]);
        AccodoRiga(vista, coda, mappa, r);
    }
}

void AccodoAbilitazione(CodaArricchim &coda)
{
    coda.Accodo(PayloadAbilitazione(ByteAbilitazioneCorrente()), CodiceArricchim::Abilitazione);
}

// A click that cannot be taken: the box back to its record, AbilMB enabled as AbilTab shows.
void CasellaIndietro(VistaArricchim &vista, Casella casella, const ecu::ParametroCentralina &flag)
{
    vista.ImpostoCasellaInSilenzio(casella, Acceso(flag));
    vista.AbilitoCasella(Casella::AbilMB, vista.Spuntata(Casella::AbilTab));
}

// Refusal or link down: true when the click goes no further.
bool ClickRespinto(VistaArricchim &vista, Casella casella, const ecu::ParametroCentralina &flag)
{
    if (!SensoriPerAbilitazione()) {
        CasellaIndietro(vista, casella, flag);
        AvvisoSensoriMancanti();
        return true;
    }
    // Without a link the box goes back, so it does not show a setting the ECU never got. Offline
    // there is no ECU to write to and the click goes on.
    if (!shell::stato().ModoOffline && !Collegato()) {
        CasellaIndietro(vista, casella, flag);
        AvvisoNonScritto();
        return true;
    }
    return false;
}

// A click to take: the box's new value, its record's previous value kept for the undo and
// the record set; nothing when the click is ignored, refused or cannot be written.
std::optional<bool> ClickPreso(VistaArricchim &vista, Casella casella, ecu::ParametroCentralina &flag)
{
    if (!vista.CasellaAbilitata(casella))
        return std::nullopt;
    const bool spuntata = vista.Spuntata(casella);
    // A box that already agrees with its record asks for nothing, so this test comes before the
    // refusals and their messages.
    if (double(spuntata) == flag.Valore || ClickRespinto(vista, casella, flag))
        return std::nullopt;
    // ValoreFile still holds the last accepted value, since the callers update it only after this.
    // Ticking a clear box gives ValorePrecedente 0 and Valore 1, then ValoreFile 1.
    flag.ValorePrecedente = flag.ValoreFile;
    flag.Valore = spuntata ? 1.0 : 0.0;
    return spuntata;
}

// An enable change the undo can take back (online the undo button enabled).
void ModificaAnnullabile(VistaArricchim &vista)
{
    if (!shell::stato().ModoOffline)
        vista.AbilitoAnnullaUltima(true);
    // Sends the next undo to the enable flags instead of the last edited map, unless a predefined
    // load is still to be undone.
    statoArricchim().ModificaAnnullabile = true;
}

// An enable change accepted online: the enable byte written at once.
void ScrivoAbilitazione()
{
    if (shell::stato().ModoOffline)
        return;
    CodaArricchim coda(0);
    AccodoAbilitazione(coda);
    coda.Termino();
    coda.Avvio();
}

// The 16 words of a confirmed row write, as the ECU now holds them.
void MemorizzoConferma(const QByteArray &richiesta, int codice)
{
    StatoArricchim &s = statoArricchim();
    // A request is 0x3B, the map identifier, a sub-id and then the data; anything shorter or
    // different leaves the stored words alone.
    if (richiesta.size() < 3 || std::uint8_t(richiesta[0]) != 0x3B || std::uint8_t(richiesta[1]) != LidMappe)
        return;
    const int sotto = std::uint8_t(richiesta[2]);
    if (codice == CodiceArricchim::Abilitazione) {
        if (sotto == SottoIdAbilitazione && richiesta.size() == 4)
            s.AbilitazioneEcu = std::uint8_t(richiesta[3]);
        return;
    }
    const int mappa = codice - CodiceArricchim::Arricchimento;   // 206 enrichment, 207 petrol, 208 state
    const M m = mappa == 0 ? M::Arricchimento : mappa == 1 ? M::Benzina : M::Stato;
    const int riga = sotto & 0x0F;
    // The sub-id must name the same map as the code, and all 16 words must be there: 3 + 32 = 35
    // bytes.
    if (sotto != SottoIdRiga(m, riga) || richiesta.size() != 3 + 2 * LatoMappa)
        return;
    // The low byte comes first: 0x34, 0x12 is the word 0x1234. The cast to an unsigned byte keeps
    // values from 0x80 up from turning negative.
    for (int c = 0; c < LatoMappa; ++c)
        s.ParoleEcu[std::size_t(m)][std::size_t(riga)][std::size_t(c)] =
            std::uint8_t(richiesta[3 + 2 * c]) | (std::uint8_t(richiesta[4 + 2 * c]) << 8);
}

M MappaDelCodice(int codice)
{
    switch (codice) {
    case CodiceArricchim::Benzina:
        return M::Benzina;
    case CodiceArricchim::Stato:
        return M::Stato;
    default:
        return M::Arricchimento;
    }
}

// Runs on a confirmed write of this queue. The confirmed words are stored each time, but the
// planes, the screen and the link state change only after the last entry.
ecu::Esito ConfermoArricchim()
{
    ecu::ServiziRichieste &r = ecu::richieste();
    const int codice = r.CodiceRichiesta();
    if (codice < CodiceArricchim::Arricchimento || codice > CodiceArricchim::Abilitazione)
        return ecu::Esito::NonMia;
    MemorizzoConferma(r.RichiestaInVolo(), codice);
    r.FermoTimeOut();
    // True means the list goes on, so the work below waits for a later confirmation.
    if (ecu::ProseguoLista(ecu::Lista::CodaMessaggi))
        return ecu::Esito::Gestita;

    StatoArricchim &s = statoArricchim();
    VistaArricchim &vista = vistaArricchim();
    // The code of the last entry decides. A predefined load ends with the enable byte and skips
    // this, as CaricoMappePredefiniteOnline has already set its planes.
    if (codice != CodiceArricchim::Abilitazione) {
        const M m = MappaDelCodice(codice);
        // The undo plane takes the last-written plane before that one is refilled from the grid,
        // so it holds the map as it was before this write.
        s.PianoAnnulla(m) = s.PianoDaInviare(m);
        for (int riga = 0; riga < LatoMappa; ++riga)
            for (int c = 0; c < LatoMappa; ++c)
                s.PianoDaInviare(m)[std::size_t(riga)][std::size_t(c)] = CellaGriglia(vista, m, riga, c);
        // After an undo the button stays off, as ClickAnnullaUltima left it.
        if (!s.AnnullamentoInCorso)
            vista.AbilitoAnnullaUltima(true);
    }
    r.PuntatorePredefinito();
    r.ChiudoLista(ecu::Lista::CodaMessaggi);
    vista.Abilito();
    r.ImpostoPossoInviare(true);
    r.ImpostoCodiceRichiesta(-1);
    if (codice == CodiceArricchim::Abilitazione && s.ChiusuraDopoInvio) {
        // Cleared before closing, so that a later enable write does not close the screen again.
        s.ChiusuraDopoInvio = false;
        vista.Chiudo(shell::stato().ProceduraGuidataAttiva);
    }
    return ecu::Esito::Gestita;
}

} // namespace

std::uint8_t ByteAbilitazioneCorrente()
{
    const auto &a = ecu::parametri().AbilArricchimento;
    return ByteAbilitazione(Acceso(a[0]), Acceso(a[1]));
}

void AvvisoNonScritto()
{
    emit kline::avvisi().segnalazione1(shell::LeggoTesto(QStringLiteral("Arricchim"), QStringLiteral("NONSCRITTO")));
}

void RigaDaEcu(VistaArricchim &vista, MappaArricchim mappa, int riga)
{
    const auto &parole = statoArricchim().ParoleEcu[std::size_t(mappa)][std::size_t(riga)];
    for (int c = 0; c < LatoMappa; ++c) {
        const std::int32_t parola = parole[std::size_t(c)];
        if (parola != NessunaParola)
            MostroCella(vista, mappa, riga, c, std::uint16_t(parola));
    }
}

namespace {

// Passes the time-out switch through to serviziCoda(), asking for it at each call instead of
// holding on to one object.
class TimeOutDellaCoda final : public kline::InterruttoreTimeOut
{
public:
    bool TimeOutAttivo() const override { return serviziCoda().TimeOutAttivo(); }
    void AbilitoTimeOut(bool attivo) override { serviziCoda().AbilitoTimeOut(attivo); }
};

} // namespace

kline::InterruttoreTimeOut &timeOutCoda()
{
    static TimeOutDellaCoda t;
    return t;
}

// ---- The queue --------------------------------------------------------------------------

CodaArricchim::CodaArricchim(int inizio) : inizio_(inizio), posizione_(inizio)
{
    // The hold on the time-out lasts from here until Restituisco or the end of the queue object.
    timeOut_.emplace(timeOutCoda());
    codaMessaggi().PosizioneLista = inizio;
}

CodaArricchim::~CodaArricchim() = default;

void CodaArricchim::Restituisco()
{
    timeOut_.reset();
}

// Fills one entry and moves on. A full list throws before anything is written, so the entries
// already queued stay as they were.
void CodaArricchim::Accodo(const QByteArray &payload, int codice)
{
    // The last entry is kept for the end mark.
    if (posizione_ < 0 || posizione_ >= kline::NumeroVociLista - 1)
        throw std::out_of_range("self-adaptivity write queue full");
    kline::ListaRichieste &coda = codaMessaggi();
    const auto k = std::size_t(posizione_);
    coda.MessaggioLista[k] = payload;
    coda.CodiceLista[k] = codice;
    coda.TimeOutLista[k] = TimeOutScrittura;
    coda.PosizioneLista = ++posizione_;
}

void CodaArricchim::Termino()
{
    // The mark goes where the next entry would have gone, so queueing after it would overwrite it.
    // Accodo's limit keeps this place inside the list.
    codaMessaggi().CodiceLista[std::size_t(posizione_)] = -1;
}

void CodaArricchim::Avvio()
{
    Restituisco();
    kline::ListaRichieste &coda = codaMessaggi();
    // Sending starts at entry 0 whatever inizio was, so that entry must be filled.
    coda.PosizioneLista = 0;
    serviziCoda().Avvio(coda.MessaggioLista[0], coda.CodiceLista[0], coda.TimeOutLista[0], IntervalloInvio);
}

void CodaArricchim::Svuoto()
{
    codaMessaggi().Fermo();
    Restituisco();
}

// ---- Writes -----------------------------------------------------------------------------

void MandoMappe(VistaArricchim &vista, int inizio, int cosaMando, bool devoMandare, int codM)
{
    if (cosaMando != 0)
        return;
    // A full send takes 3 x 16 rows and the enable byte, 49 entries, and one more for the end
    // mark.
    CodaArricchim coda(inizio);
    // The order must match the codes, as the confirmation reads the map from codM + i: with 206
    // that is 206 enrichment, 207 petrol, 208 state.
    const M ordine[] = {M::Arricchimento, M::Benzina, M::Stato};
    for (int i = 0; i < NumeroMappe; ++i)
        for (int r = 0; r < LatoMappa; ++r)
            coda.Accodo(PayloadRiga(ordine[i], r, ParoleRigaGriglia(vista, ordine[i], r)), codM + i);
    coda.Accodo(PayloadAbilitazione(ByteAbilitazioneCorrente()), codM + 3);
    coda.Termino();
    if (devoMandare) {
        coda.Avvio();
    } else {
        codaMessaggi().PosizioneLista = -1;
    }
}

std::vector<int> PropagoBenzina(VistaArricchim &vista)
{
    StatoArricchim &s = statoArricchim();
    // Done before the checks, so even a call that changes nothing sets the undo plane to the
    // current petrol map. MappaBenzina must not yet hold the edit, or the undo would restore it.
    s.PianoAnnulla(M::Benzina) = s.MappaBenzina;
    const int R = s.RigaGriglia, Col = s.ColonnaGriglia;
    if (vista.SchedaCorrente() != SchedaBenzina || (s.DirezioneModifica != 1 && s.DirezioneModifica != 2) || R < 0
        || R >= LatoMappa || Col < 0 || Col >= LatoMappa)
        return {};
    s.MappaBenzina[std::size_t(R)][std::size_t(Col)] = CellaGriglia(vista, M::Benzina, R, Col);
    GrigliaTesti griglia = LeggoGrigliaTesti(vista, M::Benzina);
    const Propagazione p = PropagoModifica(griglia, R, Col, s.DirezioneModifica);
    for (const auto &[r, c] : p.Celle) {
        const CellaTesto &cella = griglia[std::size_t(r)][std::size_t(c)];
        vista.ImpostoTestoCella(M::Benzina, r, c, cella.Testo);
        s.ParoleGriglia[std::size_t(M::Benzina)][std::size_t(r)][std::size_t(c)] = cella.Parola;
        s.MappaBenzina[std::size_t(r)][std::size_t(c)] = CellaGriglia(vista, M::Benzina, r, c);
    }
    return p.Righe;
}

void PropagoModificaBenz(VistaArricchim &vista)
{
    StatoArricchim &s = statoArricchim();
    // The rows to write are dropped: this spreads the edit on the screen without sending it.
    PropagoBenzina(vista);
    s.DirezioneModifica = 0;
    s.RigaGriglia = s.ColonnaGriglia = -1;
    vista.AbilitoSchede(true);
}

void MandoRigheModificate(VistaArricchim &vista)
{
    StatoArricchim &s = statoArricchim();
    // PropagoBenzina overwrites the undo plane; this copy brings it back if nothing can be sent.
    const Mappa16x16 annullaPrima = s.PianoAnnulla(M::Benzina);

    std::vector<int> righe = PropagoBenzina(vista);
    M mappa = M::Benzina;
    const int scheda = vista.SchedaCorrente();
    // PropagoBenzina returns no rows on this tab, so petrol and enrichment rows never mix in
    // righe.
    if (scheda == SchedaArricchimento) {
        mappa = M::Arricchimento;
        const auto &ecu = s.ParoleEcu[std::size_t(M::Arricchimento)];
        for (int r = 0; r < LatoMappa; ++r) {
            const auto parole = ParoleRigaGriglia(vista, M::Arricchimento, r);
            for (int c = 0; c < LatoMappa; ++c)
                if (std::int32_t(parole[std::size_t(c)]) != ecu[std::size_t(r)][std::size_t(c)]) {
                    righe.push_back(r);
                    break;
                }
        }
    }

    if (!righe.empty()) {
        if (Collegato()) {
            CodaArricchim coda(0);
            for (int r : righe)
                AccodoRiga(vista, coda, mappa, r);
            coda.Termino();
            coda.Avvio();
        } else {
            // Nothing unsent stays on the screen: the rows go back to what the ECU holds.
            for (int r : righe) {
                RigaDaEcu(vista, mappa, r);
                if (mappa == M::Benzina)
                    for (int c = 0; c < LatoMappa; ++c)
                        s.MappaBenzina[std::size_t(r)][std::size_t(c)] = CellaGriglia(vista, M::Benzina, r, c);
            }
            s.PianoAnnulla(M::Benzina) = annullaPrima;
            AvvisoNonScritto();
        }
    } else if (scheda == SchedaArricchimento) {
        // No enrichment row differs: the empty queue only stops the list and hands the time-out
        // back.
        CodaArricchim(0).Svuoto();
    }
    s.DirezioneModifica = 0;
    s.RigaGriglia = s.ColonnaGriglia = -1;
    vista.AbilitoSchede(true);
}

// ---- Undo -------------------------------------------------------------------------------

void Modifico_MappaArr(VistaArricchim &vista, CodaArricchim &coda)
{
    PianoInGriglia(vista, coda, M::Arricchimento);
}

void Modifico_MappaBenz(VistaArricchim &vista, CodaArricchim &coda)
{
    PianoInGriglia(vista, coda, M::Benzina);
    // The current petrol map follows the grid, so the exit sees no change after an undo.
    StatoArricchim &s = statoArricchim();
    s.MappaBenzina = s.PianoAnnulla(M::Benzina);
}

void Modifico_MappaStato(VistaArricchim &vista, CodaArricchim &coda)
{
    const Mappa16x16 &piano = statoArricchim().PianoAnnulla(M::Stato);
    for (int r = 0; r < LatoMappa; ++r) {
        for (int c = 0; c < LatoMappa; ++c) {
            MostroCella(vista, M::Stato, r, c, piano[std::size_t(r)][std::size_t(c)]);
            // The colour comes from the word now in the cell; a negative one means none, and the
            // grid colour wipes the one painted before.
            const qint32 colore = shell::PrendoColoreStato(int(ParolaDi(M::Stato, CellaGriglia(vista, M::Stato, r, c))));
            const auto sfondo = colore < 0 ? ColoreGriglia : std::uint32_t(colore);
            vista.ColoroCella(M::Benzina, r, c, sfondo);
            vista.ColoroCella(M::Arricchimento, r, c, sfondo);
        }
        AccodoRiga(vista, coda, M::Stato, r);
    }
}

void Modifico_AbilTab_MB(VistaArricchim &vista, CodaArricchim &coda)
{
    auto &a = ecu::parametri().AbilArricchimento;
    a[0].Valore = a[0].ValorePrecedente;
    // Disabled while its tick changes, because ClickPreso ignores a disabled box and the change is
    // not a user's click.
    vista.AbilitoCasella(Casella::AbilTab, false);
    vista.Spunto(Casella::AbilTab, Acceso(a[0]));
    vista.AbilitoCasella(Casella::AbilMB, vista.Spuntata(Casella::AbilTab));
    vista.AbilitoCasella(Casella::AbilTab, true);
    a[0].ValoreFile = a[0].Valore;
    a[1].Valore = a[1].ValorePrecedente;
    vista.ImpostoCasellaInSilenzio(Casella::AbilMB, Acceso(a[1]), vista.Spuntata(Casella::AbilTab));
    a[1].ValoreFile = a[1].Valore;
    vista.AbilitoScheda(SchedaBenzina, Acceso(a[1]));
    vista.AbilitoGriglia(M::Benzina, vista.SchedaAbilitata(SchedaBenzina));
    if (Acceso(a[0])) {
        // The enrichment tab comes back with its table (the tab a box change had disabled).
        vista.AbilitoScheda(SchedaArricchimento, true);
        vista.AbilitoGriglia(M::Arricchimento, true);
    } else {
        vista.AbilitoGriglia(M::Arricchimento, false);
        vista.AbilitoScheda(SchedaArricchimento, false);
        vista.ImpostoSchedaCorrente(SchedaStato);
    }
    AccodoAbilitazione(coda);
}

void ClickAnnullaUltima(VistaArricchim &vista)
{
    if (shell::stato().ModoOffline)
        return;
    StatoArricchim &s = statoArricchim();
    vista.Clessidra();
    CodaArricchim coda(0);
    // A predefined load is taken back first, then an enable change, and last the map edited. The
    // flag is cleared at once, so the next undo does not choose the same branch again.
    if (s.MappePredefiniteCaricate) {
        s.MappePredefiniteCaricate = false;
        Modifico_MappaBenz(vista, coda);
        Modifico_MappaArr(vista, coda);
        Modifico_MappaStato(vista, coda);
        Modifico_AbilTab_MB(vista, coda);
    } else if (s.ModificaAnnullabile) {
        s.ModificaAnnullabile = false;
        Modifico_AbilTab_MB(vista, coda);
    } else {
        // The tab chooses the map below, so the one last edited is brought to the front before the
        // switch.
        if (s.TabUltimaModifica != NessunaScheda) {
            vista.ImpostoSchedaCorrente(s.TabUltimaModifica);
            s.TabUltimaModifica = NessunaScheda;
        }
        switch (vista.SchedaCorrente()) {
        case SchedaBenzina:
            Modifico_MappaBenz(vista, coda);
            break;
        case SchedaArricchimento:
            Modifico_MappaArr(vista, coda);
            break;
        default:
            Modifico_MappaStato(vista, coda);
            break;
        }
    }
    coda.Termino();
    // Set before the start, so the confirmation does not turn the undo button on again.
    s.AnnullamentoInCorso = true;
    vista.AbilitoAnnullaUltima(false);
    coda.Avvio();
}

// ---- Enable boxes -----------------------------------------------------------------------

void ClickAbilTab(VistaArricchim &vista)
{
    auto &a = ecu::parametri().AbilArricchimento;
    const std::optional<bool> spuntata = ClickPreso(vista, Casella::AbilTab, a[0]);
    if (!spuntata)
        return;
    if (*spuntata) {
        vista.AbilitoCasella(Casella::AbilMB, true);
    } else {
        vista.ImpostoCasellaInSilenzio(Casella::AbilMB, false, false);
        vista.AbilitoScheda(SchedaBenzina, false);
        // Cleared before ScrivoAbilitazione builds the byte, or the ECU would still get this flag
        // as on.
        a[1].Valore = 0.0;
    }
    a[0].ValoreFile = a[0].Valore;
    ModificaAnnullabile(vista);
    vista.AbilitoScheda(SchedaArricchimento, Acceso(a[0]));
    if (!vista.SchedaAbilitata(vista.SchedaCorrente()))
        vista.ImpostoSchedaCorrente(SchedaStato);
    if (vista.SchedaAbilitata(SchedaArricchimento))
        vista.AbilitoGriglia(M::Arricchimento, true);
    ScrivoAbilitazione();
}

void ClickAbilMB(VistaArricchim &vista)
{
    auto &a = ecu::parametri().AbilArricchimento;
    const std::optional<bool> spuntata = ClickPreso(vista, Casella::AbilMB, a[1]);
    if (!spuntata)
        return;
    a[1].ValoreFile = a[1].Valore;
    ModificaAnnullabile(vista);
    // A petrol tab still in front must be left before it is disabled below.
    if (vista.SchedaCorrente() == SchedaBenzina && !*spuntata)
        vista.ImpostoSchedaCorrente(vista.SchedaAbilitata(SchedaArricchimento) ? SchedaArricchimento : SchedaStato);
    vista.AbilitoScheda(SchedaBenzina, Acceso(a[1]));
    if (vista.SchedaAbilitata(SchedaBenzina))
        vista.AbilitoGriglia(M::Benzina, true);
    ScrivoAbilitazione();
}

bool InvioComeTab(int tasto)
{
    return tasto == 13;
}

// ---- Tooltip and confirmations ----------------------------------------------------------

QString LeggoTestoStatoMappa(int sonda, double configSonda, const QString &videata)
{
    QString chiave = QStringLiteral("MAPPASTATO.TOOLTIPTEXT");
    // Outside the KPW edition the key takes a digit: 2 when sonda is 0 and configSonda is odd,
    // otherwise 1. With 0 and 3 it is MAPPASTATO.TOOLTIPTEXT2.
    if (!shell::edizione().EdizioneKPW)
        chiave += sonda == 0 && (std::llround(configSonda) & 1) ? QStringLiteral("2") : QStringLiteral("1");
    return shell::LeggoTesto(videata, chiave);
}

QString LeggoTestoStatoMappa(const ecu::Parametri &p, const QString &videata)
{
    const ecu::ArgomentiStatoMappa a = ecu::ArgomentiTooltipStatoMappa(p);
    return LeggoTestoStatoMappa(a.riga, a.statoSonda, videata);
}

void RegistroBracciArricchim()
{
    // The reply's content is not used: what was confirmed is read from the request in flight. This
    // registration is what brings the confirmations to ConfermoArricchim.
    ecu::BracciScrittura().Registro(LidMappe, [](const ecu::Risposta &) { return ConfermoArricchim(); });
}

} // namespace screens
