/*
 * Carries the link parameters between their profile file, the settings file that holds the serial
 * port, and the link state. One table of keys drives loading, range checks and saving, while two
 * lookups by name tie each key to its field. A load starts from the model's defaults, lays over
 * them the texts that pass the checks, replaces the link state and returns what it refused. A save
 * writes both files as copies first, then puts them in place one after the other, going back on
 * the first if the second fails. It leaves the link state alone.
 */
#include "Parametri5Baud.h"

#include "kline/StatoLink.h"
#include "platform/ProfileFile.h"
#include "platform/Storage.h"
#include "platform/WholeFile.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace kline {

// The order here is the order of writing and of reporting refused values. A name added here also
// needs its branch in ValoreParametro and ImpostoParametro: without them it would be saved as 0
// and its read value dropped. Both hexadecimal ranges fit in one byte, which the casts to uint8_t
// rely on.
const std::array<ChiaveParametro, 14> ChiaviParametri = {{
    {"BAUDRATE", false, 10400, 38400},
    {"Code_adresse", true, 0x01, 0xFE},
    {"MsgSuccessivi", false, 0, 1000},
    {"TempoAcqDati", false, 10, 10000},
    {"Distanza_TP", false, 100, 5000},
    {"Tempo_TP", false, 50, 5000},
    {"TipoInit", false, 0, 1},
    {"Adresse_5Baud", true, 0x00, 0xFF},
    {"W1", false, 0, 1000},
    {"W2", false, 0, 1000},
    {"W3", false, 0, 1000},
    {"W4", false, 0, 1000},
    {"W5", false, 0, 5000},
    {"TiniL", false, 1, 100},
}};

namespace {

// The working baud rates the link can switch to.
bool BaudAmmesso(int baud)
{
    return baud == 10400 || baud == 19200 || baud == 38400;
}

// Declared ahead because LeggoParametri5Baud calls it before CopiaProfilo, which its body needs,
// is defined. The default argument may stand only here, not again at the definition.
bool ScrivoFileParametri(const ParametriLink &p, shell::CausaFile *causa = nullptr);

platform::ProfileFile FileParametri()
{
    return platform::ProfileFile(shell::PercorsoProgramma(QString::fromLatin1(NomeFileParametri)));
}

} // namespace

// Only the two keep-alive times depend on the model. In both pairs the time-out is shorter than
// the interval: 400 under 500 ms, 2500 under 3000 ms.
ParametriLink ParametriPredefiniti(bool modelloVeloce)
{
    ParametriLink p;
    if (modelloVeloce) {
        p.Distanza_TP = 500;
        p.Tempo_TP = 400;
    }
    return p;
}

ParametriLink ParametriPredefiniti()
{
    const auto &e = shell::edizione();
    return ParametriPredefiniti(e.EdizioneTKR || e.EdizioneTKRHVP || e.EdizioneV93M);
}

// Names are compared by content and with their case, so callers pass them as the table spells
// them. The 0 given for an unknown name looks the same as a real 0, such as TipoInit for the quick
// initialisation.
int ValoreParametro(const ParametriLink &p, const char *chiave)
{
    const auto is = [chiave](const char *nome) { return std::strcmp(chiave, nome) == 0; };
    if (is("BAUDRATE")) return p.BAUDRATE;
    if (is("Code_adresse")) return p.Code_adresse;
    if (is("MsgSuccessivi")) return p.MsgSuccessivi;
    if (is("TempoAcqDati")) return p.TempoAcqDati;
    if (is("Distanza_TP")) return p.Distanza_TP;
    if (is("Tempo_TP")) return p.Tempo_TP;
    if (is("TipoInit")) return int(p.TipoInit);
    if (is("Adresse_5Baud")) return p.Indirizzo5Baud;
    if (is("W1")) return p.W1;
    if (is("W2")) return p.W2;
    if (is("W3")) return p.W3;
    if (is("W4")) return p.W4;
    if (is("W5")) return p.W5;
    if (is("TiniL")) return p.TiniL;
    return 0;
}

