/*
 * Builds, appends, compares and reads back recordings as Windows-1252 text, where the position of
 * a field ties title, unit and value together. Column sets are drawn from the live state or a
 * language file, then turned into title bytes or compared with the titles a file begins with.
 * Sample lines gather in a caller's buffer, and one append routine puts them on disk or restores
 * the earlier length. A recording to be continued needs its last line closed first, since the
 * append does not look at how the file ends.
 */
#include "charts/FileAcquisizione.h"

#include "ecu/live/DatiLive.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cmath>
#include <cstdio>

namespace charts {

namespace {

// Windows-1252 0x80 to 0x9F; 0 where the code page has no character.
constexpr std::array<char16_t, 32> Alti1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Works on one UTF-16 unit at a time, so a character held as a surrogate pair comes out as two
// "?".
char Byte1252(char16_t c)
{
    // In these ranges the code page and Unicode share their numbers. U+0080 to U+009F are left
    // out, find no entry in the table and end as "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The position in the table gives the byte: U+20AC is entry 0 and becomes 0x80, U+2013 is
    // entry 22 and becomes 0x96.
    for (std::size_t i = 0; i < Alti1252.size(); ++i)
        if (Alti1252[i] != 0 && Alti1252[i] == c)
            return char(0x80 + i);
    return '?';
}

constexpr int LarghezzaCampo = 8;

// A whole number right-aligned in at least 8 characters (never cut).
void AccodoIntero(QByteArray &uscita, long long valore)
{
    // The longest long long takes 20 characters with its sign, so n is the full length and nothing
    // is cut.
    char testo[32];
    const int n = std::snprintf(testo, sizeof testo, "%*lld", LarghezzaCampo, valore);
    uscita.append(testo, n);
}

// Seconds with three decimals and the given separator, right-aligned in at least 8
// characters; worked out on whole milliseconds, so no locale of the C library is involved.
void AccodoSecondi(QByteArray &uscita, double secondi, QChar separatore)
{
    // Rounding comes before the split, so a carry reaches the seconds: 1.9996 gives 2000 ms and
    // prints 2.000. 12.3456 gives 12346 ms, "12.346", with two spaces in front.
    const long long ms = std::llround(secondi * 1000.0);
    // Negating as unsigned also holds for the lowest long long, whose positive value does not fit
    // the signed type.
    const unsigned long long assoluto = ms < 0 ? 0ULL - (unsigned long long)ms : (unsigned long long)ms;
    char corpo[40];
    // The sign is written by itself because a seconds part of 0 would lose it: -250 ms is "-",
    // "0", then the separator and "250".
    int n = std::snprintf(corpo, sizeof corpo, "%s%llu", ms < 0 ? "-" : "", assoluto / 1000);
    const char sep = Byte1252(separatore.unicode());
    n += std::snprintf(corpo + n, sizeof corpo - std::size_t(n), "%c%03llu", sep, assoluto % 1000);
    for (int k = n; k < LarghezzaCampo; ++k)
        uscita.append(' ');
    uscita.append(corpo, n);
}

// An empty line still gives one empty field, and a trailing semicolon gives an empty last one.
QStringList Campi(const QByteArray &riga)
{
    QStringList campi;
    for (const QByteArray &c : riga.split(';'))
        campi << DecodificoCp1252(c);
    return campi;
}

} // namespace

void AccodoCp1252(QByteArray &uscita, QStringView testo)
{
    for (const QChar c : testo)
        uscita.append(Byte1252(c.unicode()));
}

QByteArray CodificoCp1252(QStringView testo)
{
    QByteArray b;
    b.reserve(testo.size());
    AccodoCp1252(b, testo);
    return b;
}

QString DecodificoCp1252(QByteArrayView byte)
{
    QString testo;
    testo.reserve(byte.size());
    for (const char b : byte) {
        const auto u = static_cast<unsigned char>(b);
        // A byte the table marks 0 is read as "?", so it does not come back when the text is
        // encoded again.
        const char16_t c = u >= 0x80 && u < 0xA0 ? Alti1252[u - 0x80] : char16_t(u);
        testo.append(QChar(c == 0 ? u'?' : c));
    }
    return testo;
}

// A chosen slot whose channel number lies beyond the catalogue still adds an empty title and unit.
// Dropping it would shift the later columns and leave fewer titles than NumeroColonneCanali
// counts.
ColonneAcquisizione ColonneCanali()
{
    const auto &catalogo = ecu::statoLive().CatalogoCanali;
    const ecu::CanaleCatalogo &asse = catalogo[ecu::Canale::CAMPIONI];
    ColonneAcquisizione c{asse.Nome.trimmed(), asse.UnitaMisura.trimmed(), {}, {}};
    for (const ecu::CanaleSelezionato &s : ecu::stato().CanaliSelezionati) {
        if (s.Canale < 0 || s.Flag != 1)
            continue;
        const bool definito = s.Canale < ecu::NumeroCanaliCatalogo;
        c.titoli << (definito ? catalogo[std::size_t(s.Canale)].Nome.trimmed() : QString());
        c.unita << (definito ? catalogo[std::size_t(s.Canale)].UnitaMisura.trimmed() : QString());
    }
    return c;
}

// The axis takes its name from the catalogue and its unit from the test message.
ColonneAcquisizione ColonneProva()
{
    const ecu::StatoLive &l = ecu::statoLive();
    const ecu::CanaleCatalogo &asse = l.CatalogoCanali[ecu::Canale::CAMPIONI];
    ColonneAcquisizione c{asse.Nome.trimmed(), l.AsseCampioniProva.Unita_Misura.trimmed(), {}, {}};
    for (const ecu::CanaleProva &p : l.CanaliProva) {
        if (p.Nome.trimmed().isEmpty() || p.Memorizzato != 1)
            continue;
        c.titoli << p.Nome.trimmed();
        c.unita << p.Unita_Misura.trimmed();
    }
    return c;
}

// Starts from the loaded columns and replaces what the language file titles; which channels are
// recorded still comes from the present selection.
ColonneAcquisizione ColonneInLingua(bool prova, const QString &lingua)
{
    const platform::ProfileFile file(lingua);
    const QString sezione = QStringLiteral("PAR_CANALI");
    const auto &catalogo = ecu::statoLive().CatalogoCanali;
    // A name as the catalogue holds it: cut to the catalogue's width, then trimmed.
    const auto nome = [&](int canale) {
        const QString chiave = ecu::ChiaveCanale(canale);
        if (chiave.isEmpty())
            return QString();
        // Recorded titles come from the catalogue, so a longer name left uncut here would not
        // equal the one in the file.
        return file.readString(sezione, chiave + QStringLiteral(".NOME"))
            .left(catalogo[std::size_t(canale)].Nome.size())
            .trimmed();
    };
    const auto unita = [&](int canale) {
        const QString chiave = ecu::ChiaveCanale(canale);
        if (chiave.isEmpty())
            return QString();
        // The TKR models give the petrol pressures the unit of their own.
        const shell::Edizione &e = shell::edizione();
        if ((e.EdizioneTKR || e.EdizioneTKRHVP)
            && (canale == ecu::Canale::PRESSBENZSTIMATA || canale == ecu::Canale::PRESSBENZINA))
            return file.readString(QStringLiteral("UNITA_MISURA"), QStringLiteral("UNITA_8")).trimmed();
        return file.readString(sezione, chiave + QStringLiteral(".UM")).trimmed();
    };
    ColonneAcquisizione c = prova ? ColonneProva() : ColonneCanali();
    c.asse = nome(ecu::Canale::CAMPIONI);
    // For the test message, the axis name is the only text taken from the language file.
    if (prova)
        return c;
    c.unitaAsse = unita(ecu::Canale::CAMPIONI);
    // ColonneCanali has already filled both lists from the loaded catalogue; without clearing them
    // each channel would stand twice.
    c.titoli.clear();
    c.unita.clear();
    for (const ecu::CanaleSelezionato &s : ecu::stato().CanaliSelezionati) {
        if (s.Canale < 0 || s.Flag != 1)
            continue;
        const bool definito = s.Canale < ecu::NumeroCanaliCatalogo;
        c.titoli << (definito ? nome(s.Canale) : QString());
        c.unita << (definito ? unita(s.Canale) : QString());
    }
    return c;
}

// The order counts: ConfrontoTitoli keeps the first of equally near languages.
QStringList FileLingue()
{
    const QString cartella = shell::PercorsoNativo(shell::stato().PercorsoApp);
    const QString estensione = QString::fromLatin1(shell::EstensioneInterfaccia);
    QStringList lingue;
    const QString inUso = shell::stato().Lingua + estensione;
    if (!shell::stato().Lingua.trimmed().isEmpty() && platform::isPlainFileName(inUso))
        lingue << QDir(cartella).filePath(platform::resolveEntry(cartella, inUso));
    for (const QFileInfo &f : QDir(cartella).entryInfoList({u'*' + estensione}, QDir::Files, QDir::Name)) {
        const QString percorso = f.absoluteFilePath();
        // The language in use can turn up again in the folder listing; it is skipped when its path
        // reads the same.
        if (!lingue.contains(percorso))
            lingue << percorso;
    }
    return lingue;
}

// Tries the mode's columns in each language, then the other mode's, and only then looks for the
// nearest language. inizio has to hold both lines whole, because a unit line cut short counts as
// different.
ConfrontoColonne ConfrontoTitoli(const QByteArray &inizio, bool prova, const QStringList &lingue)
{
    using Esito = ConfrontoColonne::Esito;
    // The file's two title lines as fields, and the mode's.
    const QList<QByteArray> righe = inizio.split('\n');
    QList<QStringList> file;
    for (qsizetype r = 0; r < 2; ++r) {
        // A missing line becomes one empty field, so it shows up as a difference and righe is not
        // read past its end.
        QByteArray riga = r < righe.size() ? righe[r] : QByteArray();
        if (riga.endsWith('\r'))
            riga.chop(1);
        file << Campi(riga);
    }
    const auto campi = [](const ColonneAcquisizione &c) {
        return QList<QStringList>{QStringList{c.asse, QStringLiteral("Time")} + c.titoli,
                                  QStringList{c.unitaAsse, QStringLiteral("s")} + c.unita};
    };
    // With no language files, the one empty entry makes colonne use the titles now loaded.
    const QStringList candidate = lingue.isEmpty() ? QStringList{QString()} : lingue;
    const auto colonne = [](bool p, const QString &lingua) {
        if (lingua.isEmpty())
            return p ? ColonneProva() : ColonneCanali();
        return ColonneInLingua(p, lingua);
    };
    // The mode's own columns go first, so a file that fits both messages is reported as Stesse.
    for (const QString &lingua : candidate)
        if (campi(colonne(prova, lingua)) == file)
            return {};
    ConfrontoColonne confronto;
    for (const QString &lingua : candidate)
        if (campi(colonne(!prova, lingua)) == file) {
            confronto.esito = Esito::AltroMessaggio;
            return confronto;
        }
    confronto.esito = Esito::Diverse;
    // The language whose titles the file keeps the longest: its first difference is told.
    int migliore = -1;
    for (const QString &lingua : candidate) {
        const QList<QStringList> qui = campi(colonne(prova, lingua));
        int uguali = 0;
        for (int riga = 0; riga < 2; ++riga) {
            const QStringList &f = file[riga], &q = qui[riga];
            qsizetype k = 0;
            while (k < f.size() && k < q.size() && f[k] == q[k])
                ++k;
            // Equal titles count before the units are reached: with 5 equal titles and a
            // difference in the third unit, uguali is 5 + 2 = 7 and the column told is 3.
            uguali += int(k);
            if (k == f.size() && k == q.size())
                continue;
            // Strictly greater, so a tie stays with the earlier language; the start at -1 lets one
            // with no equal field be recorded too.
            if (uguali > migliore) {
                migliore = uguali;
                // When one list is just the beginning of the other there is no pair of fields to
                // show; the two counts, which include the axis and "Time", then tell the
                // difference.
                const bool dentro = k < f.size() && k < q.size();
                confronto.unita = riga == 1;
                confronto.colonna = dentro ? int(k) + 1 : 0;
                confronto.nelFile = dentro ? f[k] : QString();
                confronto.qui = dentro ? q[k] : QString();
                confronto.colonneFile = int(f.size());
                confronto.colonneQui = int(q.size());
            }
            break;
        }
    }
    return confronto;
}

// The condition has to match the one in ColonneCanali, or sample lines and title lines would
// differ in their number of fields.
int NumeroColonneCanali()
{
    int n = 0;
    for (const ecu::CanaleSelezionato &s : ecu::stato().CanaliSelezionati)
        n += s.Canale >= 0 && s.Flag == 1 ? 1 : 0;
    return n;
}

int NumeroColonneProva()
{
    int n = 0;
    for (const ecu::CanaleProva &p : ecu::statoLive().CanaliProva)
        n += !p.Nome.trimmed().isEmpty() && p.Memorizzato == 1 ? 1 : 0;
    return n;
}

// "Time" and "s" do not change with the language and are repeated in ConfrontoTitoli; changed in
// one place only, new recordings would no longer match their own columns.
QByteArray TitoliAcquisizione(const ColonneAcquisizione &colonne)
{
    QByteArray t;
    const auto riga = [&t](const QString &primo, const char *secondo, const QStringList &altri) {
        AccodoCp1252(t, primo);
        t += ';';
        t += secondo;
        for (const QString &a : altri) {
            t += ';';
            AccodoCp1252(t, a);
        }
        t += "\r\n";
    };
    riga(colonne.asse, "Time", colonne.titoli);
    riga(colonne.unitaAsse, "s", colonne.unita);
    return t;
}

// Sample 12 at 3.5 s begins "      12;   3.500" when the separator is a point.
void AccodoRigaAcquisizione(QByteArray &uscita, const ecu::CampioneLive &campione, int colonne, QChar separatore)
{
    AccodoIntero(uscita, std::llround(campione.Campione));
    uscita.append(';');
    AccodoSecondi(uscita, campione.Tempo, separatore);
    // colonne may exceed the texts a sample holds; the smaller number keeps the index inside Dato.
    const int n = std::min(colonne, int(campione.Dato.size()));
    for (int k = 0; k < n; ++k) {
        uscita.append(';');
        AccodoCp1252(uscita, campione.Dato[std::size_t(k)]);
    }
    uscita.append("\r\n");
}

bool AccodoAFileAcquisizione(const QString &percorso, const QByteArray &titoli, const QByteArray &righe)
{
    QFile file(percorso);
    const bool esisteva = file.exists();
    const qint64 lunghezza = esisteva ? file.size() : 0;
    // Unbuffered hands the bytes over within write, so a failure shows in its result. NewOnly
    // refuses a file that has appeared since the exists check.
    const QIODevice::OpenMode modo = QIODevice::WriteOnly | QIODevice::Unbuffered
                                     | (esisteva ? QIODevice::Append : QIODevice::NewOnly);
    if (!file.open(modo)) {
        shell::RegistroErroreFile(file.errorString());
        return false;
    }
    const QByteArray blocco = esisteva ? righe : titoli + righe;
    if (file.write(blocco) == blocco.size() && file.flush())
        return true;
    // The error text is read first, because resize, close and remove can reset it.
    shell::RegistroErroreFile(file.errorString());
    // No half line stays behind: the file goes back to what it was.
    if (esisteva) {
        file.resize(lunghezza);
        file.close();
    } else {
        file.close();
        file.remove();
    }
    return false;
}

FineUltimaRiga ChiudoUltimaRiga(const QString &percorso)
{
    QFile file(percorso);
    if (!file.exists() || file.size() == 0)
        return FineUltimaRiga::Intera;
    if (!file.open(QIODevice::ReadOnly) || !file.seek(file.size() - 1)) {
        shell::RegistroErroreFile(file.errorString());
        return FineUltimaRiga::NonChiusa;
    }
    const QByteArray ultimo = file.read(1);
    file.close();
    if (ultimo == "\n")
        return FineUltimaRiga::Intera;
    // A line cut between its two end characters needs only the second; adding both would leave CR
    // CR LF.
    const QByteArray fine = ultimo == "\r" ? QByteArray("\n") : QByteArray("\r\n");
    // The file exists here, so the empty titles are not used. A failed append restores the length,
    // which is why NonChiusa means an unchanged file.
    return AccodoAFileAcquisizione(percorso, QByteArray(), fine) ? FineUltimaRiga::Chiusa : FineUltimaRiga::NonChiusa;
}

// A last line without its line end is still returned, with the fields it has.
std::optional<ContenutoAcquisizione> LeggoFileAcquisizione(const QString &percorso)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> righe = file.readAll().split('\n');
    // The line end of the last record leaves an empty piece after the split, which is no record.
    // An empty file ends here with no lines and gives nullopt.
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    if (righe.size() < 2)
        return std::nullopt;
    for (QByteArray &r : righe)
        if (r.endsWith('\r'))
            r.chop(1);
    ContenutoAcquisizione c;
    c.titoli = Campi(righe[0]);
    c.unita = Campi(righe[1]);
    for (qsizetype i = 2; i < righe.size(); ++i)
        c.righe << Campi(righe[i]);
    return c;
}

