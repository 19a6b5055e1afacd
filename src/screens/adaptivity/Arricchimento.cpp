/*
 * Moves the petrol, enrichment and state cells between ECU words, map files, the in-memory copies
 * and the on-screen grids, for an online and an offline screen. A word or file number becomes a
 * Cella, MostroCella puts its text in the grid and its word in ParoleGriglia, and ParolaDi turns
 * the pair back into a word for a row write or a save. The copies live in the single
 * StatoArricchim, the enable flags in ecu::parametri(). A load must therefore come before a save,
 * and SalvoTaratureOffline also needs the state grid already filled, since it reads that map from
 * the view.
 */
#include "screens/adaptivity/Arricchimento.h"

#include "ecu/Parametri.h"
#include "files/FileTaratura.h"
#include "platform/forms/NumberFormat.h"
#include "screens/CodaScritture.h"
#include "screens/adaptivity/ArricchimComune.h"
#include "screens/adaptivity/VistaArricchim.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace screens {

namespace FM = ecu::FileMappe;
using M = MappaArricchim;

namespace {

// The tolerance is relative above 1 and absolute below it: 1e-9 around 0.5, 2e-8 around 20. That
// absorbs floating-point noise yet stays far under the 0.01 step of the petrol grid. A NaN equals
// nothing here, so ParolaDi goes on to convert it.
bool Uguale(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a));
}

// A cell read from a file line: its word when the line holds one (in either form the
// writers write, "0000-1" being 0xFFFF), else the line's number converted with no word (it is
// converted again when written).
Cella CellaLetta(M m, double numero, bool comeMostrata)
{
    if (const std::optional<std::uint16_t> parola = ecu::ParolaLetta(numero))
        return {comeMostrata ? ValoreMostrato(m, *parola) : ValorePiano(m, *parola), *parola};
    // Without a word the shown form still goes through ValoreMostrato, so the number is rounded to
    // a whole one first; the plane form keeps it untouched.
    return {comeMostrata ? ValoreMostrato(m, std::int32_t(std::lround(numero))) : numero, NessunaParola};
}

void FlagDaParola(ecu::ParametroCentralina &flag, bool attivo)
{
    flag.Valore = attivo ? 1.0 : 0.0;
}

std::uint32_t ColoreStato(double stato)
{
    // A negative result means the state has no colour, and the cell gets the grid's own.
    const qint32 colore = shell::PrendoColoreStato(int(std::lround(stato)));
    return colore < 0 ? ColoreGriglia : std::uint32_t(colore);
}

} // namespace

double ValoreMostrato(MappaArricchim mappa, std::int32_t parola)
{
    // Only the enrichment map has a number in place of its word: 0 outside its limits.
    if (mappa != M::Arricchimento)
        return ValorePiano(mappa, parola);
    // The limits are tested on the word, before rounding. A shown 0 can thus stand for 1024 or for
    // a word outside the limits, which is why the word has to travel with the cell.
    return FuoriLimitiArricchimento(parola) ? 0.0 : shell::Arrotondo(ValorePiano(mappa, parola), 0);
}

QString TestoCella(MappaArricchim mappa, double valore)
{
    // This text is also what CellaGriglia parses back into a number, so the decimals dropped here
    // are lost to it; ParolaDi recovers the exact value from the word kept beside the text.
    return platform::formatNumber(valore, mappa == M::Benzina ? u"#0.00" : u"#0");
}

std::uint16_t ParolaDi(MappaArricchim mappa, double numero, std::int32_t parola)
{
    // Both forms are accepted because cells reach here from the grid (rounded) and from the planes
    // (enrichment unrounded). The range test comes first, so a value that is no 16-bit word is
    // neither compared nor cast.
    if (parola >= 0 && parola <= 0xFFFF
        && (Uguale(numero, ValoreMostrato(mappa, parola)) || Uguale(numero, ValorePiano(mappa, parola))))
        return std::uint16_t(parola);
    // Held as a double so that the limits apply before narrowing: 70000 becomes 65535, where a
    // bare cast would wrap to 4464, and -3 becomes 0.
    double w = 0.0;
    switch (mappa) {
    case M::Benzina:
        w = shell::ConvertoMsInTick(numero);
        break;
    case M::Arricchimento:
        w = shell::Arrotondo(shell::ConvertoPercInFattore(numero), 0);
        break;
    case M::Stato:
        w = shell::Arrotondo(numero, 0);
        break;
    }
    // std::clamp lets a NaN through and casting it to an integer is undefined. An infinity ends
    // here as well, so it gives 0 and not 65535.
    if (!std::isfinite(w))
        return 0;
    return std::uint16_t(std::clamp(w, 0.0, 65535.0));
}

