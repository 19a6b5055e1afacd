#include "files/SalvataggioOnline.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/MappaImmagine.h"
#include "files/FileTaratura.h"
#include "files/SetArchivio.h"
#include "files/StatoFile.h"
#include "platform/Paths.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace files {

namespace {

// The temporary of a member: ".NUOVO" before its extension, so that a leftover of a crash
// never lists as a set of the folder's own name.
constexpr auto Temporaneo = ".NUOVO";

struct Membro
{
    QString temporaneo, destinazione;
};

// A copy into the set's folder; the disk's reason of a failure is recorded for the message.
bool CopioMembro(const QString &da, const QString &a)
{
    const std::optional<QString> guastato = GuastoSimulato(da, a);
    QString errore = guastato.value_or(QString());
    if (!guastato && CopioFile(da, a, &errore))
        return true;
    shell::RegistroErroreFile(errore);
    return false;
}

} // namespace

void MemorizzoSalvaOnline(const QString &cartella, const QString &nome)
{
    StatoFile &s = stato();
    s.PercorsoSalvaOnline = cartella;
    s.FileSalvaOnline = nome;
    const QString impostazioni = shell::FileImpostazioni().path();
    shell::ScrivoProfilo(impostazioni, QStringLiteral("ULTIMI_PERCORSI"), QStringLiteral("SALVAONLINE"),
                         s.PercorsoSalvaOnline.trimmed());
    shell::ScrivoProfilo(impostazioni, QStringLiteral("ULTIMI_PERCORSI"), QStringLiteral("SALVAFILEONLINE"),
                         s.FileSalvaOnline.trimmed());
}

MembriOnline MembriOnline::Di(const QString &base)
{
    const shell::Edizione &e = shell::edizione();
    return {base + e.EstMappe, base + e.EstImmagine, base + e.EstParametri};
}

SalvataggioOnline SalvoSetOnline(const QString &base, bool sostituisco)
{
    SalvataggioOnline r;
    const shell::Edizione &e = shell::edizione();
    const MembriOnline m = MembriOnline::Di(base);
    const QString baseTemporanea = base + QLatin1String(Temporaneo);
    const MembriOnline t = MembriOnline::Di(baseTemporanea);
    std::vector<Membro> scritti;
    const auto scarto = [&scritti, &r](EsitoSalvataggioOnline esito) {
        for (const Membro &membro : scritti)
            QFile::remove(membro.temporaneo);
        r.esito = esito;
        r.mappaSalvata = false;
        return r;
    };

    // Only whole working files are filed: a short image would convert, and its write-back
    // would leave the ECU without the rest of its parameters; a damaged map file would go
    // over the ECU's maps.
    const QString mappe = ecu::FileMappe::PercorsoLavoro();
    const bool conMappe = QFileInfo::exists(mappe);
    const QString parametri = ecu::FileParametri::PercorsoLavoro();
    // The map file too: 848 records of six characters holding a word, and line 1 the
    // checksum of the records.
    r.danno = ControlloParametri(parametri, OrigineParametri::LetturaEcu);
    if (!r.danno && conMappe)
        r.danno = ControlloMappe(mappe);
    if (r.danno) {
        qWarning().noquote() << "working image not filed:" << r.danno->file << "fault" << int(r.danno->tipo) << "at"
                             << r.danno->record;
        r.esito = EsitoSalvataggioOnline::ConversioneFallita;
        return r;
    }
    // Only a set that is written makes its folders: a save that does not end takes away the
    // ones it made.
    shell::CartelleNuove cartelle;
    if (!cartelle.Creo(QFileInfo(base).absolutePath() + u'/'))
        return r;
    if (conMappe) {
        scritti.push_back({t.mappe, m.mappe});
        if (!CopioMembro(mappe, t.mappe))
            return scarto(EsitoSalvataggioOnline::ScritturaFallita);
    }
    scritti.push_back({t.immagine, m.immagine});
    // The working file is there and whole: an image that cannot be made is the disk's refusal.
    switch (ecu::images::ConvertoImmagineInS19(parametri, baseTemporanea)) {
    case ecu::images::EsitoImmagine::Scritta:
        break;
    case ecu::images::EsitoImmagine::Fallita:
        return scarto(EsitoSalvataggioOnline::ScritturaFallita);
    default:
        r.danno.emplace();
        r.danno->tipo = DannoSet::Tipo::ParametriNonConvertiti;
        r.danno->file = parametri;
        return scarto(EsitoSalvataggioOnline::ConversioneFallita);
    }
    if (e.EdizioneKPW) {
        scritti.push_back({t.parametri, m.parametri});
        if (!CopioMembro(parametri, t.parametri))
            return scarto(EsitoSalvataggioOnline::ScritturaFallita);
    }

    // The whole set is written: it takes the old one's place in one step.
    std::vector<MembroNuovo> nuovi;
    for (const Membro &membro : scritti)
        nuovi.push_back({membro.temporaneo, membro.destinazione});
    QStringList vecchi;
    if (sostituisco) {
        const QDir cartella(QFileInfo(shell::PercorsoNativo(base)).absolutePath());
        for (const QString &vecchio : SetPresente(base))
            vecchi << cartella.filePath(vecchio);
    }
    if (QString errore; !SostituiscoSet(nuovi, vecchi, &errore)) {
        shell::RegistroErroreFile(errore);
        return scarto(EsitoSalvataggioOnline::ScritturaFallita);
    }
    cartelle.Tengo();
    r.esito = EsitoSalvataggioOnline::Salvato;
    r.mappaSalvata = conMappe;
    return r;
}

