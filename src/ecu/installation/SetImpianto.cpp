/*
 * Moves the installation set between memory and the two files of an ECU image, and tells whether
 * it has changed. One table pairs the plain values with their record numbers and drives reading,
 * saving and the change test alike; injector fields and breakpoints run in loops of their own.
 * Reading fills local copies that replace the shared set only after both files were read to the
 * end. Saving fills working copies of the files, puts them in place, and only then brings the
 * saved values up to date. Ticks and raw throttle values pass through the remembered state of the
 * installation module, so unchanged fields are written back as they were read.
 */
#include "ecu/installation/SetImpianto.h"

#include "ecu/FileLavoro.h"
#include "ecu/Prove.h"
#include "ecu/SalvataggioMappa.h"
#include "ecu/installation/Installazione.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ecu {

namespace {

using P = ecu::Parametri;
namespace R = RecordImpianto;

DiagnosiImpianto diagnosi;
// Empty unless a test sets it; while empty, the rule passed by the caller decides.
CodiceLeggibile codiceLeggibile;

// The gain and second offset of a sensor lie in the two records after its first offset, so P1
// takes 113, 114 and 115. The size must match the entries: a missing one would be filled with a
// null member pointer, which the loops over the table would then follow.
constexpr std::array<VoceImpianto, 17> Voci = {{
    {&P::TipoImpianto, R::TipoImpianto},       {&P::SegnaleGiri, R::SegnaleGiri},
    {&P::AbilSensori, R::AbilSensori},         {&P::ConfigSensori, R::ConfigSensori},
    {&P::TipoCommutatore, R::TipoCommutatore}, {&P::CilindrataMotore, R::CilindrataMotore},
    {&P::NumeroCilindri, R::NumeroCilindri},   {&P::SaturazioneP1, R::SaturazioneP1},
    {&P::OffsetCP1, R::OffsetCP1},             {&P::AmplP1, R::OffsetCP1 + 1},
    {&P::OffsetFP1, R::OffsetCP1 + 2},         {&P::OffsetCMAP, R::OffsetCMAP},
    {&P::AmplMAP, R::OffsetCMAP + 1},          {&P::OffsetFMAP, R::OffsetCMAP + 2},
    {&P::OffsetCAcqua, R::OffsetCAcqua},       {&P::AmplAcqua, R::OffsetCAcqua + 1},
    {&P::OffsetFAcqua, R::OffsetCAcqua + 2},
}};

void Entrambi(ecu::ParametroCentralina &r, double v)
{
    r.Valore = v;
    r.ValoreSalvato = v;
}

bool Bit(double valore, int bit)
{
    // Rounded before the shift, so a double just under a whole number does not lose its bits. The
    // value 20 has bit 2 set and bit 3 clear.
    return (qint64(std::llround(valore)) >> bit) & 1;
}

// A fault-code enable bit, read offline always, online only when the code allows it: by the
// rule set for the tests, else by the ECU's.
int FlagDiagnosi(ecu::FileRecord &file, int record, int bit, const char *codice, const CodiceLeggibile &regolaEcu)
{
    // The test rule replaces the ECU's altogether; the two are never combined.
    const CodiceLeggibile &regola = codiceLeggibile ? codiceLeggibile : regolaEcu;
    // An empty rule is tested before it is called, because calling an empty std::function throws.
    // Online without a rule the flag is therefore 0.
    const bool leggo = shell::stato().ModoOffline || (regola && regola(QString::fromLatin1(codice)));
    // The record is read only when the code allows it, so online a word nobody may read cannot
    // make the whole read fail.
    return leggo && Bit(file.ValoreRichiesto(record), bit) ? 1 : 0;
}

// A record of the set: one that holds no word refuses the whole read at its line.
struct LettoreSet
{
    ecu::FileRecord &file;
    double operator()(int n) { return file.ValoreRichiesto(n); }
};

} // namespace

DiagnosiImpianto &diagnosiImpianto()
{
    return diagnosi;
}


const std::array<VoceImpianto, 17> &VociImpianto()
{
    return Voci;
}

Intervallo IntervalloParola(int numByte, bool senzaSegno)
{
    // The sign choice matters only for two-byte fields; a single byte is 0..255 either way.
    if (numByte == 1)
        return {0.0, 255.0};
    return senzaSegno ? Intervallo{0.0, 65535.0} : Intervallo{-32768.0, 32767.0};
}

