/*
 * Moves the lambda-probe settings and deformation maps between the ECU and the program: it lists
 * the read requests, decodes the answers into Parametri, builds the write payloads and shows the
 * live record on the deformation screen. RegistroBracciLambda must run first, since it ties each
 * identifier to its handler. A handler then decodes the answer and either continues or ends the
 * request list. The handlers share parametri(), statoDeformazione(), the request service and one
 * view pointer, which may be null. Decoders and payload builders walk the fields in the same
 * order, so a change to one side needs the same change to the other.
 */
#include "ecu/lambda/SetLambda.h"

#include "ecu/Conferme.h"
#include "ecu/Decodifica.h"
#include "ecu/Videata.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "ecu/transients/SetTransitori.h"
#include "kline/Servizi.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <cmath>
#include <optional>
#include <stdexcept>

namespace ecu {

namespace {

namespace V = shell::CodiceVideata;

constexpr int LivelliSonda = 4;
// Channels of the live record's values in the catalogue (formats of the captions).
constexpr int CanaleLambdaIn = Canale::LAMBDAIN;
constexpr int CanaleEmiSonda = Canale::EMISONDA;

// Copy 0 is the working value; any other number gives the saved one. The payload builders pass
// their copia through here, for the range check and for the bytes alike.
template <class R>
double Scelto(const R &record, int copia)
{
    return copia == 0 ? record.Valore : record.ValoreSalvato;
}

// The probe's four levels in message order.
std::array<const ParametroCentralina *, LivelliSonda> Livelli(const ParametriSonda &s)
{
    return {&s.LambdaMin, &s.LambdaMax, &s.SogliaLL, &s.SogliaLH};
}
// Writable twin for the decoder; its order must stay equal to that of the const overload, which
// the payload builder uses.
std::array<ParametroCentralina *, LivelliSonda> Livelli(ParametriSonda &s)
{
    return {&s.LambdaMin, &s.LambdaMax, &s.SogliaLL, &s.SogliaLH};
}

QString FormatoCanale(int canale)
{
    return statoLive().CatalogoCanali.at(std::size_t(canale)).Formato;
}

QString Didascalia(double valore, int canale)
{
    return FormattoNumero(valore, FormatoCanale(canale));
}

// The selector of the row read in flight, or -1 when the request in flight is no row read.
int SelettoreInVolo()
{
    // A row read is three bytes: service, identifier, selector. The casts matter because
    // QByteArray holds plain char, which may be signed. The result -1 can equal no selector byte,
    // so DecodificoRigaDeformazione then refuses the answer.
    const QByteArray r = richieste().RichiestaInVolo();
    if (r.size() != 3 || std::uint8_t(r[0]) != kline::ServizioLettura || std::uint8_t(r[1]) != LidDeformazione)
        return -1;
    return std::uint8_t(r[2]);
}

// The end of the deformation screen's start list, after its display: no row in progress.
void AzzeroRigaInCorso()
{
    StatoDeformazione &s = statoDeformazione();
    s.BloccoMappa = -1;
    s.RigaMappa = -1;
}

// The probe the lambda screen opens on: probe 1, or during the guided installation the first
// probe the installation word 163 says is fitted.
int SondaIniziale()
{
    if (!shell::stato().ProceduraGuidataAttiva)
        return 0;
    // Bits 4 and 5 stand for probes 1 and 2, and the lower one wins: 0x30 gives index 0, 0x20
    // gives 1, and neither bit gives 0.
    const int abilSensori = int(std::llround(parametri().AbilSensori.Valore));
    if (abilSensori & 0x10)
        return 0;
    return (abilSensori & 0x20) ? 1 : 0;
}

// The ends of the probe-settings reads on the screens that end their lists with ConcludoLista.
std::vector<Braccio> FiniSondaLambda()
{
    // All three entries serve the same identifier and differ by screen and request code. None sets
    // a decoder, because BraccioSondaLambda has already stored the answer before it tries them.
    std::vector<Braccio> fini;
    FormaBraccio lambda;
    lambda.videata = V::T_Lambda;
    lambda.codici = {CodiceLambda::LetturaLambda};
    lambda.lista = Lista::CodaMessaggi;
    lambda.conclusione = [] { statoLive().SondaCorrente = SondaIniziale(); };
    lambda.fine = [] {
        if (shell::stato().ProceduraGuidataAttiva)
            videataInFronte().EnableTaratura();
    };
    fini.push_back(CreoBraccio(std::move(lambda)));

    FormaBraccio deformazione;
    deformazione.videata = V::Deformazione;
    deformazione.codici = {CodiceLambda::LetturaDeformazione};
    deformazione.fine = &AzzeroRigaInCorso;
    fini.push_back(CreoBraccio(std::move(deformazione)));

    FormaBraccio transitori;
    transitori.videata = V::TranRil;
    transitori.codici = {CodiceLambda::LetturaTranRil};
    transitori.fine = &FineLetturaTranRil;
    fini.push_back(CreoBraccio(std::move(transitori)));
    return fini;
}

// The self-adaptivity screen's list, whatever the code; its end shows no data but the
// state-map tooltip.
Esito FineArricchim()
{
    // While ProseguoLista reports that the list goes on, the answer counts as handled and the
    // closing steps below wait for a later one.
    if (ProseguoLista(Lista::SequenzaMessaggi))
        return Esito::Gestita;
    ServiziRichieste &r = richieste();
    r.PuntatorePredefinito();
    r.ImpostoCodiceRichiesta(-1);
    r.ChiudoLista(Lista::SequenzaMessaggi);
    videataInFronte().TooltipStatoMappa(ArgomentiTooltipStatoMappa(parametri()));
    videataInFronte().Abilito();
    r.ImpostoPossoInviare(true);
    return Esito::Gestita;
}

// Stored first, whatever the screen; then the screen in front ends its list, or the answer
// goes the late-answer path.
Esito BraccioSondaLambda(const Risposta &risposta)
{
    // Built at the first answer and reused for the later ones.
    static const std::vector<Braccio> fini = FiniSondaLambda();
    richieste().FermoTimeOut();
    // A malformed answer throws here, so neither the list nor the screen is touched by the code
    // below.
    DecodificoSondaLambda(risposta, parametri());
    if (shell::stato().VideataAttiva == V::Arricchim)
        return FineArricchim();
    // The first entry that reports the answer as handled stops the search; when none does, the
    // answer is treated as late.
    for (const Braccio &fine : fini) {
        if (fine(risposta) == Esito::Gestita)
            return Esito::Gestita;
    }
    return RiarmoDopoRifiuto();
}

// The pointer to member lets one handler body serve both axes. It is captured by value because the
// handler outlives this call, and parametri() is looked up again at each answer.
void RegistroAsse(RegistroBracci &registro, std::uint8_t lid, std::array<ParametroCentralina, 17> Parametri::*asse)
{
    FormaBraccio forma;
    forma.codici = {CodiceLambda::LetturaAssi};
    forma.lista = Lista::SequenzaMessaggi;
    forma.decodifico = [asse](const Risposta &r) { DecodificoAsseDeformazione(r, parametri().*asse); };
    registro.Registro(lid, CreoBraccio(std::move(forma)));
}

Esito BraccioDatiDeformazione(const Risposta &risposta)
{
    ServiziRichieste &r = richieste();
    r.FermoTimeOut();
    // Checked before decoding, so a live record that arrives after the screen was left changes no
    // parameter.
    if (shell::stato().VideataAttiva != V::Deformazione)
        return RiarmoDopoRifiuto();
    const DatiDeformazione d = DecodificoDatiDeformazione(risposta);
    r.MostroCollegato();
    const int sonda = statoDeformazione().SondaDeformazione;
    // A record for a probe other than the selected one is dropped, yet sending is allowed again,
    // or the requests would stay blocked. The range test also protects the array indexing below.
    if (d.sonda != sonda || sonda < 0 || sonda >= NumeroSonde) {
        r.ImpostoPossoInviare(true);
        return Esito::Gestita;
    }
    Parametri &p = parametri();
    ConfigDeformazione &config = p.DeformazioneSonda[std::size_t(sonda)].Config;
    // Only the working copies take the live word. ValoreSalvato stays, so a word that differs from
    // it counts as an unsaved change in ControlloCambiamentiDeformazione.
    p.SondaLambda[std::size_t(sonda)].ConfigSonda.Valore = d.config;
    config.Valore = d.config;

    VistaDeformazione *vista = vistaDeformazione();
    // ValoreFile serves as the last word seen, so the tabs are adjusted only when the word
    // changes. The comparison must come before the assignment below, which would make both sides
    // equal.
    if (vista && d.config != config.ValoreFile)
        RegoloCartelle(*vista, d.config, true);
    config.ValoreFile = d.config;
    if (vista) {
        vista->ImpostoDatoAnt(0, Didascalia(d.giri, Canale::GIRI));
        vista->ImpostoDatoAnt(2, Didascalia(d.map, Canale::MAP));
        vista->ImpostoDatoAnt(1, Didascalia(d.ix, Canale::IX));
        vista->ImpostoDatoAnt(3, Didascalia(d.iy, Canale::IY));
        // The operating point on the header grids, only where the grids have a cell.
        if (d.ix >= 0 && d.ix < LatoMappaDeformazione) {
            vista->SelezionoRiga(GrigliaDeformazione::VettGiriA, int(d.ix));
            vista->SelezionoRiga(GrigliaDeformazione::VettGiriR, int(d.ix));
        }
        if (d.iy >= 0 && d.iy < LatoMappaDeformazione) {
            vista->SelezionoColonna(GrigliaDeformazione::VettMAPA, int(d.iy));
            vista->SelezionoColonna(GrigliaDeformazione::VettMAPR, int(d.iy));
        }
        vista->ImpostoSuggerimento(0, Didascalia(d.ingresso, CanaleLambdaIn));
        vista->ImpostoSuggerimento(1, Didascalia(d.uscita, CanaleEmiSonda));
        VistaGraficoVideata *ingresso = vista->Grafico(0);
        VistaGraficoVideata *uscita = vista->Grafico(1);
        // Both charts advance in one call; if either is missing, neither gets a point.
        if (ingresso && uscita)
            PassoGraficoVideata({{*ingresso, CanaleLambdaIn, 0, d.ingresso}, {*uscita, CanaleEmiSonda, 1, d.uscita}});
    }
    r.ImpostoPossoInviare(true);
    return Esito::Gestita;
}

// Returns a reference to the pointer itself, so the setter and the getter share a single slot that
// starts as null.
VistaDeformazione *&vistaInFronte()
{
    static VistaDeformazione *v = nullptr;
    return v;
}

} // namespace

// The axes come first, then for each probe its settings followed by the rows of both maps. With
// two probes and 16 rows a map this makes 2 + 2 * (1 + 32) = 68 requests.
std::vector<VoceLista> LetturaDeformazione()
{
    std::vector<VoceLista> lista;
    auto richiesta = [](std::uint8_t lid, std::optional<int> argomento) {
        // The selector is sent only when given, and a probe or row 0 still counts as given, which
        // a plain test for zero would lose.
        return argomento ? kline::RichiestaLettura(lid, std::uint8_t(*argomento)) : kline::RichiestaLettura(lid);
    };
    lista.push_back({richiesta(LidAsseMAPDeformazione, {}), CodiceLambda::LetturaAssi});
    lista.push_back({richiesta(LidAsseGiriDeformazione, {}), CodiceLambda::LetturaAssi});
    for (int sonda = 0; sonda < NumeroSonde; ++sonda) {
        lista.push_back({richiesta(LidSondaLambda, sonda), CodiceLambda::LetturaDeformazione});
        for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit})
            for (int riga = 0; riga < LatoMappaDeformazione; ++riga)
                lista.push_back({richiesta(LidDeformazione, SelettoreRiga(sonda, mappa, riga)),
                                 CodiceLambda::LetturaDeformazione});
    }
    return lista;
}

