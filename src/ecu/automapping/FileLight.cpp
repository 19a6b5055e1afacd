#include "ecu/automapping/FileLight.h"

#include "ecu/ErroreValore.h"
#include "ecu/FileLavoro.h"
#include "ecu/SalvataggioMappa.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"
#include "ecu/sensors/ParametriGiri.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace ecu {

namespace {

void Entrambi(ParametroCentralina &r, double v)
{
    r.Valore = v;
    r.ValoreSalvato = v;
}

double BytoBasso(double v)
{
    return double(std::llround(v) & 0xFF);
}

// A value for the six characters of record n: a whole number once rounded, -99999..999999;
// ErroreValore naming the record and the range otherwise.
double InRecord(int n, double v)
{
    if (!std::isfinite(v) || std::round(v) < -99999.0 || std::round(v) > 999999.0)
        throw ErroreValore(n, v, -99999.0, 999999.0);
    return v;
}

// A value of a 16-bit ECU word kept in record n: rounded, 0..65535.
double InParola(int n, double v)
{
    if (!std::isfinite(v) || std::round(v) < 0.0 || std::round(v) > 65535.0)
        throw ErroreValore(n, v, 0.0, 65535.0);
    return std::round(v);
}

struct Scrittura
{
    int numero;
    double valore;
};

// The records of a 32-bit value, low half first as they are written.
void AggiungoMezze(std::vector<Scrittura> &s, int alta, double valore)
{
    const MezzeParole m = DivisoInMezze(valore);
    s.push_back({alta + 1, m.bassa});
    s.push_back({alta, m.alta});
}

void Scrivo(const QString &percorso, const std::vector<Scrittura> &scritture)
{
    FileRecord file(percorso);
    for (const Scrittura &s : scritture)
        file.ScrivoValore(s.numero, s.valore);
}

} // namespace

bool LeggoParametriLight(const QString &fileParametri, const QString &fileMappe)
{
    // The map file belongs to the set: it must be there.
    if (FilePresente(fileMappe).isEmpty())
        return false;
    // Read into a copy: a file that fails half-way leaves the set as it was.
    auto light = parametri().ParametriLight;
    auto slot = [&light](int s) -> ParametroCentralina & { return light[std::size_t(s)]; };
    const bool letto = LeggoInFile(fileParametri, [&slot](FileRecord &file) {
        auto valore = [&file](int n) { return file.ValoreRichiesto(n); };
        Entrambi(slot(SlotLight::M), UniscoM(valore(RecordLight::MAlta), valore(RecordLight::MBassa)));
        Entrambi(slot(SlotLight::Q), UniscoQ(valore(RecordLight::QAlta), valore(RecordLight::QBassa)));
        Entrambi(slot(SlotLight::TonMin), valore(RecordLight::TonMin));
        Entrambi(slot(SlotLight::Cilindrata), valore(RecordLight::Cilindrata));
        Entrambi(slot(SlotLight::Cilindri), valore(RecordLight::Cilindri));
        Entrambi(slot(SlotLight::AbilSensori), BytoBasso(valore(RecordLight::AbilSensori)));
        Entrambi(slot(SlotLight::ConfigSensori), BytoBasso(valore(RecordLight::ConfigSensori)));
        Entrambi(slot(SlotLight::TipoImpianto), BytoBasso(valore(RecordLight::TipoImpianto)));
        for (std::size_t i = 0; i < RecordLight::Soglie.size(); ++i)
            Entrambi(slot(SlotLight::PrimaSoglia + int(i)), valore(RecordLight::Soglie[i]));
        Entrambi(slot(SlotLight::Rifiuto), valore(RecordLight::Rifiuto));
    });
    if (!letto)
        return false;
    parametri().ParametriLight = light;
    return true;
}

