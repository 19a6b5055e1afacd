#include "programming/InvioSalvataggio.h"

#include "ecu/Stato.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "files/StatoFile.h"
#include "kline/AccessoSicuro.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/Identificazione.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace programming {

namespace {

// The run's codes: the security access at 600, the clearing writes at 660, the map writes
// at 650, from the erase at 604 to the reset at 625, the reconnection at 626.
constexpr int CodiceAccesso = 600;
constexpr int CodiceMappe = 650;
constexpr int CodiceRifiuto = 625;
constexpr int CodiceRiconnessione = 626;
constexpr int CodiceResetRifiutato = 9999;
// The menu code of the switch to offline.
constexpr int MenuOffline = 90;
// Times the refusal's request goes out before the refusal is given up: one lost or refused
// answer is met with one more, an ECU that never restarts does not hold the screen.
constexpr int InviiRifiuto = 3;
constexpr int TimeOutAccesso = 2000;
constexpr int IntervalloAccesso = 100;
// Codes at which the run has not yet changed the ECU: the access and the tester identity.
bool PrimaDelleScritture(int codice)
{
    return codice >= CodiceAccesso && codice <= CodiceAccesso + 2;
}

std::function<InvioSalvataggio *()> &corsaRegistrata()
{
    static std::function<InvioSalvataggio *()> f;
    return f;
}

InvioSalvataggio *CorsaRegistrata()
{
    return corsaRegistrata() ? corsaRegistrata()() : nullptr;
}

} // namespace

IncertiSalvataggio IncertiDaConfermare()
{
    IncertiSalvataggio incerti;
    for (const shell::InsiemeIncerto &i : shell::stato().InsiemiIncerti) {
        QStringList &nomi = i.ignoto ? incerti.ignoti : incerti.nonTenuti;
        if (!nomi.contains(i.nome))
            nomi << i.nome;
    }
    return incerti;
}

int PassoInvio(int codice)
{
    switch (codice) {
    case 600: case 601: return 0;   // the security access
    case 602: return 1;             // the tester identity
    case 603: return 2;             // the programming date
    case 660: return 3;             // the clearing of the map memory
    case 650: return 4;             // the maps
    case 604: case 605: return 5;   // the erase
    case 610: return 6;             // the start of the transfer
    case 620: return 7;             // the calibration's lines
    case 621: return 8;             // the end of the transfer and the start of its check
    case 622: return 9;             // the check
    default: return 10;             // the ECU's restart
    }
}

InvioSalvataggio::InvioSalvataggio(std::function<void(const AvvisoInvio &)> avviso, std::function<UscitaInvio()> uscita)
    : avviso_(std::move(avviso)), uscita_(std::move(uscita))
{
}

void InvioSalvataggio::Avviso(AvvisoInvio::Tipo tipo)
{
    AvvisoInvio a;
    a.tipo = tipo;
    Avviso(a);
}

void InvioSalvataggio::Avviso(const AvvisoInvio &avviso)
{
    if (avviso_)
        avviso_(avviso);
}

bool InvioSalvataggio::UscitaBloccata() const
{
    return fase_ == FaseInvio::Corsa && !PrimaDelleScritture(kline::stato().CodiceRichiesta);
}

bool InvioSalvataggio::RifiutoConsentito() const
{
    return !(shell::edizione().modello93() && ecu::stato().DatiTempoReale[0].Stato[0] > 1);
}

void InvioSalvataggio::SeInvio(bool mappaSalvata)
{
    mappaSalvata_ = mappaSalvata;
    fase_ = FaseInvio::Attesa;
}