// Uses the same identifier as the settings requests in LetturaDeformazione; the different code
// lets FiniSondaLambda choose the right ending.
std::vector<VoceLista> LetturaLambda()
{
    std::vector<VoceLista> lista;
    for (int sonda = 0; sonda < NumeroSonde; ++sonda)
        lista.push_back({kline::RichiestaLettura(LidSondaLambda, std::uint8_t(sonda)), CodiceLambda::LetturaLambda});
    return lista;
}

StatoDeformazione &statoDeformazione()
{
    static StatoDeformazione s;
    return s;
}

// A probe index out of range throws std::out_of_range through at().
MappaDeformazione &MappaDi(Parametri &p, int sonda, MappaSonda mappa)
{
    DeformazioneLambda &d = p.DeformazioneSonda.at(std::size_t(sonda));
    return mappa == MappaSonda::Ant ? d.MappaAnt : d.MappaRit;
}

const MappaDeformazione &MappaDi(const Parametri &p, int sonda, MappaSonda mappa)
{
    const DeformazioneLambda &d = p.DeformazioneSonda.at(std::size_t(sonda));
    return mappa == MappaSonda::Ant ? d.MappaAnt : d.MappaRit;
}

bool EntraNellaParola(double valore)
{
    // Rounds half up before the test: 65535.4 passes as 65535, 65535.5 becomes 65536 and fails.
    // The range joins signed and unsigned words; NaN fails both comparisons.
    const double v = std::floor(valore + 0.5);
    return v >= -32768 && v <= 65535;
}

