/*
 * Carries the lambda probes' settings and deformation maps between calibration files, the shared
 * ecu::parametri() records, the screens and the ECU write queue. Reads fill a copy of the records
 * that replaces them on success, with Valore and ValoreSalvato equal. Saves check ranges first,
 * write the file, and then bring ValoreSalvato up to Valore, the pair the change tests compare.
 * The display functions draw through a view interface, and the sending functions build their
 * messages from the records and pass them to Accodo as one batch.
 */
#include "screens/lambda/Lambda.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/ModuloDiagnostica.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/Decodifica.h"
#include "ecu/ErroreValore.h"
#include "ecu/FileLavoro.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "screens/CodaScritture.h"
#include "screens/FiltroCaselle.h"
#include "screens/lambda/LambdaComune.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace screens {

namespace {

using ecu::MappaSonda;

constexpr int RecordSegnaleGiri = 162;
constexpr int RecordAbilSensori = 163;
constexpr int RecordConfigSensori = 164;
constexpr int RecordAsseGiri = 993;
// Follows directly on the 17 breakpoints of the first axis: 993 + 17 = 1010.
constexpr int RecordAsseMAP = 1010;
constexpr int RecordDiagnosi = 481;
// The full count of rows for two probes with two maps each; MandoParametriDeformazione checks its
// batch against it.
constexpr int RigheInviate = 2 * 2 * LatoMappa;     // both maps of both probes
// The emulation bit of a probe's configuration word. ControlloCambiamentiLambda leaves it out of
// the comparison outside the KPW edition.
constexpr int BitEmulazione = 0x04;

// The position of each probe's enable bit in record 481, indexed by probe.
constexpr int BitDiagnosi[ecu::NumeroSonde] = {3, 5};

// Probes are six records apart: probe 0 has its word in 260 and its levels in 261 to 264, probe 1
// has 266 and 267 to 270.
constexpr int RecordConfigSonda(int sonda) { return 260 + 6 * sonda; }

bool Bit(double parola, int bit)
{
    // Records hold doubles, so the word is made an integer before the shift. For a word of 10, bit
    // 3 gives 1 and bit 2 gives 0.
    return (ParolaIntera(parola) >> bit) & 1;
}

// The fitted bit of probe p in AbilSensoriLambda.
bool Montata(double parola, int sonda)
{
    // Probe 0 is bit 4 and probe 1 is bit 5: a word of 0x30 means both are fitted, 0x20 only the
    // second.
    return Bit(parola, 4 + sonda);
}

// The probe's levels in record order (261..264 + 6p).
std::array<ecu::ParametroCentralina *, 4> Livelli(ecu::ParametriSonda &s)
{
    // Readers and writers count the record up along this list, so the order is part of the file
    // layout: SogliaLL is the third record after the word and SogliaLH the fourth. The pointers
    // lead into s and let callers change it.
    return {&s.LambdaMin, &s.LambdaMax, &s.SogliaLL, &s.SogliaLH};
}

// A record of the reading rule: not a whole number reads 0.
double Leggo(ecu::FileRecord &file, int record)
{
    return file.Valore(record).value_or(0.0);
}

template <class R>
void Letto(R &record, double valore)
{
    // Setting both values alike makes a record that has just been read count as unchanged.
    record.Valore = record.ValoreSalvato = valore;
}

// Online a probe's enable bit is read when its code is foreseen and the ECU's software
// reaches the code's minimum version; offline always.
bool DiagnosiLeggibile(int sonda)
{
    if (shell::stato().ModoOffline)
        return true;
    // The probe's fault code serves both as index into the diagnosis table and as argument of the
    // support test.
    const int k = CodiciSonda[sonda];
    return diagnostics::stato().TabellaDiagnosi[std::size_t(k)].Previsto && diagnostics::CodiceSupportato(k);
}

void SegnoModifiche()
{
    shell::StatoShell &s = shell::stato();
    // Offline the flag is left alone. Online it is assigned, not just raised: a save during the
    // guided procedure sets it to false even if it was true before.
    if (!s.ModoOffline)
        s.ParametriModificati = !s.ProceduraGuidataAttiva;
}

// Reads the whole file into a copy of the records; the records take it only on success (the
// reason of a failure recorded, naming the file: ecu::LeggoInFile).
template <class Lettura>
bool LeggoInCopia(const QString &percorso, Lettura lettura)
{
    ecu::Parametri p = ecu::parametri();
    if (!ecu::LeggoInFile(percorso, [&lettura, &p](ecu::FileRecord &file) { lettura(file, p); }))
        return false;
    // The whole structure is replaced at once. Fields the reading function did not touch carry the
    // values they had when the copy was made.
    ecu::parametri() = p;
    return true;
}

// Used here for the probe being shown: the display functions paint its button red and the other
// one grey.
const QColor SondaInAllarme = platform::toQColor(platform::colour::Red);
const QColor SondaNormale = platform::toQColor(GrigioSonda);

void MostroAbilSens(VistaLambda &vista, int sonda)
{
    vista.Abilito(ControlloLambda::AbilSensLambda, sonda, true);
    vista.Mostro(ControlloLambda::AbilSensLambda, sonda, true);
}

// The header cell of band i: the mid-point of breakpoints i and i + 1 in breakpoint i's format.
QString MezzoBanda(const std::array<ecu::ParametroCentralina, 17> &asse, int i)
{
    // Reads entry i + 1 as well, so i may go up to 15 on the 17 breakpoints. Breakpoints 500 and
    // 1000 give a header of 750.
    const auto &a = asse[std::size_t(i)];
    return ecu::FormattoNumero((a.Valore + asse[std::size_t(i) + 1].Valore) / 2, a.Formato);
}

// Builds every payload before anything goes into the queue, then queues them from primo.
void Accodo(const QList<QByteArray> &messaggi, int primo, bool nonAvvio, int codice)
{
    // The position just after the batch must also lie inside the list: two messages from index 10
    // need more than 12 entries. The test comes before any change to the queue, so a refused batch
    // leaves nothing half queued.
    if (primo < 0 || primo + messaggi.size() >= kline::NumeroVociLista)
        throw std::out_of_range("write queue index out of range");
    // With nothing to send, the entry at primo is given the code -1 and the caller's code and
    // nonAvvio are not used.
    if (messaggi.isEmpty()) {
        codaMessaggi().CodiceLista[std::size_t(primo)] = -1;
        return;
    }
    // Every message but the last passes true for nonAvvio; the last passes the caller's choice. A
    // false therefore arrives only when the rest of the batch is already queued.
    for (int i = 0; i < messaggi.size(); ++i)
        AccodoScrittura(messaggi[i], primo + i, nonAvvio || i + 1 < messaggi.size(), codice);
}

// A field of the probes' writes with the record that keeps it and its width on the wire.
struct CampoSonde
{
    int record;
    double valore;
    int numByte;
};

// The fields of both probes' writes in record order of each probe: the three installation
// copies, then each probe's configuration and its four levels.
std::vector<CampoSonde> CampiSonde(ecu::Parametri &p)
{
    // Plain values are copied out, so the list is a snapshot: later changes to the records do not
    // show in it.
    std::vector<CampoSonde> campi = {{RecordSegnaleGiri, p.SegnaleGiriLambda.Valore, 1},
                                     {RecordAbilSensori, p.AbilSensoriLambda.Valore, 1},
                                     {RecordConfigSensori, p.ConfigSensoriLambda.Valore, 1}};
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        ecu::ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
        // Starts at the probe's own word; the increment in the loop below moves to a level's
        // record before it is used.
        int record = RecordConfigSonda(sonda);
        // The configuration goes out as one byte and the levels as two, which sets the range
        // SalvoTaratureLambda checks them against.
        campi.push_back({record, s.ConfigSonda.Valore, 1});
        for (const ecu::ParametroCentralina *livello : Livelli(s))
            campi.push_back({++record, livello->Valore, 2});
    }
    return campi;
}

