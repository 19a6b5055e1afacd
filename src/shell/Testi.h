#pragma once
// Texts of the user interface, read from the language files beside the program:
// "<Lingua>.L93" for captions and messages, "<Lingua>.D93" for the diagnostic texts.
#include <QString>

namespace shell {

constexpr auto EstensioneInterfaccia = ".L93";
constexpr auto EstensioneDiagnostica = ".D93";
// The most characters a text is read with (the callers' 255-character buffer): every text of
// the language files fits in it, so none is cut on the screen.
constexpr int LunghezzaTesto = 255;

// The text of key in section of the current language file, read from the file at each call.
// "" when the language, the file, the section or the key is missing; never fails. At most
// LunghezzaTesto characters.
QString LeggoTesto(const QString &sezione, const QString &chiave,
                   const QString &estensione = QString::fromLatin1(EstensioneInterfaccia));

// A button caption of [TASTI] and a message of [SEGNALAZIONI], the sections the screens share.
QString TestoTasto(const char *chiave);
QString TestoSegnalazioni(const char *chiave);

// The language to use: the setting when it names a plain file name whose ".L93" exists in
// the program folder, otherwise "ITALIANO" for an Italian system language, else "INGLESE".
QString LinguaScelta(const QString &cartellaProgramma, const QString &impostazione,
                     const QString &codiceLinguaSistema);

// Chooses the language from [IMPOSTAZIONI] "LINGUA" of the settings file and the system
// language, and keeps it in stato().Lingua.
void ScelgoLingua();

} // namespace shell
