#include "files/SetArchivio.h"

#include "files/NomiArchivio.h"
#include "files/OperazioniArchivio.h"
#include "files/Prove.h"

#include "platform/Paths.h"
#include "platform/Storage.h"
#include "shell/File.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <system_error>
#include <vector>

namespace files {

namespace {

void Riporto(QString *campo, const QString &valore)
{
    if (campo)
        *campo = valore;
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

namespace {

// The members (names in the folder da) written whole into the folder a under nuovaBase, then
// put in the place of vecchi (names in a) in one step.
bool CopioMembri(const QString &da, const QStringList &membri, const QString &a, const QString &nuovaBase,
                 const QStringList &sostituiti, QString *errore, QString *rifiutato)
{
    const QDir sorgente(shell::PercorsoNativo(da)), arrivo(shell::PercorsoNativo(a));
    std::vector<MembroNuovo> copie;
    const auto tolgoCopie = [&copie] {
        for (const MembroNuovo &c : copie)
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
        const QString bersaglio = arrivo.filePath(MembroCon(membro, nuovaBase));
        const MembroNuovo c{NomeNascosto(bersaglio, QStringLiteral(".set")), bersaglio};
        const std::optional<QString> guastato = GuastoSimulato(sorgente.filePath(membro), c.temporaneo);
        QString motivo = guastato.value_or(QString());
        if (guastato || !CopioFileArchivio(sorgente.filePath(membro), c.temporaneo, &motivo)) {
            CancelloFileArchivio(c.temporaneo);
            tolgoCopie();
            Riporto(errore, motivo);
            Riporto(rifiutato, membro);
            return false;
        }
        copie.push_back(c);
    }
    QStringList vecchi;
    for (const QString &vecchio : sostituiti)
        vecchi << arrivo.filePath(vecchio);
    return SostituiscoSet(copie, vecchi, errore, rifiutato);
}

// The extensions of the unit of the file nome: the image's with the parameter-record's, or
// the map's; none for a file of another kind.
QStringList EstensioniUnita(const QString &nome)
{
    const shell::Edizione &e = shell::edizione();
    const QString estensione = nome.mid(nome.lastIndexOf(u'.'));
    if (estensione.compare(e.EstImmagine, Qt::CaseInsensitive) == 0)
        return {e.EstImmagine, e.EstParametri};
    if (estensione.compare(e.EstMappe, Qt::CaseInsensitive) == 0)
        return {e.EstMappe};
    return {};
}

} // namespace

bool CopioSetArchivio(const QString &da, const QStringList &membri, const QString &a, const QString &nuovaBase,
                      QString *errore, QString *rifiutato)
{
    return CopioMembri(da, membri, a, nuovaBase, MembriSet(a, nuovaBase), errore, rifiutato);
}

QStringList MembriUnita(const QString &cartella, const QString &nome)
{
    const QDir dir(shell::PercorsoNativo(cartella));
    const QFileInfo file(dir.filePath(nome));
    if (nome.isEmpty() || file.isSymLink() || !file.isFile())
        return {};   // gone, a folder, or a link: no file of the archive
    QStringList membri{nome};
    const QStringList estensioni = EstensioniUnita(nome);
    if (estensioni.size() > 1)
        for (const QString &parametri : ListaFile(cartella, estensioni[1]))
            if (BaseMembro(parametri) == BaseMembro(nome))
                membri << parametri;
    return membri;
}

QStringList UnitaIncontrata(const QString &cartella, const QString &nome, const QString &base, const QStringList &esclusi)
{
    const QString nativa = shell::PercorsoNativo(cartella);
    const QDir dir(nativa);
    QStringList incontrati;
    for (const QString &estensione : EstensioniUnita(nome)) {
        // The member's own extension as written, then the edition's, each also as the medium
        // finds it.
        const QString proprio = estensione.compare(nome.mid(nome.lastIndexOf(u'.')), Qt::CaseInsensitive) == 0
                                    ? nome.mid(nome.lastIndexOf(u'.'))
                                    : estensione;
        for (const QString &candidato : {base + proprio, base + estensione})
            for (const QString &voce : {candidato, platform::resolveEntry(nativa, candidato)})
                if (!esclusi.contains(voce) && !incontrati.contains(voce) && EsisteVoce(dir.filePath(voce)))
                    incontrati << voce;
    }
    return incontrati;
}

QString BaseLiberaUnita(const QString &cartella, const QString &nome, const QString &radice)
{
    for (int k = 1;; ++k) {
        const QString base = radice + u'_' + QString::number(k);
        if (UnitaIncontrata(cartella, nome, base).isEmpty())
            return base;
    }
}

bool CopioUnitaArchivio(const QString &da, const QStringList &membri, const QString &a, const QString &nuovaBase,
                        QString *errore, QString *rifiutato)
{
    const QStringList sostituiti = membri.isEmpty() ? QStringList() : UnitaIncontrata(a, membri.front(), nuovaBase);
    return CopioMembri(da, membri, a, nuovaBase, sostituiti, errore, rifiutato);
}

namespace {

prove::GuastoSet &guasto()
{
    static prove::GuastoSet g;
    return g;
}

// A move of a replacement or a delete: never over an entry.
bool Sposto(const QString &da, const QString &a, QString *motivo)
{
    if (const std::optional<QString> g = GuastoSimulato(da, a)) {
        Riporto(motivo, *g);
        return false;
    }
    return RinominoVoce(da, a, motivo);
}

// An entry moved aside under a hidden name.
struct APart
{
    QString voce, aParte;
};

// The entries set aside take their names back, the last moved first. Those that cannot are
// named, with the name they are left under and the system's reason ([SEGNALAZIONI]
// "SET_NON_RIMESSO"); "" when every one is back.
QString RimettoAPosto(const std::vector<APart> &aParte)
{
    QStringList rimasti;
    for (auto a = aParte.rbegin(); a != aParte.rend(); ++a) {
        QString motivo;
        if (!RinominoVoce(a->aParte, a->voce, &motivo)) {
            qWarning("files: %s is left as %s", qPrintable(a->voce), qPrintable(a->aParte));
            rimasti << shell::TestoSegnalazioni("SET_NON_RIMESSO",
                                                {shell::PercorsoMostrato(a->voce), shell::PercorsoMostrato(a->aParte), motivo});
        }
    }
    return rimasti.join(u' ');
}

// The reason of a refused step, with what of the set could not take its name back after it.
QString ConRimasti(const QString &motivo, const QString &rimasti)
{
    return rimasti.isEmpty() ? motivo : motivo + QStringLiteral("; ") + rimasti;
}

// Once the step is done, what was set aside goes.
void TolgoAParte(const std::vector<APart> &aParte)
{
    for (const APart &a : aParte)
        if (!CancelloFileArchivio(a.aParte))
            qWarning("files: %s, set aside, could not be removed", qPrintable(a.aParte));
}

void SincronizzoCartella(const QString &cartella)
{
    if (!platform::syncFolder(cartella))
        qWarning("files: the folder %s could not be flushed", qPrintable(cartella));
}

// The entries (names in the folder) moved aside under hidden names marked segno. When the disk
// refuses one, those moved take their names back: false then, with the reason and the entry.
bool MettoAParte(const QDir &dir, const QStringList &voci, const QString &segno, std::vector<APart> &aParte,
                 QString *errore, QString *rifiutato)
{
    for (const QString &voce : voci) {
        const QString percorso = dir.filePath(voce);
        // Gone from the disk already, or, on a medium that ignores letter case, one entry of
        // two names already aside.
        if (!EsisteVoce(percorso))
            continue;
        const QString nome = NomeNascosto(percorso, segno);
        QString motivo;
        if (!Sposto(percorso, nome, &motivo)) {
            Riporto(errore, ConRimasti(motivo, RimettoAPosto(aParte)));
            Riporto(rifiutato, voce);
            return false;
        }
        aParte.push_back({percorso, nome});
    }
    return true;
}

} // namespace

bool CancelloSetArchivio(const QString &cartella, const QStringList &membri, QString *errore, QString *rifiutato)
{
    const QDir dir(shell::PercorsoNativo(cartella));
    std::vector<APart> aParte;
    if (!MettoAParte(dir, membri, QStringLiteral(".cancellato"), aParte, errore, rifiutato))
        return false;
    TolgoAParte(aParte);
    SincronizzoCartella(dir.path());
    return true;
}

bool RinominoUnita(const QString &cartella, const QStringList &membri, const QString &nuovaBase,
                   const QStringList &sostituiti, QString *errore, QString *rifiutato)
{
    const QDir dir(shell::PercorsoNativo(cartella));
    std::vector<APart> aParte;
    if (!MettoAParte(dir, sostituiti, QStringLiteral(".vecchio"), aParte, errore, rifiutato))
        return false;
    std::vector<APart> rinominati;
    for (const QString &membro : membri) {
        // Put back, the member goes from its new name (aParte) to its own (voce).
        const APart r{dir.filePath(membro), dir.filePath(MembroCon(membro, nuovaBase))};
        QString motivo;
        if (!Sposto(r.voce, r.aParte, &motivo)) {
            // The members renamed take their old names back, then the entries set aside.
            QString rimasti = RimettoAPosto(rinominati);
            const QString altri = RimettoAPosto(aParte);
            if (!altri.isEmpty())
                rimasti = rimasti.isEmpty() ? altri : rimasti + u' ' + altri;
            Riporto(errore, ConRimasti(motivo, rimasti));
            Riporto(rifiutato, membro);
            return false;
        }
        rinominati.push_back(r);
    }
    TolgoAParte(aParte);
    SincronizzoCartella(dir.path());
    return true;
}

bool SostituiscoSet(const std::vector<MembroNuovo> &nuovi, const QStringList &vecchi, QString *errore, QString *rifiutato)
{
    const auto tolgoTemporanei = [&nuovi] {
        for (const MembroNuovo &n : nuovi)
            CancelloFileArchivio(n.temporaneo);
    };
    // What goes aside: the old members and whatever stands under a new member's name.
    QStringList daSpostare;
    for (const QString &vecchio : vecchi)
        if (EsisteVoce(vecchio) && !daSpostare.contains(vecchio))
            daSpostare << vecchio;
    QStringList cartelle;
    for (const MembroNuovo &n : nuovi) {
        const QFileInfo bersaglio(n.bersaglio);
        if (bersaglio.isDir() && !bersaglio.isSymLink()) {
            tolgoTemporanei();
            Riporto(errore, QString::fromLocal8Bit(std::make_error_code(std::errc::is_a_directory).message()));
            Riporto(rifiutato, bersaglio.fileName());
            return false;
        }
        if (EsisteVoce(n.bersaglio) && !daSpostare.contains(n.bersaglio))
            daSpostare << n.bersaglio;
        if (!cartelle.contains(bersaglio.absolutePath()))
            cartelle << bersaglio.absolutePath();
    }

    std::vector<APart> aParte;
    QStringList posti;
    const auto fallito = [&](const QString &voce, const QString &motivo) {
        // The folder as it was: the new members out, the old ones back under their names.
        for (qsizetype i = posti.size() - 1; i >= 0; --i)
            CancelloFileArchivio(posti[i]);
        const QString rimasti = RimettoAPosto(aParte);
        tolgoTemporanei();
        Riporto(errore, ConRimasti(motivo, rimasti));
        Riporto(rifiutato, QFileInfo(voce).fileName());
        return false;
    };
    for (const QString &voce : std::as_const(daSpostare)) {
        // On a medium that ignores letter case two names may be one entry, already aside.
        if (!EsisteVoce(voce))
            continue;
        const QString nome = NomeNascosto(voce, QStringLiteral(".vecchio"));
        QString motivo;
        if (!Sposto(voce, nome, &motivo))
            return fallito(voce, motivo);
        aParte.push_back({voce, nome});
    }
    for (const MembroNuovo &n : nuovi) {
        QString motivo;
        if (!Sposto(n.temporaneo, n.bersaglio, &motivo))
            return fallito(n.bersaglio, motivo);
        posti << n.bersaglio;
    }
    // Every new member is in place: what was set aside goes.
    TolgoAParte(aParte);
    for (const QString &cartella : std::as_const(cartelle))
        SincronizzoCartella(cartella);
    return true;
}

QStringList SetPresente(const QString &base)
{
    const shell::Edizione &e = shell::edizione();
    const QFileInfo info(shell::PercorsoNativo(base));
    const QString nome = info.fileName();
    return MembriIncontrati(info.absolutePath(), {nome + e.EstImmagine, nome + e.EstParametri, nome + e.EstMappe}, nome);
}

bool ConfermoSostituzioneSet(const QString &base, const QStringList &presenti)
{
    const QString set = QDir(shell::PercorsoNativo(shell::stato().PercorsoApp)).relativeFilePath(shell::PercorsoNativo(base));
    return shell::VisualizzoMessaggio(
               shell::TestoSegnalazioni("SOSTITUISCOSET", {shell::PercorsoMostrato(set), presenti.join(QStringLiteral(", "))}),
               shell::Tasti::SiNo | shell::Tasti::IconaDomanda, shell::TestoSegnalazioni("TITOLO_1"), 1)
        == shell::Risposta::Si;
}

void prove::ImpostoGuastoSet(GuastoSet g)
{
    guasto() = std::move(g);
}

std::optional<QString> GuastoSimulato(const QString &da, const QString &a)
{
    return guasto() ? guasto()(da, a) : std::nullopt;
}

} // namespace files