// The first value of a probe's deformation that its ECU field does not hold, with its record
// and range: the configuration a byte, each cell a 16-bit word read either way.
std::optional<ecu::ErroreValore> FuoriCampo(const ecu::Parametri &p, int sonda)
{
    // The word is tested before the cells, and the search ends at the first misfit, so a report
    // names one value even when several are wrong.
    const double config = p.DeformazioneSonda[std::size_t(sonda)].Config.Valore;
    if (!ecu::EntraNelCampo(config, 1))
        return ecu::ErroreValore(RecordConfigSonda(sonda), config, 0, 255);
    for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit}) {
        const auto &m = ecu::MappaDi(p, sonda, mappa);
        for (int a = 0; a < LatoMappa; ++a)
            for (int b = 0; b < LatoMappa; ++b) {
                const double v = m[std::size_t(a)][std::size_t(b)].Valore;
                if (!ecu::EntraNellaParola(v))
                    return ecu::ErroreValore(ecu::FileParametri::RecordDeformazione(sonda, int(mappa), a, b), v, -32768,
                                             65535);
            }
    }
    return std::nullopt;
}

} // namespace

QString TestoLivello(const ecu::ParametroCentralina &r, int lunghezza)
{
    // Uses the format kept with the record, so the text has the decimals of that level before it
    // is aligned.
    return AllineatoA(ecu::FormattoNumero(r.Valore, r.Formato), lunghezza);
}

