#include "files/SetArchivio.h"

#include "files/NomiArchivio.h"
#include "files/OperazioniArchivio.h"

#include "platform/Paths.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace files {

namespace {

void Riporto(QString *campo, const QString &valore)
{
    if (campo)
        *campo = valore;
}

// A hidden name beside the target that no entry holds, for a member on its way.
QString NomeInViaggio(const QString &bersaglio)
{
    const QFileInfo info(bersaglio);
    for (int n = 1;; ++n) {
        const QString nome = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".set")
                             + QString::number(n);
        if (!EsisteVoce(nome))
            return nome;
    }
}

} // namespace

QStringList MembriSet(const QString &cartella, const QString &base)
{
    const shell::Edizione &e = shell::edizione();
    QStringList membri;
    for (const QString &estensione : {e.EstImmagine, e.EstParametri, e.EstMappe})
        for (const QString &nome : ListaFile(cartella, estensione))
            if (BaseMembro(nome) == base)
                membri << nome;
    return membri;
}

QString BaseMembro(const QString &nome)
{
    const qsizetype punto = nome.lastIndexOf(u'.');
    return punto < 0 ? nome : nome.left(punto);
}

QString MembroCon(const QString &nome, const QString &base)
{
    const qsizetype punto = nome.lastIndexOf(u'.');
    return base + (punto < 0 ? QString() : nome.mid(punto));
}

QString BaseLibera(const QString &cartella, const QString &radice)
{
    const shell::Edizione &e = shell::edizione();
    const QString nativa = shell::PercorsoNativo(cartella);
    for (int k = 1;; ++k) {
        const QString base = radice + u'_' + QString::number(k);
        bool libera = true;
        for (const QString &estensione : {e.EstImmagine, e.EstParametri, e.EstMappe})
            libera = libera && !EsisteVoce(QDir(nativa).filePath(platform::resolveEntry(nativa, base + estensione)));
        if (libera)
            return base;
    }
}

QStringList MembriIncontrati(const QString &cartella, const QStringList &membri, const QString &base)
{
    QStringList incontrati = MembriSet(cartella, base);
    const QDir dir(shell::PercorsoNativo(cartella));
    for (const QString &membro : membri) {
        const QString nome = MembroCon(membro, base);
        if (!incontrati.contains(nome) && EsisteVoce(dir.filePath(nome)))
            incontrati << nome;
    }
    return incontrati;
}

QStringList NomiPresi(const QString &cartella, const QStringList &membri, const QString &nuovaBase)
{
    const shell::Edizione &e = shell::edizione();
    const QString nativa = shell::PercorsoNativo(cartella);
    const QDir dir(nativa);
    QStringList presi;
    const auto incontro = [&](const QString &nome) {
        for (const QString &voce : {nome, platform::resolveEntry(nativa, nome)})
            if (!membri.contains(voce) && !presi.contains(voce) && EsisteVoce(dir.filePath(voce)))
                presi << voce;
    };
    for (const QString &membro : membri)
        incontro(MembroCon(membro, nuovaBase));
    for (const QString &estensione : {e.EstImmagine, e.EstParametri, e.EstMappe})
        incontro(nuovaBase + estensione);
    return presi;
}

bool RinominoSet(const QString &cartella, const QStringList &membri, const QString &nuovaBase, QString *errore,
                 QString *rifiutato)
{
    const QDir dir(shell::PercorsoNativo(cartella));
    if (const QStringList presi = NomiPresi(cartella, membri, nuovaBase); !presi.isEmpty()) {
        Riporto(errore, QString::fromLocal8Bit(std::make_error_code(std::errc::file_exists).message()));
        Riporto(rifiutato, presi.front());
        return false;
    }
    QStringList fatti;
    for (const QString &membro : membri) {
        QString motivo;
        if (RinominoVoce(dir.filePath(membro), dir.filePath(MembroCon(membro, nuovaBase)), &motivo)) {
            fatti << membro;
            continue;
        }
        // The set is not left split: the members renamed take their names back.
        for (const QString &fatto : std::as_const(fatti))
            if (!RinominoVoce(dir.filePath(MembroCon(fatto, nuovaBase)), dir.filePath(fatto)))
                qWarning("files: %s keeps the new name of its set", qPrintable(MembroCon(fatto, nuovaBase)));
        Riporto(errore, motivo);
        Riporto(rifiutato, membro);
        return false;
    }
    return true;
}

bool CopioSetArchivio(const QString &da, const QStringList &membri, const QString &a, const QString &nuovaBase,
                      QString *errore, QString *rifiutato)
{
    const QDir sorgente(shell::PercorsoNativo(da)), arrivo(shell::PercorsoNativo(a));
    const QStringList vecchi = MembriSet(a, nuovaBase);
    struct InViaggio
    {
        QString temporaneo;
        QString bersaglio;
    };
    std::vector<InViaggio> copie;
    const auto tolgoCopie = [&copie] {
        for (const InViaggio &c : copie)
            CancelloFileArchivio(c.temporaneo);
    };
    // A folder where a member goes cannot be replaced: nothing starts.
    for (const QString &membro : membri) {
        const QFileInfo bersaglio(arrivo.filePath(MembroCon(membro, nuovaBase)));
        if (bersaglio.isDir() && !bersaglio.isSymLink()) {
            Riporto(errore, QString::fromLocal8Bit(std::make_error_code(std::errc::is_a_directory).message()));
            Riporto(rifiutato, membro);
            return false;
        }
    }
    // Every member written whole first: a failure leaves the destination as it was.
    for (const QString &membro : membri) {
        const InViaggio c{NomeInViaggio(arrivo.filePath(MembroCon(membro, nuovaBase))),
                          arrivo.filePath(MembroCon(membro, nuovaBase))};
        QString motivo;
        if (!CopioFileArchivio(sorgente.filePath(membro), c.temporaneo, &motivo)) {
            CancelloFileArchivio(c.temporaneo);
            tolgoCopie();
            Riporto(errore, motivo);
            Riporto(rifiutato, membro);
            return false;
        }
        copie.push_back(c);
    }
    for (std::size_t i = 0; i < copie.size(); ++i) {
        // The rename replaces the entry of that name itself.
        if (std::rename(QFile::encodeName(copie[i].temporaneo).constData(), QFile::encodeName(copie[i].bersaglio).constData()) != 0) {
            const int codice = errno;
            for (std::size_t j = i; j < copie.size(); ++j)
                CancelloFileArchivio(copie[j].temporaneo);
            Riporto(errore, QString::fromLocal8Bit(std::strerror(codice)));
            Riporto(rifiutato, membri[qsizetype(i)]);
            return false;
        }
    }
    // The old set's members the copy has no counterpart for go: the folder holds one set of
    // that base, the copied one.
    QStringList nuovi;
    for (const InViaggio &c : copie)
        nuovi << QFileInfo(c.bersaglio).fileName();
    for (const QString &vecchio : vecchi) {
        if (nuovi.contains(vecchio))
            continue;
        QString motivo;
        if (!CancelloFileArchivio(arrivo.filePath(vecchio), &motivo)) {
            Riporto(errore, motivo);
            Riporto(rifiutato, vecchio);
            return false;
        }
    }
    return true;
}

} // namespace files
