#include "ecu/lambda/FileLambda.h"

#include "ecu/Decodifica.h"
#include "ecu/ErroreValore.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <cmath>
#include <optional>
#include <vector>

namespace ecu {

namespace {

constexpr int LatoMappa = LatoMappaDeformazione;
constexpr int RecordSegnaleGiri = 162;
constexpr int RecordAbilSensori = 163;
constexpr int RecordConfigSensori = 164;
constexpr int RecordAsseGiri = 993;
constexpr int RecordAsseMAP = 1010;
constexpr int RecordDiagnosi = 481;
constexpr int BitEmulazione = 0x04;

constexpr int BitDiagnosi[NumeroSonde] = {3, 5};

constexpr int RecordConfigSonda(int sonda) { return 260 + 6 * sonda; }

// A word held as a number, as the whole number its bits are tested in.
int ParolaIntera(double v)
{
    return int(std::llround(v));
}

// The probe's levels in record order (261..264 + 6p).
std::array<ParametroCentralina *, 4> LivelliInOrdine(ParametriSonda &s)
{
    return {&s.LambdaMin, &s.LambdaMax, &s.SogliaLL, &s.SogliaLH};
}

// A record of the set: one that holds no word refuses the whole read at its line.
double Leggo(FileRecord &file, int record)
{
    return file.ValoreRichiesto(record);
}

template <class R>
void Letto(R &record, double valore)
{
    record.Valore = record.ValoreSalvato = valore;
}

void SegnoModifiche()
{
    shell::StatoShell &s = shell::stato();
    if (!s.ModoOffline)
        s.ParametriModificati = !s.ProceduraGuidataAttiva;
}

// Reads the whole file into a copy of the records; the records take it only on success (the
// reason of a failure recorded, naming the file: LeggoInFile).
template <class Lettura>
bool LeggoInCopia(const QString &percorso, Lettura lettura)
{
    Parametri p = parametri();
    if (!LeggoInFile(percorso, [&lettura, &p](FileRecord &file) { lettura(file, p); }))
        return false;
    parametri() = p;
    return true;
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
std::vector<CampoSonde> CampiSonde(Parametri &p)
{
    std::vector<CampoSonde> campi = {{RecordSegnaleGiri, p.SegnaleGiriLambda.Valore, 1},
                                     {RecordAbilSensori, p.AbilSensoriLambda.Valore, 1},
                                     {RecordConfigSensori, p.ConfigSensoriLambda.Valore, 1}};
    for (int sonda = 0; sonda < NumeroSonde; ++sonda) {
        ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
        int record = RecordConfigSonda(sonda);
        campi.push_back({record, s.ConfigSonda.Valore, 1});
        for (const ParametroCentralina *livello : LivelliInOrdine(s))
            campi.push_back({++record, livello->Valore, 2});
    }
    return campi;
}

// The first value of a probe's deformation that its ECU field does not hold, with its record
// and range: the configuration a byte, each cell a 16-bit word read either way.
std::optional<ErroreValore> FuoriCampo(const Parametri &p, int sonda)
{
    const double config = p.DeformazioneSonda[std::size_t(sonda)].Config.Valore;
    if (!EntraNelCampo(config, 1))
        return ErroreValore(RecordConfigSonda(sonda), config, 0, 255);
    for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit}) {
        const auto &m = MappaDi(p, sonda, mappa);
        for (int a = 0; a < LatoMappa; ++a)
            for (int b = 0; b < LatoMappa; ++b) {
                const double v = m[std::size_t(a)][std::size_t(b)].Valore;
                if (!EntraNellaParola(v))
                    return ErroreValore(FileParametri::RecordDeformazione(sonda, int(mappa), a, b), v, -32768,
                                        65535);
            }
    }
    return std::nullopt;
}

} // namespace

bool SondaMontataIn(double parola, int sonda)
{
    return (ParolaIntera(parola) >> (4 + sonda)) & 1;
}

