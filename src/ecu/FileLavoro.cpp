#include "ecu/FileLavoro.h"

#include "ecu/Stato.h"
#include "platform/WholeFile.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

namespace ecu {

namespace {
const QByteArray FineRiga = QByteArrayLiteral("\r\n");
// What six characters of a record hold once rounded.
constexpr double MinimoRecord = -99999.0;
constexpr double MassimoRecord = 999999.0;

// ErroreValore, for record n (0 when the caller knows none), unless the value rounded fits six
// characters: a record is never written with a cut value.
void RichiedoSeiCaratteri(int n, double valore)
{
    // The limits apply to the rounded value: 999999.4 passes as 999999, while 999999.5 becomes
    // 1000000 and is refused. NaN needs the isfinite test, because both range comparisons are
    // false for it.
    const double intero = std::round(valore);
    if (!std::isfinite(intero) || intero < MinimoRecord || intero > MassimoRecord)
        throw ErroreValore(n, valore, MinimoRecord, MassimoRecord);
}
}

QByteArray FormaStandard(double valore)
{
    RichiedoSeiCaratteri(0, valore);
    return shell::FormattoSeiCifre(valore).toLatin1();
}

QByteArray FormaRigaMappa(std::int32_t valore)
{
    RichiedoSeiCaratteri(0, valore);
    // The zeros go in front of the sign, so LeggoValore has to accept a minus that is not the
    // first character.
    return QByteArray::number(valore).rightJustified(LunghezzaValore, '0');
}

std::optional<double> LeggoValore(const QByteArray &testo)
{
    const QString intero = shell::ValidoIntero(QString::fromLatin1(testo.left(LunghezzaValore)));
    if (intero.isEmpty())
        return std::nullopt;
    return shell::ConvertoTestoInNumero(intero);
}

bool RigaCommento(QByteArrayView riga)
{
    return riga.startsWith('*');
}

bool RigaCommento(QStringView riga)
{
    return riga.startsWith(u'*');
}

RigaLavoro LeggoRiga(QByteArrayView riga)
{
    RigaLavoro letta;
    qsizetype fine = riga.size();
    while (fine > 0 && (riga[fine - 1] == '\n' || riga[fine - 1] == '\r'))
        --fine;
    // The loop above drops every CR and LF at the end, so a line ending in CR CR LF still gives
    // its bare text, but its end is then three characters and fineCRLF stays false.
    letta.fineCRLF = riga.sliced(fine) == QByteArrayView("\r\n");
    letta.testo = riga.first(fine).toByteArray();
    if (RigaCommento(letta.testo)) {
        letta.esito = RigaLavoro::Esito::Commento;
    } else if (letta.testo.isEmpty()) {
        // Settled before the reading rule is applied, so an empty line keeps its own outcome;
        // valore stays 0 and Numero() still counts it as a number.
        letta.esito = RigaLavoro::Esito::Vuota;
    } else if (const std::optional<double> valore = LeggoValore(letta.testo)) {
        letta.esito = RigaLavoro::Esito::Valore;
        letta.valore = *valore;
    }
    return letta;
}

RigaLavoro LeggoRiga(QStringView riga)
{
    // The Latin-1 bytes live only until this statement ends; that is enough because the result
    // holds its own copy of the text.
    return LeggoRiga(QByteArrayView(riga.toLatin1()));
}

double ParolaInValore(std::uint16_t parola, bool conSegno)
{
    return conSegno ? shell::ConvertoConSegno16(parola) : double(parola);
}

std::uint16_t ValoreInParola(double valore)
{
    return std::uint16_t(std::lround(shell::ConvertoSenzaSegno16(valore)) & 0xFFFF);
}

std::optional<std::uint16_t> ParolaLetta(double valore)
{
    // The span joins the signed and unsigned ranges, so -1 and 65535 give the same word and the
    // sign is lost. A caller that needs the sign takes the value itself, as ValoreRichiesto does.
    if (!std::isfinite(valore) || valore != std::floor(valore) || valore < -32768.0 || valore > 65535.0)
        return std::nullopt;
    return std::uint16_t(valore < 0.0 ? valore + 65536.0 : valore);
}

std::optional<std::uint16_t> ParolaDelTesto(const QByteArray &testo)
{
    const std::optional<double> valore = LeggoValore(testo);
    return valore ? ParolaLetta(*valore) : std::nullopt;
}

FileRecord::FileRecord(const QString &percorso, Apertura apertura) : file_(percorso)
{
    // Opening with ReadWrite creates a missing file, so without this test a wrong path would leave
    // an empty file behind instead of raising an error. No system call has failed yet, hence the
    // reason text made from ENOENT.
    if (apertura != Apertura::Creo && !file_.exists())
        throw ErroreFile("record file missing: " + percorso.toStdString(), QString::fromLocal8Bit(std::strerror(ENOENT)),
                         shell::CausaFile::FileMancante(percorso));
    if (!file_.open(apertura == Apertura::Lettura ? QIODevice::ReadOnly : QIODevice::ReadWrite))
        throw ErroreFile("record file cannot be opened: " + percorso.toStdString(), file_.errorString(),
                         shell::CausaFile::FileIlleggibile(percorso, file_.errorString()));
}

FileRecord::~FileRecord() = default;

int FileRecord::NumeroRecord() const
{
    // Rounding lets a last record without its CR LF count: 22 bytes are 2.75, so 3 records. A tail
    // under 4 bytes does not count: 19 bytes are 2.375, so 2.
    return int(std::lround(double(file_.size()) / LunghezzaRecord));
}

void FileRecord::Posiziono(int n)
{
    if (n < 1 || n > NumeroRecord())
        throw ErroreFile("record number out of the file", QString(),
                         shell::CausaFile::FileFinitoPrima(file_.fileName(), n, NumeroRecord()));
    if (!file_.seek(qint64(n - 1) * LunghezzaRecord))
        throw ErroreFile("record file seek failed", file_.errorString());
}

QByteArray FileRecord::Testo(int n)
{
    Posiziono(n);
    const QByteArray testo = file_.read(LunghezzaValore);
    // Posiziono has already placed n inside the file, so no bytes at all means a failed read. A
    // short last record comes back with fewer than six characters and no error.
    if (testo.isEmpty())
        throw ErroreFile("record cannot be read", file_.errorString(),
                         shell::CausaFile::FileIlleggibile(file_.fileName(), file_.errorString()));
    return testo;
}

QByteArray FileRecord::Tutto()
{
    if (!file_.seek(0))
        throw ErroreFile("record file seek failed", file_.errorString());
    const QByteArray tutto = file_.readAll();
    // readAll has no failure result of its own; only error() tells a failed read from an empty or
    // shorter file.
    if (file_.error() != QFileDevice::NoError)
        throw ErroreFile("record file cannot be read", file_.errorString(),
                         shell::CausaFile::FileIlleggibile(file_.fileName(), file_.errorString()));
    return tutto;
}

std::optional<double> FileRecord::Valore(int n)
{
    return LeggoValore(Testo(n));
}

std::optional<std::uint16_t> FileRecord::Parola(int n)
{
    return ParolaDelTesto(Testo(n));
}

std::uint16_t FileRecord::ParolaRichiesta(int n)
{
    const QByteArray testo = Testo(n);
    if (const std::optional<std::uint16_t> parola = ParolaDelTesto(testo))
        return *parola;
    throw NonParola(n, testo);
}

double FileRecord::ValoreRichiesto(int n)
{
    // A short last record is not six characters: it holds no word either.
    const QByteArray testo = Testo(n);
    if (testo.size() == LunghezzaValore && ParolaDelTesto(testo))
        return *LeggoValore(testo);
    throw NonParola(n, testo);
}

ErroreFile FileRecord::NonParola(int n, const QByteArray &testo) const
{
    // The reason text is derived from the cause, so the two carried by the exception describe the
    // same fault.
    const shell::CausaFile causa = shell::CausaFile::RigaNonParola(file_.fileName(), n, QString::fromLatin1(testo));
    return ErroreFile("record " + std::to_string(n) + " holds no word", shell::TestoCausaFile(causa), causa);
}

ErroreFile FileRecord::NonScritto(const std::string &descrizione) const
{
    const QString motivo = shell::MotivoFile(file_);
    return ErroreFile(descrizione, motivo,
                      shell::CausaFile::FileNonScritto(file_.fileName(), motivo));
}

void FileRecord::RichiedoScrittura() const
{
    if (!file_.isWritable())
        throw ErroreFile("record file opened for reading only");
}

void FileRecord::ScrivoValore(int n, double valore)
{
    // Checked here with n although FormaStandard checks again: that second check knows no record
    // and would report 0.
    RichiedoSeiCaratteri(n, valore);
    Scrivo(n, FormaStandard(valore));
}

void FileRecord::Scrivo(int n, const QByteArray &seiCaratteri)
{
    RichiedoScrittura();
    // Exactly six characters cover the value and stop before the CR LF; one more would overwrite
    // the CR.
    if (seiCaratteri.size() != LunghezzaValore)
        throw ErroreFile("a record value is 6 characters");
    Posiziono(n);
    // NumeroRecord rounds up, so Posiziono can accept a last record too short to hold a value. In
    // a 20-byte file record 3 starts at byte 16 and would end at 22, so the write is refused
    // rather than lengthening the file.
    if (file_.pos() + LunghezzaValore > file_.size())
        throw ErroreFile("record past the end of the file");
    // A medium that takes no more gives its reason in errno only: Qt's own text has none.
    errno = 0;
    // QFile buffers its writes, so the flush is what brings a full or failing medium to light
    // here, while the record concerned is still known.
    if (file_.write(seiCaratteri) != LunghezzaValore || !file_.flush())
        throw NonScritto("record cannot be written");
}

void FileRecord::Aggiungo(const QByteArray &seiCaratteri)
{
    RichiedoScrittura();
    if (seiCaratteri.size() != LunghezzaValore)
        throw ErroreFile("a record value is 6 characters");
    errno = 0;
    // The seek makes the append independent of wherever an earlier read or write left the
    // position.
    if (!file_.seek(file_.size()) || file_.write(seiCaratteri + FineRiga) != LunghezzaRecord
        || !file_.flush())
        throw NonScritto("record cannot be appended");
}

CopiaDiLavoro::CopiaDiLavoro(const QString &percorso)
    : originale_(percorso), copia_(percorso + QStringLiteral(".SAV"))
{
    // A copy left over from an interrupted save is dropped, so work starts from the file as it
    // stands now.
    QFile::remove(copia_);
    if (const platform::WholeFileResult copiata = platform::copyWholeFile(originale_, copia_); !copiata)
        throw ErroreFile("cannot copy " + originale_.toStdString(), copiata.reason,
                         shell::CausaFile::FileNonScritto(originale_, copiata.reason));
}

CopiaDiLavoro::~CopiaDiLavoro()
{
    // Also runs after a successful sostituisco, when the copy is already gone; remove then just
    // returns false.
    QFile::remove(copia_);
}

// Call it once the FileRecord on the copy is closed, as SalvoInCopia does with its inner block. On
// failure the copy stays until the destructor drops it.
bool CopiaDiLavoro::sostituisco()
{
    // The copy's bytes go into the file whole (a temporary beside it, flushed and renamed into
    // place): the file is never left with half of them.
    const platform::WholeFileResult scritto = platform::copyWholeFile(copia_, originale_);
    if (!scritto) {
        shell::RegistroErroreFile(shell::CausaFile::FileNonScritto(originale_, scritto.reason));
        return false;
    }
    QFile::remove(copia_);
    return true;
}

QString FilePresente(const QString &percorso)
{
    // Cleared first, so that an error found after the operation belongs to this file and not to an
    // earlier one.
    shell::AzzeroErroreFile();
    const QString nativo = shell::PercorsoNativo(percorso);
    // A directory of that name fails this test as well and is recorded as a missing file.
    if (QFileInfo(nativo).isFile())
        return nativo;
    shell::RegistroErroreFile(shell::CausaFile::FileMancante(nativo));
    return QString();
}

void RegistroNonScritto(const QString &percorso, const QString &motivo)
{
    shell::RegistroErroreFile(shell::CausaFile::FileNonScritto(percorso, motivo));
}

shell::CausaFile CausaNonScritto(const QString &percorso, const ErroreFile &errore)
{
    using Tipo = shell::CausaFile::Tipo;
    // A file that could not be opened or read (a line past its end included), or a fault of
    // no cause of its own, is the file not written with the system's reason; any other cause
    // (a write or a copy refused, a line holding no word, a map file not whole) is named as it is.
    if (!errore.causa())
        return shell::CausaFile::FileNonScritto(percorso, errore.motivo());
    const Tipo tipo = errore.causa()->tipo;
    if (tipo == Tipo::Mancante || tipo == Tipo::Illeggibile || tipo == Tipo::FinePrima)
        return shell::CausaFile::FileNonScritto(percorso, errore.motivo());
    return *errore.causa();
}

void RegistroNonScritto(const QString &percorso, const ErroreFile &errore)
{
    shell::RegistroErroreFile(CausaNonScritto(percorso, errore));
}

shell::CausaFile CausaValore(const QString &percorso, const ErroreValore &errore)
{
    // A negative record number is brought to 0, which stands for a value of no record.
    return shell::CausaFile::ValoreFuoriCampo(percorso, std::max(errore.record(), 0), errore.valore(), errore.minimo(),
                                              errore.massimo());
}

QString MotivoValore(const QString &percorso, const ErroreValore &errore)
{
    return shell::TestoCausaFile(CausaValore(percorso, errore));
}

void RegistroValore(const QString &percorso, const ErroreValore &errore)
{
    shell::RegistroErroreFile(CausaValore(percorso, errore));
}

void RegistroFuoriCampo(const QString &percorso, int record, double valore, int numByte)
{
    // The same split as EntraNelCampo, any width but 1 being a signed word, so the range reported
    // is the one the value was tested against.
    const bool byte = numByte == 1;
    RegistroValore(percorso, ErroreValore(record, valore, byte ? 0 : -32768, byte ? 255 : 32767));
}

void RegistroNonLetto(const QString &percorso, const ErroreFile &errore)
{
    // A fault of no cause of its own carries the system's reason alone.
    if (errore.causa())
        shell::RegistroErroreFile(*errore.causa());
    else
        shell::RegistroErroreFile(shell::CausaNonLetta(percorso, errore.motivo()));
}

namespace {

// What of a record's line keeps it off its number, besides a note: its end, then its length.
std::optional<FuoriNumero> FuoriDalNumero(QByteArrayView testo, QByteArrayView fine)
{
    // The caller has already taken off one CR LF, so a CR still here is either doubled or stands
    // at the end of the file with no LF. It must be tested first, or that second case would be
    // reported as SenzaFine.
    if (testo.endsWith('\r'))
        return FuoriNumero::AltraFine;
    if (fine.isEmpty())
        return FuoriNumero::SenzaFine;
    if (fine == QByteArrayView("\n"))
        return FuoriNumero::SenzaCR;
    // Reached only when the rule does not ask for six characters, since LeggoRecord refuses other
    // lengths earlier when it does.
    if (testo.size() != LunghezzaValore)
        return FuoriNumero::Lunghezza;
    return std::nullopt;
}

// Takes the result by value and hands it back, so the records read so far travel with the refusal.
// A caller that moves its result in must not use it again unless it assigns the return value to
// it.
RecordLetti Rifiutati(RecordLetti letti, DifettoRecord::Tipo tipo, int riga = 0, QByteArray testo = {})
{
    DifettoRecord difetto;
    difetto.tipo = tipo;
    difetto.riga = riga;
    difetto.testo = std::move(testo);
    letti.difetto = std::move(difetto);
    return letti;
}

RecordLetti FuoriDalNumero(RecordLetti letti, int riga, QByteArray testo, FuoriNumero fuori)
{
    letti = Rifiutati(std::move(letti), DifettoRecord::Tipo::FuoriNumero, riga, std::move(testo));
    letti.difetto->fuori = fuori;
    return letti;
}

} // namespace

RecordLetti LeggoRecord(QByteArrayView dati, const RegolaRecord &regola)
{
    RecordLetti r;
    int riga = 0;
    for (qsizetype inizio = 0; inizio < dati.size();) {
        const qsizetype lf = dati.indexOf('\n', inizio);
        const qsizetype dopo = lf < 0 ? dati.size() : lf + 1;
        QByteArrayView testo = dati.sliced(inizio, dopo - inizio);
        // Moved on before any continue below, so a skipped line cannot be read again.
        inizio = dopo;
        ++riga;
        qsizetype corpo = testo.size();
        // Only one CR belongs to the line end: "000123" with CR CR LF keeps a CR in its text,
        // which lets the checks below see that it was doubled. The test on corpo covers a line
        // that is a lone LF.
        if (corpo > 0 && testo[corpo - 1] == '\n')
            corpo -= (corpo > 1 && testo[corpo - 2] == '\r') ? 2 : 1;
        const QByteArrayView fine = testo.sliced(corpo);
        testo = testo.first(corpo);

        if (RigaCommento(testo)) {
            if (regola.perNumero)
                return FuoriDalNumero(std::move(r), riga, testo.toByteArray(), FuoriNumero::Nota);
            ++r.note;
            if (!r.fuoriNumero)
                r.fuoriNumero = RigaFuoriNumero{riga, FuoriNumero::Nota};
            continue;
        }
        if (testo.toByteArray().trimmed().isEmpty()) {
            // With Mappa(848) a blank line after record 848 is skipped, but one after record 847
            // is refused at its own line, which says more than a wrong count at the end.
            if (regola.vuoteDopoUltimo && r.valori.size() >= std::size_t(regola.massimi))
                continue;
            return Rifiutati(std::move(r), DifettoRecord::Tipo::NonNumero, riga, testo.toByteArray());
        }
        const RigaLavoro letta = LeggoRiga(testo);
        // The length is passed in because LeggoRiga drops all trailing CRs: letta.testo may be six
        // characters long where the line itself has seven.
        const auto record = [&regola, &letta](qsizetype lunghezza) {
            return letta.esito == RigaLavoro::Esito::Valore && (!regola.seiCaratteri || lunghezza == LunghezzaValore)
                   && (!regola.parole || ParolaLetta(letta.valore));
        };
        if (!record(testo.size())) {
            // A record of a file read by number whose CR is doubled: what is wrong is its end,
            // not its six characters.
            qsizetype senzaCR = testo.size();
            while (senzaCR > 0 && testo[senzaCR - 1] == '\r')
                --senzaCR;
            // Traced for "000123" with CR CR LF under a member's rule: the text is 7 characters
            // and record(7) fails, one CR is dropped, record(6) holds, and the line is refused as
            // AltraFine instead of NonNumero.
            if (regola.perNumero && senzaCR < testo.size() && record(senzaCR))
                return FuoriDalNumero(std::move(r), riga, letta.testo, FuoriNumero::AltraFine);
            return Rifiutati(std::move(r), DifettoRecord::Tipo::NonNumero, riga, letta.testo);
        }
        if (const std::optional<FuoriNumero> fuori = FuoriDalNumero(testo, fine)) {
            if (regola.perNumero)
                return FuoriDalNumero(std::move(r), riga, letta.testo, *fuori);
            // Only the first such line is kept; the record itself is still taken, as this rule
            // does not depend on byte positions.
            if (!r.fuoriNumero)
                r.fuoriNumero = RigaFuoriNumero{riga, *fuori};
        }
        // The three lists grow together, so index i in each of them belongs to record i + 1.
        r.valori.push_back(letta.valore);
        r.testi.append(letta.testo.left(LunghezzaValore));
        r.righe.push_back(riga);
    }
    const int presenti = int(r.valori.size());
    if (presenti < regola.minimi || presenti > regola.massimi) {
        // Both numbers are worked out before r is moved. With Mappa(848) and 850 records, presenti
        // is 850 and attesi 848.
        const int attesi = presenti < regola.minimi ? regola.minimi : regola.massimi;
        r = Rifiutati(std::move(r), DifettoRecord::Tipo::Conteggio);
        r.difetto->presenti = presenti;
        r.difetto->attesi = attesi;
    }
    return r;
}

RecordLetti LeggoFileRecord(const QString &percorso, const RegolaRecord &regola)
{
    RecordLetti vuoto;
    vuoto.file = percorso;
    QFile file(shell::PercorsoNativo(percorso));
    if (!QFileInfo(file).isFile())
        return Rifiutati(std::move(vuoto), DifettoRecord::Tipo::Mancante);
    // Empties vuoto, so it can serve one failure only; each use returns at once.
    const auto illeggibile = [&vuoto, &file] {
        RecordLetti letti = Rifiutati(std::move(vuoto), DifettoRecord::Tipo::Illeggibile);
        letti.difetto->motivo = file.errorString();
        return letti;
    };
    if (!file.open(QIODevice::ReadOnly))
        return illeggibile();
    const QByteArray dati = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return illeggibile();
    RecordLetti letti = LeggoRecord(dati, regola);
    // LeggoRecord sees only bytes and returns a fresh result, so the name is set again, as the
    // caller gave it and not in its native form.
    letti.file = percorso;
    return letti;
}

QString FileParametri::PercorsoLavoro()
{
    return shell::PercorsoProgramma(QString::fromLatin1(shell::NomeFileOrbMappa));
}

QString FileMappe::PercorsoLavoro()
{
    return shell::PercorsoProgramma(QString::fromLatin1(shell::NomeFileMappa));
}

void SommaMappa::Aggiungo(int record, std::int32_t valore)
{
    if (record <= FileMappe::RigaChecksum || (record >= FileMappe::PrimaRigaLight && record <= FileMappe::UltimaRigaLight))
        return;
    // The conversion wraps modulo 2^32, so -1 becomes 0xFFFFFFFF and adds 0xFFFF under the mask,
    // just as 65535 does.
    const auto v = std::uint32_t(valore);
    if (record < FileMappe::PrimaRigaStati) {
        somma_ = (somma_ + v) & 0xFFFF;
        return;
    }
    pacchetto_ = (pacchetto_ << 4) | v;
    // Records 593 to 596 give 1, 2, 3 and 0 here, so 596 closes the first pack: codes 1, 2, 3, 0
    // add 0x1230. Closing depends on the record number and not on how many codes came in, so with
    // 594 skipped 596 still closes a pack, of three codes.
    if ((record - (FileMappe::PrimaRigaStati - 1)) % 4 == 0) {
        somma_ = (somma_ + pacchetto_) & 0xFFFF;
        pacchetto_ = 0;
    }
}

void AggiornoChecksumMappa(const QString &percorso)
{
    if (!QFileInfo(percorso).isFile())
        return;
    FileRecord file(percorso);
    // A reference into the shared state, zeroed before anything is read: if a read below throws,
    // ChecksumImmagine is left at 0.
    std::int32_t &checksum = stato().ChecksumImmagine;
    checksum = 0;
    SommaMappa somma;
    // Read whole at once: a record at a time would cost a seek and a read each.
    const QByteArray contenuto = file.Tutto();
    const int n = file.NumeroRecord();
    for (int i = 2; i <= n; ++i) {
        const std::optional<double> valore = LeggoValore(contenuto.mid(qsizetype(i - 1) * LunghezzaRecord, LunghezzaValore));
        if (valore)
            somma.Aggiungo(i, std::int32_t(std::lround(*valore)));
    }
    checksum = somma.Valore();
    if (n >= FileMappe::RigaChecksum)
        file.ScrivoValore(FileMappe::RigaChecksum, checksum);
}

} // namespace ecu