int BitCoppia(OpzioneLambda coppia)
{
    // The masks match the bit numbers VisualizzoDatiLambda reads: 0x08 is bit 3, 0x04 bit 2, 0x02
    // bit 1 and 0x01 bit 0. The two places must change together.
    switch (coppia) {
    case OpzioneLambda::DirInv: return 0x08;
    case OpzioneLambda::CorrTens: return 0x01;
    case OpzioneLambda::Emulazione: return BitEmulazione;
    case OpzioneLambda::Differenziale: return 0x02;
    // This choice is not kept in the configuration word but in AbilSensoriLambda, so it has no
    // mask here and gives 0.
    case OpzioneLambda::AbilSens: break;
    }
    return 0;
}

bool SondaMontata(int sonda)
{
    return Montata(ecu::parametri().AbilSensoriLambda.Valore, sonda);
}

bool EmulazioneDisponibile()
{
    // Both conditions are needed, and the signal record must be exactly 1. VisualizzoDatiLambda
    // applies the same test to the third option box.
    return shell::edizione().EdizioneKPW && ecu::parametri().SegnaleGiriLambda.Valore == 1;
}

void DidascalieSonda(VistaLambda &vista, int sonda)
{
    const QString box = shell::LeggoTesto(vista.Sezione(), QStringLiteral("BOXSONDA.%1").arg(sonda));
    vista.ImpostoTesto(TestoLambda::BoxSonda, box);
    // The title joins a label already on the view with the probe's name, so that label must have
    // its text before this is called.
    vista.ImpostoTesto(TestoLambda::NomeLambda,
                       u' ' + vista.Testo(TestoLambda::LabTarLambda1).trimmed() + u' ' + box.trimmed() + u' ');
}

void NascondoSonda(VistaLambda &vista, int sonda)
{
    // Option boxes are numbered four to a probe, with three in use: probe 0 has 0 to 2 and probe 1
    // has 4 to 6.
    for (int k = 0; k < 3; ++k) {
        vista.Abilito(ControlloLambda::BoxS, 4 * sonda + k, false);
        vista.Mostro(ControlloLambda::BoxS, 4 * sonda + k, false);
    }
    vista.Abilito(ControlloLambda::AbilSensLambda, sonda, false);
    vista.Mostro(ControlloLambda::AbilSensLambda, sonda, false);
}

bool PrendoDatiFileLambda(const QString &percorso)
{
    return LeggoInCopia(percorso, [](ecu::FileRecord &file, ecu::Parametri &p) {
        Letto(p.AbilSensoriLambda, Leggo(file, RecordAbilSensori));
        Letto(p.ConfigSensoriLambda, Leggo(file, RecordConfigSensori));
        Letto(p.SegnaleGiriLambda, Leggo(file, RecordSegnaleGiri));
        // One record holds the bits of both probes, so it is read once before the loop.
        const int diagnosi = ParolaIntera(Leggo(file, RecordDiagnosi));
        for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
            ecu::ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
            Letto(s.ConfigSonda, Leggo(file, RecordConfigSonda(sonda)));
            int record = RecordConfigSonda(sonda);
            // The record number is raised before the read, so the first level comes from the
            // record after the probe's word.
            for (ecu::ParametroCentralina *livello : Livelli(s))
                Letto(*livello, Leggo(file, ++record));
            // A bit that may not be read counts as off, whatever the file holds. With a record
            // value of 8 only probe 0, bit 3, is on; with 40 both are.
            s.Diagnosi = s.DiagnosiSalvata = DiagnosiLeggibile(sonda) && ((diagnosi >> BitDiagnosi[sonda]) & 1);
        }
    });
}