Cella CellaPiano(MappaArricchim mappa, std::uint16_t parola)
{
    return {ValorePiano(mappa, parola), parola};
}

// The cells of the copies are already empty through Cella's own initialisers; only the raw arrays
// need filling, as zero would be a real axis value and a real ECU word.
StatoArricchim::StatoArricchim()
{
    AsseGiriArricchim.fill(-1.0);
    AsseMAPArricchim.fill(-1.0);
    AsseTPSArricchim.fill(-1.0);
    for (auto &mappa : ParoleEcu)
        for (auto &riga : mappa)
            riga.fill(NessunaParola);
    ParoleGriglia = ParoleEcu;
}

StatoArricchim &statoArricchim()
{
    // Built at the first call and kept until the program ends. reset() assigns over this same
    // object, so references already taken stay valid but see their contents replaced.
    static StatoArricchim s;
    return s;
}

void MemorizzoRigaLetta(MappaArricchim mappa, int riga, std::span<const std::uint16_t, LatoMappa> parole,
                        bool riapertura)
{
    // After a row is stored, the last-written, undo and ECU planes agree, so nothing in that row
    // is left to send or undo. riga is used as an index unchecked and must be 0..15.
    StatoArricchim &s = statoArricchim();
    const auto m = std::size_t(mappa);
    const auto r = std::size_t(riga);
    for (std::size_t c = 0; c < LatoMappa; ++c) {
        const Cella cella = CellaPiano(mappa, parole[c]);
        // On a re-read the opening copy stays, so a comparison with it still shows what has
        // changed since the screen was opened.
        if (!riapertura)
            s.Iniziale[m][r][c] = cella;
        s.DaInviare[m][r][c] = cella;
        s.Annulla[m][r][c] = cella;
        s.ParoleEcu[m][r][c] = parole[c];
        if (mappa == M::Benzina) {
            if (!riapertura)
                s.MappaBenzinaSalvata[r][c] = cella;
            s.MappaBenzina[r][c] = cella;
        }
    }
}

void MostroCella(VistaArricchim &vista, MappaArricchim mappa, int riga, int colonna, std::uint16_t parola)
{
    // The value is already in its shown form, so the other overload either recognises the word or
    // displays this value as it is; the text is the same both ways.
    MostroCella(vista, mappa, riga, colonna, Cella{ValoreMostrato(mappa, parola), parola});
}

void MostroCella(VistaArricchim &vista, MappaArricchim mappa, int riga, int colonna, const Cella &cella)
{
    // A plane's cell that still holds its word shows as the word shows: an enrichment word
    // outside the limits as 0 %, which goes out again as that word (its unrounded percent,
    // rounded for the grid, would convert to another one).
    const bool parolaTenuta = cella.Parola >= 0 && cella.Parola <= 0xFFFF && Uguale(cella.Valore, ValorePiano(mappa, cella.Parola));
    const double valore = parolaTenuta ? ValoreMostrato(mappa, cella.Parola) : cella.Valore;
    StatoArricchim &s = statoArricchim();
    // While a question is open over this cell, the text goes into the question's letto and the
    // grid keeps what the user typed.
    auto &domanda = s.Domanda;
    if (domanda && domanda->mappa == mappa && domanda->riga == riga && domanda->colonna == colonna)
        domanda->letto = TestoCella(mappa, valore);
    else
        vista.ImpostoTestoCella(mappa, riga, colonna, TestoCella(mappa, valore));
    // Stored in both cases, so the word already matches letto if the answer puts the read value
    // back. Until then the typed text and this word may disagree, and ParolaDi converts the text.
    s.ParoleGriglia[std::size_t(mappa)][std::size_t(riga)][std::size_t(colonna)] = cella.Parola;
}