void InvioSalvataggio::AvvioInvio()
{
    using T = AvvisoInvio::Tipo;
    kline::StatoLink &l = kline::stato();
    if (!l.Collegato)
        return;
    if (shell::edizione().modello93() && ecu::stato().DatiTempoReale[0].Stato[0] >= 2) {
        Avviso(T::MotoreAcceso);
        return;
    }
    Avviso(T::Partenza);
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    p.PercorsoParametri.clear();
    p.PercorsoSoftware.clear();
    p.DatiParametri = {};
    p.DatiSoftware = {};
    p.MappeDaScrivere = false;
    l.CodaMessaggi.Fermo();

    const shell::Edizione &e = shell::edizione();
    const QString base = files::stato().PercorsoFileSalvato;
    const QString immagine = base + e.EstImmagine;
    if (!kline::ChiaveDisponibile()) {
        fase_ = FaseInvio::Scelta;
        Avviso(T::ChiaveMancante);
        return;
    }
    // Nothing goes to the ECU unless the whole set can: the image's data covering the parameter
    // area inside the run's flash range up to the end record, and the maps' records sound with
    // their own checksum; a damaged member is named with its reason. The image and the maps go
    // as this check read them.
    ecu::images::FileInvio letta;
    ecu::images::MappaLetta mappa;
    if (const std::optional<files::ScartoInvio> scarto = files::ControlloSetDaInviare(base, mappaSalvata_, &letta, &mappa)) {
        fase_ = FaseInvio::Scelta;
        AvvisoInvio a;
        a.tipo = T::SetScartato;
        a.scarto = scarto;
        Avviso(a);
        return;
    }
    if (mappaSalvata_) {
        p.MappeDaScrivere = ecu::images::PreparoInvioMappa(mappa, CodiceMappe, true, e.modello93(), 0, false);
        if (!p.MappeDaScrivere) {
            // Nothing was sent: the choice is offered again, the refusal told.
            fase_ = FaseInvio::Scelta;
            Avviso(T::MappaRifiutata);
            return;
        }
    }
    p.PercorsoParametri = immagine;
    p.DatiParametri = std::move(letta);
    p.InvioSoftware = false;
    ecu::StatoLettura &letture = ecu::statoLettura();
    letture.TotaleDownload = p.DatiParametri.lunghezza;
    letture.ContatoreAvanzamento = 0;
    letture.InizioArea = std::int32_t(files::InizioAreaInvio);
    letture.FineArea = std::int32_t(files::FineAreaInvio);
    files::stato().SalvataggioRifiutato = false;
    kline::AzzeroRifiutiAccesso();
    // The ECU this set is written into: a reconnection to another one ends the run.
    const kline::IdentitaCentralina &id = l.IdentificazioneECU;
    l.IdentitaPrecedente = {id.CodiceHardware, id.Matricola, id.Codice77};
    ecuCorsa_ = ecu::EcuCollegata();
    fase_ = FaseInvio::Corsa;
    Avviso(T::Accesso);
    kline::ImpostoMessaggioDifferito(kline::RichiestaSeme(), CodiceAccesso, TimeOutAccesso, IntervalloAccesso);
}

void InvioSalvataggio::TimeOutInvio(int codice)
{
    using T = AvvisoInvio::Tipo;
    kline::StatoLink &l = kline::stato();
    Avviso(T::RispostaPersa);
    if (codice == CodiceRiconnessione) {
        // The ECU is resetting: the end follows once the link is back.
        l.CodaMessaggi.Fermo();
        Avviso(T::Riconnessione);
        return;
    }
    if (fase_ == FaseInvio::Rifiuto) {
        // The refusal goes on through the lost answer: its request is sent again from the
        // start list once the link is back, and the reset leads to the end.
        l.CodiceRichiesta = -1;
        if (!FineRifiuto(l.MotivoCaduta))
            Avviso(T::RifiutoRipetuto);
        return;
    }
    ecu::ChiudoFileProgrammazione();
    // The writes not sent are dropped: sent after the reconnection they would follow no
    // clearing.
    l.CodaMessaggi.Fermo();
    ecu::statoProgrammazione().MappeDaScrivere = false;
    fase_ = FaseInvio::Scelta;
    AvvisoInvio a;
    a.tipo = T::CorsaInterrotta;
    a.mappe = codice == CodiceMappe;
    Avviso(a);
    l.CodiceRichiesta = codice == CodiceAccesso ? CodiceAccesso : -1;
}

void InvioSalvataggio::RinunciaInvio(int codice)
{
    using T = AvvisoInvio::Tipo;
    kline::StatoLink &l = kline::stato();
    if (fase_ == FaseInvio::Rifiuto) {
        // The ECU refused the refusal's request: it is reset as the band gives up, and the
        // start list sends the request again once the link is back. The refusal's text is on
        // the main window's status line.
        if (!FineRifiuto(l.MotivoRinuncia)) {
            AvvisoInvio a;
            a.tipo = T::RifiutoRipetuto;
            a.negativa = true;
            Avviso(a);
        }
        kline::InvioRichiesta(kline::RichiestaReset(), CodiceResetRifiutato, TimeOutAccesso);
        return;
    }
    ecu::ChiudoFileProgrammazione();
    // The writes not sent are dropped, as after a lost answer.
    l.CodaMessaggi.Fermo();
    ecu::statoProgrammazione().MappeDaScrivere = false;
    fase_ = FaseInvio::Scelta;
    if (codice == CodiceAccesso && l.UltimoCodiceNegativo == 0x22) {
        // The ECU refused the security access each time it was asked: nothing was written and
        // no reset is owed, so the choice comes back whole at once.
        Avviso(T::AccessoNegato);
        return;
    }
    // Which write the ECU refused and why. The choice comes back with the set's folder and
    // names: the same set may be written again once the reset below has restarted the ECU.
    AvvisoInvio a;
    a.tipo = T::Rifiutata;
    a.passo = PassoInvio(codice);
    a.motivo = l.MotivoRinuncia;
    Avviso(a);
    // The refused run may have left the ECU half written: it is reset.
    kline::InvioRichiesta(kline::RichiestaReset(), CodiceResetRifiutato, TimeOutAccesso);
}