Intervallo IntervalloRecord(const ecu::ParametroCentralina &record, bool senzaSegno)
{
    Intervallo i = IntervalloParola(record.NumByte, senzaSegno);
    // Equal or reversed limits mean that the record has none. Otherwise the narrower bound wins on
    // each side: a one-byte record limited to -10..300 gives 0..255, one limited to 10..50 gives
    // 10..50.
    if (record.Minimo < record.Massimo) {
        i.minimo = std::max(i.minimo, record.Minimo);
        i.massimo = std::min(i.massimo, record.Massimo);
    }
    return i;
}

bool ModelloConPhi()
{
    const auto &e = shell::edizione();
    return e.EdizioneTKR || e.EdizioneTKRHVP || e.EdizioneV93M;
}

bool PrendoDatiFileImpianto(const QString &fileParametri, const QString &fileMappe, const CodiceLeggibile &regolaEcu)
{
    // Read into copies: a file that fails half-way leaves the set as it was; the reason of a
    // failure is recorded, naming the file (ecu::LeggoInFile).
    ecu::Parametri p = ecu::parametri();
    ecu::StatoInstallazione inst = ecu::installazione();
    DiagnosiImpianto d = diagnosi;
    // The map file comes first. Throttle values go to the overload that takes the local state,
    // since the global one would be changed even if the read failed later.
    const bool mappeLette = ecu::LeggoInFile(fileMappe, [&p, &inst](ecu::FileRecord &mappe) {
        LettoreSet riga{mappe};
        for (int i = 0; i < ecu::NumeroLimiti; ++i) {
            const auto k = std::size_t(i);
            Entrambi(p.LimitiGiri[k], riga(ecu::FileMappe::PrimaRigaGiri + i));
            Entrambi(p.LimitiMAP[k], riga(ecu::FileMappe::PrimaRigaMAP + i));
            ecu::MemorizzoTPS(p, inst, i, riga(ecu::FileMappe::PrimaRigaTPS + i));
        }
    });
    if (!mappeLette)
        return false;
    const bool letto = ecu::LeggoInFile(fileParametri, [&p, &inst, &d, &regolaEcu](ecu::FileRecord &file) {
        LettoreSet record{file};
        for (const VoceImpianto &v : Voci)
            Entrambi(p.*v.record, record(v.numeroRecord));
        // A value outside 0..2 becomes 0 in both copies, so the correction does not count as a
        // change.
        if (p.SegnaleGiri.Valore < 0 || p.SegnaleGiri.Valore > 2)
            Entrambi(p.SegnaleGiri, 0);
        // Starts from the word as read and drops bit 6, as the decoder of the ECU's answer does.
        // Only the current copy gets the result, so the change test sees each bit altered here.
        auto abil = qint64(p.AbilSensori.ValoreSalvato) & ~qint64(0x40);
        const auto &s = shell::stato();
        // Going forward in the online guided installation, the model decides bits 2 and 3. A word
        // of 0x45 is 0x05 after bit 6 is dropped; the two TKR models make it 0x0D, the others
        // 0x01, while the saved copy stays 0x45.
        if (!s.ModoOffline && s.ProceduraGuidataAttiva && s.DirezioneAvanti) {
            const auto &e = shell::edizione();
            if (e.EdizioneTKR || e.EdizioneTKRHVP)
                abil |= 0x08;
            else
                abil &= ~qint64(0x0C);
        }
        p.AbilSensori.Valore = double(abil);

        for (int campo = 0; campo < ecu::NumeroCampiIniettore; ++campo) {
            const double v = record(R::PrimoIniettore + campo);
            auto &r = p.ParametriIniettore[std::size_t(campo)];
            // The file holds these fields as ticks too, so they take the same path as an answer
            // from the ECU and their ticks are remembered.
            if (ecu::CampoMillisecondi(campo))
                ecu::MemorizzoTick(p, inst, campo, v);
            else
                Entrambi(r, v);
        }
        // Here the model decides whether Phi exists, whereas for an ECU answer its length does.
        // Without Phi its record is not read, so a blank there does not refuse the file.
        inst.PhiPresente = ModelloConPhi();
        Entrambi(p.ParametriIniettore[ecu::CampoPhi], inst.PhiPresente ? record(R::Phi) : 0.0);

        d.DiagnosiTPS = d.DiagnosiTPSSalvata = FlagDiagnosi(file, 481, 2, "P1120", regolaEcu);
        // Both probes share word 481: the first uses bit 3, the second bit 5.
        for (int sonda = 0; sonda < 2; ++sonda) {
            auto &sp = p.SondaLambda[std::size_t(sonda)];
            sp.Diagnosi = sp.DiagnosiSalvata = FlagDiagnosi(file, 481, sonda == 0 ? 3 : 5, sonda == 0 ? "P1130" : "P1150", regolaEcu);
        }
        d.DiagnosiGiri = d.DiagnosiGiriSalvata = FlagDiagnosi(file, 483, 2, "P1335", regolaEcu);
    });
    if (!letto)
        return false;
    // Reached only when both files were read to the end. The three assignments belong together:
    // records without their remembered ticks would be written back through the conversion.
    ecu::parametri() = p;
    ecu::installazione() = inst;
    diagnosi = d;
    return true;
}