// Only the baud rate is checked here; the other values are stored as they come, so they must have
// passed LeggoTestoParametro first. When it returns false, p is unchanged.
bool ImpostoParametro(ParametriLink &p, const char *chiave, int v)
{
    const auto is = [chiave](const char *nome) { return std::strcmp(chiave, nome) == 0; };
    if (is("BAUDRATE")) {
        if (!BaudAmmesso(v))
            return false;
        p.BAUDRATE = v;
    } else if (is("Code_adresse")) p.Code_adresse = std::uint8_t(v);
    else if (is("MsgSuccessivi")) p.MsgSuccessivi = v;
    else if (is("TempoAcqDati")) p.TempoAcqDati = v;
    else if (is("Distanza_TP")) p.Distanza_TP = v;
    else if (is("Tempo_TP")) p.Tempo_TP = v;
    else if (is("TipoInit")) p.TipoInit = TipoInizializzazione(v);
    else if (is("Adresse_5Baud")) p.Indirizzo5Baud = std::uint8_t(v);
    else if (is("W1")) p.W1 = v;
    else if (is("W2")) p.W2 = v;
    else if (is("W3")) p.W3 = v;
    else if (is("W4")) p.W4 = v;
    else if (is("W5")) p.W5 = v;
    else if (is("TiniL")) p.TiniL = v;
    else return false;
    return true;
}

QString TestoParametro(const ChiaveParametro &chiave, int valore)
{
    // Two upper-case digits without prefix: 0x91 gives "91" and 5 gives "05".
    if (chiave.esadecimale)
        return QStringLiteral("%1").arg(valore, 2, 16, QLatin1Char('0')).toUpper();
    return QString::number(valore);
}

// Writes valore only on success, so a caller can put the default in it beforehand and ignore the
// result. An empty text fails the conversion.
bool LeggoTestoParametro(const ChiaveParametro &chiave, const QString &testo, int &valore)
{
    bool ok = false;
    const QString t = testo.trimmed();
    const int v = chiave.esadecimale ? t.toInt(&ok, 16) : t.toInt(&ok, 10);
    if (!ok || v < chiave.minimo || v > chiave.massimo)
        return false;
    // The range alone is not enough for this key: 12000 lies between 10400 and 38400 but is not a
    // rate the link can switch to.
    if (std::strcmp(chiave.nome, "BAUDRATE") == 0 && !BaudAmmesso(v))
        return false;
    valore = v;
    return true;
}

ParametriScartati LeggoParametri5Baud()
{
    ParametriLink p = ParametriPredefiniti();
    const platform::ProfileFile file = FileParametri();
    // If this write fails the load goes on, since p already holds the defaults.
    if (!QFile::exists(file.path()))
        ScrivoFileParametri(p);

    ParametriScartati scartati;
    const QString sezione = QString::fromLatin1(SezioneParametri);
    // An empty text leaves the default without a report, while a text that cannot be used is
    // reported too. For example W1=1500 is above 1000, so W1 stays 300 and the pair W1, 1500 goes
    // into the list.
    for (const auto &chiave : ChiaviParametri) {
        const QString testo = file.readString(sezione, QString::fromLatin1(chiave.nome));
        int valore = 0;
        if (LeggoTestoParametro(chiave, testo, valore))
            ImpostoParametro(p, chiave.nome, valore);
        else if (!testo.trimmed().isEmpty())
            scartati.valori.push_back({QString::fromLatin1(chiave.nome), testo.trimmed()});
    }
    // Keys are found whatever their letter case, as the file is read.
    const auto nota = [](const QString &nome) {
        return std::any_of(ChiaviParametri.begin(), ChiaviParametri.end(), [&nome](const ChiaveParametro &c) {
            return nome.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0;
        });
    };
    // A known key in other letter case, such as "baudrate", is not reported. Of two unknown names
    // differing only in case, the first is kept.
    for (const QString &nome : file.keys(sezione))
        if (!nota(nome) && !scartati.sconosciute.contains(nome, Qt::CaseInsensitive))
            scartati.sconosciute << nome;
    // The port comes from the other file and has no range: a blank one keeps PortaPredefinita and
    // is not reported.
    const QString porta = shell::FileImpostazioni().readString(
        QString::fromLatin1(SezioneSeriale), QString::fromLatin1(ChiavePorta));
    if (!porta.trimmed().isEmpty())
        p.Porta = porta.trimmed();
    // The state is replaced in one go after all keys are settled, even when some were refused.
    stato().Parametri = p;
    return scartati;
}

