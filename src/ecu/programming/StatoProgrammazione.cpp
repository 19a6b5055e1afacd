/*
 * Keeps the single state object of the programming runs and, for each ECU met, the flash areas an
 * erase may have left empty. SegnoCancellazione adds marks when an erase goes out; then
 * CancellazioneRifiutata takes back what that erase added, or SegnoAreaScritta clears the areas a
 * checked transfer covered. All three end in ImpostoAree, which edits the list, recomputes the two
 * summary fields and tells the observer; apart from it, only reset changes the marks. The text and
 * message functions just read the result.
 */
#include "ecu/programming/StatoProgrammazione.h"

#include "ecu/programming/BracciProgrammazione.h"
#include "kline/StatoLink.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"

#include <QStringList>

#include <algorithm>
#include <numeric>
#include <utility>

namespace ecu {

namespace {

// Function-local, so it is built on first use and can be set or read whatever the order in which
// static objects start up.
std::function<void()> &osservatoreEcuNonIntegra()
{
    static std::function<void()> o;
    return o;
}

void NotificoEcuNonIntegra()
{
    // An empty std::function throws when called, so having no observer has to be tested here.
    if (const std::function<void()> &o = osservatoreEcuNonIntegra())
        o();
}

} // namespace

void StatoProgrammazione::LascioFileCorsa()
{
    PercorsoParametri.clear();
    PercorsoSoftware.clear();
    DatiParametri = {};
    DatiSoftware = {};
}

void StatoProgrammazione::reset()
{
    // Read before the assignment below, which empties the list.
    const bool cambia = !MarcheEcu.empty();
    *this = StatoProgrammazione();
    // Resetting some other instance leaves the session's marks alone, so the observer hears only
    // of the shared one.
    if (cambia && this == &statoProgrammazione())
        NotificoEcuNonIntegra();
}

StatoProgrammazione &statoProgrammazione()
{
    static StatoProgrammazione s;
    return s;
}

images::FileInvio &StatoProgrammazione::Dati(FileDellaCorsa file)
{
    switch (file) {
    case FileDellaCorsa::Parametri: return DatiParametri;
    case FileDellaCorsa::Software: return DatiSoftware;
    case FileDellaCorsa::Caricatore12: return DatiCaricatore12;
    case FileDellaCorsa::Caricatore14: return DatiCaricatore14;
    case FileDellaCorsa::FileULP: return DatiFileULP;
    case FileDellaCorsa::SoftwareStandard: return DatiSoftwareStandard;
    }
    // Reached only by a value outside the enumeration; without a default label the compiler can
    // still warn of an enumerator left out above.
    return DatiParametri;
}

void ChiudoFileProgrammazione()
{
    statoProgrammazione().FileProgrammazione.reset();
}

// Tests overlap, not containment, with both ends inclusive: 0xE0000..0xFBFF0 gives 1|2|4 = 7,
// 0xE4000..0xE8000 gives 2, and 0xE0000..0xE4000 gives 3 because its last address is already the
// loader's first.
std::uint8_t AreeDi(std::uint32_t inizio, std::uint32_t fine)
{
    struct Area
    {
        AreaFlash area;
        std::uint32_t inizio, fine;
    };
    static constexpr Area Aree[] = {
        {AreaFlash::Parametri, InizioFlashTotale, InizioCaricatore - 1},
        {AreaFlash::Caricatore, InizioCaricatore, FineCaricatore},
        {AreaFlash::Software, FineCaricatore + 1, FineFlashTotale},
    };
    std::uint8_t aree = 0;
    for (const Area &a : Aree)
        if (inizio <= a.fine && fine >= a.inizio)
            aree |= std::uint8_t(a.area);
    return aree;
}

namespace {

// Whether two ECUs of the marks are one: both unknown, or both known and the same to the one
// check of another ECU.
bool StessaEcu(const IdentitaEcu &a, const IdentitaEcu &b)
{
    if (!a || !b)
        return !a && !b;
    // AltraCentralina compares a stored identity with a live one, so b is copied into the live
    // form, with just the three fields a mark keeps.
    kline::IdentitaCentralina ora;
    ora.CodiceHardware = b->CodiceHardware;
    ora.Matricola = b->Matricola;
    ora.Codice77 = b->Codice77;
    return !kline::AltraCentralina(*a, ora);
}

std::vector<MarcaEcu>::iterator MarcaDi(const IdentitaEcu &ecu)
{
    std::vector<MarcaEcu> &marche = statoProgrammazione().MarcheEcu;
    return std::find_if(marche.begin(), marche.end(), [&ecu](const MarcaEcu &m) { return StessaEcu(m.ecu, ecu); });
}

// The areas of ecu not whole from now on are aree; the observer told when an ECU is marked or
// whole again.
void ImpostoAree(const IdentitaEcu &ecu, std::uint8_t aree)
{
    StatoProgrammazione &s = statoProgrammazione();
    const auto m = MarcaDi(ecu);
    // True when an unmarked ECU gets areas or a marked one loses its last. Going from 7 to 4
    // changes the areas but not which ECUs are marked, so the observer is not called.
    const bool cambia = (m == s.MarcheEcu.end()) != (aree == 0);
    if (m != s.MarcheEcu.end() && aree != 0)
        m->aree = aree;
    else if (m != s.MarcheEcu.end())
        s.MarcheEcu.erase(m);
    else if (aree != 0)
        s.MarcheEcu.push_back({ecu, aree});
    // Rebuilt from the whole list, since another ECU may still hold a bit this one has just lost.
    s.AreeNonIntegre = std::accumulate(s.MarcheEcu.begin(), s.MarcheEcu.end(), std::uint8_t(0),
                                       [](std::uint8_t a, const MarcaEcu &e) { return std::uint8_t(a | e.aree); });
    s.EcuNonIntegra = !s.MarcheEcu.empty();
    // Comes last so that the observer finds the list and both summary fields already up to date.
    if (cambia)
        NotificoEcuNonIntegra();
}

} // namespace

IdentitaEcu EcuCollegata()
{
    const kline::StatoLink &l = kline::stato();
    if (!l.IdentificazioneRicevuta)
        return std::nullopt;
    const kline::IdentitaCentralina &id = l.IdentificazioneECU;
    return kline::IdentitaMemorizzata{id.CodiceHardware, id.Matricola, id.Codice77};
}

std::uint8_t AreeNonIntegreDi(const IdentitaEcu &ecu)
{
    const auto m = MarcaDi(ecu);
    return m != statoProgrammazione().MarcheEcu.end() ? m->aree : 0;
}

void SegnoCancellazione(std::uint32_t inizio, std::uint32_t fine, int codice)
{
    StatoProgrammazione &s = statoProgrammazione();
    const IdentitaEcu ecu = EcuCollegata();
    const std::uint8_t aree = AreeDi(inizio, fine);
    const std::uint8_t prima = AreeNonIntegreDi(ecu);
    s.CodiceCancellazione = codice;
    s.EcuCancellazione = ecu;
    // Keeps just the bits this erase added. With 1 marked before and an erase of 7, it holds 6; a
    // refusal then gives 7 & ~6 = 1, and the older mark survives.
    s.AreeCancellazione = std::uint8_t(aree & ~prima);
    ImpostoAree(ecu, std::uint8_t(prima | aree));
}

void CancellazioneRifiutata(int codice)
{
    StatoProgrammazione &s = statoProgrammazione();
    // A refusal for any code but the last erase's must not take marks off.
    if (codice != s.CodiceCancellazione)
        return;
    const std::uint8_t aree = std::exchange(s.AreeCancellazione, 0);
    // The ECU comes from the record of the erase, not from the link, whose identity may have been
    // lost or changed since.
    const IdentitaEcu ecu = std::exchange(s.EcuCancellazione, std::nullopt);
    s.CodiceCancellazione = -1;
    ImpostoAree(ecu, std::uint8_t(AreeNonIntegreDi(ecu) & ~aree));
}

void SegnoAreaScritta(std::uint32_t inizio, std::uint32_t fine)
{
    StatoProgrammazione &s = statoProgrammazione();
    // Forgets the erase in flight, so that a refusal arriving later cannot alter marks already
    // settled by the check.
    s.CodiceCancellazione = -1;
    s.AreeCancellazione = 0;
    s.EcuCancellazione.reset();
    const IdentitaEcu ecu = EcuCollegata();
    ImpostoAree(ecu, std::uint8_t(AreeNonIntegreDi(ecu) & ~AreeDi(inizio, fine)));
}

void OsservoEcuNonIntegra(std::function<void()> osservatore)
{
    osservatoreEcuNonIntegra() = std::move(osservatore);
}

QString TestoEcuNonIntegra()
{
    // While the link is rebuilt (a run's resets, a time-out) or offline, the ECU on the line
    // is the one identified last.
    const IdentitaEcu collegata = EcuCollegata() ? EcuCollegata() : kline::stato().UltimaIdentificata;
    QStringList parti;
    if (AreeNonIntegreDi(collegata) != 0)
        parti << shell::TestoSegnalazioni("SEGNALAZIONE_86");
    for (const MarcaEcu &m : statoProgrammazione().MarcheEcu) {
        // The connected ECU has its own sentence above; skipping it here avoids naming it twice.
        if (StessaEcu(m.ecu, collegata))
            continue;
        const QString matricola = m.ecu ? m.ecu->Matricola.trimmed() : QString();
        parti << shell::TestoSegnalazioni("SEGNALAZIONE_87", {matricola.isEmpty() ? QStringLiteral("-") : matricola});
    }
    return parti.join(u' ');
}

void AvvisoEcuNonIntegra()
{
    if (statoProgrammazione().EcuNonIntegra)
        shell::VisualizzoMessaggio(TestoEcuNonIntegra(), shell::Tasti::OK, shell::TestoSegnalazioni("TITOLO_1"));
}

} // namespace ecu