Cella CellaGriglia(const VistaArricchim &vista, MappaArricchim mappa, int riga, int colonna)
{
    // The number is only as precise as the text on show; it is the word beside it that lets an
    // untouched cell go out unchanged.
    return {shell::ConvertoTestoInNumero(vista.TestoCella(mappa, riga, colonna)),
            statoArricchim().ParoleGriglia[std::size_t(mappa)][std::size_t(riga)][std::size_t(colonna)]};
}

std::array<std::uint16_t, LatoMappa> ParoleRigaGriglia(const VistaArricchim &vista, MappaArricchim mappa, int riga)
{
    std::array<std::uint16_t, LatoMappa> parole{};
    for (int c = 0; c < LatoMappa; ++c)
        parole[std::size_t(c)] = ParolaDi(mappa, CellaGriglia(vista, mappa, riga, c));
    return parole;
}

// ---- Map files -------------------------------------------------------------------------

namespace {

// The keys of a map's notice and of one of its cells (of a file, by its line; of the ECU),
// and how its value is written.
struct TestiFuoriLimiti
{
    M mappa;
    const char *avviso, *cella, *cellaEcu;
    char16_t const *formato;
};
// The order of this table is the order of the notice, not that of the enum. Enrichment gets one
// decimal more than in its grid, so that a value such as 50.4 is seen to lie beyond 50.
constexpr std::array<TestiFuoriLimiti, 3> TestiMappe{{
    {M::Arricchimento, "ARRICCHIMENTO_FUORI_LIMITI", "CELLA_ARRICCHIMENTO", "CELLA_ARRICCHIMENTO_ECU", u"#0.0"},
    {M::Benzina, "BENZINA_FUORI_LIMITI", "CELLA_BENZINA", "CELLA_BENZINA_ECU", u"#0.00"},
    {M::Stato, "STATO_FUORI_LIMITI", "CELLA_STATO", "CELLA_STATO_ECU", u"#0"},
}};

// The notice over the cells of one source: a file (its lines named) or the ECU.
QString AvvisoCelle(const QString &fonte, bool righeFile, const std::vector<CellaFuoriLimiti> &celle)
{
    QStringList avvisi;
    for (const TestiFuoriLimiti &t : TestiMappe) {
        QStringList nomi;
        std::size_t n = 0;
        for (const CellaFuoriLimiti &k : celle) {
            if (k.mappa != t.mappa)
                continue;
            // n goes on counting past the names: with 11 cells of a map, 8 are named, n ends at 11
            // and "ALTRE_CELLE" receives 3.
            if (n++ >= CelleNominate)
                continue;
            // Rows and columns are counted from 0 in the code and from 1 in the notice.
            const QString riga = QString::number(k.riga + 1), colonna = QString::number(k.colonna + 1);
            const QString valore = platform::formatNumber(k.valore, t.formato);
            nomi << (righeFile ? shell::TestoSegnalazioni(t.cella, {riga, colonna, QString::number(k.record), valore})
                               : shell::TestoSegnalazioni(t.cellaEcu, {riga, colonna, valore}));
        }
        // A map without such cells adds no line, so an empty list gives an empty text.
        if (n == 0)
            continue;
        if (n > CelleNominate)
            nomi << shell::TestoSegnalazioni("ALTRE_CELLE", {QString::number(n - CelleNominate)});
        avvisi << shell::TestoSegnalazioni(t.avviso, {fonte, QString::number(n), nomi.join(QStringLiteral(", "))});
    }
    return avvisi.join(u'\n');
}

} // namespace

QString AvvisoCelleFuoriLimiti(const QString &percorso, const std::vector<CellaFuoriLimiti> &celle)
{
    return AvvisoCelle(shell::PercorsoMostrato(shell::PercorsoNativo(percorso)), true, celle);
}

QString AvvisoCelleEcuFuoriLimiti(const std::vector<CellaFuoriLimiti> &celle)
{
    return AvvisoCelle(shell::TestoSegnalazioni("MAPPE_ECU"), false, celle);
}