void DecodificoSondaLambda(const Risposta &risposta, Parametri &p)
{
    if (risposta.Lunghezza() != LunghezzaSondaLambda)
        throw ErroreRisposta("wrong answer length for the lambda-probe settings");
    // The index is checked before anything is stored, so a refused answer leaves the parameters as
    // they were.
    const int sonda = risposta.Byte(3);
    if (sonda >= NumeroSonde)
        throw ErroreRisposta("lambda-probe settings of a probe that does not exist");
    LettoreRisposta lettore(risposta);
    Memorizzo(p.NumeroSonda, lettore.SenzaSegno(1), Salvato);
    // These three words belong to the installation, not to a probe: each probe's answer overwrites
    // the same fields, and the last one received stays.
    Memorizzo(p.AbilSensoriLambda, lettore.SenzaSegno(1), Salvato);
    Memorizzo(p.ConfigSensoriLambda, lettore.SenzaSegno(1), Salvato);
    Memorizzo(p.SegnaleGiriLambda, lettore.SenzaSegno(1), Salvato);
    ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
    Memorizzo(s.ConfigSonda, lettore.SenzaSegno(1), Salvato);
    for (ParametroCentralina *livello : Livelli(s))
        Memorizzo(*livello, lettore.ConSegno(2), Salvato);
}

