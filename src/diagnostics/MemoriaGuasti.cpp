/*
 * Turns the raw bytes of the fault-memory answers into faults, display texts and a report on disk.
 * An answer is first decoded by DecodificoListaErrori or DecodificoContesto; the structures they
 * return then feed DescrivoErrore, LeggoDescrizioneErrore and RigheContesto, whose texts
 * SezioneReport assembles. The functions keep nothing between calls: texts come from the language
 * files through shell, and the folder and decimal separator from shell::stato(). CreoReport
 * replaces the whole file, so it has to run with the header before AggiungoReport adds the
 * sections.
 */
#include "diagnostics/MemoriaGuasti.h"

#include "ecu/Risposta.h"
#include "kline/Servizi.h"
#include "platform/WholeFile.h"
#include "platform/forms/NumberFormat.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>

namespace diagnostics {

namespace {

const QString D93 = QString::fromLatin1(shell::EstensioneDiagnostica);
const QByteArray FineRiga = QByteArrayLiteral("\r\n");

QString TestoD93(const QString &sezione, const QString &chiave)
{
    return shell::LeggoTesto(sezione, chiave, D93);
}

QString TestoDiagnostica(const char *chiave)
{
    return TestoD93(QStringLiteral("Diagnostica"), QString::fromLatin1(chiave));
}

// The lowest set bit among bits 0 to 3 of the status byte; -1 when none is set.
int BitTipo(int stato)
{
    // The shift binds tighter than the &, so this tests (stato >> b) & 1. Status 0x0C has bits 2
    // and 3 set and gives 2.
    for (int b = 0; b < 4; ++b)
        if (stato >> b & 1)
            return b;
    // The callers treat -1 differently: DescrivoErrore turns it into type 0,
    // LeggoDescrizioneErrore into an empty key prefix.
    return -1;
}

} // namespace

QByteArray RichiestaListaErrori()
{
    return kline::RichiestaCodiciGuasto();
}

QByteArray RichiestaCancellazione()
{
    return kline::RichiestaCancellazioneDiagnosi();
}

std::optional<QByteArray> RichiestaContesto(const QString &codiceErrore)
{
    const QString codice = codiceErrore.trimmed();
    if (codice.size() != 5)
        return std::nullopt;
    // toInt gives 0 on failure, which is also a valid byte, so only the flags tell "00" from a
    // text that is not hexadecimal.
    bool ok1 = false, ok2 = false;
    // "P1120" splits into "11" and "20", sent as the bytes 0x11 and 0x20.
    const int alto = codice.mid(1, 2).toInt(&ok1, 16);
    const int basso = codice.mid(3, 2).toInt(&ok2, 16);
    if (!ok1 || !ok2)
        return std::nullopt;
    return kline::RichiestaStatoCodiceGuasto(std::uint8_t(alto), std::uint8_t(basso));
}

QString TestoCodice(std::uint8_t alto, std::uint8_t basso)
{
    // The zero padding keeps the text at five characters: 0x01 and 0x05 give "P0105". Without it
    // RichiestaContesto would refuse the code on its length.
    return QStringLiteral("P%1%2").arg(int(alto), 2, 16, QChar(u'0')).arg(int(basso), 2, 16, QChar(u'0')).toUpper();
}

RigaErrore DescrivoErrore(const ErroreMemorizzato &errore)
{
    const QString dispositivo = QStringLiteral("ERRORE_DISPOSITIVO");
    const int s = errore.StatoErrore;
    RigaErrore riga;
    riga.NomeErrore = TestoD93(errore.CodiceErrore, QStringLiteral("NOME"));
    // A status with none of bits 0 to 3, such as 0x10, gives -1 and is raised to 0, so it shows
    // the same type text as bit 0.
    riga.TestoTipo = TestoD93(dispositivo, QStringLiteral("ERRORE_%1").arg(std::max(BitTipo(s), 0)));
    QString chiave;
    // The order of the tests sets the priority. Bit 4 wins over the higher bits: 0x74 also has
    // bits 5 and 6 but shows STATO_0 and stays white.
    if (s & 0x10) {
        chiave = QStringLiteral("STATO_0");
    } else if ((s & 0x60) == 0x60) {
        // Both bits have to be tested before either alone, or 0x60 would stop at the bit 5 branch
        // and show yellow instead of red.
        chiave = QStringLiteral("STATO_9");
        riga.ColoreCella = platform::colour::Red;
    } else if (s & 0x20) {
        chiave = QStringLiteral("STATO_1");
        riga.ColoreCella = platform::colour::Yellow;
    } else if (s & 0x40) {
        chiave = QStringLiteral("STATO_2");
    } else if (s & 0x80) {
        chiave = QStringLiteral("STATO_3");
    }
    if (!chiave.isEmpty())
        riga.TestoStato = TestoD93(dispositivo, chiave);
    return riga;
}

QString LeggoDescrizioneErrore(const QString &codiceErrore, int statoErrore)
{
    const int bit = BitTipo(statoErrore);
    // Status 0x24 has bit 2 as its lowest type bit, so its guide starts at "DESCRIZIONE2_1";
    // status 0x20 has no type bit and starts at "_1".
    const QString prefisso = bit < 0 ? QString() : QStringLiteral("DESCRIZIONE%1").arg(bit);
    QString guida;
    for (int n = 1;; ++n) {
        const QString chiave = prefisso + u'_' + QString::number(n);
        // The guide's lines run until the first the file does not hold (or holds empty).
        const QString riga =
            shell::EsisteTesto(codiceErrore, chiave, D93) ? TestoD93(codiceErrore, chiave).trimmed() : QString();
        if (riga.isEmpty())
            return guida;
        // Each line brings its own line end, so a guide that is not empty ends in CR LF;
        // SezioneReport relies on this for the empty line after it.
        guida += riga + QStringLiteral("\r\n");
    }
}

ListaErrori DecodificoListaErrori(const QByteArray &risposta)
{
    if (risposta.size() < 2)
        throw ecu::ErroreRisposta("fault list answer without its count");
    ListaErrori lista;
    // The cast keeps a count above 127 positive where char is signed. The count is stored before
    // it is limited, so it can be larger than the number of entries.
    lista.ricevuti = std::uint8_t(risposta[1]);
    const int n = std::min(lista.ricevuti, NumeroErroriMemorizzati);
    for (int i = 1; i <= n; ++i) {
        // Code i at positions 3i, 3i + 1, its status at 3i + 2 (from 1).
        const int ultimo = 3 * i + 2;
        // With a count of 2 and 7 bytes received, the second entry would end at position 8, so the
        // loop stops with one entry while ricevuti stays 2.
        if (ultimo > risposta.size())
            break;
        // Positions count from 1 and the array from 0: entry 1 takes its code from indexes 2 and 3
        // and its status from index 4.
        lista.voci.push_back({TestoCodice(std::uint8_t(risposta[3 * i - 1]), std::uint8_t(risposta[3 * i])),
                              std::uint8_t(risposta[ultimo - 1])});
    }
    return lista;
}

ContestoErrore DecodificoContesto(const QByteArray &risposta, const QString &codiceChiesto)
{
    ContestoErrore c;
    // Positions start at 1. A byte past the end gives an empty value, which stays distinct from a
    // received 0.
    const auto at = [&](int posizione) -> std::optional<int> {
        if (posizione > risposta.size())
            return std::nullopt;
        return std::uint8_t(risposta[posizione - 1]);
    };
    const auto alto = at(3), basso = at(4);
    // Half a code is not used: when either byte is missing, the whole code falls back to the one
    // asked for.
    c.codice = alto && basso ? TestoCodice(std::uint8_t(*alto), std::uint8_t(*basso)) : codiceChiesto;
    c.stato = at(5);
    // The index is the position itself, so slots 0 to 5 stay empty. Bytes 8 and 9 are kept too,
    // though RigheContesto does not show them.
    for (int p = 6; p <= 14; ++p)
        c.byte[std::size_t(p)] = at(p);
    return c;
}

QString RigheContesto(const ContestoErrore &contesto, bool iniezioneLiquida)
{
    struct Riga
    {
        const char *chiave;
        std::optional<QString> valore;
        const char *unita;
    };
    // A context whose readings are all 0 was never recorded (a recorded fault counts at least
    // one occurrence): those readings are absent, not the values 0 would stand for. Byte 10,
    // the water temperature packed with the supply state, is no such reading: the ECU fills
    // it whatever it recorded, and its two lines always show what it holds.
    constexpr int letture[] = {6, 7, 11, 12, 13, 14};
    // A missing byte counts like a 0 here. One reading above 0 is enough for the others to be
    // shown, zeros included.
    const bool registrato = std::any_of(std::begin(letture), std::end(letture), [&contesto](int p) {
        const std::optional<int> &b = contesto.byte[std::size_t(p)];
        return b && *b != 0;
    });
    // Applies the line's formula to the raw byte and formats the result, or returns nothing when
    // the byte is missing or the context was not recorded.
    const auto numero = [&](int posizione, auto calcolo, const char *formato) -> std::optional<QString> {
        const auto b = contesto.byte[std::size_t(posizione)];
        if (!b || (!registrato && posizione != 10))
            return std::nullopt;
        return platform::formatNumber(calcolo(*b), QString::fromLatin1(formato),
                                      QString(shell::stato().SeparatoreDecimale));
    };
    const auto b10 = contesto.byte[10];
    const auto tempo = [](int b) { return shell::ConvertoTickInMs(b * 32.0); };
    // The order here is the order on screen. Byte 6 at 5 gives 640.0 with liquid injection and
    // 100.0 without. Byte 10 at 0x9A splits in two: the low six bits are 26, so 26 * 3 - 50 = 28
    // degrees, and the top two bits give 0x80 / 64 = 2, the text ALIMENTAZIONE.2. The temperature
    // can run from -50 to 139.
    const std::array<Riga, 8> righe{{
        {"CONTESTO.0", numero(6, [&](int b) { return b * (iniezioneLiquida ? 128.0 : 20.0); }, "#0.0"), "MISURA.0"},
        {"CONTESTO.1", numero(7, [](int b) { return b * 10.0; }, "#0"), "MISURA.0"},
        {"CONTESTO.7", numero(10, [](int b) { return (b & 0x3F) * 3.0 - 50.0; }, "#0"), "MISURA.3"},
        {"CONTESTO.4", numero(11, [](int b) { return b * 30.0; }, "#0"), nullptr},
        {"CONTESTO.5", numero(12, tempo, "#0.00"), "MISURA.4"},
        {"CONTESTO.6", numero(13, tempo, "#0.00"), "MISURA.4"},
        // The supply: the text of its index, bits 6 and 7 of byte 10.
        {"CONTESTO.8", b10 ? std::optional<QString>(TestoDiagnostica(
                                 QStringLiteral("ALIMENTAZIONE.%1").arg((*b10 & 0xC0) / 64).toLatin1().constData()))
                           : std::nullopt,
         nullptr},
        {"CONTESTO.9", numero(14, [](int b) { return double(b); }, "#0"), nullptr},
    }};
    QStringList testo;
    for (const Riga &r : righe) {
        // The label is written even without a value, so the number of lines and their places do
        // not change.
        QString riga = TestoDiagnostica(r.chiave) + u' ';
        if (r.valore) {
            riga += *r.valore;
            if (r.unita)
                riga += u' ' + TestoDiagnostica(r.unita);
        }
        testo << riga;
    }
    return testo.join(QStringLiteral("\r\n"));
}

QString CartellaReport()
{
    return shell::stato().PercorsoApp + QStringLiteral("/ARCHIVI/DIR_ERRORI");
}

QString PercorsoReport()
{
    return CartellaReport() + QStringLiteral("/DIAGNOSTIC_REPORT.TXT");
}

QString SeparatoreData()
{
    for (QChar c : QLocale().dateFormat(QLocale::ShortFormat))
        if (!c.isLetter() && !c.isSpace())
            return QString(c);
    return QStringLiteral("/");
}

QByteArray IntestazioneReport(const QDate &data, const QString &separatore, const kline::IdentitaCentralina &identita,
                              int ricevuti)
{
    const auto etichetta = [](int n) {
        return shell::LeggoTesto(QStringLiteral("VISINF"), QStringLiteral("LABINFC.%1").arg(n));
    };
    // The identity fields as the identification holds them: fixed widths, blank-padded.
    const struct
    {
        // The number of the label text, not the place of the line: label 3 is printed after label
        // 5.
        int etichetta;
        // Refers to the caller's identity without copying it, so the table must not outlive this
        // call.
        const QString &campo;
        int larghezza;
    } campi[] = {
        {0, identita.CodiceHardware, 14},         {1, identita.VersioneCaricatore, 11},
        {2, identita.SoftwareCentralina, 11},     {4, identita.NumeroIdent46, 5},
        {5, identita.NumeroIdent38, 8},           {3, identita.NumeroIdent48, 5},
        {6, identita.DataPrimaProgrammazione, 10}, {7, identita.IdentitaTester, 10},
        {8, identita.Matricola, 11},              {9, identita.Codice77, 4},
    };
    QStringList righe;
    const QChar zero(u'0');
    // The day always comes first, whatever the locale's own order; only the separator follows the
    // locale.
    righe << QStringLiteral("%1").arg(data.day(), 2, 10, zero) + separatore
                 + QStringLiteral("%1").arg(data.month(), 2, 10, zero) + separatore
                 + QStringLiteral("%1").arg(data.year(), 4, 10, zero)
          << QString();
    // The last argument also cuts what is too long, so each field takes exactly its width: six
    // characters in a field of 5 lose the last one.
    for (const auto &c : campi)
        righe << etichetta(c.etichetta) + QStringLiteral(": ") + c.campo.leftJustified(c.larghezza, u' ', true);
    righe << QString() << TestoDiagnostica("LABDIA.0") + QStringLiteral(" = ") + QString::number(ricevuti);
    QByteArray testo;
    for (const QString &r : righe)
        testo += r.toUtf8() + FineRiga;
    return testo;
}

QByteArray SezioneReport(const QString &codiceErrore, const RigaErrore &riga, const QString &guida,
                         const QString &contesto)
{
    QString s;
    const QString fine = QStringLiteral("\r\n");
    s += fine;
    s += QString(80, u'-') + fine;
    s += codiceErrore.toUpper() + QStringLiteral(" - ") + riga.NomeErrore.toUpper() + fine;
    s += TestoDiagnostica("MAPPAERRORI.2") + QStringLiteral(" = ") + riga.TestoTipo + fine;
    s += TestoDiagnostica("MAPPAERRORI.3") + QStringLiteral(" = ") + riga.TestoStato + fine;
    s += fine;
    s += QStringLiteral("- ") + TestoDiagnostica("INTERVENTO.CAPTION") + fine;
    // The guide already ends its last line, so this line end makes the empty line before the
    // context caption. An empty guide leaves just that empty line.
    s += guida + fine;
    s += QStringLiteral("- ") + TestoDiagnostica("CONTESTOASSOCIATO.CAPTION") + fine;
    // The last context line ends as every line does: the next section's empty first line
    // then stands apart, and the file ends with a line end.
    s += contesto + fine;
    return s.toUtf8();
}

namespace {

std::optional<ReportNonScritto> NonScritto(const QString &percorso, const platform::WholeFileResult &scritto)
{
    if (scritto)
        return std::nullopt;
    return ReportNonScritto{percorso, scritto.systemError};
}

} // namespace

std::optional<ReportNonScritto> CreoReport(const QString &percorso, const QByteArray &testo)
{
    return NonScritto(percorso, platform::writeWholeFile(percorso, testo));
}

std::optional<ReportNonScritto> AggiungoReport(const QString &percorso, const QByteArray &testo)
{
    // The sections written so far and the new one go into the file together: a disk that
    // takes only part of the new section leaves the report as it stood.
    QByteArray prima;
    // A missing file leaves the old content empty, and so does a folder in its place, whose error
    // then comes from the write.
    if (QFileInfo(percorso).isFile()) {
        QFile f(percorso);
        // Cleared so that an error left by an earlier call is not reported as the reason; EIO
        // stands in when the system gives no number.
        errno = 0;
        if (!f.open(QIODevice::ReadOnly))
            return ReportNonScritto{percorso, errno != 0 ? errno : EIO};
        prima = f.readAll();
        // The size is compared as well because a short read would otherwise write the report back
        // without its last sections.
        if (f.error() != QFileDevice::NoError || prima.size() != f.size())
            return ReportNonScritto{percorso, errno != 0 ? errno : EIO};
    }
    return NonScritto(percorso, platform::writeWholeFile(percorso, prima + testo));
}

bool MemoriaDaCancellare(const ListaErrori &lista)
{
    // The count alone is enough: an answer cut off before its first whole entry lists nothing but
    // still reports faults.
    return lista.ricevuti > 0 || !lista.voci.empty();
}

} // namespace diagnostics