bool PrendoDatiFileOnline(VistaArricchim &vista, const QString &percorso)
{
    // The whole file is read before any grid or flag is touched, so a refused file leaves the
    // screen as it was.
    const std::optional<ecu::MappeFileArricchim> letto = ecu::LeggoMappeArricchim(percorso);
    if (!letto)
        return false;
    for (int m = 0; m < NumeroMappe; ++m)
        for (int r = 0; r < LatoMappa; ++r)
            for (int c = 0; c < LatoMappa; ++c) {
                const double numero = letto->numeri[std::size_t(m)][std::size_t(r)][std::size_t(c)];
                MostroCella(vista, M(m), r, c, CellaLetta(M(m), numero, true));
                // The state map colours the cells at the same place in the other two grids. The
                // colour comes from the number in the file, not from the text shown.
                if (M(m) == M::Stato) {
                    const std::uint32_t colore = ColoreStato(numero);
                    vista.ColoroCella(M::Benzina, r, c, colore);
                    vista.ColoroCella(M::Arricchimento, r, c, colore);
                }
            }

    ecu::Parametri &p = ecu::parametri();
    auto &tabella = p.AbilArricchimento[0];
    auto &auto_ = p.AbilArricchimento[1];
    // Taken before the flags are overwritten: the test at the end compares against it to tell
    // whether this load switched either one.
    for (auto *flag : {&tabella, &auto_})
        flag->ValorePrecedente = flag->Valore;
    // Line 2 by the online screen's looser reading of a map file.
    const FM::FlagAbilitazione letti = FM::LeggoAbilitazioneFileOnline(letto->parolaAbilitazione);
    FlagDaParola(tabella, letti.tabella);
    FlagDaParola(auto_, letti.autoadattativita);
    for (auto *flag : {&tabella, &auto_}) {
        flag->ValoreSalvato = flag->Valore;
        flag->ValoreFile = flag->Valore;
    }

    vista.AbilitoGriglia(M::Arricchimento, Acceso(tabella));
    vista.AbilitoGriglia(M::Benzina, Acceso(auto_));
    vista.ImpostoCasellaInSilenzio(CasellaArricchim::AbilTab, Acceso(tabella));
    // Set after AbilTab because its last argument reads that box's tick back from the view.
    vista.ImpostoCasellaInSilenzio(CasellaArricchim::AbilMB, Acceso(auto_),
                                   vista.Spuntata(CasellaArricchim::AbilTab));

    const int sensori = int(std::lround(p.AbilSensori.Valore));
    // Tabs are touched only with SegnaleGiri at 1 and bit 0 of AbilSensori set; otherwise just the
    // grids and boxes follow the flags.
    if (std::lround(p.SegnaleGiri.Valore) == 1 && (sensori & 1)) {
        auto sostituta = [&vista] {
            return vista.SchedaAbilitata(SchedaBenzina) ? SchedaBenzina : SchedaStato;
        };
        // The front tab is changed before it is disabled. The petrol tab still has its earlier
        // state here: with both flags off and enrichment in front, this may move to petrol, and
        // the next step then moves on to state, since enrichment is disabled by that time.
        if (vista.SchedaCorrente() == SchedaArricchimento && !Acceso(tabella))
            vista.ImpostoSchedaCorrente(sostituta());
        vista.AbilitoScheda(SchedaArricchimento, Acceso(tabella));
        if (Acceso(tabella))
            vista.AbilitoGriglia(M::Arricchimento, true);
        if (vista.SchedaCorrente() == SchedaBenzina && !Acceso(auto_))
            vista.ImpostoSchedaCorrente(vista.SchedaAbilitata(SchedaArricchimento) ? SchedaArricchimento : SchedaStato);
        vista.AbilitoScheda(SchedaBenzina, Acceso(auto_));
        if (Acceso(auto_))
            vista.AbilitoGriglia(M::Benzina, true);
    }
    // Only ever set here: a load that leaves both flags alone keeps whatever value was there.
    if (tabella.Valore != tabella.ValorePrecedente || auto_.Valore != auto_.ValorePrecedente)
        statoArricchim().ModificaAnnullabile = true;
    return true;
}

