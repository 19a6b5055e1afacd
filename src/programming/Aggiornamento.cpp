#include "programming/Aggiornamento.h"

#include "programming/ControlloDownload.h"
#include "programming/FileS19.h"
#include "programming/FileSoftware.h"
#include "programming/RecordS19.h"
#include "link/Identificazione.h"
#include "shell/Stato.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace programming {

namespace {

// Characters 8-11 of a loader's name: its level (0 when they are no number).
int LivelloDa(const QString &identificativo)
{
    bool ok = false;
    const int livello = identificativo.mid(7, 4).trimmed().toInt(&ok);
    return ok ? livello : 0;
}

bool Accettato(const QString &percorso, TipoFileDownload tipo)
{
    const EsitoControllo esito = ControlloFileDownload(percorso, tipo);
    if (!esito.valido())
        qCWarning(logProgrammazione).noquote() << "software update refused:" << percorso << DescrivoEsito(esito);
    return esito.valido();
}

} // namespace

CaricatoriAggiornamento VersioneCaricatore()
{
    static const QRegularExpression nome(QStringLiteral("^JRM93_.*\\.S19$"), QRegularExpression::CaseInsensitiveOption);
    CaricatoriAggiornamento c;
    int migliore = 0;
    for (const QString &percorso : FileS19(QString::fromLatin1(CartellaCaricatore))) {
        if (!nome.match(QFileInfo(percorso).fileName()).hasMatch())
            continue;
        const QString identificativo = LeggoIntestazioneS19(percorso);
        if (identificativo.isEmpty())
            continue;
        const int livello = LivelloDa(identificativo);
        if (livello == LivelloCaricatore12) {
            c.Caricatore12 = percorso;
        } else if (livello >= LivelloCaricatoreAttuale && livello > migliore) {
            migliore = livello;
            c.Caricatore14 = percorso;
        }
    }
    return c;
}

QString ModificoMatricola(const QString &matricola)
{
    QString nome;
    for (const QChar c : matricola) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            nome += c;
    }
    if (nome.isEmpty())
        return QString(LunghezzaMatricola, u'0');
    return nome.left(LunghezzaMatricola);
}

bool CondizioniNonSoddisfatte(const ecu::ParoleStato &parole)
{
    return parole[0] != 0 && (parole[1] & 1) != 0;
}

std::optional<FileAggiornamento> PreparoFileAggiornamento(int livelloCaricatore, const QString &codiceHardware)
{
    const CaricatoriAggiornamento caricatori = VersioneCaricatore();
    const SoftwareStandard standard = CercoSoftwareStandard(codiceHardware);
    const bool serve12 = livelloCaricatore < LivelloCaricatore12;
    if ((serve12 && caricatori.Caricatore12.isEmpty()) || caricatori.Caricatore14.isEmpty() || !standard.trovato()) {
        qCWarning(logProgrammazione).noquote() << "software update refused: a loader or the standard software is missing";
        return std::nullopt;
    }
    if (serve12 && !Accettato(caricatori.Caricatore12, TipoFileDownload::Caricatore12))
        return std::nullopt;
    if (!Accettato(caricatori.Caricatore14, TipoFileDownload::Software)
        || !Accettato(standard.Percorso, TipoFileDownload::Software))
        return std::nullopt;
    FileAggiornamento f;
    f.Caricatore12 = serve12 ? caricatori.Caricatore12 : QString();
    f.Caricatore14 = caricatori.Caricatore14;
    f.SoftwareStandard = standard.Percorso;
    f.SoftwareULP = standard.Identificativo;
    return f;
}

bool SeguoStadio4(const QString &softwareCentralina, const QString &numeroIdent38, bool backupParametriPresente)
{
    if (!kline::SoftwareCancellato(softwareCentralina))
        return !numeroIdent38.trimmed().isEmpty();
    return backupParametriPresente;
}

bool BackupParametriValido(const QString &base)
{
    const QString percorso = base + shell::edizione().EstImmagine;
    return QFileInfo::exists(percorso) && ControlloFileS19(percorso);
}

} // namespace programming
