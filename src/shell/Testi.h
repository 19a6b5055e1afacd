#pragma once
// Texts of the user interface, read from the language files beside the program:
// "<Lingua>.L93" for captions and messages, "<Lingua>.D93" for the diagnostic texts.
#include <QString>
#include <QStringList>

namespace shell {

constexpr auto EstensioneInterfaccia = ".L93";
constexpr auto EstensioneDiagnostica = ".D93";
// The most characters a text is read with (the callers' 255-character buffer): every text of
// the language files fits in it, so none is cut on the screen.
constexpr int LunghezzaTesto = 255;

// The text of key in section of the current language file, at most LunghezzaTesto characters.
// The file is read once and again only when the language or the file on disk changes. A key
// the file lacks or holds without a text (blank; a missing language or file too) gives
// TestoSostitutivo: the screen then names what is missing instead of showing nothing. Never
// fails.
QString LeggoTesto(const QString &sezione, const QString &chiave,
                   const QString &estensione = QString::fromLatin1(EstensioneInterfaccia));

// The same for the few texts a blank value is the text of (the unit of a quantity that has
// none, a unit label beside a field that shows none): the value as the file holds it, "" when
// the key is there and empty; a missing key gives TestoSostitutivo as above.
QString LeggoTestoAncheVuoto(const QString &sezione, const QString &chiave,
                             const QString &estensione = QString::fromLatin1(EstensioneInterfaccia));

// Whether the current language file holds a text for the key (a blank value is none): for a
// text that is shown only when the file provides it.
bool EsisteTesto(const QString &sezione, const QString &chiave,
                 const QString &estensione = QString::fromLatin1(EstensioneInterfaccia));

// The text of key with its place markers (%1, %2 ...) filled with the values, the lowest
// marker with the first value, in one pass (a value holding "%2" stays as it is); markers
// without a value stay, values without a marker are left out. A missing or blank key gives
// TestoSostitutivo with the values.
QString CompongoTesto(const QString &sezione, const QString &chiave, const QStringList &valori,
                      const QString &estensione = QString::fromLatin1(EstensioneInterfaccia));

// What stands for a missing text: "[SECTION] KEY", followed by ": v1, v2" when there are values.
QString TestoSostitutivo(const QString &sezione, const QString &chiave, const QStringList &valori = {});

// A button caption of [TASTI] and a message of [SEGNALAZIONI], the sections the screens share.
QString TestoTasto(const char *chiave);
QString TestoSegnalazioni(const char *chiave);
QString TestoSegnalazioni(const char *chiave, const QStringList &valori);

// The language to use: the setting when it names a plain file name whose ".L93" exists in
// the program folder, otherwise "ITALIANO" for an Italian system language, else "INGLESE".
QString LinguaScelta(const QString &cartellaProgramma, const QString &impostazione,
                     const QString &codiceLinguaSistema);

// Chooses the language from [IMPOSTAZIONI] "LINGUA" of the settings file and the system
// language, and keeps it in stato().Lingua.
void ScelgoLingua();

} // namespace shell
