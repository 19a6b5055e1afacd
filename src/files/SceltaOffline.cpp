#include "files/SceltaOffline.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/images/RecordS19.h"
#include "files/FileTaratura.h"
#include "files/Prove.h"
#include "files/StatoFile.h"

#include "shell/File.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>

namespace files {

namespace {

prove::SceltaFile &sceltaFile()
{
    static prove::SceltaFile scelta;
    return scelta;
}
DialogoFile &dialogoFile()
{
    static DialogoFile dialogo;
    return dialogo;
}

// The extensions of every edition: image, parameter and map members.
struct Estensioni
{
    const char *immagine, *parametri, *mappe;
};
constexpr Estensioni EstensioniModelli[] = {{".F93", ".M93", ".A93"}, {".FW7", ".MW7", ".AW7"}, {".FTK", ".MTK", ".ATK"}};

DannoSet Danno(DannoSet::Tipo tipo, const QString &percorso)
{
    DannoSet danno;
    danno.tipo = tipo;
    danno.file = shell::PercorsoNativo(percorso);
    return danno;
}

// Why a member cannot be read at all: missing, or the system's reason; nullopt when it can.
std::optional<DannoSet> MotivoNonLeggibile(const QString &percorso)
{
    const QString nativo = shell::PercorsoNativo(percorso);
    if (!QFileInfo(nativo).isFile())
        return Danno(DannoSet::Tipo::Mancante, percorso);
    QFile file(nativo);
    if (!file.open(QIODevice::ReadOnly)) {
        DannoSet danno = Danno(DannoSet::Tipo::Illeggibile, percorso);
        danno.motivo = file.errorString();
        return danno;
    }
    return std::nullopt;
}

// Why an image's records give no parameter file: unreadable, else the first fault of its
// records the conversion names (the line and the reason).
DannoSet MotivoImmagine(const QString &percorso, const ecu::images::EsitoControllo &esito)
{
    if (std::optional<DannoSet> danno = MotivoNonLeggibile(percorso))
        return *danno;
    DannoSet danno = Danno(DannoSet::Tipo::ImmagineNonIntera, percorso);
    danno.record = esito.riga;
    danno.intera = esito;
    return danno;
}

// The set's working copy cannot be written: the system's reason.
DannoSet MotivoCopia(const QString &copia, const QString &motivo)
{
    DannoSet danno = Danno(DannoSet::Tipo::CopiaNonScritta, copia);
    danno.motivo = motivo;
    return danno;
}

} // namespace

bool MembroImmagine(const QString &percorso)
{
    const QString estensione = percorso.trimmed().right(LunghezzaEstensione).toUpper();
    return std::any_of(std::begin(EstensioniModelli), std::end(EstensioniModelli),
                       [&estensione](const Estensioni &e) { return estensione == QLatin1String(e.immagine); });
}

namespace {

EsitoApertura AproMembroScelto(const QString &percorso, std::optional<DannoSet> *motivo)
{
    auto fallito = [motivo](const std::optional<DannoSet> &perche) {
        if (motivo)
            *motivo = perche;
        return EsitoApertura::Fallito;
    };
    const QString estensione = percorso.right(LunghezzaEstensione).toUpper();
    const FileTaratura set = FileTaratura::DaPercorso(percorso);
    const QString copia = CopiaParametri(set);
    for (const Estensioni &e : EstensioniModelli) {
        if (estensione == QLatin1String(e.parametri)) {
            const QString nativo = shell::PercorsoNativo(percorso);
            if (!QFileInfo(nativo).isFile())
                return fallito(MotivoNonLeggibile(percorso));
            // Records are reached by number only in a file without comment lines: a member
            // that holds some is read through a copy of its records alone, each a whole
            // record, so that a fault is named at the member's own line. A member without
            // them is read as it is (the editors' check names its faults).
            const ecu::RecordLetti letti = ecu::LeggoFileRecord(nativo, ecu::RegoleRecord::MembroConNote());
            if (letti.note == 0) {
                TolgoCopiaParametri(set);
                return EsitoApertura::Aperto;
            }
            if (letti.difetto)
                return fallito(DannoDeiRecord(nativo, *letti.difetto));
            if (!shell::CreoPercorso(QFileInfo(copia).absolutePath() + u'/'))
                return fallito(MotivoCopia(copia, shell::UltimoErroreFile()));
            QStringList record;
            for (const QByteArray &testo : letti.testi)
                record << QString::fromLatin1(testo);
            if (QString errore; !ecu::images::ScrivoRighe(copia, record, &errore))
                return fallito(MotivoCopia(copia, errore));
            return EsitoApertura::Aperto;
        }
        if (estensione == QLatin1String(e.immagine)) {
            // The parameter file is made from the image into the set's working copy: the
            // set on disk stays as it is, whatever it holds and wherever it lies.
            if (!shell::CreoPercorso(QFileInfo(copia).absolutePath() + u'/'))
                return fallito(MotivoCopia(copia, shell::UltimoErroreFile()));
            const QString nuova = copia + QStringLiteral(".NEW");
            const ecu::images::ImmagineConvertita convertita = ecu::images::ConvertoS19InImmagine(shell::PercorsoNativo(percorso), nuova);
            if (!convertita) {
                QFile::remove(nuova);
                return fallito(convertita.esito.valido() ? MotivoCopia(copia, convertita.errore)
                                                         : MotivoImmagine(percorso, convertita.esito));
            }
            std::error_code errore;
            std::filesystem::rename(QFile::encodeName(nuova).toStdString(), QFile::encodeName(copia).toStdString(), errore);
            if (errore) {
                QFile::remove(nuova);
                return fallito(MotivoCopia(copia, QString::fromLocal8Bit(errore.message().c_str())));
            }
            return EsitoApertura::Aperto;
        }
        if (estensione == QLatin1String(e.mappe)) {
            if (!QFileInfo(shell::PercorsoNativo(percorso)).isFile())
                return fallito(MotivoNonLeggibile(percorso));
            // A map member opens as it is: the parameter member beside it, if any, is read
            // as it is too.
            TolgoCopiaParametri(set);
            return EsitoApertura::Aperto;
        }
    }
    return EsitoApertura::Ignorato;
}

// The editors reach the map records by number: a map member with other lines among them
// (comment lines, LF ends) is read through the copy of its records alone, made
// anew at every open. A member the map reader refuses is read as it is: the open's check
// names its fault.
bool CopioMappeAperte(const FileTaratura &set, std::optional<DannoSet> *motivo)
{
    const QString copia = CopiaMappe(set);
    QFile::remove(copia);
    const ecu::images::MappaLetta mappa = ecu::images::LeggoMappa(shell::PercorsoNativo(set.MembroMappe()));
    if (!mappa.letta() || mappa.perNumero)
        return true;
    std::optional<DannoSet> danno;
    if (!shell::CreoPercorso(QFileInfo(copia).absolutePath() + u'/')) {
        danno = MotivoCopia(copia, shell::UltimoErroreFile());
    } else {
        QString perche;
        if (ecu::images::ScrivoMappaPerNumero(mappa, copia, &perche))
            return true;
        danno = MotivoCopia(copia, perche);
    }
    if (motivo)
        *motivo = danno;
    return false;
}

} // namespace

EsitoApertura AproMembro(const QString &percorso, std::optional<DannoSet> *motivo)
{
    const EsitoApertura esito = AproMembroScelto(percorso, motivo);
    if (esito != EsitoApertura::Aperto || CopioMappeAperte(FileTaratura::DaPercorso(percorso), motivo))
        return esito;
    return EsitoApertura::Fallito;
}

void prove::ImpostoSceltaFile(SceltaFile scelta)
{
    sceltaFile() = std::move(scelta);
}

void ImpostoDialogoFile(DialogoFile dialogo)
{
    dialogoFile() = std::move(dialogo);
}

namespace {

QString Chiedo(const QString &estensione, std::optional<MembroNonAperto> *nonAperto = nullptr)
{
    StatoFile &s = stato();
    if (sceltaFile()) {
        s.FileOffline.clear();
        const QString scelta = sceltaFile()(s.ModoApriSalva == ModoDialogo::Salva, estensione);
        std::optional<DannoSet> motivo;
        if (!scelta.isEmpty() && (s.ModoApriSalva == ModoDialogo::Salva || AproMembro(scelta, &motivo) == EsitoApertura::Aperto))
            s.FileOffline = scelta;
        else if (motivo && motivo->tipo != DannoSet::Tipo::Mancante && nonAperto)   // a name of no file answers nothing
            *nonAperto = MembroNonAperto{scelta, *motivo};
        return s.FileOffline;
    }
    if (!dialogoFile()) {
        s.FileOffline.clear();
        return QString();
    }
    dialogoFile()(estensione);
    return s.FileOffline;
}

} // namespace

QString ChiedoFileApri(const QString &estensione, qint16 sfoglia, qint16 modo, std::optional<MembroNonAperto> *nonAperto)
{
    stato().ModoApriSalva = modo;
    stato().ModoSfoglia = sfoglia;
    return Chiedo(estensione, nonAperto);
}

QString ChiedoFileSalva(const QString &estensione, qint16 /*ignorato*/, qint16 modo)
{
    stato().ModoApriSalva = modo;
    return Chiedo(estensione);
}

} // namespace files