QByteArray PayloadSondaLambda(const Parametri &p, int sonda, int copia)
{
    const ParametriSonda &s = p.SondaLambda.at(std::size_t(sonda));
    const double byteCampi[] = {double(sonda), Scelto(p.AbilSensoriLambda, copia), Scelto(p.ConfigSensoriLambda, copia),
                                Scelto(p.SegnaleGiriLambda, copia), Scelto(s.ConfigSonda, copia)};
    std::array<double, LivelliSonda> livelli{};
    for (int i = 0; i < LivelliSonda; ++i)
        livelli[std::size_t(i)] = Scelto(*Livelli(s)[std::size_t(i)], copia);
    // Every field is checked before the first byte is built, so a bad value throws and no partial
    // payload exists. The fields fill 5 * 1 + 4 * 2 = 13 bytes after the header.
    for (double v : byteCampi) {
        if (!EntraNelCampo(v, 1))
            throw ErroreValore("a lambda-probe setting does not fit its byte");
    }
    for (double v : livelli) {
        if (!EntraNelCampo(v, 2))
            throw ErroreValore("a lambda-probe level does not fit a signed word");
    }
    QByteArray b = kline::RichiestaScrittura(LidSondaLambda);
    for (double v : byteCampi)
        b += shell::ConvertoNumeroInByte(shell::Arrotondo(v, 0), 1, 0);
    for (double v : livelli)
        b += shell::ConvertoNumeroInByte(shell::ConvertoSenzaSegno16(shell::Arrotondo(v, 0)), 2, 0);
    return b;
}

