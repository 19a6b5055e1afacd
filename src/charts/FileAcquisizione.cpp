#include "charts/FileAcquisizione.h"

#include "ecu/live/DatiLive.h"
#include "shell/File.h"
#include "shell/Stato.h"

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

char Byte1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (std::size_t i = 0; i < Alti1252.size(); ++i)
        if (Alti1252[i] != 0 && Alti1252[i] == c)
            return char(0x80 + i);
    return '?';
}

constexpr int LarghezzaCampo = 8;

// A whole number right-aligned in at least 8 characters (never cut).
void AccodoIntero(QByteArray &uscita, long long valore)
{
    char testo[32];
    const int n = std::snprintf(testo, sizeof testo, "%*lld", LarghezzaCampo, valore);
    uscita.append(testo, n);
}

// Seconds with three decimals and the given separator, right-aligned in at least 8
// characters; worked out on whole milliseconds, so no locale of the C library is involved.
void AccodoSecondi(QByteArray &uscita, double secondi, QChar separatore)
{
    const long long ms = std::llround(secondi * 1000.0);
    const unsigned long long assoluto = ms < 0 ? 0ULL - (unsigned long long)ms : (unsigned long long)ms;
    char corpo[40];
    int n = std::snprintf(corpo, sizeof corpo, "%s%llu", ms < 0 ? "-" : "", assoluto / 1000);
    const char sep = Byte1252(separatore.unicode());
    n += std::snprintf(corpo + n, sizeof corpo - std::size_t(n), "%c%03llu", sep, assoluto % 1000);
    for (int k = n; k < LarghezzaCampo; ++k)
        uscita.append(' ');
    uscita.append(corpo, n);
}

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
        const char16_t c = u >= 0x80 && u < 0xA0 ? Alti1252[u - 0x80] : char16_t(u);
        testo.append(QChar(c == 0 ? u'?' : c));
    }
    return testo;
}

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

void AccodoRigaAcquisizione(QByteArray &uscita, const ecu::CampioneLive &campione, int colonne, QChar separatore)
{
    AccodoIntero(uscita, std::llround(campione.Campione));
    uscita.append(';');
    AccodoSecondi(uscita, campione.Tempo, separatore);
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
    const QIODevice::OpenMode modo = QIODevice::WriteOnly | QIODevice::Unbuffered
                                     | (esisteva ? QIODevice::Append : QIODevice::NewOnly);
    if (!file.open(modo)) {
        shell::RegistroErroreFile(file.errorString());
        return false;
    }
    const QByteArray blocco = esisteva ? righe : titoli + righe;
    if (file.write(blocco) == blocco.size() && file.flush())
        return true;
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

std::optional<ContenutoAcquisizione> LeggoFileAcquisizione(const QString &percorso)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> righe = file.readAll().split('\n');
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
    const QString percorso =
        QDir::cleanPath(QFileInfo(assoluto ? shell::PercorsoNativo(testo) : shell::PercorsoProgramma(testo)).absoluteFilePath());
    if (!percorso.startsWith(radice + u'/'))
        return {};
    // The name itself, not only its extension: ".ACQ" alone is no file.
    if (QFileInfo(percorso).fileName().size() <= int(qstrlen(EstensioneAcquisizione)))
        return {};
    return percorso;
}

} // namespace charts
