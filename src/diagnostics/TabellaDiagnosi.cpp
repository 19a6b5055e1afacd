/*
 * Builds the fault-code table in the run state and decides whether a software version may use a
 * code or the calibration. The build runs from built-in values through record numbers and
 * parameter lists to the database, whose reading comes last because it overrides the others. The
 * gate functions compare against the minimum versions this build leaves, so their answers can
 * change with each rebuild.
 */
#include "diagnostics/TabellaDiagnosi.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/DatabaseDiagnostica.h"
#include "diagnostics/Numerazione.h"
#include "diagnostics/ParametriAggiuntivi.h"
#include "diagnostics/Stato.h"
#include "kline/StatoLink.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QtDebug>

#include <algorithm>
#include <cstring>

namespace diagnostics {

namespace {

QString TestoDiagnostico(const QString &sezione, const char *chiave, int lunghezza)
{
    const QString estensione = QString::fromLatin1(shell::EstensioneDiagnostica);
    // The unit of the thresholds is empty for a quantity that has none.
    const bool unita = std::strcmp(chiave, "U_MIS") == 0;
    return TestoFisso(unita ? shell::LeggoTestoAncheVuoto(sezione, QString::fromLatin1(chiave), estensione)
                            : shell::LeggoTesto(sezione, QString::fromLatin1(chiave), estensione),
                      lunghezza);
}

// Layer 1 of one code: its built-in values and unit texts.
void ImpostoValoriPredefiniti(CodiceDiagnosi &c, const CodicePredefinito &p)
{
    c.Codice = TestoFisso(QString::fromLatin1(p.codice.data(), qsizetype(p.codice.size())), LunghezzaCodice);
    // Foreseen and editable flags start cleared, so those of an earlier database reading do not
    // survive a rebuild.
    c.Previsto = false;
    c.PrevistoImpianto = false;
    c.Modificabile = false;
    c.VerSW_Min = 22;
    c.AbilitatoDefault = false;
    // The section name is the bare code, without any padding from the fixed length.
    const QString sezione = c.Codice.trimmed();
    c.U_MISC = TestoDiagnostico(sezione, "U_MISC", LunghezzaUnita);
    c.U_MIS = TestoDiagnostico(sezione, "U_MIS", LunghezzaUnita);
    c.U_MIT = TestoDiagnostico(sezione, "U_MIT", LunghezzaUnitaTempo);
    if (p.campionamento200)
        c.T_Sampling = 200.0;
    for (int i = 0; i < NumeroCaratteristiche; ++i) {
        // The index i is a Caratteristica value, so the built-in values have to be listed in that
        // same order.
        CaratteristicaDiagnosi &car = c.Caratteristiche[std::size_t(i)];
        const ValorePredefinito &v = p.valori[std::size_t(i)];
        car.Usato = v.usato;
        car.Minimo = v.minimo;
        car.Massimo = v.massimo;
        car.Valore = v.valore;
    }
    // One built-in flag serves as the default state of all the options.
    for (const Opzione o : Opzioni)
        c.opzione(o).Predefinita = p.opzioni;
}

int CodiciPrevisti()
{
    const auto &t = stato().TabellaDiagnosi;
    return int(std::count_if(t.begin(), t.end(), [](const CodiceDiagnosi &c) { return c.Previsto; }));
}

} // namespace

// Code 20, for example, has word 1 and bit 4: its Switch_Gasoline bit is bit 4 of record 485, and
// its N1 is record 533.
bool InitIndirizziDiagnosi()
{
    auto &tabella = stato().TabellaDiagnosi;
    for (int k = 0; k < NumeroCodici; ++k) {
        CodiceDiagnosi &c = tabella[std::size_t(k)];
        for (const Opzione o : Opzioni) {
            c.opzione(o).Parola = std::int16_t(RecordOpzione(o, k));
            c.opzione(o).Bit = std::uint8_t(BitCodice(k));
        }
        for (int i = 0; i < NumeroCaratteristiche; ++i)
            c.Caratteristiche[std::size_t(i)].NumeroParametro = std::int16_t(RecordCaratteristica(i, k));
    }
    return true;
}

bool InitCodiciDiagnostica()
{
    return InitCodiciDiagnostica(kline::stato().VersioneSoftware);
}

bool InitCodiciDiagnostica(int versioneSoftware)
{
    auto &s = stato();
    // Stored before the layers run, so it holds even when the build returns false; VersioneInUso
    // relies on it offline.
    s.VersioneTabella = versioneSoftware;
    // Reset before the database is read, so minimum versions from an earlier reading cannot remain
    // when this one fails.
    s.VersioneMinDiagnosi = -1;
    s.VersioneMinDiagnosiDInj = -1;
    for (int k = 0; k < NumeroCodici; ++k)
        ImpostoValoriPredefiniti(s.TabellaDiagnosi[std::size_t(k)], CodiciPredefiniti[std::size_t(k)]);
    // Each result goes into its own variable instead of one && chain, so a layer that fails does
    // not keep the later ones from running.
    const bool indirizzi = InitIndirizziDiagnosi();
    const bool associazioni = InitAssociazioniAggiuntivi();
    const bool parametri = InitParametriAggiuntivi();
    const bool database = LeggoDBDiagnostica();
    const bool diagnostica = kline::stato().IdentificazioneECU.FlagIdentita;
    qInfo("diagnostics: fault-code table built, %d of %d codes foreseen, database %s, lowest software "
          "versions %d and %d (direct injection), for software %d, ECU %s diagnostics",
          CodiciPrevisti(), NumeroCodici, database ? "read" : "not read", s.VersioneMinDiagnosi,
          s.VersioneMinDiagnosiDInj, versioneSoftware, diagnostica ? "declares" : "does not declare");
    // False does not mean an empty table: an ECU that declares no diagnostics gives false even
    // when every layer was built.
    return diagnostica && indirizzi && associazioni && parametri && database;
}

int VersioneMinimaCodice(const CodiceDiagnosi &codice, const shell::Edizione &edizione)
{
    return edizione.EdizioneTKR || edizione.EdizioneTKRHVP ? codice.VerSWDInj_Min : codice.VerSW_Min;
}

int VersioneMinimaTabella(const shell::Edizione &edizione)
{
    return edizione.EdizioneTKR || edizione.EdizioneTKRHVP ? stato().VersioneMinDiagnosiDInj
                                                           : stato().VersioneMinDiagnosi;
}

// The minimum itself is accepted: with a minimum of 22, software 22 runs the code and 21 does not.
bool CodiceSupportato(const CodiceDiagnosi &codice, int versioneSoftware, const shell::Edizione &edizione)
{
    return versioneSoftware >= VersioneMinimaCodice(codice, edizione);
}

bool CalibrazioneSupportata(int versioneSoftware, bool flagIdentita, const shell::Edizione &edizione)
{
    return versioneSoftware >= VersioneMinimaTabella(edizione) && flagIdentita;
}

int VersioneInUso()
{
    return shell::stato().ModoOffline ? stato().VersioneTabella : kline::stato().VersioneSoftware;
}

// An index outside 0..47 throws std::out_of_range from at(), a negative one included, since it
// turns into a very large unsigned value.
bool CodiceSupportato(int k)
{
    return CodiceSupportato(stato().TabellaDiagnosi.at(std::size_t(k)), VersioneInUso(), shell::edizione());
}

// Only the version depends on the offline mode; the identification flag is read from the link
// state in both modes.
bool CalibrazioneSupportata()
{
    return CalibrazioneSupportata(VersioneInUso(), kline::stato().IdentificazioneECU.FlagIdentita, shell::edizione());
}

} // namespace diagnostics
