/*
 * Builds the material the programming tests work on: S-record lines, whole or cut software files,
 * an enciphered record, a map file, and sound or damaged variants of them. Record writes a line
 * from address and data, DatiRecord takes one apart, and the regrouping and flattening helpers
 * rest on that pair's byte layout. Lists of lines become file bytes through Testo, which ends each
 * in CR LF, and Righe goes the other way. The state shared with the program is the message box
 * handler, which Domande installs and removes.
 */
#include "Supporto.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include "ecu/FileLavoro.h"
#include "ecu/images/ConversioniDownload.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "shell/MsgBox1.h"
#include "shell/Prove.h"

#include <algorithm>

namespace supporto {

namespace {

// Address width by record type. The default of two bytes serves S0, S1, S5 and S9.
int ByteIndirizzo(char tipo)
{
    switch (tipo) {
    case '2': case '6': case '8':
        return 3;
    case '3': case '7':
        return 4;
    default:
        return 2;
    }
}

} // namespace

// The bytes are count, address, data and checksum, written as upper-case hex. Record('1', 0x1234,
// AB) has count 2 + 1 + 1 = 4; 04 + 12 + 34 + AB is F5, its complement is 0A, and the line reads
// S1041234AB0A.
QString Record(char tipo, std::uint32_t indirizzo, const QByteArray &dati)
{
    const int larghezza = ByteIndirizzo(tipo);
    QByteArray corpo;
    // The count covers the address, the data and the checksum still to come, and has to fit one
    // byte: an S2 line can hold at most 251 data bytes.
    corpo.append(char(larghezza + dati.size() + 1));
    // High byte first. Address bits above the type's width are dropped, so an S1 line keeps the
    // low 16 only.
    for (int i = larghezza - 1; i >= 0; --i)
        corpo.append(char((indirizzo >> (8 * i)) & 0xFF));
    corpo.append(dati);
    unsigned somma = 0;
    for (char b : corpo)
        somma += std::uint8_t(b);
    corpo.append(char(0xFF - (somma & 0xFF)));
    return QStringLiteral("S") + QChar(tipo) + QString::fromLatin1(corpo.toHex().toUpper());
}

namespace {

// The flash address and data bytes of an S1 or S2 line (S1 within the page of 0xE0000).
bool DatiRecord(const QString &riga, std::uint32_t &indirizzo, QByteArray &dati)
{
    const bool s1 = riga.startsWith(QLatin1String("S1"));
    if (!s1 && !riga.startsWith(QLatin1String("S2")))
        return false;
    const QByteArray b = QByteArray::fromHex(riga.mid(2).toLatin1());
    const int larghezza = s1 ? 2 : 3;
    // An S1 address is only 16 bits wide, so the page is put under it: 4000 becomes 0xE4000. The
    // OR below works because the page's low 16 bits are zero.
    indirizzo = s1 ? 0xE0000 : 0;
    for (int i = 0; i < larghezza; ++i)
        indirizzo |= std::uint32_t(std::uint8_t(b[1 + i])) << (8 * (larghezza - 1 - i));
    // Leaves out the count in front and the checksum at the end, which is not compared: an S2 line
    // of 21 bytes gives 21 - 3 - 2 = 16 data bytes.
    dati = b.mid(1 + larghezza, b.size() - larghezza - 2);
    return true;
}

} // namespace

// Lays the records out as n bytes of flash from 0xE0000. Bytes no record covers stay 0xFF, and
// where records overlap the first one in the list wins, which is what presi keeps track of.
QByteArray DatiDa(const QStringList &righe, int n)
{
    QByteArray dati(n, char(0xFF));
    QList<bool> presi(n, false);
    for (const QString &riga : righe) {
        std::uint32_t a = 0;
        QByteArray d;
        if (!DatiRecord(riga, a, d))
            continue;
        for (int i = 0; i < d.size(); ++i) {
            // Signed, so that an address below the base turns negative and is skipped: 0xDFFF0
            // gives -16.
            const qint64 k = qint64(a) + i - 0xE0000;
            if (k >= 0 && k < n && !presi[k]) {
                presi[k] = true;
                dati[k] = d[i];
            }
        }
    }
    return dati;
}

// Cuts the same data into records of n bytes, where n must be above zero or the loop over a run
// would not advance. S0 lines come first, then the data, then the remaining non-blank lines in
// their old order.
QStringList InRecordDi(const QStringList &righe, int n)
{
    QStringList fuori;
    QStringList fine;
    // Runs of data that follow one another, each as its first address and bytes.
    QList<std::pair<std::uint32_t, QByteArray>> dati;
    for (const QString &riga : righe) {
        std::uint32_t a = 0;
        QByteArray d;
        if (!DatiRecord(riga, a, d)) {
            if (riga.startsWith(QLatin1String("S0")))
                fuori << riga;
            else if (!riga.trimmed().isEmpty())
                fine << riga;
            continue;
        }
        // Joins a record only when it starts right where the last run ends. After 16 bytes at
        // 0xE0000, one at 0xE0010 extends the run and one at 0xE0020 opens a new one, so gaps are
        // never filled.
        if (!dati.isEmpty() && dati.back().first + std::uint32_t(dati.back().second.size()) == a)
            dati.back().second += d;
        else
            dati.append({a, d});
    }
    // Each run is cut from its own start and its last record may be short: 40 bytes with n = 16
    // give 16, 16 and 8.
    for (const auto &[inizio, byte] : dati)
        for (int i = 0; i < byte.size(); i += n)
            fuori << S2(inizio + std::uint32_t(i), byte.mid(i, n));
    return fuori + fine;
}

namespace {

// The leading S stays a capital; only what follows it is lowered.
QStringList InMinuscolo(const QStringList &righe)
{
    QStringList fuori;
    for (const QString &riga : righe)
        fuori << (riga.startsWith(u'S') ? QStringLiteral("S") + riga.mid(1).toLower() : riga);
    return fuori;
}

// Lines joined with the end given after each.
QByteArray Unisco(const QStringList &righe, const char *fine)
{
    QByteArray testo;
    for (const QString &riga : righe)
        testo += riga.toLatin1() + fine;
    return testo;
}

QByteArray ConLF(const QStringList &righe)
{
    return Unisco(righe, "\n");
}

// The lines as srec_cat rewrites them; its own form, made here, when it is not installed.
QByteArray RiscrittoDaSrecCat(const QStringList &righe)
{
    // Once the tool is found its result stands: a failed run returns empty bytes and does not fall
    // back to the form made below.
    if (const QString srecCat = Strumento("srec_cat"); !srecCat.isEmpty()) {
        QTemporaryDir cartella;
        const QString dentro = cartella.filePath(QStringLiteral("IN.S19"));
        const QString fuori = cartella.filePath(QStringLiteral("OUT.S19"));
        QFile f(dentro);
        if (f.open(QIODevice::WriteOnly) && f.write(Testo(righe)) > 0) {
            // Closed before the tool starts, so the buffered text is on disk when it reads the
            // file.
            f.close();
            if (Eseguo(srecCat, {dentro, QStringLiteral("-o"), fuori}).codice == 0) {
                QFile r(fuori);
                if (r.open(QIODevice::ReadOnly))
                    return r.readAll();
            }
        }
        return QByteArray();
    }
    QStringList riscritte = InRecordDi(righe, 32);
    riscritte.removeIf([](const QString &riga) { return riga.startsWith(QLatin1String("S8")); });
    // Less one for the header, so the input must have a single S0 line and no closing record other
    // than S8. An S0 with 10 data records gives a count of 10, which the S5 record carries in its
    // address field.
    const int dati = int(riscritte.size()) - 1;
    riscritte << Record('5', std::uint32_t(dati), QByteArray()) << Record('9', 0, QByteArray());
    return ConLF(riscritte);
}

} // namespace

// Each entry pairs a name with a function from record lines to file bytes. The forms change how
// the records are written, not the data they stand for; the S1 form needs addresses within the
// page of 0xE0000.
std::vector<FormaSana> FormeSane()
{
    return {
        {"lower-case digits", [](const QStringList &r) { return Testo(InMinuscolo(r)); }},
        {"S1 records", [](const QStringList &r) { return Testo(ComeS1(r)); }},
        {"2-byte S2 records", [](const QStringList &r) { return Testo(InRecordDi(r, 2)); }},
        {"16-byte S2 records", [](const QStringList &r) { return Testo(InRecordDi(r, 16)); }},
        {"rewritten by srec_cat", [](const QStringList &r) { return RiscrittoDaSrecCat(r); }},
        {"LF line ends", [](const QStringList &r) { return ConLF(r); }},
        {"blank lines between the records",
         [](const QStringList &r) {
             QStringList conVuote;
             for (const QString &riga : r)
                 conVuote << riga << QString();
             return Testo(conVuote);
         }},
    };
}

// Adds one to the last two digits and wraps at a byte, so the result always differs and keeps its
// length: 0A becomes 0B, FF becomes 00.
QString ChecksumErrato(const QString &record)
{
    const int checksum = record.right(2).toInt(nullptr, 16);
    return record.left(record.size() - 2) + QStringLiteral("%1").arg((checksum + 1) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QStringList ComeS1(const QStringList &righe)
{
    QStringList s1;
    for (const QString &riga : righe) {
        if (!riga.startsWith(QLatin1String("S2"))) {
            s1 << riga;
            continue;
        }
        const QByteArray b = QByteArray::fromHex(riga.mid(2).toLatin1());
        // b[0] is the count and b[1] the address's top byte, which S1 has no room for: 0E4000 is
        // written as 4000, and DatiRecord supplies the page again.
        const std::uint32_t indirizzo = std::uint32_t(std::uint8_t(b[2])) << 8 | std::uint8_t(b[3]);
        s1 << Record('1', indirizzo, b.mid(4, b.size() - 5));
    }
    return s1;
}

QString Intestazione(const QString &identificativo, const QString &coda)
{
    return QString::fromLatin1(identificativo.toLatin1().toHex().toUpper()) + coda;
}

// A header line, then the whole flash area in hex, 126 bytes or 252 digits to a line. Short data
// is filled up with 0xFF; longer data is kept as it is.
QStringList SoftwareIntero(const QString &identificativo, const QByteArray &dati)
{
    constexpr int ByteFlash = int(ecu::FineFlashTotale - ecu::InizioFlashTotale);
    constexpr int ByteRiga = 126;
    const QByteArray tutti = dati + QByteArray(std::max(0, ByteFlash - int(dati.size())), char(0xFF));
    QStringList righe{Intestazione(identificativo)};
    for (int i = 0; i < tutti.size(); i += ByteRiga)
        righe << QString::fromLatin1(tutti.mid(i, ByteRiga).toHex().toUpper());
    return righe;
}

SoftwareTagliato MetaSoftware(const QStringList &intero)
{
    constexpr int ByteRiga = 126;
    const qsizetype dati = (intero.size() - 1) / 2;
    SoftwareTagliato t;
    t.righe = intero.mid(0, 1 + dati);
    t.misura.corto = true;
    t.misura.ultimoByte = ecu::InizioFlashTotale + std::uint32_t(dati * ByteRiga) - 1;
    t.misura.fineArea = ecu::FineFlashTotale;
    return t;
}

// Answers each message box with the same reply and records its text and default button. The
// handler captures this, so the object must stay where it is until its destructor takes the
// handler out.
Domande::Domande(bool si)
{
    shell::prove::ImpostoVisualizzatore([this, si](const QString &testo, int, const QString &, int tasto) {
        testi << testo;
        predefinito = tasto;
        return si ? shell::Risposta::Si : shell::Risposta::No;
    });
}

Domande::~Domande()
{
    shell::prove::ImpostoVisualizzatore({});
}

QByteArray Testo(const QStringList &righe)
{
    return Unisco(righe, "\r\n");
}

// The closing CR LF leaves one empty piece after the split, and only that one is removed; blank
// lines before it are kept.
QStringList Righe(const QByteArray &testo)
{
    QStringList righe = QString::fromLatin1(testo).split(QStringLiteral("\r\n"));
    if (!righe.isEmpty() && righe.back().isEmpty())
        righe.removeLast();
    return righe;
}

// Counts up and wraps at a byte: four from 0xFE are FE, FF, 00, 01.
QByteArray Sequenza(int n, std::uint8_t primo)
{
    QByteArray dati;
    for (int i = 0; i < n; ++i)
        dati.append(char(std::uint8_t(primo + i)));
    return dati;
}

// Empty when the program is not on the PATH, which is how callers tell that a tool is missing.
QString Strumento(const char *nome)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(nome));
}

// Blocks for at most 10 s. A crash is reported as -1.
Esito Eseguo(const QString &programma, const QStringList &argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    p.waitForFinished(10000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

// The same scheme as the INI text in SezioneSchemaDiProva, value for value; change both together.
// Permutazione must hold 0 to 3 once each, or Cifro would leave a place in the group unwritten.
ecu::images::SchemaCaricatore SchemaDiProva()
{
    ecu::images::SchemaCaricatore s;
    s.Permutazione = {2, 0, 3, 1};
    s.Tabella = {0x1A2B, 0x3C4D, 0x5E6F, 0x7081, 0x92A3, 0xB4C5, 0xD6E7, 0xF809,
                 0x0F1E, 0x2D3C, 0x4B5A, 0x6978, 0x8796, 0xA5B4, 0xC3D2, 0xE1F0};
    s.Inizio = 5;
    s.Passi = {1, 3, 0, 7, 15, 2, 9, 4, 11, 6, 13, 8, 5, 10, 14, 12};
    return s;
}

QByteArray SezioneSchemaDiProva()
{
    return "[CARICATORE12]\r\nPERMUTAZIONE=2031\r\n"
           "TABELLA=1A2B 3C4D 5E6F 7081 92A3 B4C5 D6E7 F809 0F1E 2D3C 4B5A 6978 8796 A5B4 C3D2 E1F0\r\n"
           "INIZIO=5\r\nPASSI=1,3,0,7,15,2,9,4,11,6,13,8,5,10,14,12\r\n";
}

QString Cifro(const QString &record, const ecu::images::SchemaCaricatore &schema)
{
    // The unscrambled digits are a first digit of no meaning and the record less its "S".
    const QString cifre = QStringLiteral("7") + record.mid(1);
    QString cifrata;
    int voce = schema.Inizio;
    // Works on whole groups of four digits and drops a remainder, so the record's length has to be
    // a multiple of four to be carried in full.
    for (qsizetype g = 0; g < cifre.size() / 4; ++g) {
        // With the test scheme a record starting S214 gives the group 7214; XOR with entry 5,
        // B4C5, makes C6D1. The permutation puts its digits at places 2, 0, 3 and 1, which reads
        // 61CD, and the first step moves on to entry 6.
        const std::uint32_t valore = cifre.mid(4 * g, 4).toUInt(nullptr, 16) ^ schema.Tabella[voce];
        const QString scritto = QStringLiteral("%1").arg(valore, 4, 16, QLatin1Char('0')).toUpper();
        QString gruppo(4, u'0');
        for (int k = 0; k < 4; ++k)
            gruppo[schema.Permutazione[k]] = scritto[k];
        cifrata += gruppo;
        voce = (voce + schema.Passi[g % 16]) % 16;
    }
    return cifrata;
}

std::vector<std::int32_t> MappaDiProva()
{
    std::vector<std::int32_t> r(ecu::images::RecordFileMappa);
    // Map values run from -500 to 2499, so negative ones occur too: n = 2 gives -426 and n = 100
    // gives 200. From PrimaRigaStati on they are 0 to 7.
    for (int n = 1; n <= ecu::images::RecordFileMappa; ++n)
        r[std::size_t(n - 1)] = n < ecu::FileMappe::PrimaRigaStati ? (n * 37) % 3000 - 500 : n % 8;
    r[ecu::FileMappe::RigaTipo - 1] = 0;
    // Comes last, after the type record is set, so that the checksum matches the finished records.
    r[0] = ecu::images::ChecksumMappa(r);
    return r;
}

// One record to a line, the first being the checksum, each in the program's own number format and
// ended with CR LF.
QByteArray TestoMappa(const std::vector<std::int32_t> &record)
{
    QByteArray t;
    for (std::int32_t v : record)
        t += ecu::FormaStandard(v) + "\r\n";
    return t;
}

} // namespace supporto