// Gives one sentence for each kind of refusal, joined by a space, and an empty text when nothing
// was refused.
QString TestoParametriScartati(const ParametriScartati &scartati)
{
    const QString file = shell::PercorsoMostrato(shell::PercorsoNativo(FileParametri().path()));
    QStringList testi;
    if (!scartati.valori.empty()) {
        QStringList valori;
        for (const ValoreScartato &v : scartati.valori)
            valori << v.chiave + u'=' + v.testo;
        testi << shell::TestoSegnalazioni("PARAMETRI_SCARTATI", {file, valori.join(QStringLiteral(", "))});
    }
    if (!scartati.sconosciute.isEmpty())
        testi << shell::TestoSegnalazioni("PARAMETRI_SCONOSCIUTI", {file, scartati.sconosciute.join(QStringLiteral(", "))});
    return testi.join(u' ');
}

int LeggoTempoAcqDati()
{
    // Set to the default first, because a refused text leaves it untouched. The key's row is
    // looked up in the table so that its limits are the ones the full load uses.
    int valore = ParametriPredefiniti().TempoAcqDati;
    for (const auto &chiave : ChiaviParametri)
        if (std::strcmp(chiave.nome, "TempoAcqDati") == 0)
            LeggoTestoParametro(chiave, FileParametri().readString(QString::fromLatin1(SezioneParametri),
                                                                   QString::fromLatin1(chiave.nome)),
                                valore);
    return valore;
}

namespace {

// A copy of a profile file beside it (its name + ".new"), written key by key, whose bytes take
// the file's place whole only when asked; dropped when it goes. Each step that fails gives the
// file not written with the system's reason, as a value.
class CopiaProfilo
{
public:
    explicit CopiaProfilo(QString percorso) : percorso_(std::move(percorso)), copia_(percorso_ + QStringLiteral(".new")) {}
    // Covers every way out, including a save stopped halfway. After a completed Sostituisco there
    // is nothing left to remove.
    ~CopiaProfilo() { QFile::remove(copia_); }
    // A second object on the same path would delete the copy while the first still needs it.
    CopiaProfilo(const CopiaProfilo &) = delete;
    CopiaProfilo &operator=(const CopiaProfilo &) = delete;

    // The copy made from the file as it stands (an empty start when it is missing).
    bool Preparo(shell::CausaFile &causa)
    {
        // A copy left by an interrupted run must go first: with the target missing, the keys would
        // otherwise be written over its old contents.
        QFile::remove(copia_);
        if (!QFile::exists(percorso_))
            return true;
        // Starting from the present file keeps the sections and keys that a save does not write,
        // which matters for the settings file, where only the port changes.
        const platform::WholeFileResult copiata = platform::copyWholeFile(percorso_, copia_);
        return copiata || Rifiuto(copiata.reason, causa);
    }
    bool Scrivo(const char *sezione, const char *chiave, const QString &valore, shell::CausaFile &causa) const
    {
        QString perche;
        return platform::ProfileFile(copia_).writeString(QString::fromLatin1(sezione), QString::fromLatin1(chiave),
                                                         valore, &perche)
               || Rifiuto(perche, causa);
    }
    bool Sostituisco(shell::CausaFile &causa)
    {
        // Asked before any byte moves, so a refusal leaves the target as it was.
        if (const std::optional<platform::WriteRefusal> rifiuto = platform::writeRefusal(percorso_))
            return Rifiuto(rifiuto->reason, causa);
        // The copy's bytes go into the file whole: a temporary beside it, flushed and renamed.
        if (const platform::WholeFileResult scritto = platform::copyWholeFile(copia_, percorso_); !scritto)
            return Rifiuto(scritto.reason, causa);
        QFile::remove(copia_);
        return true;
    }
    const QString &percorso() const { return percorso_; }

private:
    // Returns false every time, so it can close an || expression: it runs only when the step
    // before it failed. The cause names the target file, not the ".new" copy.
    bool Rifiuto(const QString &perche, shell::CausaFile &causa) const
    {
        causa = shell::CausaFile::FileNonScritto(percorso_, perche);
        return false;
    }

