/*
 * Moves the link's timing, address and baud settings between a profile file and the shared state.
 * One table of keys drives both directions: a load starts from the edition's defaults, overlays
 * each text that passes the table's checks and hands the whole set to stato().Parametri. A save
 * writes the set to the profile file first, then puts the serial port's name in the general
 * settings. Fields are reached by key name through two matching chains of comparisons, so the
 * table, ValoreParametro and ImpostoParametro must change together.
 */
#include "Parametri5Baud.h"

#include "link/StatoLink.h"
#include "platform/ProfileFile.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <QFile>

#include <cstring>
#include <filesystem>

namespace kline {

// Each row holds the key name, whether its text is hexadecimal, and the lowest and highest value,
// both included. Keys are written in this order. A row without a branch in ValoreParametro would
// be saved as 0, and without one in ImpostoParametro its text would be ignored on load.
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
    // The BAUDRATE row's range alone would let 12000 through; this list is what refuses it.
    return baud == 10400 || baud == 19200 || baud == 38400;
}

// Declared ahead because LeggoParametri5Baud calls it before its body; the default for motivo may
// stand on this declaration only.
bool ScrivoFileParametri(const ParametriLink &p, QString *motivo = nullptr);

platform::ProfileFile FileParametri()
{
    return platform::ProfileFile(shell::PercorsoProgramma(QString::fromLatin1(NomeFileParametri)));
}

} // namespace

// The fast model changes just the two TP values; the rest stays as a default-constructed
// ParametriLink has it.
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

// An unknown name gives 0, which looks the same as a stored zero, so pass names taken from the
// table.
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

// Only the baud rate is checked here. The two addresses are narrowed to eight bits, so 0x1FE would
// end up as 0xFE: check the range with LeggoTestoParametro first. When it returns false, p is
// unchanged.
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

// Hexadecimal values are padded to two digits: 1 becomes "01" and 254 becomes "FE".
// LeggoTestoParametro reads the text back in the same base.
QString TestoParametro(const ChiaveParametro &chiave, int valore)
{
    if (chiave.esadecimale)
        return QStringLiteral("%1").arg(valore, 2, 16, QLatin1Char('0')).toUpper();
    return QString::number(valore);
}

// valore is written only on success, so a caller can preload it with a default, as
// LeggoTempoAcqDati does. In a hexadecimal row the text "10" means 16.
bool LeggoTestoParametro(const ChiaveParametro &chiave, const QString &testo, int &valore)
{
    bool ok = false;
    const QString t = testo.trimmed();
    const int v = chiave.esadecimale ? t.toInt(&ok, 16) : t.toInt(&ok, 10);
    if (!ok || v < chiave.minimo || v > chiave.massimo)
        return false;
    if (std::strcmp(chiave.nome, "BAUDRATE") == 0 && !BaudAmmesso(v))
        return false;
    valore = v;
    return true;
}

void LeggoParametri5Baud()
{
    ParametriLink p = ParametriPredefiniti();
    const platform::ProfileFile file = FileParametri();
    // A first run leaves a file filled with the defaults. If it cannot be written, loading still
    // goes on with the defaults in p.
    if (!QFile::exists(file.path()))
        ScrivoFileParametri(p);

    const QString sezione = QString::fromLatin1(SezioneParametri);
    for (const auto &chiave : ChiaviParametri) {
        const QString testo = file.readString(sezione, QString::fromLatin1(chiave.nome));
        int valore = 0;
        // A text that does not parse or is out of range costs only its own key, which keeps the
        // default.
        if (LeggoTestoParametro(chiave, testo, valore))
            ImpostoParametro(p, chiave.nome, valore);
    }
    const QString porta = shell::FileImpostazioni().readString(
        QString::fromLatin1(SezioneSeriale), QString::fromLatin1(ChiavePorta));
    if (!porta.trimmed().isEmpty())
        p.Porta = porta.trimmed();
    stato().Parametri = p;
}

// Reads this one key from the profile file and leaves stato() untouched; the edition's default is
// returned when the text is refused.
int LeggoTempoAcqDati()
{
    int valore = ParametriPredefiniti().TempoAcqDati;
    for (const auto &chiave : ChiaviParametri)
        if (std::strcmp(chiave.nome, "TempoAcqDati") == 0)
            LeggoTestoParametro(chiave, FileParametri().readString(QString::fromLatin1(SezioneParametri),
                                                                   QString::fromLatin1(chiave.nome)),
                                valore);
    return valore;
}

namespace {

// Every key of "5_BAUD" written into a copy of the file, which then replaces it in one step;
// false, with the reason naming the file in motivo (when given), when it cannot be.
bool ScrivoFileParametri(const ParametriLink &p, QString *motivo)
{
    const QString percorso = FileParametri().path();
    const QString temporaneo = percorso + QStringLiteral(".new");
    const auto rifiuto = [&](const QString &perche) {
        QFile::remove(temporaneo);
        if (motivo)
            *motivo = shell::MotivoNonScritto(percorso, perche);
        return false;
    };
    // QFile::copy does not overwrite, so a leftover from an interrupted save would make the copy
    // below fail.
    QFile::remove(temporaneo);
    // Starting from a copy keeps the lines the table does not know. A missing original is no
    // error: the writes below then create the file.
    if (QFile originale(percorso); originale.exists() && !originale.copy(temporaneo))
        return rifiuto(originale.errorString());

    const platform::ProfileFile nuovo(temporaneo);
    const QString sezione = QString::fromLatin1(SezioneParametri);
    for (const auto &chiave : ChiaviParametri) {
        QString perche;
        if (!nuovo.writeString(sezione, QString::fromLatin1(chiave.nome), TestoParametro(chiave, ValoreParametro(p, chiave.nome)),
                               &perche))
            return rifiuto(perche);
    }
    std::error_code errore;
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do; the
    // error code argument makes it report failure instead of throwing.
    std::filesystem::rename(temporaneo.toStdString(), percorso.toStdString(), errore);
    if (errore)
        return rifiuto(QString::fromStdString(errore.message()));
    return true;
}

} // namespace

bool SalvoParametri5Baud(const ParametriLink &p, QString *motivo)
{
    if (!ScrivoFileParametri(p, motivo))
        return false;
    const platform::ProfileFile impostazioni = shell::FileImpostazioni();
    QString perche;
    // Reached only once the parameters are in place, so a failure here leaves them saved and names
    // the settings file in motivo.
    if (!impostazioni.writeString(QString::fromLatin1(SezioneSeriale), QString::fromLatin1(ChiavePorta), p.Porta, &perche)) {
        if (motivo)
            *motivo = shell::MotivoNonScritto(impostazioni.path(), perche);
        return false;
    }
    return true;
}

double PausaTraMessaggi()
{
    return stato().Parametri.PausaTraMessaggi();
}

} // namespace kline