bool SalvoTaratureLambda(const QString &percorso)
{
    ecu::Parametri &p = ecu::parametri();
    // Every field must fit its ECU field, as the probes' writes carry them: the first that does
    // not is named with its line and range, and nothing is saved.
    for (const CampoSonde &c : CampiSonde(p)) {
        // All fields are tested before any state changes, so this return needs nothing undone.
        if (!ecu::EntraNelCampo(c.valore, c.numByte)) {
            ecu::RegistroFuoriCampo(percorso, c.record, c.valore, c.numByte);
            return false;
        }
    }
    // The loop below and the writer can change the diagnosis flags, so the probes are copied here
    // for the case of a failed write.
    const auto prima = p.SondaLambda;
    // A probe taken off or put on since the last save loses its diagnosis. Record 481 holds
    // the enable bits of every fault code: the screen writes a probe's bit only where the
    // installer changed the probe's flag or its fitted bit; every other bit, that of a probe
    // left as it was read included, stays as the file holds it.
    std::array<bool, ecu::NumeroSonde> scrivoDiagnosi{};
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        ecu::ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
        // Compares just this probe's fitted bit. Another bit of the shared word, or the other
        // probe's, does not count.
        const bool cambiata =
            Montata(p.AbilSensoriLambda.Valore, sonda) != Montata(p.AbilSensoriLambda.ValoreSalvato, sonda);
        if (cambiata)
            s.Diagnosi = false;
        // A probe with the same fitted bit and the same flag as when it was read is left out, so
        // its bit in the file stays untouched.
        scrivoDiagnosi[std::size_t(sonda)] = cambiata || s.Diagnosi != s.DiagnosiSalvata;
    }
    const bool scritto = ecu::SalvoInCopia(percorso, [&p, &scrivoDiagnosi](ecu::FileRecord &file) {
        file.ScrivoValore(RecordAbilSensori, shell::Arrotondo(p.AbilSensoriLambda.Valore, 0));
        for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
            ecu::ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
            int record = RecordConfigSonda(sonda);
            // The same numbering as in PrendoDatiFileLambda: word first, then the four levels in
            // the order given by Livelli.
            file.ScrivoValore(record, shell::Arrotondo(s.ConfigSonda.Valore, 0));
            for (ecu::ParametroCentralina *livello : Livelli(s))
                file.ScrivoValore(++record, shell::Arrotondo(livello->Valore, 0));
            if (scrivoDiagnosi[std::size_t(sonda)])
                diagnostics::SalvoDiagnosiLambda(file, sonda);
        }
    });
    if (!scritto) {
        p.SondaLambda = prima;   // the flags the writer moved go back with the file
        return false;
    }
    // Bit 6 is dropped from the word in memory once the file has been written: 0x70 becomes 0x30,
    // with both fitted bits kept. The next line saves the reduced word, so the difference does not
    // show up as a change.
    p.AbilSensoriLambda.Valore = double(ParolaIntera(p.AbilSensoriLambda.Valore) & ~0x40);
    p.AbilSensoriLambda.ValoreSalvato = p.AbilSensoriLambda.Valore;
    // Reached only after a successful write. Doing this earlier would hide unsaved edits from
    // ControlloCambiamentiLambda.
    for (ecu::ParametriSonda &s : p.SondaLambda) {
        s.ConfigSonda.ValoreSalvato = s.ConfigSonda.Valore;
        for (ecu::ParametroCentralina *livello : Livelli(s))
            livello->ValoreSalvato = livello->Valore;
    }
    SegnoModifiche();
    return true;
}