namespace {

// The save of SalvoParametriLight, with what it put into the parameter file alone.
std::optional<AcquisizioniSoloNelFile> SalvoLight(const QString &fileParametri, const QString &fileMappe,
                                                  bool conAcquisizioni)
{
    const bool conParametri = shell::EsisteFile(fileParametri), conMappe = shell::EsisteFile(fileMappe);
    if (!conParametri && !conMappe) {
        shell::RegistroErroreFile(shell::CausaFile::FileMancante(shell::PercorsoNativo(fileParametri)));
        return std::nullopt;
    }
    AcquisizioniSoloNelFile soloNelFile;
    std::vector<Scrittura> parametriScritti, righeScritte;
    try {
        const ValoriLight v = ValoriDaScrivere(parametri(), true);
        AggiungoMezze(parametriScritti, RecordLight::MAlta, v.M);
        AggiungoMezze(parametriScritti, RecordLight::QAlta, v.Q);
        parametriScritti.push_back({RecordLight::TonMin, v.TonMin});
        if (conAcquisizioni) {
            const AcquisizioneLight &b = statoLight().AcquisizioniBenzina;
            int numero = RecordLight::PrimoPunto;
            for (std::size_t k = 0; k < 3; ++k) {
                for (double valore : {b.MAP[k], b.TON[k], b.Giri[k]}) {
                    parametriScritti.push_back({numero, InRecord(numero, valore)});
                    ++numero;
                }
            }
            if (const auto tmin = statoLight().TOnMinCutOffLight) {
                const int record = RecordGiri[CampoGiri::TOnMinCutOff];
                parametriScritti.push_back({record, InParola(record, *tmin)});
                soloNelFile.tempoMinimo = conParametri;
            }
            soloNelFile.puntiBenzina =
                conParametri && std::find(b.Acquisito.begin(), b.Acquisito.end(), true) != b.Acquisito.end();
        }
        AggiungoMezze(righeScritte, FileMappe::PrimaRigaLight, v.M);
        AggiungoMezze(righeScritte, FileMappe::PrimaRigaLight + 2, v.Q);
        AggiungoMezze(righeScritte, FileMappe::PrimaRigaLight + 4, v.TonMin);
    } catch (const ErroreValore &e) {
        // The records checked here are all of the parameter file; a value of the line itself
        // names the file the save starts with.
        RegistroValore(conParametri ? fileParametri : fileMappe, e);
        return std::nullopt;
    }
    // Each existing file is written into a copy; the copies take their files' places only
    // when all are complete.
    // The file being written, named in the reason when the save fails.
    QString inScrittura = fileMappe;
    try {
        std::optional<CopiaDiLavoro> parametriCopia;
        // The map file only once its records agree with its line 1 (the checksum is brought up
        // to date as the copy takes its place).
        std::optional<SalvataggioMappa> mappeCopia;
        if (conMappe)
            mappeCopia.emplace(shell::PercorsoNativo(fileMappe));
        if (conParametri) {
            inScrittura = fileParametri;
            parametriCopia.emplace(shell::PercorsoNativo(fileParametri));
            Scrivo(parametriCopia->percorso(), parametriScritti);
        }
        if (mappeCopia) {
            inScrittura = fileMappe;
            Scrivo(mappeCopia->percorso(), righeScritte);
        }
        const bool parametriSostituiti = !parametriCopia || parametriCopia->sostituisco();
        // The copy that could not take its file's place has named the file with its reason.
        if (!parametriSostituiti || (mappeCopia && !mappeCopia->sostituisco()))
            return std::nullopt;
    } catch (const ErroreFile &e) {
        RegistroNonScritto(inScrittura, e);
        return std::nullopt;
    }

    shell::StatoShell &s = shell::stato();
    if (s.ModoOffline) {
        for (int slot : {SlotLight::M, SlotLight::Q, SlotLight::TonMin}) {
            ParametroCentralina &r = parametri().ParametriLight[std::size_t(slot)];
            r.ValoreSalvato = r.Valore;
        }
    } else {
        if (conParametri)
            s.ParametriModificati = !s.ProceduraGuidataAttiva;
        if (conMappe)
            s.MappeModificate = !s.ProceduraGuidataAttiva;
    }
    return soloNelFile;
}

} // namespace

bool SalvoParametriLight(const QString &fileParametri, const QString &fileMappe, bool conAcquisizioni)
{
    return SalvoLight(fileParametri, fileMappe, conAcquisizioni).has_value();
}

std::optional<AcquisizioniSoloNelFile> SalvoAcquisizioniLight(const QString &fileParametri, const QString &fileMappe)
{
    return SalvoLight(fileParametri, fileMappe, true);
}

} // namespace ecu