bool PrendoDatiFileLambda(const QString &percorso, const std::array<bool, NumeroSonde> &diagnosiLeggibile)
{
    return LeggoInCopia(percorso, [&diagnosiLeggibile](FileRecord &file, Parametri &p) {
        Letto(p.AbilSensoriLambda, Leggo(file, RecordAbilSensori));
        Letto(p.ConfigSensoriLambda, Leggo(file, RecordConfigSensori));
        Letto(p.SegnaleGiriLambda, Leggo(file, RecordSegnaleGiri));
        const int diagnosi = ParolaIntera(Leggo(file, RecordDiagnosi));
        for (int sonda = 0; sonda < NumeroSonde; ++sonda) {
            ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
            Letto(s.ConfigSonda, Leggo(file, RecordConfigSonda(sonda)));
            int record = RecordConfigSonda(sonda);
            for (ParametroCentralina *livello : LivelliInOrdine(s))
                Letto(*livello, Leggo(file, ++record));
            s.Diagnosi = s.DiagnosiSalvata =
                diagnosiLeggibile[std::size_t(sonda)] && ((diagnosi >> BitDiagnosi[sonda]) & 1);
        }
    });
}

double AbilSensoriDopoSalvataggio(double valore)
{
    return double(ParolaIntera(valore) & ~BitAzzeratoDalSalvataggio);
}

bool SalvoTaratureLambda(const QString &percorso, const SalvataggioDiagnosiSonda &salvoDiagnosi)
{
    Parametri &p = parametri();
    // Every field must fit its ECU field, as the probes' writes carry them: the first that does
    // not is named with its line and range, and nothing is saved.
    for (const CampoSonde &c : CampiSonde(p)) {
        if (!EntraNelCampo(c.valore, c.numByte)) {
            RegistroFuoriCampo(percorso, c.record, c.valore, c.numByte);
            return false;
        }
    }
    const auto prima = p.SondaLambda;
    // A probe not fitted, taken off or put on since the last save loses its diagnosis. Record
    // 481 holds the enable bits of every fault code: the screen writes a probe's bit only where
    // the installer changed the probe's flag or its fitted bit, or the probe is not fitted and
    // its flag was set; every other bit, that of a fitted probe left as it was read included,
    // stays as the file holds it.
    std::array<bool, NumeroSonde> scrivoDiagnosi{};
    for (int sonda = 0; sonda < NumeroSonde; ++sonda) {
        ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
        const bool cambiata =
            SondaMontataIn(p.AbilSensoriLambda.Valore, sonda) != SondaMontataIn(p.AbilSensoriLambda.ValoreSalvato, sonda);
        if (cambiata || !SondaMontataIn(p.AbilSensoriLambda.Valore, sonda))
            s.Diagnosi = false;
        scrivoDiagnosi[std::size_t(sonda)] = cambiata || s.Diagnosi != s.DiagnosiSalvata;
    }
    const bool scritto = SalvoInCopia(percorso, [&p, &scrivoDiagnosi, &salvoDiagnosi](FileRecord &file) {
        file.ScrivoValore(RecordAbilSensori, shell::Arrotondo(p.AbilSensoriLambda.Valore, 0));
        for (int sonda = 0; sonda < NumeroSonde; ++sonda) {
            ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
            int record = RecordConfigSonda(sonda);
            file.ScrivoValore(record, shell::Arrotondo(s.ConfigSonda.Valore, 0));
            for (ParametroCentralina *livello : LivelliInOrdine(s))
                file.ScrivoValore(++record, shell::Arrotondo(livello->Valore, 0));
            if (scrivoDiagnosi[std::size_t(sonda)])
                salvoDiagnosi(file, sonda);
        }
    });
    if (!scritto) {
        p.SondaLambda = prima;   // the flags the writer moved go back with the file
        return false;
    }
    p.AbilSensoriLambda.Valore = AbilSensoriDopoSalvataggio(p.AbilSensoriLambda.Valore);
    p.AbilSensoriLambda.ValoreSalvato = p.AbilSensoriLambda.Valore;
    for (ParametriSonda &s : p.SondaLambda) {
        s.ConfigSonda.ValoreSalvato = s.ConfigSonda.Valore;
        for (ParametroCentralina *livello : LivelliInOrdine(s))
            livello->ValoreSalvato = livello->Valore;
    }
    SegnoModifiche();
    return true;
}

bool ControlloCambiamentiLambda()
{
    const Parametri &p = parametri();
    auto diverso = [](const auto &r) { return r.Valore != r.ValoreSalvato; };
    const int ignorati = shell::edizione().EdizioneKPW ? 0 : BitEmulazione;
    for (const ParametriSonda &s : p.SondaLambda) {
        if (((ParolaIntera(s.ConfigSonda.Valore) ^ ParolaIntera(s.ConfigSonda.ValoreSalvato)) & ~ignorati) != 0)
            return true;
        if (diverso(s.LambdaMin) || diverso(s.LambdaMax) || diverso(s.SogliaLH) || diverso(s.SogliaLL))
            return true;
    }
    return diverso(p.AbilSensoriLambda) || diverso(p.ConfigSensoriLambda);
}