void MandoParametriLambda(int copia, int primo, bool nonAvvio, int codice)
{
    QList<QByteArray> messaggi;
    // Any other value of copia builds no message, and Accodo then takes its path for an empty
    // batch.
    if (copia == 0 || copia == 1) {
        for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda)
            messaggi << ecu::PayloadSondaLambda(ecu::parametri(), sonda, copia);
    }
    Accodo(messaggi, primo, nonAvvio, codice);
}

bool ControlloCambiamentiLambda()
{
    const ecu::Parametri &p = ecu::parametri();
    auto diverso = [](const auto &r) { return r.Valore != r.ValoreSalvato; };
    // Outside the KPW edition a difference in the emulation bit alone is no change: 0x08 against
    // 0x0C differ by 0x04, which is masked out. In the KPW edition the mask is 0 and the same pair
    // counts.
    const int ignorati = shell::edizione().EdizioneKPW ? 0 : BitEmulazione;
    for (const ecu::ParametriSonda &s : p.SondaLambda) {
        // The exclusive or leaves the bits that differ, so one test covers the whole word apart
        // from the ignored bit.
        if (((ParolaIntera(s.ConfigSonda.Valore) ^ ParolaIntera(s.ConfigSonda.ValoreSalvato)) & ~ignorati) != 0)
            return true;
        if (diverso(s.LambdaMin) || diverso(s.LambdaMax) || diverso(s.SogliaLH) || diverso(s.SogliaLL))
            return true;
    }
    return diverso(p.AbilSensoriLambda) || diverso(p.ConfigSensoriLambda);
}