void InvioSalvataggio::RipresaInvio(int codice)
{
    using T = AvvisoInvio::Tipo;
    kline::StatoLink &l = kline::stato();
    if (codice == CodiceAccesso) {
        if (std::optional<kline::CentralinaDiversa> altra = kline::ConfrontoCentralina(l.IdentitaPrecedente, l.IdentificazioneECU)) {
            // Another ECU answered: this set is not written into it. The run had not gone past
            // its access, so it wrote nothing; the ECU it began with is as earlier runs left it.
            l.CodaMessaggi.Fermo();
            ecu::statoProgrammazione().MappeDaScrivere = false;
            fase_ = FaseInvio::Scelta;
            AvvisoInvio a;
            a.tipo = T::AltraCentralina;
            a.altra = std::move(altra);
            a.nonIntegra = ecu::AreeNonIntegreDi(ecuCorsa_) != 0;
            Avviso(a);
            l.CodiceRichiesta = -1;
            return;
        }
        // The run starts over from the set on the disk, which is checked whole again (it may
        // have changed since), then the map writes queued again and the access sent again; the
        // image and the maps go as this check read them.
        const QString base = files::stato().PercorsoFileSalvato;
        ecu::images::FileInvio letta;
        ecu::images::MappaLetta mappa;
        const std::optional<files::ScartoInvio> scarto = files::ControlloSetDaInviare(base, mappaSalvata_, &letta, &mappa);
        const bool mappe = !scarto && mappaSalvata_;
        if (mappe)
            ecu::statoProgrammazione().MappeDaScrivere =
                ecu::images::PreparoInvioMappa(mappa, CodiceMappe, true, shell::edizione().modello93(), 0, false);
        if (scarto || (mappe && !ecu::statoProgrammazione().MappeDaScrivere)) {
            l.CodaMessaggi.Fermo();
            ecu::statoProgrammazione().MappeDaScrivere = false;
            fase_ = FaseInvio::Scelta;
            AvvisoInvio a;
            a.tipo = scarto ? T::SetScartato : T::MappaRifiutata;
            a.scarto = scarto;
            a.ripresa = true;
            Avviso(a);
            l.CodiceRichiesta = -1;
            return;
        }
        fase_ = FaseInvio::Corsa;
        Avviso(T::Ripartenza);
        ecu::statoProgrammazione().DatiParametri = std::move(letta);
        ecu::statoLettura().TotaleDownload = ecu::statoProgrammazione().DatiParametri.lunghezza;
        ecu::statoLettura().ContatoreAvanzamento = 0;
        kline::ImpostoMessaggioDifferito(kline::RichiestaSeme(), CodiceAccesso, TimeOutAccesso, IntervalloAccesso);
        return;
    }
    if (codice == CodiceRiconnessione) {
        // The end belongs to a run that reached the reset, or to a refusal whatever it met on
        // the way; otherwise the code is left alone.
        if (fase_ == FaseInvio::Corsa || fase_ == FaseInvio::Rifiuto || files::stato().SalvataggioRifiutato)
            FineInvio();
        return;
    }
    if (fase_ == FaseInvio::Rifiuto) {
        // A plain reconnection during the refusal: its request goes again from the start list.
        l.CodiceRichiesta = -1;
        return;
    }
    if (!shell::stato().ProceduraGuidataAttiva)
        Avviso(T::Ricollegato);
    l.CodiceRichiesta = -1;
}