bool PrendoDatiFileDeformazione(const QString &percorso)
{
    return LeggoInCopia(percorso, [](FileRecord &file, Parametri &p) {
        for (int i = 0; i <= LatoMappa; ++i) {
            Letto(p.AsseGiriDeformazione[std::size_t(i)], Leggo(file, RecordAsseGiri + i));
            Letto(p.AsseMAPDeformazione[std::size_t(i)], Leggo(file, RecordAsseMAP + i));
        }
        for (int sonda = 0; sonda < NumeroSonde; ++sonda) {
            const double parola = Leggo(file, RecordConfigSonda(sonda));
            ConfigDeformazione &c = p.DeformazioneSonda[std::size_t(sonda)].Config;
            c.Valore = c.ValoreSalvato = c.ValoreFile = parola;
            Letto(p.SondaLambda[std::size_t(sonda)].ConfigSonda, parola);
            for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit}) {
                auto &m = MappaDi(p, sonda, mappa);
                for (int a = 0; a < LatoMappa; ++a)
                    for (int b = 0; b < LatoMappa; ++b)
                        Letto(m[std::size_t(a)][std::size_t(b)],
                              Leggo(file, FileParametri::RecordDeformazione(sonda, int(mappa), a, b)));
            }
        }
    });
}

bool PrendoOpzioneDeformazione(const QString &percorso)
{
    return LeggoInCopia(percorso, [](FileRecord &file, Parametri &p) {
        Letto(p.SegnaleGiriLambda, Leggo(file, RecordSegnaleGiri));
        Letto(p.AbilSensoriLambda, Leggo(file, RecordAbilSensori));
    });
}

bool SalvoTaratureDeformazione(const QString &percorso)
{
    Parametri &p = parametri();
    for (int sonda = 0; sonda < NumeroSonde; ++sonda) {
        if (const std::optional<ErroreValore> fuori = FuoriCampo(p, sonda)) {
            RegistroValore(percorso, *fuori);
            return false;
        }
    }
    const bool scritto = SalvoInCopia(percorso, [&p](FileRecord &file) {
        for (int sonda = 0; sonda < NumeroSonde; ++sonda) {
            file.ScrivoValore(RecordConfigSonda(sonda), shell::Arrotondo(p.DeformazioneSonda[std::size_t(sonda)].Config.Valore, 0));
            for (MappaSonda mappa : {MappaSonda::Ant, MappaSonda::Rit}) {
                const auto &m = MappaDi(p, sonda, mappa);
                for (int a = 0; a < LatoMappa; ++a)
                    for (int b = 0; b < LatoMappa; ++b)
                        file.ScrivoValore(FileParametri::RecordDeformazione(sonda, int(mappa), a, b),
                                          shell::Arrotondo(m[std::size_t(a)][std::size_t(b)].Valore, 0));
            }
        }
    });
    if (!scritto)
        return false;
    for (int sonda = 0; sonda < NumeroSonde; ++sonda) {
        DeformazioneLambda &d = p.DeformazioneSonda[std::size_t(sonda)];
        d.Config.ValoreSalvato = d.Config.ValoreFile = d.Config.Valore;
        auto &config = p.SondaLambda[std::size_t(sonda)].ConfigSonda;
        config.ValoreSalvato = config.Valore;
        for (auto *m : {&d.MappaAnt, &d.MappaRit})
            for (auto &riga : *m)
                for (CellaDeformazione &c : riga)
                    c.ValoreSalvato = c.Valore;
    }
    SegnoModifiche();
    return true;
}

bool ControlloCambiamentiDeformazione()
{
    for (const DeformazioneLambda &d : parametri().DeformazioneSonda) {
        if (d.Config.Valore != d.Config.ValoreSalvato)
            return true;
        for (const auto *m : {&d.MappaAnt, &d.MappaRit})
            for (const auto &riga : *m)
                for (const CellaDeformazione &c : riga)
                    if (c.Valore != c.ValoreSalvato)
                        return true;
    }
    return false;
}

} // namespace ecu