bool SalvoTaratureOnline()
{
    ServiziCoda &servizi = serviziCoda();
    // The time-out is held off while the file is written, then put back as it was found. There is
    // no return in between, so a failed save restores it too.
    const bool timeOut = servizi.TimeOutAttivo();
    servizi.AbilitoTimeOut(false);
    const StatoArricchim &s = statoArricchim();
    const ecu::Parametri &p = ecu::parametri();
    // Before the enable byte has been read it is -1 and this result is not used: the two lines
    // below fall back on the screen's flags.
    const FM::FlagAbilitazione ecu = FM::LeggoAbilitazione(s.AbilitazioneEcu);
    const bool tabella = s.AbilitazioneEcu >= 0 ? ecu.tabella : Acceso(p.AbilArricchimento[0]);
    const bool auto_ = s.AbilitazioneEcu >= 0 ? ecu.autoadattativita : Acceso(p.AbilArricchimento[1]);
    // The words come from ParoleEcu, not from the grids, so edits not yet confirmed by the ECU
    // stay out of the file.
    const bool scritto = ecu::SalvoMappeArricchimOnline(FM::PercorsoLavoro(), s.ParoleEcu, {tabella, auto_},
                                                        p.ValoriAutoadattativita[0].Valore, p.ValoriAutoadattativita[1].Valore);
    servizi.AbilitoTimeOut(timeOut);
    if (scritto)
        shell::stato().MappeModificate = true;
    return scritto;
}

bool PrendoDatiFileOffline(const QString &percorso, bool primoCaricamento)
{
    const std::optional<ecu::MappeFileArricchim> letto = ecu::LeggoMappeArricchim(percorso);
    if (!letto)
        return false;
    StatoArricchim &s = statoArricchim();
    // Must run before the loop below overwrites the current maps. A first load has nothing to go
    // back to, so its undo copies are set to the file's own cells.
    if (!primoCaricamento) {
        s.PianoAnnulla(M::Benzina) = s.MappaBenzina;
        s.MappaArricchimentoOffAnnulla = s.MappaArricchimentoOff;
    }
    for (int r = 0; r < LatoMappa; ++r)
        for (int c = 0; c < LatoMappa; ++c) {
            const auto ri = std::size_t(r), ci = std::size_t(c);
            const Cella benzina = CellaLetta(M::Benzina, letto->numeri[0][ri][ci], true);
            const Cella arricchimento = CellaLetta(M::Arricchimento, letto->numeri[1][ri][ci], true);
            // Saved and current become equal on a later load too, as do the flags further down.
            // ControlloCambiamentiOffline then sees such a load only through the modificheVideata
            // it is passed.
            s.MappaBenzinaSalvata[ri][ci] = s.MappaBenzina[ri][ci] = benzina;
            s.MappaArricchimentoOffSalvata[ri][ci] = s.MappaArricchimentoOff[ri][ci] = arricchimento;
            if (primoCaricamento) {
                s.PianoAnnulla(M::Benzina)[ri][ci] = benzina;
                s.MappaArricchimentoOffAnnulla[ri][ci] = arricchimento;
            }
            // A state is its word, as the ECU's row answer gives it ("0000-1" is 65535).
            s.MappaStatoOff[ri][ci] = int(ParolaDi(M::Stato, CellaLetta(M::Stato, letto->numeri[2][ri][ci], true)));
        }
    ecu::Parametri &p = ecu::parametri();
    // Line 2 read as the ECU's enable byte is: bits 4 to 7 clear too.
    const FM::FlagAbilitazione flag = FM::LeggoAbilitazione(letto->parolaAbilitazione);
    // In the order of AbilArricchimento: table first, self-adaptivity second. Taken out here
    // because inside the loop the name flag means the parameter instead.
    const bool attivi[] = {flag.tabella, flag.autoadattativita};
    for (std::size_t i = 0; i < 2; ++i) {
        auto &flag = p.AbilArricchimento[i];
        flag.Valore = flag.ValoreSalvato = flag.ValorePrecedente = flag.ValoreFile = attivi[i] ? 1.0 : 0.0;
    }
    return true;
}

void PrendoGiriTPS(const QString &fileParametri)
{
    StatoArricchim &s = statoArricchim();
    ecu::Parametri &p = ecu::parametri();
    if (const std::optional<ecu::GiriTPSFile> letto = ecu::LeggoGiriTPS(fileParametri)) {
        p.SegnaleGiri.Valore = letto->segnaleGiri;
        p.AbilSensori.Valore = letto->abilSensori;
        p.SondaLambda[0].ConfigSonda.Valore = letto->configSonda;
    } else {
        // Probe 1's configuration is not reset in this branch and keeps its earlier value.
        p.SegnaleGiri.Valore = 0.0;
        p.AbilSensori.Valore = 0.0;
    }
    // Read whether or not the parameter file was found: only its path is needed to derive the map
    // file's name.
    const ecu::AssiFileArricchim assi =
        ecu::LeggoAssiArricchim(files::CambioEstensione(fileParametri, shell::edizione().EstMappe));
    s.AsseGiriArricchim = assi.giri;
    s.AsseMAPArricchim = assi.map;
    s.AsseTPSArricchim = assi.tps;
}