void VisualizzoDatiLambda(VistaLambda &vista, int q)
{
    q = std::clamp(q, 0, ecu::NumeroSonde - 1);   // there is no third probe to show
    const ecu::Parametri &p = ecu::parametri();
    const shell::StatoShell &st = shell::stato();
    const bool guidataOnline = st.ProceduraGuidataAttiva && !st.ModoOffline;
    const bool kpw = shell::edizione().EdizioneKPW;
    const double abil = p.AbilSensoriLambda.Valore;

    // The box is disabled while its contents change and enabled by the last line of the function.
    // An early return added in between would leave it disabled.
    vista.Abilito(ControlloLambda::BoxSonda, 0, false);
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        const ecu::ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
        const double w = s.ConfigSonda.Valore;
        vista.SelezionoOpzione(OpzioneLambda::DirInv, sonda, Bit(w, 3));
        vista.SelezionoOpzione(OpzioneLambda::CorrTens, sonda, Bit(w, 0));
        vista.SelezionoOpzione(OpzioneLambda::Emulazione, sonda, Bit(w, 2));
        vista.SelezionoOpzione(OpzioneLambda::Differenziale, sonda, Bit(w, 1));
        const bool montata = Montata(abil, sonda);
        // In the online guided procedure the pair is cleared first, and a probe that is not fitted
        // is left with neither answer chosen. Elsewhere the "not fitted" answer is selected
        // outright.
        if (guidataOnline) {
            vista.AzzeroOpzione(OpzioneLambda::AbilSens, sonda);
            if (montata)
                vista.SelezionoOpzione(OpzioneLambda::AbilSens, sonda, 1);
        } else {
            vista.SelezionoOpzione(OpzioneLambda::AbilSens, sonda, montata ? 1 : 0);
        }

        if (sonda == q) {
            vista.ColoroSonda(sonda, SondaInAllarme);
            MostroAbilSens(vista, sonda);
            // The view's own choice matters just for probe 0 in the online guided procedure; in
            // the other cases o is true. It is asked after the options above were set, so this
            // order must stay.
            const bool o = st.ModoOffline || q != 0 || !st.ProceduraGuidataAttiva
                           || vista.OpzioneSelezionata(OpzioneLambda::AbilSens, 0);
            // A fitted probe is needed in every case; without one its option boxes are hidden as
            // well as disabled.
            const bool en = o && montata;
            for (int k = 0; k < 2; ++k) {
                vista.Abilito(ControlloLambda::BoxS, 4 * q + k, en);
                vista.Mostro(ControlloLambda::BoxS, 4 * q + k, en);
            }
            vista.Mostro(ControlloLambda::BoxS, 4 * q + 2, en);
            // The third box appears together with the other two, but it is usable only in the KPW
            // edition with a signal record of 1.
            vista.Abilito(ControlloLambda::BoxS, 4 * q + 2, en && kpw && p.SegnaleGiriLambda.Valore == 1);
            // Two text lengths serve four fields: LambdaMin shares that of SogliaLH, and LambdaMax
            // that of SogliaLL.
            const int corta = vista.LunghezzaMassima(TestoLambda::SogliaLH);
            const int lunga = vista.LunghezzaMassima(TestoLambda::SogliaLL);
            vista.ImpostoTesto(TestoLambda::LambdaMin, TestoLivello(s.LambdaMin, corta));
            vista.ImpostoTesto(TestoLambda::LambdaMax, TestoLivello(s.LambdaMax, lunga));
            vista.ImpostoTesto(TestoLambda::SogliaLL, TestoLivello(s.SogliaLL, lunga));
            vista.ImpostoTesto(TestoLambda::SogliaLH, TestoLivello(s.SogliaLH, corta));
        } else {
            vista.ColoroSonda(sonda, SondaNormale);
            // Hiding the other probe's boxes leaves one set of options in view at a time.
            NascondoSonda(vista, sonda);
        }
    }

    DidascalieSonda(vista, q);
    const bool montataQ = Montata(abil, q);
    // The chart box needs a fitted probe and is left out during the guided procedure, online or
    // offline. The information box also needs the KPW edition.
    const bool conGrafico = montataQ && !st.ProceduraGuidataAttiva;
    vista.Abilito(ControlloLambda::BoxLambda, 0, conGrafico);
    vista.Mostro(ControlloLambda::BoxLambda, 0, conGrafico);
    vista.Abilito(ControlloLambda::BoxInfLambda, 0, conGrafico && kpw);
    vista.Mostro(ControlloLambda::BoxInfLambda, 0, conGrafico && kpw);
    vista.ImpostoTesto(TestoLambda::MsgLambda, QString());

    // Runs after the general display on purpose: in this mode it overrides the colours, boxes and
    // captions set above.
    if (guidataOnline) {
        // The installation's own word decides which probe buttons are usable.
        const double impianto = p.AbilSensori.Valore;
        const bool prima = Montata(impianto, 0);
        const bool seconda = Montata(impianto, 1);
        vista.Abilito(ControlloLambda::Sonda, 0, prima);
        vista.ColoroSonda(0, prima ? SondaInAllarme : SondaNormale);
        // When the installation has the first probe, its captions replace those of q, even if q is
        // the second probe.
        if (prima) {
            MostroAbilSens(vista, 0);
            DidascalieSonda(vista, 0);
        } else {
            NascondoSonda(vista, 0);
        }
        vista.Abilito(ControlloLambda::Sonda, 1, seconda);
        // The second probe takes the first place only when the installation lacks the first. With
        // both present its button becomes usable, but its colour and boxes stay as the loop left
        // them.
        if (seconda && !prima) {
            vista.ColoroSonda(1, SondaInAllarme);
            MostroAbilSens(vista, 1);
            DidascalieSonda(vista, 1);
        } else if (!seconda) {
            vista.ColoroSonda(1, SondaNormale);
            NascondoSonda(vista, 1);
        }
    }
    vista.Abilito(ControlloLambda::BoxSonda, 0, true);
}

bool PrendoDatiFileDeformazione(const QString &percorso)
{
    return LeggoInCopia(percorso, [](ecu::FileRecord &file, ecu::Parametri &p) {
        // Runs one step past the number of bands, because each band needs a breakpoint on either
        // side; MezzoBanda reads both.
        for (int i = 0; i <= LatoMappa; ++i) {
            Letto(p.AsseGiriDeformazione[std::size_t(i)], Leggo(file, RecordAsseGiri + i));
            Letto(p.AsseMAPDeformazione[std::size_t(i)], Leggo(file, RecordAsseMAP + i));
        }
        for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
            const double parola = Leggo(file, RecordConfigSonda(sonda));
            ecu::ConfigDeformazione &c = p.DeformazioneSonda[std::size_t(sonda)].Config;
            // The word is read once and given to both records that carry it, so the deformation
            // and the probe settings start from the same bits.
            c.Valore = c.ValoreSalvato = c.ValoreFile = parola;
            Letto(p.SondaLambda[std::size_t(sonda)].ConfigSonda, parola);
            for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit}) {
                auto &m = ecu::MappaDi(p, sonda, mappa);
                for (int a = 0; a < LatoMappa; ++a)
                    for (int b = 0; b < LatoMappa; ++b)
                        Letto(m[std::size_t(a)][std::size_t(b)],
                              Leggo(file, ecu::FileParametri::RecordDeformazione(sonda, int(mappa), a, b)));
            }
        }
    });
}