void DecodificoAsseDeformazione(const Risposta &risposta, std::array<ParametroCentralina, 17> &asse)
{
    if (risposta.Lunghezza() != LunghezzaAsseDeformazione)
        throw ErroreRisposta("wrong answer length for a deformation axis");
    LettoreRisposta lettore(risposta);
    // The array has 17 points but the answer fills the first 16; index 16 keeps its earlier value,
    // such as the one read from the file.
    for (int i = 0; i < LatoMappaDeformazione; ++i)
        Memorizzo(asse[std::size_t(i)], lettore.ConSegno(2), Salvato);
}

void DecodificoRigaDeformazione(const Risposta &risposta, Parametri &p, StatoDeformazione &stato,
                                int selettoreChiesto)
{
    if (risposta.Lunghezza() != LunghezzaRigaDeformazione)
        throw ErroreRisposta("wrong answer length for a deformation row");
    const int selettore = risposta.Byte(3);
    if (selettore != selettoreChiesto)
        throw ErroreRisposta("deformation row answer for another row than the one asked");
    // The high half of the selector names probe and map, the low half the row. For 0x53 the block
    // is 0x50, the row 3, the map Rit, and the probe (80 - 16) / 64 = 1.
    const int blocco = selettore & 0xF0;
    stato.BloccoMappa = blocco;
    stato.RigaMappa = selettore & 0x0F;
    MappaSonda mappa;
    switch (blocco) {
    case 0x00: case 0x40: case 0x80: mappa = MappaSonda::Ant; break;
    case 0x10: case 0x50: case 0x90: mappa = MappaSonda::Rit; break;
    default: return;   // no map of ours: nothing stored
    }
    const int sonda = (blocco - 16 * int(mappa)) / 64;
    // From here BloccoMappa holds the probe index instead of the raw block. Blocks 0x80 and 0x90
    // give 2 and are refused next, whereas an unknown block returned above without an error.
    stato.BloccoMappa = sonda;
    if (sonda >= NumeroSonde)
        throw ErroreRisposta("deformation row of a probe that does not exist");
    auto &riga = MappaDi(p, sonda, mappa)[std::size_t(stato.RigaMappa)];
    // Starts at byte 4, just past the selector.
    LettoreRisposta lettore(risposta, 4);
    for (CellaDeformazione &cella : riga)
        cella.Valore = cella.ValoreSalvato = lettore.ConSegno(2);
}

QByteArray PayloadRigaDeformazione(const Parametri &p, int selettore, int copia)
{
    const int blocco = selettore & 0xF0;
    // Four blocks of 16 rows are valid, 0x00, 0x10, 0x40 and 0x50; a gap such as 0x20 is refused
    // although it lies below the upper limit.
    if (selettore < 0 || selettore > 0x5F || (blocco != 0x00 && blocco != 0x10 && blocco != 0x40 && blocco != 0x50))
        throw std::out_of_range("no deformation row has this selector");
    const MappaSonda mappa = (blocco & 0x10) ? MappaSonda::Rit : MappaSonda::Ant;
    // Integer division drops the map bit: 0x5A gives 80 / 64 = 1, so probe index 1, and row 10.
    const auto &riga = MappaDi(p, blocco / 64, mappa)[std::size_t(selettore & 0x0F)];
    for (const CellaDeformazione &c : riga) {
        if (!EntraNellaParola(Scelto(c, copia)))
            throw ErroreValore("a deformation cell does not fit a word");
    }
    QByteArray b = kline::RichiestaScrittura(LidDeformazione);
    b += char(selettore);
    for (const CellaDeformazione &c : riga)
        b += shell::ConvertoNumeroInByte(shell::ConvertoSenzaSegno16(shell::Arrotondo(Scelto(c, copia), 0)), 2, 0);
    return b;
}