QString LeggoSoftwareImmagine(const QString &fileParametri)
{
    if (!shell::EsisteFile(fileParametri))
        return {};
    try {
        ecu::FileRecord file(shell::PercorsoNativo(fileParametri), ecu::FileRecord::Apertura::Lettura);
        QString testo;
        for (int n = 3; n <= 8; ++n) {
            // The mask turns a negative word into its 16-bit pattern before the split. The high
            // byte is the first character: 16706 is 0x4142 and gives "AB".
            const auto parola = std::uint16_t(qint64(file.ValoreRichiesto(n)) & 0xFFFF);
            testo += QChar::fromLatin1(char(parola >> 8));
            testo += QChar::fromLatin1(char(parola & 0xFF));
        }
        // Six words make 12 characters, and the last one is no part of the identifier.
        return testo.left(11);
    } catch (const ecu::ErroreFile &) {
        return {};
    }
}

QString LeggoCodiceHardware(const QString &fileParametri, const QString &softwareImmagine)
{
    QString codice;
    ecu::LeggoInFile(fileParametri, [&codice, &softwareImmagine](ecu::FileRecord &file) {
        // Read before the text is put together, so a failure here leaves the code empty. With bit
        // 4 set, an identifier ending in 123 gives "QN232123".
        const bool diretta = Bit(file.ValoreRichiesto(R::TipoImpianto), 4);
        codice = QStringLiteral("%1%2").arg(diretta ? "QN232" : "QN231", softwareImmagine.right(3));
    });
    return codice;
}

bool SalvoParametriImpianto(const QString &fileParametri, const QString &fileMappe)
{
    const auto &s = shell::stato();
    // Assumes that the ECU took every write. A caller whose writes were partly refused must use
    // the overload below with its own choice.
    return SalvoParametriImpianto(fileParametri, fileMappe,
                                  ecu::SalvataggioDopoScritture(!s.ModoOffline, s.ProceduraGuidataAttiva, true));
}