bool PrendoOpzioneDeformazione(const QString &percorso)
{
    // Reads the two words the deformation display depends on besides the maps: the option that
    // allows AbilDef and the fitted bits of the probes. Either read replaces its own fields and
    // leaves the others alone.
    return LeggoInCopia(percorso, [](ecu::FileRecord &file, ecu::Parametri &p) {
        Letto(p.SegnaleGiriLambda, Leggo(file, RecordSegnaleGiri));
        Letto(p.AbilSensoriLambda, Leggo(file, RecordAbilSensori));
    });
}

bool SalvoTaratureDeformazione(const QString &percorso)
{
    ecu::Parametri &p = ecu::parametri();
    // Both probes are checked before the file is touched, so a bad value in the second one also
    // prevents a partial save of the first.
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        if (const std::optional<ecu::ErroreValore> fuori = FuoriCampo(p, sonda)) {
            ecu::RegistroValore(percorso, *fuori);
            return false;
        }
    }
    // Both probes are written in full, not just the edited one; cells nobody changed go back with
    // the value held in the records, rounded to a whole number.
    const bool scritto = ecu::SalvoInCopia(percorso, [&p](ecu::FileRecord &file) {
        for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
            // The word comes from the deformation record, not from SondaLambda. An editor must
            // therefore keep the two in step, as PortoNellaSonda does.
            file.ScrivoValore(RecordConfigSonda(sonda), shell::Arrotondo(p.DeformazioneSonda[std::size_t(sonda)].Config.Valore, 0));
            for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit}) {
                const auto &m = ecu::MappaDi(p, sonda, mappa);
                for (int a = 0; a < LatoMappa; ++a)
                    for (int b = 0; b < LatoMappa; ++b)
                        file.ScrivoValore(ecu::FileParametri::RecordDeformazione(sonda, int(mappa), a, b),
                                          shell::Arrotondo(m[std::size_t(a)][std::size_t(b)].Valore, 0));
            }
        }
    });
    if (!scritto)
        return false;
    // Only now do the edits count as saved. The word is marked in both records that hold it, so
    // neither change test reports it again.
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        ecu::DeformazioneLambda &d = p.DeformazioneSonda[std::size_t(sonda)];
        d.Config.ValoreSalvato = d.Config.ValoreFile = d.Config.Valore;
        auto &config = p.SondaLambda[std::size_t(sonda)].ConfigSonda;
        config.ValoreSalvato = config.Valore;
        for (auto *m : {&d.MappaAnt, &d.MappaRit})
            for (auto &riga : *m)
                for (ecu::CellaDeformazione &c : riga)
                    c.ValoreSalvato = c.Valore;
    }
    SegnoModifiche();
    return true;
}

bool ControlloCambiamentiDeformazione()
{
    // Exact comparison of doubles is enough here: reading and saving copy one value into the
    // other, so they differ only after an edit.
    for (const ecu::DeformazioneLambda &d : ecu::parametri().DeformazioneSonda) {
        if (d.Config.Valore != d.Config.ValoreSalvato)
            return true;
        for (const auto *m : {&d.MappaAnt, &d.MappaRit})
            for (const auto &riga : *m)
                for (const ecu::CellaDeformazione &c : riga)
                    if (c.Valore != c.ValoreSalvato)
                        return true;
    }
    return false;
}

