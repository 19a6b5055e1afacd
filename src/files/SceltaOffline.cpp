#include "files/SceltaOffline.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/FileS19.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/MappaImmagine.h"
#include "files/FileTaratura.h"
#include "files/StatoFile.h"

#include "shell/File.h"
#include "shell/Testi.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace files {

namespace {

SceltaFile &sceltaFile()
{
    static SceltaFile scelta;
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

// True when the file holds a comment line (first character "*").
bool ConCommenti(const QString &percorso)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd())
        if (file.readLine().startsWith('*'))
            return true;
    return false;
}

QString NomeMostrato(const QString &percorso)
{
    return shell::PercorsoMostrato(shell::PercorsoNativo(percorso));
}

// Why a member cannot be read at all: missing, or the system's reason; "" when it can.
QString MotivoNonLeggibile(const QString &percorso)
{
    const QString nativo = shell::PercorsoNativo(percorso);
    if (!QFileInfo(nativo).isFile())
        return shell::TestoSegnalazioni("FILE_MANCANTE").arg(NomeMostrato(percorso));
    QFile file(nativo);
    if (!file.open(QIODevice::ReadOnly))
        return shell::TestoSegnalazioni("FILE_ILLEGGIBILE").arg(NomeMostrato(percorso), file.errorString());
    return QString();
}

// Why a parameter member holding comment lines gives no copy without them: its first line that
// is neither a comment nor a number by the reading rule, else the system's reason.
QString MotivoCommenti(const QString &percorso)
{
    if (QString motivo = MotivoNonLeggibile(percorso); !motivo.isEmpty())
        return motivo;
    QFile file(shell::PercorsoNativo(percorso));
    if (file.open(QIODevice::ReadOnly)) {
        for (int n = 1; !file.atEnd(); ++n) {
            QByteArray riga = file.readLine();
            while (riga.endsWith('\n') || riga.endsWith('\r'))
                riga.chop(1);
            if (!riga.startsWith('*') && !programming::ControlloNumero(QString::fromLatin1(riga.left(ecu::LunghezzaValore))))
                return shell::TestoSegnalazioni("RIGA_NON_PAROLA")
                    .arg(NomeMostrato(percorso), QString::number(n), QString::fromLatin1(riga));
        }
    }
    return shell::TestoSegnalazioni("FILE_ILLEGGIBILE").arg(NomeMostrato(percorso), shell::MotivoDiSistema());
}

// Why an image gives no parameter file: unreadable, else the first line the whole check of an
// image refuses, else its records do not make a parameter image.
QString MotivoImmagine(const QString &percorso)
{
    if (QString motivo = MotivoNonLeggibile(percorso); !motivo.isEmpty())
        return motivo;
    if (std::optional<DannoSet> danno = ControlloImmagineIntera(percorso)) {
        danno->file = shell::PercorsoNativo(percorso);
        return TestoDanno(*danno);
    }
    return shell::TestoSegnalazioni("IMMAGINE_DANNEGGIATA")
        .arg(NomeMostrato(percorso), shell::TestoSegnalazioni("IMMAGINE_NON_CONVERTITA"));
}

// The folder of a set's working copy cannot be made: the reason CreoPercorso recorded.
QString MotivoCopia(const QString &copia)
{
    return shell::TestoSegnalazioni("COPIA_NON_SCRITTA").arg(NomeMostrato(copia), shell::UltimoErroreFile());
}

} // namespace

bool MembroImmagine(const QString &percorso)
{
    const QString estensione = percorso.trimmed().right(LunghezzaEstensione).toUpper();
    return std::any_of(std::begin(EstensioniModelli), std::end(EstensioniModelli),
                       [&estensione](const Estensioni &e) { return estensione == QLatin1String(e.immagine); });
}

namespace {

EsitoApertura AproMembroScelto(const QString &percorso, QString *motivo)
{
    auto fallito = [motivo](const QString &perche) {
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
            // that holds some is read through a copy without them.
            if (!ConCommenti(nativo)) {
                TolgoCopiaParametri(set);
                return EsitoApertura::Aperto;
            }
            if (!shell::CreoPercorso(QFileInfo(copia).absolutePath() + u'/'))
                return fallito(MotivoCopia(copia));
            errno = 0;
            if (!programming::TolgoCommenti(nativo, copia))
                return fallito(MotivoCommenti(percorso));
            return EsitoApertura::Aperto;
        }
        if (estensione == QLatin1String(e.immagine)) {
            // The parameter file is made from the image into the set's working copy: the
            // set on disk stays as it is, whatever it holds and wherever it lies.
            if (!shell::CreoPercorso(QFileInfo(copia).absolutePath() + u'/'))
                return fallito(MotivoCopia(copia));
            const QString nuova = copia + QStringLiteral(".NEW");
            if (!programming::ConvertoS19InImmagine(shell::PercorsoNativo(percorso), nuova)) {
                QFile::remove(nuova);
                return fallito(MotivoImmagine(percorso));
            }
            std::error_code errore;
            std::filesystem::rename(QFile::encodeName(nuova).toStdString(), QFile::encodeName(copia).toStdString(), errore);
            if (errore) {
                QFile::remove(nuova);
                return fallito(shell::TestoSegnalazioni("COPIA_NON_SCRITTA")
                                   .arg(NomeMostrato(copia), QString::fromLocal8Bit(errore.message().c_str())));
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
bool CopioMappeAperte(const FileTaratura &set, QString *motivo)
{
    const QString copia = CopiaMappe(set);
    QFile::remove(copia);
    const programming::MappaLetta mappa = programming::LeggoMappa(shell::PercorsoNativo(set.MembroMappe()));
    if (!mappa.letta() || mappa.perNumero)
        return true;
    QString perche;
    if (!shell::CreoPercorso(QFileInfo(copia).absolutePath() + u'/'))
        perche = MotivoCopia(copia);
    else if (programming::ScrivoMappaPerNumero(mappa, copia, &perche))
        return true;
    if (motivo)
        *motivo = perche;
    return false;
}

} // namespace

EsitoApertura AproMembro(const QString &percorso, QString *motivo)
{
    const EsitoApertura esito = AproMembroScelto(percorso, motivo);
    if (esito != EsitoApertura::Aperto || CopioMappeAperte(FileTaratura::DaPercorso(percorso), motivo))
        return esito;
    return EsitoApertura::Fallito;
}

void ImpostoSceltaFile(SceltaFile scelta)
{
    sceltaFile() = std::move(scelta);
}

void ImpostoDialogoFile(DialogoFile dialogo)
{
    dialogoFile() = std::move(dialogo);
}

namespace {

QString Chiedo(const QString &estensione)
{
    StatoFile &s = stato();
    if (sceltaFile()) {
        s.FileOffline.clear();
        const QString scelta = sceltaFile()(s.ModoApriSalva == ModoDialogo::Salva, estensione);
        if (!scelta.isEmpty() && (s.ModoApriSalva == ModoDialogo::Salva || AproMembro(scelta) == EsitoApertura::Aperto))
            s.FileOffline = scelta;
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

QString ChiedoFileApri(const QString &estensione, qint16 sfoglia, qint16 modo)
{
    stato().ModoApriSalva = modo;
    stato().ModoSfoglia = sfoglia;
    return Chiedo(estensione);
}

QString ChiedoFileSalva(const QString &estensione, qint16 /*ignorato*/, qint16 modo)
{
    stato().ModoApriSalva = modo;
    return Chiedo(estensione);
}

} // namespace files