    // The order matters: copia_ is built from percorso_, which must be initialised before it.
    QString percorso_, copia_;
};

// Every key of "5_BAUD" written into the copy of the file.
bool ScrivoChiavi(const CopiaProfilo &copia, const ParametriLink &p, shell::CausaFile &causa)
{
    for (const auto &chiave : ChiaviParametri)
        if (!copia.Scrivo(SezioneParametri, chiave.nome, TestoParametro(chiave, ValoreParametro(p, chiave.nome)), causa))
            return false;
    return true;
}

bool ScrivoFileParametri(const ParametriLink &p, shell::CausaFile *causa)
{
    CopiaProfilo copia(FileParametri().path());
    shell::CausaFile perche;
    // Each step runs only if the one before succeeded, so an incomplete copy never replaces the
    // file and perche holds the reason of the step that failed.
    const bool scritto = copia.Preparo(perche) && ScrivoChiavi(copia, p, perche) && copia.Sostituisco(perche);
    if (!scritto && causa)
        *causa = perche;
    return scritto;
}

// The file as it stood before a save replaced it, put back when the save cannot end whole.
class Contenuto
{
public:
    explicit Contenuto(const QString &percorso) : percorso_(percorso)
    {
        if (QFile f(percorso_); f.open(QIODevice::ReadOnly))
            byte_ = f.readAll();
    }
    // False when the file cannot be put back (it keeps what the save wrote), with the disk's
    // reason in perche.
    bool Rimetto(QString &perche) const
    {
        if (const std::optional<platform::WriteRefusal> rifiuto = platform::writeRefusal(percorso_)) {
            perche = rifiuto->reason;
            return false;
        }
        // A file that was there but empty still counts as held bytes and is written back empty,
        // not removed.
        if (byte_) {
            const platform::WholeFileResult scritto = platform::writeWholeFile(percorso_, *byte_);
            perche = scritto.reason;
            return bool(scritto);
        }
        // Cleared so that a value left by an earlier call cannot pass for the reason of this
        // removal.
        errno = 0;
        QFile f(percorso_);
        return f.remove() || Rifiuto(f, perche);
    }

private:
    static bool Rifiuto(const QFileDevice &f, QString &perche)
    {
        perche = shell::MotivoFile(f);
        return false;
    }

    QString percorso_;
    std::optional<QByteArray> byte_;
};

} // namespace

QString TestoParametriNonSalvati(const ParametriNonSalvati &rifiuto)
{
    QString testo = shell::TestoCausaFile(rifiuto.causa);
    if (rifiuto.nonRimesso)
        testo += u' '
                 + shell::TestoSegnalazioni("FILE_NON_RIMESSO", {shell::PercorsoMostrato(shell::PercorsoNativo(rifiuto.rimesso)),
                                                                 rifiuto.nonRimesso->trimmed()});
    return testo;
}

bool SalvoParametri5Baud(const ParametriLink &p, ParametriNonSalvati *rifiuto)
{
    // Both files are written whole beside themselves first; only then do they take the old
    // ones' places, so a save that fails anywhere leaves both as they were.
    CopiaProfilo parametri(FileParametri().path());
    CopiaProfilo impostazioni(shell::FileImpostazioni().path());
    shell::CausaFile perche;
    std::optional<QString> nonRimesso;
    // Neither target is touched until both copies are complete.
    bool salvato = parametri.Preparo(perche) && ScrivoChiavi(parametri, p, perche) && impostazioni.Preparo(perche)
                   && impostazioni.Scrivo(SezioneSeriale, ChiavePorta, p.Porta, perche);
    if (salvato) {
        // Must be taken before Sostituisco, or it would hold the new values and there would be
        // nothing to go back to.
        const Contenuto prima(parametri.percorso());
        salvato = parametri.Sostituisco(perche);
        if (salvato && !impostazioni.Sostituisco(perche)) {
            // The parameters' file already holds the new values: told when it cannot go back.
            if (QString rimesso; !prima.Rimetto(rimesso))
                nonRimesso = rimesso;
            salvato = false;
        }
    }
    // The cause is that of the step that stopped the save; a failed return to the old contents is
    // carried apart in nonRimesso.
    if (!salvato && rifiuto)
        *rifiuto = {perche, nonRimesso, parametri.percorso()};
    return salvato;
}

// Reads the link state at each call, so a new load takes effect at once: 20 ms gives 0.02 s.
double PausaTraMessaggi()
{
    return stato().Parametri.PausaTraMessaggi();
}

} // namespace kline