bool SalvoTaratureOffline(const VistaArricchim &vista, const QString &percorso)
{
    StatoArricchim &s = statoArricchim();
    ecu::Parametri &p = ecu::parametri();
    // Petrol and enrichment come from the current copies, so edits made in those grids must have
    // been stored there first. The state map has no working copy and is read from its grid.
    ecu::ParoleMappeArricchim parole{};
    for (int r = 0; r < LatoMappa; ++r)
        for (int c = 0; c < LatoMappa; ++c) {
            const auto ri = std::size_t(r), ci = std::size_t(c);
            parole[std::size_t(M::Benzina)][ri][ci] = ParolaDi(M::Benzina, s.MappaBenzina[ri][ci]);
            parole[std::size_t(M::Arricchimento)][ri][ci] = ParolaDi(M::Arricchimento, s.MappaArricchimentoOff[ri][ci]);
            parole[std::size_t(M::Stato)][ri][ci] = ParolaDi(M::Stato, CellaGriglia(vista, M::Stato, r, c));
        }
    const FM::FlagAbilitazione mostrati{Acceso(p.AbilArricchimento[0]), Acceso(p.AbilArricchimento[1])};
    const bool scritto = ecu::SalvoMappeArricchimOffline(percorso, parole, mostrati);
    // Nothing in memory has changed up to here, so after a failed write the edits still count as
    // unsaved.
    if (!scritto)
        return false;
    s.MappaBenzinaSalvata = s.MappaBenzina;
    s.MappaArricchimentoOffSalvata = s.MappaArricchimentoOff;
    for (auto &flag : p.AbilArricchimento)
        flag.ValoreSalvato = flag.Valore;
    shell::stato().ModificheVideata = false;
    return true;
}

bool ControlloCambiamentiOffline(bool modificheVideata)
{
    const StatoArricchim &s = statoArricchim();
    const ecu::Parametri &p = ecu::parametri();
    // Values are compared exactly and words are ignored. This works because the saved copy is a
    // plain copy of the current one, so untouched cells hold identical doubles.
    auto cambiata = [](const Mappa16x16 &a, const Mappa16x16 &b) {
        for (int r = 0; r < LatoMappa; ++r)
            for (int c = 0; c < LatoMappa; ++c)
                if (a[std::size_t(r)][std::size_t(c)].Valore != b[std::size_t(r)][std::size_t(c)].Valore)
                    return true;
        return false;
    };
    bool cambiato = modificheVideata || p.AbilArricchimento[0].Valore != p.AbilArricchimento[0].ValoreSalvato;
    // Outside the KPW edition only the flag passed in and the table flag count. State cells are
    // not compared in either edition, so a change there has to arrive through modificheVideata.
    if (shell::edizione().EdizioneKPW)
        cambiato = cambiato || p.AbilArricchimento[1].Valore != p.AbilArricchimento[1].ValoreSalvato
                   || cambiata(s.MappaBenzina, s.MappaBenzinaSalvata)
                   || cambiata(s.MappaArricchimentoOff, s.MappaArricchimentoOffSalvata);
    return cambiato;
}

// ---- The petrol propagation -------------------------------------------------------------

