/*
 * Reads identification data from parameter images and from software name lines, judges whether
 * identifiers suit each other, and copies a record file without its comments. Each read of an
 * image takes the same path: the bytes at an address are collected from the file (ByteDelFile) or
 * from records in hand (ByteDeiRecord), ByteRaccolti hands them over or gives the reason, and a
 * small converter makes them digits, characters or a word. The converters pass a missing result on
 * as it is, so the caller gets nothing, with motivo written, if at all, by the step that failed.
 */
#include "ecu/images/FileS19.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/RecordS19.h"
#include "kline/Identificazione.h"
#include "kline/Richieste.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <optional>
#include <vector>

namespace ecu::images {

namespace {

// Each character of the identifier is written as two digits: 22 for 11 characters.
constexpr int CifreIdentificativo = 2 * LunghezzaIdentificativo;

// The n bytes from indirizzo of the image's records (ByteAllIndirizzo); nothing, with motivo,
// when the file cannot be read or a record line reached is not sound, and nothing when a byte is
// not there, motivo then the text of mancante naming the file (when there is one).
std::optional<QByteArray> ByteRaccolti(const ByteAllIndirizzo &raccolti, const QString &percorso, QString *motivo,
                                       const char *mancante)
{
    std::optional<QByteArray> byte = raccolti.Byte();
    if (!byte && motivo && mancante)
        *motivo = shell::TestoSegnalazioni(mancante, {shell::PercorsoMostrato(shell::PercorsoNativo(percorso))});
    return byte;
}

std::optional<QByteArray> ByteDelFile(const QString &percorso, std::uint32_t indirizzo, int n, QString *motivo,
                                      const char *mancante)
{
    // The walk ends once the bytes are all there: what follows is not read.
    ByteAllIndirizzo raccolti(indirizzo, n);
    // A failed walk returns at once, since it has its own reason in motivo; going on to
    // ByteRaccolti would replace that with the text for missing bytes. As the walk stops at the
    // last byte wanted, an answer here says nothing about the soundness of the records after it.
    if (!ScorroRecordS19(percorso, [&](const RecordDelFile &r) { return !raccolti.Aggiungo(r.campi); }, motivo))
        return std::nullopt;
    return ByteRaccolti(raccolti, percorso, motivo, mancante);
}

// The same bytes from the records of an image already read.
std::optional<QByteArray> ByteDeiRecord(const std::vector<RecordDelFile> &record, const QString &percorso,
                                        std::uint32_t indirizzo, int n, QString *motivo, const char *mancante)
{
    // The records are not checked for soundness here; that belongs to whoever read them. percorso
    // only names the file in motivo.
    ByteAllIndirizzo raccolti(indirizzo, n);
    for (const RecordDelFile &r : record)
        if (raccolti.Aggiungo(r.campi))
            break;
    return ByteRaccolti(raccolti, percorso, motivo, mancante);
}

std::optional<QString> Codice(const std::optional<QByteArray> &byte)
{
    if (!byte)
        return std::nullopt;
    // toHex writes lower-case letters, hence toUpper: the bytes 0x12 0xAB give "12AB".
    return QString::fromLatin1(byte->toHex().toUpper());
}

std::optional<QString> Caratteri(const std::optional<QByteArray> &byte)
{
    if (!byte)
        return std::nullopt;
    // Latin-1 makes one character of one byte, so positions in the text match offsets from the
    // address read.
    return QString::fromLatin1(*byte);
}

// Two bytes, high first.
std::optional<std::uint16_t> Parola(const std::optional<QByteArray> &byte)
{
    if (!byte)
        return std::nullopt;
    // The casts matter where char is signed: 0x12 0xF0 must give 0x12F0, but an uncast low byte
    // would count as -16 and give 0x11F0.
    return std::uint16_t(std::uint8_t(byte->at(0)) * 256 + std::uint8_t(byte->at(1)));
}

// n characters, each from one pair of hexadecimal digits; a missing pair is the character 0.
QString CaratteriDaCoppie(QStringView cifre, int n)
{
    QString testo;
    testo.reserve(n);
    for (int i = 0; i < n; ++i)
        testo += QChar(char16_t(ValoreEsadecimale(cifre.mid(2 * i, 2)) & 0xFF));
    return testo;
}

int Versione(const QString &identificativo, bool *ok)
{
    // Spaces around the number are allowed, so " 12" is version 12; three blanks set ok to false
    // and do not count as version 0.
    return identificativo.mid(5, 3).trimmed().toInt(ok);
}

} // namespace

std::optional<QString> LeggoCodiceS19(const QString &percorso, QString *motivo)
{
    return Codice(ByteDelFile(percorso, ImmagineS19::IndirizzoCodice, ImmagineS19::ByteCodice, motivo, "CODICE_MANCANTE"));
}

std::optional<QString> LeggoSoftwareS19(const QString &percorso, QString *motivo)
{
    return Caratteri(
        ByteDelFile(percorso, ImmagineS19::IndirizzoSoftware, LunghezzaIdentificativo, motivo, "IDENTIFICATIVO_MANCANTE"));
}

std::optional<QString> LeggoCodiceS19(const std::vector<RecordDelFile> &record, const QString &percorso, QString *motivo)
{
    return Codice(
        ByteDeiRecord(record, percorso, ImmagineS19::IndirizzoCodice, ImmagineS19::ByteCodice, motivo, "CODICE_MANCANTE"));
}

std::optional<QString> LeggoSoftwareS19(const std::vector<RecordDelFile> &record, const QString &percorso, QString *motivo)
{
    return Caratteri(ByteDeiRecord(record, percorso, ImmagineS19::IndirizzoSoftware, LunghezzaIdentificativo, motivo,
                                   "IDENTIFICATIVO_MANCANTE"));
}

std::optional<std::uint16_t> LeggoParolaS19(const QString &percorso, QString *motivo)
{
    // No text is given for a missing word, so motivo then stays as the caller left it; the
    // overload on records names what is lacking.
    return Parola(ByteDelFile(percorso, ImmagineS19::IndirizzoParola, 2, motivo, nullptr));
}

std::optional<std::uint16_t> LeggoParolaS19(const std::vector<RecordDelFile> &record, const QString &percorso,
                                            QString *motivo)
{
    return Parola(ByteDeiRecord(record, percorso, ImmagineS19::IndirizzoParola, 2, motivo, "PAROLA_MANCANTE"));
}

bool RigaNome(QStringView primaRiga)
{
    return !RigaVuota(primaRiga) && !primaRiga.startsWith(u'S');
}

std::optional<QString> LeggoIntestazioneS19(const QString &percorso)
{
    // A late answer must not be handled in the middle of the read.
    const kline::SospendoTimeOut sospeso;
    return IntestazioneS19(LeggoPrimaRiga(percorso));
}

std::optional<QString> IntestazioneS19(const std::optional<QString> &primaRiga)
{
    if (!primaRiga || !RigaNome(*primaRiga))
        return std::nullopt;
    // Whatever follows the first 22 characters of the name line is ignored.
    return CaratteriDaCoppie(QStringView(*primaRiga).left(CifreIdentificativo), LunghezzaIdentificativo);
}

bool ConfrontoVersioni(const QString &a, const QString &b)
{
    return ConfrontoVersioniMotivato(a, b) == EsitoVersioni::Adatte;
}

EsitoVersioni ConfrontoVersioniMotivato(const QString &a, const QString &b)
{
    // Trimming comes before the length test, so an identifier padded with blanks to 11 characters
    // is Illeggibile. Past that test the fixed positions used below all exist.
    const QString x = a.trimmed().toUpper();
    const QString y = b.trimmed().toUpper();
    if (x.size() != LunghezzaIdentificativo || y.size() != LunghezzaIdentificativo)
        return EsitoVersioni::Illeggibile;
    // Both versions are read before families are compared, so an unreadable version is reported
    // ahead of a different family.
    bool okX = false, okY = false;
    const int versioneX = Versione(x, &okX);
    const int versioneY = Versione(y, &okY);
    if (!okX || !okY)
        return EsitoVersioni::Illeggibile;
    if (x.left(5) != y.left(5))
        return EsitoVersioni::AltraFamiglia;
    if (x.mid(8, 3) != y.mid(8, 3))
        return EsitoVersioni::AltraVariante;
    // The order of the arguments matters: "ABCDE012XYZ" against "ABCDE015XYZ" is Adatte, the
    // reverse is PiuRecente. Equal versions are accepted.
    return versioneX <= versioneY ? EsitoVersioni::Adatte : EsitoVersioni::PiuRecente;
}

std::optional<QString> VerificoCompatibilita(const QString &identificativo, const QString &codiceHardware)
{
    if (kline::SoftwareCancellato(identificativo))
        return std::nullopt;
    // Positions count from the texts as passed; only the returned identifier is trimmed. The code
    // "00000121" and the identifier "ABCDE010121" agree here on "12".
    if (codiceHardware.mid(5, 2) != identificativo.mid(8, 2))
        return std::nullopt;
    // The condition works one way: a code ending in "1" as above refuses "ABCDE010120", while the
    // code "00000120" takes either identifier.
    if (codiceHardware.mid(7, 1) == u"1" && identificativo.mid(10, 1) != u"1")
        return std::nullopt;
    return identificativo.trimmed();
}

bool TolgoCommenti(const QString &sorgente, const QString &destinazione, QString *motivo)
{
    // Returns false so that each refusal below is a single return, whether or not the caller wants
    // the reason.
    const auto rifiuto = [motivo](const QString &perche) {
        if (motivo)
            *motivo = perche;
        return false;
    };
    const ecu::RecordLetti letti = ecu::LeggoFileRecord(sorgente, ecu::RegoleRecord::MembroConNote());
    // These two defects concern the file as a whole and are sorted out first; the text further
    // down quotes the number and content of a line.
    if (letti.difetto && (letti.difetto->tipo == ecu::DifettoRecord::Tipo::Mancante
                          || letti.difetto->tipo == ecu::DifettoRecord::Tipo::Illeggibile))
        return rifiuto(ecu::MotivoNonLetto(sorgente, letti.difetto->motivo));
    if (letti.difetto)
        return rifiuto(shell::TestoSegnalazioni("RIGA_NON_PAROLA", {shell::PercorsoMostrato(shell::PercorsoNativo(sorgente)),
                                                                    QString::number(letti.difetto->riga),
                                                                    QString::fromLatin1(letti.difetto->testo)}));
    // The lines are gathered only once the whole source has been accepted, and the destination is
    // first touched by ScrivoRighe. Writing while reading would leave a partial copy when a later
    // line is refused.
    QStringList copiate;
    for (const QByteArray &testo : letti.testi)
        copiate << QString::fromLatin1(testo);
    QString errore;
    if (!ScrivoRighe(destinazione, copiate, &errore))
        return rifiuto(ecu::MotivoNonScritto(destinazione, errore));
    return true;
}

} // namespace ecu::images
