/*
 * Looks up interface texts in the file named by stato().Lingua plus an extension, and fills their
 * place markers. The lookups pass through ValoreNelFile; TestoPresente adds the rule that a blank
 * value counts as missing, and the public readers put TestoSostitutivo in place of what is
 * missing. Lingua has to be set first, normally by ScelgoLingua, which itself needs PercorsoApp;
 * until then the readers give substitutes.
 */
#include "Testi.h"

#include "File.h"
#include "Stato.h"
#include "platform/Desktop.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <vector>

namespace shell {

namespace {

constexpr auto LinguaItaliana = "ITALIANO";
constexpr auto LinguaInglese = "INGLESE";

// The key's value in the current language file as the file holds it, "" included; nothing
// when the language, the file, the section or the key is missing. The profile keeps the file
// parsed between calls.
std::optional<QString> ValoreNelFile(const QString &sezione, const QString &chiave, const QString &estensione)
{
    const QString nome = stato().Lingua + estensione;
    // The language name becomes part of a path: only a plain name is read.
    if (stato().Lingua.trimmed().isEmpty() || !platform::isPlainFileName(nome))
        return std::nullopt;
    const platform::ProfileFile file(PercorsoProgramma(nome));
    std::optional<QString> testo = file.find(sezione, chiave);
    // The cut comes before the markers are filled, so a composed text can be longer than
    // LunghezzaTesto.
    if (testo)
        testo = testo->left(LunghezzaTesto);
    return testo;
}

// The key's text: nothing when it is missing or holds no text (a copy of the file whose values
// were never written), so that a message never turns into a blank that drops its values.
std::optional<QString> TestoPresente(const QString &sezione, const QString &chiave, const QString &estensione)
{
    std::optional<QString> testo = ValoreNelFile(sezione, chiave, estensione);
    // Only the test trims: blanks around a real text are kept.
    if (testo && testo->trimmed().isEmpty())
        return std::nullopt;
    return testo;
}

// The place markers of a text, "%1" to "%99", with where they stand.
struct Marcatore
{
    qsizetype inizio = 0;
    qsizetype lunghezza = 0;
    int numero = 0;
};

std::vector<Marcatore> Marcatori(const QString &testo)
{
    std::vector<Marcatore> marcatori;
    for (qsizetype i = 0; i + 1 < testo.size(); ++i) {
        if (testo[i] != u'%' || !testo[i + 1].isDigit() || testo[i + 1] == u'0')
            continue;
        // A marker takes at most two digits: "%105" is marker 10 followed by a plain 5.
        qsizetype fine = i + 2;
        if (fine < testo.size() && testo[fine].isDigit())
            ++fine;
        marcatori.push_back(Marcatore{i, fine - i, testo.mid(i + 1, fine - i - 1).toInt()});
        // The loop's own increment then lands just after the marker, so the markers come out in
        // ascending order and never overlap; the slices in Riempio rely on that.
        i = fine - 1;
    }
    return marcatori;
}

QString Riempio(const QString &testo, const QStringList &valori)
{
    const std::vector<Marcatore> marcatori = Marcatori(testo);
    std::vector<int> numeri;
    for (const Marcatore &m : marcatori)
        numeri.push_back(m.numero);
    // Values are matched by rank, not by number, and a repeated marker shares one rank: "%2 di %5"
    // with the values 7 and 9 gives "7 di 9".
    std::sort(numeri.begin(), numeri.end());
    numeri.erase(std::unique(numeri.begin(), numeri.end()), numeri.end());
    QString risultato;
    qsizetype copiato = 0;
    for (const Marcatore &m : marcatori) {
        const auto posto = std::lower_bound(numeri.begin(), numeri.end(), m.numero) - numeri.begin();
        // copiato does not move here, so a marker without a value is copied as plain text with the
        // next slice: "%2 di %4" with only 7 gives "7 di %4".
        if (posto >= valori.size())
            continue;
        risultato += QStringView(testo).sliced(copiato, m.inizio - copiato);
        risultato += valori[posto];
        copiato = m.inizio + m.lunghezza;
    }
    risultato += QStringView(testo).sliced(copiato);
    return risultato;
}

} // namespace

QString TestoSostitutivo(const QString &sezione, const QString &chiave, const QStringList &valori)
{
    QString testo = u'[' + sezione + QStringLiteral("] ") + chiave;
    if (!valori.isEmpty())
        testo += QStringLiteral(": ") + valori.join(QStringLiteral(", "));
    return testo;
}

QString LeggoTesto(const QString &sezione, const QString &chiave, const QString &estensione)
{
    return TestoPresente(sezione, chiave, estensione).value_or(TestoSostitutivo(sezione, chiave));
}

QString LeggoTestoAncheVuoto(const QString &sezione, const QString &chiave, const QString &estensione)
{
    // Goes straight to ValoreNelFile, since TestoPresente would turn an empty value into a missing
    // one.
    return ValoreNelFile(sezione, chiave, estensione).value_or(TestoSostitutivo(sezione, chiave));
}

bool EsisteTesto(const QString &sezione, const QString &chiave, const QString &estensione)
{
    return TestoPresente(sezione, chiave, estensione).has_value();
}

QString CompongoTesto(const QString &sezione, const QString &chiave, const QStringList &valori,
                      const QString &estensione)
{
    const std::optional<QString> testo = TestoPresente(sezione, chiave, estensione);
    // The substitute lists the values too, so a message keeps its figures even when its wording is
    // missing.
    return testo ? Riempio(*testo, valori) : TestoSostitutivo(sezione, chiave, valori);
}

QString TestoTasto(const char *chiave)
{
    return LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave));
}

QString TestoSegnalazioni(const char *chiave)
{
    return LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

QString TestoSegnalazioni(const char *chiave, const QStringList &valori)
{
    return CompongoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave), valori);
}

QString LinguaScelta(const QString &cartellaProgramma, const QString &impostazione, const QString &codiceLinguaSistema)
{
    const QString scelta = impostazione.trimmed();
    if (!scelta.isEmpty() && platform::isPlainFileName(scelta)) {
        const QString file = scelta + QString::fromLatin1(EstensioneInterfaccia);
        // The name is returned without the extension, because ValoreNelFile appends one at each
        // lookup. Only the interface file is checked here, not the diagnostic one.
        if (QFileInfo(cartellaProgramma + u'/' + platform::resolveEntry(cartellaProgramma, file)).isFile())
            return scelta;
    }
    // A prefix test, so "it", "IT" and "it_IT" all choose ITALIANO. Whether the file of this
    // fallback exists is not checked.
    return QString::fromLatin1(codiceLinguaSistema.startsWith(u"it", Qt::CaseInsensitive) ? LinguaItaliana : LinguaInglese);
}

void ScelgoLingua()
{
    const QString impostazione = FileImpostazioni().readString(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("LINGUA"));
    // Later lookups use the new language at once, but texts already set on a screen are not
    // touched here.
    stato().Lingua = LinguaScelta(platform::nativePath(stato().PercorsoApp), impostazione, platform::systemLanguageCode());
}

} // namespace shell