Propagazione PropagoModifica(GrigliaTesti &griglia, int riga, int colonna, int direzione)
{
    Propagazione esito;
    // An invalid direction or cell returns an empty result, without even the edited row, so a
    // caller has nothing to write.
    if ((direzione != 1 && direzione != 2) || riga < 0 || riga >= LatoMappa || colonna < 0 || colonna >= LatoMappa)
        return esito;
    auto numero = [&griglia](int r, int c) {
        return shell::ConvertoTestoInNumero(griglia[std::size_t(r)][std::size_t(c)].Testo);
    };
    // The word a cell goes out as (the edited cell's is its new value's).
    auto parola = [&griglia](int r, int c) {
        const CellaTesto &k = griglia[std::size_t(r)][std::size_t(c)];
        return ParolaDi(M::Benzina, shell::ConvertoTestoInNumero(k.Testo), k.Parola);
    };
    // The cells this change has given a value: the edited one, then each that took one.
    std::array<std::array<bool, LatoMappa>, LatoMappa> portata{};
    portata[std::size_t(riga)][std::size_t(colonna)] = true;
    const bool alzata = direzione == 1;
    // One signed step serves both directions: the walk, the neighbour looked at and the stop at
    // the map's edge all follow from it.
    const int passo = alzata ? 1 : -1;
    // Whether cell (r, c) lies out of order behind its neighbour (vr, vc): below it after a
    // raise, above it after a lowering. Next to a cell the change has given its value the words
    // compare too, so that the map never turns back in the ECU.
    auto dietro = [&](int r, int c, int vr, int vc) {
        // The numbers compare everywhere in the walked area, so disorder already visible there is
        // put right as well. Differences of words alone count only beside a changed cell, which
        // leaves untouched cells that show equal values alone.
        const bool fuori = alzata ? numero(r, c) < numero(vr, vc) : numero(r, c) > numero(vr, vc);
        const bool parolaFuori = portata[std::size_t(vr)][std::size_t(vc)]
                                 && (alzata ? parola(r, c) < parola(vr, vc) : parola(r, c) > parola(vr, vc));
        return fuori || parolaFuori;
    };
    // Each cell is visited after both neighbours it may copy from, so one pass is enough. Raising
    // a cell to 6.00 with 5.00, 5.50 and 6.20 to its right, and nothing higher above them in the
    // area, turns the first two into 6.00 and leaves 6.20.
    for (int r = riga; r >= 0 && r < LatoMappa; r += passo) {
        bool cambiata = false;
        for (int c = colonna; c >= 0 && c < LatoMappa; c += passo) {
            if (r == riga && c == colonna)
                continue;
            // The value carried comes from the cell before it in the row or in the column,
            // whichever leads: a raise carries to the right and down, a lowering to the left
            // and up, so neither the row nor the column is left out of order.
            std::optional<std::pair<int, int>> da;
            for (const auto &[vr, vc] : {std::pair{r, c - passo}, std::pair{r - passo, c}}) {
                // Keeps to neighbours inside the area walked from the edited cell. It also guards
                // the indexes: at the map's edge a neighbour at -1 or 16 fails this test before
                // dietro reads the grid.
                const bool dentro = alzata ? vr >= riga && vc >= colonna : vr <= riga && vc <= colonna;
                // The second neighbour replaces the first only when the first lies behind it. In a
                // raise, a cell at 5.00 with 6.00 to its left and 7.00 above takes 7.00; on a tie
                // the one in the row stays.
                if (dentro && dietro(r, c, vr, vc) && (!da || dietro(da->first, da->second, vr, vc)))
                    da = std::pair{vr, vc};
            }
            if (!da)
                continue;
            // The word copied is the one the source goes out as, not the one stored with it: the
            // edited cell still holds its old word, which would not fit its new text.
            griglia[std::size_t(r)][std::size_t(c)] = {griglia[std::size_t(da->first)][std::size_t(da->second)].Testo,
                                                      parola(da->first, da->second)};
            portata[std::size_t(r)][std::size_t(c)] = true;
            esito.Celle.emplace_back(r, c);
            cambiata = true;
        }
        // The edited row is listed even when no other cell in it moved, because the edited cell
        // itself has to be written.
        if (r == riga || cambiata)
            esito.Righe.push_back(r);
    }
    return esito;
}

GrigliaTesti LeggoGrigliaTesti(const VistaArricchim &vista, MappaArricchim mappa)
{
    // A detached copy: PropagoModifica can rewrite it freely, and the view stays as it is until
    // the caller shows the cells listed in Celle.
    GrigliaTesti g;
    const auto &parole = statoArricchim().ParoleGriglia[std::size_t(mappa)];
    for (int r = 0; r < LatoMappa; ++r)
        for (int c = 0; c < LatoMappa; ++c)
            g[std::size_t(r)][std::size_t(c)] = {vista.TestoCella(mappa, r, c), parole[std::size_t(r)][std::size_t(c)]};
    return g;
}

} // namespace screens