bool InvioSalvataggio::FineRifiuto(const QString &motivo)
{
    if (++inviiRifiuto_ < InviiRifiuto)
        return false;
    // Given up: the request is not sent again; the installer may refuse again or leave.
    kline::stato().SequenzaMessaggi.Fermo();
    fase_ = FaseInvio::Scelta;
    AvvisoInvio a;
    a.tipo = AvvisoInvio::Tipo::RifiutoAbbandonato;
    a.motivo = motivo;
    Avviso(a);
    return true;
}

void InvioSalvataggio::Rifiuto()
{
    files::stato().SalvataggioRifiutato = true;
    fase_ = FaseInvio::Rifiuto;
    inviiRifiuto_ = 0;
    const QByteArray richiesta = shell::edizione().modello93() ? kline::RichiestaReset() : kline::RichiestaScrittura(0xCE, 0x00);
    // Held in the start list as well: a lost answer sends it again once the link is back.
    kline::ListaRichieste &lista = kline::stato().SequenzaMessaggi;
    lista.MessaggioLista[0] = richiesta;
    lista.CodiceLista[0] = CodiceRifiuto;
    lista.TimeOutLista[0] = TimeOutAccesso;
    lista.CodiceLista[1] = -1;
    lista.PosizioneLista = 0;
    Avviso(AvvisoInvio::Tipo::RifiutoAvviato);
    kline::ImpostoMessaggioDifferito(richiesta, CodiceRifiuto, TimeOutAccesso, IntervalloAccesso);
}

void InvioSalvataggio::Interrompo()
{
    // Before the first clearing write the run stops cleanly: nothing in the ECU has changed.
    fase_ = FaseInvio::Scelta;
    kline::stato().CodaMessaggi.Fermo();
    ecu::statoProgrammazione().MappeDaScrivere = false;
    SoloMantenimento();
}

void InvioSalvataggio::SoloMantenimento()
{
    kline::StatoLink &l = kline::stato();
    l.SequenzaMessaggi.Fermo();
    kline::ImpostoMantenimento();
}

void InvioSalvataggio::FineInvio()
{
    using T = AvvisoInvio::Tipo;
    kline::StatoLink &l = kline::stato();
    shell::StatoShell &sh = shell::stato();
    const UscitaInvio uscita = uscita_ ? uscita_() : UscitaInvio{};
    l.CodiceRichiesta = -1;
    fase_ = FaseInvio::Fine;
    // Written back, the ECU holds the working files' values of every set.
    if (!files::stato().SalvataggioRifiutato)
        sh.InsiemiIncerti.clear();
    if (uscita.codiceMenu == MenuOffline && !uscita.guidata) {
        // The switch to offline closes the screen itself.
        Avviso(T::FineOffline);
        return;
    }
    if (uscita.guidata) {
        Avviso(T::FineGuidata);
        return;
    }
    if (sh.GruppoPrecedente == shell::Gruppo::MessaPunto)
        sh.VideataModificata.fill(false);
    AvvisoInvio a;
    a.tipo = T::Fine;
    a.gruppo = uscita.codiceMenu;
    a.rifiutato = files::stato().SalvataggioRifiutato;
    Avviso(a);
    // The working images go unless a tuning option of the same group (9 or 10) follows.
    const int codiceMenu = uscita.codiceMenu;
    if ((sh.ParametriModificati || sh.MappeModificate)
        && (codiceMenu > 1 || (codiceMenu == 1 && uscita.opzione != QLatin1String("9") && uscita.opzione != QLatin1String("10"))))
        shell::CancelloMappeTemporanee();
    SoloMantenimento();
}

void RegistroInvioSalvataggio(std::function<InvioSalvataggio *()> corsa)
{
    corsaRegistrata() = std::move(corsa);
    kline::PassiVideata passi;
    // A reconnection: the run at 600 starts over, 626 ends it; in the choice phase the
    // archive may have changed.
    passi.Ripresa = [](int codice) {
        if (InvioSalvataggio *c = CorsaRegistrata())
            c->RipresaInvio(codice);
    };
    passi.TimeOut = [](int codice) {
        InvioSalvataggio *c = CorsaRegistrata();
        if (c && codice >= PrimoCodiceSalvataggio && codice <= UltimoCodiceSalvataggio)
            c->TimeOutInvio(codice);
    };
    kline::RegistroPassiVideata(shell::CodiceVideata::SalvaORB, passi);
    kline::RegistroBandaNegativa(PrimoCodiceSalvataggio, UltimoCodiceSalvataggio, [](int codice) {
        if (InvioSalvataggio *c = CorsaRegistrata())
            c->RinunciaInvio(codice);
    });
}

} // namespace programming