void VisualizzoDatiDeformazione(ecu::VistaDeformazione &vista, int sonda)
{
    using G = ecu::GrigliaDeformazione;
    const ecu::Parametri &p = ecu::parametri();
    const double abil = p.AbilSensoriLambda.Valore;
    auto montata = [abil](int k) { return Montata(abil, k); };
    const bool opzione = p.SegnaleGiriLambda.Valore == 1;

    // An index without a probe empties the maps and disables their controls. The axis headers are
    // still filled, by the loop after this branch.
    if (sonda < 0 || sonda >= ecu::NumeroSonde) {
        vista.AbilitoAbilDef(false);
        for (int k = 0; k < ecu::NumeroSonde; ++k) {   // no button of a third probe is used
            vista.AbilitoSondaInMem(k, false);
            vista.ImpostoSondaInMem(k, false);
            vista.AbilitoSondaInMem(k, montata(k));
        }
        vista.AbilitoCartelle(false);
        vista.SvuotoGriglia(G::MappaAnt);
        vista.SvuotoGriglia(G::MappaRit);
    } else {
        const ecu::DeformazioneLambda &d = p.DeformazioneSonda[std::size_t(sonda)];
        // The box is disabled while its value is set and then enabled according to the option. The
        // probe button below goes through the same three steps and ends enabled only if the probe
        // is fitted.
        vista.AbilitoAbilDef(false);
        vista.ImpostoAbilDef(Bit(d.Config.Valore, 2));
        vista.AbilitoAbilDef(opzione);
        vista.AbilitoSondaInMem(sonda, false);
        vista.ImpostoSondaInMem(sonda, true);
        vista.AbilitoSondaInMem(sonda, montata(sonda));
        ecu::RegoloCartelle(vista, d.Config.Valore, opzione);
        // The number format belongs to the map as a whole, so it is paired with the grid here and
        // not taken from the cells.
        for (auto [griglia, mappa, formato] : {std::tuple{G::MappaAnt, &d.MappaAnt, p.FormatoMappaAnt.Formato},
                                               std::tuple{G::MappaRit, &d.MappaRit, p.FormatoMappaRit.Formato}}) {
            for (int a = 0; a < LatoMappa; ++a)
                for (int b = 0; b < LatoMappa; ++b)
                    vista.ImpostoCella(griglia, a, b,
                                       ecu::FormattoNumero((*mappa)[std::size_t(a)][std::size_t(b)].Valore, formato));
        }
    }
    // Both tabs get the same headers from one set of breakpoints: MAP along row 0 and giri down
    // column 0. The offline editor relies on this when it checks one copy of the axes.
    for (int i = 0; i < LatoMappa; ++i) {
        const QString map = MezzoBanda(p.AsseMAPDeformazione, i);
        vista.ImpostoCella(G::VettMAPA, 0, i, map);
        vista.ImpostoCella(G::VettMAPR, 0, i, map);
        const QString giri = MezzoBanda(p.AsseGiriDeformazione, i);
        vista.ImpostoCella(G::VettGiriA, i, 0, giri);
        vista.ImpostoCella(G::VettGiriR, i, 0, giri);
    }
}

void MandoParametriDeformazione(int copia, int primo, bool nonAvvio, int codice)
{
    QList<QByteArray> messaggi;
    if (copia == 0 || copia == 1) {
        // Messages go out by probe, then map, then row, one row to a message.
        for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda)
            for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit})
                for (int riga = 0; riga < LatoMappa; ++riga)
                    messaggi << ecu::PayloadRigaDeformazione(ecu::parametri(), ecu::SelettoreRiga(sonda, mappa, riga), copia);
    }
    // The batch is either empty, for a copia other than 0 or 1, or complete with the rows of both
    // probes.
    Q_ASSERT(messaggi.isEmpty() || messaggi.size() == RigheInviate);
    Accodo(messaggi, primo, nonAvvio, codice);
}

void MandoRigheDeformazione(const std::vector<int> &selettori, int primo, bool nonAvvio, int codice)
{
    // Sends just the rows named by the caller, in the caller's order, with copia fixed at 0. A
    // selector given twice is sent twice, and an empty list ends in Accodo's path for an empty
    // batch.
    QList<QByteArray> messaggi;
    for (int selettore : selettori)
        messaggi << ecu::PayloadRigaDeformazione(ecu::parametri(), selettore, 0);
    Accodo(messaggi, primo, nonAvvio, codice);
}

} // namespace screens