QString PercorsoAcquisizioneAmmesso(const QString &valore)
{
    const QString testo = valore.trimmed();
    if (testo.isEmpty() || !testo.toUpper().endsWith(QLatin1String(EstensioneAcquisizione)))
        return {};
    const QString radice = QDir::cleanPath(QFileInfo(shell::PercorsoProgramma(QString::fromLatin1(CartellaAcquisizioni))).absoluteFilePath());
    // The data sheet writes it relative to the program folder; the full path an earlier store
    // wrote is taken too.
    const bool assoluto = QDir::isAbsolutePath(QString(testo).replace(u'\\', u'/'));
    // Cleaning folds ".." steps before the folder test, so a value that climbs out of the
    // recordings' folder no longer begins with it.
    const QString percorso =
        QDir::cleanPath(QFileInfo(assoluto ? shell::PercorsoNativo(testo) : shell::PercorsoProgramma(testo)).absoluteFilePath());
    // The added slash keeps out a neighbour whose name merely begins the same, such as DIR_DATI2.
    if (!percorso.startsWith(radice + u'/'))
        return {};
    // The name itself, not only its extension: ".ACQ" alone is no file.
    if (QFileInfo(percorso).fileName().size() <= int(qstrlen(EstensioneAcquisizione)))
        return {};
    return percorso;
}

} // namespace charts