DatiDeformazione DecodificoDatiDeformazione(const Risposta &risposta)
{
    if (risposta.Lunghezza() != LunghezzaDatiDeformazione)
        throw ErroreRisposta("wrong answer length for the deformation live record");
    // Decoding starts at byte 6 and the reads must keep this order, as each one moves the reader
    // on: two single bytes, then six words, 14 bytes in all. Only ingresso is signed.
    LettoreRisposta lettore(risposta, 6);
    DatiDeformazione d;
    d.sonda = int(lettore.SenzaSegno(1));
    d.config = int(lettore.SenzaSegno(1));
    d.giri = lettore.SenzaSegno(2);
    d.map = lettore.SenzaSegno(2);
    d.ix = lettore.SenzaSegno(2);
    d.iy = lettore.SenzaSegno(2);
    d.ingresso = lettore.ConSegno(2);
    d.uscita = lettore.SenzaSegno(2);
    return d;
}

void ImpostoVistaDeformazione(VistaDeformazione *vista)
{
    // The pointer is kept without ownership. The live handler calls through it, so it must be
    // replaced or set to null before the view is destroyed.
    vistaInFronte() = vista;
}

VistaDeformazione *vistaDeformazione()
{
    return vistaInFronte();
}

void RegoloCartelle(VistaDeformazione &vista, double parola, bool abilitabile)
{
    const int w = int(std::llround(parola));
    // Bit 2 switches the deformation on and bit 0 marks the first map unused: 0x04 leaves both
    // tabs usable, 0x05 only the second, and 0x01 disables them all.
    if (!(w & 0x04)) {
        vista.AbilitoCartelle(false);
        return;
    }
    vista.AbilitoCartelle(abilitabile);
    if (w & 0x01) {
        // The second tab comes to the front before the first is disabled, so the tab being shown
        // is not the one switched off.
        vista.MostroCartella(1);
        vista.AbilitoCartella(0, false);
    } else {
        vista.AbilitoCartella(0, true);
    }
}

void RegistroBracciLambda(RegistroBracci &registro)
{
    registro.Registro(LidSondaLambda, &BraccioSondaLambda);
    RegistroAsse(registro, LidAsseMAPDeformazione, &Parametri::AsseMAPDeformazione);
    RegistroAsse(registro, LidAsseGiriDeformazione, &Parametri::AsseGiriDeformazione);

    FormaBraccio riga;
    riga.codici = {CodiceLambda::LetturaDeformazione};
    riga.lista = Lista::SequenzaMessaggi;
    riga.decodifico = [](const Risposta &r) {
        // The selector is taken when the answer arrives, not at registration, so it belongs to the
        // request then in flight.
        DecodificoRigaDeformazione(r, parametri(), statoDeformazione(), SelettoreInVolo());
    };
    riga.fine = &AzzeroRigaInCorso;
    registro.Registro(LidDeformazione, CreoBraccio(std::move(riga)));
    // A row write acknowledged with the row's read answer.
    registro.Registro(LidDeformazione, [](const Risposta &) {
        // Reads and writes of a row share the identifier, so the request code tells them apart;
        // any other code is passed on as not handled here.
        const int codice = richieste().CodiceRichiesta();
        if (codice != CodiceLambda::RigaModificata && codice != CodiceLambda::UscitaDeformazione)
            return Esito::NonMia;
        return ConfermoScrittura(LidDeformazione, [] { richieste().ChiudoLista(Lista::SequenzaMessaggi); });
    });

    registro.Registro(LidDatiDeformazione, &BraccioDatiDeformazione);
}

} // namespace ecu
