#include "Testi.h"

#include "File.h"
#include "Stato.h"
#include "platform/Desktop.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"

#include <QFileInfo>

namespace shell {

namespace {

constexpr auto LinguaItaliana = "ITALIANO";
constexpr auto LinguaInglese = "INGLESE";

} // namespace

QString LeggoTesto(const QString &sezione, const QString &chiave, const QString &estensione)
{
    const QString nome = stato().Lingua + estensione;
    // The language name becomes part of a path: only a plain name is read.
    if (stato().Lingua.trimmed().isEmpty() || !platform::isPlainFileName(nome))
        return QString();
    const platform::ProfileFile file(PercorsoProgramma(nome));
    const QString testo = file.readString(sezione, chiave, QString(), LunghezzaTesto + 1);
    stato().BufferINI = testo;
    stato().EsitoAPI = qint32(testo.size());
    return testo;
}

QString TestoTasto(const char *chiave)
{
    return LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave));
}

QString TestoSegnalazioni(const char *chiave)
{
    return LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

QString LinguaScelta(const QString &cartellaProgramma, const QString &impostazione, const QString &codiceLinguaSistema)
{
    const QString scelta = impostazione.trimmed();
    if (!scelta.isEmpty() && platform::isPlainFileName(scelta)) {
        const QString file = scelta + QString::fromLatin1(EstensioneInterfaccia);
        if (QFileInfo(cartellaProgramma + u'/' + platform::resolveEntry(cartellaProgramma, file)).isFile())
            return scelta;
    }
    return QString::fromLatin1(codiceLinguaSistema.startsWith(u"it", Qt::CaseInsensitive) ? LinguaItaliana : LinguaInglese);
}

void ScelgoLingua()
{
    const QString impostazione = FileImpostazioni().readString(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("LINGUA"));
    stato().Lingua = LinguaScelta(platform::nativePath(stato().PercorsoApp), impostazione, platform::systemLanguageCode());
}

} // namespace shell
