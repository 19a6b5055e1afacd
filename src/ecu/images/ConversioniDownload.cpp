/*
 * Turns the scrambled lines of a level-12 loader into S-record text, using a scheme built from
 * four setting texts. SchemaCaricatoreDa gives either a complete scheme with each index in range
 * or nothing, and DecodificoRigaSoftware relies on that: it indexes the scheme's arrays without
 * checking again. The overload without a scheme reads the settings file on each call, so a caller
 * with many lines should load the scheme once and pass it.
 */
#include "ecu/images/ConversioniDownload.h"

#include "shell/File.h"

#include <QRegularExpression>
#include <QStringList>

namespace ecu::images {

namespace {

// Words or numbers separated by spaces or commas.
QStringList Voci(const QString &testo)
{
    static const QRegularExpression separatori(QStringLiteral("[\\s,]+"));
    // Empty parts come from separators at either end of the text; dropping them keeps the counts
    // of sixteen exact.
    return testo.split(separatori, Qt::SkipEmptyParts);
}

// A whole number from minimo to massimo, written in decimal digits only.
std::optional<int> Intero(const QString &testo, int minimo, int massimo)
{
    bool ok = false;
    const QString t = testo.trimmed();
    const int n = t.toInt(&ok);
    // toInt accepts a sign, so "+5" and "-0" would pass the range test; they are refused by their
    // first character.
    if (!ok || t.startsWith(u'+') || t.startsWith(u'-') || n < minimo || n > massimo)
        return std::nullopt;
    return n;
}

// The line trimmed of spaces at both ends (tabs and other characters stay).
QString SenzaSpazi(const QString &riga)
{
    qsizetype inizio = 0, fine = riga.size();
    while (inizio < fine && riga[inizio] == u' ')
        ++inizio;
    while (fine > inizio && riga[fine - 1] == u' ')
        --fine;
    return riga.mid(inizio, fine - inizio);
}

} // namespace

std::optional<SchemaCaricatore> SchemaCaricatoreDa(const QString &permutazione, const QString &tabella,
                                                   const QString &inizio, const QString &passi)
{
    SchemaCaricatore schema;

    const QString p = permutazione.trimmed();
    if (p.size() != 4)
        return std::nullopt;
    std::array<bool, 4> usata{};
    for (int k = 0; k < 4; ++k) {
        const int posizione = p[k].unicode() - u'0';
        // A position met twice is refused: with "2201" one stored character would be used twice
        // and another lost.
        if (posizione < 0 || posizione > 3 || usata[posizione])
            return std::nullopt;
        usata[posizione] = true;
        schema.Permutazione[k] = posizione;
    }

    const QStringList parole = Voci(tabella);
    if (parole.size() != 16)
        return std::nullopt;
    for (int i = 0; i < 16; ++i) {
        // Exactly four digits, so that the value fits the 16 bits of the table entry.
        if (parole[i].size() != 4 || !SoloCifreEsadecimali(parole[i]))
            return std::nullopt;
        schema.Tabella[i] = std::uint16_t(ValoreEsadecimale(parole[i]));
    }

    const std::optional<int> primo = Intero(inizio, 0, 15);
    if (!primo)
        return std::nullopt;
    schema.Inizio = *primo;

    const QStringList numeri = Voci(passi);
    if (numeri.size() != 16)
        return std::nullopt;
    for (int g = 0; g < 16; ++g) {
        const std::optional<int> passo = Intero(numeri[g], 0, 15);
        if (!passo)
            return std::nullopt;
        schema.Passi[g] = *passo;
    }
    return schema;
}

std::optional<SchemaCaricatore> LeggoSchemaCaricatore()
{
    const platform::ProfileFile impostazioni = shell::FileImpostazioni();
    const QString sezione = QString::fromLatin1(SezioneSchemaCaricatore);
    const auto valore = [&](const char *chiave) { return impostazioni.readString(sezione, QString::fromLatin1(chiave)); };
    return SchemaCaricatoreDa(valore("PERMUTAZIONE"), valore("TABELLA"), valore("INIZIO"), valore("PASSI"));
}

QString DecodificoRigaSoftware(QString &riga, const SchemaCaricatore &schema)
{
    riga = SenzaSpazi(riga);
    QString cifre;
    cifre.reserve(riga.size());
    int voce = schema.Inizio;
    for (qsizetype g = 0; g < riga.size() / 4; ++g) {
        const QStringView gruppo = QStringView(riga).mid(4 * g, 4);
        QString letto(4, u'0');
        for (int k = 0; k < 4; ++k)
            letto[k] = gruppo[schema.Permutazione[k]];
        if (!SoloCifreEsadecimali(letto))
            return QString();
        // With the permutation "2301" the stored group "ABCD" is read as "CDAB"; an entry of
        // 0x1234 then gives 0xCDAB ^ 0x1234 = 0xDF9F, written "DF9F".
        const std::uint32_t valore = ValoreEsadecimale(letto) ^ schema.Tabella[voce];
        cifre += CifreEsadecimali(valore, 4);
        // The entry moves on after its use, so the first group takes Inizio itself. From entry 14
        // a step of 5 leads to 19 % 16 = 3.
        voce = (voce + schema.Passi[g % 16]) % 16;
    }
    // "S" is no hexadecimal digit and cannot come out of the exclusive-or, so it replaces the
    // first digit. A line of fewer than four characters has no group and gives "S" alone, not the
    // empty text of a refusal.
    return QStringLiteral("S") + cifre.mid(1);
}

QString DecodificoRigaSoftware(QString &riga)
{
    const std::optional<SchemaCaricatore> schema = LeggoSchemaCaricatore();
    if (!schema) {
        riga = SenzaSpazi(riga);
        return QString();
    }
    return DecodificoRigaSoftware(riga, *schema);
}

} // namespace ecu::images