bool SalvoParametriImpianto(const QString &fileParametri, const QString &fileMappe,
                            const ecu::SalvataggioImpianto &aggiunte)
{
    // Clears the last recorded cause, so that whatever is found after a failure belongs to this
    // save.
    shell::AzzeroErroreFile();
    // Both files are tested before either copy is made.
    for (const QString &file : {fileParametri, fileMappe})
        if (!shell::EsisteFile(file)) {
            shell::RegistroErroreFile(shell::CausaFile::FileMancante(shell::PercorsoNativo(file)));
            return false;
        }
    ecu::Parametri &p = ecu::parametri();
    const auto &s = shell::stato();
    // What actually goes into the files is kept here until the save has succeeded; only then may
    // it replace the remembered raw values.
    std::array<qint32, 3> tickScritti{};
    std::array<double, ecu::NumeroLimiti> tpsScritti{};
    // The file being written, named in the reason when the save fails.
    QString inScrittura = fileParametri;
    try {
        ecu::CopiaDiLavoro parametri(shell::PercorsoNativo(fileParametri));
        // The map file only once its records agree with its line 1: the checksum brought up to
        // date below must never make a value changed on disk sound.
        inScrittura = fileMappe;
        ecu::SalvataggioMappa mappe(shell::PercorsoNativo(fileMappe));
        inScrittura = fileParametri;
        {
            // The inner block ends the life of this object before the copy is put in the file's
            // place further down.
            ecu::FileRecord file(parametri.percorso());
            for (const VoceImpianto &v : Voci) {
                const ecu::ParametroCentralina &record = p.*v.record;
                double valore = record.Valore;
                // Bit 0 is always written as 0: a value of 5 goes out as 4.
                if (v.numeroRecord == R::TipoCommutatore)
                    valore = double(qint64(std::llround(valore)) & 254);
                // With 0x1234 in the file and 0x56 in the set, 0x1256 is written. The joined word
                // is then given the sign its record number calls for, since a high byte above 0x7F
                // reads as negative in a signed record.
                if (record.NumByte == 1) {
                    // The set holds the low byte of the word: its high byte stays as the file
                    // (the ECU's image) holds it.
                    const auto alto = std::uint16_t(std::llround(file.ValoreRichiesto(v.numeroRecord))) & 0xFF00u;
                    const auto basso = std::uint16_t(std::llround(valore)) & 0x00FFu;
                    valore = ecu::ParolaInValore(std::uint16_t(alto | basso),
                                                 !ecu::FileParametri::SenzaSegno(v.numeroRecord));
                }
                file.ScrivoValore(v.numeroRecord, valore);
            }
            for (int campo = 0; campo < ecu::NumeroCampiIniettore; ++campo) {
                const double valore = p.ParametriIniettore[std::size_t(campo)].Valore;
                double scritto = valore;
                if (ecu::CampoMillisecondi(campo)) {
                    // Gives back the ticks read earlier while the milliseconds are unchanged. The
                    // loop below finds the slot, in the same order that RicordoTickScritti is fed
                    // from after the save.
                    const qint32 tick = ecu::TickDaScrivere(campo, valore);
                    for (std::size_t k = 0; k < ecu::CampiMillisecondi.size(); ++k) {
                        if (ecu::CampiMillisecondi[k] == campo)
                            tickScritti[k] = tick;
                    }
                    scritto = tick;
                }
                file.ScrivoValore(R::PrimoIniettore + campo, scritto);
            }
            // In a model without Phi, record 308 stays as the file has it.
            if (ModelloConPhi())
                file.ScrivoValore(R::Phi, p.ParametriIniettore[ecu::CampoPhi].Valore);
            if (aggiunte.diagnosiAzzerate)
                for (int n = R::DiagnosiPrimo; n <= R::DiagnosiUltimo; ++n)
                    file.ScrivoValore(n, 0);
            // Each axis has 17 points like the breakpoints: engine speed fills 993 to 1009,
            // manifold pressure 1010 to 1026.
            if (aggiunte.assiDeformazione) {
                for (int i = 0; i < ecu::NumeroLimiti; ++i) {
                    file.ScrivoValore(R::AsseGiriDeformazione + i, p.LimitiGiri[std::size_t(i)].Valore);
                    file.ScrivoValore(R::AsseMAPDeformazione + i, p.LimitiMAP[std::size_t(i)].Valore);
                }
            }
        }
        inScrittura = fileMappe;
        {
            ecu::FileRecord file(mappe.percorso());
            for (int i = 0; i < ecu::NumeroLimiti; ++i) {
                const auto k = std::size_t(i);
                file.ScrivoValore(ecu::FileMappe::PrimaRigaGiri + i, p.LimitiGiri[k].Valore);
                file.ScrivoValore(ecu::FileMappe::PrimaRigaMAP + i, p.LimitiMAP[k].Valore);
                // Kept as well as written, because the remembered value must be the one the file
                // now holds, not a second conversion of the percent.
                tpsScritti[k] = ecu::TPSDaScrivere(i, p.LimitiTPS[k].Valore);
                file.ScrivoValore(ecu::FileMappe::PrimaRigaTPS + i, tpsScritti[k]);
            }
        }
        inScrittura = fileParametri;
        // Both copies are complete by now. From here inScrittura also serves as the result: it is
        // emptied only when both replacements succeed, and any name left in it means failure.
        if (parametri.sostituisco()) {
            inScrittura = fileMappe;
            if (mappe.sostituisco())
                inScrittura.clear();
        }
        // The copy that could not take its file's place has named the file with its reason.
        if (!inScrittura.isEmpty())
            return false;
    } catch (const ecu::ErroreFile &e) {
        ecu::RegistroNonScritto(inScrittura, e);
        return false;
    } catch (const ecu::ErroreValore &e) {
        // A value its record or its ECU word does not hold: named with its line and range in
        // the file being written, and neither file changed.
        ecu::RegistroValore(inScrittura, e);
        return false;
    }

    // Both files hold the set: the saved copies follow.
    for (const VoceImpianto &v : Voci)
        (p.*v.record).ValoreSalvato = (p.*v.record).Valore;
    // Runs one field further than the write loop in order to reach Phi, which is skipped when it
    // was not written, so that its saved copy does not claim otherwise.
    for (int campo = 0; campo <= ecu::CampoPhi; ++campo) {
        auto &r = p.ParametriIniettore[std::size_t(campo)];
        if (campo == ecu::CampoPhi && !ModelloConPhi())
            continue;
        r.ValoreSalvato = r.Valore;
    }
    // The ticks are tied to the milliseconds just saved. Without this an edited field would not
    // match its old slot and would be converted anew at each save.
    for (std::size_t k = 0; k < ecu::CampiMillisecondi.size(); ++k) {
        const int campo = ecu::CampiMillisecondi[k];
        ecu::RicordoTickScritti(campo, tickScritti[k], p.ParametriIniettore[std::size_t(campo)].Valore);
    }
    for (auto *gruppo : {&p.LimitiGiri, &p.LimitiMAP, &p.LimitiTPS}) {
        for (auto &r : *gruppo)
            r.ValoreSalvato = r.Valore;
    }
    // The throttle counterpart of the ticks above: the next save finds the percent unchanged and
    // repeats the same raw value.
    for (int i = 0; i < ecu::NumeroLimiti; ++i)
        ecu::RicordoTPSScritto(i, tpsScritti[std::size_t(i)], p.LimitiTPS[std::size_t(i)].Valore);
    // Online the flag is raised outside the guided installation and lowered inside it; offline it
    // keeps its state.
    if (!s.ModoOffline)
        shell::stato().ParametriModificati = !s.ProceduraGuidataAttiva;
    return true;
}