std::optional<ScartoInvio> ControlloSetDaInviare(const QString &base, bool conMappe, ecu::images::FileInvio *inviata,
                                                 ecu::images::MappaLetta *mappaInviata)
{
    const shell::Edizione &e = shell::edizione();
    const QString immagine = base + e.EstImmagine;
    if (inviata)
        *inviata = {};
    if (mappaInviata) {
        *mappaInviata = {};
        mappaInviata->esito = {0, ecu::images::MotivoScarto::FileIllegibile};
    }
    ecu::images::ImmagineControllata immagineControllata = ecu::images::LeggoImmagineControllata(
        immagine, ecu::images::InizioImmagineParametri, ecu::images::FineImmagineParametri);
    if (const ecu::images::EsitoControllo intera = immagineControllata.esito; !intera.valido())
        return ScartoInvio{immagine, intera, std::nullopt};
    ecu::images::FileInvio immagineLetta = std::move(immagineControllata.invio);
    if (!conMappe) {
        if (inviata)
            *inviata = std::move(immagineLetta);
        return std::nullopt;
    }
    const QString mappe = base + e.EstMappe;
    ecu::images::MappaLetta letta = ecu::images::LeggoMappa(mappe);
    if (const ecu::images::EsitoControllo intera = ecu::images::ControlloMappaIntera(letta); !intera.valido())
        return ScartoInvio{mappe, intera, std::nullopt};
    // A value no write request carries: the queue would not be built.
    if (const std::optional<ecu::images::RecordFuoriParola> fuori = ecu::images::PrimoFuoriParola(letta))
        return ScartoInvio{mappe, {}, fuori};
    if (inviata)
        *inviata = std::move(immagineLetta);
    if (mappaInviata)
        *mappaInviata = std::move(letta);
    return std::nullopt;
}

QString TestoScartoInvio(const ScartoInvio &scarto)
{
    return scarto.fuoriParola ? ecu::images::TestoFuoriParola(scarto.file, *scarto.fuoriParola)
                              : ecu::images::TestoScarto(scarto.file, scarto.esito);
}

SalvataggioOnline ArchivioImmagineLetta(const QString &base)
{
    const QString mappe = ecu::FileMappe::PercorsoLavoro();
    const QString parametri = ecu::FileParametri::PercorsoLavoro();
    for (const QString &lavoro : {parametri, mappe}) {
        if (!QFileInfo::exists(lavoro)) {
            SalvataggioOnline r;
            r.esito = EsitoSalvataggioOnline::ConversioneFallita;
            r.danno.emplace();
            r.danno->tipo = DannoSet::Tipo::Mancante;
            r.danno->file = lavoro;
            return r;
        }
    }
    SalvataggioOnline r = SalvoSetOnline(base, true);
    if (r.esito != EsitoSalvataggioOnline::Salvato)
        return r;
    for (const QString &lavoro : {mappe, parametri})
        if (!QFile::remove(lavoro))
            shell::RegistroErroreFile(QStringLiteral("cannot delete ") + lavoro);
    return r;
}

} // namespace files