bool ControlloCambiamentiImpianto()
{
    const ecu::Parametri &p = ecu::parametri();
    // Exact comparison is enough, because reading and saving set both copies to the same double.
    // The sensor enables are the exception: a word read with bit 6 set differs at once, with no
    // edit made.
    auto diverso = [](const ecu::ParametroCentralina &r) { return r.Valore != r.ValoreSalvato; };
    for (const VoceImpianto &v : Voci) {
        if (diverso(p.*v.record))
            return true;
    }
    for (int campo = 0; campo < ecu::NumeroCampiIniettore; ++campo) {
        if (diverso(p.ParametriIniettore[std::size_t(campo)]))
            return true;
    }
    // Follows the set in memory, not the model: an ECU answer too short for Phi takes it out of
    // the test.
    if (ecu::installazione().PhiPresente && diverso(p.ParametriIniettore[ecu::CampoPhi]))
        return true;
    for (const auto *gruppo : {&p.LimitiGiri, &p.LimitiMAP, &p.LimitiTPS}) {
        for (const auto &r : *gruppo) {
            if (diverso(r))
                return true;
        }
    }
    return false;
}

bool DiagnosiAbilitateInFile(const QString &fileParametri)
{
    // A missing file is answered here, before any attempt to open it.
    if (!QFile::exists(fileParametri))
        return false;
    bool abilitate = false;
    try {
        ecu::FileRecord file(fileParametri, ecu::FileRecord::Apertura::Lettura);
        for (int r = R::DiagnosiPrimo; r <= R::DiagnosiUltimo; ++r) {
            // A word that holds no number may be anything: the save would clear it too.
            if (file.Valore(r) != 0.0)
                abilitate = true;
        }
    } catch (const std::exception &) {
        // An unreadable file counts as one without enables.
    }
    return abilitate;
}

namespace prove {

void ImpostoCodiceLeggibile(std::function<bool(const QString &codice)> leggibile)
{
    // Setting an empty function hands the decision back to the caller's rule.
    codiceLeggibile = std::move(leggibile);
}

} // namespace prove

} // namespace ecu
